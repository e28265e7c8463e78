#include "framework/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "archive/HostFile.h"

namespace {

void KeepRunningOnFileSizeLimit() {
    // A write past the file-size limit must fail like a full disk, not end the game.
    static const bool ignored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

bool WriteAll(int fd, const std::string& bytes, bool fromStart) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = fromStart ? pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done))
                                    : write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void SyncFolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // some file systems cannot sync a folder; the file itself is already on disk
    close(fd);
}

enum class Temp { MADE, NOT_CREATED, NOT_WRITTEN };

// The new content as a file of its own beside the old one, on disk. The name is
// always the same, so a leftover of a save that was cut short is removed
// first; the file is then made new, so that no link, FIFO or other file that
// takes the name meanwhile is written through.
Temp MakeTemp(const std::string& temp, const std::string& bytes, const struct stat* like) {
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return Temp::NOT_CREATED;
    bool ok = WriteAll(fd, bytes, false);
    if (like) {
        // The old owner where allowed (the superuser saving a player's file),
        // else the saver's, which is no reason to fail the save; owner first,
        // as a change of owner may clear mode bits.
        [[maybe_unused]] const int ownerKept = fchown(fd, like->st_uid, like->st_gid);
        ok = fchmod(fd, like->st_mode & 0777) == 0 && ok;
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        return Temp::NOT_WRITTEN;
    }
    return Temp::MADE;
}

}  // namespace

bool WriteFileReplacing(const char* path, const std::string& bytes) {
    KeepRunningOnFileSizeLimit();
    std::string target = ToHostPath(path);
    if (target.empty()) return false;

    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link stands for the file it names: that one is saved, and the link stays.
        if (char* real = realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    if (stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        // A new file.
        const std::string temp = target + ".new";
        if (MakeTemp(temp, bytes, nullptr) != Temp::MADE) return false;
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            unlink(temp.c_str());
            return false;
        }
        SyncFolderOf(target);
        return true;
    }

    // Something that is not a plain file is neither written through (a FIFO
    // could hold the game for good) nor replaced. A file without any write
    // bit is read-only to everyone, as a read-only file is on Windows.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
    // Opening it for writing proves the player may write it; it is kept open
    // for a write in place.
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }

    const std::string temp = target + ".new";
    const Temp made = MakeTemp(temp, bytes, &st);
    if (made == Temp::NOT_WRITTEN) {  // a full disk: the old file stays whole
        close(fd);
        return false;
    }
    if (made == Temp::MADE) {
        if (std::rename(temp.c_str(), target.c_str()) == 0) {
            close(fd);
            SyncFolderOf(target);
            return true;
        }
        unlink(temp.c_str());
    }

    // The folder takes no new file (or no rename): the file itself is written.
    // Save files keep their size or nearly, so the bytes mostly land on blocks
    // the file already has.
    bool ok = WriteAll(fd, bytes, true);
    ok = ok && ftruncate(fd, off_t(bytes.size())) == 0;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    return ok;
}

bool CreateFileOnce(const char* path, const std::string& bytes) {
    KeepRunningOnFileSizeLimit();
    const std::string target = ToHostPath(path);
    if (target.empty()) return false;
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 || errno != ENOENT) return false;
    const std::string temp = target + ".new";
    if (MakeTemp(temp, bytes, nullptr) != Temp::MADE) return false;
    // Put in place only while nothing stands there, even what came meanwhile.
    bool ok = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    if (!ok) {
        // File systems without that rename still refuse a link over a name.
        if (errno == EINVAL || errno == ENOSYS) ok = link(temp.c_str(), target.c_str()) == 0;
        unlink(temp.c_str());
    }
    if (ok) SyncFolderOf(target);
    return ok;
}

namespace textfile {

FdReadBuffer::~FdReadBuffer() {
    if (fd_ >= 0) close(fd_);
}

FdReadBuffer::int_type FdReadBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (fd_ < 0) return traits_type::eof();
    ssize_t n;
    do n = read(fd_, block_, sizeof block_);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(*gptr());
}

}  // namespace textfile

SaveFileIn::SaveFileIn(const char* path)
    : textfile::FdReadBuffer(OpenRegularFile(ToHostPath(path))), std::istream(this) {
    if (fd_ < 0) setstate(std::ios::failbit);
}
