#pragma once
// What the end-to-end tests read off the window: colours of the placeholder
// set as the 16-bit screen shows them, the menu's item column, and the ways
// through the menus that every test takes.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/SaveData.h"
#include "tests/e2e/Harness.h"
#include "tools/genassets/Colours.h"

namespace e2e {

// Long enough for fades and loads in sanitizer builds on a busy machine, whose
// frames run several times slower; the waits end as soon as the screen shows.
inline constexpr int kSlowMs = 60000;
// A hold long enough to span several slow frames, for keys that act on their
// press alone (start, Esc), where holding on changes nothing. Single presses
// are taps; this is for a test that means the hold.
inline constexpr int kLongHoldMs = 400;

// A colour as the 16-bit screen shows it: 5, 6 and 5 bits widened back to 8.
inline Rgb Shown(Rgb c) {
    auto widen = [](int v, int bits) {
        v >>= 8 - bits;
        return (v << (8 - bits)) | (v >> (2 * bits - 8));
    };
    return {widen(c.r, 5), widen(c.g, 6), widen(c.b, 5)};
}
inline Rgb Of(genassets::Rgb c) { return Shown({c.r, c.g, c.b}); }

// Plate colours of the placeholder item images.
inline const Rgb kBlue = Of(genassets::kPlateBlue), kRed = Of(genassets::kPlateRed),
                 kYellow = Of(genassets::kPlateYellow), kGreen = Of(genassets::kPlateGreen),
                 kGrey = Of(genassets::kPlateGrey);
// A plain spot of the logo picture, away from its lettering.
constexpr int kLogoX = 600, kLogoY = 100;
inline const Rgb kLogo = Of(genassets::kLogoBackdrop);
// The placeholder board frame's colour.
inline const Rgb kFrame = Of(genassets::kFrame);
// The title picture's lettering.
inline const Rgb kTitleLettering = Of(genassets::kTitleLettering);
// The full-screen frames' title bar, and the first character's face sheets.
inline const Rgb kTitleBar = Of(genassets::kScreenTitleBar), kFace0 = Of(genassets::kFirstCharacterColour);

inline bool Any(const Screen& s, int x, int y, int w, int h, Rgb colour, int tolerance) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (Near(s.At(i, j), colour, tolerance)) return true;
    return false;
}
inline bool AnyWhite(const Screen& s, int x, int y, int w, int h) { return Any(s, x, y, w, h, {255, 255, 255}, 40); }

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An item of the column at full brightness: at x 30 when highlighted, else 10.
inline int ItemProbeY(int row) { return 12 + 58 * row + 24; }
inline bool Lit(const Screen& s, int row, Rgb plate) {
    return Near(s.At(40, ItemProbeY(row)), plate, 12) && !Near(s.At(20, ItemProbeY(row)), plate, 12);
}
inline bool Unlit(const Screen& s, int row, Rgb plate) { return Near(s.At(20, ItemProbeY(row)), plate, 12); }

// The highlighted row of a column of these plates, or -1 while the column is
// not fully shown (a fade, another page). An empty colour {-1} marks a row
// that shows no item.
inline int LitRow(const Screen& s, const std::vector<Rgb>& plates) {
    int lit = -1;
    for (int row = 0; row < int(plates.size()); ++row) {
        const Rgb plate = plates[size_t(row)];
        if (plate.r < 0) {
            if (Near(s.At(20, ItemProbeY(row)), plates[0], 12)) return -1;
            continue;
        }
        if (Lit(s, row, plate)) {
            if (lit != -1) return -1;
            lit = row;
        } else if (!Unlit(s, row, plate)) {
            return -1;
        }
    }
    return lit;
}

inline const Rgb kNoItem = {-1, -1, -1};
inline const std::vector<Rgb> kTopPlates = {kBlue, kRed, kYellow, kGreen, kGrey};
inline const std::vector<Rgb> kOnePlayerPlates = {kBlue, kBlue, kBlue, kBlue};
// Versus 2P is greyed out: the end-to-end tests have no gamepad.
inline const std::vector<Rgb> kTwoPlayerPlates = {kRed, kGrey, kRed};
inline const std::vector<Rgb> kOnePlayerRulesPlates = {kBlue, kBlue, kNoItem, kNoItem, kRed, kBlue};
inline const std::vector<Rgb> kVersusRulesPlates = {kBlue, kBlue, kBlue, kBlue, kRed, kBlue};
inline const std::vector<Rgb> kRecordsPlates(4, kBlue);

