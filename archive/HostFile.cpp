#include "archive/HostFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Made blocking again and kept only when it is the regular file expected (by
// device and inode where one was looked at).
int KeepIfRegular(int fd, const struct stat* looked, off_t* size) {
    if (fd < 0) return -1;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (looked && (st.st_dev != looked->st_dev || st.st_ino != looked->st_ino)) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    if (size) *size = st.st_size;
    return fd;
}

constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

bool HaveFdPaths() { return access("/proc/self/fd", X_OK) == 0; }

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int OpenLookedAt(int node, const struct stat& looked, int access, off_t* size) {
    if (!S_ISREG(looked.st_mode)) return -1;
    return KeepIfRegular(open(FdPath(node).c_str(), access | kOpenFlags), &looked, size);
}

int KeepIfLookedAt(int fd, const struct stat& looked) { return KeepIfRegular(fd, &looked, nullptr); }

int OpenRegularFile(const std::string& hostPath, off_t* size) {
    // No device is ever opened (an open alone may act on one): the path is
    // taken as a handle that opens nothing, looked at, and only a regular file
    // is opened, through that handle, so that nothing swapped under the name
    // meanwhile is. Links are followed: an install may keep its assets elsewhere.
    if (HaveFdPaths()) {
        const int node = open(hostPath.c_str(), O_PATH | O_CLOEXEC);
        if (node < 0) return -1;
        struct stat st;
        const int fd = fstat(node, &st) == 0 ? OpenLookedAt(node, st, O_RDONLY, size) : -1;
        close(node);
        return fd;
    }
    // Without /proc the path is looked at and then opened again; the open
    // cannot wait on a FIFO that took the name meanwhile, and what was opened
    // is looked at again.
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return KeepIfRegular(open(hostPath.c_str(), O_RDONLY | kOpenFlags), &st, size);
}
