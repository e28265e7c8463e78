/*
 * Opens and reads one member of an archive. Opening finds the member's entry, computes its
 * absolute offset in the archive file and opens a disk stream of its own on that file. A packed
 * member is read, unscrambled and unpacked whole into memory at open. A stored member is read and
 * unscrambled on demand at its position. Position and atEnd give the read, seek, tell and end
 * calls their fread-like behaviour.
 */
#include "archive/Archive.h"
#include "archive/FileLayer.h"
#include "archive/Unpack.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

// Keystream position of the member's byte at offset k of its stored bytes.
uint64_t KeyPosition(const ArchiveMember& m, uint64_t k) {
    // From version 5 the keystream is counted from the member's data size; earlier versions count
    // it from the byte's absolute offset in the archive file.
    return m.archive->header.version >= 5 ? uint64_t(m.entry.dataSize) + k : m.base + k;
}

bool IsPacked(const ArchiveMember& m) { return m.archive->header.version >= 2 && m.entry.packedSize != NOT_PACKED; }

bool Unpack(ArchiveMember* m) {
    uint32_t packedSize = m->entry.packedSize, dataSize = m->entry.dataSize;
    // Sizes the packed bytes cannot produce, or that the file cannot hold, are refused
    // before anything is allocated.
    if (packedSize < kPackedHeadSize || m->base + packedSize > m->archive->fileSize) return false;
    if (dataSize > MaxUnpackedSize(packedSize)) return false;
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[packedSize]);
    // One byte when dataSize is zero, so a null pointer here can only mean the allocation failed.
    m->unpacked.reset(new (std::nothrow) uint8_t[dataSize ? dataSize : 1]);
    if (!packed || !m->unpacked) return false;
    if (DiskSeek(m->diskStream, int32_t(m->base), 0) != 0 ||
        !ReadScrambled(int64_t(KeyPosition(*m, 0)), m->diskStream, packed.get(), packedSize, m->archive->key))
        return false;
    // Succeeds only when the unpacker yields exactly dataSize bytes.
    return UnpackLz(packed.get(), packedSize, m->unpacked.get(), dataSize) == int64_t(dataSize);
}

}  // namespace

int OpenArchiveMember(ArchiveMember* member, C_Archive* archive, const char* memberPath) {
    ArchiveMember m;
    m.archive = archive;
    if (!memberPath || !FindArchiveFile(memberPath, archive, &m.entry)) return -1;
    m.base = uint64_t(archive->header.dataOffset) + m.entry.dataOffset;
    // Position is an int32_t, so larger members are refused.
    if (m.entry.dataSize > uint32_t(INT32_MAX)) return -1;
    // Packed members get their bounds check in Unpack instead.
    if (!IsPacked(m) && m.base + m.entry.dataSize > archive->fileSize) return -1;
    m.diskStream = DiskOpenHost(archive->hostPath);
    if (!m.diskStream) return -1;
    if (IsPacked(m) && !Unpack(&m)) {
        DiskClose(m.diskStream);
        return -1;
    }
    *member = std::move(m);
    return 0;
}

size_t ReadArchiveMember(ArchiveMember* m, void* buffer, size_t byteCount) {
    if (m->atEnd) return 0;
    uint32_t size = m->entry.dataSize;
    // The end flag is set by a read at or past the end, not by the read that reached it.
    if (uint32_t(m->position) >= size) {
        m->atEnd = 1;
        return 0;
    }
    size_t n = byteCount;
    if (n > size - uint32_t(m->position)) n = size - uint32_t(m->position);
    if (n == 0) {
    } else if (m->unpacked) {
        memcpy(buffer, m->unpacked.get() + m->position, n);
    } else {
        uint64_t target = m->base + uint32_t(m->position);
        // Seeks only when the stream's offset differs, for example after SeekArchiveMember or a
        // short read.
        if (uint64_t(DiskTell(m->diskStream)) != target && DiskSeek(m->diskStream, int32_t(target), 0) != 0) return 0;
        // A short read delivers only what arrived, never bytes that were not read.
        n = DiskRead(buffer, 1, n, m->diskStream);
        // Only the n bytes actually read are unscrambled.
        ApplyKeystream(n, buffer, KeyPosition(*m, uint32_t(m->position)), m->archive->key);
    }
    m->position += int32_t(n);
    m->atEnd = 0;
    return n;
}

int SeekArchiveMember(ArchiveMember* m, int32_t offset, int origin) {
    int64_t target = origin == 1   ? int64_t(m->position) + offset
                     : origin == 2 ? int64_t(m->entry.dataSize) + offset
                                   : int64_t(offset);
    // Any target is clamped into 0..dataSize, so a seek never fails and always returns 0.
    if (target < 0) target = 0;
    if (target > int64_t(m->entry.dataSize)) target = m->entry.dataSize;
    m->position = int32_t(target);
    m->atEnd = 0;
    return 0;
}

int32_t TellArchiveMember(const ArchiveMember* m) { return m->position; }
int ArchiveMemberEof(const ArchiveMember* m) { return m->atEnd ? -1 : 0; }
int FinishArchiveMemberRead(ArchiveMember*) { return 1; }

// The unpacked buffer and the stream are freed, then the member is reset, so a second close finds
// no stream to close.
int CloseArchiveMember(ArchiveMember* m) {
    m->unpacked.reset();
    if (m->diskStream) DiskClose(m->diskStream);
    *m = ArchiveMember();
    return 0;
}
