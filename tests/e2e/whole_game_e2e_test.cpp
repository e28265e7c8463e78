// The whole game from a player's seat, in the real program with real key
// presses: an endless game played until it is lost, the name typed on the
// game-over screen, the name on the records page, then a free COM battle
// through the character select to the result screen and back to the menu.
// Each screen is proved by pixels of what the window shows; the high-score
// file is judged on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "framework/SaveData.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/e2e/Harness.h"
#include "tests/e2e/Screens.h"
#include "tests/support/HeadlessKit.h"
#include "tools/genassets/Colours.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

const Rgb kWhite = {255, 255, 255};
// Placeholder colours: the face sheets' skin and ink.
const Rgb kSkin = Of(genassets::kFaceSkin), kInk = Of(genassets::kFaceInk);

int Since(Clock::time_point t) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A headless kit in this process, to draw texts as the game draws them.
class TextKit {
public:
    ~TextKit() {
        if (started_) support::EndHeadlessKit();
    }
    // The pixels that a text covers fully in the game's font face: where the
    // game draws that text, they show its main colour.
    const std::vector<std::pair<int, int>>& FullPixels(const std::string& text, int size) {
        const auto key = std::make_pair(text, size);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        std::vector<std::pair<int, int>>& full = cache_[key];
        if (!Start()) return full;
        const int font = CreateFontToHandle("ＭＳ ゴシック", size, 0, 18, -1, -1, 0, -1);
        SetDrawBrightness(255, 255, 255);
        ClearDrawTarget();
        DrawTextWithFont(0, 0, text.c_str(), MakeColorCode(255, 255, 255), font, 0, 0);
        for (int y = 0; y < size + 8; ++y)
            for (int x = 0; x < 640; ++x)
                if (kit_test::Pixel(x, y) == 0xFFFF) full.emplace_back(x, y);
        DeleteFontHandle(font);
        return full;
    }

private:
    bool Start() {
        if (!tried_) {
            tried_ = true;
            started_ = support::StartHeadlessKit();
        }
        return started_;
    }
    bool tried_ = false, started_ = false;
    std::map<std::pair<std::string, int>, std::vector<std::pair<int, int>>> cache_;
};
TextKit* textKit = nullptr;

// The text stands at (x, y) in its main colour: nine in ten of its fully
// covered pixels show that colour.
bool ShowsText(const Screen& s, int x, int y, const std::string& text, int size, Rgb colour) {
    const auto& full = textKit->FullPixels(text, size);
    if (full.empty()) return false;
    size_t hits = 0;
    for (const auto& p : full) hits += Near(s.At(x + p.first, y + p.second), Shown(colour), 24);
    return hits * 10 >= full.size() * 9;
}

// ---- The scenes after the menu.

bool GameOverEntry(const Screen& s) {
    return Near(s.At(600, 18), kTitleBar, 3) && Near(s.At(26 + 80, 96 + 40), kFace0, 3) &&
           ShowsText(s, 20, 280, "名前を入力してください。", 20, {255, 255, 0});
}
// The arrow of the game-over and result menus on item k.
Check ArrowOn(int k) {
    return [k](const Screen& s) { return ShowsText(s, 100, 331 + 28 * k, "→", 20, kWhite); };
}
bool ResultShown(const Screen& s) {
    return Near(s.At(600, 40), kTitleBar, 3) && ShowsText(s, 220, 280, "対戦時間", 20, kWhite);
}

// The name typed so far on the entry panel, at (100, 330) in light yellow:
// exactly these characters, nothing after them.
bool NameShown(const Screen& s, const std::string& name) {
    const Rgb yellow = {255, 255, 127};
    int end = 100;
    if (!name.empty()) {
        if (!ShowsText(s, 100, 330, name, 20, yellow)) return false;
        for (const auto& p : textKit->FullPixels(name, 20)) end = std::max(end, 100 + p.first + 1);
    }
    for (int y = 330; y < 352; ++y)
        for (int x = end + 3; x < 400; ++x)
            if (Near(s.At(x, y), Shown(yellow), 40)) return false;
    return true;
}

