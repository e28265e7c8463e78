/*
 * Builds archive files in memory from a tree of PackNode folders and files. ReadFolder fills that
 * tree from a host directory, recursing into subfolders. BuildArchive lays the archive out as a
 * header, an optional gap, each member's data, and then one block holding the name records, the
 * file table and the directory table. It may compress members with PackLz, an LZ coder that
 * escapes its tokens with the input's least frequent byte. Member data, the table block and the
 * header each go through ApplyKeystream with the archive key before they are written.
 */
#include "tools/Packer.h"

#include "archive/ArchiveFormat.h"
#include "archive/HostPath.h"
#include "archive/Keystream.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr int kHashBits = 16;
constexpr size_t kWindow = size_t(1) << 20;
constexpr int kChainDepth = 24;
constexpr size_t kMinMatch = 4, kMaxMatch = 8195;

// Multiplies by a constant and keeps the top kHashBits bits, so the result always indexes the
// 65536-entry head table.
uint32_t Hash4(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// A match's index (distance minus one) takes 1, 2 or 3 little-endian bytes: distance 256 gives
// index 255 and 1 byte, while distance 257 needs 2.
size_t IndexBytes(size_t distance) {
    size_t index = distance - 1;
    return index < 0x100 ? 1 : index < 0x10000 ? 2 : 3;
}

struct Encoder {
    std::vector<uint8_t>& out;
    uint8_t marker;
    size_t previousDistance = 0;

    // Token size is the marker, the code byte, an extension byte when length exceeds 35, and the
    // index bytes unless the distance is previousDistance + 1. For example, length 40 at distance
    // 300 with previousDistance 0 costs 2 + 1 + 2 = 5.
    size_t Cost(size_t length, size_t distance) const {
        size_t ext = length - 4 > 31 ? 1 : 0;
        return 2 + ext + (distance == previousDistance + 1 ? 0 : IndexBytes(distance));
    }

    // A literal equal to the marker is doubled, so a marker followed by another marker byte reads
    // as that literal.
    void Literal(uint8_t b) {
        out.push_back(b);
        if (b == marker) out.push_back(marker);
    }

    void Match(size_t length, size_t distance) {
        size_t l = length - 4;
        int ext = l > 31 ? 1 : 0;
        int kind = distance == previousDistance + 1 ? 3 : int(IndexBytes(distance)) - 1;
        // Code byte layout: bits 3-7 hold the low five bits of length-4, bit 2 flags the extension
        // byte, and bits 0-1 hold the kind (0-2 means 1-3 index bytes follow, 3 means none
        // follow).
        unsigned c = unsigned((l & 31) << 3) | unsigned(ext << 2) | unsigned(kind);
        if (c == 0xFF && marker != 0xFF) {
            // 0xFF would be stored as 0x100 above the marker: spell the distance out.
            kind = int(IndexBytes(distance)) - 1;
            c = unsigned((l & 31) << 3) | unsigned(ext << 2) | unsigned(kind);
        }
        out.push_back(marker);
        // Codes at or above the marker are shifted up by one, so the byte after a token's marker
        // never equals the marker, which keeps tokens apart from escaped literals.
        out.push_back(uint8_t(c >= marker ? c + 1 : c));
        // Carries the high bits of length-4. kMaxMatch 8195 gives 8191, and 8191 >> 5 = 255 still
        // fits in one byte.
        if (ext) out.push_back(uint8_t(l >> 5));
        size_t index = distance - 1;
        for (int i = 0; kind != 3 && i <= kind; ++i) out.push_back(uint8_t(index >> (8 * i)));
        previousDistance = distance;
    }
};

}  // namespace

