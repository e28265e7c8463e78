/*
 * Opens packed archives, keeps them in a fixed table of reference-counted slots, maps a host path
 * to the archive that stands for one of its folders, and walks the archive's folder and name
 * tables to resolve members and run wildcard finds. OpenArchiveFile reads the scrambled header and
 * the whole table block into memory. After that, C_Archive::Directory, Entry and Name give
 * bounds-checked views into the block. FindArchiveForPath upper-cases the full path and tries each
 * leading folder plus the archive extension through AcquireArchive, caching the last hit.
 * ChangeArchiveDir moves C_Archive::currentDirectory, and FindArchiveFile and the find functions
 * save and restore it around their walks.
 */
#include "archive/Archive.h"

#include "archive/ArchiveSettings.h"
#include "archive/FileLayer.h"
#include "archive/HostPath.h"

#include <cstring>
#include <ctime>
#include <new>

namespace {

bool IsSep(uint8_t c) { return c == '\\' || c == '/'; }
uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

// One table entry. refCount counts AcquireArchive calls not yet balanced by ReleaseArchive. path
// is the exact string that lookups compare against, so two spellings of one file take two slots.
struct ArchiveSlot {
    int refCount = 0;
    C_Archive archive;
    std::string path;
};

// The open archives and the lookup cache (the last archive a walk found).
// Never destroyed: a read from a static object's destructor, or from a thread
// at exit, still finds the table whole.
struct ArchiveTable {
    std::unique_ptr<ArchiveSlot> slots[MAX_ARCHIVES];
    std::string lastArchivePath;
};

ArchiveTable& Table() {
    static ArchiveTable& table = *new ArchiveTable;
    return table;
}

// Number of occupied slots; the scans over the slots stop once they have seen this many.
int g_archiveCount = 0;
bool g_tableReady = false;
// Length of the folder prefix of lastArchivePath, without the dot and extension; 0 means nothing
// is cached.
size_t g_lastArchivePrefixLength = 0;
int g_lastArchiveIndex = 0;

}  // namespace

std::mutex& ArchiveLock() {
    static std::mutex& lock = *new std::mutex;  // never destroyed, as the table
    return lock;
}

// ---- the archive record ----

bool C_Archive::Directory(uint32_t offset, ArchiveDirectory* out) const {
    // offset is relative to the directory table: with directoryTable 0x100 and offset 0x20, the
    // 16-byte record at 0x120 is read, and it must end within tableSize.
    uint64_t at = uint64_t(directoryTable) + offset;
    if (at + kDirectorySize > header.tableSize) return false;
    const uint8_t* p = tableBlock.get() + at;
    ArchiveDirectory d{offset, Load32(p + kDirParentOffset), Load32(p + kDirEntryCount),
                       Load32(p + kDirFirstEntryOffset)};
    // Every entry of the folder must lie inside the block.
    uint64_t end = uint64_t(fileTable) + d.firstEntryOffset + uint64_t(d.entryCount) * FileEntrySize(header.version);
    // For example, version 2 entries are 44 bytes, so 3 entries need 132 bytes from fileTable plus
    // firstEntryOffset.
    if (end > header.tableSize) return false;
    *out = d;
    return true;
}

bool C_Archive::Entry(const ArchiveDirectory& dir, uint32_t i, ArchiveFileEntry* out) const {
    // The index is checked against the folder's own count, so a record past entryCount is never
    // read even when it lies inside the block.
    if (i >= dir.entryCount) return false;
    uint32_t size = FileEntrySize(header.version);
    uint64_t at = uint64_t(fileTable) + dir.firstEntryOffset + uint64_t(i) * size;
    if (at + size > header.tableSize) return false;
    const uint8_t* p = tableBlock.get() + at;
    out->nameOffset = Load32(p + kEntryNameOffset);
    out->attributes = Load32(p + kEntryAttributes);
    out->creationTime = Load64(p + kEntryCreationTime);
    out->lastWriteTime = Load64(p + kEntryLastWriteTime);
    out->dataOffset = Load32(p + kEntryDataOffset);
    out->dataSize = Load32(p + kEntryDataSize);
    // Version 1 entries stop at 40 bytes, so their packedSize reads as NOT_PACKED.
    out->packedSize = header.version >= 2 ? Load32(p + kEntryPackedSize) : NOT_PACKED;
    return true;
}

