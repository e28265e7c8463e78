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

// A list's cursor moves one item a step; at an end a fresh press wraps to the
// other end and a held key stays there.
TEST(ListCursor, MovesOneItemAndWrapsOnAFreshPressOnly) {
    const struct {
        int cursor, first, last, step, count, expected;
    } cases[] = {
        {2, 0, 3, -1, 1, 1},     {2, 0, 3, 1, 33, 3}, {0, 0, 3, -1, 1, 3},   {0, 0, 3, -1, 30, 0},
        {3, 0, 3, 1, 1, 0},      {3, 0, 3, 1, 30, 3}, {1, 1, 12, -1, 1, 12}, {12, 1, 12, 1, 21, 12},
        {12, 1, 12, -1, 24, 11}, {6, 0, 6, 1, 1, 0},  {0, 0, 6, 1, 10, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListCursorStep(c.cursor, c.first, c.last, c.step, c.count), c.expected)
            << c.cursor << " in " << c.first << ".." << c.last << ", step " << c.step << ", count " << c.count;
    }
}

}  // namespace
