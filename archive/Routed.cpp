// Routed set: every open asks the archive lookup first and reads a member of
// the archive that stands for the file's folder, or the loose file when no
// archive does.
#include "archive/Archive.h"
#include "archive/FileLayer.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <optional>

namespace {

// Size of the slot table; a handle's low bits index it.
constexpr int MAX_OPEN_FILES = 32768;
// A handle is the slot index ORed with this tag; slot 5 becomes 0xF0000005.
constexpr uintptr_t ROUTED_HANDLE_TAG = 0xF0000000u;
constexpr uintptr_t kIndexMask = 0x0FFFFFFFu;

// Holds a member when inArchive is set, else a loose file's disk stream.
struct OpenFileSlot {
    int32_t inArchive = 0;
    StreamHandle diskStream = 0;
    int archiveIndex = -1;
    ArchiveMember member;
};

// Written only under the archive lock; read without it by the streams' own users.
std::atomic<OpenFileSlot*> g_slots[MAX_OPEN_FILES];
// Changed only under ArchiveLock.
int g_openFileCount = 0;

// The kit's log is off in this game; its texts go nowhere.
void KitLog(const char*) {}

OpenFileSlot* SlotOf(StreamHandle handle) {
    uintptr_t h = uintptr_t(handle);
    // The tag and nothing above it; the index must lie inside the table.
    if ((h & ~kIndexMask) != ROUTED_HANDLE_TAG) return nullptr;
    uintptr_t index = h & kIndexMask;
    if (index >= uintptr_t(MAX_OPEN_FILES)) return nullptr;
    // Acquire pairs with the release store in RoutedOpen, so a reader sees the slot fully built.
    return g_slots[index].load(std::memory_order_acquire);
}

}  // namespace

StreamHandle RoutedOpen(const char* path, int useCache, int, int async) {
    if (!path) return 0;
    std::lock_guard<std::mutex> guard(ArchiveLock());
    // Below this count at least one slot is free, so the search below always ends inside the
    // table.
    if (g_openFileCount == MAX_OPEN_FILES) {
        KitLog("同時に開けるファイルの数が限界を超えました\n");
        return 0;
    }
    int index = 0;
    while (g_slots[index].load(std::memory_order_relaxed)) ++index;
    // The unique_ptr frees the slot on every early return.
    std::unique_ptr<OpenFileSlot> slot(new (std::nothrow) OpenFileSlot);
    if (!slot) {
        KitLog("ファイルの情報を格納するメモリの確保に失敗しました\n");
        return 0;
    }
    if (std::optional<ArchiveMatch> match = FindArchiveForPath(path)) {
        slot->inArchive = 1;
        slot->archiveIndex = match->index;
        if (OpenArchiveMember(&slot->member, ArchiveAt(match->index), match->memberPath.c_str()) != 0) {
            // A member that does not open gives back the match's archive through ReleaseArchive,
            // as RoutedClose does for an open one.
            ReleaseArchive(match->index);
            return 0;
        }
    } else {
        slot->inArchive = 0;
        slot->diskStream = DiskOpen(path, useCache, 1, async);
        // Otherwise the path is opened as a loose file.
        if (!slot->diskStream) return 0;
    }
    // The slot is published only after its file is open, so no handle ever names a half-built
    // slot.
    g_slots[index].store(slot.release(), std::memory_order_release);
    ++g_openFileCount;
    return StreamHandle(uintptr_t(index) | ROUTED_HANDLE_TAG);
}

int RoutedClose(StreamHandle stream) {
    std::lock_guard<std::mutex> guard(ArchiveLock());
    OpenFileSlot* s = SlotOf(stream);
    if (!s) return -1;
    // An archive slot releases its archive and closes its member; a loose one closes its disk
    // stream.
    if (s->inArchive) {
        ReleaseArchive(s->archiveIndex);
        CloseArchiveMember(&s->member);
    } else {
        DiskClose(s->diskStream);
    }
    // The table entry is cleared under the lock before the slot is freed, so a later open may
    // reuse the index.
    g_slots[uintptr_t(stream) & kIndexMask].store(nullptr, std::memory_order_release);
    delete s;
    --g_openFileCount;
    return 0;
}