bool C_Archive::Name(const ArchiveFileEntry& e, const uint8_t** record) const {
    // A name record is a 16-bit word count, a 16-bit parity, then the upper-cased name and the
    // listed name, each word count times 4 bytes; a count of 2 needs 4 + 16 = 20 bytes inside the
    // block.
    uint64_t at = e.nameOffset;
    if (at + 4 > header.tableSize) return false;
    const uint8_t* p = tableBlock.get() + at;
    uint64_t bytes = uint64_t(Load16(p)) * 4;
    if (bytes == 0 || at + 4 + 2 * bytes > header.tableSize) return false;
    // Both copies end in a zero byte; a name without it is refused.
    if (p[4 + bytes - 1] != 0 || p[4 + 2 * bytes - 1] != 0) return false;
    *record = p;
    return true;
}

// ---- opening ----

namespace {

void ReadHeaderFields(const uint8_t* b, ArchiveHeader* h, bool withCodePage) {
    h->dataOffset = Load32(b + 0);
    h->tableOffset = Load32(b + 4);
    h->fileTableOffset = Load32(b + 8);
    h->directoryTableOffset = Load32(b + 12);
    h->codePage = withCodePage ? Load32(b + 16) : 0;
}

// Derives the key, finds the header under it or under the fallback key, then reads the table
// block. Returns false at the first failed step and leaves cleanup to OpenArchiveFile.
bool OpenSteps(C_Archive* a, const char* keyString) {
    StreamHandle s = a->diskStream;
    DeriveArchiveKey(keyString, &a->key);
    uint8_t head[8];
    if (!ReadScrambled(0, s, head, 8, a->key)) return false;
    // When the first 8 bytes do not show the magic under the derived key, the fallback key is
    // tried from the start of the file; the seek is needed because the first read moved the
    // stream.
    if (Load16(head) != ARCHIVE_MAGIC) {
        FallbackArchiveKey(&a->key);
        if (DiskSeek(s, 0, 0) != 0 || !ReadScrambled(0, s, head, 8, a->key)) return false;
        if (Load16(head) != ARCHIVE_MAGIC) return false;
    }
    ArchiveHeader& h = a->header;
    h.magic = Load16(head);
    h.version = Load16(head + 2);
    h.tableSize = Load32(head + 4);
    // Versions above ARCHIVE_MAX_VERSION are refused before any further field is read.
    if (h.version > ARCHIVE_MAX_VERSION) return false;
    bool withCodePage = h.version >= 4;
    uint8_t rest[20];
    // The remaining header fields start at byte 8: 16 bytes up to version 3 and 20 from version 4,
    // which adds the code page. This matches the 24- and 28-byte sizes of HeaderSize.
    if (!ReadScrambled(8, s, rest, withCodePage ? 20 : 16, a->key)) return false;
    ReadHeaderFields(rest, &h, withCodePage);
    // Archives without a code page field get CODE_PAGE_OTHER, which uses the same lead-byte ranges
    // as CODE_PAGE_SHIFT_JIS.
    a->codePageType = withCodePage ? CodePageTypeOf(h.codePage) : CODE_PAGE_OTHER;

    // The table block must lie in the file and hold the root folder; so its
    // allocation never exceeds the file's size.
    a->fileSize = uint64_t(AsDiskStream(s)->size);
    if (uint64_t(h.tableOffset) + h.tableSize > a->fileSize) return false;
    if (h.fileTableOffset > h.tableSize) return false;
    if (uint64_t(h.directoryTableOffset) + kDirectorySize > h.tableSize) return false;
    a->tableBlock.reset(new (std::nothrow) uint8_t[h.tableSize]);
    if (!a->tableBlock) return false;
    if (DiskSeek(s, int32_t(h.tableOffset), 0) != 0) return false;
    // For the table, version 5 and up pass 0 as ReadScrambled's first argument, while earlier
    // versions pass the table's file offset.
    if (!ReadScrambled(h.version >= 5 ? 0 : h.tableOffset, s, a->tableBlock.get(), h.tableSize, a->key)) return false;
    a->fileTable = h.fileTableOffset;
    a->directoryTable = h.directoryTableOffset;
    a->currentDirectory = 0;
    ArchiveDirectory root;
    // The root folder at directory offset 0 must be readable with all its entries, or the open
    // fails.
    return a->Directory(0, &root);
}

}  // namespace

