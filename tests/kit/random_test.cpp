#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/RefRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>

namespace {
// Published first outputs of MT19937 filled by the 1998 routine.
struct Published {
    uint32_t seed;
    uint32_t first[5];
};
const Published kPublished[] = {
    {4357u, {2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u}},
    {1u, {3556162021u, 4012392791u, 221657543u, 586320575u, 3355844478u}},
};

// max -1 asks for all 32 bits: the high word of out * 2^32 is out itself.
uint32_t KitRaw() { return uint32_t(GetRandomUpTo(-1)); }

TEST(Random, ModelGivesThePublishedOutputs) {
    for (const Published& p : kPublished) {
        reftest::RefRandom model(p.seed);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(model.Raw(), p.first[i]) << "seed " << p.seed << " output " << i;
    }
    reftest::RefRandom unseeded;
    EXPECT_EQ(unseeded.Raw(), 2867219139u);
}

TEST(Random, KitGivesThePublishedOutputsAndItsDefaultSeedIs4357) {
    kit_test::Reset();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KitRaw(), kPublished[0].first[i]) << "unseeded output " << i;
    for (const Published& p : kPublished) {
        SeedRandom(int(p.seed));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(KitRaw(), p.first[i]) << "seed " << p.seed << " output " << i;
    }
}

// The standard engine, loaded with the words of the 1998 fill, checks the
// twist over several refills, for the model and the kit alike.
TEST(Random, LongRunsFollowTheStandardTwist) {
    for (uint32_t seed : {4357u, 1u, 0x80000000u}) {
        std::ostringstream words;
        uint32_t s = seed;
        for (int i = 0; i < 624; ++i) {
            uint32_t w = s & 0xffff0000u;
            s = 69069u * s + 1u;
            w |= s >> 16;
            s = 69069u * s + 1u;
            words << w << ' ';
        }
        words << 624;  // the engine's position after the words: refill on the next draw
        std::mt19937 engine;
        std::istringstream in(words.str());
        in >> engine;
        ASSERT_TRUE(bool(in));
        reftest::RefRandom model(seed);
        SeedRandom(int(seed));
        for (int i = 0; i < 624 * 3 + 5; ++i) {
            const uint32_t want = uint32_t(engine());
            ASSERT_EQ(model.Raw(), want) << "seed " << seed << " output " << i;
            ASSERT_EQ(KitRaw(), want) << "seed " << seed << " output " << i;
        }
    }
}

// The draw is the high word of the 64-bit product of the output and max + 1.
TEST(Random, DrawIsTheHighWordOfTheProduct) {
    struct Case {
        int max;
        uint32_t want;
    };
    // Worked by hand from the first output for seed 4357, 2867219139 = 0xAAE6D5C3.
    const Case cases[] = {
        {0, 0u},
        {1, 1u},            // 2 * 0xAAE6D5C3 = 0x1_55CD_AB86
        {99, 66u},          // 286721913900 / 2^32 = 66.75...
        {-2, 2867219138u},  // out * (2^32 - 1) >> 32 = out - 1
    };
    for (const Case& c : cases) {
        SeedRandom(4357);
        EXPECT_EQ(uint32_t(GetRandomUpTo(c.max)), c.want) << "max " << c.max;
        reftest::RefRandom model(4357u);
        EXPECT_EQ(uint32_t(model.UpTo(c.max)), c.want) << "max " << c.max;
    }
}
}  // namespace
