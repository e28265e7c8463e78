/*
 * Tests the character select scene through the headless game loop. Each test sets the play mode
 * and pad count, builds the scene and runs its 51 fade-in frames. It then drives presses with Do,
 * which holds keys and pads for one frame, keeps that frame's log for the sound checks and
 * releases everything in the next frame. The checks read the scene's step, chooser, cursor, level,
 * handicap, repeat and blink fields, the sounds played in pressed frames, the scene id, the
 * choices written to gameState, and the texts and pixels drawn.
 */
#include <array>
#include <functional>
#include <typeinfo>

#include "screens/C_CharaSelect.h"
#include "screens/C_Menu.h"
#include "tests/screens/ScreenFixture.h"

namespace {

using namespace screens;
using CS = C_CharaSelect;

// One press as the players make it: keyboard keys and the states of pads 1 and 2.
struct Act {
    std::vector<int> keys;
    // Index 0 is pad 1 and index 1 is pad 2; Do pads the list with zeros up to 16, so any pad not
    // named is released.
    std::vector<int> pads;
};
// Keyboard presses with every pad released.
const Act A1 = {{kA}, {}}, B1 = {{kB}, {}}, L1 = {{kLeft}, {}}, R1 = {{kRight}, {}}, U1 = {{kUp}, {}},
          D1 = {{kDown}, {}};
// Presses on pad 2; the leading 0 keeps pad 1 released.
const Act A2 = {{}, {0, kPadA}}, B2 = {{}, {0, kPadB}}, R2 = {{}, {0, kPadRight}}, D2 = {{}, {0, kPadDown}};

class CharaSelect : public ScreenTest {
protected:
    CS& S() { return Scene<CS>(); }
    // Pad count and play mode are set before the scene is built, so its start already sees them;
    // the presses that follow reach a scene that has finished fading in.
    void StartMode(int mode, int pads = 0) {
        kit_test::SetPadCount(pads);
        gameState.playMode = mode;
        StartScene(SCENE_CHARA_SELECT);
        FadeIn();
    }
    // Clears the keyboard first, so keys from an earlier Act are not still down. Sets all 16 pads,
    // so pads from an earlier press are released too. The log is cleared just before the pressed
    // frame, so pressSounds holds only that frame for PressPlays. The release frame after it makes
    // the next Do a fresh press rather than a held key that starts repeating.
    void Do(const Act& act) {
        kit_test::ClearKeys();
        for (int k : act.keys) kit_test::SetKey(k, true);
        std::vector<int> pads = act.pads;
        pads.resize(16, 0);
        for (int p = 1; p <= 16; ++p) kit_test::SetPad(p, pads[size_t(p - 1)]);
        kit_test::ClearLog();
        ASSERT_TRUE(loop->RunFrame());
        pressSounds = kit_test::Log();
        Frame();
    }
    void Do(std::initializer_list<Act> acts) {
        for (const Act& a : acts) Do(a);
    }
};

TEST_F(CharaSelect, StepsOfEachModeForwardAndBack) {
    // The expected state after one press: the step of each side, the chooser, and which sound
    // played.
    struct After {
        int step0, step1, chooser;
        char sound;  // r: forward, d: back, -: none
    };
    struct Case {
        const char* name;
        int mode;
        std::vector<Act> acts;
        std::vector<After> after;
        int sceneAfter;
    };
    const Case cases[] = {
        {"endless: character only", MODE_ENDLESS, {A1}, {{3, 0, 1, 'r'}}, SCENE_1PLAYER_PLAY},
        {"score attack: character only", MODE_SCORE_ATTACK, {A1}, {{3, 0, 1, 'r'}}, SCENE_1PLAYER_PLAY},
        {"survival: character, COM level",
         MODE_SURVIVAL,
         {A1, A1},
         {{1, 0, 1, 'r'}, {3, 0, 1, 'r'}},
         SCENE_2PLAYER_PLAY},
        {"free COM battle: both sides with the first player's controls",
         MODE_VS_COM,
         {A1, A1, A1, A1, A1},
         {{2, 0, 1, 'r'}, {3, 0, 2, 'r'}, {3, 1, 2, 'r'}, {3, 2, 2, 'r'}, {3, 3, 2, 'r'}},
         SCENE_2PLAYER_PLAY},
        {"versus: each side character, handicap; the first waits",
         MODE_VS_2P,
         {A1, A1, A1, A2, A2},
         {{2, 0, 0, 'r'}, {3, 0, 0, 'r'}, {3, 0, 0, '-'}, {3, 2, 0, 'r'}, {3, 3, 0, 'r'}},
         SCENE_2PLAYER_PLAY},
        {"survival: back from the COM level",
         MODE_SURVIVAL,
         {A1, B1},
         {{1, 0, 1, 'r'}, {0, 0, 1, 'd'}},
         SCENE_CHARA_SELECT},
        {"free COM battle: back through both sides",
         MODE_VS_COM,
         {A1, A1, B1, B1, A1, A1, A1, A1, B1, B1},
         {{2, 0, 1, 'r'},
          {3, 0, 2, 'r'},
          {2, 0, 1, 'd'},
          {0, 0, 1, 'd'},
          {2, 0, 1, 'r'},
          {3, 0, 2, 'r'},
          {3, 1, 2, 'r'},
          {3, 2, 2, 'r'},
          {3, 1, 2, 'd'},
          {3, 0, 2, 'd'}},
         SCENE_CHARA_SELECT},
        {"versus: back on each side; B on the second's first step does nothing",
         MODE_VS_2P,
         {A1, A1, B1, B1, A2, A2, B2, B2, B2},
         {{2, 0, 0, 'r'},
          {3, 0, 0, 'r'},
          {2, 0, 0, 'd'},
          {0, 0, 0, 'd'},
          {0, 2, 0, 'r'},
          {0, 3, 0, 'r'},
          {0, 2, 0, 'd'},
          {0, 0, 0, 'd'},
          {0, 0, 0, '-'}},
         SCENE_CHARA_SELECT},
    };
    // Every case starts with two pads, so pad 2 can drive the second side in versus.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartMode(c.mode, 2);
        for (size_t i = 0; i < c.acts.size(); ++i) {
            SCOPED_TRACE(i);
            Do(c.acts[i]);
            // c.after is indexed alongside c.acts, so each case lists one After per press.
            const After& want = c.after[i];
            EXPECT_EQ(S().step[0], want.step0);
            EXPECT_EQ(S().step[1], want.step1);
            EXPECT_EQ(S().chooser, want.chooser);
            // Forward moves play Rensa1.wav and back moves play Decision.wav. In versus the first
            // player's third A plays nothing, because that side is already decided and waits for
            // the other side.
            EXPECT_EQ(PressPlays("Rensa1.wav"), want.sound == 'r');
            EXPECT_EQ(PressPlays("Decision.wav"), want.sound == 'd');
        }
        EXPECT_EQ(loop->sceneId, c.sceneAfter);
        // The scene's state is 1 while the select screen stays and -1 once it has handed off to a
        // play scene.
        EXPECT_EQ(S().state, c.sceneAfter == SCENE_CHARA_SELECT ? 1 : -1);
    }
}

