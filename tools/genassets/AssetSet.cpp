#include "tools/genassets/AssetSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "board/MusicTable.h"
#include "tools/genassets/Encode.h"
#include "tools/genassets/Synth.h"

namespace genassets {

namespace {

const char kColourLetters[] = "BRWGY";
const Rgb kBlack = {0, 0, 0};
const Rgb kWhite = {255, 255, 255};

const std::string kIf = "Material/CG/InterFace/";
const std::string kBg = "Material/CG/BG/";
const std::string kChara = "Material/CG/Character/";
const std::string kMenu = "Material/CG/Menu/";
const std::string kBgm = "Material/Snd/BGM/";
const std::string kSe = "Material/Snd/SE/";

// ---- Blocks -------------------------------------------------------------

Canvas Block(int pattern, Rgb c) {
    Canvas k(26, 26, c);
    switch (pattern) {
    case 1:  // raised tile with a glint
        k.Bevel(0, 0, 26, 26, 3, c);
        k.Fill(6, 5, 4, 2, Shade(c, 180));
        break;
    case 2:  // flat with an outline
        k.Border(0, 0, 26, 26, 1, Shade(c, 45));
        break;
    case 3: {  // flat with its colour letter
        k.Border(0, 0, 26, 26, 2, Shade(c, 45));
        int i = int(std::find(kBlockColours, kBlockColours + 5, c) - kBlockColours);
        k.Text(8, 6, std::string(1, kColourLetters[i]), 2, Shade(c, 45));
        break;
    }
    case 4:  // soft cube: rounded corners and a lighter middle
        k = Canvas(26, 26, c, 0);
        k.Fill(5, 0, 16, 26, c);
        k.Fill(0, 5, 26, 16, c);
        for (double cx : {5.0, 21.0})
            for (double cy : {5.0, 21.0}) k.Disc(cx, cy, 5.0, c);
        k.Disc(13, 13, 6.5, Shade(c, 130));
        break;
    case 5:  // shaded from light at the top to dark at the bottom
        k.Gradient(0, 0, 26, 10, Shade(c, 150), c);
        k.Gradient(0, 17, 26, 9, c, Shade(c, 50));
        k.Border(0, 0, 26, 26, 1, Shade(c, 35));
        break;
    default:  // round ball
        k = Canvas(26, 26, c, 0);
        k.Disc(13, 13, 12.5, Shade(c, 45));
        k.Disc(13, 13, 11.0, c);
        k.Disc(9, 9, 3.0, Shade(c, 170));
        break;
    }
    return k;
}

Canvas StarBlock(int pattern, Rgb c) {
    Canvas k = Block(pattern, c);
    Rgb star = c.r > 200 && c.g > 200 && c.b > 200 ? Rgb{224, 160, 0} : Rgb{255, 255, 224};
    k.Star(13, 13.5, 11.5, Shade(star, 40));
    k.Star(13, 13.5, 9.5, star);
    return k;
}

// ---- Board panels -------------------------------------------------------

Canvas FieldBack() {
    Canvas k(192, 445, kFieldBack);
    for (int c = 0; c <= 7; ++c) k.Fill(5 + 26 * c, 76, 1, 26 * 14, {30, 36, 66});
    for (int r = 0; r <= 14; ++r) k.Fill(5, 76 + 26 * r, 182, 1, {30, 36, 66});
    return k;
}

Canvas Framed(int w, int h, int thickness) {
    Canvas k(w, h, kBlack, 0);
    k.Border(0, 0, w, h, thickness, kFrame);
    k.Border(0, 0, w, h, 1, kFrameEdge);
    return k;
}

Canvas Panel(int w, int h) {
    Canvas k(w, h, kPanel);
    k.Border(0, 0, w, h, 2, kFrame);
    return k;
}

Canvas NextBack() {
    Canvas k(66, 166, {20, 24, 48});
    for (int y : {19, 69, 119}) k.Border(19, y, 28, 28, 1, {64, 70, 120});
    return k;
}

Canvas NextFrame() {
    Canvas k = Framed(66, 166, 4);
    k.Label(33, 11, "NEXT", 1, kWhite, kFrameEdge);
    return k;
}

Canvas ScoreBoard() {
    Canvas k = Panel(192, 34);
    k.Label(164, 17, "SCORE", 1, kFrame, kBlack);
    return k;
}

Canvas HpGauge(Rgb bar) {
    Canvas k(98, 44, {20, 24, 40});
    k.Border(0, 0, 98, 44, 2, kFrame);
    k.Label(18, 20, "HP", 2, bar, kBlack);
    k.Fill(4, 36, 90, 5, bar);
    return k;
}

Canvas GuideBar(Rgb c) {
    Canvas k(26, 364, c, 72);
    k.Fill(0, 0, 1, 364, c, 150);
    k.Fill(25, 0, 1, 364, c, 150);
    return k;
}

// Icons of pending attack, growing with their value.
Canvas Counter(int width, const std::string& text, Rgb c) {
    Canvas k(width, 18, kBlack, 0);
    if (text.empty()) {
        k.Fill(1, 5, width - 2, 8, c);
        k.Border(1, 5, width - 2, 8, 1, Shade(c, 45));
    } else {
        k.Disc(9, 9, 8.5, Shade(c, 45));
        k.Disc(9, 9, 7.5, c);
        k.Label(9, 9, text, 1, kWhite, Shade(c, 40));
    }
    return k;
}

// Eight frames of a burst of colour that spreads and fades.
Canvas EraseEffect(Rgb c) {
    Canvas k(640, 80, kBlack, 0);
    const double kPi = 3.14159265358979323846;
    for (int f = 0; f < 8; ++f) {
        Canvas cell(80, 80, kBlack, 0);
        uint8_t a = uint8_t(255 - 28 * f);
        cell.Ring(40, 40, 12 + 4 * f, 4, Shade(c, 140), a);
        for (int s = 0; s < 6; ++s) {
            double ang = s * kPi / 3 + f * 0.2, d = 10 + 4.5 * f;
            cell.Fill(int(40 + d * std::cos(ang)) - 2, int(40 + d * std::sin(ang)) - 2, 4, 4, kWhite, a);
        }
        k.Paste(cell, 80 * f, 0);
    }
    return k;
}

// Digits 0..9 left to right in cells of w x h, with a dark drop shadow.
Canvas DigitStrip(int w, int h, int scale, Rgb c) {
    Canvas k(10 * w, h, kBlack, 0);
    for (int d = 0; d < 10; ++d) {
        std::string s(1, char('0' + d));
        k.Text(d * w + 1, 1, s, scale, Shade(c, 25));
        k.Text(d * w, 0, s, scale, c);
    }
    return k;
}

Canvas Colon() {
    Canvas k(10, 22, kBlack, 0);
    const Rgb c = {96, 160, 255};
    for (int y : {5, 14}) {
        k.Fill(4, y + 1, 4, 4, Shade(c, 25));
        k.Fill(3, y, 4, 4, c);
    }
    return k;
}

// Digits 0..9 in cells of w x h, each at (x, y) in its cell: bold, in a dark
// edge two pixels wide that still fits the cell, so that a digit reads over
// the lane and any stack, white and yellow blocks too.
Canvas OutlinedDigits(int w, int h, int x, int y, int scale, Rgb ink) {
    Canvas k(10 * w, h, kBlack, 0);
    for (int d = 0; d < 10; ++d) k.Outlined(d * w + x, y, std::string(1, char('0' + d)), scale, ink, kBlack, 2, 1);
    return k;
}

// The chain pop-up's points, drawn at 1x in cells of 10 x 14. The 5 x 7 font
// made bold fills the counters, so that a 0 reads as an 8: these are drawn for
// the size instead, strokes two pixels thick, the 0 open, the 8 pinched at its
// waist, the 6 open at its top right and the 9 at its foot. Each lies in a dark
// edge two pixels wide that fills its cell.
Canvas PopupDigits(Rgb ink) {
    const int w = 10, h = 14, edge = 2, gw = 6, gh = 10;
    static const char* const kRows[gh] = {
        // 0      1      2      3      4      5      6      7      8      9
        ".####. ..##.. .####. .####. ...##. ###### ..###. ###### .####. .####.",
        "##..## .###.. ##..## ##..## ..###. ##.... .##... ....## ##..## ##..##",
        "##..## ####.. ....## ....## .####. ##.... ##.... ....## ##..## ##..##",
        "##..## ..##.. ....## ....## ##.##. #####. ##.... ...##. .####. ##..##",
        "##..## ..##.. ...##. ..###. ##.##. ....## #####. ...##. .####. ##..##",
        "##..## ..##.. ..##.. ....## ###### ....## ##..## ..##.. ##..## .#####",
        "##..## ..##.. .##... ....## ...##. ....## ##..## ..##.. ##..## ....##",
        "##..## ..##.. ##.... ....## ...##. ....## ##..## ..##.. ##..## ....##",
        "##..## ..##.. ##.... ##..## ...##. ##..## ##..## ..##.. ##..## ...##.",
        ".####. ###### ###### .####. ...##. .####. .####. ..##.. .####. .###..",
    };
    Canvas k(10 * w, h, kBlack, 0);
    for (int pass = 0; pass < 2; ++pass)
        for (int d = 0; d < 10; ++d)
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    if (kRows[y][d * (gw + 1) + x] != '#') continue;
                    const int px = d * w + edge + x, py = edge + y;
                    if (pass == 0) k.Fill(px - edge, py - edge, 2 * edge + 1, 2 * edge + 1, kBlack);
                    else k.Set(px, py, ink);
                }
    return k;
}

// A word on a translucent band, at the largest scale that fits.
Canvas Word(int w, int h, const std::string& word, Rgb c, uint8_t band) {
    Canvas k(w, h, kBlack, band);
    int scale = 5;
    while (scale > 1 && (Canvas::TextWidth(word, scale) > w - 8 || Canvas::TextHeight(scale) > h - 4)) --scale;
    k.Label(w / 2, h / 2, word, scale, c, kBlack);
    return k;
}

// A board's round-end or pause word: on a dark plate with a rim of its colour,
// its letters in a dark edge two pixels wide, so that it reads over any stack.
Canvas BannerPlate(const WordPicture& b) {
    const int w = 182, h = 60, edge = 2;
    Canvas k(w, h, {8, 10, 28}, 208);
    k.Border(0, 0, w, h, 2, Shade(b.ink, 60));
    int scale = 5;
    while (scale > 1 &&
           (Canvas::TextWidth(b.word, scale) + 2 * edge > w - 12 || Canvas::TextHeight(scale) + 2 * edge > h - 12))
        --scale;
    k.Outlined((w - Canvas::TextWidth(b.word, scale)) / 2, (h - Canvas::TextHeight(scale)) / 2, b.word, scale, b.ink,
               kBlack, edge);
    return k;
}

// ---- Characters ---------------------------------------------------------

struct Character {
    const char* number;  // two-digit sheet number
    const char* name;
    Rgb colour;
};

const Character kCharacters[] = {
    {"01", "CLOTILDE", kFirstCharacterColour}, {"02", "CHANOIR", {72, 64, 96}},
    {"03", "GAMECHU", {96, 168, 96}},          {"04", "TORABEL", {232, 160, 64}},
    {"05", "MARCH", {232, 128, 176}},          {"06", "RIN", {96, 176, 232}},
    {"07", "HORAK", {128, 80, 160}},           {"08", "HUMMING", {240, 216, 96}},
    {"14", "MORTAN", {120, 120, 120}},         {"15", "MAI", {248, 168, 168}},
    {"13", "TATSUMAKI", {64, 160, 160}},
};

// 20 frames of 88 x 88 in 10 columns and 2 rows: a face that talks and blinks,
// or, losing, frowns with a falling drop of sweat. Both players' sheets are
// the same: the character select shows the first player's for both sides. The
// number stands at the top in the middle, clear of the select's cursor tags in
// the top corners.
Canvas FaceSheet(const Character& ch, bool losing) {
    Canvas k(880, 176, ch.colour);
    const Rgb skin = kFaceSkin, ink = kFaceInk;
    for (int f = 0; f < 20; ++f) {
        Canvas cell(88, 88, ch.colour);
        cell.Border(0, 0, 88, 88, 2, Shade(ch.colour, 60));
        cell.Disc(44, 48, 30, Shade(skin, 70));
        cell.Disc(44, 48, 28, skin);
        bool blink = f == 9 || f == 10;
        for (int ex : {32, 52}) {
            if (blink || losing) cell.Fill(ex, 42, 6, 2, ink);
            else cell.Fill(ex + 1, 38, 4, 7, ink);
        }
        int open = int(std::lround(2 + 5 * std::fabs(std::sin(f * 3.14159265358979323846 / 10))));
        if (losing) {
            cell.Fill(36, 62, 16, 2, ink);
            cell.Fill(34, 64, 2, 2, ink);
            cell.Fill(52, 64, 2, 2, ink);
            cell.Disc(68, 30 + 2 * f % 30, 3.5, {96, 176, 255});
        } else {
            cell.Fill(36, 58, 16, open, {176, 48, 64});
            cell.Border(36, 58, 16, open, 1, ink);
        }
        const Rgb edge = Shade(ch.colour, 40);
        cell.Outlined(44 - Canvas::TextWidth(ch.number, 1) / 2, 5, ch.number, 1, kPortraitLettering, edge, 1);
        cell.Outlined(5, 79, ch.name, 1, kPortraitLettering, edge, 1);
        k.Paste(cell, 88 * (f % 10), 88 * (f / 10));
    }
    return k;
}

Canvas RandomSheet() {
    Canvas k(880, 176, {160, 160, 176});
    for (int f = 0; f < 20; ++f) {
        Canvas cell(88, 88, {160, 160, 176});
        cell.Border(0, 0, 88, 88, 2, {96, 96, 112});
        cell.Label(44, 44, "?", 6, kWhite, {64, 64, 80});
        k.Paste(cell, 88 * (f % 10), 88 * (f / 10));
    }
    return k;
}

Canvas NamePlate(const std::string& name, Rgb c) {
    Canvas k(88, 24, Shade(c, 50));
    k.Border(0, 0, 88, 24, 1, Shade(c, 120));
    k.Label(44, 12, name, 1, kWhite, kBlack);
    return k;
}

// The first player's tag in the top-left corner, the second's in the top-right
// one, so both show while the cursors share a cell.
Canvas SelectCursor(Rgb c, const std::string& tag, bool tagRight) {
    Canvas k(96, 96, kBlack, 0);
    k.Border(0, 0, 96, 96, 4, c);
    const int x = tagRight ? 96 - 4 - 15 : 4;
    k.Fill(x, 4, 15, 11, c);
    k.Text(x + 2, 6, tag, 1, kWhite);
    return k;
}

// ---- Screens ------------------------------------------------------------

Canvas Tile(Rgb c) {
    Canvas k(128, 128, c);
    k.Border(0, 0, 128, 128, 2, Shade(c, 115));
    for (int d = 0; d < 24; ++d) {
        k.Fill(64 - d, 40 + d, 2 * d, 1, Shade(c, 108));
        k.Fill(64 - d, 88 - d, 2 * d, 1, Shade(c, 108));
    }
    return k;
}

Canvas Backdrop(Rgb top, Rgb bottom) {
    Canvas k(640, 480, top);
    k.Gradient(0, 0, 640, 480, top, bottom);
    for (int y = 16; y < 480; y += 32)
        for (int x = 16; x < 640; x += 32) k.Fill(x, y, 2, 2, Shade(bottom, 120));
    return k;
}

Canvas Logo() {
    Canvas k(640, 480, kLogoBackdrop);
    k.Label(320, 220, "PLINOA", 10, kWhite, {24, 48, 96});
    k.Label(320, 300, "PLACEHOLDER ART", 2, kWhite, {24, 48, 96});
    return k;
}

Canvas TitleDecor() {
    Canvas k(640, 480, kBlack, 0);
    for (int i = 0; i < 25; ++i) k.Paste(Block(1, kBlockColours[i % 5]), i * 26 - 5, 454);
    for (int i = 0; i < 25; ++i) k.Paste(Block(1, kBlockColours[(i + 2) % 5]), i * 26 + 8, 428);
    return k;
}

Canvas TitleLogo() {
    Canvas k(640, 200, kBlack, 0);
    k.Label(320, 100, "PLINOA", 12, kTitleLettering, {96, 48, 16});
    return k;
}

// Highlighted at x 30, an item has to end before the ranking board at x 320
// (records page) and the value column at x 330 (rules and options pages).
constexpr int kMenuItemWidth = 280;

Canvas MenuItem(const std::string& word, Rgb c) {
    const int w = kMenuItemWidth;
    Canvas k(w, 48, kBlack, 0);
    k.Fill(4, 0, w - 8, 48, Shade(c, 60));
    k.Fill(0, 4, w, 40, Shade(c, 60));
    k.Fill(6, 4, w - 12, 40, c);
    int scale = 3;
    while (scale > 1 && 18 + Canvas::TextWidth(word, scale) + 2 > w - 6) --scale;
    const int y = 24 - Canvas::TextHeight(scale) / 2;
    k.Text(20, y + 2, word, scale, Shade(c, 30));
    k.Text(18, y, word, scale, kWhite);
    return k;
}

// Full-screen frame: a title bar and translucent panels; the rest is clear.
Canvas ScreenFrame(const std::string& title, const std::vector<std::vector<int>>& panels) {
    Canvas k(640, 480, kBlack, 0);
    k.Fill(0, 0, 640, 36, kScreenTitleBar);
    k.Fill(0, 36, 640, 2, kFrame);
    k.Text(14, 8, title, 3, kWhite);
    for (const auto& p : panels) {
        k.Fill(p[0], p[1], p[2], p[3], {0, 0, 32}, 160);
        k.Border(p[0], p[1], p[2], p[3], 2, kFrame);
    }
    return k;
}

Canvas CharaSelectFrame() {
    Canvas k = ScreenFrame("CHARACTER SELECT", {{0, 340, 640, 140}});
    for (int i = 0; i < 12; ++i) k.Border(24 + 100 * (i % 6), 59 + 100 * (i / 6), 92, 92, 2, kFrame);
    return k;
}

// The two-player result: a band for the winner line across the top, a panel
// per player, one for the battle time and one for the menu.
Canvas Result2PFrame() {
    Canvas k(640, 480, kBlack, 0);
    k.Fill(0, 0, 640, 64, kScreenTitleBar);
    k.Fill(0, 64, 640, 2, kFrame);
    k.Text(526, 8, "RESULT", 2, kFrame);
    for (const std::vector<int>& p : std::vector<std::vector<int>>{
             {16, 132, 296, 108}, {328, 132, 296, 108}, {200, 270, 240, 38}, {80, 322, 480, 124}}) {
        k.Fill(p[0], p[1], p[2], p[3], {0, 0, 32}, 160);
        k.Border(p[0], p[1], p[2], p[3], 2, kFrame);
    }
    return k;
}

Canvas Translucent(int w, int h) {
    Canvas k(w, h, {0, 0, 32}, 176);
    k.Border(0, 0, w, h, 3, kFrame);
    return k;
}

// Drawn at (320, 30) and reaching the screen's right and bottom edges, so its
// frame stays clear of the tenth row and of scores right-aligned to x 627.
Canvas RankingBoard() {
    Canvas k = Translucent(320, 450);
    for (int i = 1; i < 10; ++i) k.Fill(20, 55 + 40 * i, 280, 1, {80, 88, 150});
    return k;
}

// ---- Sounds -------------------------------------------------------------

using S = Segment;

struct Effects {
    const char* name;
    std::vector<Segment> segments;
};

std::vector<Effects> EffectTable() {
    std::vector<Effects> t = {
        {"launch.wav", {S{660, 330, 0.08, Wave::Square, 0.5}}},
        {"Erase.wav", {S{880, 1320, 0.15, Wave::Sine, 0.6}}},
        {"Move.wav", {S{1000, 1000, 0.04, Wave::Square, 0.4}}},
        {"Explosion.wav", {S{0, 0, 0.45, Wave::Noise, 0.7}}},
        {"Alert03.wav",
         {S{880, 880, 0.1, Wave::Square, 0.5}, S{660, 660, 0.1, Wave::Square, 0.5},
          S{880, 880, 0.1, Wave::Square, 0.5}}},
        {"7140-33.wav", {S{440, 220, 0.5, Wave::Sine, 0.6}}},
        {"Count321.wav", {S{660, 660, 0.12, Wave::Sine, 0.6}}},
        {"Count0.wav", {S{1320, 1320, 0.3, Wave::Sine, 0.6}}},
        {"Pause.wav", {S{523, 523, 0.09, Wave::Square, 0.4}, S{784, 784, 0.12, Wave::Square, 0.4}}},
        {"TimeOver.wav", {S{392, 196, 0.6, Wave::Square, 0.5}}},
        {"Decision.wav", {S{988, 494, 0.12, Wave::Sine, 0.6}}},
        {"CharaSelect.wav", {S{1200, 1400, 0.05, Wave::Square, 0.35}}},
        {"logoSe.wav",
         {S{523, 523, 0.1, Wave::Sine, 0.5}, S{659, 659, 0.1, Wave::Sine, 0.5}, S{784, 784, 0.1, Wave::Sine, 0.5},
          S{1047, 1047, 0.3, Wave::Sine, 0.5}}},
    };
    // Chain sounds climb a whole tone per step.
    static const std::string kRensa[10] = {"Rensa1.wav", "Rensa2.wav", "Rensa3.wav", "Rensa4.wav", "Rensa5.wav",
                                           "Rensa6.wav", "Rensa7.wav", "Rensa8.wav", "Rensa9.wav", "Rensa10.wav"};
    for (int k = 0; k < 10; ++k) {
        double hz = 440.0 * std::pow(2.0, k / 6.0);
        t.push_back(
            {kRensa[k].c_str(), {S{hz, hz, 0.07, Wave::Sine, 0.5}, S{hz * 1.5, hz * 1.5, 0.12, Wave::Sine, 0.5}}});
    }
    return t;
}

struct Track {
    std::string path;
    int loopStartMs;
    Tune tune;
};

// A built-in track of the music table: the file the menu previews (the same as
// the play scenes' but for 16, which only the menu plays), looping where the
// menu loops it.
Track BuiltIn(int number, const Tune& tune) {
    const MusicTrack& t = kMusicTracks[number - 1];
    return {MenuFileOf(t), MenuLoopStartOf(t), tune};
}

// A custom slot 1..5 under the play scenes' name, at the placeholder's own loop start.
Track Own(int slot, const Tune& tune) {
    const int number = BGM_CUSTOM_FIRST + slot - 1;
    return {kMusicTracks[number - 1].file, kCustomLoopStartsMs[slot - 1], tune};
}

// In the order of their files: the place in this list is the Ogg stream's serial.
const Track kTracks[] = {
    BuiltIn(1, {57, false, 132, 0}),
    BuiltIn(2, {60, false, 120, 1}),
    BuiltIn(3, {62, true, 140, 2}),
    BuiltIn(4, {55, false, 112, 3}),
    BuiltIn(5, {64, true, 126, 0}),
    BuiltIn(6, {59, false, 136, 1}),
    BuiltIn(7, {53, true, 100, 2}),
    BuiltIn(8, {61, false, 144, 3}),                 // mainbgm_12
    BuiltIn(10, {56, true, 150, 0}),                 // mainbgm_13
    BuiltIn(9, {60, false, 116, 2}),                 // mainbgm_14
    {kBgm + "menubgm.ogg", 0, {65, false, 108, 1}},  // the menu's own music, looped from its start
    BuiltIn(BGM_NONE, {58, false, 124, 3}),          // SelectBgm
    Own(1, {48, false, 120, 0}),
    Own(2, {50, true, 120, 1}),
    Own(3, {52, false, 120, 2}),
    Own(4, {54, true, 120, 3}),
    Own(5, {56, false, 120, 0}),
};

// ---- The set ------------------------------------------------------------

std::vector<Asset> Build() {
    std::vector<Asset> v;
    auto pic = [&v](const std::string& path, std::function<Canvas()> make) {
        v.push_back({path, AssetKind::Picture, std::move(make), nullptr});
    };

    for (int ci = 0; ci < 5; ++ci) {
        const Rgb c = kBlockColours[ci];
        const std::string L(1, kColourLetters[ci]);
        for (int p = 1; p <= 6; ++p) {
            pic(kIf + "Block_" + L + std::to_string(p) + ".png", [p, c] { return Block(p, c); });
            if (p == 1 || p >= 4)
                pic(kIf + "TevroBlock_" + L + std::to_string(p) + ".png", [p, c] { return StarBlock(p, c); });
        }
        pic(kIf + "GuideBar_" + L + ".png", [c] { return GuideBar(c); });
        pic(kIf + "Effect2_" + L + ".png", [c] { return EraseEffect(c); });
    }

    pic(kIf + "FieldBack.png", FieldBack);
    pic(kIf + "FieldFrame.png", [] { return Framed(192, 445, 5); });
    pic(kIf + "NextBack.png", NextBack);
    pic(kIf + "NextFrame.png", NextFrame);
    pic(kIf + "ScoreBoard.png", ScoreBoard);
    pic(kIf + "FaceBack.png", [] { return Canvas(98, 126, {40, 44, 72}); });
    pic(kIf + "FaceFrame.png", [] { return Framed(98, 126, 5); });
    pic(kIf + "HP_G.png", [] { return HpGauge(kHpGreen); });
    pic(kIf + "HP_Y.png", [] { return HpGauge({240, 208, 32}); });
    pic(kIf + "WatchBoard.png", [] { return Panel(120, 34); });
    pic(kIf + "Counter_S.png", [] { return Counter(9, "", {208, 64, 64}); });
    pic(kIf + "Counter_M.png", [] { return Counter(18, "", {208, 64, 64}); });
    pic(kIf + "Counter_L5.png", [] { return Counter(18, "5", {224, 128, 32}); });
    pic(kIf + "Counter_L10.png", [] { return Counter(18, "10", {192, 48, 160}); });
    pic(kIf + "Counter_L20.png", [] { return Counter(18, "20", {96, 48, 192}); });
    pic(kIf + "Counter_L50.png", [] { return Counter(18, "50", {32, 32, 32}); });
    pic(kIf + "Num_R.png", [] { return OutlinedDigits(16, 22, 2, 4, 2, kScoreDigitInk); });
    pic(kIf + "Num_G.png", [] { return DigitStrip(16, 22, 3, {64, 224, 96}); });
    pic(kIf + "Num_Y.png", [] { return DigitStrip(16, 22, 3, {248, 224, 64}); });
    pic(kIf + "Num_B.png", [] { return OutlinedDigits(16, 22, 2, 4, 2, kTimerDigitInk); });
    pic(kIf + "MiniNum.png", [] { return PopupDigits(kPopupDigitInk); });
    pic(kIf + "Colon.png", Colon);
    pic(kIf + "Rensa.png", [] { return Word(64, 18, "CHAIN", {255, 224, 96}, 0); });
    pic(kIf + "Plus.png", [] { return Word(12, 14, "+", {255, 255, 200}, 0); });
    for (const WordPicture& b : kBanners) pic(kIf + b.file, [b] { return BannerPlate(b); });
    pic(kIf + "T_Title.png", TitleLogo);
    pic(kIf + "T_PressStart.png", [] { return Word(640, 40, "PRESS START", kWhite, 0); });
    pic(kIf + "Cursor1P.png", [] { return SelectCursor({240, 64, 64}, "1P", false); });
    pic(kIf + "Cursor2P.png", [] { return SelectCursor({64, 112, 240}, "2P", true); });

    pic(kBg + "logo.png", Logo);
    pic(kBg + "BackGround.png", [] { return Backdrop({24, 40, 96}, {96, 160, 224}); });
    pic(kBg + "BackTitle.png", TitleDecor);
    pic(kBg + "Back_Sogen.png", [] { return Backdrop({40, 80, 56}, {16, 36, 28}); });
    pic(kBg + "Back_Menu01.png", [] { return Tile({64, 96, 176}); });
    pic(kBg + "Back_Menu02.png", [] { return Tile({48, 72, 144}); });
    pic(kBg + "Back_Menu03.png", [] { return Tile({176, 80, 112}); });
    pic(kBg + "Back_Menu04.png", [] { return Tile({144, 56, 88}); });
    pic(kBg + "Back_Menu05.png", [] { return Tile({64, 144, 96}); });
    pic(kBg + "Back_Menu06.png", [] { return Tile({48, 112, 72}); });
    pic(kBg + "RankingBoard.png", RankingBoard);
    pic(kBg + "CharaSelect.png", CharaSelectFrame);
    // The table's panel reaches the screen's right and bottom edges, clear of its
    // tenth row and of scores right-aligned to x 627.
    pic(kBg + "Result.png", [] {
        return ScreenFrame("RESULT", {{16, 86, 288, 108}, {352, 36, 288, 444}, {16, 240, 320, 220}});
    });
    pic(kBg + "Result2P.png", Result2PFrame);

    static const WordPicture kItems[] = {
        {"Menu_1PPlay", "1P PLAY", kPlateBlue},
        {"Menu_2PPlay", "2P PLAY", kPlateRed},
        {"Menu_HowToPlay", "HOW TO PLAY", kPlateCyan},
        {"Menu_Option", "OPTION", kPlateYellow},
        {"Menu_Record", "RECORD", kPlateGreen},
        {"Menu_Back_Y", "BACK", kPlateYellow},
        {"Menu_Back_B", "BACK", kPlateBlue},
        {"Menu_Back_R", "BACK", kPlateRed},
        {"Menu_Exit", "EXIT", kPlateGrey},
        {"Menu_Endress", "ENDLESS", kPlateBlue},
        {"Menu_ScoreAttack", "SCORE ATTACK", kPlateBlue},
        {"Menu_Story", "STORY", kPlateBlue},
        {"Menu_Practice", "PRACTICE", kPlateBlue},
        {"Menu_Survival", "SURVIVAL", kPlateBlue},
        {"Menu_VSCom", "VS COM", kPlateRed},
        {"Menu_VS2P", "VS 2P", kPlateRed},
        {"Menu_VS2P_not", "VS 2P", kPlateGrey},
        {"Menu_SoundTest", "SOUND TEST", kPlateYellow},
        {"Menu_Size", "SCREEN SIZE", kPlateYellow},
        {"Menu_Button", "BUTTON", kPlateYellow},
        {"Menu_Frame", "FRAME RATE", kPlateYellow},
        {"Menu_Delete", "DELETE RECORDS", kPlateYellow},
        {"Menu_AdvRule", "ABILITIES", kPlateBlue},
        {"Menu_BGM", "BGM", kPlateBlue},
        {"Menu_Ojama", "ATTACK", kPlateBlue},
        {"Menu_Block", "BLOCK", kPlateBlue},
        {"Menu_Play", "PLAY", kPlateRed},
    };
    for (const WordPicture& it : kItems) pic(kMenu + it.file + ".png", [it] { return MenuItem(it.word, it.ink); });
    pic(kMenu + "TextBoard.png", [] { return Translucent(640, 120); });

    for (const Character& ch : kCharacters) {
        for (const char* n : {"1", "2"}) {
            pic(kChara + "D" + ch.number + "_Normal" + n + ".png", [&ch] { return FaceSheet(ch, false); });
            pic(kChara + "D" + ch.number + "_Lose" + n + ".png", [&ch] { return FaceSheet(ch, true); });
        }
        pic(kChara + "CharaName" + ch.number + "_S.png", [&ch] { return NamePlate(ch.name, ch.colour); });
    }
    pic(kChara + "D00_Rand.png", RandomSheet);
    pic(kChara + "CharaName00_S.png", [] { return NamePlate("RANDOM", {160, 160, 176}); });

    for (const Effects& e : EffectTable()) {
        std::vector<Segment> segs = e.segments;
        v.push_back({kSe + e.name, AssetKind::Sound, nullptr, [segs] { return Effect(segs); }});
    }
    for (const Track& t : kTracks)
        v.push_back({t.path, AssetKind::Music, nullptr, [t] { return Music(t.tune, t.loopStartMs); }});
    return v;
}

}  // namespace

const std::vector<Asset>& AllAssets() {
    static const std::vector<Asset> set = Build();
    return set;
}

bool WriteAssetSet(const std::string& folder, std::string* error) {
    int serial = 0;
    for (const Asset& a : AllAssets()) {
        const std::string path = folder + "/" + a.path;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        bool ok = false;
        switch (a.kind) {
        case AssetKind::Picture: ok = WritePicture(path, a.picture()); break;
        case AssetKind::Sound: ok = WriteWav(path, a.samples()); break;
        case AssetKind::Music: ok = WriteOgg(path, a.samples(), ++serial); break;
        }
        if (!ok) {
            if (error) *error = path;
            return false;
        }
    }
    return true;
}

}  // namespace genassets
