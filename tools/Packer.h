#pragma once
// Writes archives in the game's format: the pack tool, the tests and the
// benchmarks make their archives with it.

#include <cstdint>
#include <string>
#include <vector>

struct PackOptions {
    int version = 5;     // 0..5
    bool store = false;  // true: no member is packed
    // A member is packed only when that makes it at least this many percent
    // smaller; otherwise it is stored, which costs a reader no copy of it in
    // memory (pictures and music are compressed already and gain next to nothing).
    int minSavingPercent = 5;
    uint32_t codePage = 932;          // of the names (versions 4 and 5 record it)
    const char* keyString = nullptr;  // null: no key string
    bool fallbackKey = false;         // scramble with the fallback key instead
    uint32_t dataGap = 0;             // bytes left free before the data area
};

// One file or folder; names are in the archive's code page.
struct PackNode {
    std::string name;
    bool folder = false;
    std::string data;
    uint64_t writeTime = 0;  // FILETIME
    std::vector<PackNode> children;
};

// The packed form of data (the 9-byte head and the tokens).
std::vector<uint8_t> PackLz(const uint8_t* data, size_t size);

// The archive bytes for root's children.
std::string BuildArchive(const PackNode& root, const PackOptions& options);

// Reads a host folder (names converted to CP932) into root's children.
bool ReadFolder(const std::string& hostFolder, PackNode* root, std::string* error);