TEST_F(CharaSelect, BOnTheFirstStepFadesBackToTheMenuWithTheChoicesCleared) {
    GameState& g = gameState;
    g.winsP1 = 3;
    g.winsP2 = 2;
    g.characterP1 = 4;
    g.characterP2 = 5;
    g.handicapP1 = 1;
    g.handicapP2 = -1;
    g.comLevelP1 = 2;
    g.comLevelP2 = 3;
    g.scoreP1 = 700;
    StartMode(MODE_VS_COM);
    Do(B1);
    EXPECT_EQ(loop->sceneId, SCENE_MENU);
    EXPECT_EQ(PressPlays("Decision.wav"), 1);
    // Every choice is zeroed, but the play mode and score are left as they were.
    for (int v :
         {g.winsP1, g.winsP2, g.characterP1, g.characterP2, g.handicapP1, g.handicapP2, g.comLevelP1, g.comLevelP2})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(g.playMode, MODE_VS_COM);
    EXPECT_EQ(g.scoreP1, 700);
    int frames = 1;  // the release frame of the press
    // The scene id already names the menu right after the press; the scene object only changes
    // once the fade-out ends, so frames are counted until its type changes.
    while (typeid(*loop->scene) == typeid(CS)) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 52);  // 51 updates down to 0, the menu built at the next frame's start
    EXPECT_EQ(typeid(*loop->scene), typeid(C_Menu));
}

