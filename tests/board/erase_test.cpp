/*
 * Drives the erase step of C_Field on boards laid out from text, bottom-aligned so the last row
 * given is row 15. Each test sets the field's state directly, calls one method or runs frames,
 * then checks what it leaves: group sizes, points per chain step and handicap, the attack exchange
 * between versus boards, the frame timing of erase and fall, and where the score popup appears.
 */
#include <vector>

#include "BoardFixture.h"

namespace boardtest {
namespace {

using EraseTest = FieldTest;

TEST_F(EraseTest, GroupSizesStayInsideTheBoard) {
    // Column 0's bottom and column 1's top are neighbours in memory, not on the board.
    Load(F(), {"R......", "R......", "R......"});
    // Colour 2 at the top of column 1 and at the bottom right must not join the R triple in column
    // 0.
    F().cells[1][0] = 2;
    F().cells[6][15] = 2;
    F().FindGroups(15, F().cells, F().groupSize);
    EXPECT_EQ(F().groupSize[0][15], 3);
    EXPECT_EQ(F().groupSize[1][0], 1);
    EXPECT_EQ(F().groupSize[6][15], 1);
    // Counted within the rows asked for; empty cells have size 0.
    F().FindGroups(13, F().cells, F().groupSize);
    EXPECT_EQ(F().groupSize[0][13], 1);
    // Row 14 of column 0 holds an R but is past the rows asked for, so it gets 0.
    EXPECT_EQ(F().groupSize[0][14], 0);
    EXPECT_EQ(F().groupSize[3][13], 0);
    // 4-connected only, any shape.
    Load(F(), {"RR.R...", ".RRR...", "R..R..."});
    F().FindGroups(15, F().cells, F().groupSize);
    // The seven R cells link through rows 13 to 15 across columns 0 to 3; the R at column 0, row
    // 15 touches none of them.
    EXPECT_EQ(F().groupSize[0][13], 7);
    EXPECT_EQ(F().groupSize[0][15], 1);
}

// Points per group grow with size (180, 260, 350 for three to five) and multiply by the step: 360
// at step 2 and 3600 at step 20, where the step stops growing. Two groups of one colour score more
// than one group each of two colours. Hit points gain 110 at step 1, 120 at step 2 and 300 at step
// 20.
TEST_F(EraseTest, PointsPerColourPerStep) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;
        int chainBefore;
        int score;
        double hp;  // from 10000
    };
    const Case cases[] = {
        {"three", {"R......", "R......", "R......", kFloor14, kFloor15}, 0, 180, 10110},
        {"four", {"R......", "R......", "RR.....", kFloor14, kFloor15}, 0, 260, 10110},
        {"five", {"RR.....", "R......", "RR.....", kFloor14, kFloor15}, 0, 350, 10110},
        {"second step", {"R......", "R......", "R......", kFloor14, kFloor15}, 1, 360, 10120},
        {"two colours", {"R.B....", "R.B....", "R.B....", kFloor14, kFloor15}, 0, 360, 10110},
        {"one colour, two groups", {"R...R..", "R...R..", "R...R..", kFloor14, kFloor15}, 0, 450, 10110},
        {"step 20", {"R......", "R......", "R......", kFloor14, kFloor15}, 19, 3600, 10300},
        {"index capped", {"R......", "R......", "R......", kFloor14, kFloor15}, 40, 3600, 10300},
    };
    for (const Case& c : cases) {
        LoadRows(F(), c.rows);
        F().score = F().popupPoints = 0;
        F().hp = 10000;
        F().chain = c.chainBefore;
        // State 1 lets EraseGroups run; a successful erase moves to state 2 with a 45-frame timer
        // and recounts each column's free cells.
        F().boardState = 1;
        F().EraseGroups();
        EXPECT_EQ(F().score, c.score) << c.what;
        EXPECT_EQ(F().popupPoints, c.score) << c.what;
        EXPECT_DOUBLE_EQ(F().hp, c.hp) << c.what;
        EXPECT_EQ(F().chain, c.chainBefore + 1) << c.what;
        EXPECT_EQ(F().boardState, 2) << c.what;
        EXPECT_EQ(F().animTimer, 45) << c.what;
        EXPECT_TRUE(F().erasing) << c.what;
        for (int col = 0; col < 7; ++col) EXPECT_EQ(F().freeCells[col], CountEmpty(F(), col)) << c.what;
    }
}

