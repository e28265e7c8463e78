#pragma once
// The archive key and the keystream that scrambles every stored byte.

#include "archive/Stream.h"

#include <cstddef>
#include <cstdint>

constexpr int KEY_LENGTH = 12;

struct ArchiveKey {
    uint8_t bytes[KEY_LENGTH];
};

// keyString null (or empty): the key made of the fill byte.
void DeriveArchiveKey(const char* keyString, ArchiveKey* out);
void FallbackArchiveKey(ArchiveKey* out);

// XORs count bytes in place with the keystream from position on; scrambling
// and unscrambling are the same operation.
void ApplyKeystream(size_t count, void* data, uint64_t position, const ArchiveKey& key);

// Reads exactly length bytes from the disk stream's offset and unscrambles them
// at position (-1: the stream's offset). False on a short read.
bool ReadScrambled(int64_t position, StreamHandle diskStream, void* buffer, size_t length, const ArchiveKey& key);
