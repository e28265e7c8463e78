/*
 * Unpacks a block whose nine-byte head holds the unpacked size, the block size and a marker byte.
 * After the head, every byte other than the marker is a literal. Each marker starts a
 * back-reference token or, when doubled, stands for one literal marker byte. Every token is
 * checked against the bounds of both input and output before it is used.
 */
#include "archive/Unpack.h"

#include "archive/ArchiveFormat.h"

#include <cstring>

uint64_t MaxUnpackedSize(uint64_t blockSize) {
    // The densest token: marker, code with extension, extension byte: 8195 bytes from 3.
    if (blockSize <= kPackedHeadSize) return 0;
    // 8195 is (31 | 255 << 5) + 4, the largest length the code can form. A leftover of one or two
    // bytes is counted as a token of at most 35 bytes, 31 + 4 without an extension.
    uint64_t tokens = blockSize - kPackedHeadSize;
    return (tokens / 3) * 8195 + (tokens % 3) * 35;
}

int64_t UnpackLz(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outSize) {
    if (blockSize < kPackedHeadSize) return -1;
    uint32_t unpackedSize = Load32(block);
    if (!out) return unpackedSize;
    if (Load32(block + 4) != blockSize || unpackedSize != outSize) return -1;
    const uint8_t marker = block[8];
    const uint8_t* in = block + kPackedHeadSize;
    const uint8_t* end = block + blockSize;
    uint8_t* o = out;
    uint8_t* const oend = out + outSize;
    size_t previousDistance = 0;
    while (in < end) {
        // A run of literals up to the next marker.
        const uint8_t* m = static_cast<const uint8_t*>(memchr(in, marker, size_t(end - in)));
        if (!m) m = end;
        size_t run = size_t(m - in);
        if (run > size_t(oend - o)) return -1;
        memcpy(o, in, run);
        o += run;
        in = m;
        if (in == end) break;
        if (end - in < 2) return -1;
        uint8_t c = in[1];
        in += 2;
        if (c == marker) {
            if (o == oend) return -1;
            *o++ = marker;
            continue;
        }
        // The marker value itself is taken by the literal case, so codes above it are shifted down
        // by one. With marker 0x10 and code 0x1A, c becomes 0x19: the length is 3 + 4 = 7, there
        // is no extension byte, and c & 3 == 1 reads a two-byte distance.
        if (c > marker) --c;
        size_t length = c >> 3;
        if (c & 0x04) {
            if (in == end) return -1;
            length |= size_t(*in++) << 5;
        }
        length += 4;
        size_t distance;
        switch (c & 3) {
        case 0:
            if (end - in < 1) return -1;
            distance = size_t(in[0]) + 1;
            in += 1;
            break;
        case 1:
            if (end - in < 2) return -1;
            distance = size_t(Load16(in)) + 1;
            in += 2;
            break;
        case 2:
            if (end - in < 3) return -1;
            distance = (size_t(Load16(in)) | (size_t(in[2]) << 16)) + 1;
            in += 3;
            break;
        default: distance = previousDistance + 1; break;
        }
        previousDistance = distance;
        if (distance > size_t(o - out) || length > size_t(oend - o)) return -1;
        const uint8_t* src = o - distance;
        if (distance >= length) {
            memcpy(o, src, length);
            o += length;
        } else {
            // Overlapping: copy the repeating pattern in chunks that double.
            size_t chunk = distance;
            while (length) {
                size_t n = chunk < length ? chunk : length;
                memcpy(o, src, n);
                o += n;
                length -= n;
                chunk *= 2;
            }
        }
    }
    // A block must fill out exactly; a result that falls short fails.
    if (o != oend) return -1;
    return unpackedSize;
}
