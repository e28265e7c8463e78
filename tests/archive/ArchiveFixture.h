#pragma once
// Archives made by the packer at test time, and a way to reach their plain bytes.
#include "archive/Archive.h"
#include "archive/ArchiveSettings.h"
#include "archive/FileLayer.h"
#include "tools/Packer.h"

#include "tests/support/TempFolder.h"

#include <string>

constexpr char kTestKey[] = "Vorna61#QT";

inline PackNode File(const std::string& name, const std::string& data) {
    PackNode n;
    n.name = name;
    n.data = data;
    return n;
}
inline PackNode Folder(const std::string& name, std::vector<PackNode> children) {
    PackNode n;
    n.name = name;
    n.folder = true;
    n.children = std::move(children);
    return n;
}
// Bytes that pack well and differ by seed.
inline std::string Pattern(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char("abcdefgh"[(i / 7 + seed) % 8] + (i % 61 == 0 ? seed : 0));
    return s;
}

inline PackOptions Options(int version, bool store = false, uint32_t codePage = 932) {
    PackOptions o;
    o.version = version;
    o.store = store;
    o.codePage = codePage;
    o.keyString = kTestKey;
    return o;
}

inline void WriteArchive(const std::string& hostPath, const PackNode& root, const PackOptions& o) {
    TempFolder::Write(hostPath, BuildArchive(root, o));
}

// Game settings for archive tests: routed set in place, our key and extension.
inline void UseGameSettings() {
    SetUseArchives(1);
    SetArchiveExtension("w58");
    SetArchiveKey(kTestKey);
    ChangeStreamFunctions(nullptr);
}

// Reads a whole file through the stream table; "<none>" when it does not open.
inline std::string ReadThroughTable(const char* path) {
    StreamHandle s = StreamOpen(path, 0, 1, 0);
    if (!s) return "<none>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = StreamRead(buf, 1, sizeof buf, s)) > 0) out.append(buf, n);
    StreamClose(s);
    return out;
}

// The archive with its header and table block unscrambled (version 5 only), for corrupting.
struct PlainV5 {
    std::string bytes;
    ArchiveKey key;
    uint32_t tableOffset, tableSize;
    explicit PlainV5(std::string b, const char* keyString = kTestKey) : bytes(std::move(b)) {
        DeriveArchiveKey(keyString, &key);
        ApplyKeystream(28, &bytes[0], 0, key);
        tableSize = Load32(U(4));
        tableOffset = Load32(U(12));
        ApplyKeystream(tableSize, &bytes[tableOffset], 0, key);
    }
    uint8_t* U(size_t at) { return reinterpret_cast<uint8_t*>(&bytes[at]); }
    uint8_t* Table(size_t at) { return U(tableOffset + at); }
    uint32_t FileTable() { return Load32(U(16)); }
    uint32_t DirTable() { return Load32(U(20)); }
    std::string Scrambled() {
        std::string b = bytes;
        ApplyKeystream(tableSize, &b[tableOffset], 0, key);
        ApplyKeystream(28, &b[0], 0, key);
        return b;
    }
};
