// The menu's records and options pages in the real program, played with real
// key presses: the frame-rate display, full screen and the erase of every
// record, judged by what the window shows and by the files left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "framework/SaveData.h"
#include "tests/e2e/Harness.h"
#include "tools/genassets/AssetSet.h"

namespace {

using e2e::Game;
using e2e::Near;
using e2e::Rgb;
using e2e::Screen;

// A colour as the 16-bit screen shows it.
Rgb Shown(Rgb c) {
    auto widen = [](int v, int bits) {
        v >>= 8 - bits;
        return (v << (8 - bits)) | (v >> (2 * bits - 8));
    };
    return {widen(c.r, 5), widen(c.g, 6), widen(c.b, 5)};
}

// Long enough for fades and the erase's fuse in sanitizer builds on a busy
// machine, whose frames run several times slower.
constexpr int kSlowMs = 60000;

// Plate colours of the placeholder item images.
const Rgb kBlue = Shown({56, 104, 216}), kRed = Shown({208, 64, 64}), kYellow = Shown({200, 168, 32}),
          kGreen = Shown({56, 160, 72}), kGrey = Shown({112, 112, 128});
const Rgb kBoardFrame = Shown({144, 152, 216});  // the demo's field frame
const Rgb kLogo = Shown({genassets::kLogoBackdrop.r, genassets::kLogoBackdrop.g, genassets::kLogoBackdrop.b});

bool Any(const Screen& s, int x, int y, int w, int h, Rgb colour, int tolerance) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (Near(s.At(i, j), colour, tolerance)) return true;
    return false;
}
bool AnyWhite(const Screen& s, int x, int y, int w, int h) { return Any(s, x, y, w, h, {255, 255, 255}, 40); }
bool AnyPink(const Screen& s, int x, int y, int w, int h) { return Any(s, x, y, w, h, {255, 191, 191}, 30); }

// An item of the column at full brightness: at x 30 when highlighted, else 10.
int ItemProbeY(int row) { return 12 + 58 * row + 24; }
bool Lit(const Screen& s, int row, Rgb plate) {
    return Near(s.At(40, ItemProbeY(row)), plate, 12) && !Near(s.At(20, ItemProbeY(row)), plate, 12);
}
bool Unlit(const Screen& s, int row, Rgb plate) { return Near(s.At(20, ItemProbeY(row)), plate, 12); }

// The frame-rate overlay at the bottom right.
bool Overlay(const Screen& s) { return AnyWhite(s, 556, 458, 84, 22); }
// The light-yellow score of the endless table's best row, right-aligned at 625.
bool ScoreNearTheEdge(const Screen& s) { return Any(s, 610, 90, 17, 20, {255, 255, 127}, 40); }
bool ScoreFarFromTheEdge(const Screen& s) { return Any(s, 540, 90, 60, 20, {255, 255, 127}, 40); }

// The highlighted row of a column of these plates, or -1 while the column is
// not fully shown (a fade, another page).
int LitRow(const Screen& s, const std::vector<Rgb>& plates) {
    int lit = -1;
    for (int row = 0; row < int(plates.size()); ++row) {
        if (Lit(s, row, plates[size_t(row)])) {
            if (lit != -1) return -1;
            lit = row;
        } else if (!Unlit(s, row, plates[size_t(row)])) {
            return -1;
        }
    }
    return lit;
}

