/*
 * Runs two boards against each other for 30000 frames of scripted versus-computer play and checks
 * after every frame that cell colours, free-cell counts, queue, hit points, states, cursor and
 * incoming attack stay in range. Each frame reads both chain flags, updates both boards with the
 * other's flag, applies the scripted input, and then moves each board's outgoing attack into the
 * other's incoming attack. When either board loses, the next frame starts a new game on both
 * boards with a new seed, a mirrored handicap and another character pair, so one run covers many
 * games.
 */
#include "BoardFixture.h"

namespace boardtest {
namespace {

using LongRunTest = FieldTest;

// Uses fatal assertions so the first value out of range stops this check, and the caller then ends
// the run through HasFatalFailure; frame only labels the messages. The hit-point clamp changes the
// board itself, so later frames continue from the clamped value.
void ExpectInvariants(C_Field& f, int frame) {
    for (int c = 0; c < 7; ++c) {
        ASSERT_EQ(f.freeCells[c], CountEmpty(f, c)) << "frame " << frame << " column " << c;
        for (int r = 0; r < 16; ++r) {
            ASSERT_TRUE(f.cells[c][r] >= 0 && f.cells[c][r] <= 5) << "frame " << frame;
            ASSERT_TRUE(f.eraseColour[c][r] >= 0 && f.eraseColour[c][r] <= 5) << "frame " << frame;
        }
    }
    for (int q : f.queue) ASSERT_TRUE(q >= 1 && q <= 5) << "frame " << frame;
    ASSERT_LE(f.hp, 20000) << "frame " << frame;
    if (f.hp <= 0) f.hp = 0;  // what drawing the gauge does
    ASSERT_GE(f.hp, 0);
    ASSERT_TRUE(f.boardState >= 0 && f.boardState <= 4) << "frame " << frame;
    ASSERT_TRUE(f.launcherState >= 0 && f.launcherState <= 3) << "frame " << frame;
    ASSERT_TRUE(f.cursor >= 0 && f.cursor <= 6) << "frame " << frame;
    ASSERT_GE(f.incomingAttack, 0) << "frame " << frame;
}

// Scripted play: launches, cursor walks and fast rises from a fixed sequence.
void Act(C_Field& f, uint32_t& script) {
    // A fixed linear congruential step makes the input sequence the same on every run; both boards
    // advance the same script state, so the second board's input depends on the first board's
    // draw.
    script = script * 1664525u + 1013904223u;
    // The low bits of this generator cycle with short periods, so they are dropped before taking
    // the remainders below.
    const uint32_t r = script >> 8;
    if (r % 6 == 0) f.Launch();
    // Remainders 0 and 1 hold left and 5 and 6 hold right; in every other case the repeat counter
    // is cleared as if the key were released, so the held-key repeat timing is also exercised.
    if (r % 7 < 2) f.MoveCursorLeft();
    else f.leftRepeat = 0;
    if (r % 7 > 4) f.MoveCursorRight();
    else f.rightRepeat = 0;
    if (r % 11 == 0) f.RiseFast();
}

TEST_F(LongRunTest, TwoBoardsKeepTheirInvariants) {
    gameState.playMode = MODE_VS_COM;
    gameState.abilitiesOn = true;
    gameState.attackUnit = 30;
    C_Field other;
    const int characters[][2] = {{1, 6}, {4, 2}, {9, 10}, {7, 3}};
    uint32_t script = 12345;
    int games = 0, chains = 0, frame = 0;
    for (int total = 1; total <= 30000; ++total) {
        if (frame == 0) {
            const int seed = 1000 + games;
            // games % 3 - 1 cycles the handicap through -1, 0 and 1, and the opponent gets the
            // mirrored value; both boards share the seed, so they start with equal stacks.
            F().NewGame(games % 3 - 1, 1, seed, false, true, 0, MODE_VS_COM);
            other.NewGame(1 - games % 3, 2, seed, true, true, 0, MODE_VS_COM);
            F().SetCharacter(characters[games % 4][0]);
            other.SetCharacter(characters[games % 4][1]);
            ++games;
        }
        ++frame;
        // Both flags are read before either Update, so each board sees the other's chain state
        // from before this frame's update.
        const bool chainsA = F().chain >= 1, chainsB = other.chain >= 1;
        F().Update(frame, chainsB);
        other.Update(frame, chainsA);
        Act(F(), script);
        Act(other, script);
        // Clearing outgoingAttack after the transfer keeps each attack from being delivered twice;
        // shownIncoming is reset only when something actually arrived.
        for (auto [from, to] : {std::pair{&F(), &other}, std::pair{&other, &F()}}) {
            if (from->outgoingAttack > 0) {
                to->incomingAttack += from->outgoingAttack;
                to->shownIncoming = 0;
            }
            from->outgoingAttack = 0;
        }
        chains += F().chain > 1;
        const bool lostA = F().CheckLose(), lostB = other.CheckLose();
        ExpectInvariants(F(), total);
        ExpectInvariants(other, total);
        if (HasFatalFailure()) return;
        // frame counts frames within one game and total counts the whole run; setting frame to 0
        // makes the next pass start new games.
        if (lostA || lostB) frame = 0;
    }
    EXPECT_GT(games, 1);   // the script does lose games
    EXPECT_GT(chains, 0);  // and makes chains
}

}  // namespace
}  // namespace boardtest
