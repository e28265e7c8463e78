// The keyboard in the real program, as a player's keyboard sends it: to the
// window that has the focus, which nobody hands to the game by hand. The
// game's window has it when it first shows, and again once a message box is
// closed, on a bare X server as under a window manager.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

const std::string kLoadCaption = u8"ロードエラー", kGameTitle = u8"★プリノア★　Ver_1.52";

struct Case {
    const char* name;
    bool windowManager;
    bool loadErrorBox;  // a folder where the high-score file should be
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool Left(Clock::time_point start) { return Clock::now() - start < std::chrono::milliseconds(kSlowMs); }

class KeyboardFocus : public OneGameTest, public ::testing::WithParamInterface<Case> {
protected:
    // Room for a window manager's frame around the whole window, which a
    // screenshot needs.
    KeyboardFocus() : OneGameTest(1024, 768, GetParam().windowManager) {}

    // A key pressed and let go through the X server's test keyboard, to
    // whatever window has the focus.
    bool Key(const std::string& key) { return Xdo(x_, {"key", "--delay", "0", key}) == 0; }

    // The window that has the focus, as xdotool names windows; "" for none.
    std::string Focus() {
        std::string out;
        if (Xdo(x_, {"getwindowfocus"}, &out) != 0) return "";
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    bool WaitFocus(const std::string& window) {
        for (const auto start = Clock::now(); Left(start); usleep(50000))
            if (Focus() == window) return true;
        return false;
    }

    // The game's window, found by its title (a window made anew is found
    // again), shows the logo or the title after it.
    bool WaitLogoOrTitle(Game& game) {
        for (const auto start = Clock::now(); Left(start); usleep(20000)) {
            Screen s;
            const std::string window = game.WaitWindowTitled(kGameTitle, kSlowMs);
            if (!window.empty() && game.ShotOf(window, s) && s.w == 640 && s.h == 480 &&
                (ShowsLogo(s) || ShowsTitle(s)))
                return true;
        }
        return false;
    }
};

TEST_P(KeyboardFocus, TheKeysReachTheGameWithNoWindowFocusedByHand) {
    const Case& c = GetParam();
    folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, "focus");
    ASSERT_FALSE(folder_.empty());
    if (c.loadErrorBox) {
        ASSERT_EQ(mkdir((folder_ + "/SaveData/HiScore.dat").c_str(), 0755), 0);
    }
    const std::string errors = folder_ + "/stderr.txt";
    // The pointer away from where the windows show, so that no focus that
    // follows the pointer hands them the keys.
    ASSERT_EQ(Xdo(x_, {"mousemove", "0", "0"}), 0);

    Game game(x_, folder_, errors);
    if (c.loadErrorBox) {
        const std::string box = game.WaitWindowTitled(kLoadCaption, kSlowMs);
        ASSERT_FALSE(box.empty()) << "no load-error box\n" << ReadAll(errors);
        ASSERT_TRUE(WaitFocus(box)) << "the box never had the keyboard; the focus: " << Focus();
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(game.WaitWindowGone(kLoadCaption, kSlowMs)) << "Return did not close the box";
    }
    ASSERT_TRUE(WaitLogoOrTitle(game)) << "no logo nor title\n" << ReadAll(errors);
    // One press: Esc ends the game at the logo and the title alike, and the
    // high-score file that could not be read is not written back.
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << "Esc did not reach the game's window; the focus: " << Focus() << "\n"
                                         << ReadAll(errors);
}

INSTANTIATE_TEST_SUITE_P(Servers, KeyboardFocus,
                         ::testing::Values(Case{"BareServerFirstShow", false, false},
                                           Case{"BareServerAfterTheLoadErrorBox", false, true},
                                           Case{"WindowManagerFirstShow", true, false},
                                           Case{"WindowManagerAfterTheLoadErrorBox", true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
