#pragma once
// Save files: game paths mapped to host paths, whole-file writes that never
// leave a torn file behind, and reads that only take regular files.

#include <istream>
#include <streambuf>
#include <string>

#include "archive/HostPath.h"

// Saves bytes as the file at path (a game path): replaced in one step where it
// can be, written in place only where it must be, through links only where
// the player may follow them, every step relative to the folder held open.
// What that guarantees in every situation a player meets is written once, in
// docs/behaviour.md ("Saves and files", "Links"). False, with the old file as
// it was, when it cannot be saved.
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
// The file is found as a save finds it, through links only where a save would
// follow them. It starts failed, as for a missing file, unless a regular file
// stands there.
class SaveFileIn : private textfile::FdReadBuffer, public std::istream {
public:
    explicit SaveFileIn(const char* path);
};