// Twelve cells in two rows of six (0-5 and 6-11). Left and right wrap inside a row, e.g. 0 left
// gives 5 and 11 right gives 6. Up and down add or remove 6 to switch rows, e.g. 2 up gives 8 and
// 9 down gives 3. The cursor starts on gameState.characterP1.
TEST_F(CharaSelect, CursorWrapsWithinItsRowAndSwitchesRows) {
    struct Case {
        int from;
        Act act;
        int to;
    } cases[] = {{0, L1, 5}, {6, L1, 11}, {3, L1, 2}, {5, R1, 0}, {11, R1, 6},
                 {7, R1, 8}, {2, U1, 8},  {8, U1, 2}, {3, D1, 9}, {9, D1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        gameState.characterP1 = c.from;
        StartMode(MODE_ENDLESS);
        Do(c.act);
        EXPECT_EQ(S().cursor[0], c.to);
        EXPECT_EQ(PressPlays("CharaSelect.wav"), 1);
        EXPECT_EQ(S().blinkTimer[0], 1);  // reset by the move, one update since
    }
}

TEST_F(CharaSelect, ValuesStopAtTheirBoundsSilently) {
    // COM levels run from 0 up to optionData.maxComLevel, here 12. A press at either bound changes
    // nothing and plays no sound.
    optionData.maxComLevel = 12;
    StartMode(MODE_SURVIVAL);
    Do(A1);
    ASSERT_EQ(S().step[0], CS::STEP_COM_LEVEL);
    Do(D1);
    EXPECT_EQ(S().comLevel[0], 0);
    EXPECT_EQ(PressPlays("CharaSelect.wav"), 0);
    for (int i = 1; i <= 13; ++i) {
        Do(U1);
        EXPECT_EQ(S().comLevel[0], std::min(i, 12));
        EXPECT_EQ(PressPlays("CharaSelect.wav"), i <= 12) << i;
    }
    Do({L1, R1});
    EXPECT_EQ(S().cursor[0], 0);  // sideways does nothing past the character step

    StartMode(MODE_VS_COM);
    Do(A1);
    ASSERT_EQ(S().step[0], CS::STEP_HANDICAP);
    // Handicap runs from -9 to 9. From 0, ten ups make nine moves and one silent press, so the
    // last press plays nothing; twenty downs end the same way at -9.
    for (int i = 0; i < 10; ++i) Do(U1);
    EXPECT_EQ(S().handicap[0], 9);
    EXPECT_EQ(PressPlays("CharaSelect.wav"), 0);
    for (int i = 0; i < 20; ++i) Do(D1);
    EXPECT_EQ(S().handicap[0], -9);
    EXPECT_EQ(PressPlays("CharaSelect.wav"), 0);

    // Once a versus side is decided, cursor and handicap keys are ignored for it.
    StartMode(MODE_VS_2P, 2);
    Do({A1, A1});
    ASSERT_EQ(S().step[0], CS::STEP_DECIDED);
    Do({L1, U1});
    EXPECT_EQ(S().cursor[0], 0);
    EXPECT_EQ(S().handicap[0], 0);
    EXPECT_EQ(PressPlays("CharaSelect.wav"), 0);
}

// Holding right moves on frame 1, then again on frame 21, then every third frame after that (24,
// 27, 30, 33, 36). On frame 33 the cursor wraps from 5 to 0.
TEST_F(CharaSelect, HeldDirectionRepeatsFromFrame21AndWrapsOnRepeatedFrames) {
    StartMode(MODE_ENDLESS);
    std::vector<int> cell;
    for (int frame = 1; frame <= 36; ++frame) {
        Frame({kRight});
        cell.push_back(S().cursor[0]);
    }
    const struct {
        int frame, cell;
    } expected[] = {{1, 1}, {20, 1}, {21, 2}, {23, 2}, {24, 3}, {27, 4}, {30, 5}, {32, 5}, {33, 0}, {35, 0}, {36, 1}};
    for (const auto& e : expected) EXPECT_EQ(cell[size_t(e.frame - 1)], e.cell) << e.frame;

    // After one released frame, the next held frame moves at once and the frame after it does not.
    Frame();  // one released frame starts the count again
    Frame({kRight});
    EXPECT_EQ(S().cursor[0], 2);
    Frame({kRight});
    EXPECT_EQ(S().cursor[0], 2);
}

// Each case plays its presses to the last, which must leave the select scene. It then checks what
// was written to gameState.
TEST_F(CharaSelect, HandOffWritesEachModesChoices) {
    struct Case {
        const char* name;
        int mode;
        int pads;
        std::function<void(GameState&)> before;
        std::vector<Act> acts;
        int nextScene;
        std::function<void(const GameState&)> check;
    };
    const Case cases[] = {
        {"endless",
         MODE_ENDLESS,
         0,
         [](GameState& g) {
             g.characterP1 = 4;
             g.handicapP1 = 3;
             g.comLevelP1 = 2;
             g.characterP2 = 7;
         },
         {R1, A1},
         SCENE_1PLAYER_PLAY,
         [](const GameState& g) {
             EXPECT_EQ(g.characterP1, 5);
             EXPECT_EQ(g.handicapP1, 0);
             EXPECT_EQ(g.comLevelP1, 2);
             EXPECT_EQ(g.characterP2, 7);
         }},
        {"score attack keeps the random pick unresolved",
         MODE_SCORE_ATTACK,
         0,
         [](GameState& g) { g.characterP1 = 11; },
         {A1},
         SCENE_1PLAYER_PLAY,
         [](const GameState& g) { EXPECT_EQ(g.characterP1, 11); }},
        {"survival hands the first player's level slot to the opponent",
         MODE_SURVIVAL,
         0,
         [](GameState& g) {
             g.comLevelP1 = 2;
             g.comLevelP2 = 9;
             g.scoreP1 = 500;
             g.winsP1 = 3;
             g.winsP2 = 1;
             g.handicapP1 = 4;
             g.characterP2 = 3;
         },
         {D1, A1, U1, U1, U1, A1},
         SCENE_2PLAYER_PLAY,
         [](const GameState& g) {
             // Down from cell 0 switches rows to cell 6.
             EXPECT_EQ(g.characterP1, 6);
             EXPECT_EQ(g.characterP2, 11);
             EXPECT_EQ(g.comLevelP2, 5);
             EXPECT_EQ(g.comLevelP1, 2);
             EXPECT_EQ(g.scoreP1, 0);
             EXPECT_EQ(g.winsP1, 0);
             EXPECT_EQ(g.winsP2, 0);
             EXPECT_EQ(g.handicapP1, 0);
         }},
        {"free COM battle",
         MODE_VS_COM,
         0,
         [](GameState& g) {
             g.comLevelP1 = 2;
             g.comLevelP2 = 3;
         },
         {R1, A1, U1, U1, A1, L1, L1, A1, U1, A1, D1, A1},
         SCENE_2PLAYER_PLAY,
         [](const GameState& g) {
             EXPECT_EQ(g.characterP1, 1);
             EXPECT_EQ(g.characterP2, 5);
             EXPECT_EQ(g.handicapP1, 2);
             EXPECT_EQ(g.handicapP2, -1);
             EXPECT_EQ(g.comLevelP1, 2);
             EXPECT_EQ(g.comLevelP2, 4);
         }},
        {"versus",
         MODE_VS_2P,
         2,
         [](GameState& g) {
             g.comLevelP1 = 2;
             g.comLevelP2 = 3;
         },
         {R1, A1, U1, A1, R2, A2, D2, D2, A2},
         SCENE_2PLAYER_PLAY,
         [](const GameState& g) {
             EXPECT_EQ(g.characterP1, 1);
             EXPECT_EQ(g.characterP2, 2);
             EXPECT_EQ(g.handicapP1, 1);
             EXPECT_EQ(g.handicapP2, -2);
             EXPECT_EQ(g.comLevelP1, 2);
             EXPECT_EQ(g.comLevelP2, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameState = GameState{};
        c.before(gameState);
        StartMode(c.mode, c.pads);
        // Seeding after the start and then comparing the next draw with a fresh draw from the same
        // seed shows whether any random number was taken during the presses. The random cell 11 is
        // handed over as 11, not resolved.
        SeedRandom(77);
        for (size_t i = 0; i + 1 < c.acts.size(); ++i) {
            Do(c.acts[i]);
            ASSERT_EQ(loop->sceneId, SCENE_CHARA_SELECT) << i;
        }
        Do(c.acts.back());
        EXPECT_EQ(loop->sceneId, c.nextScene);
        EXPECT_EQ(S().state, -1);
        c.check(gameState);
        const int drawn = GetRandomUpTo(1000000);
        SeedRandom(77);
        EXPECT_EQ(drawn, GetRandomUpTo(1000000)) << "the scene drew a random number";
    }
}

// A stored COM level above the highest offered is lowered at the start, both in the scene and back
// in gameState; 16 becomes 12 and 5 stays 5.
TEST_F(CharaSelect, StartLowersAStoredComLevelAboveTheHighestOffered) {
    optionData.maxComLevel = 12;
    for (int stored : {16, 13, 12, 5}) {
        gameState.comLevelP2 = stored;
        StartMode(MODE_VS_COM);
        EXPECT_EQ(gameState.comLevelP2, std::min(stored, 12));
        EXPECT_EQ(S().comLevel[1], std::min(stored, 12));
    }
}

// A on the COM side's level step while KEY_3 is held lifts the level to 16, but only when the
// level already equals maxComLevel (15 here); 14 stays 14. The message is drawn at (20, 290) and
// at (21, 291). Stepping back clears the flag and drops the level to the highest offered.
TEST_F(CharaSelect, HiddenCommandGivesLevel16UntilTheComSideStepsBack) {
    const std::string message = "その隠しコマンドを知っているだと！？";
    struct Case {
        int level;
        bool keyHeld;
        int levelAfter;
    } cases[] = {{15, true, 16}, {15, false, 15}, {14, true, 14}};
    optionData.maxComLevel = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << (c.keyHeld ? " with" : " without") << " the key");
        gameState.comLevelP2 = c.level;
        StartMode(MODE_VS_COM);
        Do({A1, A1, A1});
        ASSERT_EQ(S().step[1], CS::STEP_COM_LEVEL);
        Do(c.keyHeld ? Act{{kA, KEY_3}, {}} : A1);
        EXPECT_EQ(S().step[1], CS::STEP_HANDICAP);
        EXPECT_EQ(S().comLevel[1], c.levelAfter);
        EXPECT_EQ(S().hiddenLevelOn, c.levelAfter == 16);
        EXPECT_EQ(PressPlays("Rensa1.wav"), 1);
        EXPECT_EQ(TextAt(20, 290) == message, c.levelAfter == 16);
        EXPECT_EQ(TextAt(21, 291) == message, c.levelAfter == 16);

        Do(B1);
        EXPECT_EQ(S().step[1], CS::STEP_COM_LEVEL);
        EXPECT_FALSE(S().hiddenLevelOn);
        EXPECT_EQ(S().comLevel[1], c.level);  // 16 drops to the highest offered, 15
        EXPECT_EQ(TextAt(20, 290), "");
    }

    // A level of 16 survives to the hand-off and is written to comLevelP2.
    gameState.comLevelP2 = 15;
    StartMode(MODE_VS_COM);
    Do({A1, A1, A1, Act{{kA, KEY_3}, {}}, A1});
    EXPECT_EQ(gameState.comLevelP2, 16);
}

TEST_F(CharaSelect, InputRoutingByChooserAndPadCount) {
    // Only the second player's right is rebound to this bit, after the scene has started.
    constexpr int kRemapped = PadButton(2);  // the second player's right, on a bit pad 1 does not use
    struct Case {
        const char* name;
        int mode;
        int pads;
        Act act;
        int movedSide;  // 0, 1, or -1 for none
        int counter;    // the player whose right counter counts, -1 for none
    } cases[] = {
        {"two pads: the keyboard drives the first side", MODE_VS_2P, 2, R1, 0, PLAYER_1},
        {"two pads: pad 1 drives the first side", MODE_VS_2P, 2, {{}, {kPadRight}}, 0, PLAYER_1},
        {"two pads: pad 2 drives the second side by its own mask", MODE_VS_2P, 2, {{}, {0, kRemapped}}, 1, PLAYER_2},
        {"two pads: pad 2 ignores the first player's mask", MODE_VS_2P, 2, R2, -1, -1},
        {"one pad: the pad drives the first side", MODE_VS_2P, 1, {{}, {kPadRight}}, 0, PLAYER_1},
        {"one pad: the keyboard drives the second side", MODE_VS_2P, 1, R1, 1, PLAYER_2},
        {"one pad: the second player's mask on pad 1 does nothing", MODE_VS_2P, 1, {{}, {kRemapped}}, -1, -1},
        {"no pad: the keyboard does nothing", MODE_VS_2P, 0, R1, -1, -1},
        {"no pad: pad 1 does nothing", MODE_VS_2P, 0, {{}, {kPadRight}}, -1, -1},
        {"one player: the keyboard", MODE_ENDLESS, 1, R1, 0, PLAYER_1},
        {"one player: pad 1", MODE_ENDLESS, 1, {{}, {kPadRight}}, 0, PLAYER_1},
    };
    // Versus routing depends on the pad count. With two pads, the keyboard and pad 1 drive the
    // first side and pad 2 drives the second through its own mask. With one pad, that pad drives
    // the first side and the keyboard drives the second. With none, neither moves. The right
    // repeat counter ticks only for the player whose side moved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameState.characterP1 = 0;
        gameState.characterP2 = 0;
        StartMode(c.mode, c.pads);
        loop->input.bindings[BUTTON_RIGHT].pad2Mask = kRemapped;
        // The explicit empty list picks the Frame overload that takes pads.
        if (c.act.keys.empty()) Frame(std::initializer_list<int>{}, c.act.pads);
        else Frame({kRight});
        EXPECT_EQ(S().cursor[0], c.movedSide == 0 ? 1 : 0);
        EXPECT_EQ(S().cursor[1], c.movedSide == 1 ? 1 : 0);
        for (int player : {PLAYER_1, PLAYER_2})
            EXPECT_EQ(S().repeatCount[player][REPEAT_RIGHT], player == c.counter ? 1 : 0) << player;
    }
}

// In the free COM battle the COM side is steered by the first player's keys and counts on the
// first player's repeat counters; pad 2 is ignored.
TEST_F(CharaSelect, ComSideMovesWithTheFirstPlayersControlsAndCounters) {
    gameState.characterP2 = 0;
    StartMode(MODE_VS_COM, 2);
    Do({A1, A1});
    ASSERT_EQ(S().chooser, CS::CHOOSER_COM);
    Frame({kRight});
    EXPECT_EQ(S().cursor[1], 1);
    EXPECT_EQ(S().repeatCount[PLAYER_1][REPEAT_RIGHT], 1);
    EXPECT_EQ(S().repeatCount[PLAYER_2][REPEAT_RIGHT], 0);
    Frame({}, {0, kPadRight});
    EXPECT_EQ(S().cursor[1], 1);  // the second pad has no say
}

// With A and B down together, A acts wherever it can; B steps back only where A does nothing, as
// on a decided versus side.
TEST_F(CharaSelect, AAndBTogetherKeepTheStepThatADecided) {
    const Act AB = {{kA, kB}, {}};
    struct Case {
        const char* name;
        int mode;
        std::vector<Act> before;
        int step0, chooser, nextScene;
    } cases[] = {
        {"endless leaves with the character", MODE_ENDLESS, {}, 3, CS::CHOOSER_1P, SCENE_1PLAYER_PLAY},
        {"score attack leaves with the character", MODE_SCORE_ATTACK, {}, 3, CS::CHOOSER_1P, SCENE_1PLAYER_PLAY},
        {"survival leaves with the level", MODE_SURVIVAL, {A1}, 3, CS::CHOOSER_1P, SCENE_2PLAYER_PLAY},
        {"the first player's handicap passes to the COM side",
         MODE_VS_COM,
         {A1},
         3,
         CS::CHOOSER_COM,
         SCENE_CHARA_SELECT},
        {"where A does nothing, B steps back", MODE_VS_2P, {A1, A1}, 2, CS::CHOOSER_BOTH, SCENE_CHARA_SELECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartMode(c.mode, 2);
        for (const Act& a : c.before) Do(a);
        Do(AB);
        EXPECT_EQ(S().step[0], c.step0);
        EXPECT_EQ(S().chooser, c.chooser);
        EXPECT_EQ(loop->sceneId, c.nextScene);
    }
}

// Each cell's portrait is an 88-pixel sheet drawn at (26 + 100 * column, 61 + 100 * row), so
// adding 44 samples its centre. Cells 0-10 come from their Normal1 sheets and cell 11 from the
// random sheet.
TEST_F(CharaSelect, PortraitsCursorsAndBlinkingChoice) {
    gameState.characterP1 = 7;
    StartMode(MODE_ENDLESS);
    Frame();
    for (int i = 0; i < 12; ++i) {
        const Rgb want = i == 11 ? kRandomSheet : SheetColour(i, NORMAL1);
        EXPECT_TRUE(PixelIs(26 + 100 * (i % 6) + 44, 61 + 100 * (i / 6) + 44, want)) << i;
    }
    // The chosen portrait, the first player's cursor and nothing of a second side.
    int shown = 0, cursorUnder = 0, cursorOver = 0;
    const int cursor1P = Loaded("Cursor1P.png");
    // Over 30 frames the chosen portrait at (16, 351) is shown for 15 and hidden for 15. The
    // cursor is drawn exactly once every frame, over cell 7, which is row 1, column 1, at (122,
    // 157). Nothing is drawn for a second side in endless mode.
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        const bool portrait = !DrawnAt(16, 351).empty();
        shown += portrait;
        EXPECT_TRUE(portrait == PixelIs(16 + 44, 351 + 44, SheetColour(7, NORMAL1)));
        EXPECT_TRUE(DrawnAt(336, 351).empty());
        EXPECT_TRUE(DrawnAt(336, 442).empty());
        int cursorDraws = 0;
        for (const kit::LogEntry& e : kit_test::Log()) {
            if (e.op != "DrawGraphic" || e.handle != cursor1P) continue;
            EXPECT_EQ(e.x, 22 + 100);
            EXPECT_EQ(e.y, 57 + 100);
            ++cursorDraws;
        }
        EXPECT_EQ(cursorDraws, 1);
        (portrait ? cursorUnder : cursorOver) += 1;
    }
    EXPECT_EQ(shown, 15);
    EXPECT_EQ(cursorUnder, 15);
    EXPECT_EQ(cursorOver, 15);
}

// The COM level is drawn at (450, 442) and the handicap at (215, 442). A one-digit level is padded
// with a full-width space. Levels 9 and 0 share one colour, while 10, here also the highest
// offered, gets another. The handicap shows its sign, and zero is padded with a space.
TEST_F(CharaSelect, ComLevelAndHandicapTexts) {
    struct Case {
        int level, handicap;
        std::string comText;
        unsigned int comColour;
        std::string handicapText;
    } cases[] = {
        {9, 2, "COM:　9", Colour(255, 191, 127), "ﾊﾝﾃﾞ: +2"},
        {10, -3, "COM: 10", Colour(255, 127, 127), "ﾊﾝﾃﾞ: -3"},
        {0, 0, "COM:　0", Colour(255, 191, 127), "ﾊﾝﾃﾞ:  0"},
    };
    optionData.maxComLevel = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comText);
        gameState.comLevelP2 = c.level;
        gameState.handicapP1 = c.handicap;
        gameState.handicapP2 = -c.handicap;
        StartMode(MODE_VS_COM);
        Frame();
        unsigned int colour = 0;
        EXPECT_EQ(TextAt(450, 442, &colour), c.comText);
        EXPECT_EQ(colour, c.comColour);
        EXPECT_EQ(TextAt(215, 442, &colour), c.handicapText);
        EXPECT_EQ(colour, Colour(127, 255, 255));
        EXPECT_NE(TextAt(535, 442), "");

        // The value being edited blinks: 15 frames shown, 15 hidden.
        Do({A1, A1, A1});
        ASSERT_EQ(S().step[1], CS::STEP_COM_LEVEL);
        int shown = 0;
        for (int frame = 0; frame < 30; ++frame) {
            Frame();
            shown += TextAt(450, 442) == c.comText;
            EXPECT_EQ(TextAt(215, 442), c.handicapText);
        }
        EXPECT_EQ(shown, 15);
    }

    // In survival the level sits under the first side at (130, 442), and nothing is drawn at the
    // COM or handicap spots.
    gameState.comLevelP1 = 3;
    StartMode(MODE_SURVIVAL);
    Frame();
    EXPECT_EQ(TextAt(130, 442), "COM:　3");
    EXPECT_EQ(TextAt(450, 442), "");
    EXPECT_EQ(TextAt(215, 442), "");
}

