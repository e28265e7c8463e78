// The rules page: rows per mode, value steps, the value column and the music preview.
#include "tests/menu/MenuHarness.h"

namespace menu {
namespace {

// Open starts the menu scene with playMode already set, so the menu comes up on the rules page,
// and it waits for the fade-in before any keys are sent.
class RulesPage : public MenuTest {
protected:
    void Open(int mode) {
        Start(SCENE_MENU, [mode] { gameState.playMode = mode; });
        ASSERT_EQ(Menu().page, MENU_PAGE_RULES);
        FadeIn();
    }
    // Walk records the cursor after each press, so a test can see every row that is visited.
    std::vector<int> Walk(int key, int presses) {
        std::vector<int> rows;
        for (int i = 0; i < presses; ++i) {
            Press(key);
            rows.push_back(Menu().cursor);
        }
        return rows;
    }
    int Digit(int d) { return Menu().digitImages[d]; }
};

// In the one-player modes, rows 2 and 3 are skipped in both directions and their items are not
// drawn. In the versus modes, all six rows are visited.
TEST_F(RulesPage, OnePlayerModesSkipTheVersusRows) {
    for (int mode : {MODE_ENDLESS, MODE_SCORE_ATTACK, MODE_SURVIVAL}) {
        SCOPED_TRACE(mode);
        Open(mode);
        // Down goes 0 → 1 → 4 → 5 and then wraps to 0.
        EXPECT_EQ(Walk(kDown, 4), (std::vector<int>{1, 4, 5, 0}));
        EXPECT_EQ(Walk(kUp, 4), (std::vector<int>{5, 4, 1, 0}));
        Frame();
        EXPECT_TRUE(DrawnAt(10, 128).empty());
        EXPECT_TRUE(DrawnAt(10, 186).empty());
        EXPECT_FALSE(Drew("点／１列", 420, 196));
    }
    for (int mode : {MODE_VS_COM, MODE_VS_2P}) {
        SCOPED_TRACE(mode);
        Open(mode);
        EXPECT_EQ(Walk(kDown, 6), (std::vector<int>{1, 2, 3, 4, 5, 0}));
        EXPECT_EQ(Walk(kUp, 6), (std::vector<int>{5, 4, 3, 2, 1, 0}));
        Frame();
        EXPECT_EQ(DrawnAt(10, 128), std::vector<int>{Handle(Menu().menuAdvRule)});
        EXPECT_EQ(DrawnAt(10, 186), std::vector<int>{Handle(Menu().menuOjama)});
    }
}

// A on any value row moves the cursor to row 4 (play start) with the move sound, without leaving
// the page.
TEST_F(RulesPage, AOnAValueRowJumpsToPlayStart) {
    for (int row : {0, 2, 3}) {
        Open(MODE_VS_COM);
        Menu().cursor = row;
        Press(kA);
        EXPECT_EQ(Menu().cursor, 4);
        EXPECT_FALSE(Menu().leaving);
        EXPECT_EQ(Plays(Handle(Menu().moveSound)), 1);
    }
}

// Held right changes the pattern at frames 1 and 12 and then every 3 frames, and stops at 6. A
// fresh press wraps 6 to 0, and a fresh left wraps 0 back to 6.
TEST_F(RulesPage, HeldRightStepsThePatternAndWrapsOnAFreshPress) {
    Open(MODE_ENDLESS);
    gameState.blockPattern = 0;
    std::vector<std::pair<int, int>> steps;  // count, pattern
    for (int count = 1; count <= 40; ++count) {
        const int before = gameState.blockPattern;
        Frame({kRight});
        if (gameState.blockPattern != before) steps.push_back({count, gameState.blockPattern});
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 1}, {12, 2}, {15, 3}, {18, 4}, {21, 5}, {24, 6}}));
    Press(kRight);
    EXPECT_EQ(gameState.blockPattern, 0);
    Press(kLeft);
    EXPECT_EQ(gameState.blockPattern, 6);
    Press(kLeft);
    EXPECT_EQ(gameState.blockPattern, 5);
}

