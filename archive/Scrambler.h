#pragma once
// The scrambler's constants. The reader and the packer must agree on every one
// of them: an archive packed with other values does not open.

#include <cstdint>

namespace scrambler {

// Every key byte when no key string is set.
constexpr uint8_t kFillByte = 0xA5;
// The fallback key is twelve copies of this byte, without the bit operations.
constexpr uint8_t kFallbackByte = 0x3C;

constexpr uint8_t RotateLeft(uint8_t b, int n) { return uint8_t((b << n) | (b >> (8 - n))); }

// The fixed bit operation applied to key byte i (0..11) after the key string is laid out.
constexpr uint8_t KeyBitOperation(int i, uint8_t b) {
    switch (i) {
    case 0: return uint8_t(~b);
    case 1: return RotateLeft(b, 3);
    case 2: return uint8_t(b ^ 0x5A);
    case 3: return RotateLeft(b, 6);
    case 4: return uint8_t(~RotateLeft(b, 1));
    case 5: return uint8_t(b ^ 0xC3);
    case 6: return RotateLeft(b, 5);
    case 7: return uint8_t(b ^ 0x96);
    case 8: return uint8_t(~RotateLeft(b, 7));
    case 9: return RotateLeft(b, 4);
    case 10: return uint8_t(b ^ 0x3C);
    default: return uint8_t(RotateLeft(b, 2) ^ 0xFF);
    }
}

}  // namespace scrambler
