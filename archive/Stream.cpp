/*
 * Routes every file operation of the kit through one global table of twelve function pointers,
 * which starts as the routed set and can be replaced by ChangeStreamFunctions. Each Stream*
 * dispatcher calls whatever slot the table holds at the moment of the call. The disk set works on
 * host files and keeps the position and end flag in a heap DiskStream whose address is the handle,
 * and its find functions list a folder once and hand out the matches one by one. Memory streams
 * read a caller's buffer through the same tell/seek/read shape, and the two StreamOps tables hold
 * nothing until InitFileHandles runs. BuildFullPath resolves a path against a base folder into
 * backslash form.
 */
#include "archive/Stream.h"

#include "archive/FileLayer.h"
#include "archive/HostFile.h"
#include "archive/HostPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr StreamFunctions kRoutedSet = {
    RoutedOpen,      RoutedClose,     RoutedTell,   RoutedSeek,      RoutedRead,     RoutedEof,
    RoutedIdleCheck, RoutedChangeDir, RoutedGetDir, RoutedFindFirst, RoutedFindNext, RoutedFindClose,
};
// Slot order must follow the StreamFunctions declaration, because aggregate initialization fills
// open, close, tell and the rest by position.
constexpr StreamFunctions kDiskSet = {
    DiskOpen,      DiskClose,     DiskTell,   DiskSeek,      DiskRead,     DiskEof,
    DiskIdleCheck, DiskChangeDir, DiskGetDir, DiskFindFirst, DiskFindNext, DiskFindClose,
};

// Shared by every dispatcher and by ConvertFullPath. ChangeStreamFunctions copies a whole table
// into it, so a caller's table need not outlive the call.
StreamFunctions g_streamFunctions = kRoutedSet;
// Both stay zero until InitFileHandles fills them, although their addresses can be taken before
// that.
StreamOps g_fileStreamOps;
StreamOps g_memoryStreamOps;
bool g_fileHandlesReady = false;

// The set that a null table restores: the disk set when NoArchive() is true, otherwise the routed
// set.
const StreamFunctions& DefaultSet() { return NoArchive() ? kDiskSet : kRoutedSet; }

// Both separators count, so paths in either style split the same way.
bool IsSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

// ---- dispatchers ----

StreamHandle StreamOpen(const char* path, int useCache, int blockRead, int async) {
    return g_streamFunctions.open(path, useCache, blockRead, async);
}
int StreamClose(StreamHandle stream) { return g_streamFunctions.close(stream); }
int32_t StreamTell(StreamHandle stream) { return g_streamFunctions.tell(stream); }
int StreamSeek(StreamHandle stream, int32_t offset, int origin) {
    return g_streamFunctions.seek(stream, offset, origin);
}
size_t StreamRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream) {
    return g_streamFunctions.read(buffer, elementSize, count, stream);
}
int StreamEof(StreamHandle stream) { return g_streamFunctions.eof(stream); }
int StreamIdleCheck(StreamHandle stream) { return g_streamFunctions.idleCheck(stream); }
int StreamChangeDir(const char* path) { return g_streamFunctions.changeDir(path); }
int StreamGetDir(char* buffer) { return g_streamFunctions.getDir(buffer); }

// Always returns 0. A null table selects DefaultSet() as it is at this call, and later changes to
// NoArchive() do not affect it.
int ChangeStreamFunctions(const StreamFunctions* table) {
    g_streamFunctions = table ? *table : DefaultSet();
    return 0;
}

int IsDefaultStreamFunctions() {
    const StreamFunctions& d = DefaultSet();
    const StreamFunctions& t = g_streamFunctions;
    // Compares eleven slots pointer by pointer; idleCheck is not among them, so a table that
    // differs only there still reports 1.
    return t.open == d.open && t.close == d.close && t.tell == d.tell && t.seek == d.seek && t.read == d.read &&
                   t.eof == d.eof && t.changeDir == d.changeDir && t.getDir == d.getDir && t.findFirst == d.findFirst &&
                   t.findNext == d.findNext && t.findClose == d.findClose
               ? 1
               : 0;
}

StreamFunctions* GetStreamFunctions() { return &g_streamFunctions; }
StreamOps* GetFileStreamOps() { return &g_fileStreamOps; }
StreamOps* GetMemoryStreamOps() { return &g_memoryStreamOps; }

