// The real program in a game folder of placeholder assets, played with real
// key presses and judged by what its window shows at chosen pixels.
#include "kit/kit.h"
#include "tests/e2e/Harness.h"
#include "tests/e2e/Screens.h"
#include "tools/genassets/AssetSet.h"
#include "tools/genassets/Colours.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace e2e;

// Colours of the placeholder board panels.
const Rgb kFrameEdge = Of(genassets::kFrameEdge), kPanel = Of(genassets::kPanel);
const Rgb kFieldBack = Of(genassets::kFieldBack), kGaugeGreen = Of(genassets::kHpGreen);
// Within a fade step of full brightness.
constexpr int kFull = 3;

// Index 0..4 of the block colour shown at a cell's probe point, or -1.
int BlockColourAt(const Screen& s, int x, int y) {
    for (int c = 0; c < 5; ++c)
        if (Near(s.At(x + genassets::kBlockProbeX, y + genassets::kBlockProbeY), Of(genassets::kBlockColours[c])))
            return c;
    return -1;
}

int X0(int player) { return 417 * player - 397; }

// Whether the check holds before the window has shown that many new pictures:
// a limit in the game's frames, however slowly they run.
bool ThereWithin(Game& game, const std::function<bool(const Screen&)>& check, int pictures) {
    Screen s, last;
    int seen = -1;
    for (const auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kSlowMs);) {
        if (game.Shot(s)) {
            if (check(s)) return true;
            if (seen < 0 || s.rgb != last.rgb) {
                last = s;
                if (++seen >= pictures) return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
int CellY(int row) { return 111 + 26 * row; }

class Program : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_.Ok()) << "Xvfb did not start"; }
    void TearDown() override {
        for (const std::string& f : folders_) e2e::Run({"rm", "-rf", f});
    }
    std::string Folder(const char* prepared, const char* name) {
        std::string f = e2e::CopyGameFolder(prepared, name);
        if (!f.empty()) folders_.push_back(f);
        return f;
    }
    std::string Loose() { return Folder(PLINOA_E2E_LOOSE, "loose"); }
    std::string Packed() { return Folder(PLINOA_E2E_PACKED, "packed"); }

    // Keys count once the frame loop runs, which the first logo frame shows.
    static bool WaitLogo(Game& game) {
        return game.WaitFor([](const Screen& s) { return s.At(kLogoX, kLogoY).b > 0; }, kSlowMs);
    }

    // Waits, on the title, for its attract demo to fade in and returns a screen of
    // the demo's countdown: both boards as they were set up, before any move.
    static bool DemoBoards(Game& game, Screen& s) {
        auto full = [](const Screen& shot) { return Near(shot.At(X0(1) - 3, 37), kFrame, kFull); };
        // About 20 seconds of logo and idle title at full speed; sanitizer builds
        // on a busy machine run the frames several times slower.
        return game.WaitFor(full, 150000, &s);
    }

    // Through the menus into a free COM battle, until its boards have faded in,
    // and the screen then.
    static bool TwoBoards(Game& game, Screen& s) {
        if (!ReachMenu(game) || !TopPageToComBattle(game)) return false;
        return game.WaitFor([](const Screen& shot) { return Near(shot.At(X0(1) - 3, 37), kFrame, kFull); }, kSlowMs,
                            &s);
    }

    e2e::Xserver x_;
    std::vector<std::string> folders_;
};

TEST_F(Program, LogoFadesInShowsAndFadesOutOnA) {
    Game game(x_, Loose());
    ASSERT_TRUE(game.WaitWindow());
    bool sawDimmer = false;
    Screen s;
    ASSERT_TRUE(game.WaitFor(
        [&](const Screen& shot) {
            Rgb c = shot.At(kLogoX, kLogoY);
            if (Near(c, kLogo, kFull)) return true;
            if (c.b < kLogo.b * 9 / 10) sawDimmer = true;
            return false;
        },
        kSlowMs, &s))
        << "logo never fully shown";
    EXPECT_TRUE(sawDimmer) << "the logo did not fade in";
    EXPECT_TRUE(Near(s.At(320, 20), kLogo));

    ASSERT_TRUE(game.Tap("z"));  // cuts the logo short once it is fully shown
    EXPECT_TRUE(game.WaitFor([](const Screen& shot) { return shot.At(kLogoX, kLogoY).b < kLogo.b / 3; }, kSlowMs))
        << "the logo did not fade out";
    EXPECT_EQ(Quit(game), 0);
}

