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
#include <optional>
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

// What stands under a name, opened itself (never followed), and what it is.
struct Looked {
    Fd node;  // O_PATH; none when nothing could be opened or looked at
    struct stat st;
};

Looked OpenNode(int folder, const std::string& name) {
    Looked looked{Fd(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)), {}};
    if (looked.node && fstat(looked.node.Get(), &looked.st) != 0) looked.node.Reset();
    return looked;
}

// The text of a link in folder that the saver may follow: one of the saver's
// own, with no second name (another user's hard link of it would be somebody
// else's link under the saver's name), that stands where nobody else can have
// named it. Read from the link that was looked at.
std::optional<std::string> FollowableText(int folder, const Looked& link) {
    if (!S_ISLNK(link.st.st_mode) || link.st.st_uid != geteuid() || link.st.st_nlink != 1 || !NobodyElseNames(folder))
        return std::nullopt;
    char buf[PATH_MAX];
    const ssize_t n = readlinkat(link.node.Get(), "", buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return std::nullopt;
    return std::string(buf, size_t(n));
}

std::optional<Place> PlaceOfText(int linkFolder, std::string text, int& links);

// The place a link under at.name leads to, where the saver may follow it.
// links counts down what one lookup may still follow, as the kernel's bound
// does, so that links that name each other end.
std::optional<Place> Followed(const Place& at, const Looked& link, int& links) {
    if (links-- <= 0) return std::nullopt;
    const std::optional<std::string> text = FollowableText(at.folder.Get(), link);
    if (!text) return std::nullopt;
    return PlaceOfText(at.folder.Get(), *text, links);
}

// The folder under a name, through links only where the saver may follow them.
Fd OpenFolder(Place at, int& links) {
    for (;;) {
        Looked looked = OpenNode(at.folder.Get(), at.name);
        if (!looked.node) return Fd();
        if (S_ISDIR(looked.st.st_mode)) return std::move(looked.node);
        std::optional<Place> next = Followed(at, looked, links);
        if (!next) return Fd();
        at = std::move(*next);
    }
}

// The place that a link's text names, relative to the link's folder: the
// folder of the text walked one component at a time as a save's own path is
// (a link on the way is followed only where the saver may follow it; ".." is
// the parent of the folder reached, as for the kernel), its last component a
// name not yet followed.
std::optional<Place> PlaceOfText(int linkFolder, std::string text, int& links) {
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
        folder = OpenFolder(Place{std::move(folder), name}, links);
    }
    if (!folder) return std::nullopt;
    std::string name = last == std::string::npos ? text : text.substr(last + 1);
    return Place{std::move(folder), name.empty() ? std::string(".") : std::move(name)};
}

// The folder of a save file's host path, walked one component at a time, and
// the file's name in it.
std::optional<Place> OpenSaveFolder(const std::string& hostPath, int& links) {
    Fd folder(open(hostPath[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    size_t begin = 0;
    for (size_t slash; folder && (slash = hostPath.find('/', begin)) != std::string::npos; begin = slash + 1) {
        if (slash == begin) continue;
        folder = OpenFolder(Place{std::move(folder), hostPath.substr(begin, slash - begin)}, links);
    }
    if (!folder || begin >= hostPath.size()) return std::nullopt;
    return Place{std::move(folder), hostPath.substr(begin)};
}

enum class Found { FILE, NOTHING, REFUSED };

// The save file under place.name: a regular file, reached through links only
// where the saver may follow them; NOTHING only when nothing stands under the
// save's own name (a link that points nowhere is a file that does not open).
// place is the file's folder and its name there, file the file looked at.
struct FoundFile {
    Found found;
    Place place;
    Looked file;
};

FoundFile FindFile(Place place, int& links) {
    for (bool atTheName = true;; atTheName = false) {
        Looked looked = OpenNode(place.folder.Get(), place.name);
        if (!looked.node)
            return {atTheName && errno == ENOENT ? Found::NOTHING : Found::REFUSED, std::move(place), Looked{}};
        if (S_ISREG(looked.st.st_mode)) return {Found::FILE, std::move(place), std::move(looked)};
        std::optional<Place> next = Followed(place, looked, links);
        if (!next) return {Found::REFUSED, std::move(place), Looked{}};
        place = std::move(*next);
    }
}

// The save file at path found as a save finds it; REFUSED when the path has
// no host form or no folder.
FoundFile FindSaveFile(const char* path) {
    const std::string hostPath = ToHostPath(path);
    int links = kMaxLinks;
    std::optional<Place> place = hostPath.empty() ? std::nullopt : OpenSaveFolder(hostPath, links);
    if (!place) return {Found::REFUSED, Place{}, Looked{}};
    return FindFile(std::move(*place), links);
}

// The file that was looked at, opened with access (O_RDONLY or O_WRONLY):
// opening it proves that the saver may read or write it. Without /proc it is
// opened by its name again, never through a link, and only kept when that is
// the same file.
Fd OpenFound(const Place& place, const Looked& file, int access) {
    if (HaveFdPaths()) return Fd(OpenLookedAt(file.node.Get(), file.st, access));
    return Fd(KeepIfLookedAt(
        openat(place.folder.Get(), place.name.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW),
        file.st));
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
    const FoundFile found = FindSaveFile(path);
    if (found.found == Found::REFUSED) return false;
    const Place& place = found.place;
    const int folder = place.folder.Get();
    if (found.found == Found::NOTHING) {
        NewFile file(folder, place.name);
        if (file.Make(bytes, nullptr) != Made::MADE || file.Replace(place.name) != Made::MADE) return false;
        SyncFolder(folder);
        return true;
    }

    // Something that is not a plain file was refused above: a FIFO could hold
    // the game for good, and no device is ever opened. A file without any
    // write bit is read-only to everyone, as a read-only file is on Windows.
    if ((found.file.st.st_mode & 0222) == 0) return false;
    Fd old = OpenFound(place, found.file, O_WRONLY);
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
    int links = kMaxLinks;
    const std::optional<Place> found = hostPath.empty() ? std::nullopt : OpenSaveFolder(hostPath, links);
    if (!found) return false;
    const Place& place = *found;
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
    const FoundFile found = FindSaveFile(path);
    return found.found == Found::FILE ? OpenFound(found.place, found.file, O_RDONLY).Release() : -1;
}

}  // namespace

SaveFileIn::SaveFileIn(const char* path) : textfile::FdReadBuffer(OpenSaveFileForReading(path)), std::istream(this) {
    if (fd_ < 0) setstate(std::ios::failbit);
}
