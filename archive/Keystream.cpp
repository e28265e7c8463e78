/*
 * Turns a key string into a 12-byte archive key and XORs data with that key repeated every 12
 * bytes, lined up to a stream position. ReadScrambled reads raw bytes from a disk stream, then
 * undoes the keystream at the offset they were read from.
 */
#include "archive/Keystream.h"

#include "archive/FileLayer.h"
#include "archive/Scrambler.h"

#include <cstring>

void DeriveArchiveKey(const char* keyString, ArchiveKey* out) {
    // strnlen stops at KEY_LENGTH, so only the first 12 bytes of a longer string count; "abcde" (n
    // = 5) fills the key as "abcdeabcdeab".
    size_t n = keyString ? strnlen(keyString, KEY_LENGTH) : 0;
    if (n == 0) {
        memset(out->bytes, scrambler::kFillByte, KEY_LENGTH);
    } else {
        // Whole copies while they fit, then the string's first bytes.
        for (size_t i = 0; i < size_t(KEY_LENGTH); ++i) out->bytes[i] = uint8_t(keyString[i % n]);
    }
    // Every byte passes through KeyBitOperation with its own index, including the fill-byte key.
    for (int i = 0; i < KEY_LENGTH; ++i) out->bytes[i] = scrambler::KeyBitOperation(i, out->bytes[i]);
}

void FallbackArchiveKey(ArchiveKey* out) { memset(out->bytes, scrambler::kFallbackByte, KEY_LENGTH); }

void ApplyKeystream(size_t count, void* data, uint64_t position, const ArchiveKey& key) {
    uint8_t* p = static_cast<uint8_t*>(data);
    // Position 14 starts at key byte 2, so 10 bytes go one at a time before the first boundary.
    size_t k = size_t(position % KEY_LENGTH);
    // Bytes up to the next key boundary, then whole keys as three words, then the tail.
    while (count && k) {
        *p++ ^= key.bytes[k];
        k = (k + 1) % KEY_LENGTH;
        --count;
    }
    uint32_t w[3];
    // After the boundary each block starts at key byte 0, so three words taken from bytes 0..11
    // cover a whole key; memcpy avoids unaligned access.
    memcpy(w, key.bytes, sizeof w);
    for (; count >= size_t(KEY_LENGTH); count -= KEY_LENGTH, p += KEY_LENGTH) {
        uint32_t d[3];
        memcpy(d, p, sizeof d);
        d[0] ^= w[0];
        d[1] ^= w[1];
        d[2] ^= w[2];
        memcpy(p, d, sizeof d);
    }
    // The tail also starts at key byte 0.
    for (size_t i = 0; i < count; ++i) p[i] ^= key.bytes[i];
}

bool ReadScrambled(int64_t position, StreamHandle diskStream, void* buffer, size_t length, const ArchiveKey& key) {
    if (position < 0) position = DiskTell(diskStream);
    if (length == 0) return true;
    // A single element of length bytes: anything short of it is a failure, and the buffer is left
    // unscrambled.
    if (DiskRead(buffer, length, 1, diskStream) != 1) return false;
    ApplyKeystream(length, buffer, uint64_t(position), key);
    return true;
}
