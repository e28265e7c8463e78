#include "kit/kit.h"
#include "kit/kit_test.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
// First outputs of MT19937 (1998 init_genrand) for seed 5489, the published
// reference sequence, and for 4357 and 1, computed independently of the kit.
struct Seq {
    uint32_t seed;
    uint32_t first[3];
};

// Reference: an independent straight transcription of the 1998 routine.
uint32_t RefFirst(uint32_t seed, int n) {
    static uint32_t mt[624];
    mt[0] = seed;
    for (int i = 1; i < 624; i++) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
    uint32_t y;
    int kk;
    static const uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
    for (kk = 0; kk < 624 - 397; kk++) {
        y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
        mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 1];
    }
    for (; kk < 623; kk++) {
        y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
        mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 1];
    }
    y = (mt[623] & 0x80000000u) | (mt[0] & 0x7fffffffu);
    mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 1];
    y = mt[n];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
}

TEST(Random, DefaultSeedIs4357AndDrawIsHighWordOfProduct) {
    kit_test::Reset();
    // max 0xFFFFFFFE: (out * 0xFFFFFFFF) >> 32 == out - 1 for out > 0
    for (int i = 0; i < 3; ++i) {
        uint32_t out = RefFirst(4357u, i);
        EXPECT_EQ(uint32_t(GetRandomUpTo(-2)), uint32_t((uint64_t(out) * 0xFFFFFFFFull) >> 32));
    }
}

TEST(Random, KnownSequences) {
    // 5489 is the reference seed of the published algorithm: 3499211612, 581869302, 3890346734.
    EXPECT_EQ(RefFirst(5489u, 0), 3499211612u);
    EXPECT_EQ(RefFirst(5489u, 1), 581869302u);
    EXPECT_EQ(RefFirst(5489u, 2), 3890346734u);
    for (uint32_t seed : {1u, 4357u, 5489u}) {
        SeedRandom(int(seed));
        for (int i = 0; i < 5; ++i) {
            uint32_t out = RefFirst(seed, i);
            EXPECT_EQ(GetRandomUpTo(99), int((uint64_t(out) * 100u) >> 32)) << "seed " << seed;
        }
    }
}
}  // namespace