// Returns 0 on success and -1 on any failure. A record that is already open, or still holds a
// stream, is refused without being touched.
int OpenArchiveFile(C_Archive* archive, const char* path, const char* keyString) {
    if (archive->open || archive->diskStream) return -1;
    archive->header = ArchiveHeader{};
    // Paths longer than 1023 bytes are refused, after the header has already been cleared.
    if (!path || strlen(path) > 1023) return -1;
    archive->hostPath = ToHostPath(path);
    archive->diskStream = DiskOpenHost(archive->hostPath);
    if (!archive->diskStream) return -1;
    archive->path = path;
    bool ok = OpenSteps(archive, keyString);
    // Members open the file again for themselves; once the tables are read the
    // archive keeps no descriptor, so thousands of archives may stay open.
    DiskClose(archive->diskStream);
    archive->diskStream = 0;
    // On failure the table block and header are dropped and open stays false, so the record is not
    // taken for an open one.
    if (!ok) {
        archive->tableBlock.reset();
        archive->header = ArchiveHeader{};
        return -1;
    }
    archive->open = true;
    return 0;
}

// Resets every field to its default, freeing the table block; a record that is neither open nor
// holding a stream is left as it is.
void CloseArchive(C_Archive* archive) {
    if (!archive->open && !archive->diskStream) return;
    if (archive->diskStream) DiskClose(archive->diskStream);
    *archive = C_Archive();
}

// ---- the table of archives ----

int InitArchiveTable() {
    std::lock_guard<std::mutex> guard(ArchiveLock());
    // A second Init without a Term between them returns -1, and likewise Term without a prior
    // Init.
    if (g_tableReady) return -1;
    g_tableReady = true;
    ReleaseIdleArchives();
    return 0;
}

int TermArchiveTable() {
    std::lock_guard<std::mutex> guard(ArchiveLock());
    if (!g_tableReady) return -1;
    ReleaseIdleArchives();
    g_tableReady = false;
    return 0;
}

// Closes and frees every slot whose reference count is 0 or below and keeps the referenced ones;
// it takes no lock itself.
void ReleaseIdleArchives() {
    auto& slots = Table().slots;
    // owned counts the occupied slots still to visit, so the scan ends after the last of them
    // instead of running over all MAX_ARCHIVES.
    int owned = g_archiveCount;
    for (int i = 0; i < MAX_ARCHIVES && owned > 0; ++i) {
        if (!slots[i]) continue;
        --owned;
        if (slots[i]->refCount <= 0) {
            CloseArchive(&slots[i]->archive);
            slots[i].reset();
            --g_archiveCount;
        }
    }
}

// Returns the slot index of archivePath with one more reference, or -1 on failure. When no slot
// holds that exact path, it opens the archive into a free slot.
int AcquireArchive(int hint, const char* archivePath) {
    if (!archivePath || strlen(archivePath) > kArchivePathMax) return -1;
    auto& slots = Table().slots;
    // The hint is used only when that slot holds the same path; FindArchiveForPath passes its
    // cached index here.
    if (hint >= 0 && hint < MAX_ARCHIVES && slots[hint] && slots[hint]->path == archivePath) {
        ++slots[hint]->refCount;
        return hint;
    }
    int lastEmpty = -1;
    // The scan stops after seeing every occupied slot, so lastEmpty is the last free slot before
    // that point, or -1 when none came before it.
    for (int i = 0, seen = 0; i < MAX_ARCHIVES && seen < g_archiveCount; ++i) {
        if (!slots[i]) {
            lastEmpty = i;
            continue;
        }
        ++seen;
        if (slots[i]->path == archivePath) {
            ++slots[i]->refCount;
            return i;
        }
    }
    // With the table full, idle archives are closed to make room. The slots they free may lie
    // anywhere, so the first free one is searched for below.
    if (g_archiveCount == MAX_ARCHIVES) {
        ReleaseIdleArchives();
        if (g_archiveCount == MAX_ARCHIVES) return -1;
        lastEmpty = -1;
    }
    int index = lastEmpty;
    if (index < 0)
        for (index = 0; index < MAX_ARCHIVES && slots[index]; ++index) {
        }
    std::unique_ptr<ArchiveSlot> slot(new (std::nothrow) ArchiveSlot);
    if (!slot) return -1;
    // A failed open frees the new slot through the unique_ptr and leaves the table unchanged.
    if (OpenArchiveFile(&slot->archive, archivePath, ArchiveKeyString()) != 0) return -1;
    // The slot is stored only after a successful open and starts with the caller's one reference.
    slot->refCount = 1;
    slot->path = archivePath;
    slots[index] = std::move(slot);
    ++g_archiveCount;
    return index;
}