using Check = std::function<bool(const Screen&)>;
inline Check Page(const std::vector<Rgb>& plates, int litRow) {
    return [plates, litRow](const Screen& s) { return LitRow(s, plates) == litRow; };
}
inline Check TopPage(int litRow) { return Page(kTopPlates, litRow); }
inline Check RecordsPage(int litRow) { return Page(kRecordsPlates, litRow); }

// Taps Down until the cursor stands on the row, one row at a time: each tap
// is seen once, and one that met a frame taking no input goes again.
inline bool GoToRow(Game& game, const std::vector<Rgb>& plates, int target) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto left = [&] {
        return kSlowMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    Screen s;
    while (left() > 0) {
        if (!game.WaitFor([&](const Screen& shot) { return LitRow(shot, plates) >= 0; }, left(), &s)) return false;
        const int row = LitRow(s, plates);
        if (row == target) return true;
        auto moved = [&](const Screen& shot) {
            const int now = LitRow(shot, plates);
            return now >= 0 && now != row;
        };
        if (!game.PressUntil("Down", moved, Page(plates, row), left())) return false;
    }
    return false;
}

inline bool ShowsLogo(const Screen& s) { return Near(s.At(kLogoX, kLogoY), kLogo, 3); }
// The title picture's lettering.
inline bool ShowsTitle(const Screen& s) { return Any(s, 100, 130, 440, 20, kTitleLettering, 30); }

// From the logo through the title (its picture's lettering) to the menu's top
// page; an attract demo that has begun meanwhile is ended by the same key.
// Taps that land while a screen fades count for nothing and go again.
inline bool ReachMenu(Game& game) {
    auto demo = [](const Screen& s) { return Near(s.At(17, 37), kFrame, 24); };
    if (!game.WaitFor(ShowsLogo, kSlowMs)) return false;
    return game.PressUntil(
        "z", TopPage(0), [&](const Screen& s) { return ShowsLogo(s) || ShowsTitle(s) || demo(s); }, 2 * kSlowMs);
}

// The options page's item column.
inline const std::vector<Rgb> kOptionsPlates(6, kYellow);
inline Check OptionsPage(int litRow) { return Page(kOptionsPlates, litRow); }

// On the options page: erases every record (question, fuse, explosion, done,
// closed), as the page shows it.
inline bool EraseEveryRecord(Game& game) {
    auto pink = [](const Screen& s, int x, int y, int w, int h) { return Any(s, x, y, w, h, {255, 191, 191}, 30); };
    auto idle = [pink](const Screen& shot) {
        return OptionsPage(4)(shot) && AnyWhite(shot, 20, 400, 300, 20) && !pink(shot, 0, 370, 640, 100);
    };
    auto asking = [pink](const Screen& shot) { return pink(shot, 20, 440, 300, 20); };
    auto burning = [pink](const Screen& shot) { return pink(shot, 20, 380, 200, 20) && !pink(shot, 20, 440, 300, 20); };
    auto done = [pink](const Screen& shot) {
        return OptionsPage(4)(shot) && AnyWhite(shot, 20, 440, 300, 20) && !pink(shot, 0, 370, 640, 100);
    };
    return GoToRow(game, kOptionsPlates, 4) && game.PressUntil("z", asking, idle) &&
           game.PressUntil(
               "z", [&](const Screen& shot) { return burning(shot) || done(shot); }, asking) &&
           game.WaitFor(done, kSlowMs) && game.PressUntil("z", idle, done);
}

