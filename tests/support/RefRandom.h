#pragma once
// A model of the game's random numbers, written out apart from the kit:
// MT19937 filled by the 1998 routine (a 69069 congruential step, two high
// halves per word), 4357 when never seeded, and the draw 0..max as the high
// word of output * (max + 1).

#include <cstdint>

namespace reftest {

class RefRandom {
public:
    RefRandom() : RefRandom(4357u) {}
    explicit RefRandom(uint32_t seed) {
        for (int i = 0; i < kN; ++i) {
            const uint32_t high = seed & 0xffff0000u;
            seed = 69069u * seed + 1u;
            words_[i] = high | (seed >> 16);
            seed = 69069u * seed + 1u;
        }
        next_ = kN;
    }

    // The next 32-bit output.
    uint32_t Raw() {
        if (next_ == kN) Regenerate();
        uint32_t y = words_[next_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

    int UpTo(int max) { return int((uint64_t(Raw()) * (uint64_t(uint32_t(max)) + 1u)) >> 32); }

private:
    static constexpr int kN = 624;
    static constexpr int kShift = 397;

    // Every word i is replaced in order, so word i + 1 is still the old one
    // and word i + 397 is already new once it wraps past the end.
    void Regenerate() {
        for (int i = 0; i < kN; ++i) {
            const uint32_t joined = (words_[i] & 0x80000000u) | (words_[(i + 1) % kN] & 0x7fffffffu);
            uint32_t v = words_[(i + kShift) % kN] ^ (joined >> 1);
            if (joined & 1u) v ^= 0x9908b0dfu;
            words_[i] = v;
        }
        next_ = 0;
    }

    uint32_t words_[kN];
    int next_;
};

}  // namespace reftest