// Drops one reference; at 0 the slot stays open until ReleaseIdleArchives closes it.
void ReleaseArchive(int index) {
    if (index < 0 || index >= MAX_ARCHIVES || !Table().slots[index]) return;
    if (Table().slots[index]->refCount > 0) --Table().slots[index]->refCount;
}

C_Archive* ArchiveAt(int index) {
    if (index < 0 || index >= MAX_ARCHIVES || !Table().slots[index]) return nullptr;
    return &Table().slots[index]->archive;
}

int ArchiveRefCount(int index) {
    if (index < 0 || index >= MAX_ARCHIVES || !Table().slots[index]) return -1;
    return Table().slots[index]->refCount;
}

int ArchiveCount() { return g_archiveCount; }

// ---- lookup ----

bool MakeUpperFullPath(std::string* out, const char* path) {
    std::string base;
    if (!CurrentFolder(&base)) {
        out->clear();
        return false;
    }
    BuildFullPath(path, out, base.c_str(), true);
    return true;
}

// Tries each leading folder of the full path, shortest first, as an archive named after the folder
// plus a dot and the extension. With an extension ARC, C:\GAME\DATA\A.PNG tries C:.ARC,
// C:\GAME.ARC and C:\GAME\DATA.ARC, and a hit on the second gives member path DATA\A.PNG.
std::optional<ArchiveMatch> FindArchiveForPath(const char* path) {
    // A folder the system cannot name is far longer than any archive path.
    std::string full;
    if (!MakeUpperFullPath(&full, path)) return std::nullopt;
    const size_t length = full.size();

    // When the path goes on below the folder of the last archive found, that archive is taken
    // again through its cached index. A cached C:\GAME.ARC with prefix length 7 matches
    // C:\GAME\X.PNG and gives member X.PNG.
    size_t cut = g_lastArchivePrefixLength;
    if (cut != 0 && length > cut && full.compare(0, cut, Table().lastArchivePath, 0, cut) == 0 && full[cut] == '\\') {
        int i = AcquireArchive(g_lastArchiveIndex, Table().lastArchivePath.c_str());
        // If the cached archive cannot be acquired, no other archive is tried.
        if (i < 0) return std::nullopt;
        return ArchiveMatch{i, full.substr(cut + 1)};
    }

    const std::string extension = ArchiveExtension();
    size_t p = 0;
    std::string prefix;
    // A leading double backslash is kept in the prefix, so the name after it forms the first
    // candidate.
    if (full.compare(0, 2, "\\\\") == 0) {
        prefix = "\\\\";
        p = 2;
    }
    for (;;) {
        size_t start = p;
        while (p < length && full[p] != '\\') p += IsLeadByte(uint8_t(full[p])) && p + 1 < length ? 2 : 1;
        if (p >= length || p == start) return std::nullopt;  // the file name is never an archive
        prefix.append(full, start, p - start);
        std::string candidate = prefix + "." + extension;
        // Deeper archives only grow longer: past the limit none can stand for the path.
        if (candidate.size() > kArchivePathMax) return std::nullopt;
        int i = AcquireArchive(-1, candidate.c_str());
        if (i >= 0) {
            // The hit becomes the cache checked at the top of the next call.
            Table().lastArchivePath = candidate;
            g_lastArchivePrefixLength = prefix.size();
            g_lastArchiveIndex = i;
            return ArchiveMatch{i, full.substr(p + 1)};
        }
        prefix += '\\';
        ++p;
    }
}

// ---- names and folders ----

