#pragma once
// Small stand-ins for every image a board loads, so that each gets its own
// handle and a frame can be compared pixel by pixel. Colours are fixed, so a
// drawn frame is the same on every run.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempGame.h"

namespace boardassets {

// One pixel, stored in buffers in this field order.
struct Rgba {
    uint8_t r, g, b, a;
};

// A box of one colour with a one-pixel border of another.
inline std::vector<uint8_t> Framed(int w, int h, Rgba fill, Rgba border) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel on any edge takes the border colour, so with w or h of 1 or 2 every pixel is
            // border.
            const Rgba& c = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? border : fill;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return px;
}

// count cells of cw x ch side by side, cell i coloured by shade(i).
template <typename Shade>
std::vector<uint8_t> Strip(int count, int cw, int ch, Shade shade) {
    std::vector<uint8_t> px(size_t(count) * cw * ch * 4);
    const int w = count * cw;
    for (int i = 0; i < count; ++i) {
        Rgba fill = shade(i);
        // The border is the fill halved per channel and always opaque, so (255,60,60) gives
        // (127,30,30) whatever the fill's alpha.
        Rgba border = {uint8_t(fill.r / 2), uint8_t(fill.g / 2), uint8_t(fill.b / 2), 255};
        std::vector<uint8_t> cell = Framed(cw, ch, fill, border);
        // A bar whose height tells the cell apart.
        for (int y = ch - 1 - (i * (ch - 2)) / count; y < ch - 1; ++y)
            for (int x = cw / 2 - 1; x <= cw / 2; ++x) {
                uint8_t* p = &cell[(size_t(y) * cw + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        // Cell i is copied in at column i*cw, with the strip's full width w as the row stride.
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                for (int k = 0; k < 4; ++k)
                    px[(size_t(y) * w + i * cw + x) * 4 + k] = cell[(size_t(y) * cw + x) * 4 + k];
    }
    return px;
}

// Indexed in step with kLetters, which names the files of each colour (B, R, W, G, Y).
inline const Rgba kColours[5] = {
    {40, 80, 230, 255}, {220, 40, 40, 255}, {230, 230, 230, 255}, {40, 200, 60, 255}, {240, 220, 30, 255}};
inline const char kLetters[] = "BRWGY";

inline void Write(TempGame& game) {
    const std::string ui = "Material/CG/InterFace/";
    const Rgba dark = {20, 20, 20, 255}, clear = {0, 0, 0, 0};
    game.WritePng(ui + "FieldBack.png", 192, 445, Framed(192, 445, {30, 30, 70, 255}, dark));
    game.WritePng(ui + "FieldFrame.png", 192, 445, Framed(192, 445, clear, {200, 200, 255, 255}));
    game.WritePng(ui + "NextBack.png", 66, 160, Framed(66, 160, {60, 30, 60, 255}, dark));
    game.WritePng(ui + "NextFrame.png", 66, 160, Framed(66, 160, clear, {255, 180, 255, 255}));
    game.WritePng(ui + "ScoreBoard.png", 192, 34, Framed(192, 34, {50, 50, 50, 255}, dark));
    game.WritePng(ui + "FaceBack.png", 98, 120, Framed(98, 120, {70, 60, 40, 255}, dark));
    game.WritePng(ui + "FaceFrame.png", 98, 120, Framed(98, 120, clear, {250, 200, 120, 255}));
    game.WritePng(ui + "HP_G.png", 98, 40, Framed(98, 40, {20, 120, 20, 255}, dark));
    game.WritePng(ui + "HP_Y.png", 98, 40, Framed(98, 40, {150, 140, 10, 255}, dark));
    game.WritePng(ui + "Rensa.png", 40, 20, Framed(40, 20, {255, 120, 0, 255}, dark));
    game.WritePng(ui + "Plus.png", 16, 14, Framed(16, 14, {255, 255, 0, 255}, dark));
    const char* texts[] = {"GameOver", "Win", "Lose", "Pause"};
    for (int i = 0; i < 4; ++i)
        game.WritePng(ui + "Text_" + texts[i] + ".png", 182, 40,
                      Framed(182, 40, {uint8_t(60 * i), 100, uint8_t(250 - 60 * i), 200}, dark));
    const char* counters[] = {"S", "M", "L5", "L10", "L20", "L50"};
    for (int i = 0; i < 6; ++i) {
        // Counter_S is 9 pixels wide and every other counter 18.
        const int w = i == 0 ? 9 : 18;
        game.WritePng(ui + "Counter_" + counters[i] + ".png", w, 16,
                      Framed(w, 16, {255, uint8_t(40 * i), 40, 255}, dark));
    }
    // Cell i gets the base colour scaled by (5+i)/14 in integer arithmetic, so a channel of 255
    // goes from 91 at cell 0 to 255 at cell 9.
    auto digits = [](Rgba base) {
        return [base](int i) {
            return Rgba{uint8_t(base.r * (5 + i) / 14), uint8_t(base.g * (5 + i) / 14), uint8_t(base.b * (5 + i) / 14),
                        255};
        };
    };
    game.WritePng(ui + "Num_R.png", 160, 22, Strip(10, 16, 22, digits({255, 60, 60, 255})));
    game.WritePng(ui + "Num_G.png", 160, 22, Strip(10, 16, 22, digits({60, 255, 60, 255})));
    game.WritePng(ui + "Num_Y.png", 160, 22, Strip(10, 16, 22, digits({255, 255, 60, 255})));
    game.WritePng(ui + "MiniNum.png", 100, 14, Strip(10, 10, 14, digits({200, 200, 255, 255})));
    for (int k = 0; k < 5; ++k) {
        const Rgba c = kColours[k];
        const std::string letter(1, kLetters[k]);
        game.WritePng(ui + "GuideBar_" + letter + ".png", 26, 364,
                      Framed(26, 364, {c.r, c.g, c.b, 60}, {c.r, c.g, c.b, 160}));
        game.WritePng(ui + "Block_" + letter + "1.png", 26, 26, Framed(26, 26, c, dark));
        game.WritePng(ui + "TevroBlock_" + letter + "1.png", 26, 26, Framed(26, 26, c, {255, 255, 255, 255}));
        // Eight 80-pixel frames whose fill alpha falls from 200 to 60 in steps of 20. Strip still
        // draws each frame's border opaque.
        game.WritePng(ui + "Effect2_" + letter + ".png", 640, 80, Strip(8, 80, 80, [c](int i) {
                          return Rgba{c.r, c.g, c.b, uint8_t(200 - 20 * i)};
                      }));
    }
    const std::string chara = "Material/CG/Character/";
    for (const char* sheet : {"D01_Normal1", "D01_Lose1", "D01_Normal2", "D01_Lose2"}) {
        const bool lose = std::string(sheet).find("Lose") != std::string::npos;
        // Lose sheets lean red and the others blue, and green rises by 10 per frame.
        std::vector<uint8_t> px = Strip(10, 88, 88, [lose](int i) {
            return Rgba{uint8_t(lose ? 200 : 60), uint8_t(10 * i + 40), uint8_t(lose ? 60 : 200), 255};
        });
        // The second row of frames repeats the first, shifted in colour.
        std::vector<uint8_t> sheetPx(px);
        // The red byte of every pixel is inverted. These pixels are appended below the first row,
        // giving 10 frames of 88 pixels across (880) and two rows of 88 (176).
        for (size_t i = 0; i < px.size(); i += 4) px[i] = uint8_t(255 - px[i]);
        sheetPx.insert(sheetPx.end(), px.begin(), px.end());
        game.WritePng(chara + sheet + ".png", 880, 176, sheetPx);
    }
    game.WritePng(chara + "CharaName01_S.png", 88, 24, Framed(88, 24, {240, 240, 240, 255}, dark));
}

}  // namespace boardassets