// Returns -1 when called twice without TermFileHandles in between. The file ops point at the
// dispatchers rather than at one set, so they follow any later ChangeStreamFunctions.
int InitFileHandles() {
    if (g_fileHandlesReady) return -1;
    g_fileStreamOps = {StreamTell, StreamSeek, StreamRead, StreamEof, StreamIdleCheck, StreamClose};
    g_memoryStreamOps = {TellMemoryStream, SeekMemoryStream,      ReadMemoryStream,
                         MemoryStreamEof,  MemoryStreamIdleCheck, CloseMemoryStream};
    g_fileHandlesReady = true;
    return 0;
}

// Only clears the flag, and both tables keep their pointers; -1 means they were not initialized.
int TermFileHandles() {
    if (!g_fileHandlesReady) return -1;
    g_fileHandlesReady = false;
    return 0;
}

// ---- disk set ----

StreamHandle DiskOpenHost(const std::string& hostPath) {
    // Only regular files open (a folder does not open as a file on Windows);
    // sizes are 32-bit, so larger files are refused rather than misread.
    off_t size = 0;
    // On each failure path the descriptor is closed and 0 is returned. On success the handle is
    // the DiskStream's address.
    int fd = OpenRegularFile(hostPath, &size);
    if (fd < 0) return 0;
    if (size > INT32_MAX) {
        close(fd);
        return 0;
    }
    DiskStream* s = new (std::nothrow) DiskStream{fd, 0, int32_t(size), 0};
    if (!s) {
        close(fd);
        return 0;
    }
    return reinterpret_cast<StreamHandle>(s);
}

// The cache, block-read and async flags are ignored, and the path is converted to host form before
// opening.
StreamHandle DiskOpen(const char* path, int, int, int) {
    if (!path) return 0;
    return DiskOpenHost(ToHostPath(path));
}

// Frees the stream even when close fails, so the handle is dead after any call with it. Returns -1
// for a null handle or a failed close.
int DiskClose(StreamHandle stream) {
    DiskStream* s = AsDiskStream(stream);
    if (!s) return -1;
    int rc = close(s->fileHandle);
    delete s;
    return rc == 0 ? 0 : -1;
}

int32_t DiskTell(StreamHandle stream) { return AsDiskStream(stream)->position; }

// Only moves the recorded position: reads use pread at that position, so the descriptor's own
// offset is never used. Origin 0 is the start, 1 the current position and 2 the end; any other
// origin goes to 0. With size 100, origin 2 and offset -10, the position becomes 90. A position
// past the end is accepted.
int DiskSeek(StreamHandle stream, int32_t offset, int origin) {
    DiskStream* s = AsDiskStream(stream);
    int64_t target = origin == 0   ? int64_t(offset)
                     : origin == 1 ? int64_t(s->position) + offset
                     : origin == 2 ? int64_t(s->size) + offset
                                   : 0;
    // The system refuses a pointer before the start; positions are 32-bit.
    if (target < 0 || target > INT32_MAX) return -1;
    s->position = int32_t(target);
    // Any successful seek clears the end flag, so eof reports 0 until a later read finds nothing.
    s->atEnd = 0;
    return 0;
}

