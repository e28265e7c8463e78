// The menu's records and options pages in the real program, played with real
// key presses: the frame-rate display, full screen and the erase of every
// record, judged by what the window shows and by the files left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "framework/SaveData.h"
#include "tests/e2e/Saves.h"
#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;

// The frame-rate overlay at the bottom right.
bool Overlay(const Screen& s) { return AnyWhite(s, 556, 458, 84, 22); }
// The light-yellow score of the endless table's best row, right-aligned at 625.
bool ScoreNearTheEdge(const Screen& s) { return Any(s, 610, 90, 17, 20, {255, 255, 127}, 40); }
bool ScoreFarFromTheEdge(const Screen& s) { return Any(s, 540, 90, 60, 20, {255, 255, 127}, 40); }

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string Bytes(const HiScoreRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }
std::string OptionLine(int fullscreen, int showFps, int level) {
    return std::to_string(fullscreen) + " " + std::to_string(showFps) + " " + std::to_string(level) + " " +
           std::to_string(OptionCheck(level)) + " \r\n";
}

class MenuPages : public e2e::OneGameTest {
protected:
    // A screen larger than the window, so full screen shows in the window's
    // size, and a window manager to carry the switch out.
    MenuPages() : OneGameTest(800, 600, true) {}
};

TEST_F(MenuPages, OptionsFrameRateFullScreenAndEraseThenTheRecordsShowItAndTheFilesKeepIt) {
    folder_ = e2e::CopyGameFolder(PLINOA_E2E_LOOSE, "menu-pages");
    ASSERT_FALSE(folder_.empty());
    HiScoreRecord seeded{};
    for (int i = 0; i < kRankRows; ++i) {
        seeded.endlessScore[i] = 1234567 - i;
        seeded.scoreAttackScore[i] = seeded.survivalScore[i] = 5000 - i;
        seeded.endlessFrames[i] = seeded.scoreAttackChain[i] = seeded.survivalWins[i] = 10 + i;
        for (auto& table : seeded.names) std::memcpy(table[i], "PLAYERONE ", kNameBytes);
    }
    seeded.lastRank = 3;
    WriteAll(folder_ + "/SaveData/HiScore.dat", Bytes(seeded));
    WriteAll(folder_ + "/SaveData/OptionData.dat", OptionLine(0, 1, 12));

    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(ReachMenu(game)) << "the menu's top page was not reached";

    // The records as they were: a seven-digit best score.
    ASSERT_TRUE(GoToRow(game, kTopPlates, 3));
    Screen s;
    ASSERT_TRUE(game.PressUntil("z", RecordsPage(0), TopPage(3), kSlowMs));
    ASSERT_TRUE(game.WaitFor(ScoreFarFromTheEdge, kSlowMs));
    ASSERT_TRUE(game.PressUntil("x", TopPage(0), RecordsPage(0), kSlowMs));

    // Top page, options item, options page.
    ASSERT_TRUE(GoToRow(game, kTopPlates, 2));
    ASSERT_TRUE(game.PressUntil("z", OptionsPage(0), TopPage(2), kSlowMs));
    ASSERT_TRUE(game.WaitFor(Overlay, kSlowMs)) << "the frame-rate overlay is on at first";

    // Frame-rate display off: the overlay's pixels are gone at once. A second
    // press would find the choice made.
    ASSERT_TRUE(GoToRow(game, kOptionsPlates, 2));
    auto noOverlay = [](const Screen& shot) { return OptionsPage(2)(shot) && !Overlay(shot); };
    ASSERT_TRUE(game.PressUntil("Right", noOverlay, Overlay));
    ASSERT_TRUE(game.WaitPictures(12, kSlowMs, &s));
    EXPECT_FALSE(Overlay(s));
    EXPECT_TRUE(Any(s, 500, 138, 100, 20, {255, 255, 0}, 40)) << "表示しない is highlighted";

    // Full screen on: the window covers the screen; off: back to its size,
    // and the page still draws with the images and fonts loaded before.
    ASSERT_TRUE(GoToRow(game, kOptionsPlates, 0));
    ASSERT_TRUE(PressUntilSize(game, "Left", 800, 600)) << "full screen";
    ASSERT_TRUE(PressUntilSize(game, "Right", 640, 480)) << "window";
    ASSERT_TRUE(game.WaitFor(
        [](const Screen& shot) {
            return OptionsPage(0)(shot) && Any(shot, 500, 22, 100, 20, {255, 255, 0}, 40);
        },
        kSlowMs))
        << "the options page after the switches, ウィンドウ highlighted";

    ASSERT_TRUE(EraseEveryRecord(game));

    // Back to the top page, then the records: the erased table.
    ASSERT_TRUE(game.PressUntil("x", TopPage(0), OptionsPage(4), kSlowMs));
    ASSERT_TRUE(GoToRow(game, kTopPlates, 3));
    ASSERT_TRUE(game.PressUntil("z", RecordsPage(0), TopPage(3), kSlowMs));
    ASSERT_TRUE(game.WaitFor(ScoreNearTheEdge, kSlowMs, &s));
    EXPECT_FALSE(ScoreFarFromTheEdge(s)) << "a one-digit 0 where seven digits stood";

    ASSERT_EQ(Quit(game), 0);
    EXPECT_EQ(ReadAll(folder_ + "/SaveData/HiScore.dat"), ErasedTables(3));
    EXPECT_EQ(ReadAll(folder_ + "/SaveData/OptionData.dat"), OptionLine(0, 0, 9));
}

}  // namespace