int MakeSearchName(const char* component, SearchName* out, const C_Archive& archive, size_t* consumed) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(component);
    size_t n = 0, i = 0;
    uint16_t parity = 0;
    while (p[i] && !IsSep(p[i])) {
        // A lead byte followed by a non-zero byte is copied as a pair without upper-casing, so its
        // trail byte is neither changed nor taken as a separator.
        if (IsArchiveLeadByte(archive.codePageType, p[i]) && p[i + 1]) {
            if (n + 2 > kSearchNameMax) return -1;
            out->name[n++] = p[i];
            out->name[n++] = p[i + 1];
            parity = uint16_t(parity + p[i] + p[i + 1]);
            i += 2;
        } else {
            if (n + 1 > kSearchNameMax) return -1;
            uint8_t c = Upper(p[i++]);
            out->name[n++] = c;
            parity = uint16_t(parity + c);
        }
    }
    out->wordCount = uint16_t((n + 4) / 4);
    memset(out->name + n, 0, out->wordCount * 4 - n);
    out->parity = parity;
    // consumed is the number of bytes of the component read; callers use it to step to the
    // separator.
    if (consumed) *consumed = i;
    return 0;
}

// The word count and parity must agree before the upper-name bytes, padding included, are
// compared.
bool SameName(const SearchName& a, const uint8_t* record) {
    return Load16(record) == a.wordCount && Load16(record + 2) == a.parity &&
           memcmp(record + 4, a.name, size_t(a.wordCount) * 4) == 0;
}

namespace {

// The first entry of dir with that name and kind, in stored order.
bool FindInDirectory(const C_Archive& a, uint32_t dirOffset, const SearchName& name, bool wantFolder,
                     ArchiveFileEntry* out) {
    ArchiveDirectory dir;
    if (!a.Directory(dirOffset, &dir)) return false;
    for (uint32_t i = 0; i < dir.entryCount; ++i) {
        ArchiveFileEntry e;
        const uint8_t* record;
        // A damaged entry record ends the search with false, while an entry whose name record is
        // damaged is only skipped.
        if (!a.Entry(dir, i, &e)) return false;
        // Entries of the other kind are skipped, so a folder and a file may share a name.
        if (((e.attributes & ATTR_DIRECTORY) != 0) != wantFolder || !a.Name(e, &record)) continue;
        if (SameName(name, record)) {
            *out = e;
            return true;
        }
    }
    return false;
}

// Looks for a separator outside double-byte characters; a trail byte that equals a backslash after
// a lead byte is not counted.
bool HasSeparator(const C_Archive& a, const char* path) {
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(path); *p; ++p) {
        if (IsArchiveLeadByte(a.codePageType, *p) && p[1]) ++p;
        else if (IsSep(*p)) return true;
    }
    return false;
}

}  // namespace

// Moves currentDirectory into the named subfolder. On -1 it is left unchanged, including when the
// found entry's folder record fails the bounds checks.
int EnterArchiveSubdir(C_Archive* archive, const SearchName& name) {
    ArchiveFileEntry e;
    ArchiveDirectory target;
    if (!FindInDirectory(*archive, archive->currentDirectory, name, true, &e)) return -1;
    if (!archive->Directory(e.dataOffset, &target)) return -1;
    archive->currentDirectory = e.dataOffset;
    return 0;
}

// Returns 0 or -1. A multi-component path enters each folder in turn, so a failure part-way leaves
// currentDirectory at the last folder reached unless restoreOnFailure is set. out, when given,
// receives the last name tried.
int ChangeArchiveDir(C_Archive* archive, const char* path, int restoreOnFailure, SearchName* out) {
    if (strcmp(path, ".") == 0) return 0;
    if (strcmp(path, "\\") == 0 || strcmp(path, "/") == 0) {
        archive->currentDirectory = 0;
        return 0;
    }
    if (strcmp(path, "..") == 0) {
        ArchiveDirectory dir, parent;
        // .. fails when the current folder records no parent or the parent's record is out of
        // bounds.
        if (!archive->Directory(archive->currentDirectory, &dir) || dir.parentOffset == NO_PARENT ||
            !archive->Directory(dir.parentOffset, &parent))
            return -1;
        archive->currentDirectory = dir.parentOffset;
        return 0;
    }
    SearchName local;
    SearchName* name = out ? out : &local;
    if (!HasSeparator(*archive, path)) {
        if (MakeSearchName(path, name, *archive, nullptr) != 0) return -1;
        return EnterArchiveSubdir(archive, *name);
    }
    uint32_t saved = archive->currentDirectory;
    const char* p = path;
    for (;;) {
        if (!*p) return 0;
        // \A\B starts at the root, then enters A and B; a doubled separator also returns to the
        // root.
        if (IsSep(uint8_t(*p))) {  // an empty component: the root
            archive->currentDirectory = 0;
            ++p;
            continue;
        }
        size_t n;
        // A component too long to encode gets word count 0, so the check below fails it like a
        // missing folder.
        if (MakeSearchName(p, name, *archive, &n) != 0) name->wordCount = 0;  // names nothing
        if (name->wordCount == 0 || EnterArchiveSubdir(archive, *name) != 0) {
            if (restoreOnFailure) archive->currentDirectory = saved;
            return -1;
        }
        p += n;
        if (!*p) return 0;
        ++p;  // the separator after it
    }
}