// Reads whole elements only. With size 10, position 4, elementSize 4 and count 5, left is 6, count
// is cut to 1, and 4 bytes are read. The end flag is set only when not even one element is left; a
// short pread leaves it clear.
size_t DiskRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream) {
    DiskStream* s = AsDiskStream(stream);
    if (elementSize == 0) return 0;
    // A position past the end (a seek may go there) has nothing left either.
    size_t left = s->position < s->size ? size_t(s->size - s->position) : 0;
    if (left == 0 || count == 0 || left < elementSize) {
        s->atEnd = 1;
        return 0;
    }
    if (count > left / elementSize) count = left / elementSize;
    size_t want = count * elementSize;
    size_t got = 0;
    while (got < want) {
        ssize_t n = pread(s->fileHandle, static_cast<char*>(buffer) + got, want - got, off_t(s->position) + off_t(got));
        // An interrupted read is retried, while a zero or error result stops the loop with what
        // has been read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    // The position advances by every byte read, but the return value counts whole elements, so a
    // partial last element is consumed without being counted.
    s->position += int32_t(got);
    return got / elementSize;
}

// Reports -1 rather than 1 at the end, so callers must test for nonzero.
int DiskEof(StreamHandle stream) { return AsDiskStream(stream)->atEnd ? -1 : 0; }
int DiskIdleCheck(StreamHandle) { return 1; }

// Returns 1 on success and 0 on failure or a null path, unlike the 0/-1 convention of the stream
// slots.
int DiskChangeDir(const char* path) {
    if (!path) return 0;
    return chdir(ToHostPath(path).c_str()) == 0 ? 1 : 0;
}

// A folder whose converted name is empty counts as a failure, and out is left empty.
bool CurrentFolder(std::string* out) {
    out->clear();
    std::vector<char> host(PATH_MAX + 1);
    if (!getcwd(host.data(), host.size())) return false;
    *out = FromHostPath(host.data());
    return !out->empty();
}

// bufferSize must be at least 1, because buffer[0] is written on failure.
bool CurrentFolder(char* buffer, size_t bufferSize) {
    std::string s;
    // A cut folder would name another folder: too long is a failure.
    if (!CurrentFolder(&s) || s.size() + 1 > bufferSize) {
        buffer[0] = 0;
        return false;
    }
    memcpy(buffer, s.c_str(), s.size() + 1);
    return true;
}

// buffer must hold kDirBufferSize bytes. Returns the name's length, or 0 on failure.
int DiskGetDir(char* buffer) {
    if (!CurrentFolder(buffer, kDirBufferSize)) return 0;
    return int(strlen(buffer));
}

namespace {

// Holds one listing per find: DiskFindFirst reads the folder once, and NextMatch walks the names
// from index next.
struct DiskFind {
    // Empty means the current folder; otherwise this is the host form of the pattern's folder
    // part, which is joined to each name for stat.
    std::string hostDir;
    std::vector<std::string> names;  // host names that matched, in listing order
    size_t next = 0;
};

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Windows-style wildcard match ignoring ASCII letter case; '*' any run, '?' one character.
bool Wild(const unsigned char* n, const unsigned char* p) {
    while (*p) {
        // A run of stars collapses to one. A trailing star matches the rest of the name; otherwise
        // each suffix of the name is tried recursively against the rest of the pattern. For
        // example, "*.PNG" matches "small.png" once the suffix ".png" compares equal under Upper.
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            for (; *n; ++n)
                if (Wild(n, p)) return true;
            return false;
        }
        if (!*n) return false;
        // A two-byte character is one unit: '?' skips both bytes, and the second byte is compared
        // exactly, without case folding.
        int w = IsLeadByte(*n) && n[1] ? 2 : 1;
        if (*p == '?') {
            n += w;
            ++p;
            continue;
        }
        if (Upper(*n) != Upper(*p)) return false;
        if (w == 2) {
            if (n[1] != p[1]) return false;
            ++n;
            ++p;
        }
        ++n;
        ++p;
    }
    // The name must be used up when the pattern ends, so "a?" does not match "abc".
    return !*n;
}

// Converts to local time; when the conversion fails, every field is zero.
FileDate ToFileDate(time_t t) {
    struct tm tmv;
    if (!localtime_r(&t, &tmv)) return FileDate{};
    return FileDate{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec};
}

// Fills info from the next match; false when none is left.
bool NextMatch(DiskFind* f, FileInfo* info) {
    while (f->next < f->names.size()) {
        const std::string& host = f->names[f->next++];
        std::string name = HostToCp932(host);
        struct stat st;
        std::string full = f->hostDir.empty() ? host : f->hostDir + "/" + host;
        // A name is skipped, rather than ending the search, when its converted form does not fit
        // in info->name with its terminator or when stat cannot reach it.
        if (name.size() >= sizeof info->name || stat(full.c_str(), &st) != 0) continue;
        // A null info still consumes a match, so it can be used to step over entries.
        if (info) {
            memcpy(info->name, name.c_str(), name.size() + 1);
            info->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
            // The 64-bit size is split into low and high 32-bit words.
            info->sizeLow = uint32_t(uint64_t(st.st_size));
            info->sizeHigh = uint32_t(uint64_t(st.st_size) >> 32);
            // On POSIX hosts st_ctime is the status-change time, so creationTime carries that
            // value.
            info->creationTime = ToFileDate(st.st_ctime);
            info->lastWriteTime = ToFileDate(st.st_mtime);
        }
        return true;
    }
    return false;
}

}  // namespace