// The cell of the grid's first row (A to T) that blinks: the cursor's; -1
// when none or more than one blinked. The cursor's cell is hidden for half of
// every 30 frames: screens are taken until one cell has been seen hidden, at
// least a dozen of them.
int BlinkingCell(Game& game) {
    std::vector<bool> hidden(20, false);
    int shots = 0;
    bool any = false;
    const auto start = Clock::now();
    Screen s;
    while ((shots < 12 || !any) && Since(start) < kSlowMs) {
        if (!game.Shot(s) || !GameOverEntry(s)) continue;
        ++shots;
        for (int i = 0; i < 20; ++i)
            if (!ShowsText(s, 30 + 13 * i, 355, std::string(1, char('A' + i)), 16, kWhite))
                hidden[size_t(i)] = any = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int cell = -1;
    for (int i = 0; i < 20; ++i) {
        if (!hidden[size_t(i)]) continue;
        if (cell != -1) return -1;
        cell = i;
    }
    return cell;
}

// Right or Left until the grid's cursor stands on the cell, one tap a cell.
bool CursorTo(Game& game, int target) {
    for (int round = 0; round < 12; ++round) {
        const int cell = BlinkingCell(game);
        if (cell == target) return true;
        if (cell >= 0 && !game.Tap(cell < target ? "Right" : "Left")) return false;
    }
    return false;
}

// A on the cursor's cell until the name reads `next`, one character more than
// `before`; a character placed twice is taken back with B.
bool Place(Game& game, const std::string& before, const std::string& next) {
    const Check placed = [&](const Screen& s) { return GameOverEntry(s) && NameShown(s, next); };
    const Check unplaced = [&](const Screen& s) { return GameOverEntry(s) && NameShown(s, before); };
    const Check twice = [&](const Screen& s) {
        return GameOverEntry(s) && !NameShown(s, next) && ShowsText(s, 100, 330, next, 20, {255, 255, 127});
    };
    const auto start = Clock::now();
    Screen s;
    while (Since(start) < kSlowMs) {
        if (!game.WaitFor([&](const Screen& shot) { return placed(shot) || unplaced(shot) || twice(shot); },
                          kSlowMs - Since(start), &s))
            return false;
        if (placed(s)) return true;
        if (!game.PressUntil(unplaced(s) ? "z" : "x", placed, unplaced(s) ? unplaced : twice, kSlowMs - Since(start)))
            return false;
    }
    return false;
}

std::string NameInFile(const std::string& file, int table, int row) {
    const size_t at = offsetof(HiScoreRecord, names) + size_t((table * kRankRows + row) * kNameBytes);
    return file.size() == sizeof(HiScoreRecord) ? file.substr(at, 10) : "";
}
int32_t LastRankInFile(const std::string& file) {
    int32_t v = -1;
    if (file.size() == sizeof(HiScoreRecord)) std::memcpy(&v, file.data() + offsetof(HiScoreRecord, lastRank), 4);
    return v;
}

class WholeGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Ok()) << "Xvfb did not start";
        textKit = &texts_;
    }
    void TearDown() override {
        textKit = nullptr;
        if (!folder_.empty()) e2e::Run({"rm", "-rf", folder_});
    }
    TextKit texts_;
    e2e::Xserver x_;
    std::string folder_;
};

