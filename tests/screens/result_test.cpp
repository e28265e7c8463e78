/*
 * Tests the result screen by filling fields of the shared game state, opening the scene through
 * the fixture and then reading back what it drew at fixed coordinates, which sounds played and the
 * scene's own fields. Each case sets the state it checks and calls Open, which starts the scene,
 * runs its fade-in and draws one more frame. Menu tests then feed held keys frame by frame or
 * fresh presses, and check the cursor, the next scene id and which game-state fields are kept or
 * reset, both at the press and after the fade-out.
 */
#include <functional>
#include <typeinfo>

#include "board/C_1Player_Play.h"
#include "board/C_2Player_Play.h"
#include "screens/C_CharaSelect.h"
#include "screens/C_Menu.h"
#include "screens/C_Result.h"
#include "tests/screens/ScreenFixture.h"

namespace {

using namespace screens;

class Result : public ScreenTest {
protected:
    C_Result& S() { return Scene<C_Result>(); }
    // Tests set the game state first, because Open starts the scene and draws it from that state;
    // the extra frame after the fade-in is the one whose text and pixels the tests read.
    void Open() {
        StartScene(SCENE_RESULT);
        FadeIn();
        Frame();
    }
};

// With no winner, both portraits show their lose pose and the winner line reads the draw text with
// no name or suffix.
TEST_F(Result, WinnerLineAndPortraitsOfAWinALossAndADraw) {
    struct Case {
        const char* name;
        bool p1Won, p2Won;
        int character1, played1, character2, played2;
        std::string winner, winnerName, suffix;
        Rgb portrait1, portrait2;
    } cases[] = {
        {"the first player wins", true, false, 2, 0, 5, 0, "1P", "がめちゅう", "の勝利！", SheetColour(2, NORMAL1),
         SheetColour(5, LOSE2)},
        {"the second player wins", false, true, 2, 0, 5, 0, "2P", "リン", "の勝利！", SheetColour(2, LOSE1),
         SheetColour(5, NORMAL2)},
        {"a draw", false, false, 2, 0, 5, 0, "引き分け", "", "", SheetColour(2, LOSE1), SheetColour(5, LOSE2)},
        {"random picks show the characters played", false, true, 11, 9, 11, 10, "2P", "タツマキ兄弟", "の勝利！",
         SheetColour(9, LOSE1), SheetColour(10, NORMAL2)},
        {"a first player's random pick", true, false, 11, 0, 3, 6, "1P", "クロティルド", "の勝利！",
         SheetColour(0, NORMAL1), SheetColour(3, LOSE2)},
    };
    // The played character picks the portrait only when the chosen one is 11: the player 2 with 3
    // and 6 shows sheet 3, while 11 and 9 shows sheet 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState& g = gameState;
        g.playMode = MODE_VS_COM;
        g.p1Won = c.p1Won;
        g.p2Won = c.p2Won;
        g.characterP1 = c.character1;
        g.playedCharacterP1 = c.played1;
        g.characterP2 = c.character2;
        g.playedCharacterP2 = c.played2;
        Open();
        unsigned int colour = 0;
        // The winner text is drawn twice: in white at (30, 28), then in grey one pixel right and
        // down.
        EXPECT_EQ(TextAt(30, 28, &colour), c.winner);
        EXPECT_EQ(colour, Colour(255, 255, 255));
        EXPECT_EQ(TextAt(31, 29, &colour), c.winner);
        EXPECT_EQ(colour, Colour(127, 127, 127));
        EXPECT_EQ(TextAt(60, 28), c.winnerName);
        EXPECT_EQ(TextAt(61, 29), c.winnerName);
        EXPECT_EQ(TextAt(190, 28), c.suffix);
        EXPECT_EQ(TextAt(191, 29), c.suffix);
        // The portraits sit at x 26 and 346, y 144; the pixel 44 in from each corner must carry
        // the sheet colour of that character's pose.
        EXPECT_TRUE(PixelIs(26 + 44, 144 + 44, c.portrait1));
        EXPECT_TRUE(PixelIs(346 + 44, 144 + 44, c.portrait2));
    }
}

