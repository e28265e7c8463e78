// The one-player and two-player mode pages.
#include "tests/menu/MenuHarness.h"

namespace menu {
namespace {

// The pad count is set before StartMenu, so the menu starts with it; calling Open again restarts
// the menu with another count.
class ModePages : public MenuTest {
protected:
    void Open(int page, int pads) {
        kit_test::SetPadCount(pads);
        StartMenu();
        ShowPage(page);
    }
    // A on the item, then the whole fade-out.
    void Choose(int cursor) {
        // The cursor is written directly instead of stepped, so the A press is the only input
        // acting on the item.
        Menu().cursor = cursor;
        Press(kA);
        FadeOut();
    }
};

// Every case seeds attack unit 66 and both win counts 3; only survival moves them, to 100 and 0,
// and leaves abilities on.
TEST_F(ModePages, ChoicesWriteTheirModeAndLeadToTheRules) {
    struct Case {
        int page, cursor;
        int mode;
        bool abilities;
        int attackUnit;
        int wins;
    } cases[] = {
        {MENU_PAGE_ONE_PLAYER, 0, MODE_ENDLESS, false, 66, 3},
        {MENU_PAGE_ONE_PLAYER, 1, MODE_SCORE_ATTACK, false, 66, 3},
        {MENU_PAGE_ONE_PLAYER, 2, MODE_SURVIVAL, true, 100, 0},
        {MENU_PAGE_TWO_PLAYER, 0, MODE_VS_COM, false, 66, 3},  // abilities left as they were
        {MENU_PAGE_TWO_PLAYER, 1, MODE_VS_2P, false, 66, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page * 10 + c.cursor);
        Open(c.page, 1);
        gameState.abilitiesOn = c.page == MENU_PAGE_ONE_PLAYER;
        gameState.attackUnit = 66;
        gameState.winsP1 = gameState.winsP2 = 3;
        // One-player cases start with abilities on, so endless and score attack are seen switching
        // them off; two-player cases start off.
        if (c.page == MENU_PAGE_TWO_PLAYER) gameState.abilitiesOn = false;
        Choose(c.cursor);
        // Every choice lands on the rules page with its cursor back at 0.
        EXPECT_EQ(Menu().page, MENU_PAGE_RULES);
        EXPECT_EQ(Menu().cursor, 0);
        EXPECT_EQ(gameState.playMode, c.mode);
        EXPECT_EQ(gameState.abilitiesOn, c.abilities);
        EXPECT_EQ(gameState.attackUnit, c.attackUnit);
        EXPECT_EQ(gameState.winsP1, c.wins);
        EXPECT_EQ(gameState.winsP2, c.wins);
    }
}

// B from any item, or A on the back item, sets goBack and plays the decision sound once; the top
// page then shows with the mode kept.
TEST_F(ModePages, BackKeepsTheModeAndSwitchesAbilitiesOn) {
    struct Case {
        int page, backItem, key;
    } cases[] = {
        {MENU_PAGE_ONE_PLAYER, 3, kB},
        {MENU_PAGE_ONE_PLAYER, 3, kA},
        {MENU_PAGE_TWO_PLAYER, 2, kB},
        {MENU_PAGE_TWO_PLAYER, 2, kA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page * 100 + c.key);
        Open(c.page, 1);
        gameState.playMode = MODE_SCORE_ATTACK;
        gameState.abilitiesOn = false;
        // Only the A case needs the cursor on the back item; B is pressed wherever Open left it.
        if (c.key == kA) Menu().cursor = c.backItem;
        Press(c.key);
        // B moves the highlight to the back item for the fade-out.
        EXPECT_EQ(Menu().cursor, c.backItem);
        EXPECT_TRUE(Menu().goBack);
        EXPECT_EQ(Plays(Handle(Menu().decisionSound)), 1);
        FadeOut();
        EXPECT_EQ(Menu().page, MENU_PAGE_TOP);
        EXPECT_EQ(gameState.playMode, MODE_SCORE_ATTACK);
        EXPECT_TRUE(gameState.abilitiesOn);
    }
}

// With no pad, A on the VS 2P row does nothing, not even a confirm sound, and the refusal text
// appears on the next frame.
TEST_F(ModePages, VersusTwoPlayersNeedsAPad) {
    Open(MENU_PAGE_TWO_PLAYER, 0);
    Menu().cursor = 1;
    Press(kA);
    EXPECT_FALSE(Menu().leaving);
    EXPECT_EQ(Count("PlaySoundHandle"), 0);
    Frame();
    EXPECT_TRUE(Drew("ゲームパッドが１つ以上接続されていないと選択できません。", 20, 400));

    Open(MENU_PAGE_TWO_PLAYER, 1);
    Menu().cursor = 1;
    Frame();
    EXPECT_FALSE(Drew("ゲームパッドが１つ以上接続されていないと選択できません。", 20, 400));
    Press(kA);
    // With a pad, the choice plays the rensa sound rather than the decision sound.
    EXPECT_EQ(Plays(Handle(Menu().rensaSound)), 1);
    FadeOut();
    EXPECT_EQ(Menu().page, MENU_PAGE_RULES);
    EXPECT_EQ(gameState.playMode, MODE_VS_2P);
}

// Held up from item 0 wraps to the last item on count 1, repeats at 12 and 15, then stays at 0
// instead of wrapping again.
TEST_F(ModePages, HeldUpWrapsOnceThenStepsAndStays) {
    Open(MENU_PAGE_TWO_PLAYER, 1);
    std::vector<std::pair<int, int>> moves;  // count, cursor
    for (int count = 1; count <= 30; ++count) {
        const int before = Menu().cursor;
        Frame({kUp});
        if (Menu().cursor != before) moves.push_back({count, Menu().cursor});
    }
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 2}, {12, 1}, {15, 0}}));
}

TEST_F(ModePages, AChoiceKeepsItsItemWhenADirectionStepsInTheSameFrame) {
    Open(MENU_PAGE_ONE_PLAYER, 1);
    // A released frame first makes the next A fresh; the Down in its frame is dropped, so item 0
    // is chosen.
    Frame();
    Frame({kA, kDown});
    EXPECT_EQ(Menu().cursor, 0);
    FadeOut();
    EXPECT_EQ(gameState.playMode, MODE_ENDLESS);
}

// Items sit at y 12 plus 58 per row, x 30 when highlighted and 10 otherwise: row 2 at 128, row 3
// at 186.
TEST_F(ModePages, ItemsAndPanels) {
    Open(MENU_PAGE_ONE_PLAYER, 1);
    Menu().cursor = 2;
    Frame();
    EXPECT_EQ(DrawnAt(30, 128), std::vector<int>{Handle(Menu().menuSurvival)});
    EXPECT_EQ(DrawnAt(10, 186), std::vector<int>{Handle(Menu().menuBackB)});
    EXPECT_TRUE(Drew("ＣＯＭは勝つごとに強くなっていきます。", 20, 400));
    ShowPage(MENU_PAGE_TWO_PLAYER);
    Frame();
    EXPECT_EQ(DrawnAt(30, 12), std::vector<int>{Handle(Menu().menuVSCom)});
    EXPECT_EQ(DrawnAt(10, 128), std::vector<int>{Handle(Menu().menuBackR)});
    EXPECT_TRUE(Drew("相手の強さを自由に変えて対戦できます。", 20, 400));
}

}  // namespace
}  // namespace menu
