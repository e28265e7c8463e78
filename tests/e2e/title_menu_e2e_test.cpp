// The front door in the real program: the title's attract demo, start ending
// it, and the menu's pages from the top page to the character select, played
// with real key presses and judged by what the window shows.
#include <gtest/gtest.h>

#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;

// The board frames' edge beside each demo board.
bool DemoShown(const Screen& s) { return Near(s.At(17, 37), kFrame, 3) && Near(s.At(434, 37), kFrame, 3); }
bool IdleTitle(const Screen& s) { return ShowsTitle(s) && !Near(s.At(17, 37), kFrame, 40); }

class TitleAndMenu : public OneGameTest {};

TEST_F(TitleAndMenu, DemoThenStartThroughTheModePagesToTheCharacterSelect) {
    folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, "title-menu");
    ASSERT_FALSE(folder_.empty());
    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
    ASSERT_TRUE(game.PressUntil("z", ShowsTitle, ShowsLogo, kSlowMs)) << "the title";

    // Left alone, the title fades into its demo after about 15 s: two boards.
    Screen s;
    ASSERT_TRUE(game.WaitFor(DemoShown, 150000, &s)) << "the attract demo";
    EXPECT_FALSE(ShowsTitle(s));

    // Start ends the demo and brings the idle title back, not the menu.
    ASSERT_TRUE(game.PressUntil("z", IdleTitle, DemoShown, kSlowMs)) << "back to the idle title";
    ASSERT_TRUE(game.WaitFor(IdleTitle, kSlowMs, &s));
    EXPECT_EQ(LitRow(s, kTopPlates), -1);

    // Start again: the top page, then one player, endless and its rules page.
    ASSERT_TRUE(game.PressUntil("z", Page(kTopPlates, 0), IdleTitle, kSlowMs)) << "the top page";
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerPlates, 0), Page(kTopPlates, 0), kSlowMs)) << "one player";
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerRulesPlates, 0), Page(kOnePlayerPlates, 0), kSlowMs))
        << "the rules page of endless, without the versus rows";

    // Down from the BGM row skips the versus rows to play start.
    ASSERT_TRUE(GoToRow(game, kOnePlayerRulesPlates, 4));
    ASSERT_TRUE(game.PressUntil("z", CharaSelectShown, Page(kOnePlayerRulesPlates, 4), kSlowMs))
        << "the character select";
    EXPECT_EQ(Quit(game), 0);
}

}  // namespace
