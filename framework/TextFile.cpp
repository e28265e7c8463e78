#include "framework/TextFile.h"

#include <csignal>
#include <cstdio>

#include <unistd.h>

bool WriteFileReplacing(const char* path, const std::string& bytes) {
    // A write past the file-size limit must fail like a full disk, not end the game.
    static const bool keepRunningOnLimit = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)keepRunningOnLimit;
    const std::string target = ToHostPath(path);
    const std::string temp = target + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;  // the new bytes are on disk before the rename
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}