// Tell, seek, read and end take no lock; they go by the slot the handle names.
int32_t RoutedTell(StreamHandle stream) {
    OpenFileSlot* s = SlotOf(stream);
    if (!s) return -1;
    return s->inArchive ? TellArchiveMember(&s->member) : DiskTell(s->diskStream);
}

int RoutedSeek(StreamHandle stream, int32_t offset, int origin) {
    OpenFileSlot* s = SlotOf(stream);
    if (!s) return -1;
    return s->inArchive ? SeekArchiveMember(&s->member, offset, origin) : DiskSeek(s->diskStream, offset, origin);
}

size_t RoutedRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream) {
    OpenFileSlot* s = SlotOf(stream);
    // A handle that names nothing reads nothing (-1 would count as a huge success).
    if (!s || elementSize == 0) return 0;
    if (!s->inArchive) return DiskRead(buffer, elementSize, count, s->diskStream);
    // A product too large for size_t asks for more than any member holds.
    size_t bytes = count > SIZE_MAX / elementSize ? SIZE_MAX : elementSize * count;
    // Only whole elements count: with elementSize 4, ten bytes read give 2.
    return ReadArchiveMember(&s->member, buffer, bytes) / elementSize;
}

int RoutedEof(StreamHandle stream) {
    OpenFileSlot* s = SlotOf(stream);
    if (!s) return -1;
    return s->inArchive ? ArchiveMemberEof(&s->member) : DiskEof(s->diskStream);
}

// 1 for any handle that names an open slot, -1 otherwise.
int RoutedIdleCheck(StreamHandle stream) { return SlotOf(stream) ? 1 : -1; }

int RoutedChangeDir(const char* path) {
    DiskChangeDir(path);
    // Always 0, whatever the disk layer did.
    return 0;
}

int RoutedGetDir(char* buffer) {
    // buffer must hold kRoutedDirBufferSize bytes.
    CurrentFolder(buffer, kRoutedDirBufferSize);
    return 0;
}

// ---- finds ----

namespace {
// A search runs either in an archive (archiveFind, with the archive it holds) or on disk
// (diskFind).
struct RoutedFind {
    int inArchive;
    int archiveIndex;
    ArchiveFind* archiveFind;
    FindHandle diskFind;
};
}  // namespace

FindHandle RoutedFindFirst(const char* pattern, FileInfo* info) {
    if (!pattern) return -1;
    // diskFind -1 marks a search that has no disk part.
    std::unique_ptr<RoutedFind> f(new (std::nothrow) RoutedFind{0, -1, nullptr, -1});
    if (!f) return -1;
    {
        // The lock covers only the archive lookup and the archive search; a disk search runs
        // without it.
        std::lock_guard<std::mutex> guard(ArchiveLock());
        if (std::optional<ArchiveMatch> match = FindArchiveForPath(pattern)) {
            f->inArchive = 1;
            f->archiveIndex = match->index;
            f->archiveFind = FindFirstInArchive(ArchiveAt(match->index), match->memberPath.c_str(), info);
            if (!f->archiveFind) {
                ReleaseArchive(match->index);
                // The unique_ptr frees f on both failure paths.
                return -1;
            }
        }
    }
    if (!f->inArchive) {
        f->diskFind = DiskFindFirst(pattern, info);
        if (f->diskFind == -1) return -1;
    }
    // The handle is the search state's own pointer.
    return FindHandle(f.release());
}

int RoutedFindNext(FindHandle find, FileInfo* info) {
    // Both -1 and 0 are refused as handles.
    if (find == -1 || !find) return -1;
    RoutedFind* f = reinterpret_cast<RoutedFind*>(find);
    return f->inArchive ? FindNextInArchive(f->archiveFind, info) : DiskFindNext(f->diskFind, info);
}

int RoutedFindClose(FindHandle find) {
    if (find == -1 || !find) return -1;
    RoutedFind* f = reinterpret_cast<RoutedFind*>(find);
    if (f->inArchive) {
        // The archive search is closed and its archive released under the lock, as they were
        // taken.
        std::lock_guard<std::mutex> guard(ArchiveLock());
        CloseArchiveFind(f->archiveFind);
        ReleaseArchive(f->archiveIndex);
    } else {
        DiskFindClose(f->diskFind);
    }
    delete f;
    return 0;
}