// Taps the key until the window has this size (and, covering the screen,
// stands at its corner); a second tap finds the choice made. No key: waits.
inline bool PressUntilSize(Game& game, const char* key, int w, int h) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastPress = start - std::chrono::seconds(2);
    while (Clock::now() - start < std::chrono::milliseconds(kSlowMs)) {
        const std::optional<WindowGeometry> g = game.Geometry();
        if (g && g->w == w && g->h == h && (w == 640 || (g->x == 0 && g->y == 0))) return true;
        if (key && Clock::now() - lastPress > std::chrono::milliseconds(1500)) {
            game.Tap(key);
            lastPress = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The placeholder character select: its title bar and the first cell's face.
inline bool CharaSelectShown(const Screen& s) {
    return Near(s.At(600, 18), kTitleBar, 3) && Near(s.At(26 + 80, 61 + 40), kFace0, 3);
}
// A play scene: the first board's frame down its left side (the screens'
// frames have a line of that colour under their title bars).
inline bool PlayShown(const Screen& s) { return Near(s.At(18, 200), kFrame, 3) && Near(s.At(18, 400), kFrame, 3); }

// From the menu's top page through versus the COM, its rules and the character
// select (A on every step) into the two-player scene, until its boards show.
inline bool TopPageToComBattle(Game& game) {
    if (!GoToRow(game, kTopPlates, 1)) return false;
    if (!game.PressUntil("z", Page(kTwoPlayerPlates, 0), TopPage(1), kSlowMs)) return false;
    if (!game.PressUntil("z", Page(kVersusRulesPlates, 0), Page(kTwoPlayerPlates, 0), kSlowMs)) return false;
    if (!game.PressUntil("z", Page(kVersusRulesPlates, 4), Page(kVersusRulesPlates, 0), kSlowMs)) return false;
    if (!game.PressUntil("z", CharaSelectShown, Page(kVersusRulesPlates, 4), kSlowMs)) return false;
    // Character, handicap, the COM's character, level and handicap: five taps
    // that all go forward, each once the one before has been taken.
    return game.PressUntil("z", PlayShown, CharaSelectShown, 2 * kSlowMs);
}

// The play scenes' timer panel, to tell a running game from one that ended.
inline std::vector<unsigned char> PlayTimer(const Screen& s) {
    std::vector<unsigned char> v;
    for (int y = 6; y < 28; ++y)
        for (int x = 273; x < 373; ++x) {
            const Rgb c = s.At(x, y);
            v.insert(v.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                               static_cast<unsigned char>(c.b)});
        }
    return v;
}

// Holds the fast-rise key (B) in long presses until the game has ended: the
// timer, which ran, stands still.
inline bool PlayUntilLost(Game& game, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto since = [&start] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    std::vector<unsigned char> last;
    bool ran = false;
    int still = 0;
    Screen s;
    while (since() < timeoutMs) {
        game.Press("x", 1200);
        if (!game.Shot(s) || !PlayShown(s)) continue;
        const std::vector<unsigned char> now = PlayTimer(s);
        if (!last.empty() && now != last) {
            ran = true;
            still = 0;
        } else if (ran && !last.empty() && ++still >= 2) {
            return true;
        }
        last = now;
    }
    return false;
}

// The high-score file of a player before: ten ranked rows on every table.
inline std::string TenRankedRows() {
    HiScoreRecord r = {};
    for (int row = 0; row < kRankRows; ++row) {
        r.endlessScore[row] = 90000 - 7000 * row;
        r.scoreAttackScore[row] = 50000 - 3000 * row;
        r.survivalScore[row] = 20000 - 1000 * row;
        r.endlessFrames[row] = 36000 + 60 * row;
        r.scoreAttackChain[row] = 10 - row;
        r.survivalWins[row] = 12 - row;
        for (auto& table : r.names) std::snprintf(table[row], kNameBytes, "PLAYER%02d  ", row);
    }
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// An Esc tap ends the program from any screen once its frames run; the tap is
// seen at the next frame, so another goes only when the program still runs
// long after.
inline int Quit(Game& game) {
    int code = -1000;
    for (int i = 0; i < 3 && code == -1000; ++i) {
        game.Tap("Escape");
        code = game.WaitExit(kSlowMs);
    }
    return code;
}

}  // namespace e2e
