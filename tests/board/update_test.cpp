/*
 * Tests the per-frame update: the level schedule and rise speed of each mode, launcher flight and
 * landing, refused launches, held-key cursor repeat, fast rise, the settled copy of incoming
 * attack, the round-over update, and the face and blink counters. Most cases start from LowStack,
 * three rows with no group, so nothing erases unless the case builds a group itself, and then call
 * a single method after setting the fields it needs.
 */
#include <vector>

#include "BoardFixture.h"

namespace boardtest {
namespace {

using UpdateTest = FieldTest;

// A stack of three rows (13..15) in every column, nothing grouped.
void LowStack(C_Field& f) { Load(f, {"BRBRBRB", kFloor14, kFloor15}); }

// Each mode reaches level 2 at frame 360, the start value of nextLevelFrame, but later intervals
// differ: endless reaches level 3 at 948 and two-player at 748.
TEST_F(UpdateTest, LevelScheduleOfEachMode) {
    struct Case {
        int mode, level, frame;
    };
    const Case cases[] = {
        {MODE_ENDLESS, 2, 360}, {MODE_ENDLESS, 3, 948},    {MODE_SCORE_ATTACK, 10, 4896}, {MODE_VS_COM, 2, 360},
        {MODE_VS_2P, 3, 748},   {MODE_SURVIVAL, 10, 3296}, {MODE_NONE, 10, 4896},
    };
    for (const Case& c : cases) {
        gameState.playMode = c.mode;
        F().NewGame(0, 1, 7, false, false, 0, c.mode);
        int reached = 0;
        for (int frame = 1; frame <= 6000 && !reached; ++frame) {
            F().Update(frame, false);
            if (F().level == c.level) reached = frame;
        }
        EXPECT_EQ(reached, c.frame) << "mode " << c.mode << " level " << c.level;
    }
}

// The new rise speed is half of one more than the new level, capped at 255: 49 gives 25.0, 99
// gives 50.0, 508 gives 254.5, and 509 or more gives 255.
TEST_F(UpdateTest, LevelIntervalsAndRiseSpeed) {
    struct Case {
        int mode, levelBefore, interval;
        double riseSpeed;
    };
    const Case cases[] = {
        {MODE_VS_COM, 48, 106, 25.0},    {MODE_VS_COM, 49, 50, 25.5},     {MODE_VS_2P, 70, 50, 36.0},
        {MODE_ENDLESS, 98, 6, 50.0},     {MODE_ENDLESS, 99, 100, 50.5},   {MODE_ENDLESS, 507, 100, 254.5},
        {MODE_ENDLESS, 508, 100, 255.0}, {MODE_ENDLESS, 600, 100, 255.0},
    };
    for (const Case& c : cases) {
        gameState.playMode = c.mode;
        LowStack(F());
        F().level = c.levelBefore;
        F().nextLevelFrame = 1000;
        F().Update(1000, false);
        EXPECT_EQ(F().level, c.levelBefore + 1);
        EXPECT_EQ(F().nextLevelFrame, 1000 + c.interval) << c.levelBefore;
        EXPECT_DOUBLE_EQ(F().riseSpeed, c.riseSpeed) << c.levelBefore;
    }
    // A frame far past the schedule still raises one level at a time.
    F().level = 1;
    F().nextLevelFrame = 360;
    F().Update(100000, false);
    EXPECT_EQ(F().level, 2);
    F().Update(100001, false);
    EXPECT_EQ(F().level, 3);
}

TEST_F(UpdateTest, LaunchFliesLandsWaitsAndShiftsTheQueue) {
    LowStack(F());  // column 3 tops out at row 13
    F().risePx = 4;
    const int queue[5] = {2, 3, 4, 5, 1};
    std::copy(queue, queue + 5, F().queue);
    F().Launch();
    ASSERT_EQ(F().launcherState, 1);
    EXPECT_EQ(F().flyColumn, 3);
    // Target 26 * 13 - 4 + 85 = 419: 26 a frame, then the last stretch.
    std::vector<int> ys = {F().flyY};
    while (F().launcherState == 1) {
        F().UpdateLauncher();
        ys.push_back(F().flyY);
    }
    // Starts at 75, climbs by 26 until 413, stops at the target 419, and returns to -26 once the
    // block lands.
    const std::vector<int> expected = {75, 101, 127, 153, 179, 205, 231, 257, 283, 309, 335, 361, 387, 413, 419, -26};
    EXPECT_EQ(ys, expected);
    // Column 3's top is row 13, so the block lands in row 12 and twelve cells stay free.
    EXPECT_EQ(Row(F(), 12), "...R...");
    EXPECT_EQ(F().freeCells[3], 12);
    EXPECT_EQ(F().landWait, 10);
    int waits = 0;
    while (F().launcherState == 2) {
        F().UpdateLauncher();
        ++waits;
    }
    EXPECT_EQ(waits, 10);
    // One more update after the wait returns to idle and shifts the queue forward by one, drawing
    // a new last colour.
    F().UpdateLauncher();
    EXPECT_EQ(F().launcherState, 0);
    EXPECT_EQ(F().queue[0], 3);
    EXPECT_EQ(F().queue[3], 1);
    EXPECT_GE(F().queue[4], 1);
    EXPECT_LE(F().queue[4], 5);
    EXPECT_EQ(F().boardState, 0);  // nothing grouped
}

TEST_F(UpdateTest, LaunchRefusals) {
    struct Case {
        const char* what;
        int launcherState;
        double hp;
        bool columnFull;
    };
    const Case cases[] = {
        {"launcher busy", 2, 10000, false},
        {"column full", 0, 10000, true},
        {"no hit points", 0, 0, false},
        {"negative hit points", 0, -3, false},
    };
    for (const Case& c : cases) {
        LowStack(F());
        if (c.columnFull)
            for (int r = 0; r < 16; ++r) F().cells[3][r] = 1 + (r % 2);
        F().launcherState = c.launcherState;
        F().hp = c.hp;
        F().flyY = -26;
        F().Launch();
        EXPECT_EQ(F().launcherState, c.launcherState) << c.what;
        EXPECT_EQ(F().flyY, -26) << c.what;
    }
}

TEST_F(UpdateTest, LandingCompletesAGroupOnlyWhenNoChainRuns) {
    for (int state : {0, 2}) {
        Load(F(), {"R......", "R......", kFloor14, kFloor15});
        F().queue[0] = 2;
        F().boardState = state;
        F().flyColumn = 0;
        // Column 0's top is row 12, so this is already the landing height for row 11 and one
        // update lands the block.
        F().flyY = 26 * 12 + 85;
        F().launcherState = 1;
        F().UpdateLauncher();
        EXPECT_EQ(F().groupSize[0][11], 3);
        // A completed group starts an erase check only from the idle state; state 2 is left as it
        // is.
        EXPECT_EQ(F().boardState, state == 0 ? 1 : 2);
    }
}

TEST_F(UpdateTest, BlockLandingOnAFullColumnPushesEveryColumnDown) {
    // Columns 0 and 2 are full to row 0.
    Load(F(), {"B.W....", "R.R....", "W.W....", "R.R....", "B.B....", "R.R....", "B.B....", "R.R....", "B.B....",
               "R.R....", "B.B....", "R.R....", "B.B....", "R.R....", kFloor14, kFloor15});
    F().queue[0] = 4;
    F().flyColumn = 2;
    F().flyY = 200;
    F().launcherState = 1;
    F().UpdateLauncher();
    // The new block takes row 0 of column 2, the old row 0 becomes row 1, and the old bottom row
    // drops off, so row 15 now shows the old row 14.
    EXPECT_EQ(Row(F(), 0), "..G....");
    EXPECT_EQ(Row(F(), 1), "B.W....");
    EXPECT_EQ(Row(F(), 15), kFloor14);
    for (int c = 0; c < 7; ++c) EXPECT_EQ(F().freeCells[c], CountEmpty(F(), c)) << c;
    EXPECT_EQ(F().launcherState, 2);
}

TEST_F(UpdateTest, HeldCursorRepeatsOnFrames1And12And15And18) {
    F().cursor = 6;
    std::vector<int> moves;
    for (int hold = 1; hold <= 20; ++hold) {
        int before = F().cursor;
        F().MoveCursorLeft();
        if (F().cursor != before) moves.push_back(hold);
    }
    // Four moves, at frames 1, 12, 15 and 18, take the cursor from 6 to 2.
    EXPECT_EQ(moves, (std::vector<int>{1, 12, 15, 18}));
    EXPECT_EQ(F().cursor, 2);
    // The edge stops it; right mirrors left.
    F().cursor = 1;
    // Clearing the counter starts a fresh hold.
    F().leftRepeat = 0;
    for (int hold = 0; hold < 30; ++hold) F().MoveCursorLeft();
    EXPECT_EQ(F().cursor, 0);
    F().cursor = 5;
    for (int hold = 0; hold < 30; ++hold) F().MoveCursorRight();
    EXPECT_EQ(F().cursor, 6);
}

// The gain is 200 minus the rise speed (199 at speed 1, 80.5 at 119.5). Nothing is added at speed
// 120, during a chain, or on a topped stack.
TEST_F(UpdateTest, RiseFastOnlyOnAnIdleBoardWithRoom) {
    struct Case {
        const char* what;
        int boardState;
        double riseSpeed;
        bool topped;
        double gain;
    };
    const Case cases[] = {
        {"idle", 0, 1.0, false, 199.0}, {"fast level", 0, 119.5, false, 80.5}, {"too fast", 0, 120.0, false, 0},
        {"chaining", 3, 1.0, false, 0}, {"topped", 0, 1.0, true, 0},
    };
    for (const Case& c : cases) {
        LowStack(F());
        if (c.topped) F().cells[6][0] = 1;
        F().boardState = c.boardState;
        F().riseSpeed = c.riseSpeed;
        F().riseAcc = 0;
        F().RiseFast();
        EXPECT_DOUBLE_EQ(F().riseAcc, c.gain) << c.what;
    }
}

// The settled copy follows incoming attack only on frames where the opponent is not chaining.
TEST_F(UpdateTest, SettledCopyHoldsWhileTheOpponentChains) {
    LowStack(F());
    F().incomingAttack = 50;
    F().Update(1, false);
    EXPECT_EQ(F().incomingSettled, 50);
    F().incomingAttack = 400;
    F().Update(2, true);
    EXPECT_EQ(F().incomingSettled, 50);
    EXPECT_EQ(F().incomingAttack, 400);
}

TEST_F(UpdateTest, RoundOverUpdate) {
    struct Case {
        double hp;
        int opponentHp;
        double after;
    };
    // A positive value below the opponent's 5000 drops to 0; a tie keeps its value, and zero or
    // negative values stay as they are.
    const Case cases[] = {{4999.5, 5000, 0}, {5000, 5000, 5000}, {0, 5000, 0}, {-5, 5000, -5}};
    for (const Case& c : cases) {
        LowStack(F());
        F().hp = c.hp;
        F().launcherState = 2;  // busy, so the idle launcher does not zero the hit points
        F().landWait = 5;
        F().UpdateRoundOver(3, false, c.opponentHp);
        EXPECT_EQ(F().hp, c.after) << c.hp;
    }
    // The stack rises only in the play state; the explosion shake runs up to 59.
    LowStack(F());
    F().riseAcc = 100;
    // State 0 adds no rise, while state 1 turns the full accumulator into one pixel.
    F().UpdateRoundOver(0, false, 0);
    EXPECT_EQ(F().risePx, 0);
    F().UpdateRoundOver(1, false, 0);
    EXPECT_EQ(F().risePx, 1);
    F().hp = 0;
    F().shake = -20;
    // Starting from -20, shake climbs over many frames and stays at 59.
    for (int i = 0; i < 200; ++i) F().UpdateRoundOver(3, false, 0);
    EXPECT_EQ(F().shake, 59);
}

TEST_F(UpdateTest, FaceAndBlinkCounters) {
    LowStack(F());
    F().faceAnimSpeed[0] = 5;
    F().faceAnimSpeed[1] = 6;
    // Play: each face frame lasts the speed; round over: one frame more.
    int frames = 0;
    while (F().faceAnimFrame == 0) {
        F().Update(1, false);
        ++frames;
    }
    // In play each face frame lasts faceAnimSpeed updates (5 here); in round over, state 1 uses
    // the second speed plus one, 6 + 1 = 7.
    EXPECT_EQ(frames, 5);
    F().faceState = 1;
    frames = 0;
    while (F().faceAnimFrame == 1) {
        F().UpdateRoundOver(0, false, 0);
        ++frames;
    }
    EXPECT_EQ(frames, 7);
    F().faceAnimFrame = 19;
    F().faceAnimTimer = 6;
    // The face frame wraps from 19 back to 0.
    F().UpdateRoundOver(0, false, 0);
    EXPECT_EQ(F().faceAnimFrame, 0);
    F().blinkCounter = 59;
    F().Update(1, false);
    // In play the blink counter wraps from 59 to 0; round over lets it reach 60.
    EXPECT_EQ(F().blinkCounter, 0);
    F().blinkCounter = 59;
    F().UpdateRoundOver(0, false, 0);
    EXPECT_EQ(F().blinkCounter, 60);
}

}  // namespace
}  // namespace boardtest
