#pragma once
// Host files are read only when they are regular files: a FIFO, a device or a
// folder under a file's name counts as a file that cannot be opened, and
// nothing ever waits on one.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// A descriptor open for blocking reads (close-on-exec), or -1 when nothing
// readable and regular stands at hostPath. size, when given, receives the
// file's size.
int OpenRegularFile(const std::string& hostPath, off_t* size = nullptr);

// Whether an open descriptor can be named through /proc: needed to open what
// was looked at by its descriptor rather than by its path again.
bool HaveFdPaths();

// The name of an open descriptor in /proc.
std::string FdPath(int fd);

// The regular file that node (an O_PATH descriptor, looked at as looked) names,
// opened with access (O_RDONLY or O_WRONLY) through /proc, blocking and
// close-on-exec, so that what is opened is what was looked at; -1 when it is
// no regular file or does not open. size, when given, receives its size.
int OpenLookedAt(int node, const struct stat& looked, int access, off_t* size = nullptr);

// fd, made blocking, when it is the regular file that was looked at (the same
// device and inode); else it is closed and the result is -1.
int KeepIfLookedAt(int fd, const struct stat& looked);