// Handicap 3 scales points by 1.331. Hit points would reach 19950 + 110 = 20060 but are held at
// 20000.
TEST_F(EraseTest, HandicapScalesPointsAndHitPointsAreCapped) {
    F().NewGame(3, 1, 5, false, false, 0, MODE_ENDLESS);
    Load(F(), {"R......", "R......", "R......", kFloor14, kFloor15});
    F().hp = 19950;
    F().boardState = 1;
    F().EraseGroups();
    EXPECT_EQ(F().score, 239);  // 180 * 1.331 = 239.58
    EXPECT_DOUBLE_EQ(F().hp, 20000);
}

TEST_F(EraseTest, NothingToEraseEndsTheChainWithoutScoring) {
    Load(F(), {"R......", "R......", "BR.....", kFloor14, kFloor15});
    // A triple whose third block is still in row 14 does not count.
    F().cells[0][14] = 2;
    F().FindGroups(13, F().cells, F().groupSize);
    F().chain = 3;
    F().boardState = 1;
    F().hp = 5000;
    F().dangerTimer = 5;
    F().shownIncoming = 7;
    F().erasing = true;
    // With nothing to erase, the board returns to state 0 and the chain resets, while hit points,
    // the danger timer, the shown attack and the best chain stay as they were.
    F().EraseGroups();
    EXPECT_EQ(F().boardState, 0);
    EXPECT_EQ(F().chain, 0);
    EXPECT_FALSE(F().erasing);
    EXPECT_DOUBLE_EQ(F().hp, 5000);
    EXPECT_EQ(F().dangerTimer, 5);
    EXPECT_EQ(F().shownIncoming, 7);
    EXPECT_EQ(F().score, 0);
    EXPECT_EQ(gameState.maxChain, 0);
}

// In versus, points first cancel the incoming attack one for one, settled attack drops by the same
// amount but not below 0, and the rest is sent. For example, 700 points against 500 incoming leave
// 0 and send 200. A negative incoming value is left alone and all points are sent. Outside versus,
// the attack values do not change.
TEST_F(EraseTest, AttackExchange) {
    struct Case {
        bool versus;
        int incoming, settled, points;
        int incomingAfter, settledAfter, outgoingAfter;
    };
    const Case cases[] = {
        {true, 500, 500, 180, 320, 320, 0}, {true, 500, 500, 700, 0, 0, 200}, {true, 500, 100, 180, 320, 0, 0},
        {true, 0, 0, 180, 0, 0, 180},       {true, -20, 0, 180, -20, 0, 180}, {false, 500, 500, 180, 500, 500, 0},
        {false, 0, 0, 180, 0, 0, 0},
    };
    for (const Case& c : cases) {
        F().versus = c.versus;
        F().incomingAttack = c.incoming;
        F().incomingSettled = c.settled;
        F().outgoingAttack = 0;
        F().score = F().popupPoints = 0;
        F().AddPoints(c.points);
        EXPECT_EQ(F().score, c.points);
        EXPECT_EQ(F().popupPoints, c.points);
        EXPECT_EQ(F().incomingAttack, c.incomingAfter) << c.incoming << " " << c.points;
        EXPECT_EQ(F().incomingSettled, c.settledAfter) << c.incoming << " " << c.points;
        EXPECT_EQ(F().outgoingAttack, c.outgoingAfter) << c.incoming << " " << c.points;
    }
}

