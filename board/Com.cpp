// The computer player: its per-frame driver and the column planner.
#include <algorithm>

#include "board/Field.h"
#include "framework/Owners.h"
#include "kit/kit.h"

namespace {

enum Evaluator { EVAL_ADJACENT, EVAL_TRIPLES, EVAL_VERTICAL, EVAL_NEXT_BLOCK };

struct PlanVariant {
    bool settlesFirst;
    Evaluator evaluator;
    bool dropBonus;
};

// By character 0..11; anything else plans like character 6.
const PlanVariant kVariants[12] = {
    {false, EVAL_ADJACENT, false}, {false, EVAL_TRIPLES, true},   {false, EVAL_ADJACENT, true},
    {true, EVAL_ADJACENT, false},  {false, EVAL_VERTICAL, false}, {true, EVAL_TRIPLES, false},
    {false, EVAL_TRIPLES, false},  {false, EVAL_VERTICAL, true},  {true, EVAL_TRIPLES, true},
    {true, EVAL_VERTICAL, true},   {true, EVAL_ADJACENT, true},   {true, EVAL_VERTICAL, false},
};
// Level 16 ignores the character and scores columns for the next queued block.
const PlanVariant kLevel16Variant = {true, EVAL_NEXT_BLOCK, true};

struct Weights {
    int below, aroundBelow, side, aroundSide, twoSides;
};

constexpr int kCols = 7;
constexpr int kRows = 16;

// Every scratch-grid read goes through this bounds check.
bool OnBoard(int c, int r) { return c >= 0 && c < kCols && r >= 0 && r < kRows; }

}  // namespace

void C_Field::UpdateCom() {
    // lv is the level clamped to 0..16 for indexing the wait tables; the rise threshold below uses
    // the unclamped comLevel.
    const int lv = std::clamp(comLevel, 0, 16);
    comTimer += 1;
    // Planning runs on the first frame after comTimer restarts.
    if (comTimer == 1) PlanCom();

    // Both an empty top row and hp under 5000 switch to the low-hp wait table.
    const int wait = IsTopRowEmpty() && hp < 5000 ? comMoveWaitLowHp[lv] : comMoveWait[lv];
    // The cursor moves one column every wait frames: with wait 4, on comTimer 4, 8, 12 …
    if (comTimer >= 2 && wait > 0 && comTimer % wait == 0) {
        if (cursor > comTarget) {
            cursor -= 1;
            PlaySound(moveSound, PLAY_ONCE);
        } else if (cursor < comTarget) {
            cursor += 1;
            PlaySound(moveSound, PLAY_ONCE);
        }
        // Launching needs the cursor on target, comLaunchWait passed and hp left.
        if (cursor == comTarget && comTimer >= comLaunchWait[lv] && hp > 0) {
            if (launcherState == LAUNCHER_READY && TopRow(cursor) >= 1 && comCombo <= 0) {
                flyColumn = cursor;
                flyY = 75;
                launcherState = LAUNCHER_FLYING;
                PlaySound(launchSound, PLAY_ONCE);
                // Set to 2 and lowered to 1 on the same frame, an empty top row makes the COM pass
                // up its next chance at the target before it launches again.
                comCombo = IsTopRowEmpty() ? 2 : 0;
                comTimer = comAfterLaunch[lv];
            } else if (TopRow(cursor) == 0) {
                // Target column full: plan again two frames later.
                comCombo = 0;
                comTimer = -1;
            }
            comCombo -= 1;
        }
    }

    // Starting at 14, lowest becomes the smallest TopRow over the columns, which is compared with
    // a threshold that grows with level and shrinks with comLevel: level 64 at comLevel 5 gives 10
    // + 2 − 2 = 10.
    int lowest = 14;
    for (int c = 0; c < kCols; ++c) lowest = std::min(lowest, TopRow(c));
    const int threshold = lv == 16 ? 3 : 10 + level / 32 - (2 * comLevel) / 5;
    if (lowest >= threshold) RiseFast();
}

// Planning works on a scratch copy, so simulated erases never touch the real cells; the
// best-column state is reset with it.
void C_Field::CopyToComCells() {
    comMinTop = 15;
    comMaxScore = 0;
    comBestCount = 0;
    for (int c = 0; c < kCols; ++c) {
        comTop[c] = TopRow(c);
        comBest[c] = 0;
        comMinTop = std::min(comMinTop, comTop[c]);
        for (int r = 0; r < kRows; ++r) {
            comCells[c][r] = cells[c][r];
            comStars[c][r] = star[c][r] ? 1 : 0;
        }
    }
}

void C_Field::SimulateErase() {
    int sizes[kCols][kRows];
    // Groups of three or more in rows 0 to 13 are cleared.
    FindGroups(13, comCells, sizes);
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r <= 13; ++r)
            if (sizes[c][r] >= 3) comCells[c][r] = 0;
    // Gravity passes: the lowest hole under a block lets the column above it
    // fall one row, until nothing moves.
    bool moved = true;
    while (moved) {
        moved = false;
        for (int c = 0; c < kCols; ++c) {
            for (int r = kRows - 1; r >= 1; --r) {
                if (comCells[c][r] != 0 || comCells[c][r - 1] == 0) continue;
                for (int k = r; k >= 1; --k) {
                    comCells[c][k] = comCells[c][k - 1];
                    comStars[c][k] = comStars[c][k - 1];
                }
                comCells[c][0] = 0;
                comStars[c][0] = 0;
                moved = true;
                // Only one shift per column per pass, and the loop repeats until a whole pass
                // moves nothing.
                break;
            }
        }
    }
}

