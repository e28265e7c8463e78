// The top page and the debug list.
#include "tests/menu/MenuHarness.h"

namespace menu {
namespace {

class TopPage : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StartMenu();
        FadeIn();
    }
    int MoveSounds() { return Plays(Handle(Menu().moveSound)); }
};

// Forty frames of held DOWN step the cursor from item 0 through 1, 3, 4 and 5. Item 2 is never
// landed on, and at item 5 the repeats stop instead of wrapping, so exactly four move sounds play.
TEST_F(TopPage, CursorSkipsTheHiddenItemAndWrapsOnFreshPressesOnly) {
    std::vector<int> visited;
    int sounds = 0;
    for (int count = 1; count <= 40; ++count) {
        const int before = Menu().cursor;
        Frame({kDown});
        sounds += MoveSounds();
        if (Menu().cursor != before) visited.push_back(Menu().cursor);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(sounds, 4);
    // Only a fresh press wraps: DOWN at item 5 goes to 0, and UP at item 0 goes to 5 with one move
    // sound.
    Press(kDown);
    EXPECT_EQ(Menu().cursor, 0);
    Press(kUp);
    EXPECT_EQ(Menu().cursor, 5);
    EXPECT_EQ(MoveSounds(), 1);
    Press(kUp);
    Press(kUp);
    EXPECT_EQ(Menu().cursor, 3);
    // Going up, item 3 steps straight to item 1, skipping the hidden item from this side too.
    Press(kUp);
    EXPECT_EQ(Menu().cursor, 1);
    // Held on at the first item, the repeats never wrap.
    Press(kUp);
    EXPECT_EQ(Menu().cursor, 0);
    for (int i = 0; i < 30; ++i) Frame({kUp});
    EXPECT_EQ(Menu().cursor, 0);
}

// Choosing an item with A sets leaving and plays the rensa sound. The page is still the top page
// 50 frames later and switches on the next frame, with the cursor back at 0 and both leaving and
// goBack cleared.
TEST_F(TopPage, EachItemLeadsWhereItSays) {
    struct Case {
        int cursor;
        int page;     // page at the fade end, or -1
        int sceneId;  // scene id written, or SCENE_MENU
    } cases[] = {
        {0, MENU_PAGE_ONE_PLAYER, SCENE_MENU},
        {1, MENU_PAGE_TWO_PLAYER, SCENE_MENU},
        {3, MENU_PAGE_OPTIONS, SCENE_MENU},
        {4, MENU_PAGE_RECORDS, SCENE_MENU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        // Each case restarts and fades in the menu, so no case inherits the previous case's page
        // or cursor.
        StartMenu();
        FadeIn();
        // These values differ from what the options item writes (0 and -1), so the final checks
        // show whether the choice reset them.
        gameState.bgmChoice = 9;
        Menu().eraseState = 7;
        Menu().cursor = c.cursor;
        Frame({kA});
        EXPECT_TRUE(Menu().leaving);
        EXPECT_EQ(Plays(Handle(Menu().rensaSound)), 1);
        // Fifty quiet frames leave the top page in place, and the 51st frame after the A frame
        // makes the switch.
        for (int i = 0; i < 50; ++i) Frame();
        EXPECT_EQ(Menu().page, MENU_PAGE_TOP);
        Frame();
        EXPECT_EQ(Menu().page, c.page);
        EXPECT_EQ(Menu().cursor, 0);
        EXPECT_FALSE(Menu().leaving);
        EXPECT_FALSE(Menu().goBack);
        // Only the options item resets the music test and the erase.
        EXPECT_EQ(gameState.bgmChoice, c.page == MENU_PAGE_OPTIONS ? 0 : 9);
        EXPECT_EQ(Menu().eraseState, c.page == MENU_PAGE_OPTIONS ? -1 : 7);
    }
}

// The exit item keeps the scene on SCENE_MENU through the 50 fade frames. The next RunFrame
// returns false and leaves SCENE_EXIT, so it is called directly to check that result.
TEST_F(TopPage, ExitItemEndsTheProgramAfterTheFade) {
    Menu().cursor = 5;
    Frame({kA});
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(loop->sceneId, SCENE_MENU);
    kit_test::ClearKeys();
    EXPECT_FALSE(loop->RunFrame());
    EXPECT_EQ(loop->sceneId, SCENE_EXIT);
}

// With A and B in the same frame, B wins: goBack is set and the cursor stays put, yet both the
// rensa and the decision sound play once, and 52 frames later the scene is the title.
TEST_F(TopPage, BackGoesToTheTitleAndWinsOverA) {
    Menu().cursor = 4;
    Frame({kA, kB});
    EXPECT_TRUE(Menu().goBack);
    EXPECT_EQ(Menu().cursor, 4);
    EXPECT_EQ(Plays(Handle(Menu().rensaSound)), 1);
    EXPECT_EQ(Plays(Handle(Menu().decisionSound)), 1);
    for (int i = 0; i < 52; ++i) Frame();
    EXPECT_EQ(loop->sceneId, SCENE_TITLE);
}

TEST_F(TopPage, AChoiceKeepsItsItemWhenADirectionStepsInTheSameFrame) {
    // Records with a fresh DOWN would have become the exit item.
    Menu().cursor = 4;
    // The A in this frame fixes the item before the fresh DOWN can move it, so no move sound
    // plays, and the DOWN held through the fade does not move it either.
    Frame({kA, kDown});
    EXPECT_EQ(Menu().cursor, 4);
    EXPECT_EQ(MoveSounds(), 0);
    for (int i = 0; i < 51; ++i) Frame({kDown});
    EXPECT_EQ(Menu().page, MENU_PAGE_RECORDS);
    EXPECT_EQ(loop->sceneId, SCENE_MENU);
}

TEST_F(TopPage, NothingReactsWhileFadingIn) {
    StartMenu();
    // Twenty-five alternating A and B presses during the fade-in neither start leaving nor move
    // the cursor.
    for (int i = 0; i < 25; ++i) Press(i % 2 ? kA : kB);  // 50 frames
    EXPECT_FALSE(Menu().leaving);
    EXPECT_EQ(Menu().cursor, 0);
}

// For each visible item, the panel line is drawn at (20, 380), and the item's own picture is the
// only graphic drawn at x 30.
TEST_F(TopPage, PanelTextFollowsTheCursor) {
    const std::pair<int, const char*> lines[] = {
        {0, "１人でプレイするモードです。"},
        {1, "２人で対戦するモードです。"},
        {3, "ゲームの設定を変えることができます。"},
        {4, "プレイした記録を見ることができます。"},
        {5, "ゲームを終了します。"},
    };
    for (const auto& [cursor, text] : lines) {
        Menu().cursor = cursor;
        Frame();
        EXPECT_TRUE(Drew(text, 20, 380)) << cursor;
        // The highlighted item stands out at x 30.
        const int row = cursor < 2 ? cursor : cursor - 1;
        const std::shared_ptr<C_Image> items[] = {Menu().menu1PPlay, Menu().menu2PPlay, Menu().menuOption,
                                                  Menu().menuRecord, Menu().menuExit};
        EXPECT_EQ(DrawnAt(30, 12 + 58 * row), std::vector<int>{Handle(items[row])});
    }
}

// Setting page 8 and running one frame reaches the debug page, which SetUp asserts before any case
// runs.
class DebugList : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StartMenu();
        Menu().page = 8;
        Frame();
        ASSERT_EQ(Menu().page, MENU_PAGE_DEBUG);
    }
};

