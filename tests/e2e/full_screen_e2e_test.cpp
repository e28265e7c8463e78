// Full screen in the real program, with a window manager and without one (a
// bare X server, as a cabinet or a kiosk runs it): switched on and off on the
// options page, and started so from the option file. The window covers the
// screen and shows the whole picture, scaled with the aspect kept; back in a
// window it has the game's size and the whole picture again.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/e2e/Saves.h"
#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;

// A screen wider than the picture: 800 / 480 scales it by 5/3 to 1066.7 x 800,
// which leaves a black bar of 106.7 columns on either side.
constexpr int kScreenW = 1280, kScreenH = 800;
constexpr int kLeftBarEnd = 106, kRightBarStart = 1174;

struct Case {
    const char* name;
    bool windowManager;
    bool startInFullScreen;  // else switched on from the window
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The options page with the cursor on its first row, at the chosen pixels:
// the item column (top left), both screen modes with the chosen one
// highlighted (top right), the row's description (bottom left) and the
// frame-rate overlay (bottom right).
Check OptionsShown(bool fullScreen) {
    return [fullScreen](const Screen& s) {
        const Rgb yellow = {255, 255, 0};
        const int chosen = fullScreen ? 330 : 500, other = fullScreen ? 500 : 330;
        return OptionsPage(0)(s) && Any(s, chosen, 22, 100, 20, yellow, 40) &&
               !Any(s, other, 22, 100, 20, yellow, 40) && AnyWhite(s, other, 22, 100, 20) &&
               AnyWhite(s, 20, 380, 300, 20) && AnyWhite(s, 556, 458, 84, 22);
    };
}

bool Black(Rgb c) { return c.r <= 8 && c.g <= 8 && c.b <= 8; }

class FullScreen : public OneGameTest, public ::testing::WithParamInterface<Case> {
protected:
    FullScreen() : OneGameTest(kScreenW, kScreenH, GetParam().windowManager) {}
};

TEST_P(FullScreen, TheWholePictureOnTheWholeScreenThenInTheWindowAgain) {
    const Case& c = GetParam();
    folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, "full-screen");
    ASSERT_FALSE(folder_.empty());
    EarlierSaves saves;
    // The frame rate shown, the level as the game writes it.
    saves.options = std::to_string(c.startInFullScreen ? 1 : 0) + " 1 9 " + std::to_string(OptionCheck(9)) + " \r\n";
    saves.Write(folder_);

    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());
    game.ScaleShots(true);
    if (c.startInFullScreen) {
        ASSERT_TRUE(PressUntilSize(game, nullptr, kScreenW, kScreenH)) << "started full screen";
    }
    ASSERT_TRUE(ReachMenu(game)) << "the menu's top page was not reached";
    ASSERT_TRUE(GoToRow(game, kTopPlates, 2));
    ASSERT_TRUE(game.PressUntil("z", OptionsPage(0), TopPage(2), kSlowMs));
    if (!c.startInFullScreen) {
        ASSERT_TRUE(game.WaitFor(OptionsShown(false), kSlowMs)) << "the window before the switch";
        ASSERT_TRUE(PressUntilSize(game, "Left", kScreenW, kScreenH)) << "full screen";
    }

    // The picture scaled to the screen's height, centred between black bars.
    Screen whole;
    ASSERT_TRUE(game.WaitFor(OptionsShown(true), kSlowMs)) << "the whole picture in full screen";
    ASSERT_TRUE(game.ShotOf(game.Window(), whole));
    ASSERT_EQ(whole.w, kScreenW);
    ASSERT_EQ(whole.h, kScreenH);
    for (int y = 0; y < kScreenH; y += 8) {
        EXPECT_TRUE(Black(whole.At(kLeftBarEnd - 2, y)) && Black(whole.At(kRightBarStart + 2, y))) << "bars, row " << y;
        EXPECT_FALSE(Black(whole.At(kLeftBarEnd + 2, y)) || Black(whole.At(kRightBarStart - 2, y)))
            << "the picture's edges, row " << y;
    }

    // Back in a window: the game's size and the whole picture, unscaled.
    ASSERT_TRUE(PressUntilSize(game, "Right", 640, 480)) << "window";
    game.ScaleShots(false);
    EXPECT_TRUE(game.WaitFor(OptionsShown(false), kSlowMs)) << "the whole picture in the window";
    const std::optional<WindowGeometry> g = game.Geometry();
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->w, 640);
    EXPECT_EQ(g->h, 480);
    EXPECT_TRUE(g->x >= 0 && g->y >= 0 && g->x + g->w <= kScreenW && g->y + g->h <= kScreenH)
        << "on the screen at " << g->x << ", " << g->y;

    ASSERT_EQ(Quit(game), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, FullScreen,
                         ::testing::Values(Case{"BareServerSwitched", false, false},
                                           Case{"BareServerStarted", false, true},
                                           Case{"WindowManagerSwitched", true, false},
                                           Case{"WindowManagerStarted", true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