// Four description lines are drawn under each side, 20 pixels apart, starting at y = 360, in
// white. gameState.abilitiesOn picks the ability text or the other text; the random cell 11 shows
// the same lines either way. An empty fourth line draws nothing.
TEST_F(CharaSelect, DescriptionsFollowTheAbilitiesSwitch) {
    struct Case {
        int character;
        bool abilities;
        std::vector<std::string> lines;
    } cases[] = {
        {1, true, {"星ブロックが出やすい。", "星ブロックを消すと、", "それだけでボーナス", "得点が手に入る。"}},
        {1, false, {"怪盗のクロネコ。", "星ブロックが大好き。", "見た目の美しさから", "ファンが多いらしい。"}},
        {0, true, {"バランス重視。", "能力を持たない分、", "攻撃力はやや高め。", ""}},
        {8, false, {"いつも眠そうな顔を", "している謎の生き物。", "設定上では最強キャラ。", ""}},
        {11, true, {"これを選ぶと、", "毎回違うキャラが", "ランダムに選ばれる。", ""}},
        {11, false, {"これを選ぶと、", "毎回違うキャラが", "ランダムに選ばれる。", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << (c.abilities ? " abilities" : " flavour"));
        gameState.characterP1 = c.character;
        gameState.characterP2 = c.character;
        gameState.abilitiesOn = c.abilities;
        StartMode(MODE_VS_2P, 2);
        Frame();
        for (int k = 0; k < 4; ++k) {
            unsigned int colour = 0;
            EXPECT_EQ(TextAt(125, 360 + 20 * k, &colour), c.lines[size_t(k)]) << k;
            EXPECT_EQ(TextAt(445, 360 + 20 * k), c.lines[size_t(k)]) << k;
            if (!c.lines[size_t(k)].empty()) {
                EXPECT_EQ(colour, Colour(255, 255, 255));
            }
        }
    }
}

}  // namespace