TEST_F(DebugList, HeldDirectionsRepeatFasterAndUpWins) {
    std::vector<int> movedAt;
    // Sixteen frames of held DOWN move the cursor at frames 1, 10, 12 and 14, then 16: a first
    // step at once, a wait of nine frames, then a step every two frames. The debug list plays no
    // sound for any of them.
    for (int count = 1; count <= 16; ++count) {
        const int before = Menu().cursor;
        Frame({kDown});
        if (Menu().cursor != before) movedAt.push_back(count);
        EXPECT_EQ(Count("PlaySoundHandle"), 0);
    }
    EXPECT_EQ(movedAt, (std::vector<int>{1, 10, 12, 14, 16}));
    EXPECT_EQ(Menu().cursor, 5);
    // A frame with nothing held makes the next UP and DOWN both fresh, and UP wins, taking 5 to 4.
    Frame();
    Frame({kUp, kDown});
    EXPECT_EQ(Menu().cursor, 4);
    Frame();
    // From the last item, 6, a held DOWN wraps to 0 on its first frame, unlike the top page, and
    // then repeats to 1 and 2.
    Menu().cursor = 6;
    for (int i = 0; i < 12; ++i) Frame({kDown});
    EXPECT_EQ(Menu().cursor, 2);  // wrapped at count 1, stepped at 10 and 12
}

