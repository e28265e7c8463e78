/*
 * Defines the archive's on-disk constants: the magic and top version, record sizes that grow with
 * the version, and field offsets of the header, file-entry and folder records. It also holds the
 * code page mapping and the lead-byte rule for names. Little-endian load and store helpers read
 * and write fields byte by byte, with no regard to the host's byte order or alignment.
 */
#pragma once
// The archive file format, shared by the reader and the packer. All integers
// are little-endian.

#include <cstdint>
#include <cstring>

constexpr uint16_t ARCHIVE_MAGIC = 0x5844;
constexpr uint16_t ARCHIVE_MAX_VERSION = 5;
constexpr uint32_t ATTR_DIRECTORY = 0x10;
constexpr uint32_t NOT_PACKED = 0xFFFFFFFF;
constexpr uint32_t NO_PARENT = 0xFFFFFFFF;

// The code page field at offset 24 exists from version 4 on, adding 4 bytes to the header.
constexpr uint32_t HeaderSize(uint32_t version) { return version >= 4 ? 28 : 24; }
// packedSize at offset 40 exists from version 2 on, adding 4 bytes to each entry.
constexpr uint32_t FileEntrySize(uint32_t version) { return version >= 2 ? 44 : 40; }
constexpr uint32_t kDirectorySize = 16;
constexpr uint32_t kPackedHeadSize = 9;  // unpackedSize, packedSize, marker

// Header fields by offset.
enum HeaderField : uint32_t {
    kHeaderMagic = 0,
    kHeaderVersion = 2,
    kHeaderTableSize = 4,
    kHeaderDataOffset = 8,
    kHeaderTableOffset = 12,
    kHeaderFileTableOffset = 16,
    kHeaderDirectoryTableOffset = 20,
    kHeaderCodePage = 24,
};
// File-entry fields by offset.
enum EntryField : uint32_t {
    kEntryNameOffset = 0,
    kEntryAttributes = 4,
    kEntryCreationTime = 8,
    // Entry never reads this field.
    kEntryReservedTime = 16,
    kEntryLastWriteTime = 24,
    kEntryDataOffset = 32,
    kEntryDataSize = 36,
    kEntryPackedSize = 40,
};
// Directory fields by offset.
enum DirectoryField : uint32_t {
    kDirReserved = 0,
    kDirParentOffset = 4,
    kDirEntryCount = 8,
    kDirFirstEntryOffset = 12,
};

enum CodePageType { CODE_PAGE_OTHER = 0, CODE_PAGE_SHIFT_JIS, CODE_PAGE_KOREAN, CODE_PAGE_BIG5, CODE_PAGE_GBK };

// Maps the header's code page number to the lead-byte rule used for names; any other number gets
// CODE_PAGE_OTHER.
inline int CodePageTypeOf(uint32_t codePage) {
    switch (codePage) {
    case 932: return CODE_PAGE_SHIFT_JIS;
    case 949: return CODE_PAGE_KOREAN;
    case 950: return CODE_PAGE_BIG5;
    case 936: return CODE_PAGE_GBK;
    default: return CODE_PAGE_OTHER;
    }
}

// True when byte c starts a double-byte character of names in that code-page type.
inline bool IsArchiveLeadByte(int codePageType, uint8_t c) {
    // Korean, Big5 and GBK take any byte from 0x80 up as a lead byte, while Shift-JIS and
    // CODE_PAGE_OTHER use the two ranges below. So 0xA5 starts a pair only in the first group, and
    // 0x85 starts one in both.
    if (codePageType >= CODE_PAGE_KOREAN) return c >= 0x80;
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Byte 0 is the low byte: 0x34 followed by 0x12 reads as 0x1234.
inline uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t Load64(const uint8_t* p) { return Load32(p) | (uint64_t(Load32(p + 4)) << 32); }
inline void Store16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void Store64(uint8_t* p, uint64_t v) {
    Store32(p, uint32_t(v));
    Store32(p + 4, uint32_t(v >> 32));
}
