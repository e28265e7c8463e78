/*
 * Checks hit points and sounds on a board whose sound effects each load from their own WAV file,
 * counting plays per handle in the kit's log. It covers the drain while blocks touch the top row,
 * the alarm timing, the incoming-attack warning, losing only once the launcher is idle, a chain
 * that lands in the same frame as the loss and saves the board, the chain sound that stops rising
 * at step ten, and the launch and cursor sounds.
 */
#include "BoardFixture.h"

namespace boardtest {
namespace {

using HpTest = SoundFieldTest;

// Sixteen rows that never group: every column reaches row 0.
void FullBoard(C_Field& f) {
    std::vector<const char*> rows;
    // Alternating floor rows fill all 16 rows without forming any group.
    for (int r = 0; r < 16; ++r) rows.push_back(r % 2 ? kFloor15 : kFloor14);
    LoadRows(f, rows);
}

TEST_F(HpTest, SoundsHaveTheirOwnHandles) {
    ASSERT_NE(F().launchSound->handle, -1);
    ASSERT_NE(F().alertSound->handle, F().warningSound->handle);
    int pans = 0;
    // Starting a two-player versus game must pan sixteen sounds, each to 500.
    F().NewGame(0, 2, 1, false, true, 0, MODE_VS_2P);
    for (const kit::LogEntry& e : kit_test::Log())
        if (e.op == "SetSoundHandlePan") {
            EXPECT_EQ(e.a, 500);
            ++pans;
        }
    EXPECT_EQ(pans, 16);
}

TEST_F(HpTest, TopOutDrain) {
    struct Case {
        const char* what;
        int level, handicap, boardState;
        bool full;
        double hp, after;
    };
    // Level 1 drains 20 per call, level 10 drains 23.6 and level 50 drains 39.6; handicap 3
    // divides the drain by 1.331. A running chain stops the one-column drain, while a full board
    // drains 70, or 50 during a chain. Hit points never drop below 0.
    const Case cases[] = {
        {"one column, level 1", 1, 0, 0, false, 10000, 9980},
        {"level 10", 10, 0, 0, false, 10000, 9976.4},
        {"level 50", 50, 0, 0, false, 10000, 9960.4},
        {"handicap +3", 1, 3, 0, false, 10000, 10000 - 20 / 1.331},
        {"chain runs", 1, 0, 3, false, 10000, 10000},
        {"full to top", 1, 0, 0, true, 10000, 9930},
        {"full to top in a chain", 1, 0, 3, true, 10000, 9950},
        {"full to top, nearly gone", 1, 0, 0, true, 30, 0},
    };
    for (const Case& c : cases) {
        F().NewGame(c.handicap, 1, 1, false, false, 0, MODE_ENDLESS);
        if (c.full) FullBoard(F());
        else Load(F(), {"BRBRBRB", kFloor14, kFloor15});
        // A block in the top row of column 0 is what makes the board drain.
        F().cells[0][0] = 5;
        F().level = c.level;
        F().boardState = c.boardState;
        F().hp = c.hp;
        F().DrainHp();
        EXPECT_NEAR(F().hp, c.after, 1e-9) << c.what;
    }
}

TEST_F(HpTest, AlarmOnTheFirstTopOutFrameAndEvery60) {
    Load(F(), {"BRBRBRB", kFloor14, kFloor15});
    F().cells[2][0] = 1;
    F().status = 1;
    std::vector<int> alarms;
    for (int frame = 1; frame <= 130; ++frame) {
        int before = Plays(F().alertSound);
        F().DrainHp();
        if (Plays(F().alertSound) != before) alarms.push_back(frame);
    }
    // The alarm sounds on the first frame and then every 60 frames.
    EXPECT_EQ(alarms, (std::vector<int>{1, 61, 121}));
    EXPECT_EQ(F().dangerTimer, 60);
    // A cleared top row stops the shaking.
    F().cells[2][0] = 0;
    F().DrainHp();
    EXPECT_EQ(F().shake, 0);
}

TEST_F(HpTest, PendingAttackWarningPlaysOnceWhileItSounds) {
    Load(F(), {"BRBRBRB", kFloor14, kFloor15});
    F().incomingAttack = F().incomingSettled = 5000;
    F().dangerTimer = 30;
    // Each Rise resets the danger timer, but the warning starts only if it is not already playing.
    F().Rise();
    EXPECT_EQ(Plays(F().warningSound), 1);
    EXPECT_EQ(F().dangerTimer, 0);
    F().dangerTimer = 30;
    F().Rise();  // still playing: no second start, but the timer restarts
    EXPECT_EQ(Plays(F().warningSound), 1);
    EXPECT_EQ(F().dangerTimer, 0);
}

TEST_F(HpTest, BoardLosesOnlyOnceItsLauncherIsIdle) {
    Load(F(), {"B......", "R......", kFloor14, kFloor15});
    F().Launch();
    ASSERT_EQ(F().launcherState, 1);
    // Hit points are zeroed while the block flies; the loss must wait, with status 1, until the
    // launcher is idle.
    F().hp = 0;
    int frame = 0, lostOn = 0;
    while (!lostOn && frame < 100) {
        F().Update(++frame, false);
        if (F().CheckLose()) lostOn = frame;
        if (!lostOn) {
            EXPECT_EQ(F().status, 1);
        }
    }
    // 15 frames of flight to row 13, the landing, 10 frames of wait, one to take
    // the next block; the idle launcher gives up on the frame after.
    EXPECT_EQ(lostOn, 28);
    EXPECT_EQ(F().status, 4);
    EXPECT_EQ(F().shake, -20);
    EXPECT_EQ(Plays(F().explosionSound), 1);
    EXPECT_EQ(F().hp, 0);
}

TEST_F(HpTest, LateChainRescuesTheBoard) {
    // hp 10 with the top touched; the landing block completes RRR in the same frame.
    Load(F(), {"R......", "R......", kFloor14, kFloor15});
    // Column 6 is filled to row 0 with alternating colours, so the top row is touched and the
    // drain applies this frame.
    for (int r = 0; r < 14; ++r) F().cells[6][r] = r % 2 ? 1 : 2;
    F().cells[5][13] = 0;
    F().freeCells[6] = 0;
    F().hp = 10;
    F().status = 1;
    F().queue[0] = 2;
    F().flyColumn = 0;
    // The flying block, colour 2 in column 0, sits where it lands this frame on row 13, completing
    // RRR.
    F().flyY = 26 * 13 + 85;
    F().launcherState = 1;
    F().Update(1, false);
    EXPECT_DOUBLE_EQ(F().hp, 100);  // -10 after the drain, +110 for the step
    EXPECT_FALSE(F().CheckLose());
    EXPECT_EQ(Plays(F().eraseSound), 1);
    EXPECT_EQ(Plays(F().rensaSounds[0]), 1);
}

TEST_F(HpTest, ChainSoundStopsRisingAtStepTen) {
    // The chain sound played is number min(chain + 1, 10): steps 9 and 10 use sounds 9 and 10, and
    // every later step reuses sound 10.
    for (int chainBefore : {8, 9, 10, 30}) {
        Load(F(), {"R......", "R......", "R......", kFloor14, kFloor15});
        F().chain = chainBefore;
        F().boardState = 1;
        kit_test::ClearLog();
        F().EraseGroups();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Plays(F().rensaSounds[i]), i == std::min(chainBefore + 1, 10) - 1 ? 1 : 0) << chainBefore;
    }
}

TEST_F(HpTest, LaunchAndCursorSounds) {
    Load(F(), {"BRBRBRB", kFloor14, kFloor15});
    F().Launch();
    // A second launch while the first is still in flight plays no sound.
    F().Launch();  // busy: no second sound
    EXPECT_EQ(Plays(F().launchSound), 1);
    F().cursor = 0;
    // At column 0, moving left does not move and plays no sound; moving right plays it once.
    F().MoveCursorLeft();
    EXPECT_EQ(Plays(F().moveSound), 0);
    F().MoveCursorRight();
    EXPECT_EQ(Plays(F().moveSound), 1);
}

}  // namespace
}  // namespace boardtest
