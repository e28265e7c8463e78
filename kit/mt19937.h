#pragma once
// MT19937 with the 1998 seeding routine (sgenrand); 4357 when never seeded.
#include <cstdint>

class Mt19937 {
public:
    Mt19937() { Seed(4357u); }
    // Each word takes the high halves of two successive 69069 congruential steps.
    void Seed(uint32_t s) {
        for (int i = 0; i < kN; ++i) {
            mt_[i] = s & 0xFFFF0000u;
            s = 69069u * s + 1u;
            mt_[i] |= (s & 0xFFFF0000u) >> 16;
            s = 69069u * s + 1u;
        }
        index_ = kN;
    }
    uint32_t Next() {
        if (index_ >= kN) Twist();
        uint32_t y = mt_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

private:
    static constexpr int kN = 624, kM = 397;
    void Twist() {
        for (int i = 0; i < kN; ++i) {
            uint32_t y = (mt_[i] & 0x80000000u) | (mt_[(i + 1) % kN] & 0x7FFFFFFFu);
            mt_[i] = mt_[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        index_ = 0;
    }
    uint32_t mt_[kN];
    int index_;
};