TEST_F(Program, EscEndsWithZeroAndWritesTheKeyBindings) {
    const std::string folder = Loose();
    Game game(x_, folder);
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(WaitLogo(game));
    EXPECT_EQ(Quit(game), 0);
    std::string keys = ReadAll(folder + "/SaveData/keyData.dat");
    EXPECT_EQ(keys.compare(0, 9, "8 8 200\r\n"), 0) << keys;
    ASSERT_GE(keys.size(), 14u);
    EXPECT_EQ(keys.substr(keys.size() - 14), "8192 8192 57\r\n");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\n'), 14);
}

TEST_F(Program, ALostDisplayEndsWithAMessageAndLeavesTheSaveFilesAsTheyWere) {
    const std::string folder = Loose();
    // What an earlier run saved.
    const std::string hiScore(576, '\x05'), keys = "8 8 200\r\n", options = "0 1 9 0 \r\n";
    std::ofstream(folder + "/SaveData/HiScore.dat", std::ios::binary) << hiScore;
    std::ofstream(folder + "/SaveData/keyData.dat", std::ios::binary) << keys;
    std::ofstream(folder + "/SaveData/OptionData.dat", std::ios::binary) << options;
    const std::string errors = folder + "/stderr.txt";
    Game game(x_, folder, errors);
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(WaitLogo(game));
    x_.Stop();
    EXPECT_EQ(game.WaitExit(kSlowMs), kDisplayLostExitCode) << ReadAll(errors);
    EXPECT_NE(ReadAll(errors).find("the connection to the display was lost"), std::string::npos) << ReadAll(errors);
    EXPECT_EQ(ReadAll(folder + "/SaveData/HiScore.dat"), hiScore);
    EXPECT_EQ(ReadAll(folder + "/SaveData/keyData.dat"), keys);
    EXPECT_EQ(ReadAll(folder + "/SaveData/OptionData.dat"), options);
}

TEST_F(Program, AttractDemoShowsBothBoardsWithStacksNextQueueAndGauges) {
    Game game(x_, Loose());
    ASSERT_TRUE(game.WaitWindow());
    Screen s;
    ASSERT_TRUE(DemoBoards(game, s)) << "the title's demo did not show";

    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE("player " + std::to_string(p));
        const int x0 = X0(p);
        // Panels where the board layout puts them.
        EXPECT_TRUE(Near(s.At(x0 - 5, 35), kFrameEdge)) << "field frame corner";
        EXPECT_TRUE(Near(s.At(x0 - 3, 37), kFrame)) << "field frame";
        EXPECT_TRUE(Near(s.At(x0 + 184, 37), kFrame)) << "field frame, right";
        EXPECT_TRUE(Near(s.At(x0 - 3, 477), kFrame)) << "field frame, bottom";
        EXPECT_TRUE(Near(s.At(x0 - 5, 0), kFrame)) << "score panel corner";
        EXPECT_TRUE(Near(s.At(x0 + 40, 17), kPanel)) << "score panel";
        EXPECT_TRUE(Near(s.At(144 * p + 71, 35), kFrameEdge)) << "NEXT frame corner";
        EXPECT_TRUE(Near(s.At(144 * p + 73, 37), kFrame)) << "NEXT frame";
        EXPECT_TRUE(Near(s.At(112 * p + 103, 205), kFrameEdge)) << "face frame corner";
        EXPECT_TRUE(Near(s.At(112 * p + 153, 371), kGaugeGreen)) << "hit-point gauge";
        // Rows 0 to 8 start empty; column 1 is clear of the guide bar at the cursor.
        for (int r = 0; r <= 8; ++r) EXPECT_TRUE(Near(s.At(x0 + 26 + 13, CellY(r) + 13), kFieldBack)) << "row " << r;

        // Both boards start from one seed: the same stack, queue and waiting block.
        for (int c = 0; c < 7; ++c)
            for (int r = 9; r <= 13; ++r) {
                const int mine = BlockColourAt(s, x0 + 26 * c, CellY(r));
                EXPECT_NE(mine, -1) << "cell " << c << "," << r;
                if (p == 2) {
                    EXPECT_EQ(mine, BlockColourAt(s, X0(1) + 26 * c, CellY(r))) << "cell " << c << "," << r;
                }
            }
        for (int y : {55, 105, 155}) {
            const int next = BlockColourAt(s, 144 * p + 91, y);
            EXPECT_NE(next, -1) << "NEXT at y " << y;
            if (p == 2) {
                EXPECT_EQ(next, BlockColourAt(s, 144 + 91, y)) << "NEXT at y " << y;
            }
        }
        const int waiting = BlockColourAt(s, x0 + 78, 75);
        EXPECT_NE(waiting, -1) << "block at the cursor";
        if (p == 2) {
            EXPECT_EQ(waiting, BlockColourAt(s, X0(1) + 78, 75));
        }
    }
    EXPECT_EQ(Quit(game), 0);
}