// Wins show only their last two digits: 123 shows 2 and 3, and 100 shows 0 and 0.
TEST_F(Result, SeriesWinsShowTheirLastTwoDigits) {
    struct Case {
        int wins, tens, ones;
    } cases[] = {{7, 0, 7}, {23, 2, 3}, {123, 2, 3}, {0, 0, 0}, {100, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wins);
        gameState.playMode = MODE_VS_2P;
        gameState.winsP1 = c.wins;
        // The second player has one more win, so a swapped side shows.
        gameState.winsP2 = c.wins + 1;
        Open();
        const int* d = S().digits;
        EXPECT_EQ(DrawnAt(134, 142), std::vector<int>{d[c.tens]});
        EXPECT_EQ(DrawnAt(150, 142), std::vector<int>{d[c.ones]});
        EXPECT_EQ(DrawnAt(454, 142), std::vector<int>{d[(c.wins + 1) / 10 % 10]});
        EXPECT_EQ(DrawnAt(470, 142), std::vector<int>{d[(c.wins + 1) % 10]});
        // The digit drawn must be a loaded image, not -1.
        EXPECT_NE(d[c.ones], -1);
        EXPECT_EQ(TextAt(170, 148), "勝");
        EXPECT_EQ(TextAt(490, 148), "勝");
    }
}

// The COM level is drawn only in the VS-COM mode: level 9 gets a space before it and the colour
// (255, 191, 127), while 10 and 16 get (255, 127, 127). Handicaps carry a sign, and zero gets a
// space instead. In survival mode neither line is drawn.
TEST_F(Result, ComLevelAndHandicapTexts) {
    struct Case {
        int mode, comLevel, handicap1, handicap2;
        std::string com;
        unsigned int comColour;
        std::string handicapText1, handicapText2;
    } cases[] = {
        {MODE_VS_COM, 9, -3, 0, "COM:　9", Colour(255, 191, 127), "ﾊﾝﾃﾞ: -3", "ﾊﾝﾃﾞ:  0"},
        {MODE_VS_COM, 16, 2, -9, "COM: 16", Colour(255, 127, 127), "ﾊﾝﾃﾞ: +2", "ﾊﾝﾃﾞ: -9"},
        {MODE_VS_COM, 10, 9, 1, "COM: 10", Colour(255, 127, 127), "ﾊﾝﾃﾞ: +9", "ﾊﾝﾃﾞ: +1"},
        {MODE_VS_2P, 9, 0, 2, "", 0, "ﾊﾝﾃﾞ:  0", "ﾊﾝﾃﾞ: +2"},
        {MODE_SURVIVAL, 5, 1, 1, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.comLevel);
        gameState.playMode = c.mode;
        gameState.comLevelP2 = c.comLevel;
        gameState.handicapP1 = c.handicap1;
        gameState.handicapP2 = c.handicap2;
        Open();
        unsigned int colour = 0;
        EXPECT_EQ(TextAt(465, 212, &colour), c.com);
        // An empty expected text draws nothing, so no colour is read back.
        if (!c.com.empty()) {
            EXPECT_EQ(colour, c.comColour);
        }
        EXPECT_EQ(TextAt(227, 212, &colour), c.handicapText1);
        if (!c.handicapText1.empty()) {
            EXPECT_EQ(colour, Colour(127, 255, 255));
        }
        EXPECT_EQ(TextAt(547, 212), c.handicapText2);
    }
}

