#pragma once
// The byte-oriented LZ unpacker of packed members.

#include <cstddef>
#include <cstdint>

// Unpacks block (blockSize bytes: the 9-byte head and the tokens) into out,
// which holds outSize bytes. With out null, gives the block's unpackedSize.
// Returns unpackedSize, or -1 when the block is damaged: its sizes disagree
// with blockSize or outSize, a token runs past the block, a back-reference
// reaches outside the output, or the output does not come out exactly full.
int64_t UnpackLz(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outSize);

// The most bytes a block of blockSize bytes can unpack to.
uint64_t MaxUnpackedSize(uint64_t blockSize);
