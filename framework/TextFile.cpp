#include "framework/TextFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "archive/HostFile.h"

namespace {

// A descriptor, closed when this goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& o) noexcept : fd_(o.Release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            Reset();
            fd_ = o.Release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The kernel's own bound on links followed in one lookup.
constexpr int kMaxLinks = 40;

// A name in a folder that is held open: every step of a save is taken
// relative to the folder's descriptor, so a link or folder that is swapped
// under a name after it was looked at is never the one written.
struct Place {
    Fd folder;  // O_PATH
    std::string name;
};

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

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

void SyncFolder(int folder) {
    const Fd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) fsync(fd.Get());  // some file systems cannot sync a folder; the file itself is already on disk
}

// Errors of making a new file, or of renaming it over the old one, that say
// the folder takes none: no permission, a read-only or immutable folder, a
// name too long, or a file mounted over its name. A full disk, a quota or no
// descriptor left are not among them: those fail the save.
bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EEXIST || error == ENAMETOOLONG ||
           error == EBUSY || error == EXDEV;
}

// Whether nobody but the saver and the superuser can have put an entry of
// the folder under its name: the folder is one of theirs, and either nobody
// else may write it or its sticky bit leaves renaming an entry to the entry's
// owner and the folder's. In a group's folder without it, anyone of the group
// may move even the saver's own link to another name.
bool NobodyElseNames(int folder) {
    struct stat st;
    if (fstat(folder, &st) != 0) return false;
    const uid_t me = geteuid();
    return (st.st_uid == me || st.st_uid == 0) && ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX));
}

