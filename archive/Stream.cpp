// Temporary plain-file stand-in for the stream table; replaced by the full file layer.
#include "archive/Stream.h"
#include "archive/HostPath.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
std::string ToHostPath(const char* path) {
    std::string s = path ? path : "";
    for (char& c : s) if (c == '\\') c = '/';
    return s;
}
StreamHandle StreamOpen(const char* path, int, int, int) {
    FILE* f = fopen(ToHostPath(path).c_str(), "rb");
    return (StreamHandle)f;
}
int StreamClose(StreamHandle s) { return s ? fclose((FILE*)s) : -1; }
int32_t StreamTell(StreamHandle s) { return (int32_t)ftell((FILE*)s); }
int StreamSeek(StreamHandle s, int32_t o, int origin) { return fseek((FILE*)s, o, origin) ? -1 : 0; }
size_t StreamRead(void* b, size_t e, size_t c, StreamHandle s) { return fread(b, e, c, (FILE*)s); }
int StreamEof(StreamHandle s) { return feof((FILE*)s) ? -1 : 0; }
int StreamIdleCheck(StreamHandle) { return 1; }
int InitFileHandles() { return 0; }
int TermFileHandles() { return 0; }
int InitArchiveTable() { return 0; }
int TermArchiveTable() { return 0; }
int ChangeStreamFunctions(const StreamFunctions*) { return 0; }
int ConvertFullPath(const char* path, char* out, const char*) { strcpy(out, path); return 0; }