TEST_F(Program, ALaunchedBlockLandsOnItsColumn) {
    Game game(x_, Loose());
    ASSERT_TRUE(game.WaitWindow());
    Screen s;
    ASSERT_TRUE(TwoBoards(game, s));
    // Launches count once the countdown is over. A launched block lands on the
    // first empty cell of column 3 above the starting stack, unless it completes
    // a group there and vanishes: then the next block in the queue tries again.
    bool landed = false;
    for (int attempt = 0; attempt < 30 && !landed; ++attempt) {
        // The next block waits at the cursor once the launcher has taken it.
        Screen before;
        ASSERT_TRUE(
            game.WaitFor([](const Screen& s) { return BlockColourAt(s, X0(1) + 78, 75) != -1; }, kSlowMs, &before))
            << "no block waits at the cursor";
        const int colour = BlockColourAt(before, X0(1) + 78, 75);
        int row = -1;  // the lowest empty cell: where the block comes to rest
        for (int r = 0; r <= 8; ++r)
            if (BlockColourAt(before, X0(1) + 78, CellY(r)) == -1) row = r;
        ASSERT_NE(row, -1);
        auto there = [&](const Screen& shot) { return BlockColourAt(shot, X0(1) + 78, CellY(row)) == colour; };
        ASSERT_TRUE(game.Tap("z"));
        // A block flies a row a frame. Still there a dozen pictures later: a
        // block only flying past has moved on.
        Screen after;
        landed = ThereWithin(game, there, 30) && game.WaitPictures(12, kSlowMs, &after) && there(after);
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(Quit(game), 0);
}

TEST_F(Program, ArchiveAndLooseFilesShowTheSamePixels) {
    // Points that depend neither on the random stack nor on the demo's random
    // characters: logo, panels, gauges, empty cells.
    std::vector<std::pair<int, int>> logoPoints = {{kLogoX, kLogoY}, {320, 20}, {150, 200}, {320, 300}};
    std::vector<std::pair<int, int>> boardPoints;
    for (int p = 1; p <= 2; ++p)
        for (auto pt : std::vector<std::pair<int, int>>{{X0(p) - 5, 35},
                                                        {X0(p) - 3, 37},
                                                        {X0(p) + 40, 17},
                                                        {144 * p + 73, 37},
                                                        {112 * p + 153, 371},
                                                        {X0(p) + 39, CellY(2) + 13}})
            boardPoints.push_back(pt);

    std::vector<Rgb> seen[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "loose files" : "archive");
        const std::string folder = run == 0 ? Loose() : Packed();
        ASSERT_FALSE(folder.empty());
        Game game(x_, folder);
        ASSERT_TRUE(game.WaitWindow());
        Screen logo, board;
        ASSERT_TRUE(
            game.WaitFor([](const Screen& sh) { return Near(sh.At(kLogoX, kLogoY), kLogo, kFull); }, kSlowMs, &logo));
        for (auto [x, y] : logoPoints) seen[run].push_back(logo.At(x, y));
        ASSERT_TRUE(DemoBoards(game, board));
        for (auto [x, y] : boardPoints) seen[run].push_back(board.At(x, y));
        EXPECT_EQ(Quit(game), 0);
    }
    ASSERT_EQ(seen[0].size(), seen[1].size());
    for (size_t i = 0; i < seen[0].size(); ++i) EXPECT_TRUE(Near(seen[0][i], seen[1][i], 0)) << "point " << i;
}

}  // namespace
