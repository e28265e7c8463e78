#pragma once
// Host files are read only when they are regular files: a FIFO, a device or a
// folder under a file's name counts as a file that cannot be opened, and
// nothing ever waits on one.

#include <sys/types.h>

#include <string>

// A descriptor open for blocking reads (close-on-exec), or -1 when nothing
// readable and regular stands at hostPath. size, when given, receives the
// file's size.
int OpenRegularFile(const std::string& hostPath, off_t* size = nullptr);
