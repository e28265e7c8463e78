#include "framework/KeyRepeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> ActingCounts(int delay, int upTo) {
    std::vector<int> counts;
    for (int count = 0; count <= upTo; ++count)
        if (RepeatActs(count, delay)) counts.push_back(count);
    return counts;
}

// The board and menu pages, the character select and debug scene, the
// game-over and result scenes: the first press, then every third frame from
// the delay, with a delay that is not a multiple of 3 rounding up.
TEST(KeyRepeat, ActsOnTheFirstFrameThenEveryThirdFromTheDelay) {
    const struct {
        int delay;
        std::vector<int> counts;
    } cases[] = {
        {10, {1, 12, 15, 18, 21, 24, 27, 30, 33, 36}},
        {20, {1, 21, 24, 27, 30, 33, 36}},
        {30, {1, 30, 33, 36}},
    };
    for (const auto& c : cases) EXPECT_EQ(ActingCounts(c.delay, 36), c.counts) << "delay " << c.delay;
}

}  // namespace