// Finds a file entry by member path and restores currentDirectory before returning. For a path
// with separators, ChangeArchiveDir walks the folders and fails on the file name, which is not a
// folder. The folder reached and the name left in name are then searched for a file.
bool FindArchiveFile(const char* memberPath, C_Archive* archive, ArchiveFileEntry* out) {
    uint32_t saved = archive->currentDirectory;
    SearchName name;
    bool found = false;
    if (!HasSeparator(*archive, memberPath)) {
        found = MakeSearchName(memberPath, &name, *archive, nullptr) == 0 &&
                FindInDirectory(*archive, archive->currentDirectory, name, false, out);
    } else {
        name.wordCount = 0;
        // restoreOnFailure is 0 so the walk stays in the file's folder. A zero word count means no
        // name was encoded, and a successful walk finds nothing.
        if (ChangeArchiveDir(archive, memberPath, 0, &name) != 0 && name.wordCount != 0)
            found = FindInDirectory(*archive, archive->currentDirectory, name, false, out);
    }
    archive->currentDirectory = saved;
    return found;
}

// ---- finds ----

struct ArchiveFind {
    C_Archive* archive;
    uint32_t directory;
    // Counts the synthetic . and .. first, then the folder's entries; in a subfolder, position 2
    // is entry 0.
    uint32_t position;
    // Upper-cased, so it is matched against the upper names of the name table.
    std::string pattern;
};

// Returns 0 when nameText matches patternText and -1 otherwise. It steps over whole double-byte
// characters under the given code page type: ? takes one character and * any run.
int MatchWildcard(const char* nameText, const char* patternText, int codePageType) {
    const uint8_t* n = reinterpret_cast<const uint8_t*>(nameText);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(patternText);
    auto width = [codePageType](const uint8_t* s) { return IsArchiveLeadByte(codePageType, s[0]) && s[1] ? 2 : 1; };
    while (*p) {
        if (*p == '*') {
            while (*p == '*') ++p;
            // A trailing * matches the rest of the name, including an empty rest.
            if (!*p) return 0;
            if (*p != '?') {
                // The match goes on from the first occurrence of the next character.
                int w = width(p);
                while (*n && memcmp(n, p, size_t(w)) != 0) n += width(n);
                if (!*n) return -1;
            }
            continue;
        }
        if (!*n) return -1;
        if (*p == '?') {
            n += width(n);
            ++p;
            continue;
        }
        int w = width(p);
        if (memcmp(n, p, size_t(w)) != 0) return -1;
        n += w;
        p += w;
    }
    return *n ? -1 : 0;
}

namespace {

// Converts an entry's 100 ns count to local calendar fields; a time localtime_r rejects gives an
// all-zero FileDate.
FileDate ToLocalDate(uint64_t fileTime) {
    // FILETIME counts 100 ns from 1601.
    int64_t seconds = int64_t(fileTime / 10000000) - 11644473600LL;
    // The 11644473600 subtracted above is the number of seconds from 1601 to 1970, the origin of
    // time_t.
    time_t t = time_t(seconds);
    struct tm tmv;
    if (!localtime_r(&t, &tmv)) return FileDate{};
    return FileDate{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec};
}

// Copy upper-cased outside double-byte characters, which pass through unchanged.
std::string UpperCopy(const std::string& s, int codePageType) {
    std::string r = s;
    for (size_t i = 0; i < r.size(); ++i) {
        if (IsArchiveLeadByte(codePageType, uint8_t(r[i])) && i + 1 < r.size()) ++i;
        else r[i] = char(Upper(uint8_t(r[i])));
    }
    return r;
}

}  // namespace