// Returns the DiskFind's address as the handle, with the first match in info. Returns -1 when the
// pattern is null, no name matches or memory runs out, and then nothing needs closing.
FindHandle DiskFindFirst(const char* pattern, FileInfo* info) {
    if (!pattern) return -1;
    // Split at the last separator; the name part is the pattern.
    size_t cut = std::string::npos;
    for (size_t i = 0; pattern[i]; ++i) {
        // A trail byte is skipped so it is never taken for a separator. The cut falls after the
        // last separator or after a drive colon: "Data\*.png" gives folder "Data\" and pattern
        // "*.png", and "C:x*" gives "C:" and "x*".
        if (IsLeadByte((unsigned char)pattern[i]) && pattern[i + 1]) ++i;
        else if (IsSep(pattern[i]) || (i == 1 && pattern[1] == ':')) cut = i;
    }
    std::string dir = cut == std::string::npos ? std::string() : std::string(pattern, cut + 1);
    const char* namePattern = pattern + (cut == std::string::npos ? 0 : cut + 1);
    auto* f = new (std::nothrow) DiskFind;
    if (!f) return -1;
    f->hostDir = dir.empty() ? std::string() : ToHostPath(dir.c_str());
    // A non-empty folder part that converts to nothing is taken as the host root.
    if (f->hostDir.empty() && !dir.empty()) f->hostDir = "/";
    // A folder that cannot be opened leaves names empty, so the call returns -1 below.
    if (DIR* d = opendir(f->hostDir.empty() ? "." : f->hostDir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = HostToCp932(e->d_name);
            // Matching uses the CP932 form of each host name, but the host form is stored so that
            // stat can find the file.
            if (Wild(reinterpret_cast<const unsigned char*>(name.c_str()),
                     reinterpret_cast<const unsigned char*>(namePattern)))
                f->names.push_back(e->d_name);
        }
        closedir(d);
    }
    if (!NextMatch(f, info)) {
        delete f;
        return -1;
    }
    return reinterpret_cast<FindHandle>(f);
}

// Returns 0 with the next match in info, or -1 at the end or for a null or -1 handle. After -1 the
// handle stays open and still needs DiskFindClose.
int DiskFindNext(FindHandle find, FileInfo* info) {
    if (find == -1 || !find) return -1;
    return NextMatch(reinterpret_cast<DiskFind*>(find), info) ? 0 : -1;
}

int DiskFindClose(FindHandle find) {
    if (find == -1 || !find) return -1;
    delete reinterpret_cast<DiskFind*>(find);
    return 0;
}

// ---- memory stream ----

MemoryStream* OpenMemoryStream(const void* data, int32_t size) {
    // Refuses negative sizes and null data with a positive size; null data with size 0 gives an
    // empty stream. The data is not copied, so it must outlive the stream.
    if (size < 0 || (!data && size > 0)) return nullptr;
    return new (std::nothrow) MemoryStream{data, size, 0, 0};
}

namespace {
MemoryStream* AsMemory(intptr_t s) { return reinterpret_cast<MemoryStream*>(s); }
}  // namespace

int CloseMemoryStream(intptr_t stream) {
    delete AsMemory(stream);
    return 0;
}

int32_t TellMemoryStream(intptr_t stream) { return AsMemory(stream)->position; }

// Unlike DiskSeek, this never fails: the target is clamped to 0..size, so with size 100 an
// end-relative offset of 50 lands at 100.
int SeekMemoryStream(intptr_t stream, int32_t offset, int origin) {
    MemoryStream* m = AsMemory(stream);
    int64_t target = origin == 0   ? int64_t(offset)
                     : origin == 1 ? int64_t(m->position) + offset
                     : origin == 2 ? int64_t(m->size) + offset
                                   : 0;
    if (target < 0) target = 0;
    if (target > m->size) target = m->size;
    m->position = int32_t(target);
    m->atEnd = 0;
    return 0;
}

size_t ReadMemoryStream(void* buffer, size_t elementSize, size_t count, intptr_t stream) {
    MemoryStream* m = AsMemory(stream);
    // Only a read that starts at or past the end sets the flag; any read that starts inside the
    // data clears it below.
    if (m->position >= m->size) {
        m->atEnd = 1;
        return 0;
    }
    if (elementSize == 0 || count == 0) return 0;
    size_t left = size_t(m->size - m->position);
    if (count > left / elementSize) count = left / elementSize;
    const char* src = static_cast<const char*>(m->data) + m->position;
    m->atEnd = 0;
    if (count > 0) {
        memcpy(buffer, src, count * elementSize);
        m->position += int32_t(count * elementSize);
        return count;
    }
    // When less than one element is left, count becomes 0 and the remaining bytes are copied as
    // one element. With size 10, position 8, elementSize 4 and count 3, two bytes are copied, 1 is
    // returned, and the position becomes 10.
    memcpy(buffer, src, left);
    m->position = m->size;
    return 1;
}

// Returns the flag itself, which is 1 at the end, where DiskEof returns -1.
int MemoryStreamEof(intptr_t stream) { return AsMemory(stream)->atEnd; }
int MemoryStreamIdleCheck(intptr_t) { return 1; }