TEST_F(RulesPage, MusicChoiceSkipsEmptyCustomSlots) {
    struct Case {
        // Custom slots 11 to 15 follow config[0] to config[4], and a -1 empties a slot. With {0,
        // 500, -1, 0, 0}, only slot 13 is skipped, so 12 goes right to 14.
        int config[5];
        int from, key, to;
    } cases[] = {
        // clang-format off
        {{-1, -1, -1, -1, -1}, 10, kRight, 16},
        {{-1, -1, -1, -1, -1}, 16, kLeft, 10},
        {{0, 500, -1, 0, 0}, 12, kRight, 14},
        {{0, 500, -1, 0, 0}, 14, kLeft, 12},
        {{0, 500, -1, 0, 0}, 16, kRight, 0},
        {{0, 500, -1, 0, 0}, 0, kLeft, 16},
        {{0, 500, -1, 0, 0}, 15, kRight, 16},
        {{0, 500, -1, 0, 0}, 11, kLeft, 10},
        // clang-format on
    };
    // Every case is a single step that lands on a choice, so each must play exactly one move
    // sound.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.key == kRight ? " right" : " left"));
        WriteBgmConfig(c.config);
        Open(MODE_ENDLESS);
        Menu().cursor = 1;
        gameState.bgmChoice = c.from;
        Press(c.key);
        EXPECT_EQ(gameState.bgmChoice, c.to);
        EXPECT_EQ(Plays(Handle(Menu().moveSound)), 1);
    }
    // Held, the ends do not wrap.
    Open(MODE_ENDLESS);
    Menu().cursor = 1;
    gameState.bgmChoice = 15;
    // From 15, holding right reaches 16 and stays there, unlike a fresh press, which wraps 16 to
    // 0.
    for (int i = 0; i < 30; ++i) Frame({kRight});
    EXPECT_EQ(gameState.bgmChoice, 16);
}

// Right adds 2 below 50, 5 from 50 up to 200, and 10 from 200 up to the cap of 500. Left goes back
// along the same grid, so 50 drops to 48 and 200 to 195. 10 is the floor, and a step that changes
// nothing plays no sound.
TEST_F(RulesPage, AttackPowerStepsDifferByDirection) {
    const struct {
        int now, right, left;
    } steps[] = {
        {10, 12, 10},    {12, 14, 10},    {48, 50, 46},    {50, 55, 48},    {55, 60, 50},
        {195, 200, 190}, {200, 210, 195}, {210, 220, 200}, {490, 500, 480}, {500, 500, 490},
    };
    Open(MODE_VS_COM);
    Menu().cursor = 3;
    for (const auto& s : steps) {
        for (int key : {kRight, kLeft}) {
            SCOPED_TRACE(std::to_string(s.now) + (key == kRight ? " right" : " left"));
            gameState.attackUnit = s.now;
            Press(key);
            const int expected = key == kRight ? s.right : s.left;
            EXPECT_EQ(gameState.attackUnit, expected);
            EXPECT_EQ(Plays(Handle(Menu().moveSound)), expected != s.now ? 1 : 0);
        }
    }
}

TEST_F(RulesPage, AbilitiesSwitchOnRightAndOffLeft) {
    Open(MODE_VS_2P);
    Menu().cursor = 2;
    gameState.abilitiesOn = false;
    // Left while already off plays no sound.
    Press(kLeft);
    EXPECT_EQ(Plays(Handle(Menu().moveSound)), 0);
    Press(kRight);
    EXPECT_TRUE(gameState.abilitiesOn);
    EXPECT_EQ(Plays(Handle(Menu().moveSound)), 1);
    Frame();
    // Only the low 16 bits of the colour codes are compared. The choice at x 440 must be yellow
    // and every other text on y 138 white.
    const unsigned yellow = MakeColorCode(255, 255, 0) & 0xFFFF;
    for (const kit::LogEntry& e : kit_test::Log()) {
        if (e.op != "DrawText" || e.y != 138) continue;
        EXPECT_EQ(e.color, e.x == 440 ? yellow : MakeColorCode(255, 255, 255) & 0xFFFF) << e.x;
    }
    Press(kLeft);
    EXPECT_FALSE(gameState.abilitiesOn);
}