// The text of a link in folder that the saver may follow: one of the saver's
// own, with no second name (another user's hard link of it would be somebody
// else's link under the saver's name), that stands where nobody else can have
// named it. Read from the link that was looked at.
bool FollowableText(int folder, const Fd& link, const struct stat& st, std::string& text) {
    if (st.st_uid != geteuid() || st.st_nlink != 1 || !NobodyElseNames(folder)) return false;
    char buf[PATH_MAX];
    const ssize_t n = readlinkat(link.Get(), "", buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return false;
    text.assign(buf, size_t(n));
    return true;
}

// What stands under a name, opened itself (never followed) and looked at.
Fd OpenNode(int folder, const std::string& name, struct stat& st) {
    Fd node(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (node && fstat(node.Get(), &st) != 0) node.Reset();
    return node;
}

bool PlaceOfText(int linkFolder, std::string text, Place& out, int& links);

// The folder under a name, through links only where the saver may follow
// them. links counts down what one lookup may still follow, as the kernel's
// bound does, so that links that name each other end.
Fd OpenFolder(Place at, int& links) {
    for (;;) {
        struct stat st;
        Fd node = OpenNode(at.folder.Get(), at.name, st);
        if (!node) return Fd();
        if (S_ISDIR(st.st_mode)) return node;
        std::string text;
        Place next;
        if (!S_ISLNK(st.st_mode) || links-- <= 0 || !FollowableText(at.folder.Get(), node, st, text) ||
            !PlaceOfText(at.folder.Get(), text, next, links))
            return Fd();
        at = std::move(next);
    }
}

// The place that a link's text names, relative to the link's folder: the
// folder of the text walked one component at a time as a save's own path is
// (a link on the way is followed only where the saver may follow it; ".." is
// the parent of the folder reached, as for the kernel), its last component a
// name not yet followed.
bool PlaceOfText(int linkFolder, std::string text, Place& out, int& links) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    Fd folder(text[0] == '/' ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : fcntl(linkFolder, F_DUPFD_CLOEXEC, 0));
    const size_t last = text.find_last_of('/');
    size_t begin = 0;
    for (size_t slash; folder && last != std::string::npos && begin <= last; begin = slash + 1) {
        slash = text.find('/', begin);
        const std::string name = text.substr(begin, slash - begin);
        if (name.empty() || name == ".") continue;
        if (name == "..") {  // never a link
            folder = Fd(openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        Place step;
        step.folder = std::move(folder);
        step.name = name;
        folder = OpenFolder(std::move(step), links);
    }
    out.folder = std::move(folder);
    out.name = last == std::string::npos ? text : text.substr(last + 1);
    if (out.name.empty()) out.name = ".";
    return bool(out.folder);
}

// The folder of a save file's host path, walked one component at a time, and
// the file's name in it.
bool OpenSaveFolder(const std::string& hostPath, Place& out, int& links) {
    Fd folder(open(hostPath[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    size_t begin = 0;
    for (size_t slash; folder && (slash = hostPath.find('/', begin)) != std::string::npos; begin = slash + 1) {
        if (slash == begin) continue;
        Place step;
        step.folder = std::move(folder);
        step.name = hostPath.substr(begin, slash - begin);
        folder = OpenFolder(std::move(step), links);
    }
    out.folder = std::move(folder);
    out.name = hostPath.substr(begin);
    return out.folder && !out.name.empty();
}

enum class Found { FILE, NOTHING, REFUSED };

// The save file under place.name: a regular file, reached through links only
// where the saver may follow them; NOTHING only when nothing stands under the
// save's own name (a link that points nowhere is a file that does not open).
// place ends as the file's folder and its name there.
Found FindFile(Place& place, Fd& node, struct stat& st, int& links) {
    for (bool atTheName = true;; atTheName = false) {
        node = OpenNode(place.folder.Get(), place.name, st);
        if (!node) return atTheName && errno == ENOENT ? Found::NOTHING : Found::REFUSED;
        if (S_ISREG(st.st_mode)) return Found::FILE;
        std::string text;
        Place next;
        if (!S_ISLNK(st.st_mode) || links-- <= 0 || !FollowableText(place.folder.Get(), node, st, text) ||
            !PlaceOfText(place.folder.Get(), text, next, links))
            return Found::REFUSED;
        place = std::move(next);
    }
}

// The file that was looked at, open for writing: opening it proves that the
// saver may write it. Without /proc it is opened by its name again, and only
// kept when that is the same file.
Fd OpenForWriting(const Place& place, const Fd& node, const struct stat& looked) {
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd fd(HaveFdPaths() ? open(FdPath(node.Get()).c_str(), flags)
                        : openat(place.folder.Get(), place.name.c_str(), flags | O_NOFOLLOW));
    struct stat st;
    if (fd &&
        (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino))
        fd.Reset();
    return fd;
}

// A name for the new file that nothing else can hold: the file's own, a
// random part, ".new".
std::string FreshName(const std::string& name) {
    static unsigned long long counter = 0;
    unsigned long long r = 0;
    if (getrandom(&r, sizeof r, GRND_NONBLOCK) != ssize_t(sizeof r)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        r = (unsigned long long)now.tv_nsec * 0x9E3779B97F4A7C15ull ^ (unsigned long long)getpid() << 32;
    }
    r ^= ++counter;
    char part[17];
    std::snprintf(part, sizeof part, "%016llx", r);
    return name + "." + part + ".new";
}

constexpr int kFreshTries = 16;

enum class Made { MADE, FOLDER_REFUSES, OWNER_NOT_KEPT, FAILED };

// The new content as a file of its own in the folder, on disk: unnamed where
// the file system allows, else under a fresh name made only where none
// stands, so that no link, FIFO or file of anyone else is taken or removed.
// Like an old file, it takes its owner, group and permission bits, or it is
// not made.
class NewFile {
public:
    NewFile(int folder, const std::string& forName) : folder_(folder), forName_(forName) {}
    ~NewFile() {
        if (!named_.empty()) unlinkat(folder_, named_.c_str(), 0);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    Made Make(const std::string& bytes, const struct stat* like) {
        // One that takes an old file's owner and mode is the saver's alone
        // until it does, as a file of mkstemp is: under a fresh name, anyone
        // of the folder's group could open it in between.
        const mode_t mode = like ? 0600 : 0666;
        if (HaveFdPaths()) fd_ = Fd(openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!fd_ && (!HaveFdPaths() || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            // No unnamed files here.
            for (int i = 0; i < kFreshTries && !fd_; ++i) {
                const std::string name = FreshName(forName_);
                fd_ = Fd(openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
                if (fd_) named_ = name;
                else if (errno != EEXIST) break;
            }
        }
        if (!fd_) return FolderRefuses(errno) && errno != EEXIST ? Made::FOLDER_REFUSES : Made::FAILED;
        if (like) {
            // A file that players' accounts share stays theirs; only the superuser
            // or the owner (in the file's group) can give the new one away. Owner
            // first, as a change of owner may clear mode bits.
            struct stat made;
            if (fstat(fd_.Get(), &made) != 0) return Made::FAILED;
            if (made.st_uid != like->st_uid || made.st_gid != like->st_gid) {
                [[maybe_unused]] const int changed = fchown(fd_.Get(), like->st_uid, like->st_gid);
                if (fstat(fd_.Get(), &made) != 0) return Made::FAILED;
                if (made.st_uid != like->st_uid || made.st_gid != like->st_gid) return Made::OWNER_NOT_KEPT;
            }
            if (fchmod(fd_.Get(), like->st_mode & 0777) != 0) return Made::FAILED;
        }
        const bool ok = WriteAll(fd_.Get(), bytes, false);
        return fsync(fd_.Get()) == 0 && ok ? Made::MADE : Made::FAILED;
    }

    // Renamed over whatever stands under the name.
    Made Replace(const std::string& name) {
        if (named_.empty()) {
            // The unnamed file gets a fresh name just before the rename.
            int error = EEXIST;
            for (int i = 0; i < kFreshTries && named_.empty() && error == EEXIST; ++i) {
                const std::string fresh = FreshName(forName_);
                if (linkat(AT_FDCWD, FdPath(fd_.Get()).c_str(), folder_, fresh.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    named_ = fresh;
                else error = errno;
            }
            if (named_.empty()) return FolderRefuses(error) && error != EEXIST ? Made::FOLDER_REFUSES : Made::FAILED;
        }
        if (!Close()) return Made::FAILED;
        if (renameat(folder_, named_.c_str(), folder_, name.c_str()) != 0)
            return FolderRefuses(errno) ? Made::FOLDER_REFUSES : Made::FAILED;
        named_.clear();
        return Made::MADE;
    }

    // Put under the name only while nothing stands there, even what came meanwhile.
    bool Create(const std::string& name) {
        if (named_.empty()) {  // a link never takes a name that is held
            const bool made =
                linkat(AT_FDCWD, FdPath(fd_.Get()).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            Close();
            return made;
        }
        if (!Close()) return false;
        if (renameat2(folder_, named_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) == 0) {
            named_.clear();
            return true;
        }
        // File systems without that rename still refuse a link over a name.
        return (errno == EINVAL || errno == ENOSYS) && linkat(folder_, named_.c_str(), folder_, name.c_str(), 0) == 0;
    }

private:
    bool Close() { return close(fd_.Release()) == 0; }

    int folder_;
    std::string forName_;
    Fd fd_;
    std::string named_;  // the name it was made or linked under, until it is renamed
};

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
bool WriteInPlace(Fd fd, const struct stat& st, const std::string& bytes) {
    if (!FitsInPlace(fd.Get(), st, bytes.size())) return false;
    bool ok = WriteAll(fd.Get(), bytes, true);
    ok = ok && ftruncate(fd.Get(), off_t(bytes.size())) == 0;
    ok = fsync(fd.Get()) == 0 && ok;
    ok = close(fd.Release()) == 0 && ok;
    return ok;
}

}  // namespace

bool WriteFileReplacing(const char* path, const std::string& bytes) {
    const std::string hostPath = ToHostPath(path);
    Place place;
    int links = kMaxLinks;
    if (hostPath.empty() || !OpenSaveFolder(hostPath, place, links)) return false;
    Fd node;
    struct stat looked;
    const Found found = FindFile(place, node, looked, links);
    if (found == Found::REFUSED) return false;
    const int folder = place.folder.Get();
    if (found == Found::NOTHING) {
        NewFile file(folder, place.name);
        if (file.Make(bytes, nullptr) != Made::MADE || file.Replace(place.name) != Made::MADE) return false;
        SyncFolder(folder);
        return true;
    }

    // Something that is not a plain file was refused above: a FIFO could hold
    // the game for good, and no device is ever opened. A file without any
    // write bit is read-only to everyone, as a read-only file is on Windows.
    if ((looked.st_mode & 0222) == 0) return false;
    Fd old = OpenForWriting(place, node, looked);
    struct stat st;
    if (!old || fstat(old.Get(), &st) != 0) return false;
    Made made;
    {
        NewFile file(folder, place.name);
        made = file.Make(bytes, &st);
        if (made == Made::MADE) made = file.Replace(place.name);
    }
    if (made == Made::MADE) {
        SyncFolder(folder);
        return true;
    }
    // A full disk, a quota, no descriptor left: the old file stays whole. A
    // file with a second name is never written in place: that name may be
    // somebody else's.
    if (made == Made::FAILED || st.st_nlink > 1) return false;
    return WriteInPlace(std::move(old), st, bytes);
}

bool CreateFileOnce(const char* path, const std::string& bytes) {
    const std::string hostPath = ToHostPath(path);
    Place place;
    int links = kMaxLinks;
    if (hostPath.empty() || !OpenSaveFolder(hostPath, place, links)) return false;
    const int folder = place.folder.Get();
    struct stat st;
    if (fstatat(folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
    NewFile file(folder, place.name);
    if (file.Make(bytes, nullptr) != Made::MADE || !file.Create(place.name)) return false;
    SyncFolder(folder);
    return true;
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

namespace {

// The save file at path open for reading, found as a save finds it: folder by
// folder, through links only where a save would follow them, so that nobody
// else can choose what the game reads as its own file.
int OpenSaveFileForReading(const char* path) {
    const std::string hostPath = ToHostPath(path);
    Place place;
    int links = kMaxLinks;
    if (hostPath.empty() || !OpenSaveFolder(hostPath, place, links)) return -1;
    Fd node;
    struct stat looked;
    if (FindFile(place, node, looked, links) != Found::FILE) return -1;
    if (HaveFdPaths()) return OpenLookedAtForReading(node.Get(), looked);
    // Without /proc the name is opened again, never through a link, and kept
    // only when it is the file that was looked at.
    return KeepIfLookedAt(
        openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW),
        looked);
}

}  // namespace

SaveFileIn::SaveFileIn(const char* path) : textfile::FdReadBuffer(OpenSaveFileForReading(path)), std::istream(this) {
    if (fd_ < 0) setstate(std::ios::failbit);
}
