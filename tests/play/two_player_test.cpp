/*
 * Tests for the two-player play scene, driven one frame at a time through the PlayTest fixture:
 * who controls each board, the pause menu and its exits, how the winner is decided, when the end
 * state can be confirmed, how attacks move between boards, seeding, labels and the timer. Each
 * test starts the scene in a play mode and runs through the countdown. Where a round has to end,
 * the right board's hit points are held at zero until the scene reaches its end state. Most tests
 * loop over a case table, setting up each case from scratch and resetting the loop at the end of
 * each pass so the next case starts its own scene.
 */
#include <typeinfo>

#include "board/C_2Player_Play.h"
#include "screens/C_CharaSelect.h"
#include "screens/C_Menu.h"
#include "screens/C_Result.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/RefRandom.h"

namespace {

using namespace play;
using P2 = C_2Player_Play;

// S() reads the running scene as C_2Player_Play. The helpers step the real game loop, so the
// scene's state field is the only thing that tells them a phase has ended.
class TwoPlayer : public PlayTest {
protected:
    C_2Player_Play& S() { return Scene<C_2Player_Play>(); }
    void ToPlay() {
        while (S().state == C_2Player_Play::STATE_COUNTDOWN) Frame();
    }
    // Only the play mode is set here. Every other gameState field keeps whatever the test or an
    // earlier case left, which is how Labels and PauseItemsLeaveWithTheirResets feed in their COM
    // levels and characters.
    void StartMode(int mode) {
        gameState.playMode = mode;
        Start(SCENE_2PLAYER_PLAY);
    }
    // The right board loses; the next update is the first of the end state.
    void P2Loses() {
        // The hit points are zeroed again before every frame, and the loop ends on the first frame
        // the state is no longer STATE_PLAYING.
        while (S().state == P2::STATE_PLAYING) {
            S().boardP2.hp = 0;  // held down: a chain would give some back
            Frame();
        }
        ASSERT_EQ(S().state, P2::STATE_ENDED);
    }
};

// One way of pressing a binding: the keyboard, pad 1, pad 2 with the second
// player's own (remapped) bits, or pad 2 with the first player's bits.
enum Probe { KEY, PAD1, PAD2_OWN, PAD2_P1MASK, PROBES };
// Indexed by Probe and used only in SCOPED_TRACE output, so the order must match the enum.
const char* const kProbeNames[PROBES] = {"keyboard", "pad 1", "pad 2 own bits", "pad 2 first bits"};

// Second player's bits that no first-player binding uses.
constexpr int kOwnLeft = PadButton(14), kOwnStart = PadButton(15);

// Every key and pads 1 to 16 are cleared first, so the next frame sees only the one input this
// probe stands for. The default branch handles PAD2_P1MASK: pad 2 sends the first player's bit.
void Press(Probe probe, int key, int pad1Bit, int ownBit) {
    kit_test::ClearKeys();
    for (int p = 1; p <= 16; ++p) kit_test::SetPad(p, 0);
    switch (probe) {
    case KEY: kit_test::SetKey(key, true); break;
    case PAD1: kit_test::SetPad(1, pad1Bit); break;
    case PAD2_OWN: kit_test::SetPad(2, ownBit); break;
    default: kit_test::SetPad(2, pad1Bit); break;
    }
}

// The first player's scripted hands: a move or a launch now and then, from the frame count alone.
void ScriptedKeys(int frame, std::vector<int>& keys) {
    keys.clear();
    // The script repeats every 40 frames. Phases 0 to 3 hold a direction, which is left in every
    // third cycle and right otherwise, and A is pressed on phases 10 and 25. For example, frame
    // 121 is cycle 3 at phase 1, so it holds left; frame 95 is phase 15 and presses nothing.
    const int phase = frame % 40;
    if (phase < 4) keys.push_back((frame / 40) % 3 == 0 ? kLeft : kRight);
    if (phase == 10 || phase == 25) keys.push_back(kA);
}

// A summary of one full game. operator== compares every field, so the two runs must agree on all
// of them.
struct Outcome {
    int frames, scoreP1, scoreP2, winsP1, winsP2;
    bool p1Won, p2Won;
    int maxIncoming;
    bool operator==(const Outcome& o) const {
        return frames == o.frames && scoreP1 == o.scoreP1 && scoreP2 == o.scoreP2 && winsP1 == o.winsP1 &&
               winsP2 == o.winsP2 && p1Won == o.p1Won && p2Won == o.p2Won && maxIncoming == o.maxIncoming;
    }
};

TEST_F(TwoPlayer, WholeGameAgainstTheComIsPlayedToItsEndTheSameWayEachTime) {
    Outcome outcomes[2];
    for (Outcome& out : outcomes) {
        // The clock, the game state and the seed are the same in both passes. Any difference
        // between the outcomes therefore comes from the game itself.
        kit_test::SetClock(98765);
        gameState = GameState{};
        gameState.playMode = MODE_VS_COM;
        gameState.characterP1 = 2;
        gameState.characterP2 = 5;
        gameState.comLevelP2 = 9;
        gameState.bgmChoice = 3;
        // As a fresh start of the program: the generator as the kit leaves it.
        Start(SCENE_2PLAYER_PLAY, [] { SeedRandom(4357); });
        ToPlay();
        out.maxIncoming = 0;
        std::vector<int> keys;
        // The 60000-frame cap stops a game that never ends. The assert after the loop then fails
        // and reports the frame reached.
        while (S().state == C_2Player_Play::STATE_PLAYING && S().frame < 60000) {
            ScriptedKeys(S().frame, keys);
            kit_test::ClearKeys();
            for (int k : keys) kit_test::SetKey(k, true);
            // The log is cleared before each frame, so it holds only the frame just run.
            kit_test::ClearLog();
            ASSERT_TRUE(loop->RunFrame());
            out.maxIncoming = std::max(out.maxIncoming, S().boardP1.incomingAttack);
        }
        ASSERT_EQ(S().state, C_2Player_Play::STATE_ENDED) << "nobody lost in " << S().frame;
        Frame({kStart});
        EXPECT_EQ(S().state, C_2Player_Play::STATE_FADE_END);
        EXPECT_EQ(loop->sceneId, SCENE_RESULT);
        // The whole Outcome is overwritten from gameState. maxIncoming is carried over by copying
        // its own value back in.
        out = {gameState.playFrames, gameState.scoreP1, gameState.scoreP2, gameState.winsP1,
               gameState.winsP2,     gameState.p1Won,   gameState.p2Won,   out.maxIncoming};
        EXPECT_EQ(out.frames, S().frame);
        EXPECT_EQ(out.scoreP2, S().boardP2.score);
        EXPECT_NE(out.p1Won, out.p2Won);
        EXPECT_EQ(out.winsP1 + out.winsP2, 1);
        EXPECT_GT(out.maxIncoming, 0) << "the COM's attack never reached the player";
        Frames(53);
        EXPECT_EQ(typeid(*loop->scene), typeid(C_Result));
        loop.reset();
    }
    EXPECT_TRUE(outcomes[0] == outcomes[1]) << outcomes[0].frames << " " << outcomes[1].frames;
}

}  // namespace