// The shown value is the unit times ten, right-aligned so that its last digit is at x 378, with 16
// pixels per digit. For example, 85 gives 850 at 346, 362 and 378, and nothing is drawn at 314 or
// 330.
TEST_F(RulesPage, ValueColumnShowsTheUnitTimesTen) {
    Open(MODE_VS_COM);
    const struct {
        int unit;
        std::vector<std::pair<int, int>> digits;  // x, digit
    } cases[] = {
        {100, {{330, 1}, {346, 0}, {362, 0}, {378, 0}}},
        {10, {{346, 1}, {362, 0}, {378, 0}}},
        {500, {{330, 5}, {346, 0}, {362, 0}, {378, 0}}},
        {85, {{346, 8}, {362, 5}, {378, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        gameState.attackUnit = c.unit;
        Frame();
        std::vector<std::pair<int, int>> drawn;
        for (int x = 314; x <= 378; x += 16) {
            for (int h : DrawnAt(x, 194))
                for (int d = 0; d < 10; ++d)
                    if (h == Digit(d)) drawn.push_back({x, d});
        }
        EXPECT_EQ(drawn, c.digits);
        EXPECT_TRUE(Drew("点／１列", 420, 196));
    }
}

TEST_F(RulesPage, MusicAndPatternTexts) {
    Open(MODE_ENDLESS);
    Menu().cursor = 1;
    gameState.bgmChoice = 16;
    Frame();
    // Choice 16 shows its number as the digits 9 and 9, and 99 on the help line.
    EXPECT_TRUE(Drew("BGMなし", 330, 80));
    EXPECT_EQ(DrawnAt(430, 78), std::vector<int>{Digit(9)});
    EXPECT_EQ(DrawnAt(446, 78), std::vector<int>{Digit(9)});
    EXPECT_TRUE(Drew("ＢＧＭナンバー 99：", 20, 400));
    EXPECT_TRUE(Drew("ＢＧＭなし", 220, 400));
    gameState.bgmChoice = 7;
    Frame();
    EXPECT_TRUE(Drew("Ｎｏ．", 330, 80));
    EXPECT_TRUE(Drew("ＢＧＭナンバー 07：", 20, 400));
    EXPECT_TRUE(Drew("ホラークのテーマ", 220, 400));
    gameState.bgmChoice = 12;
    Frame();
    EXPECT_TRUE(Drew("ＢＧＭナンバー 12：", 20, 400));

    Menu().cursor = 0;
    gameState.blockPattern = 0;
    Frame();
    // Pattern 0 draws no block preview. Pattern 3 draws its digit at 446 and five previews 28
    // pixels apart from x 480, each from column 2 of blockPreviews.
    EXPECT_TRUE(Drew("ランダム", 330, 22));
    EXPECT_TRUE(DrawnAt(480, 20).empty());
    EXPECT_TRUE(Drew("パターン 00：", 20, 400));
    gameState.blockPattern = 3;
    Frame();
    EXPECT_TRUE(Drew("パターン", 330, 22));
    EXPECT_TRUE(Drew("モジモジブロック", 160, 400));
    EXPECT_EQ(DrawnAt(446, 20), std::vector<int>{Digit(3)});
    for (int colour = 0; colour < 5; ++colour) {
        EXPECT_EQ(DrawnAt(480 + 28 * colour, 20), std::vector<int>{Handle(Menu().blockPreviews[colour][2])});
    }
}

TEST_F(RulesPage, ValuesOutsideTheTablesShowQuestionMarks) {
    Open(MODE_ENDLESS);
    // -1, 17 and 1000 all fall outside both tables: the names become question marks, and no digit
    // or preview is drawn.
    for (int value : {-1, 17, 1000}) {
        SCOPED_TRACE(value);
        gameState.blockPattern = value;
        gameState.bgmChoice = value;
        Menu().cursor = 0;
        Frame();
        EXPECT_TRUE(Drew("？？？？", 160, 400));
        EXPECT_TRUE(DrawnAt(480, 20).empty());
        EXPECT_TRUE(DrawnAt(430, 20).empty());
        Menu().cursor = 1;
        Frame();
        EXPECT_TRUE(Drew("？？？？", 220, 400));
        EXPECT_TRUE(DrawnAt(430, 78).empty());
        // A on such a choice plays only the rensa sound, since PlaySoundHandle is counted exactly
        // once.
        Press(kA);  // the preview of an unknown choice plays nothing
        EXPECT_EQ(Plays(Handle(Menu().rensaSound)), 1);
        EXPECT_EQ(Count("PlaySoundHandle"), 1);
    }
}

TEST_F(RulesPage, PreviewPlaysTheChosenTrackAndBackRestartsTheMenuMusic) {
    Open(MODE_ENDLESS);
    C_Menu& m = Menu();
    const int menuMusic = Handle(m.menuMusic);
    Menu().cursor = 1;
    // Choice 3 plays music[2], so choice n uses music[n - 1]. Before it plays, the menu music
    // stops, and each of music[0] to music[14] is stopped twice, while music[15] is never stopped.
    gameState.bgmChoice = 3;
    Press(kA);
    EXPECT_EQ(Stops(menuMusic), 1);
    EXPECT_EQ(Plays(Handle(m.music[2])), 1);
    EXPECT_EQ(IsSoundHandlePlaying(Handle(m.music[2])), 1);
    EXPECT_EQ(IsSoundHandlePlaying(menuMusic), 0);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Stops(Handle(m.music[i])), 2) << i;
    EXPECT_EQ(Stops(Handle(m.music[15])), 0);
    for (const kit::LogEntry& e : kit_test::Log()) {
        if (e.op == "PlaySoundHandle" && e.handle == Handle(m.music[2])) {
            EXPECT_EQ(e.a, 3);
        }
    }

    // Choice 0 while a track plays brings the menu music back.
    gameState.bgmChoice = 0;
    // Choice 0 while a track plays stops that track and plays the menu music again.
    Press(kA);
    EXPECT_EQ(IsSoundHandlePlaying(Handle(m.music[2])), 0);
    EXPECT_EQ(Plays(menuMusic), 1);
    // Choice 16 silences the menu.
    gameState.bgmChoice = 16;
    Press(kA);
    EXPECT_EQ(IsSoundHandlePlaying(menuMusic), 0);
    EXPECT_EQ(Count("PlaySoundHandle"), 1);  // only the confirm sound

    // Back restarts the menu music from its start and stops every track.
    Press(kB);
    // B leads back to the one-player page after the fade-out, where the menu music plays again and
    // each of the 16 tracks is stopped once.
    FadeOut();
    EXPECT_EQ(Menu().page, MENU_PAGE_ONE_PLAYER);
    EXPECT_EQ(Plays(menuMusic), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Stops(Handle(m.music[i])), 1) << i;
}

// The chosen track keeps playing through the 50 frames before the scene changes. On the 51st frame
// the scene becomes the character select, and the menu music is not restarted.
TEST_F(RulesPage, PlayStartKeepsThePreviewPlayingIntoTheCharacterSelect) {
    Open(MODE_VS_COM);
    C_Menu& m = Menu();
    Menu().cursor = 1;
    gameState.bgmChoice = 9;
    Press(kA);
    const int track = Handle(m.music[8]);
    Menu().cursor = 4;
    Press(kA);
    EXPECT_EQ(Plays(Handle(m.rensaSound)), 1);
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(loop->sceneId, SCENE_MENU);
    EXPECT_EQ(IsSoundHandlePlaying(track), 1);
    Frame();
    EXPECT_EQ(loop->sceneId, SCENE_CHARA_SELECT);
    EXPECT_EQ(Plays(Handle(m.menuMusic)), 0);
}

TEST_F(RulesPage, BackLeadsToTheModePageAndBChangesTheValueFirst) {
    const struct {
        int mode, page;
    } cases[] = {
        {MODE_SURVIVAL, MENU_PAGE_ONE_PLAYER}, {MODE_VS_2P, MENU_PAGE_TWO_PLAYER}, {MODE_VS_COM, MENU_PAGE_TWO_PLAYER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(c.mode);
        gameState.blockPattern = 2;
        Frame();
        // Right and B in the same frame: the pattern steps to 3 first, then the cursor goes to row
        // 5 and goBack is set.
        Frame({kRight, kB});
        EXPECT_EQ(gameState.blockPattern, 3);
        EXPECT_EQ(Menu().cursor, 5);
        EXPECT_TRUE(Menu().goBack);
        FadeOut();
        // The page gone back to depends on the mode: survival returns to the one-player page, and
        // both versus modes to the two-player page. playMode is left as it was.
        EXPECT_EQ(Menu().page, c.page);
        EXPECT_EQ(gameState.playMode, c.mode);
    }
}

}  // namespace
}  // namespace menu