namespace {

// Weights in order: below, around below, side, around side, two sides.
const Weights kAdjacent = {20, 1, 20, 1, 10};
const Weights kTriples = {10, 20, 10, 20, 20};
const Weights kNextBlock = {10, 20, 10, 20, 10};
const Weights kVertical = {20, 30, 1, 10, 10};

// Colour of a scratch cell; off the board nothing matches.
int ComColour(const int (&comCells)[7][16], int c, int r) { return OnBoard(c, r) ? comCells[c][r] : -1; }

void Evaluate(const int (&comCells)[7][16], const int (&comTop)[7], int freeCells, int c, int colour, const Weights& w,
              int& score) {
    const int t = freeCells;  // the block the new one rests on
    const int l = t - 1;      // the landing row
    auto match = [&](int col, int row) { return ComColour(comCells, col, row) == colour; };
    int sides = 0;
    // A column with comTop under 1 loses 255, so it scores below any open one.
    if (comTop[c] < 1) score -= 255;
    if (match(c, t)) {
        score += w.below;
        ++sides;
        // The row under t is checked only while comTop is under 14.
        if (comTop[c] < 14 && match(c, t + 1)) score += w.aroundBelow;
        if (c > 0 && match(c - 1, t)) score += w.aroundBelow;
        if (c < 6 && match(c + 1, t)) score += w.aroundBelow;
    }
    if (c > 0 && match(c - 1, l)) {
        score += w.side;
        ++sides;
        if (c > 1 && match(c - 2, l)) score += w.aroundSide;
        if (match(c - 1, l - 1)) score += w.aroundSide;
        if (match(c - 1, t)) score += w.aroundSide;
    }
    if (c < 6 && match(c + 1, l)) {
        score += w.side;
        ++sides;
        if (c < 5 && match(c + 2, l)) score += w.aroundSide;
        if (match(c + 1, l - 1)) score += w.aroundSide;
        if (match(c + 1, t)) score += w.aroundSide;
    }
    // With kAdjacent, a match below and on the left gives 20 + 20 + 10 = 50 before the around
    // bonuses.
    if (sides >= 2) score += w.twoSides;
}

}  // namespace

void C_Field::EvalAdjacent(int c) {
    Evaluate(comCells, comTop, freeCells[c], c, queue[0], kAdjacent, comColumnScore[c]);
}

void C_Field::EvalTriples(int c) { Evaluate(comCells, comTop, freeCells[c], c, queue[0], kTriples, comColumnScore[c]); }

void C_Field::EvalNextBlock(int c) {
    Evaluate(comCells, comTop, freeCells[c], c, queue[1], kNextBlock, comColumnScore[c]);
}

void C_Field::EvalVertical(int c) {
    Evaluate(comCells, comTop, freeCells[c], c, queue[0], kVertical, comColumnScore[c]);
}

void C_Field::PlanCom() {
    const PlanVariant& v = comLevel == 16                       ? kLevel16Variant
                           : (character >= 0 && character < 12) ? kVariants[character]
                                                                : kVariants[6];
    // q is the block being placed: the next one at level 16, else the current one.
    const int q = comLevel == 16 ? queue[1] : queue[0];

    CopyToComCells();
    if (v.settlesFirst) SimulateErase();
    for (int c = 0; c < kCols; ++c) {
        switch (v.evaluator) {
        case EVAL_ADJACENT: EvalAdjacent(c); break;
        case EVAL_TRIPLES: EvalTriples(c); break;
        case EVAL_VERTICAL: EvalVertical(c); break;
        case EVAL_NEXT_BLOCK: EvalNextBlock(c); break;
        }
        const int t = freeCells[c];
        // Drop bonus: the block would uncover q just below when a neighbour
        // erases, on the inner columns only.
        if (v.dropBonus && c >= 1 && c <= 5 && ComColour(comCells, c, t) != q) {
            if (ComColour(comCells, c, t + 1) == q) comColumnScore[c] += 1;
            else if (ComColour(comCells, c, t + 2) == q && ComColour(comCells, c, t) == ComColour(comCells, c, t + 1))
                comColumnScore[c] += 1;
        }
        // Star bonus: star blocks of q that the landing block would touch.
        const int top = comTop[c];
        auto starOf = [&](int col, int row) { return ComColour(comCells, col, row) == q && comStars[col][row] != 0; };
        if (starOf(c, top)) comColumnScore[c] += 100;
        if (c > 0 && starOf(c - 1, top - 1)) comColumnScore[c] += 100;
        if (c < 6 && starOf(c + 1, top - 1)) comColumnScore[c] += 100;
        // comMaxScore starts at 0, so it ends as the larger of 0 and the best column score.
        if (comColumnScore[c] >= comMaxScore) comMaxScore = comColumnScore[c];
    }
    PickBestColumn();
}

void C_Field::PickBestColumn() {
    comBestCount = 0;
    for (int c = 0; c < kCols; ++c) {
        // Ties are all marked best, and scores are cleared for the next plan.
        comBest[c] = comColumnScore[c] >= comMaxScore ? 1 : 0;
        comColumnScore[c] = 0;
        comBestCount += comBest[c];
    }
    // With one to six best columns, random draws repeat until one lands on a marked column.
    if (comBestCount >= 1 && comBestCount <= 6) {
        do comTarget = GetRandomUpTo(6);
        while (!comBest[comTarget]);
        return;
    }
    // No best column, or all of them: avoid the tallest columns unless every
    // column is equally tall.
    bool allEqual = true;
    // This path takes no best column, as when every score is negative, or seven.
    for (int c = 1; c < kCols; ++c) allEqual = allEqual && comTop[c] == comTop[0];
    comTarget = GetRandomUpTo(6);
    if (allEqual) return;
    while (comTop[comTarget] == comMinTop) comTarget = GetRandomUpTo(6);
}
