// The real program in a game folder of placeholder assets, played with real
// key presses and judged by what its window shows at chosen pixels.
#include "tests/e2e/Harness.h"
#include "tools/genassets/AssetSet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using e2e::Game;
using e2e::Near;
using e2e::Rgb;
using e2e::Screen;

// A plain spot of the logo picture, away from its lettering.
constexpr int kLogoX = 600, kLogoY = 100;
const Rgb kLogo = {genassets::kLogoBackdrop.r, genassets::kLogoBackdrop.g, genassets::kLogoBackdrop.b};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Ok()) << "Xvfb did not start";
        folder_ = e2e::CopyGameFolder(PLINOA_E2E_LOOSE, "loose");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { e2e::Run({"rm", "-rf", folder_}); }
    e2e::Xserver x_;
    std::string folder_;
};

TEST_F(Program, LogoFadesInShowsAndFadesOutOnA) {
    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());
    bool sawDimmer = false;
    Screen s;
    ASSERT_TRUE(game.WaitFor(
        [&](const Screen& shot) {
            Rgb c = shot.At(kLogoX, kLogoY);
            if (Near(c, kLogo)) return true;
            if (c.b < kLogo.b * 9 / 10) sawDimmer = true;
            return false;
        },
        5000, &s))
        << "logo never fully shown";
    EXPECT_TRUE(sawDimmer) << "the logo did not fade in";
    EXPECT_TRUE(Near(s.At(320, 20), kLogo));

    game.Press("z");  // cuts the logo short once it is fully shown
    EXPECT_TRUE(game.WaitFor([](const Screen& shot) { return shot.At(kLogoX, kLogoY).b < kLogo.b / 3; }, 3000))
        << "the logo did not fade out";
    game.Press("Escape");
    EXPECT_EQ(game.WaitExit(5000), 0);
}

TEST_F(Program, EscEndsWithZeroAndWritesTheKeyBindings) {
    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());
    // Keys count once the frame loop runs, which the first logo frame shows.
    ASSERT_TRUE(game.WaitFor([](const Screen& shot) { return shot.At(kLogoX, kLogoY).b > 0; }, 10000));
    game.Press("Escape");
    EXPECT_EQ(game.WaitExit(5000), 0);
    std::string keys = ReadAll(folder_ + "/SaveData/keyData.dat");
    EXPECT_EQ(keys.compare(0, 9, "8 8 200\r\n"), 0) << keys;
    ASSERT_GE(keys.size(), 14u);
    EXPECT_EQ(keys.substr(keys.size() - 14), "8192 8192 57\r\n");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\n'), 14);
}

}  // namespace