namespace {

// Who drives each board, and who may pause, by play mode and pad count.
TEST_F(TwoPlayer, InputRoutingByModeAndPadCount) {
    // Bit 1 moves the left board, bit 2 the right; pauses name the pausing player.
    struct Case {
        int mode, pads;
        // moves is a bitmask per probe: 1 if the left board's cursor moved, 2 if the right one's
        // did. pauses is the player who opened the pause, or 0.
        int moves[PROBES];
        int pauses[PROBES];
    } cases[] = {
        // clang-format off
        {MODE_VS_2P, 0, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {MODE_VS_2P, 1, {2, 1, 0, 0}, {2, 1, 0, 0}},
        {MODE_VS_2P, 2, {1, 1, 2, 0}, {1, 1, 2, 0}},
        {MODE_VS_COM, 0, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {MODE_VS_COM, 1, {1, 1, 0, 0}, {1, 1, 0, 0}},
        {MODE_VS_COM, 2, {1, 1, 0, 0}, {1, 1, 0, 0}},
        {MODE_SURVIVAL, 1, {1, 1, 0, 0}, {1, 1, 0, 0}},
        {MODE_SURVIVAL, 2, {1, 1, 0, 0}, {1, 1, 0, 0}},
        // clang-format on
    };
    for (const Case& c : cases) {
        kit_test::SetPadCount(c.pads);
        StartMode(c.mode);
        // Pad 2's left and start are remapped to bits no first-player binding uses, so the
        // PAD2_OWN probe is distinct from PAD2_P1MASK.
        loop->input.bindings[BUTTON_LEFT].pad2Mask = kOwnLeft;
        loop->input.bindings[BUTTON_START].pad2Mask = kOwnStart;
        const bool com = c.mode != MODE_VS_2P;
        EXPECT_EQ(S().boardP2.isCom, com);
        ToPlay();
        for (int p = 0; p < PROBES; ++p) {
            SCOPED_TRACE(std::string(kProbeNames[p]) + " mode " + std::to_string(c.mode) + " pads " +
                         std::to_string(c.pads));
            const int before1 = S().boardP1.cursor, before2 = S().boardP2.cursor;
            Press(Probe(p), kLeft, kPadLeft, kOwnLeft);
            ASSERT_TRUE(loop->RunFrame());
            // In COM modes the right board's cursor is left out of the mask, because the COM may
            // move it on its own.
            const int moved = (S().boardP1.cursor != before1 ? 1 : 0) | (!com && S().boardP2.cursor != before2 ? 2 : 0);
            EXPECT_EQ(moved, c.moves[p]);
            Frame();
            // A cursor at 0 is put back to 3, so the next probe's left press still has room to
            // move it.
            if (S().boardP1.cursor == 0) S().boardP1.cursor = 3;
            if (S().boardP2.cursor == 0 && !com) S().boardP2.cursor = 3;

            Press(Probe(p), kStart, kPadStart, kOwnStart);
            ASSERT_TRUE(loop->RunFrame());
            // When the frame did not pause the scene, by stays 0, so the pausedBy field is only
            // read while paused.
            const int by = S().state == P2::STATE_PAUSED ? S().pausedBy : 0;
            EXPECT_EQ(by, c.pauses[p]);
            if (by) {
                // The menu is drawn on the pausing player's side: x 50 for the first player, 467
                // for the second.
                EXPECT_TRUE(Drew("つづける", by == 1 ? 50 : 467, 250));
                Frame();
                Press(Probe(p), kStart, kPadStart, kOwnStart);  // the same hands close it
                ASSERT_TRUE(loop->RunFrame());
                EXPECT_EQ(S().state, P2::STATE_PLAYING);
                EXPECT_EQ(S().pausedBy, 0);
            }
            Frame();
        }
        loop.reset();
    }
}

// The pause menu listens only to the player who opened it.
TEST_F(TwoPlayer, PauseMenuReadsThePausingPlayerOnly) {
    kit_test::SetPadCount(1);
    StartMode(MODE_VS_2P);
    ToPlay();
    Frame({kStart});  // with one pad the keyboard is the second player's
    ASSERT_EQ(S().pausedBy, 2);
    // With one pad, pad 1 belongs to the first player. Its down press must leave the second
    // player's menu where it is.
    Frame({}, {kPadDown});
    Frame();
    EXPECT_EQ(S().pauseCursor, 0);
    // Two down presses with an empty frame between them move the cursor from 0 to 2. The release
    // frame is what lets the second press count.
    Frame({kDown});
    Frame();
    Frame({kDown});
    EXPECT_EQ(S().pauseCursor, 2);
    EXPECT_TRUE(Drew("→", 444, 310));
    // The first player's START does nothing while the second player's menu is open.
    Frame({}, {kPadStart});
    EXPECT_EQ(S().state, P2::STATE_PAUSED);
    Frame({kStart});
    EXPECT_EQ(S().state, P2::STATE_PLAYING);
    // Only the first player on the shared bindings reopens on the first item.
    Frame();
    Frame({}, {kPadStart});
    ASSERT_EQ(S().pausedBy, 1);
    // The cursor keeps the item it had when the previous pause closed.
    EXPECT_EQ(S().pauseCursor, 2);
}

TEST_F(TwoPlayer, PauseItemsLeaveWithTheirResets) {
    struct Case {
        // item is how many down presses are made before A. reset says whether gameState is
        // expected to return to its defaults.
        int item, sceneId;
        bool reset;
        const std::type_info& next;
    } cases[] = {
        {1, SCENE_CHARA_SELECT, false, typeid(C_CharaSelect)},
        {2, SCENE_MENU, true, typeid(C_Menu)},
        {3, SCENE_MENU, true, typeid(C_Menu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        gameState = GameState{};
        gameState.characterP1 = 4;
        gameState.characterP2 = 6;
        gameState.comLevelP1 = 2;
        gameState.comLevelP2 = 7;
        gameState.handicapP2 = 1;
        gameState.bgmChoice = 3;
        gameState.attackUnit = 150;
        gameState.abilitiesOn = false;
        StartMode(MODE_VS_COM);
        ToPlay();
        Frame({kStart});
        for (int i = 0; i < c.item; ++i) {
            Frame({kDown});
            Frame();
        }
        // The level is raised after the pause opened. The expectation of 7 below then shows that
        // leaving restores the level chosen at the start.
        gameState.comLevelP2 = 12;  // as a survival run would have raised it
        Frame({kA});
        EXPECT_EQ(S().state, P2::STATE_FADE_QUIT);
        EXPECT_EQ(Plays(S().decideSound->handle), 1);
        EXPECT_EQ(loop->sceneId, c.sceneId);
        Frames(52);
        const GameState& g = gameState;
        EXPECT_EQ(g.playMode, c.reset ? MODE_NONE : MODE_VS_COM);
        EXPECT_EQ(g.characterP1, c.reset ? 0 : 4);
        EXPECT_EQ(g.handicapP2, c.reset ? 0 : 1);
        EXPECT_EQ(g.comLevelP1, c.reset ? 0 : 2);
        EXPECT_EQ(g.bgmChoice, c.reset ? 0 : 3);
        EXPECT_EQ(g.attackUnit, c.reset ? 100 : 150);
        // With a reset, abilitiesOn goes back to true, its default. Without one, the false set
        // above is kept.
        EXPECT_EQ(g.abilitiesOn, c.reset);
        EXPECT_EQ(g.comLevelP2, 7) << "the level chosen comes back";
        Frame();
        EXPECT_EQ(typeid(*loop->scene), c.next);
        loop.reset();
    }
}

// The winner comes from the hit points truncated to whole points; only a
// board left with hit points above 0 wins.
TEST_F(TwoPlayer, WinnerDecision) {
    struct Case {
        // Hit points are truncated before the comparison. {1.5, -0.5} becomes 1 and 0, so the left
        // board wins. {0.5, 0} becomes 0 and 0, and nobody wins. In {100, 200} both boards are
        // above 0, so neither counts as the winner.
        double hp1, hp2;
        bool p1Won, p2Won;
        int winsP1, winsP2;
    } cases[] = {
        {5000, 0, true, false, 1, 0},   {0, 300, false, true, 0, 1},  {0, 0, false, false, 0, 0},
        {0.5, 0, false, false, 0, 0},   {0, 0.9, false, false, 0, 0}, {0.5, 0.7, false, false, 0, 0},
        {-3, 0, false, false, 0, 0},    {0, -7, false, false, 0, 0},  {100, 200, false, false, 0, 0},
        {1.5, -0.5, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp1) + " " + std::to_string(c.hp2));
        gameState = GameState{};
        // Both flags start true, so every case also checks that the decision clears a stale flag.
        gameState.p1Won = gameState.p2Won = true;  // left from an earlier game
        StartMode(MODE_VS_2P);
        ToPlay();
        Frames(10);
        S().boardP1.score = 111;
        S().boardP2.score = 222;
        P2Loses();
        // Set after the last draw, which clamps hit points, and read by the next update.
        S().boardP1.hp = c.hp1;
        S().boardP2.hp = c.hp2;
        Frame({kStart});
        const GameState& g = gameState;
        EXPECT_EQ(g.p1Won, c.p1Won);
        EXPECT_EQ(g.p2Won, c.p2Won);
        EXPECT_EQ(g.winsP1, c.winsP1);
        EXPECT_EQ(g.winsP2, c.winsP2);
        EXPECT_EQ(g.scoreP1, 111);
        EXPECT_EQ(g.scoreP2, 222);
        EXPECT_EQ(g.playFrames, S().frame);
        EXPECT_EQ(loop->sceneId, SCENE_RESULT);
        EXPECT_EQ(hiScoreRecord.lastRank, 0);
        loop.reset();
    }
}

TEST_F(TwoPlayer, EndStateConfirmationWaitsForBothBoards) {
    struct Case {
        // endFrame is the end-state update on which the key is pressed. START confirms on the
        // first update, while A needs the 60th update and neither board erasing.
        int key, endFrame;
        bool erasing1, erasing2, confirms;
    } cases[] = {
        {kStart, 1, true, true, true}, {kA, 59, false, false, false}, {kA, 60, false, false, true},
        {kA, 70, true, false, false},  {kA, 70, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endFrame);
        StartMode(MODE_VS_COM);
        ToPlay();
        P2Loses();
        // P2Loses ends on the first end-state update, so endFrame - 1 plain frames come before the
        // keyed frame. That makes the keyed frame the endFrame-th, which is why countdown equals
        // endFrame.
        for (int f = 1; f < c.endFrame; ++f) Frame();
        S().boardP1.erasing = c.erasing1;
        S().boardP2.erasing = c.erasing2;
        Frame({c.key});
        EXPECT_EQ(S().countdown, c.endFrame);
        EXPECT_EQ(S().state, c.confirms ? P2::STATE_FADE_END : P2::STATE_ENDED);
        loop.reset();
    }
}

TEST_F(TwoPlayer, AttackMovesBetweenBoardsEveryFrame) {
    StartMode(MODE_VS_2P);
    ToPlay();
    Frames(5);
    struct Case {
        int out1, out2, in1, in2;
    } cases[] = {{500, 0, 0, 500}, {0, 300, 300, 500}, {-20, -5, 300, 500}, {40, 60, 360, 540}};
    for (const Case& c : cases) {
        S().boardP1.outgoingAttack = c.out1;
        S().boardP2.outgoingAttack = c.out2;
        // The shown amounts have caught up; a receiver starts counting its own up again.
        S().boardP1.shownIncoming = S().boardP1.incomingAttack;
        S().boardP2.shownIncoming = S().boardP2.incomingAttack;
        // Held off for this frame, so that nothing but the exchange moves them.
        S().boardP1.boardState = S().boardP2.boardState = 3;
        Frame();
        EXPECT_EQ(S().boardP1.outgoingAttack, 0);
        EXPECT_EQ(S().boardP2.outgoingAttack, 0);
        EXPECT_EQ(S().boardP1.incomingAttack, c.in1);
        EXPECT_EQ(S().boardP2.incomingAttack, c.in2);
        // The macro takes this as two arguments. The shown amount must trail the new incoming
        // amount exactly when the other board sent a positive amount this frame.
        EXPECT_EQ(S().boardP1.shownIncoming<c.in1, c.out2> 0);
        EXPECT_EQ(S().boardP2.shownIncoming<c.in2, c.out1> 0);
    }
}

// Both boards start from one seed: the same stack and the same queue.
TEST_F(TwoPlayer, SeedThenRandomCharactersAndTwinBoards) {
    gameState.playMode = MODE_VS_COM;
    gameState.characterP1 = 11;
    gameState.characterP2 = 11;
    Start(SCENE_2PLAYER_PLAY, [] { SeedRandom(555); });
    // The model repeats the scene's draws. The first draw below 123456 from seed 555 becomes the
    // scene seed. A generator reseeded with that value then gives two draws below 10, which become
    // the characters that replace the 11s.
    const int seed = reftest::RefRandom(555u).UpTo(123456);
    reftest::RefRandom model{uint32_t(seed)};
    const int c1 = model.UpTo(10);
    const int c2 = model.UpTo(10);
    EXPECT_EQ(S().seed, seed);
    EXPECT_EQ(S().characterP1, c1);
    EXPECT_EQ(S().characterP2, c2);
    const C_Field& a = S().boardP1;
    const C_Field& b = S().boardP2;
    int filled = 0;
    // Every cell must match between the boards, and at least one must be filled, so that two empty
    // boards cannot pass.
    for (int col = 0; col < C_Field::kColumns; ++col)
        for (int row = 0; row < C_Field::kRows; ++row) {
            EXPECT_EQ(a.cells[col][row], b.cells[col][row]);
            filled += a.cells[col][row] != 0;
        }
    EXPECT_GT(filled, 0);
    // Only the first five queue entries are compared.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.queue[i], b.queue[i]);
}

TEST_F(TwoPlayer, Labels) {
    struct Case {
        int mode, comLevel;
        // One-digit levels are padded with a full-width space and two-digit levels with an ASCII
        // space, so the label keeps the same layout.
        std::string right;
    } cases[] = {
        // clang-format off
        {MODE_VS_2P, 5, "2P"},
        {MODE_VS_COM, 5, "COMLv.　5"},
        {MODE_VS_COM, 9, "COMLv.　9"},
        {MODE_VS_COM, 10, "COMLv. 10"},
        {MODE_SURVIVAL, 12, "COMLv. 12"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        gameState.comLevelP2 = c.comLevel;
        StartMode(c.mode);
        Frame();
        // Each label is looked for at two x positions one apart.
        EXPECT_TRUE(Drew(c.right, 328, 380));
        EXPECT_TRUE(Drew(c.right, 327, 380));
        EXPECT_TRUE(Drew("1P", 215, 380));
        EXPECT_TRUE(Drew("1P", 214, 380));
        // The round banner is drawn only in survival mode.
        EXPECT_EQ(Drew("ROUND　1", 273, 440), c.mode == MODE_SURVIVAL);
        loop.reset();
    }
}

}  // namespace

namespace {

// The two-player timer counts all rounds of a run, with a hundreds-of-minutes digit.
TEST_F(TwoPlayer, TimerCountsEarlierRoundsToo) {
    struct Case {
        // The drawn time is (past + frame) / 6 in tenths of a second. For example, 3000 + 601
        // gives 600 tenths, which is 1 minute. The hundreds-of-minutes digit appears only from
        // 60000 tenths, which is 100 minutes, and 126011 tenths reads as 210 minutes and 1 tenth.
        int past, frame;
        int hundreds;  // -1: not drawn
        int tens, minutes, tenths;
    } cases[] = {
        // clang-format off
        {0, 0, -1, 0, 0, 0},
        {3000, 601, -1, 0, 1, 0},        // t = 600
        {0, 359994, -1, 9, 9, 9},        // t = 59999: 99:59:9
        {359000, 1000, 1, 0, 0, 0},      // t = 60000: 100 minutes
        {720000, 36066, 2, 1, 0, 1},     // t = 126011: 210 minutes
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.past + c.frame);
        StartMode(MODE_VS_2P);
        ToPlay();
        // The pause is opened before both counters are written, and the frame after that is the
        // one whose drawn digits are checked.
        Frame({kStart});
        S().pastRoundFrames = c.past;
        S().frame = c.frame;
        Frame();
        const int* d = S().digits;
        // The digits sit at x 257 (hundreds of minutes), 273 (tens of minutes), 289 (minutes) and
        // 357 (tenths). With no hundreds, nothing may be drawn at 257.
        EXPECT_EQ(DrawnAt(257, 6), c.hundreds < 0 ? std::vector<int>{} : std::vector<int>{d[c.hundreds]});
        EXPECT_EQ(DrawnAt(273, 6), std::vector<int>{d[c.tens]});
        EXPECT_EQ(DrawnAt(289, 6), std::vector<int>{d[c.minutes]});
        EXPECT_EQ(DrawnAt(357, 6), std::vector<int>{d[c.tenths]});
        loop.reset();
    }
}

}  // namespace