// Presses Down until the cursor stands on the row. A press the game missed,
// or one it took twice under load, costs one more round of the column.
bool GoToRow(Game& game, const std::vector<Rgb>& plates, int target) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastPress = start - std::chrono::seconds(1);
    Screen s;
    while (Clock::now() - start < std::chrono::milliseconds(kSlowMs)) {
        if (game.Shot(s)) {
            const int row = LitRow(s, plates);
            if (row == target) return true;
            if (row >= 0 && Clock::now() - lastPress > std::chrono::milliseconds(600)) {
                game.Press("Down", 60);
                lastPress = Clock::now();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

const std::vector<Rgb> kTopPlates = {kBlue, kRed, kYellow, kGreen, kGrey};
const std::vector<Rgb> kOptionsPlates(6, kYellow);
const std::vector<Rgb> kRecordsPlates(4, kBlue);

using Check = std::function<bool(const Screen&)>;
Check TopPage(int litRow) { return [litRow](const Screen& s) { return LitRow(s, kTopPlates) == litRow; }; }
Check OptionsPage(int litRow) { return [litRow](const Screen& s) { return LitRow(s, kOptionsPlates) == litRow; }; }
Check RecordsPage(int litRow) { return [litRow](const Screen& s) { return LitRow(s, kRecordsPlates) == litRow; }; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string Bytes(const HiScoreRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }
std::string OptionLine(int fullscreen, int showFps, int level) {
    return std::to_string(fullscreen) + " " + std::to_string(showFps) + " " + std::to_string(level) + " " +
           std::to_string(OptionCheck(level)) + " \r\n";
}

class MenuPages : public ::testing::Test {
protected:
    // A screen larger than the window, so full screen shows in the window's
    // size, and a window manager to carry the switch out.
    MenuPages() : x_(800, 600, true) {}
    void SetUp() override { ASSERT_TRUE(x_.Ok()) << "Xvfb or its window manager did not start"; }
    void TearDown() override {
        if (!folder_.empty()) e2e::Run({"rm", "-rf", folder_});
    }

    // From the logo through the title (its picture's lettering) to the menu's
    // top page; an attract demo that has begun meanwhile is ended by the same
    // key. Presses that land while the menu fades in count for nothing.
    static bool ReachMenu(Game& game) {
        auto logo = [](const Screen& s) { return Near(s.At(600, 100), kLogo, 3); };
        auto title = [](const Screen& s) { return Any(s, 100, 130, 440, 20, {255, 240, 160}, 30); };
        auto demo = [](const Screen& s) { return Near(s.At(17, 37), kBoardFrame, 24); };
        if (!game.WaitFor(logo, 30000)) return false;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto lastPress = start - std::chrono::seconds(10);
        Screen s;
        while (Clock::now() - start < std::chrono::milliseconds(kSlowMs)) {
            if (game.Shot(s)) {
                if (TopPage(0)(s)) return true;
                if ((logo(s) || title(s) || demo(s)) && Clock::now() - lastPress > std::chrono::seconds(2)) {
                    game.Press("z");
                    lastPress = Clock::now();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Esc until the program ends: a press as short as a slow frame can pass
    // unseen between two reads of the keyboard.
    static int Quit(Game& game) {
        int code = -1000;
        for (int i = 0; i < 10 && code == -1000; ++i) {
            game.Press("Escape");
            code = game.WaitExit(1500);
        }
        return code;
    }

    // Presses the key until the window has this size (and, covering the
    // screen, stands at its corner); a second press finds the choice made.
    static bool PressUntilSize(Game& game, const char* key, int w, int h) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto lastPress = start - std::chrono::seconds(2);
        int x = -1, y = -1, gw = 0, gh = 0;
        while (Clock::now() - start < std::chrono::milliseconds(kSlowMs)) {
            if (game.Geometry(x, y, gw, gh) && gw == w && gh == h && (w == 640 || (x == 0 && y == 0))) return true;
            if (Clock::now() - lastPress > std::chrono::milliseconds(1500)) {
                game.Press(key, 60);
                lastPress = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    e2e::Xserver x_;
    std::string folder_;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(game.Shot(s));
    EXPECT_FALSE(Overlay(s));
    EXPECT_TRUE(Any(s, 500, 138, 100, 20, {255, 255, 0}, 40)) << "表示しない is highlighted";

    // Full screen on: the window covers the screen; off: back to its size,
    // and the page still draws with the images and fonts loaded before.
    ASSERT_TRUE(GoToRow(game, kOptionsPlates, 0));
    ASSERT_TRUE(PressUntilSize(game, "Left", 800, 600)) << "full screen";
    ASSERT_TRUE(PressUntilSize(game, "Right", 640, 480)) << "window";
    ASSERT_TRUE(game.WaitFor(
        [](const Screen& shot) { return OptionsPage(0)(shot) && Any(shot, 500, 22, 100, 20, {255, 255, 0}, 40); },
        kSlowMs))
        << "the options page after the switches, ウィンドウ highlighted";

    // Erase every record: question, fuse, explosion, done, closed.
    ASSERT_TRUE(GoToRow(game, kOptionsPlates, 4));
    auto idle = [](const Screen& shot) {
        return OptionsPage(4)(shot) && AnyWhite(shot, 20, 400, 300, 20) && !AnyPink(shot, 0, 370, 640, 100);
    };
    auto asking = [](const Screen& shot) { return AnyPink(shot, 20, 440, 300, 20); };
    auto burning = [](const Screen& shot) { return AnyPink(shot, 20, 380, 200, 20) && !AnyPink(shot, 20, 440, 300, 20); };
    auto done = [](const Screen& shot) {
        return OptionsPage(4)(shot) && AnyWhite(shot, 20, 440, 300, 20) && !AnyPink(shot, 0, 370, 640, 100);
    };
    ASSERT_TRUE(game.PressUntil("z", asking, idle));
    ASSERT_TRUE(game.PressUntil("z", [&](const Screen& shot) { return burning(shot) || done(shot); }, asking));
    ASSERT_TRUE(game.WaitFor(done, kSlowMs)) << "the done message";
    ASSERT_TRUE(game.PressUntil("z", idle, done));

    // Back to the top page, then the records: the erased table.
    ASSERT_TRUE(game.PressUntil("x", TopPage(0), OptionsPage(4), kSlowMs));
    ASSERT_TRUE(GoToRow(game, kTopPlates, 3));
    ASSERT_TRUE(game.PressUntil("z", RecordsPage(0), TopPage(3), kSlowMs));
    ASSERT_TRUE(game.WaitFor(ScoreNearTheEdge, kSlowMs, &s));
    EXPECT_FALSE(ScoreFarFromTheEdge(s)) << "a one-digit 0 where seven digits stood";

    ASSERT_EQ(Quit(game), 0);
    HiScoreRecord reset{};
    for (auto& table : reset.names)
        for (auto& name : table) std::memcpy(name, "NO-NAME   ", kNameBytes);
    reset.lastRank = 3;
    EXPECT_EQ(ReadAll(folder_ + "/SaveData/HiScore.dat"), Bytes(reset));
    EXPECT_EQ(ReadAll(folder_ + "/SaveData/OptionData.dat"), OptionLine(0, 0, 9));
}

}  // namespace
