#pragma once
// Inner parts of the file layer shared by the disk set, the archive reader and
// the routed set (and their tests).

#include "archive/Stream.h"

#include <string>

// Sizes of the path buffers, terminator included.
constexpr size_t kDirBufferSize = 260;        // DiskGetDir
constexpr size_t kRoutedDirBufferSize = 256;  // RoutedGetDir
constexpr size_t kFullPathSize = 260;         // ConvertFullPath's out

struct DiskStream {
    int fileHandle;    // the system's file descriptor
    int32_t position;  // kept here, never asked of the system
    int32_t size;      // taken at open
    int32_t atEnd;     // set by a read that found nothing left, cleared by seek
};

inline DiskStream* AsDiskStream(StreamHandle h) { return reinterpret_cast<DiskStream*>(h); }

// Opens a file already named in host form (no case resolution).
StreamHandle DiskOpenHost(const std::string& hostPath);

// The absolute form of path (see ConvertFullPath). upper: the archive lookup's
// twin, which also upper-cases letters a to z outside double-byte characters
// and the base. Fails (-1, out empty) when the result does not fit outSize.
int BuildFullPath(const char* path, char* out, size_t outSize, const char* base, bool upper);
void BuildFullPath(const char* path, std::string* out, const char* base, bool upper);

// The current folder in the file layer's form, or false when it does not fit
// bufferSize (terminator included).
bool CurrentFolder(char* buffer, size_t bufferSize);
// The same at whatever length; false when the system cannot name it.
bool CurrentFolder(std::string* out);

// Routed set.
StreamHandle RoutedOpen(const char* path, int useCache, int blockRead, int async);
int RoutedClose(StreamHandle stream);
int32_t RoutedTell(StreamHandle stream);
int RoutedSeek(StreamHandle stream, int32_t offset, int origin);
size_t RoutedRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
int RoutedEof(StreamHandle stream);
int RoutedIdleCheck(StreamHandle stream);
int RoutedChangeDir(const char* path);
int RoutedGetDir(char* buffer);
FindHandle RoutedFindFirst(const char* pattern, FileInfo* info);
int RoutedFindNext(FindHandle find, FileInfo* info);
int RoutedFindClose(FindHandle find);

// Settings made by ArchiveSettings.cpp.
int NoArchive();