// Frames become time at 60 a second: 7385 frames are 123.08 s, drawn as "02:", "03:" and the
// tenths "0"; 3599 frames give 00:59 and tenths 9.
TEST_F(Result, ScoresAndBattleTime) {
    struct Case {
        int frames;
        std::string minutes, seconds, tenths;
    } cases[] = {
        {7385, "02:", "03:", "0"}, {3599, "00:", "59:", "9"}, {36000, "10:", "00:", "0"}, {0, "00:", "00:", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        gameState.playMode = MODE_VS_2P;
        gameState.playFrames = c.frames;
        gameState.scoreP1 = 4321;
        gameState.scoreP2 = 98765;
        Open();
        const int large = S().fontLarge;
        unsigned int colour = 0;
        EXPECT_EQ(TextAt(220, 280), "対戦時間");
        EXPECT_EQ(TextAt(338, 280, &colour), c.minutes);
        EXPECT_EQ(colour, Colour(127, 255, 255));
        // The three parts of the time are separate strings; each begins where the measured width
        // of the ones before it ends.
        const int w1 = MeasureFormattedTextWithFont(large, c.minutes.c_str());
        const int w2 = MeasureFormattedTextWithFont(large, c.seconds.c_str());
        EXPECT_EQ(TextAt(338 + w1, 280), c.seconds);
        EXPECT_EQ(TextAt(338 + w1 + w2, 280), c.tenths);
        // Scores are right-aligned, ending at x 287 for the first player and 607 for the second.
        EXPECT_EQ(TextAt(287 - MeasureFormattedTextWithFont(large, "4321"), 185, &colour), "4321");
        EXPECT_EQ(colour, Colour(255, 255, 127));
        EXPECT_EQ(TextAt(607 - MeasureFormattedTextWithFont(large, "98765"), 185), "98765");
        EXPECT_EQ(TextAt(145, 188), "スコア");
        EXPECT_EQ(TextAt(465, 188), "スコア");
    }
}

// While it fades in, the scene takes no input, even with Down and A alternating each frame.
TEST_F(Result, MenuCursorRepeatsFromFrame30AndWrapsOnlyOnAPress) {
    gameState.playMode = MODE_VS_COM;
    StartScene(SCENE_RESULT);
    for (int i = 0; i < kFramesToFadeIn; ++i)
        Frame(i % 2 ? std::initializer_list<int>{kDown} : std::initializer_list<int>{kA});
    EXPECT_EQ(S().menuCursor, 0);  // nothing reacts while fading in
    EXPECT_EQ(S().state, 1);
    Frame();
    int moves = 0;
    std::vector<int> item;
    // Holding Down moves the cursor at frame 1, then at frame 30, then every third frame. It stops
    // at the last item without wrapping, so 40 frames give 3 moves and 3 sounds.
    for (int frame = 1; frame <= 40; ++frame) {
        Frame({kDown});
        moves += Plays("CharaSelect.wav");
        item.push_back(S().menuCursor);
    }
    const struct { int frame, item; } expected[] = {{1, 1}, {29, 1}, {30, 2}, {32, 2}, {33, 3}, {36, 3}, {40, 3}};
    for (const auto& e : expected) EXPECT_EQ(item[size_t(e.frame - 1)], e.item) << e.frame;
    EXPECT_EQ(moves, 3);
    // The arrow stands 28 pixels lower for each item, with a shadow one pixel right and down.
    EXPECT_EQ(TextAt(100, 331 + 28 * 3), "→");
    EXPECT_EQ(TextAt(101, 332 + 28 * 3), "→");

    // An empty frame releases the key, so the next Down is a fresh press, and a fresh press at the
    // last item wraps to the first.
    Frame();
    Press({kDown});
    EXPECT_EQ(S().menuCursor, 0);
    EXPECT_EQ(PressPlays("CharaSelect.wav"), 1);
    Press({kUp});
    EXPECT_EQ(S().menuCursor, 3);
    // Holding Up from item 3 reaches 0 by frame 33 (moves at 1, 30 and 33), and the extra frames
    // show that a held key never wraps.
    for (int frame = 1; frame <= 36; ++frame) Frame({kUp});
    EXPECT_EQ(S().menuCursor, 0);
    for (int frame = 1; frame <= 6; ++frame) Frame({kUp});
    EXPECT_EQ(S().menuCursor, 0);  // held at the top: no wrap
}

// Items 0 to 3 are: play again, change the characters, change the rules, and quit. atPress checks
// the state on the frame of the A press, and afterFade checks it on the frame after the 50
// fade-out frames.
TEST_F(Result, MenuItemsLeadOnWithTheirResets) {
    struct Case {
        const char* name;
        int mode, item, nextScene;
        const std::type_info& next;
        std::function<void(const GameState&)> atPress, afterFade;
    };
    // With kept true, the series counters must keep the values the loop sets; with it false, they
    // must all be 0.
    auto series = [](const GameState& g, bool kept) {
        EXPECT_EQ(g.winsP1, kept ? 3 : 0);
        EXPECT_EQ(g.winsP2, kept ? 2 : 0);
        EXPECT_EQ(g.handicapP1, kept ? 1 : 0);
        EXPECT_EQ(g.handicapP2, kept ? -1 : 0);
        EXPECT_EQ(g.comLevelP1, kept ? 4 : 0);
        EXPECT_EQ(g.comLevelP2, kept ? 5 : 0);
    };
    auto rulesKept = [](const GameState& g) {
        EXPECT_EQ(g.characterP1, 6);
        EXPECT_EQ(g.characterP2, 7);
        EXPECT_EQ(g.blockPattern, 3);
        EXPECT_EQ(g.bgmChoice, 2);
        EXPECT_EQ(g.attackUnit, 200);
        EXPECT_FALSE(g.abilitiesOn);
    };
    const Case cases[] = {
        {"again, free COM battle", MODE_VS_COM, 0, SCENE_2PLAYER_PLAY, typeid(C_2Player_Play), rulesKept,
         [&](const GameState& g) {
             series(g, true);
             EXPECT_EQ(g.playMode, MODE_VS_COM);
         }},
        {"again, versus", MODE_VS_2P, 0, SCENE_2PLAYER_PLAY, typeid(C_2Player_Play), rulesKept,
         [&](const GameState& g) { series(g, true); }},
        {"again outside the versus modes", MODE_ENDLESS, 0, SCENE_1PLAYER_PLAY, typeid(C_1Player_Play), rulesKept,
         [&](const GameState& g) { series(g, true); }},
        {"change the characters keeps the series", MODE_VS_COM, 1, SCENE_CHARA_SELECT, typeid(C_CharaSelect), rulesKept,
         [&](const GameState& g) { series(g, true); }},
        {"change the rules ends the series", MODE_VS_COM, 2, SCENE_MENU, typeid(C_Menu), rulesKept,
         [&](const GameState& g) {
             series(g, false);
             EXPECT_EQ(g.playMode, MODE_VS_COM);
             EXPECT_EQ(g.characterP1, 6);
         }},
        {"quit", MODE_VS_2P, 3, SCENE_MENU, typeid(C_Menu),
         [&](const GameState& g) {
             EXPECT_EQ(g.characterP1, 0);
             EXPECT_EQ(g.characterP2, 0);
             EXPECT_EQ(g.blockPattern, 0);
             EXPECT_EQ(g.bgmChoice, 0);
             EXPECT_EQ(g.attackUnit, 100);
             EXPECT_TRUE(g.abilitiesOn);
             EXPECT_EQ(g.playMode, MODE_VS_2P);  // until the fade-out ends
             series(g, true);
         },
         [&](const GameState& g) {
             series(g, false);
             EXPECT_EQ(g.playMode, MODE_NONE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState& g = gameState;
        // The whole state is reset so that nothing from the last case leaks into this one.
        g = GameState{};
        g.playMode = c.mode;
        g.winsP1 = 3;
        g.winsP2 = 2;
        g.handicapP1 = 1;
        g.handicapP2 = -1;
        g.comLevelP1 = 4;
        g.comLevelP2 = 5;
        g.characterP1 = 6;
        g.characterP2 = 7;
        g.blockPattern = 3;
        g.bgmChoice = 2;
        g.attackUnit = 200;
        g.abilitiesOn = false;
        Open();
        for (int i = 0; i < c.item; ++i) Press({kDown});
        Frame({kA});
        EXPECT_EQ(Plays("Rensa1.wav"), 1);
        // The next scene id is already set on the press frame, before the fade-out.
        EXPECT_EQ(loop->sceneId, c.nextScene);
        c.atPress(g);
        // Down held through the fade-out must leave the cursor on the chosen item.
        for (int i = 0; i < 50; ++i) Frame({kDown});  // nothing reacts while fading out
        EXPECT_EQ(S().menuCursor, c.item);
        // Every case still keeps the series at the end of the fade-out; only the frame after it
        // applies afterFade's resets.
        series(g, true);
        Frame();
        c.afterFade(g);
        Frame();
        // The scene object is replaced one frame after the resets.
        EXPECT_EQ(typeid(*loop->scene), c.next);
    }
}

}  // namespace