TEST_F(WholeGame, EndlessToTheRecordsThenAComBattleToTheResult) {
    folder_ = e2e::CopyGameFolder(PLINOA_E2E_LOOSE, "whole-game");
    ASSERT_FALSE(folder_.empty());
    const std::string hiScorePath = folder_ + "/SaveData/HiScore.dat";
    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());

    ASSERT_TRUE(ReachMenu(game)) << "the menu's top page";

    // One player, endless, the rules, play start, the first character.
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerPlates, 0), TopPage(0), kSlowMs));
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerRulesPlates, 0), Page(kOnePlayerPlates, 0), kSlowMs));
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerRulesPlates, 4), Page(kOnePlayerRulesPlates, 0)));
    ASSERT_TRUE(game.PressUntil("z", CharaSelectShown, Page(kOnePlayerRulesPlates, 4), kSlowMs))
        << "the character select";
    ASSERT_TRUE(game.PressUntil("z", PlayShown, CharaSelectShown, kSlowMs)) << "the endless game";

    // Lost by rising fast; start confirms the end.
    ASSERT_TRUE(PlayUntilLost(game, 180000)) << "the endless game did not end";
    ASSERT_TRUE(game.PressUntil("space", GameOverEntry, PlayShown, kSlowMs)) << "the game-over screen's entry";
    Screen s;
    ASSERT_TRUE(game.Shot(s));
    EXPECT_FALSE(ArrowOn(0)(s)) << "no menu during the entry";
    EXPECT_TRUE(ShowsText(s, 20, 250, "1位 ランクイン！", 20, {255, 255, 0}));

    // The name: A, one cell right, B, then start ends the entry.
    ASSERT_TRUE(game.WaitFor([](const Screen& shot) { return GameOverEntry(shot) && NameShown(shot, ""); }, kSlowMs));
    ASSERT_TRUE(Place(game, "", "A")) << "A placed";
    ASSERT_TRUE(CursorTo(game, 1)) << "the cursor on B";
    ASSERT_TRUE(Place(game, "A", "AB")) << "B placed";
    ASSERT_TRUE(game.PressUntil("space", ArrowOn(0), [](const Screen& shot) { return NameShown(shot, "AB"); }))
        << "the entry ended";
    std::string file = ReadAll(hiScorePath);
    EXPECT_EQ(NameInFile(file, 0, 0), "AB        ") << "written when the entry ended";
    EXPECT_EQ(LastRankInFile(file), 0);

    // "やめる": the menu's top page, then the records.
    for (int k = 1; k <= 3; ++k) ASSERT_TRUE(game.PressUntil("Down", ArrowOn(k), ArrowOn(k - 1))) << k;
    ASSERT_TRUE(game.PressUntil("z", TopPage(0), ArrowOn(3), kSlowMs)) << "back to the top page";
    ASSERT_TRUE(GoToRow(game, kTopPlates, 3));
    ASSERT_TRUE(game.PressUntil("z", RecordsPage(0), TopPage(3), kSlowMs)) << "the records page";
    ASSERT_TRUE(game.WaitFor(
        [](const Screen& shot) { return RecordsPage(0)(shot) && ShowsText(shot, 365, 93, "AB", 16, kWhite); }, kSlowMs,
        &s))
        << "the name in the endless table's first row";
    EXPECT_FALSE(ShowsText(s, 365, 93, "NO-NAME", 16, kWhite));
    EXPECT_TRUE(ShowsText(s, 365, 133, "NO-NAME", 16, kWhite)) << "the second row keeps no name";
    ASSERT_TRUE(game.PressUntil("x", TopPage(0), RecordsPage(0), kSlowMs));

    // Two players, versus the COM, the rules, play start, and A on every step
    // of the character select.
    ASSERT_TRUE(TopPageToComBattle(game)) << "the free COM battle";

    // The COM wins while the player rises fast; start confirms the end.
    ASSERT_TRUE(PlayUntilLost(game, 180000)) << "the COM battle did not end";
    ASSERT_TRUE(game.PressUntil("space", ResultShown, PlayShown, kSlowMs)) << "the result screen";
    ASSERT_TRUE(game.WaitFor([](const Screen& shot) { return ResultShown(shot) && ArrowOn(0)(shot); }, kSlowMs, &s));
    EXPECT_TRUE(ShowsText(s, 30, 28, "2P", 20, kWhite)) << "the COM's side won";
    EXPECT_FALSE(ShowsText(s, 30, 28, "1P", 20, kWhite));
    EXPECT_FALSE(ShowsText(s, 30, 28, "引き分け", 20, kWhite));
    EXPECT_TRUE(ShowsText(s, 60, 28, "シャノワール", 20, kWhite)) << "the COM's character";
    EXPECT_TRUE(ShowsText(s, 190, 28, "の勝利！", 20, kWhite));
    // The loser's face shows its closed eyes, the winner's its open ones.
    EXPECT_TRUE(Near(s.At(26 + 34, 144 + 39), kSkin, 6));
    EXPECT_TRUE(Near(s.At(346 + 34, 144 + 39), kInk, 6));

    // "やめる" leads to the menu's top page; Esc ends the program.
    for (int k = 1; k <= 3; ++k) ASSERT_TRUE(game.PressUntil("Down", ArrowOn(k), ArrowOn(k - 1))) << k;
    ASSERT_TRUE(game.PressUntil("z", TopPage(0), ArrowOn(3), kSlowMs)) << "the menu after the result";
    EXPECT_EQ(Quit(game), 0);
    file = ReadAll(hiScorePath);
    EXPECT_EQ(NameInFile(file, 0, 0), "AB        ");
    EXPECT_EQ(NameInFile(file, 0, 1), "NO-NAME   ");
    EXPECT_EQ(LastRankInFile(file), 0);
}

}  // namespace