// The head holds the original size in bytes 0-3, the packed size including the head in bytes 4-7,
// and the marker in byte 8. Ties for the rarest byte go to the lowest value.
std::vector<uint8_t> PackLz(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(kPackedHeadSize);
    size_t counts[256] = {};
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
    uint8_t marker = uint8_t(std::min_element(counts, counts + 256) - counts);
    Store32(out.data(), uint32_t(size));
    out[8] = marker;
    out.reserve(size / 2 + 64);

    Encoder enc{out, marker};
    std::vector<int64_t> head(size_t(1) << kHashBits, -1);
    // chain is a ring indexed by position modulo the window, linking each position to the previous
    // one with the same hash.
    std::vector<int64_t> chain(std::min(size, kWindow), -1);
    auto insert = [&](size_t at) {
        if (at + 4 > size) return;
        uint32_t h = Hash4(data + at);
        chain[at % chain.size()] = head[h];
        head[h] = int64_t(at);
    };
    size_t i = 0;
    while (i < size) {
        size_t limit = std::min(kMaxMatch, size - i);
        size_t bestLength = 0, bestDistance = 0;
        long bestGain = 0;
        auto consider = [&](size_t distance) {
            // Distances past the start of the data, or beyond 2^24, which a 3-byte index cannot
            // hold, are rejected.
            if (distance == 0 || distance > i || distance > (size_t(1) << 24)) return;
            size_t length = MatchLength(data + i, data + i - distance, limit);
            if (length < kMinMatch) return;
            long gain = long(length) - long(enc.Cost(length, distance));
            if (gain > bestGain) {
                bestGain = gain;
                bestLength = length;
                bestDistance = distance;
            }
        };
        if (limit >= kMinMatch) {
            // The cheap repeated distance is tried first; a later candidate replaces it only with
            // a strictly higher gain.
            consider(enc.previousDistance + 1);
            int64_t candidate = head[Hash4(data + i)];
            for (int depth = 0; depth < kChainDepth && candidate >= 0; ++depth) {
                size_t c = size_t(candidate);
                // Positions farther back than the window may have had their ring slot reused, so
                // the walk stops there.
                if (i - c > kWindow) break;
                consider(i - c);
                int64_t next = chain[c % chain.size()];
                // A link that does not point backwards means the slot was overwritten by a newer
                // position, so the chain ends.
                if (next >= int64_t(c)) break;
                candidate = next;
            }
        }
        if (bestGain > 0) {
            enc.Match(bestLength, bestDistance);
            // Every covered position is hashed so that later matches can start inside this one.
            for (size_t k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            enc.Literal(data[i]);
            insert(i);
            ++i;
        }
    }
    Store32(out.data() + 4, uint32_t(out.size()));
    return out;
}

namespace {

// Only ASCII a-z is upper-cased; when a lead byte of the code page is seen, its trail byte is
// skipped unchanged.
std::string UpperName(const std::string& name, int codePageType) {
    std::string r = name;
    for (size_t i = 0; i < r.size(); ++i) {
        if (IsArchiveLeadByte(codePageType, uint8_t(r[i])) && i + 1 < r.size()) ++i;
        else if (r[i] >= 'a' && r[i] <= 'z') r[i] = char(r[i] - 'a' + 'A');
    }
    return r;
}

void Put32(std::string& s, size_t at, uint32_t v) { Store32(reinterpret_cast<uint8_t*>(&s[at]), v); }

}  // namespace

std::string BuildArchive(const PackNode& root, const PackOptions& o) {
    const uint32_t version = uint32_t(o.version);
    const uint32_t entrySize = FileEntrySize(version);
    const uint32_t headerSize = HeaderSize(version);
    const int cpType = version >= 4 ? CodePageTypeOf(o.codePage) : CODE_PAGE_OTHER;
    ArchiveKey key;
    if (o.fallbackKey) FallbackArchiveKey(&key);
    else DeriveArchiveKey(o.keyString, &key);

    // Folders breadth first; each folder's entries follow one another.
    struct Dir {
        const PackNode* node;
        uint32_t parent;
        uint32_t firstEntry;
    };
    // Folders are walked breadth first from root at index 0, so each folder's children sit
    // together in entries starting at firstEntry; entryDir stays 0 for files.
    std::vector<Dir> dirs{{&root, NO_PARENT, 0}};
    std::vector<const PackNode*> entries;
    std::vector<uint32_t> entryDir;  // folder entries: their directory index
    for (size_t d = 0; d < dirs.size(); ++d) {
        dirs[d].firstEntry = uint32_t(entries.size());
        for (const PackNode& child : dirs[d].node->children) {
            entries.push_back(&child);
            entryDir.push_back(child.folder ? uint32_t(dirs.size()) : 0);
            if (child.folder) dirs.push_back({&child, uint32_t(d), 0});
        }
    }

    // The header and dataGap zero bytes come first; member data starts at dataOffset.
    std::string file(headerSize + o.dataGap, '\0');
    const uint32_t dataOffset = uint32_t(file.size());
    std::string names;
    std::string fileTable(entries.size() * entrySize, '\0');
    for (size_t e = 0; e < entries.size(); ++e) {
        const PackNode& n = *entries[e];
        // Name record: word count, parity, upper-cased name, name as packed.
        uint32_t nameOffset = uint32_t(names.size());
        // Rounding up from size + 4 always leaves at least one NUL: a 3-byte name takes 1 word,
        // and an 8-byte name takes 3 words with 4 NULs.
        uint16_t words = uint16_t((n.name.size() + 4) / 4);
        std::string upper = UpperName(n.name, cpType);
        upper.resize(words * 4, '\0');
        std::string list = n.name;
        list.resize(words * 4, '\0');
        uint16_t parity = 0;
        // Parity is the sum of the padded upper-case bytes modulo 65536.
        for (unsigned char c : upper) parity = uint16_t(parity + c);
        uint8_t head[4];
        Store16(head, words);
        Store16(head + 2, parity);
        names.append(reinterpret_cast<char*>(head), 4);
        names += upper;
        names += list;

        uint8_t* rec = reinterpret_cast<uint8_t*>(&fileTable[e * entrySize]);
        Store32(rec + kEntryNameOffset, nameOffset);
        Store32(rec + kEntryAttributes, n.folder ? ATTR_DIRECTORY : 0x20);
        Store64(rec + kEntryCreationTime, n.writeTime);
        Store64(rec + kEntryReservedTime, n.writeTime);
        Store64(rec + kEntryLastWriteTime, n.writeTime);
        if (n.folder) {
            // A folder's data offset is the byte offset of its record in the directory table.
            Store32(rec + kEntryDataOffset, entryDir[e] * kDirectorySize);
            if (version >= 2) Store32(rec + kEntryPackedSize, NOT_PACKED);
            continue;
        }
        std::string stored = n.data;
        uint32_t packedSize = NOT_PACKED;
        if (version >= 2 && !o.store && !n.data.empty()) {
            std::vector<uint8_t> packed = PackLz(reinterpret_cast<const uint8_t*>(n.data.data()), n.data.size());
            // For a 1000-byte member at 5 percent, keep is 95000, so the packed form must be at
            // most 950 bytes.
            const uint64_t keep = uint64_t(n.data.size()) * uint64_t(100 - std::clamp(o.minSavingPercent, 0, 100));
            if (packed.size() < n.data.size() && uint64_t(packed.size()) * 100u <= keep) {
                stored.assign(packed.begin(), packed.end());
                packedSize = uint32_t(packed.size());
            }
        }
        uint32_t at = uint32_t(file.size());
        // From version 5 on, the keystream's third argument is the unpacked size; earlier versions
        // use the member's absolute file offset.
        ApplyKeystream(stored.size(), &stored[0], version >= 5 ? uint64_t(n.data.size()) : at, key);
        file += stored;
        Store32(rec + kEntryDataOffset, at - dataOffset);
        Store32(rec + kEntryDataSize, uint32_t(n.data.size()));
        if (version >= 2) Store32(rec + kEntryPackedSize, packedSize);
    }
    std::string dirTable(dirs.size() * kDirectorySize, '\0');
    for (size_t d = 0; d < dirs.size(); ++d) {
        uint8_t* rec = reinterpret_cast<uint8_t*>(&dirTable[d * kDirectorySize]);
        // A parent is stored as its record's byte offset; only the root keeps NO_PARENT.
        Store32(rec + kDirParentOffset, dirs[d].parent == NO_PARENT ? NO_PARENT : dirs[d].parent * kDirectorySize);
        Store32(rec + kDirEntryCount, uint32_t(dirs[d].node->children.size()));
        Store32(rec + kDirFirstEntryOffset, dirs[d].firstEntry * entrySize);
    }
    std::string block = names + fileTable + dirTable;
    const uint32_t tableOffset = uint32_t(file.size());
    ApplyKeystream(block.size(), &block[0], version >= 5 ? 0 : tableOffset, key);
    file += block;

    Put32(file, kHeaderMagic, ARCHIVE_MAGIC | (version << 16));
    Put32(file, kHeaderTableSize, uint32_t(block.size()));
    Put32(file, kHeaderDataOffset, dataOffset);
    Put32(file, kHeaderTableOffset, tableOffset);
    // The file and directory table offsets count from the start of the table block, not of the
    // file.
    Put32(file, kHeaderFileTableOffset, uint32_t(names.size()));
    Put32(file, kHeaderDirectoryTableOffset, uint32_t(names.size() + fileTable.size()));
    if (version >= 4) Put32(file, kHeaderCodePage, o.codePage);
    // The header is scrambled last, after every field has been written into it.
    ApplyKeystream(headerSize, &file[0], 0, key);
    return file;
}

namespace {
// Converts Unix seconds to 100-nanosecond ticks since 1601, the FILETIME epoch; 11644473600 is the
// number of seconds between the two epochs.
uint64_t ToFileTime(time_t t) { return (uint64_t(t) + 11644473600ULL) * 10000000ULL; }
}  // namespace

bool ReadFolder(const std::string& hostFolder, PackNode* root, std::string* error) {
    DIR* d = opendir(hostFolder.c_str());
    if (!d) {
        *error = "cannot read folder " + hostFolder;
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    // Sorting makes the member order independent of the order readdir returns.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string host = hostFolder + "/" + name;
        struct stat st;
        // Entries that cannot be stat'ed, and those that are neither folders nor regular files,
        // are skipped without error.
        if (stat(host.c_str(), &st) != 0) continue;
        PackNode node;
        node.name = HostToCp932(name);
        node.writeTime = ToFileTime(st.st_mtime);
        if (S_ISDIR(st.st_mode)) {
            node.folder = true;
            if (!ReadFolder(host, &node, error)) return false;
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(host, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // A failed read stops the whole walk; children added before the failure stay in root.
            if (!in) {
                *error = "cannot read " + host;
                return false;
            }
            node.data = bytes.str();
        } else {
            continue;
        }
        root->children.push_back(std::move(node));
    }
    return true;
}
