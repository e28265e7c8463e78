// A key pressed and let go between two frames still counts: zero-length taps
// on the real program. Each tap is sent once, and only once the screen is
// ready for it; a repeat would hide a tap that was lost.
#include <gtest/gtest.h>

#include "tests/e2e/Harness.h"
#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;

class Taps : public OneGameTest {};

TEST_F(Taps, AnEscTapOnTheLogoEndsTheProgramEveryTime) {
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, "tap-esc");
        ASSERT_FALSE(folder_.empty());
        const std::string errors = folder_ + "/stderr.txt";
        Game game(x_, folder_, errors);
        ASSERT_TRUE(game.WaitWindow()) << ReadAll(errors);
        // Keys count once the frame loop runs, which the first logo frame shows.
        ASSERT_TRUE(game.WaitFor([](const Screen& s) { return s.At(kLogoX, kLogoY).b > 0; }, kSlowMs));
        ASSERT_TRUE(game.Tap("Escape"));
        ASSERT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(errors);
    }
}

TEST_F(Taps, AStartTapOnTheTitleOpensTheMenu) {
    folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, "tap-start");
    ASSERT_FALSE(folder_.empty());
    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());
    // The logo gives way to the title by itself; start counts there once the
    // title is at full brightness, its lettering in its own colour.
    auto fullTitle = [](const Screen& s) { return Any(s, 100, 130, 440, 20, kTitleLettering, 2); };
    ASSERT_TRUE(game.WaitFor(fullTitle, 2 * kSlowMs)) << "the title at full brightness";
    ASSERT_TRUE(game.Tap("z"));
    EXPECT_TRUE(game.WaitFor(TopPage(0), kSlowMs)) << "the menu's top page";
    EXPECT_EQ(Quit(game), 0);
}

}  // namespace