// Advances the find to the next entry matching the pattern and fills info when given. Returns 0 on
// a match, and -1 when the folder is exhausted or a record is damaged.
int FindNextInArchive(ArchiveFind* f, FileInfo* info) {
    const C_Archive& a = *f->archive;
    ArchiveDirectory dir;
    if (!a.Directory(f->directory, &dir)) return -1;
    bool root = f->directory == 0;
    // The root lists only ., while other folders list . and .. before their entries.
    uint32_t dots = root ? 1 : 2;
    // The 64-bit sum cannot wrap even when entryCount is near the 32-bit limit.
    while (f->position < dots + uint64_t(dir.entryCount)) {
        uint32_t pos = f->position++;
        if (pos < dots) {
            const char* name = pos == 0 ? "." : "..";
            if (MatchWildcard(name, f->pattern.c_str(), a.codePageType) != 0) continue;
            if (info) {
                *info = FileInfo{};
                strcpy(info->name, name);
                info->isDirectory = 1;
            }
            return 0;
        }
        ArchiveFileEntry e;
        const uint8_t* record;
        if (!a.Entry(dir, pos - dots, &e)) return -1;
        if (!a.Name(e, &record)) continue;
        // Matching uses the stored upper-cased copy; the name reported is the listed copy that
        // follows it.
        const char* upper = reinterpret_cast<const char*>(record + 4);
        if (MatchWildcard(upper, f->pattern.c_str(), a.codePageType) != 0) continue;
        const char* list = upper + size_t(Load16(record)) * 4;
        size_t listLength = strlen(list);
        if (info) {
            // With info given, a listed name that does not fit info->name is skipped like a
            // non-match.
            if (listLength >= sizeof info->name) continue;
            memcpy(info->name, list, listLength + 1);
            info->isDirectory = (e.attributes & ATTR_DIRECTORY) ? 1 : 0;
            info->sizeLow = e.dataSize;
            // dataSize is 32 bits, so the high half of the size is always 0.
            info->sizeHigh = 0;
            info->creationTime = ToLocalDate(e.creationTime);
            info->lastWriteTime = ToLocalDate(e.lastWriteTime);
        }
        return 0;
    }
    return -1;
}

// Starts a find in the folder named by the part of pattern before its last separator or colon, or
// in currentDirectory when there is none. Returns the handle at its first match, or null when the
// folder is missing or nothing matches. IMG\*.PNG searches folder IMG for *.PNG, and \*.PNG (cut
// 0) keeps the lone separator as the folder, which is the root.
ArchiveFind* FindFirstInArchive(C_Archive* archive, const char* pattern, FileInfo* info) {
    if (!pattern) return nullptr;
    // Split at the last separator or colon, skipping double-byte characters.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pattern);
    size_t cut = std::string::npos;
    for (size_t i = 0; p[i]; ++i) {
        if (IsArchiveLeadByte(archive->codePageType, p[i]) && p[i + 1]) ++i;
        else if (IsSep(p[i]) || p[i] == ':') cut = i;
    }
    std::unique_ptr<ArchiveFind> f(new (std::nothrow) ArchiveFind);
    if (!f) return nullptr;
    f->archive = archive;
    f->position = 0;
    f->directory = archive->currentDirectory;
    if (cut != std::string::npos) {
        std::string folder = UpperCopy(std::string(pattern, cut == 0 ? 1 : cut), archive->codePageType);
        uint32_t saved = archive->currentDirectory;
        // On success the folder reached is recorded in the find and currentDirectory is put back,
        // so a find leaves the archive's folder as it was.
        int rc = ChangeArchiveDir(archive, folder.c_str(), 1, nullptr);
        f->directory = archive->currentDirectory;
        archive->currentDirectory = saved;
        if (rc != 0) return nullptr;
        f->pattern = UpperCopy(pattern + cut + 1, archive->codePageType);
    } else {
        f->pattern = UpperCopy(pattern, archive->codePageType);
    }
    // When nothing matches, the unique_ptr frees the find and null is returned.
    if (FindNextInArchive(f.get(), info) != 0) return nullptr;
    return f.release();
}

void CloseArchiveFind(ArchiveFind* find) { delete find; }
