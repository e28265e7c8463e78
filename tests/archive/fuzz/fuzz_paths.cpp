// Path functions on any text: full paths in both forms, search names, wildcard
// matches and host paths stay inside their buffers and keep their promises.
#include "FuzzFixture.h"
#include "archive/HostPath.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// Aborts on any ASCII lower-case byte, stepping over the byte after a lead byte as part of its
// character; a lead byte at the very end is checked alone.
void CheckUpper(const char* s) {
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(s); *p; ++p) {
        if (IsLeadByte(*p) && p[1]) ++p;
        else if (*p >= 'a' && *p <= 'z') abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        EnterFuzzFolder();
        mkdir("SaveData", 0755);
        mkdir("SaveData/Sub", 0755);
        WriteHostFile("SaveData/HiScore.dat", "x");
        ready = true;
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    // Text before the first NUL is the path, and text up to the next NUL is the base; with no NUL
    // the base is C:\GAME. For example, "a\0D:\x\0y" gives path "a" and base "D:\x".
    size_t cut = input.find('\0');
    std::string path = input.substr(0, cut);
    std::string base = cut == std::string::npos ? "C:\\GAME" : input.substr(cut + 1);
    base = base.substr(0, base.find('\0'));

    for (size_t outSize : {size_t(1), size_t(8), size_t(256), size_t(1024)}) {
        // Sixteen 0x7F guard bytes past outSize catch any write beyond the size given.
        std::string out(outSize + 16, '\x7F');
        for (bool upper : {false, true}) {
            int r = BuildFullPath(path.c_str(), &out[0], outSize, base.c_str(), upper);
            if (out.compare(outSize, 16, std::string(16, '\x7F')) != 0) abort();
            size_t n = strnlen(out.c_str(), outSize + 1);
            // The result must end within outSize, and a refusal must leave an empty string rather
            // than a cut path.
            if (n >= outSize) abort();
            if (r != 0 && n != 0) abort();
            if (r == 0 && upper) CheckUpper(out.c_str());
        }
    }
    char full[kFullPathSize];
    ConvertFullPath(path.c_str(), full, nullptr);

    C_Archive a;
    for (int type = 0; type <= 4; ++type) {
        a.codePageType = type;
        SearchName name;
        size_t consumed = 0;
        if (MakeSearchName(path.c_str(), &name, a, &consumed) == 0) {
            // consumed may not pass the path's end, and the wordCount four-byte words must fit in
            // name and end with a zero byte.
            if (consumed > path.size() || size_t(name.wordCount) * 4 > sizeof name.name) abort();
            if (name.name[name.wordCount * 4 - 1] != 0) abort();
        }
        MatchWildcard(path.c_str(), base.c_str(), type);
    }
    std::string host = ToHostPath(path.c_str());
    FromHostPath(host);
    return 0;
}
