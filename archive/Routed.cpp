// Routed set: hands every file to the disk set until archives are read.
#include "archive/FileLayer.h"

StreamHandle RoutedOpen(const char* path, int useCache, int blockRead, int async) {
    return DiskOpen(path, useCache, blockRead, async);
}
int RoutedClose(StreamHandle s) { return s ? DiskClose(s) : -1; }
int32_t RoutedTell(StreamHandle s) { return DiskTell(s); }
int RoutedSeek(StreamHandle s, int32_t o, int origin) { return DiskSeek(s, o, origin); }
size_t RoutedRead(void* b, size_t e, size_t c, StreamHandle s) { return DiskRead(b, e, c, s); }
int RoutedEof(StreamHandle s) { return DiskEof(s); }
int RoutedIdleCheck(StreamHandle) { return 1; }
int RoutedChangeDir(const char* path) {
    DiskChangeDir(path);
    return 0;
}
int RoutedGetDir(char* buffer) {
    CurrentFolder(buffer, kRoutedDirBufferSize);
    return 0;
}
FindHandle RoutedFindFirst(const char* p, FileInfo* i) { return DiskFindFirst(p, i); }
int RoutedFindNext(FindHandle f, FileInfo* i) { return DiskFindNext(f, i); }
int RoutedFindClose(FindHandle f) { return DiskFindClose(f); }
int InitArchiveTable() { return 0; }
int TermArchiveTable() { return 0; }
