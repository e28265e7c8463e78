#include "framework/TextFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// Errors of making a new file, or of renaming it over the old one, that say
// the folder takes none: no permission, a read-only or immutable folder, the
// name held by what cannot be removed, or a file mounted over its name. A full
// disk, a quota or no descriptor left are not among them: those fail the save.
bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EEXIST || error == ENAMETOOLONG ||
           error == EBUSY || error == EXDEV;
}

enum class Temp { MADE, FOLDER_REFUSES, OWNER_NOT_KEPT, FAILED };

// The new content as a file of its own beside the old one, on disk. The name is
// always the same, so a leftover of a save that was cut short is removed
// first; the file is then made new, so that no link, FIFO or other file that
// takes the name meanwhile is written through. Like an old file, it takes its
// owner, group and permission bits, or it is not made.
Temp MakeTemp(const std::string& temp, const std::string& bytes, const struct stat* like) {
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return FolderRefuses(errno) ? Temp::FOLDER_REFUSES : Temp::FAILED;
    const auto drop = [&](Temp why) {
        close(fd);
        unlink(temp.c_str());
        return why;
    };
    if (like) {
        // A file that players' accounts share stays theirs; only the superuser
        // or the owner (in the file's group) can give the new one away. Owner
        // first, as a change of owner may clear mode bits.
        struct stat made;
        if (fstat(fd, &made) != 0) return drop(Temp::FAILED);
        if (made.st_uid != like->st_uid || made.st_gid != like->st_gid) {
            [[maybe_unused]] const int changed = fchown(fd, like->st_uid, like->st_gid);
            if (fstat(fd, &made) != 0) return drop(Temp::FAILED);
            if (made.st_uid != like->st_uid || made.st_gid != like->st_gid) return drop(Temp::OWNER_NOT_KEPT);
        }
        if (fchmod(fd, like->st_mode & 0777) != 0) return drop(Temp::FAILED);
    }
    bool ok = WriteAll(fd, bytes, false);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        return Temp::FAILED;
    }
    return Temp::MADE;
}

// Whether bytes written over the file open at fd land whole: within the
// file-size limit, with the blocks the file grows by free on its file system.
bool FitsInPlace(int fd, const struct stat& st, size_t size) {
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) return false;
    const unsigned long long held = (unsigned long long)st.st_blocks * 512u;
    if (size <= held) return true;
    struct statvfs fs;
    if (fstatvfs(fd, &fs) != 0) return false;
    const unsigned long long block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    if (block == 0) return false;
    const unsigned long long needed = (size - held + block - 1) / block;
    return needed <= (geteuid() == 0 ? fs.f_bfree : fs.f_bavail);
}

// The file itself is written, for a folder that takes no new file or a file
// whose owner a new one could not keep. Save files keep their size or nearly,
// so the bytes mostly land on blocks the file already has.
bool WriteInPlace(int fd, const struct stat& st, const std::string& bytes) {
    if (!FitsInPlace(fd, st, bytes.size())) {
        close(fd);
        return false;
    }
    bool ok = WriteAll(fd, bytes, true);
    ok = ok && ftruncate(fd, off_t(bytes.size())) == 0;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    return ok;
}

// The file that the descriptor names, by a path that names it still; "" when
// none does.
std::string PathOf(int fd, const struct stat& st, const std::string& name) {
    std::string path;
    char buf[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    if (n > 0 && size_t(n) < sizeof buf) {
        path.assign(buf, size_t(n));
    } else if (char* real = realpath(name.c_str(), nullptr)) {  // without /proc
        path = real;
        std::free(real);
    }
    struct stat at;
    if (path.empty() || lstat(path.c_str(), &at) != 0 || !S_ISREG(at.st_mode) || at.st_dev != st.st_dev ||
        at.st_ino != st.st_ino)
        return std::string();
    return path;
}

struct Target {
    int fd = -1;       // open for writing, for a write in place
    std::string path;  // the file to replace
    struct stat st;
};

// The old file at name (lstat gave at), open for writing. Opening it proves
// that the saver may write it. Something that is not a plain file is neither
// written through (a FIFO could hold the game for good) nor replaced, and a
// file without any write bit is read-only to everyone, as a read-only file is
// on Windows. A link is followed only where the saver could follow it anyway:
// one of the saver's own or the superuser's, opened by the kernel through its
// name; a link that points nowhere is a file that cannot be opened.
bool OpenTarget(const std::string& name, const struct stat& at, Target& t) {
    const bool link = S_ISLNK(at.st_mode);
    if (link && at.st_uid != geteuid() && at.st_uid != 0) return false;
    struct stat st = at;
    // Looked at first, so that no device is ever opened.
    if (link && stat(name.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
    t.fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
    if (t.fd < 0) return false;
    // The link that was opened is the one that was looked at, not one put
    // in its place meanwhile.
    struct stat now;
    const bool same = !link || (lstat(name.c_str(), &now) == 0 && S_ISLNK(now.st_mode) && now.st_dev == at.st_dev &&
                                now.st_ino == at.st_ino && now.st_uid == at.st_uid);
    if (same && fstat(t.fd, &t.st) == 0 && S_ISREG(t.st.st_mode)) t.path = link ? PathOf(t.fd, t.st, name) : name;
    if (t.path.empty()) {
        close(t.fd);
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const char* path, const std::string& bytes) {
    KeepRunningOnFileSizeLimit();
    const std::string name = ToHostPath(path);
    if (name.empty()) return false;

    struct stat at;
    if (lstat(name.c_str(), &at) != 0) {
        if (errno != ENOENT) return false;
        // A new file.
        const std::string temp = name + ".new";
        if (MakeTemp(temp, bytes, nullptr) != Temp::MADE) return false;
        if (std::rename(temp.c_str(), name.c_str()) != 0) {
            unlink(temp.c_str());
            return false;
        }
        SyncFolderOf(name);
        return true;
    }

    Target t;
    if (!OpenTarget(name, at, t)) return false;
    const std::string temp = t.path + ".new";
    switch (MakeTemp(temp, bytes, &t.st)) {
    case Temp::MADE: {
        if (std::rename(temp.c_str(), t.path.c_str()) == 0) {
            close(t.fd);
            SyncFolderOf(t.path);
            return true;
        }
        const int error = errno;
        unlink(temp.c_str());
        if (FolderRefuses(error)) break;
        close(t.fd);
        return false;
    }
    case Temp::FAILED:  // a full disk, a quota, no descriptor left: the old file stays whole
        close(t.fd);
        return false;
    case Temp::FOLDER_REFUSES:
    case Temp::OWNER_NOT_KEPT: break;
    }
    return WriteInPlace(t.fd, t.st, bytes);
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