// ---- full paths ----

void BuildFullPath(const char* path, std::string* out, const char* base, bool upper) {
    // Builds the result into *out with backslash separators. With upper set, ASCII letters are
    // raised except inside two-byte characters, whose trail byte is skipped. A null path gives the
    // base alone.
    std::string& o = *out;
    o.clear();
    auto up = [upper](const char* s, size_t n) {
        std::string r(s, n);
        if (!upper) return r;
        for (size_t i = 0; i < r.size(); ++i) {
            unsigned char c = (unsigned char)r[i];
            if (IsLeadByte(c) && i + 1 < r.size()) ++i;
            else if (c >= 'a' && c <= 'z') r[i] = char(c - 'a' + 'A');
        }
        return r;
    };
    std::string b = base ? up(base, strlen(base)) : std::string();
    if (!path) {
        o = b;
        return;
    }
    const char* p = path;
    size_t rootLength;  // the part that ".." never removes
    // A doubled leading separator gives a root of a single backslash, and the rest of the path is
    // appended to it.
    if (IsSep(p[0]) && p[1] == p[0]) {
        o = "\\";
        p += 2;
        rootLength = 1;
    } else if (IsSep(p[0])) {
        // A single leading separator keeps the base's first two characters, a drive such as "C:",
        // as the root.
        o = b.substr(0, 2);
        p += 1;
        rootLength = o.size();
    } else if (p[0] && p[1] == ':') {
        o = up(p, 2);
        p += IsSep(p[2]) ? 3 : 2;
        rootLength = 2;
    } else {
        o = b;
        // Without its trailing separator; a separator that is a trail byte stays.
        size_t last = std::string::npos;
        for (size_t i = 0; i < o.size(); ++i) {
            if (IsLeadByte((unsigned char)o[i]) && i + 1 < o.size()) ++i;
            else if (IsSep(o[i])) last = i;
        }
        if (last != std::string::npos && last + 1 == o.size()) o.pop_back();
        // The root length of the base form is 2 for a drive, 1 for a leading separator and 0
        // otherwise.
        rootLength = o.size() >= 2 && o[1] == ':' ? 2 : (o.size() >= 1 && IsSep(o[0]) ? 1 : 0);
    }
    while (*p) {
        const char* start = p;
        while (*p && !IsSep(*p)) {
            if (IsLeadByte((unsigned char)*p) && p[1]) ++p;
            ++p;
        }
        size_t n = size_t(p - start);
        // The last component is appended as it stands, before the "." and ".." checks, so a final
        // ".." is kept literally. A trailing separator leaves no empty last component.
        bool last = !*p;
        if (*p) ++p;
        if (last) {
            if (n) o += "\\" + up(start, n);
            break;
        }
        if (n == 0 || (n == 1 && start[0] == '.')) continue;
        // ".." cuts back to the last separator but never into the root. With base "C:\Game",
        // "..\..\x" first cuts to "C:", then finds no separator and stays, giving "C:\x". With the
        // same base, "Data\..\Save\a.dat" gives "C:\Game\Save\a.dat".
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            size_t cut = std::string::npos;
            for (size_t i = 0; i < o.size(); ++i) {
                if (IsLeadByte((unsigned char)o[i]) && i + 1 < o.size()) ++i;
                else if (IsSep(o[i])) cut = i;
            }
            if (cut != std::string::npos && cut >= rootLength) o.resize(cut);
            continue;
        }
        o += "\\" + up(start, n);
    }
}

// Returns -1 and an empty out when the result and its terminator exceed outSize, and 0 otherwise.
int BuildFullPath(const char* path, char* out, size_t outSize, const char* base, bool upper) {
    std::string o;
    BuildFullPath(path, &o, base, upper);
    if (o.size() + 1 > outSize) {
        if (outSize) out[0] = 0;
        return -1;
    }
    memcpy(out, o.c_str(), o.size() + 1);
    return 0;
}

// Without a base, the current table's getDir supplies the folder, and an empty result fails with
// -1. out must hold kFullPathSize bytes, and letter case is kept.
int ConvertFullPath(const char* path, char* out, const char* base) {
    char dir[kDirBufferSize];
    if (!base) {
        dir[0] = 0;
        g_streamFunctions.getDir(dir);
        if (!dir[0]) {
            out[0] = 0;
            return -1;
        }
        base = dir;
    }
    return BuildFullPath(path, out, kFullPathSize, base, false);
}
