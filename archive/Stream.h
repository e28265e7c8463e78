#pragma once
// The stream table through which the kit opens and reads every asset file,
// its dispatchers, the disk set, memory streams and full-path building.

#include <cstddef>
#include <cstdint>

typedef intptr_t StreamHandle;  // 0: no stream
typedef intptr_t FindHandle;    // -1: no find

struct FileDate {
    int year, month, day, hour, minute, second;
};

struct FileInfo {
    char name[260];
    int isDirectory;
    uint32_t sizeLow;
    uint32_t sizeHigh;
    FileDate creationTime;
    FileDate lastWriteTime;
};

struct StreamFunctions {
    StreamHandle (*open)(const char* path, int useCache, int blockRead, int async);
    int (*close)(StreamHandle stream);
    int32_t (*tell)(StreamHandle stream);
    int (*seek)(StreamHandle stream, int32_t offset, int origin);
    size_t (*read)(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
    int (*eof)(StreamHandle stream);
    int (*idleCheck)(StreamHandle stream);
    int (*changeDir)(const char* path);
    int (*getDir)(char* buffer);
    FindHandle (*findFirst)(const char* pattern, FileInfo* info);
    int (*findNext)(FindHandle find, FileInfo* info);
    int (*findClose)(FindHandle find);
};

// Reader table over an opened stream: tell, seek, read, eof, idleCheck, close.
struct StreamOps {
    int32_t (*tell)(intptr_t stream);
    int (*seek)(intptr_t stream, int32_t offset, int origin);
    size_t (*read)(void* buffer, size_t elementSize, size_t count, intptr_t stream);
    int (*eof)(intptr_t stream);
    int (*idleCheck)(intptr_t stream);
    int (*close)(intptr_t stream);
};

struct DiskStream;
struct MemoryStream {
    const void* data;  // not owned
    int32_t size;
    int32_t position;
    int32_t atEnd;
};

// Dispatchers: each calls the slot that the table holds at that moment.
StreamHandle StreamOpen(const char* path, int useCache, int blockRead, int async);
int StreamClose(StreamHandle stream);
int32_t StreamTell(StreamHandle stream);
int StreamSeek(StreamHandle stream, int32_t offset, int origin);
size_t StreamRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
int StreamEof(StreamHandle stream);
int StreamIdleCheck(StreamHandle stream);
int StreamChangeDir(const char* path);
int StreamGetDir(char* buffer);

int ChangeStreamFunctions(const StreamFunctions* table);  // null: the default set
int IsDefaultStreamFunctions();
StreamFunctions* GetStreamFunctions();
StreamOps* GetFileStreamOps();
StreamOps* GetMemoryStreamOps();

int ConvertFullPath(const char* path, char* out, const char* base);

MemoryStream* OpenMemoryStream(const void* data, int32_t size);
int CloseMemoryStream(intptr_t stream);
int32_t TellMemoryStream(intptr_t stream);
int SeekMemoryStream(intptr_t stream, int32_t offset, int origin);
size_t ReadMemoryStream(void* buffer, size_t elementSize, size_t count, intptr_t stream);
int MemoryStreamEof(intptr_t stream);
int MemoryStreamIdleCheck(intptr_t stream);

int InitFileHandles();
int TermFileHandles();
// The table of open archives: made when the kit starts, released when it ends.
int InitArchiveTable();
int TermArchiveTable();

// Disk set.
StreamHandle DiskOpen(const char* path, int useCache, int blockRead, int async);
int DiskClose(StreamHandle stream);
int32_t DiskTell(StreamHandle stream);
int DiskSeek(StreamHandle stream, int32_t offset, int origin);
size_t DiskRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
int DiskEof(StreamHandle stream);
int DiskIdleCheck(StreamHandle stream);
int DiskChangeDir(const char* path);
int DiskGetDir(char* buffer);
FindHandle DiskFindFirst(const char* pattern, FileInfo* info);
int DiskFindNext(FindHandle find, FileInfo* info);
int DiskFindClose(FindHandle find);