// A on each debug item switches the page within the press and resets the cursor to 0. The fade
// restarts from black, so the preset 100 reads 5. Only the top page turns the abilities on, only
// the options page clears the music choice, and no sound plays.
TEST_F(DebugList, AJumpsAtOnceWhateverTheBrightness) {
    struct Case {
        int cursor;
        int page;
    } cases[] = {
        {0, MENU_PAGE_TOP},   {1, MENU_PAGE_ONE_PLAYER}, {2, MENU_PAGE_TWO_PLAYER},
        {3, MENU_PAGE_RULES}, {4, MENU_PAGE_RECORDS},    {5, MENU_PAGE_OPTIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        Menu().page = MENU_PAGE_DEBUG;
        Menu().cursor = c.cursor;
        Menu().fadeLevel = 100;
        gameState.abilitiesOn = false;
        gameState.bgmChoice = 4;
        Press(kA);
        EXPECT_EQ(Menu().page, c.page);
        EXPECT_EQ(Menu().cursor, 0);
        EXPECT_EQ(Menu().fadeLevel, 5);  // faded in from black
        EXPECT_EQ(gameState.abilitiesOn, c.page == MENU_PAGE_TOP);
        EXPECT_EQ(gameState.bgmChoice, c.page == MENU_PAGE_OPTIONS ? 0 : 4);
        EXPECT_EQ(Count("PlaySoundHandle"), 0);
    }
}

TEST_F(DebugList, LastItemAndBLeadToTheDebugScene) {
    for (int key : {kA, kB}) {
        SCOPED_TRACE(key);
        StartMenu();
        Menu().page = MENU_PAGE_DEBUG;
        // B leads to the debug scene from item 2 as well, so it needs no particular item, while A
        // needs the last item, 6.
        Menu().cursor = key == kA ? 6 : 2;
        Press(key);
        EXPECT_EQ(loop->sceneId, SCENE_DEBUG);
    }
}

TEST_F(DebugList, DrawsBothListsAndTheMenuLineInItsRawColour) {
    Frame();
    EXPECT_TRUE(Drew("シーン選択", 30, 30));
    EXPECT_TRUE(Drew("EXIT", 60, 280));
    EXPECT_TRUE(Drew("いりぐち", 200, 60));
    EXPECT_TRUE(Drew("EXIT", 200, 180));
    EXPECT_TRUE(Drew("◇", 170, 60));
    for (const kit::LogEntry& e : kit_test::Log()) {
        if (e.op != "DrawText") continue;
        // Colours are compared in their low 16 bits. The menu line's raw 0xFFFF00 keeps 0xFF00,
        // while every other text is the kit's white masked the same way.
        const unsigned expected = e.text == "メニュー" ? 0xFFFF00u & 0xFFFF : MakeColorCode(255, 255, 255) & 0xFFFF;
        // Only texts at x 60, the left list, are checked for colour.
        if (e.x == 60) {
            EXPECT_EQ(e.color, expected) << e.y;
        }
    }
    EXPECT_EQ(Count("DrawGraphic"), 36);  // the chequer, no panel
}

}  // namespace
}  // namespace menu
