/*
 * Tests the computer opponent of C_Field: the per-frame driver UpdateCom, the column evaluators,
 * the planner PlanCom with its bonuses, and PickBestColumn's choice among the best columns. Each
 * test starts a versus-computer board through Start, then sets the plan fields (comTimer,
 * comTarget, comCombo, launcherState, cursor) by hand and calls the method under test, frame by
 * frame where timing matters. Evaluator tests load a board, set the queue and call CopyToComCells
 * before any evaluator runs, then compare each score with a weighted count from Weigh. Picking
 * tests reseed the generator many times and collect every target drawn, so a case passes only when
 * exactly the allowed columns turn up.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <array>
#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

#include "board/Field.h"
#include "framework/GameState.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/BoardText.h"
#include "tests/support/KitFixture.h"
#include "tests/support/RefRandom.h"

namespace {

// Colour numbers written into cells and queue entries; queue entry 0 is the colour being planned
// for.
enum { B = 1, R = 2, W = 3, G = 4, Y = 5 };

// Fixture whose boards start in versus-computer mode on the headless kit that the base class sets
// up.
class Com : public support::HeadlessKitTest {
protected:
    C_Field f;
    void SetUp() override {
        HeadlessKitTest::SetUp();
        // If the base setup failed fatally, nothing below can run meaningfully.
        if (HasFatalFailure()) return;
        // Resets the shared game state so that values left by an earlier test cannot change the
        // computer's behaviour.
        gameState = GameState();
        gameState.playMode = MODE_VS_COM;
    }

    void Start(int comLevel, int seed = 1) {
        // Every board is started with the computer flag set and the given level and seed, so runs
        // with the same arguments repeat exactly.
        f.NewGame(0, 1, seed, true, true, comLevel, MODE_VS_COM);
        // Character 0 is fixed here; tests that depend on another evaluator or bonus set their own
        // character after Start.
        f.character = 0;
    }
    void SetQueue(int first, int second) {
        // Filling every entry first keeps the entries beyond the first two predictable, whatever
        // NewGame dealt.
        for (int& q : f.queue) q = Y;
        f.queue[0] = first;
        f.queue[1] = second;
    }
};

// ---- the driver ----

TEST_F(Com, LevelZeroLaunchesFirstOnUpdate150) {
    // Level 0 launches at update 150 for every seed. The cursor starts at column 3 and steps
    // toward the target once every 25 updates, so a target of 0 moves at 25, 50 and 75.
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        Start(0, seed);
        std::vector<int> moves;
        int launchedAt = 0;
        // Stops at the first launch or after 160 updates, whichever comes first, so a late launch
        // fails instead of looping forever.
        for (int frame = 1; frame <= 160 && !launchedAt; ++frame) {
            int before = f.cursor;
            f.UpdateCom();
            // Records the update on which the cursor changed, not the column it went to.
            if (f.cursor != before) moves.push_back(frame);
            if (f.launcherState == 1) launchedAt = frame;
        }
        EXPECT_EQ(launchedAt, 150);
        EXPECT_EQ(f.flyColumn, f.comTarget);
        EXPECT_EQ(f.flyY, 75);
        // One column per 25 frames toward the target.
        std::vector<int> expected;
        for (int i = 1; i <= std::abs(f.comTarget - 3); ++i) expected.push_back(25 * i);
        EXPECT_EQ(moves, expected);
        // After a level-0 launch the timer restarts at -30, which sets the pause before the next
        // plan (see ReplansAfterLaunchAtLevelZero).
        EXPECT_EQ(f.comTimer, -30);
        EXPECT_EQ(f.comCombo, 1);  // top row clear: one opportunity passes next time
    }
}

TEST_F(Com, LevelSixteenTimingAndReplanAfterLaunch) {
    // Each case gives the target column and the update on which level 16 launches when the cursor
    // starts at column 3: 0, 1, 2 and 3 columns away launch at 4, 4, 5 and 6.
    struct Case {
        int target;
        int launchFrame;
    } cases[] = {{3, 4}, {2, 4}, {5, 5}, {0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Start(16);
        f.comTimer = 1;  // a plan is in progress
        f.comTarget = c.target;
        int launchedAt = 0;
        // Frames are numbered from 2 because comTimer already stands at 1, as if one update had
        // passed.
        for (int frame = 2; frame <= 10 && !launchedAt; ++frame) {
            f.UpdateCom();
            if (f.launcherState == 1) launchedAt = frame;
        }
        EXPECT_EQ(launchedAt, c.launchFrame);
        EXPECT_EQ(f.comTimer, -1);
        // While the launcher reports busy, the timer only counts up. It reaches 1, the planning
        // value, on the second update after the launch.
        f.launcherState = 2;  // busy while the block flies
        f.UpdateCom();
        EXPECT_EQ(f.comTimer, 0);
        f.UpdateCom();
        EXPECT_EQ(f.comTimer, 1);  // planned again two frames after the launch
    }
}

TEST_F(Com, ReplansAfterLaunchAtLevelZero) {
    Start(0);
    // Timer 149 makes this update the 150th, the level-0 launch update, with the cursor already on
    // target 3.
    f.comTimer = 149;
    f.comTarget = 3;
    f.comCombo = 0;
    f.UpdateCom();
    ASSERT_EQ(f.launcherState, 1);
    f.launcherState = 2;
    int planFrame = 0;
    // The launch left the timer at -30, so it takes 31 updates to climb back to 1; the loop finds
    // the frame on which that happens.
    for (int frame = 1; frame <= 40 && !planFrame; ++frame) {
        f.UpdateCom();
        if (f.comTimer == 1) planFrame = frame;
    }
    EXPECT_EQ(planFrame, 31);
}

TEST_F(Com, FullTargetColumnReplansTwoFramesLater) {
    Start(0);
    // Sixteen rows fill the whole board, column 3 included, so the target column has no room.
    boardtext::Load(f, {"WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY",
                        "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY"});
    f.comTimer = 99;
    f.comTarget = 3;
    f.cursor = 3;
    f.comCombo = 2;
    // With the cursor on a full target column, the update drops the plan instead of launching.
    // Both timer and holdback go to -1, and the timer reaches 1 again two updates later.
    f.UpdateCom();
    EXPECT_EQ(f.launcherState, 0);
    EXPECT_EQ(f.comTimer, -1);
    EXPECT_EQ(f.comCombo, -1);
    f.UpdateCom();
    f.UpdateCom();
    EXPECT_EQ(f.comTimer, 1);
}

TEST_F(Com, LaunchHoldbackCountsOpportunities) {
    // Launcher busy at the target: each step frame lowers the holdback.
    Start(16);
    f.comTimer = 1;
    f.comTarget = 3;
    f.launcherState = 2;
    // Three updates with a busy launcher take the holdback down to -1 without any launch.
    f.UpdateCom();
    f.UpdateCom();
    f.UpdateCom();
    EXPECT_EQ(f.comCombo, -1);
    EXPECT_EQ(f.launcherState, 2);
    f.launcherState = 0;
    // Once the launcher is idle and the holdback is used up, the next update launches at once.
    f.UpdateCom();
    EXPECT_EQ(f.launcherState, 1);
    // Stack in row 0 after the launch: launch at the first opportunity next.
    EXPECT_EQ(f.comCombo, 1);
    // A block in column 0, row 0 is enough to change the holdback given after the next launch.
    f.cells[0][0] = W;
    f.comTimer = 1;
    f.launcherState = 0;
    f.comCombo = 0;
    f.UpdateCom();
    EXPECT_EQ(f.launcherState, 1);
    EXPECT_EQ(f.comCombo, -1);
}

TEST_F(Com, StepIntervalByLevelHpAndTopRow) {
    // wait is the comTimer value on the update where the cursor first moves. It depends on the
    // computer level, on whether hp is below 5000 and on whether row 0 holds a block, as the cases
    // list.
    struct Case {
        int comLevel;
        double hp;
        bool topRowBlock;
        int wait;
    } cases[] = {
        {0, 4999, false, 22}, {0, 4999, true, 25},   {0, 5000, false, 25}, {0, 10000, false, 25},
        {1, 4999, false, 22}, {1, 10000, false, 20}, {7, 4999, false, 10}, {7, 10000, true, 8},
        {12, 4999, false, 4}, {12, 10000, false, 3}, {15, 100, false, 2},  {16, 4999, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.comLevel << " " << c.hp << " " << c.topRowBlock);
        Start(c.comLevel);
        f.hp = c.hp;
        if (c.topRowBlock) {
            // Fills column 6 from row 0 to row 15, so row 0 holds a block. freeCells is set to
            // match by hand because the loop writes cells only.
            for (int r = 0; r < 16; ++r) f.cells[6][r] = r % 2 ? W : Y;
            f.freeCells[6] = 0;
        }
        f.comTimer = 1;
        f.comTarget = 0;
        // Cursor 5 and target 0 guarantee a move on the first step, so the first change marks the
        // step interval.
        f.cursor = 5;
        int firstMove = 0;
        // The comTimer bound stops the loop if the cursor never moves.
        while (!firstMove && f.comTimer < 100) {
            f.UpdateCom();
            if (f.cursor != 5) firstMove = f.comTimer;
        }
        EXPECT_EQ(firstMove, c.wait);
    }
}

TEST_F(Com, FastRiseThreshold) {
    struct Case {
        // lowestTop is the highest row of column 2's stack. rises says whether one update speeds
        // up the rise, which depends on computer level and board level; each pair of cases sits on
        // both sides of one threshold.
        int comLevel, level, lowestTop;
        bool rises;
    } cases[] = {
        {0, 1, 10, true},    {0, 1, 9, false},     {3, 1, 9, true},   {3, 1, 8, false},  {5, 64, 10, true},
        {5, 64, 9, false},   {8, 1, 7, true},      {10, 1, 5, false}, {13, 1, 5, true},  {15, 1, 4, true},
        {15, 1, 3, false},   {16, 500, 3, true},   {16, 1, 2, false}, {0, 32, 11, true}, {0, 32, 10, false},
        {0, 200, 14, false}, {15, 500, 14, false},  // threshold 19 lies below the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.comLevel << " " << c.level << " " << c.lowestTop);
        Start(c.comLevel);
        boardtext::Load(f, {"WYWYWYW", "YWYWYWY"});
        // Fills column 2 from lowestTop down to row 15 with colours that alternate, so nothing in
        // it matches.
        for (int r = c.lowestTop; r < 16; ++r) f.cells[2][r] = r % 2 ? B : G;
        f.level = c.level;
        f.riseSpeed = 1.0;
        f.comTimer = 1;
        // A target equal to the cursor and a busy launcher keep the update from moving or
        // launching. With riseAcc at 0, any growth can only come from the fast-rise check.
        f.comTarget = f.cursor;
        f.launcherState = 2;
        f.riseAcc = 0;
        f.UpdateCom();
        EXPECT_EQ(f.riseAcc > 0, c.rises);
    }
}

// ---- evaluators ----

struct Counts {
    // Counts of blocks of the planned colour in each neighbour class of a column's landing cell;
    // full is 1 when the column has no room left.
    int below, aroundBelow, side, aroundSide, twoSides, full;
};

struct EvalCase {
    const char* name;
    std::vector<const char*> rows;
    Counts counts;
    int nextColour;  // queue entry 1
};

// Dot product of the five counts with the five weights, minus 255 per full count. For example,
// counts {1, 0, 2, 0, 1, 0} with weights {20, 1, 20, 1, 10} give 20 + 40 + 10 = 70.
int Weigh(const Counts& n, const std::array<int, 5>& w) {
    return n.below * w[0] + n.aroundBelow * w[1] + n.side * w[2] + n.aroundSide * w[3] + n.twoSides * w[4] -
           255 * n.full;
}

void LoadRows(C_Field& f, const std::vector<const char*>& rows) {
    // Clears every cell and star before the rows are placed, so nothing from an earlier case
    // remains.
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 16; ++r) {
            f.cells[c][r] = 0;
            f.star[c][r] = false;
        }
    // Rows are bottom-aligned: the last string becomes row 15, so three strings fill rows 13 to
    // 15.
    int r = 16 - int(rows.size());
    for (const char* text : rows) {
        const size_t n = strlen(text);  // short rows end in empty cells
        for (int c = 0; c < 7; ++c) f.cells[c][r] = size_t(c) < n ? boardtext::ColourOf(text[c]) : 0;
        ++r;
    }
    for (int c = 0; c < 7; ++c) {
        f.freeCells[c] = 0;
        // freeCells ends up as the number of empty cells in the column, counted over all 16 rows.
        for (int rr = 0; rr < 16; ++rr) f.freeCells[c] += f.cells[c][rr] == 0;
    }
}

TEST_F(Com, EvaluatorsWeighEachNeighbour) {
    const std::vector<const char*> base = {"WYWYWYW", "YWYWYWY", "WYWYWYW", "YWYWYWY"};
    // Replaces the first row of base with the given rows. For example, with({"..", "..",
    // "WYWYWYW"}) gives two empty rows, that row and base rows 1 to 3, six rows in all.
    auto with = [&](std::initializer_list<const char*> top) {
        std::vector<const char*> rows(top);
        rows.insert(rows.end(), base.begin() + 1, base.end());
        return rows;
    };
    // Column 3 of every board; the planned colour is R.
    const EvalCase cases[] = {
        {"nothing", with({"..", "..", "WYWYWYW"}), {0, 0, 0, 0, 0, 0}, R},
        {"below", with({"..", "..", "WYWRWYW"}), {1, 0, 0, 0, 0, 0}, R},
        {"below, next colour differs", with({"..", "..", "WYWRWYW"}), {1, 0, 0, 0, 0, 0}, G},
        {"below and under", {"..", "..", "WYWRWYW", "YWYRYWY", "WYWYWYW", "YWYWYWY"}, {1, 1, 0, 0, 0, 0}, R},
        {"under only", {"..", "..", "WYWYWYW", "YWYRYWY", "WYWYWYW", "YWYWYWY"}, {0, 0, 0, 0, 0, 0}, R},
        {"below and both beside", with({"..", "..", "WYRRRYW"}), {1, 2, 0, 0, 0, 0}, R},
        {"left", with({"..", "..R....", "WYWYWYW"}), {0, 0, 1, 0, 0, 0}, R},
        {"left and around", with({"..R....", ".RR....", "WYRYWYW"}), {0, 0, 1, 3, 0, 0}, R},
        {"right and around", with({"....R..", "....RR.", "WYWYRYW"}), {0, 0, 1, 3, 0, 0}, R},
        {"two sides", with({"..", "..R.R..", "WYWRWYW"}), {1, 0, 2, 0, 1, 0}, R},
        {"left and right only", with({"..", "..R.R..", "WYWYWYW"}), {0, 0, 2, 0, 1, 0}, R},
    };
    const std::array<int, 5> adjacent = {20, 1, 20, 1, 10}, triples = {10, 20, 10, 20, 20},
                             nextBlock = {10, 20, 10, 20, 10}, vertical = {20, 30, 1, 10, 10};
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0);
        LoadRows(f, c.rows);
        SetQueue(R, c.nextColour);
        // The scratch copy is taken after the board and the queue are final; the evaluators run
        // right after it.
        f.CopyToComCells();
        // EvalNextBlock counts only when queue entry 1 has the planned colour R.
        const int nextCounts = c.nextColour == R ? 1 : 0;
        // Keeps the full count, so the full-column penalty still applies when the next colour
        // differs.
        Counts none = {0, 0, 0, 0, 0, c.counts.full};
        struct Eval {
            void (C_Field::*fn)(int);
            const std::array<int, 5>* weights;
            bool usesNext;
        } evals[] = {{&C_Field::EvalAdjacent, &adjacent, false},
                     {&C_Field::EvalTriples, &triples, false},
                     {&C_Field::EvalNextBlock, &nextBlock, true},
                     {&C_Field::EvalVertical, &vertical, false}};
        for (const Eval& e : evals) {
            // Zeroing before each call measures one evaluator's contribution alone.
            f.comColumnScore[3] = 0;
            (f.*e.fn)(3);
            // Evaluators that use the next block are checked against zero counts when entry 1 is
            // not R. All other evaluators are checked against the case's counts.
            const Counts& n = e.usesNext && !nextCounts ? none : c.counts;
            EXPECT_EQ(f.comColumnScore[3], Weigh(n, *e.weights)) << (e.weights - &adjacent);
        }
    }
}

TEST_F(Com, EvaluatorsNeverReadOffTheBoard) {
    // Blocks of R sit where a position above row 0 or below row 15 would
    // land in a neighbouring column's storage; none of them may match.
    struct Case {
        const char* name;
        // In the full column, the two R cells at the top of column 3 count as below and under. The
        // R cells at the bottom of columns 1 and 3 must not count.
        std::vector<const char*> rows;
        int column;
        Counts counts;
    } cases[] = {
        {"full column",
         {"WYWRWYW", "YWYRYWY", "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY", "WYWBWYW", "YWYBYWY",
          "WYWBWYW", "YWYBYWY", "WYWBWYW", "YRRBYWY", "WRWBWYW", "YRYRYWY"},
         3,
         {1, 1, 0, 0, 0, 1}},
        {"empty column",
         {"....R..", "....B..", "....B..", "....B..", "....B..", "....B..", "....B..", "....B..", "....B..", "....B..",
          "....B..", "....B..", "....B..", "....B..", "....B..", "..R.B.."},
         3,
         {0, 0, 1, 0, 0, 0}},
        {"empty edge column",
         {"B......", "B......", "B......", "B......", "B......", "B......", "B......", "B......", "B......", "B......",
          "B......", "B......", "B......", "B......", "B......", "RR....."},
         6,
         {0, 0, 0, 0, 0, 0}},
    };
    const std::array<int, 5> adjacent = {20, 1, 20, 1, 10}, triples = {10, 20, 10, 20, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0);
        LoadRows(f, c.rows);
        SetQueue(R, R);
        f.CopyToComCells();
        // Each evaluator is checked alone against the same counts, starting from a zeroed score.
        f.comColumnScore[c.column] = 0;
        f.EvalAdjacent(c.column);
        EXPECT_EQ(f.comColumnScore[c.column], Weigh(c.counts, adjacent));
        f.comColumnScore[c.column] = 0;
        f.EvalTriples(c.column);
        EXPECT_EQ(f.comColumnScore[c.column], Weigh(c.counts, triples));
    }
}

// ---- planning: variants and bonuses ----

std::set<int> BestColumns(const C_Field& f) {
    // Columns whose comBest flag is set after a plan or pick.
    std::set<int> s;
    for (int c = 0; c < 7; ++c)
        if (f.comBest[c]) s.insert(c);
    return s;
}

TEST_F(Com, StarBonusForEachTouchedStar) {
    // The expected maxScore adds the adjacent weights (20 below, 20 per side, 10 for two sides)
    // and 100 for each touched star of the planned colour. Three stars give 300 and one star gives
    // 100.
    struct Case {
        const char* top;  // row 10; rows 11.. are filler
        const char* row9;
        int maxScore;
    } cases[] = {
        {"WYWrWYW", "..r.r..", 20 + 20 + 20 + 10 + 300},  // below, left and right stars
        {"WYWRWYW", "..R.R..", 20 + 20 + 20 + 10},
        {"WYWrWYW", ".......", 20 + 100},
        {"WYWgWYW", ".......", 0},  // a star of another colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row9);
        Start(0);
        f.character = 0;  // adjacent evaluator, no settling, no drop bonus
        boardtext::Load(f, {c.row9, c.top, "YWYWYWY", "WYWYWYW", "YWYWYWY"});
        SetQueue(R, G);
        // A full plan on the board. With a positive best score, column 3 alone is flagged and
        // becomes the target.
        f.PlanCom();
        EXPECT_EQ(f.comMaxScore, c.maxScore);
        if (c.maxScore > 0) {
            EXPECT_EQ(BestColumns(f), std::set<int>({3}));
            EXPECT_EQ(f.comTarget, 3);
        }
        for (int s : f.comColumnScore) EXPECT_EQ(s, 0);  // zeroed after the plan
    }
}

TEST_F(Com, DropBonusOnInnerColumnsOnly) {
    // Each case gives the character, the bottom-aligned rows and the plan's result. A best score
    // of 0 leaves every one of the seven columns flagged, so a missing bonus shows as the full
    // set.
    struct Case {
        int character;
        std::vector<const char*> rows;  // top to row 15
        int maxScore;
        std::set<int> best;
    } cases[] = {
        // R right under the landing block's rest.
        {1, {"WYWBWYW", "YWYRYWY", "WYWYWYW"}, 1, {3}},
        {6, {"WYWBWYW", "YWYRYWY", "WYWYWYW"}, 0, {0, 1, 2, 3, 4, 5, 6}},
        // R two below, under a pair of one colour.
        {1, {"WYWBWYW", "YWYBYWY", "WYWRWYW"}, 1, {3}},
        {1, {"WYWBWYW", "YWYGYWY", "WYWRWYW"}, 0, {0, 1, 2, 3, 4, 5, 6}},
        // Edge columns never get it.
        {1, {"BYWYWYB", "RWYWYWR", "WYWYWYW"}, 0, {0, 1, 2, 3, 4, 5, 6}},
        {7, {"WYWBWYW", "YWYRYWY", "WYWYWYW"}, 1, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " " << c.rows[0] << " " << c.rows[1]);
        Start(0);
        f.character = c.character;
        LoadRows(f, c.rows);
        SetQueue(R, G);
        f.PlanCom();
        EXPECT_EQ(f.comMaxScore, c.maxScore);
        EXPECT_EQ(BestColumns(f), c.best);
    }
}

TEST_F(Com, SettlingFirstPlansOnTheFallenStack) {
    // Column 2's G triple vanishes in the scratch and its R falls to row 11,
    // beside the landing cells of columns 1 and 3.
    const std::vector<const char*> rows = {"..R....", "..G....", "..G....", "..G....",
                                           "WYBYWYW", "YWYWYWY", "WYWYWYW", "YWYWYWY"};
    struct Case {
        int character, comLevel;
        std::set<int> best;
        int maxScore;
        bool settles;
    } cases[] = {
        {0, 0, {2}, 20, false},     // adjacent, as it stands: R under column 2's landing
        {3, 0, {1, 3}, 20, true},   // adjacent after settling: R beside columns 1 and 3
        {5, 0, {1, 3}, 10, true},   // triples after settling
        {6, 0, {2}, 10, false},     // triples as it stands
        {0, 16, {1, 3}, 10, true},  // level 16 settles and plans for entry 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " " << c.comLevel);
        Start(c.comLevel);
        f.character = c.character;
        LoadRows(f, rows);
        // At level 16 entry 0 is G and entry 1 is R. The plan for entry 1 therefore has the same R
        // target as the other cases.
        SetQueue(c.comLevel == 16 ? G : R, R);
        f.PlanCom();
        EXPECT_EQ(BestColumns(f), c.best);
        EXPECT_EQ(f.comMaxScore, c.maxScore);
        EXPECT_EQ(f.cells[2][9], G);  // the board itself is untouched
        EXPECT_EQ(f.comCells[2][11], c.settles ? R : G);
    }
}

TEST_F(Com, LevelSixteenPlansForTheNextBlock) {
    // The same result for three different characters: at level 16 the choice of evaluator makes no
    // difference here.
    for (int character : {0, 4, 11}) {
        SCOPED_TRACE(character);
        Start(16);
        f.character = character;
        boardtext::Load(f, {"WYWYWgW", "YWYWYWY", "WYWYWYW"});
        SetQueue(R, G);
        f.PlanCom();
        EXPECT_EQ(f.comMaxScore, 10 + 100);  // next-block below weight and G's star
        EXPECT_EQ(BestColumns(f), std::set<int>({5}));
    }
}

// ---- choosing among the best ----

TEST_F(Com, PickBestColumnAmongFlagged) {
    // With scores and comMaxScore set by hand, every column that scores exactly comMaxScore may be
    // picked. The others never are: -255, 29 and 6 fall short.
    struct Case {
        std::array<int, 7> scores;
        int maxScore;
        std::set<int> allowed;
    } cases[] = {
        {{0, 0, 0, 40, 0, 0, 0}, 40, {3}},
        {{5, 30, 0, 30, -255, 29, 30}, 30, {1, 3, 6}},
        {{7, 7, 7, 7, 7, 7, 6}, 7, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Start(0);
        std::set<int> seen;
        // Two hundred seeds are enough to see every allowed column at least once. They also check
        // that comBestCount and the zeroed scores do not depend on the draw.
        for (int seed = 1; seed <= 200; ++seed) {
            SeedRandom(seed);
            for (int col = 0; col < 7; ++col) f.comColumnScore[col] = c.scores[col];
            f.comMaxScore = c.maxScore;
            f.PickBestColumn();
            seen.insert(f.comTarget);
            EXPECT_EQ(f.comBestCount, int(c.allowed.size()));
            for (int s : f.comColumnScore) EXPECT_EQ(s, 0);
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(Com, PickBestColumnAvoidsTallestWhenNoneOrAllAreBest) {
    // When no column reaches comMaxScore, or all seven tie, the columns whose comTop equals
    // comMinTop are left out. Tops {0, 0, 3, 0, 5, 0, 2} allow only 2, 4 and 6.
    struct Case {
        std::array<int, 7> scores;
        std::array<int, 7> tops;
        std::set<int> allowed;
    } cases[] = {
        // every column full and scoring below 0
        {{-255, -255, -255, -200, -255, -255, -255}, {0, 0, 3, 0, 5, 0, 2}, {2, 4, 6}},
        // all equal
        {{12, 12, 12, 12, 12, 12, 12}, {9, 4, 9, 9, 4, 9, 9}, {0, 2, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        Start(0);
        std::set<int> seen;
        for (int seed = 1; seed <= 200; ++seed) {
            SeedRandom(seed);
            for (int col = 0; col < 7; ++col) {
                f.comColumnScore[col] = c.scores[col];
                f.comTop[col] = c.tops[col];
            }
            f.comMinTop = *std::min_element(c.tops.begin(), c.tops.end());
            // Case one gives a comMaxScore of 0 that no negative score reaches. Case two gives 12,
            // which all seven columns tie at.
            f.comMaxScore = c.scores[0] > 0 ? c.scores[0] : 0;
            f.PickBestColumn();
            seen.insert(f.comTarget);
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

// Every column full scores below 0 and all are equally tall, so the first
// draw stands: from PickBestColumn alone and from a whole plan of such a board.
TEST_F(Com, EquallyTallColumnsTakeTheFirstDraw) {
    // Sixteen alternating rows, so every column is full and no colour forms a match.
    std::vector<const char*> full(16, "WYWYWYW");
    for (size_t i = 1; i < full.size(); i += 2) full[i] = "YWYWYWY";
    // Sets by hand the state a plan of the full board would leave: all scores -255 and all tops 0.
    auto pickOnly = [this] {
        for (int col = 0; col < 7; ++col) {
            f.comColumnScore[col] = -255;
            f.comTop[col] = 0;
        }
        f.comMinTop = 0;
        f.comMaxScore = 0;
        f.PickBestColumn();
    };
    auto wholePlan = [this, &full] {
        LoadRows(f, full);
        SetQueue(R, R);
        f.PlanCom();
        EXPECT_EQ(f.comMinTop, 0);
    };
    // Hand-worked first draws of 0..6: 7 * 2867219139 / 2^32 = 4.67 for seed
    // 4357, 7 * 3556162021 / 2^32 = 5.80 for seed 1.
    const struct {
        uint32_t seed;
        int target;
    } known[] = {{4357u, 4}, {1u, 5}};
    for (const auto& k : known) {
        Start(0);
        SeedRandom(int(k.seed));
        wholePlan();
        EXPECT_EQ(f.comTarget, k.target) << k.seed;
    }
    for (bool plan : {false, true}) {
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message() << (plan ? "plan" : "pick") << " seed " << seed);
            Start(0);
            reftest::RefRandom model(seed);
            // The reference generator's first draw for this seed, a column from 0 to 6.
            const int first = model.UpTo(6);
            SeedRandom(int(seed));
            plan ? wholePlan() : pickOnly();
            // No column is flagged. Every column has the same top as comMinTop, so the first draw
            // is kept without any redraw.
            EXPECT_EQ(f.comBestCount, 0);
            EXPECT_EQ(f.comTarget, first);
            EXPECT_EQ(GetRandomUpTo(1000), model.UpTo(1000));  // exactly one draw
        }
    }
}

}  // namespace