TEST_F(EraseTest, ChainTimingAndGravity) {
    // RRR erases; the B above falls three rows, one per frame, and completes BBB.
    Load(F(), {"B......", "R......", "R......", "RBB....", kFloor14, kFloor15});
    F().boardState = 1;
    struct Mark {
        int frame, boardState, chain;
        const char* row13;
    };
    // State 2 erases for 45 frames, state 3 lets blocks fall, and state 4 lasts 15 frames before
    // state 1 looks for new groups. The second step has nothing to drop, so state 3 lasts one
    // frame, and state 1 at frame 127 finds nothing, ending the chain at frame 128.
    const Mark marks[] = {
        {1, 2, 1, ".BB...."},   {45, 2, 1, ".BB...."},  {46, 3, 1, ".BB...."},  {47, 3, 1, ".BB...."},
        {49, 3, 1, "BBB...."},  {50, 4, 1, "BBB...."},  {64, 4, 1, "BBB...."},  {65, 1, 1, "BBB...."},
        {66, 2, 2, "......."},  {111, 3, 2, "......."}, {112, 4, 2, "......."}, {127, 1, 2, "......."},
        {128, 0, 0, "......."},
    };
    std::vector<int> fallingRow;
    int next = 0;
    for (int frame = 1; frame <= 128; ++frame) {
        F().Update(frame, false);
        // TopRow(0) tracks the falling B through frames 46 to 50.
        if (frame >= 46 && frame <= 50) fallingRow.push_back(F().TopRow(0));
        if (next < int(std::size(marks)) && marks[next].frame == frame) {
            EXPECT_EQ(F().boardState, marks[next].boardState) << "frame " << frame;
            EXPECT_EQ(F().chain, marks[next].chain) << "frame " << frame;
            EXPECT_EQ(Row(F(), 13), marks[next].row13) << "frame " << frame;
            ++next;
        }
    }
    EXPECT_EQ(next, int(std::size(marks)));
    EXPECT_EQ(fallingRow, (std::vector<int>{10, 11, 12, 13, 13}));  // one row per frame
    // Step 1 scores 180 and step 2 scores 2 × 180; hit points gain 110 and 120.
    EXPECT_EQ(F().score, 180 + 360);
    EXPECT_EQ(gameState.maxChain, 2);
    EXPECT_EQ(F().erasedBlocks, 6);
    EXPECT_DOUBLE_EQ(F().hp, 10000 + 110 + 120);
}

TEST_F(EraseTest, AnimationLengthFollowsTheHandicap) {
    struct Case {
        int handicap, eraseFrames, fallFrames;
    };
    // Erase time starts at 45 frames and fall time at 15; handicaps 3, -3 and 9 give 48/16, 41/14
    // and 52/18.
    const Case cases[] = {{0, 45, 15}, {3, 48, 16}, {-3, 41, 14}, {9, 52, 18}};
    for (const Case& c : cases) {
        F().NewGame(c.handicap, 1, 2, false, false, 0, MODE_ENDLESS);
        for (auto [timer, frames] : {std::pair{45, c.eraseFrames}, std::pair{15, c.fallFrames}}) {
            F().boardState = 2;
            F().animTimer = timer;
            F().eraseColour[3][5] = 2;
            int n = 0;
            // WaitAnimation is called once per frame until state 2 ends, and it must also clear
            // the erase colours.
            while (F().boardState == 2) {
                F().WaitAnimation(3);
                ++n;
            }
            EXPECT_EQ(n, frames) << c.handicap << " timer " << timer;
            EXPECT_EQ(F().eraseColour[3][5], 0);
        }
    }
}

// Cells are ranked top row first, left to right, so in YYY on row 10, columns 2 to 4, the second
// is column 3.
TEST_F(EraseTest, PopupCellIsTheSecondErasedInRowOrder) {
    Load(F(), {"..YYY..", "R......", "R......", "R......", kFloor14, kFloor15});
    F().boardState = 1;
    F().EraseGroups();
    EXPECT_EQ(F().popupColumn, 3);
    EXPECT_EQ(F().popupRow, 10);
    // eraseColour keeps each erased cell's colour: R is 2 and Y is 5.
    EXPECT_EQ(F().eraseColour[0][12], 2);
    EXPECT_EQ(F().eraseColour[4][10], 5);
}

}  // namespace
}  // namespace boardtest
