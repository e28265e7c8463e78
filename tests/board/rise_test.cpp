/*
 * Tests the rise of the stack: turning pending attack into rise in units, the natural rise
 * accumulator, a topped stack, and the drawing of a new bottom row. The new-row tests compare the
 * board with a model that replays the random draws through RefRandom, so SeedRandom must get the
 * same seed before PushNewRow. The model can also draw with the old bottom row still in view,
 * which shows that the chosen seeds really tell the two ways of drawing apart.
 */
#include <cstring>

#include "BoardFixture.h"

namespace boardtest {
namespace {

using RiseTest = FieldTest;

void LowStack(C_Field& f) { Load(f, {"BRBRBRB", kFloor14, kFloor15}); }

// From the table: up to ten units are consumed per frame (1550 leaves 550), the danger timer and
// shake drop to 0 only when more than one unit remains afterwards and the timer is at 60 rather
// than 29, and each unit consumed on a topped stack costs 50 hit points (300 leaves 200 and 10000
// becomes 9950).
TEST_F(RiseTest, AttackIsConsumedInUnitsWithStrictWarning) {
    struct Case {
        const char* what;
        int unit, incoming, settled, chain, dangerTimer;
        bool topped;
        int incomingAfter, settledAfter, risePxAfter, dangerAfter;
        double hpAfter;
    };
    const Case cases[] = {
        // 1 + 260 of rise: two pixels; exactly one unit left is not "more than a unit".
        {"one unit", 100, 100, 100, 0, 60, false, 0, 0, 2, 60, 10000},
        {"two units", 100, 200, 200, 0, 60, false, 0, 0, 5, 60, 10000},
        {"exactly a unit left", 100, 1100, 1100, 0, 60, false, 100, 100, 0, 60, 10000},
        {"more than a unit left", 100, 1101, 1101, 0, 60, false, 101, 101, 0, 0, 10000},
        {"ten a frame", 100, 1550, 1550, 0, 60, false, 550, 550, 0, 0, 10000},
        {"warning waits", 100, 1550, 1550, 0, 29, false, 550, 550, 0, 29, 10000},
        {"below a unit", 100, 99, 99, 0, 60, false, 99, 99, 0, 60, 10000},
        {"not settled", 100, 500, 50, 0, 60, false, 500, 50, 0, 60, 10000},
        {"chain runs", 100, 500, 500, 1, 60, false, 500, 500, 0, 60, 10000},
        {"unit 0 counts as 100", 0, 100, 100, 0, 60, false, 0, 0, 2, 60, 10000},
        {"topped costs hit points", 100, 300, 300, 0, 60, true, 200, 200, 0, 60, 9950},
        {"topped while chaining", 100, 300, 300, 1, 60, true, 300, 300, 0, 60, 10000},
    };
    // Every case reloads the stack and sets every field it checks, so no case depends on the one
    // before.
    for (const Case& c : cases) {
        LowStack(F());
        // A block in row 0 makes the stack count as topped.
        if (c.topped) F().cells[0][0] = 2;
        gameState.attackUnit = c.unit;
        F().incomingAttack = c.incoming;
        F().incomingSettled = c.settled;
        F().chain = c.chain;
        F().dangerTimer = c.dangerTimer;
        // Shake starts at 7 so the test can tell whether the warning reset it.
        F().shake = 7;
        F().hp = 10000;
        F().riseAcc = 0;
        F().risePx = 0;
        F().Rise();
        EXPECT_EQ(F().incomingAttack, c.incomingAfter) << c.what;
        EXPECT_EQ(F().incomingSettled, c.settledAfter) << c.what;
        EXPECT_EQ(F().risePx, c.risePxAfter) << c.what;
        EXPECT_EQ(F().dangerTimer, c.dangerAfter) << c.what;
        EXPECT_EQ(F().shake, c.dangerAfter == 0 ? 0 : 7) << c.what;
        EXPECT_DOUBLE_EQ(F().hp, c.hpAfter) << c.what;
    }
}

// After the truncated speed is added, the accumulator must exceed the pixel cost, not just reach
// it: 99 + 1 = 100 gives no pixel, while 95 + 10 = 105 gives one pixel and keeps 5. At handicap +3
// the cost is 100 × 1.331 = 133.1.
TEST_F(RiseTest, NaturalRiseNeedsMoreThanAPixelOfAccumulator) {
    struct Case {
        int handicap;
        double acc, speed;
        int px;
        double accAfter;
    };
    const Case cases[] = {
        {0, 99.0, 1.0, 0, 100.0},  // exactly 100: no pixel
        {0, 99.5, 1.0, 1, 0.5},
        {0, 0.0, 10.5, 0, 10.0},  // speed is truncated
        {0, 95.0, 10.5, 1, 5.0},
        {3, 132.0, 1.0, 0, 133.0},  // a pixel costs 133.1 at handicap +3
        {3, 133.0, 1.0, 1, 133.0 + 1.0 - 133.1},
    };
    for (const Case& c : cases) {
        // NewGame runs first so the handicap is applied, and LowStack then replaces its random
        // stack.
        F().NewGame(c.handicap, 1, 3, false, false, 0, MODE_ENDLESS);
        LowStack(F());
        F().riseAcc = c.acc;
        F().riseSpeed = c.speed;
        F().Rise();
        EXPECT_EQ(F().risePx, c.px) << c.handicap << " " << c.acc;
        EXPECT_NEAR(F().riseAcc, c.accAfter, 1e-9) << c.handicap << " " << c.acc;
    }
}

// On a topped stack the rise position and accumulator return to 0, and negative incoming attack
// becomes outgoing attack (-40 sends 40) while both pending counters are cleared.
TEST_F(RiseTest, ToppedStackStopsCreepingAndNegativeIncomingIsSent) {
    LowStack(F());
    F().cells[4][0] = 1;
    F().risePx = 12;
    F().riseAcc = 50;
    F().incomingAttack = -40;
    F().incomingSettled = 10;
    F().Rise();
    EXPECT_EQ(F().risePx, 0);
    EXPECT_EQ(F().riseAcc, 0);
    EXPECT_EQ(F().outgoingAttack, 40);
    EXPECT_EQ(F().incomingAttack, 0);
    EXPECT_EQ(F().incomingSettled, 0);
    // Three frames of pending attack on a topped stack cost 150 hit points.
    F().incomingAttack = F().incomingSettled = 300;
    // Each frame consumes one unit of 100 and costs 50 hit points, so 300 pending attack is gone
    // after three frames and 10000 becomes 9850.
    for (int i = 0; i < 3; ++i) F().Rise();
    EXPECT_DOUBLE_EQ(F().hp, 9850);
    EXPECT_EQ(F().incomingAttack, 0);
}

// Group size of one cell, rows 0..15, by plain recursion.
int GroupOf(int (&g)[7][16], bool (&seen)[7][16], int c, int r, int colour) {
    // Out-of-range, already visited or different-coloured cells end the walk, so every cell is
    // counted at most once.
    if (c < 0 || c > 6 || r < 0 || r > 15 || seen[c][r] || g[c][r] != colour) return 0;
    seen[c][r] = true;
    return 1 + GroupOf(g, seen, c + 1, r, colour) + GroupOf(g, seen, c - 1, r, colour) +
           GroupOf(g, seen, c, r + 1, colour) + GroupOf(g, seen, c, r - 1, colour);
}
int GroupOf(int (&g)[7][16], int c, int r) {
    bool seen[7][16] = {};
    // An empty cell reports 0, so empty space is never counted as a group.
    return g[c][r] ? GroupOf(g, seen, c, r, g[c][r]) : 0;
}

// Expected result of PushNewRow: the full grid, the star flag of each new bottom cell, and the
// star countdown left after the seven draws.
struct NewRowModel {
    int cells[7][16];
    bool star[7];
    int countdown;
};

// The new row as the rules draw it; clearFirst false keeps the old bottom row
// in view while drawing, which lets cells not yet drawn count.
NewRowModel ModelNewRow(const C_Field& f, uint32_t seed, bool clearFirst) {
    NewRowModel m{};
    for (int c = 0; c < 7; ++c) {
        // Every row moves up one place and row 0 is dropped, as in a push.
        for (int r = 0; r < 15; ++r) m.cells[c][r] = f.cells[c][r + 1];
        m.cells[c][15] = clearFirst ? 0 : f.cells[c][15];
    }
    m.countdown = f.starCountdown;
    RefRandom rnd(seed);
    for (int c = 0; c < 7; ++c) {
        // For each column the colour is drawn first, then the star countdown is updated, and only
        // then are redraws made; keeping this order keeps the model's random draws aligned with
        // the board's.
        m.cells[c][15] = rnd.UpTo(4) + 1;
        m.star[c] = --m.countdown <= 0;
        if (m.star[c]) m.countdown = rnd.UpTo(6) + f.starOffset + 56;
        while (GroupOf(m.cells, c, 15) >= 3) m.cells[c][15] = rnd.UpTo(4) + 1;
    }
    return m;
}

// The old stack has no group of three, so any group can only come from the new row and its
// neighbours above.
TEST_F(RiseTest, NewRowDrawsLeftToRightWithOnlyDrawnCellsInView) {
    int differs = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        Load(F(), {"B.Y.W.B", "WYBWRYG", "RRGGBBW"});
        F().starCountdown = 3;
        F().starOffset = -14;
        F().risePx = 27;
        const NewRowModel m = ModelNewRow(F(), seed, true);
        // Counts the seeds where keeping the old bottom row in view would change the drawn row.
        differs += std::memcmp(ModelNewRow(F(), seed, false).cells, m.cells, sizeof m.cells) != 0;
        // Seeds the board's generator with the model's seed so that both make the same draws.
        SeedRandom(int(seed));
        F().PushNewRow();
        // 27 pixels minus one row of 26 leaves 1.
        EXPECT_EQ(F().risePx, 1);
        for (int c = 0; c < 7; ++c) {
            for (int r = 0; r < 16; ++r) EXPECT_EQ(F().cells[c][r], m.cells[c][r]) << seed << " " << c << "," << r;
            EXPECT_EQ(F().star[c][15], m.star[c]) << seed << " column " << c;
            EXPECT_EQ(F().freeCells[c], CountEmpty(F(), c));
        }
        EXPECT_TRUE(F().star[2][15]);  // the third new cell ends a countdown of 3
        EXPECT_EQ(F().starCountdown, m.countdown);
        // With a countdown of 3, column 2 reaches 0 and reloads to at least 56 - 14 = 42; the four
        // cells drawn after it take it down to at least 38.
        EXPECT_GE(F().starCountdown, 56 - 14 - 4);
        EXPECT_EQ(F().boardState, 0);
        for (int c = 0; c < 7; ++c) EXPECT_LT(GroupOf(F().cells, c, 15), 3);
    }
    EXPECT_GT(differs, 0) << "the seeds never tell the two ways of drawing apart";
}

TEST_F(RiseTest, NewRowStartsAnEraseCheckForAnyGroupDownToRow15) {
    // A triple reaching into the rising rows: it counts for the check, the
    // erase itself then sees only rows 0..13.
    Load(F(), {"R......", "R......", "RBWGYBW"});
    // 26 pixels is exactly one row, so the push happens.
    F().risePx = 26;
    F().PushNewRow();
    EXPECT_EQ(F().boardState, 1);
    EXPECT_EQ(F().groupSize[0][12], 2);
    EXPECT_EQ(F().groupSize[0][14], 0);
    // A topped stack takes no new row.
    Load(F(), {"R......", kFloor14, kFloor15});
    F().cells[6][0] = 3;
    F().risePx = 30;
    F().PushNewRow();
    // Nothing moved: the rise position and the bottom row are unchanged.
    EXPECT_EQ(F().risePx, 30);
    EXPECT_EQ(Row(F(), 15), kFloor15);
}

// TopRow gives the highest filled row, and a column with no blocks reports 15. IsFullToTop is true
// here only once every column has a block in row 0.
TEST_F(RiseTest, StackQueries) {
    Load(F(), {"R......", kFloor14, kFloor15});
    EXPECT_EQ(F().TopRow(0), 13);
    EXPECT_EQ(F().TopRow(1), 14);
    F().cells[2][14] = F().cells[2][15] = 0;
    EXPECT_EQ(F().TopRow(2), 15);
    EXPECT_TRUE(F().IsTopRowEmpty());
    EXPECT_FALSE(F().IsFullToTop());
    for (int c = 0; c < 7; ++c) F().cells[c][0] = 1;
    EXPECT_FALSE(F().IsTopRowEmpty());
    EXPECT_TRUE(F().IsFullToTop());
}

}  // namespace
}  // namespace boardtest
