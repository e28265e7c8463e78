#pragma once
// A private game folder with a headless kit for a fuzz target, made once per
// process and removed when it ends. Inputs reach the game as files in it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "archive/Archive.h"
#include "archive/ArchiveSettings.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"

constexpr char kFuzzKey[] = "Vorna61#QT";

inline std::string& FuzzFolder() {
    static std::string folder;
    return folder;
}

inline void WriteHostFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

inline std::string AsString(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline void EnterGameFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    // In memory where the system has such a folder: saves sync every file they write.
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/plinoa-fuzz-XXXXXX";
    if (!mkdtemp(&tmpl[0]) || chdir(tmpl.c_str()) != 0) abort();
    FuzzFolder() = tmpl;
    for (const char* d : {"SaveData", "OreBgm", "Material", "Material/CG", "Material/Snd"})
        if (mkdir(d, 0755) != 0) abort();
    support::PrepareHeadlessKit();
    SetUseArchives(1);
    SetArchiveExtension("w58");
    SetArchiveKey(kFuzzKey);
    if (StartLibrary() != 0) abort();
    atexit([] {
        EndLibrary();
        std::error_code ec;
        std::filesystem::remove_all(FuzzFolder(), ec);
    });
}

// Archives stay open between opens; one rewritten under the same name must be read anew.
inline void ForgetArchives() {
    std::lock_guard<std::mutex> guard(ArchiveLock());
    ReleaseIdleArchives();
}

// Reads the input front to back; past its end every value is 0.
class InputBytes {
public:
    InputBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    // The next n bytes (fewer when the input ends).
    std::string Take(size_t n) {
        n = std::min(n, size_ - at_);
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }
    std::string Rest() { return Take(size_ - at_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
