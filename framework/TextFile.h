#pragma once
// Save files: game paths mapped to host paths, whole-file writes that never
// leave a torn file behind, and reads that only take regular files.

#include <istream>
#include <streambuf>
#include <string>

#include "archive/HostPath.h"

// Saves bytes as the file at path (a game path). Where it can, in one step: a
// new file made beside it, synced, renamed over it, and the folder synced; the
// replacement keeps the old file's owner, group and permission bits. The file
// itself is written in place only where no such step can be: a folder that
// takes no new file, or an owner or group the new file could not keep; and
// only when the new bytes fit the file-size limit and the free space. A link
// at path is followed only when it is the saver's or the superuser's and opens.
// False, with the old file as it was, when the file is there but cannot be
// written (also one without any write bit, or a link that points nowhere),
// when something other than a regular file stands at path, or when the new
// bytes cannot be written whole.
bool WriteFileReplacing(const char* path, const std::string& bytes);

// Makes the file at path with bytes in one step, only when nothing stands at
// path: an existing file, even one that cannot be read, is never replaced.
// False when nothing was made.
bool CreateFileOnce(const char* path, const std::string& bytes);

namespace textfile {
class FdReadBuffer : public std::streambuf {
public:
    explicit FdReadBuffer(int fd) : fd_(fd) {}
    ~FdReadBuffer() override;
    FdReadBuffer(const FdReadBuffer&) = delete;
    FdReadBuffer& operator=(const FdReadBuffer&) = delete;

protected:
    int fd_;

private:
    int_type underflow() override;
    char block_[4096];
};
}  // namespace textfile

// A read-only stream over the save file at path (a game path), read as bytes.
// It starts failed, as for a missing file, unless a regular file stands there.
class SaveFileIn : private textfile::FdReadBuffer, public std::istream {
public:
    explicit SaveFileIn(const char* path);
};
