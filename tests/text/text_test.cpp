/*
 * Checks the kit's text routines on a headless screen: decoding CP932 bytes to code points,
 * measuring text in half-cells, and drawing text inside the box it measures, in the asked colour
 * and brightness. The drawing tests clear the back buffer, draw, and then read the buffer back
 * through LitBox, Frame and Brightest. LitBox and Frame treat any non-zero pixel as ink. The Text
 * fixture gives each test a 16- and a 20-pixel font, and it sets the default font to size 20.
 * Widths therefore come to 8 or 10 pixels a byte.
 */
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "kit/sjis.h"
#include "tests/support/KitFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The far corner starts at 1 << 30 and the near corner at -1, so the first lit pixel sets all four
// bounds. While lit is still 0, the bounds stay inverted and mean nothing.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive bounds of lit pixels
    int lit = 0;
};

// Scans the whole 640 x 480 back buffer, and any pixel other than 0 counts as lit. The target must
// therefore be cleared before the draw being measured.
Box LitBox() {
    Box b;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (kit_test::Pixel(x, y) != 0) {
                ++b.lit;
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// A copy of the back buffer, used to compare two frames pixel for pixel.
std::vector<uint16_t> Frame() {
    const uint16_t* p = kit_test::BackBuffer();
    return std::vector<uint16_t>(p, p + 640 * 480);
}

// Brightest red, green and blue seen on screen.
void Brightest(int& r, int& g, int& b) {
    // Each channel's maximum is taken on its own, so the three maxima may come from different
    // pixels.
    r = g = b = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const kit_test::Rgb c = kit_test::PixelRgb(x, y);
            r = std::max(r, c.r);
            g = std::max(g, c.g);
            b = std::max(b, c.b);
        }
}

class Text : public support::HeadlessKitTest {
protected:
    // The default size is set to 20 before anything draws, and the default-text widths below (10
    // pixels a byte) rely on it.
    void SetUp() override {
        HeadlessKitTest::SetUp();
        // A failed base set-up leaves no library to make fonts with, so set-up stops here.
        if (HasFatalFailure()) return;
        SetDefaultFontType(0);
        SetDefaultFontSize(20);
        SetDefaultFontThickness(0);
        font16 = CreateFontToHandle("ＭＳ ゴシック", 16, 0, 0);
        font20 = CreateFontToHandle("ＭＳ ゴシック", 20, 0, 0);
        ASSERT_NE(font16, -1);
        ASSERT_NE(font20, -1);
        // Cleared so that LitBox sees only what the test itself draws.
        ClearDrawTarget();
    }
    int font16 = -1, font20 = -1;
};

// Bytes are decoded as whole lead and trail pairs, so an ASCII-range trail byte such as 0x5C stays
// inside its character. A lone lead byte, an unassigned pair, or a byte that starts nothing each
// give U+FFFD, and decoding goes on after it.
TEST(TextDecode, CP932CharactersDecodeToTheirCodePoints) {
    struct Case {
        const char* bytes;
        std::u32string want;
    } cases[] = {
        {"A~\\", U"A~\\"},
        {"\x82\xA0", U"あ"},
        {"\xB1\xDF\xA1", U"ｱﾟ｡"},  // half-width katakana, first and last
        {"\x95\x5C", U"表"},       // trail byte 0x5C is part of the character
        {"\x81\x40\x81\xA1", U"　■"},
        {"\x88\x9F\xEA\xA2", U"亜瑤"},  // first and last JIS level-2 rows
        {"\xED\x40\xFA\x40", U"纊ⅰ"},   // vendor rows
        {"\x82", U"\uFFFD"},            // lead byte with nothing after it
        {"\x85\x40"
         "A",
         U"\uFFFD"
         "A"},  // unassigned pair, then decoding goes on
        {"\x80\xFD", U"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        // Each case is read for strlen bytes, so no case may hold a zero byte.
        std::vector<char32_t> got = CP932ToCodePoints(c.bytes, strlen(c.bytes));
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.want) << c.bytes;
    }
    // CP932ToUtf8 takes a C string and gives the same decoding as UTF-8.
    EXPECT_EQ(CP932ToUtf8("\x95\x5C\xB1"), u8"表ｱ");
}

// Worked example: "Score あ ｶﾞ" is 11 bytes: five letters, two spaces, two bytes for あ, and one
// each for ｶ and ﾞ. That gives 88 pixels at size 16 and 110 at size 20.
TEST_F(Text, WidthsCountHalfCellsPerByte) {
    struct Case {
        const char* text;
        int halves;
    } cases[] = {
        {"A", 1}, {"あ", 2}, {"ABC", 3}, {"ｱｲｳ", 3}, {"Score あ ｶﾞ", 11}, {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeasureFormattedTextWithFont(font16, "%s", c.text), c.halves * 8) << c.text;
        EXPECT_EQ(MeasureFormattedTextWithFont(font20, "%s", c.text), c.halves * 10) << c.text;
        EXPECT_EQ(MeasureDefaultText(c.text, int(strlen(c.text))), c.halves * 10) << c.text;
    }
    // The first four bytes cover あ and い only, so the width is 4 x 10 = 40.
    EXPECT_EQ(MeasureDefaultText("あいう", 4), 40);  // only the bytes asked for
    // 600 bytes give 6000 pixels, so the width is not limited to the 640-pixel screen.
    EXPECT_EQ(MeasureFormattedTextWithFont(font20, "%s", std::string(600, 'A').c_str()), 6000);
    SetDefaultFontSize(16);
    // The default size is now 16: one byte for A and two for あ give 3 x 8 = 24.
    EXPECT_EQ(MeasureDefaultText("Aあ", 3), 24);
}

TEST_F(Text, DrawsInsideTheBoxItMeasures) {
    struct Case {
        int font;  // -1: the default font
        int size;
        const char* text;
    } cases[] = {
        {-1, 20, "ABC"}, {0, 16, "テスト"}, {1, 20, "ｱｲｳ"}, {1, 20, "得点 12345"}, {0, 16, "■■"},
    };
    for (const Case& c : cases) {
        ClearDrawTarget();
        const int x = 101, y = 53;
        int width;
        if (c.font < 0) {
            DrawDefaultText(x, y, c.text, MakeColorCode(255, 255, 255), 0);
            width = MeasureDefaultText(c.text, int(strlen(c.text)));
        } else {
            int f = c.font ? font20 : font16;
            DrawTextWithFont(x, y, c.text, MakeColorCode(255, 255, 255), f, 0);
            width = MeasureFormattedTextWithFont(f, "%s", c.text);
        }
        // The ink must lie inside the measured box: from (x, y) up to, but not including, x +
        // width and y + size.
        Box b = LitBox();
        ASSERT_GT(b.lit, 0) << c.text;
        EXPECT_GE(b.x0, x) << c.text;
        EXPECT_GE(b.y0, y) << c.text;
        EXPECT_LT(b.x1, x + width) << c.text;
        EXPECT_LT(b.y1, y + c.size) << c.text;
        // The ink spreads over the whole line, not a corner of it.
        EXPECT_GT(b.x1 - b.x0, width / 2) << c.text;
        EXPECT_GT(b.y1 - b.y0, c.size / 2) << c.text;
    }
    // A full-width square fills most of its cell.
    ClearDrawTarget();
    DrawTextWithFont(0, 0, "■", MakeColorCode(255, 255, 255), font20, 0);
    Box sq = LitBox();
    // The square must be at least 14 of its 20 pixels in each direction.
    EXPECT_GE(sq.x1 - sq.x0 + 1, 14);
    EXPECT_GE(sq.y1 - sq.y0 + 1, 14);
}

TEST_F(Text, HalfWidthKatakanaAreDistinctGlyphsInHalfCells) {
    std::vector<uint16_t> seen[3];
    const char* kana[] = {"ｱ", "ｲ", "ﾝ"};
    for (int i = 0; i < 3; ++i) {
        ClearDrawTarget();
        DrawTextWithFont(200, 100, kana[i], MakeColorCode(255, 255, 255), font20, 0);
        Box b = LitBox();
        ASSERT_GT(b.lit, 0) << kana[i];
        EXPECT_GE(b.x0, 200);
        // A half cell is 10 pixels at size 20, so each glyph stays within x 200 to 209.
        EXPECT_LT(b.x1, 210);
        seen[i] = Frame();
    }
    // Differing frames show that each kana has a glyph of its own rather than one shared shape.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
}

TEST_F(Text, ColourAndBrightnessApply) {
    struct Case {
        int cr, cg, cb;  // text colour
        int bright;      // grey brightness
        int wr, wg, wb;  // brightest pixel expected, +-8
    } cases[] = {
        {255, 0, 0, 255, 255, 0, 0},
        {0, 255, 255, 255, 0, 255, 255},
        {255, 255, 255, 128, 128, 128, 128},
        {255, 255, 255, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ClearDrawTarget();
        // Brightness scales the drawn colour: white at 128 comes out near 128, and at 0 it lights
        // nothing.
        SetDrawBrightness(c.bright, c.bright, c.bright);
        DrawTextWithFont(10, 10, "■", MakeColorCode(c.cr, c.cg, c.cb), font20, 0);
        // Brightness is put back before the next case so that only the draw above is dimmed.
        SetDrawBrightness(255, 255, 255);
        int r, g, b;
        Brightest(r, g, b);
        EXPECT_NEAR(r, c.wr, 8);
        EXPECT_NEAR(g, c.wg, 8);
        EXPECT_NEAR(b, c.wb, 8);
    }
}

TEST_F(Text, BadFontHandlesDrawNothing) {
    int deleted = CreateFontToHandle("ＭＳ ゴシック", 20, 0, 0);
    // A deleted handle is not handed out again by the next create.
    EXPECT_EQ(DeleteFontHandle(deleted), 0);
    int later = CreateFontToHandle("ＭＳ ゴシック", 20, 0, 0);
    EXPECT_NE(later, deleted);
    // Ending and restarting the library makes every handle from before the restart bad, the
    // fixture's font20 included.
    EndLibrary();
    ASSERT_EQ(StartLibrary(), 0);
    int fresh = CreateFontToHandle("ＭＳ ゴシック", 20, 0, 0);
    ClearDrawTarget();
    // Each bad handle draws nothing and measures 0, including -1, 0 and an out-of-range number.
    // Deleting a bad handle must not harm fresh, which still draws afterwards.
    for (int bad : {-1, deleted, later, font20, 0, 0x10000001}) {
        EXPECT_EQ(DrawTextWithFont(10, 10, "ABC", MakeColorCode(255, 255, 255), bad, 0), -1) << bad;
        DrawFormattedTextWithFont(10, 10, MakeColorCode(255, 255, 255), bad, "%d", 42);
        EXPECT_EQ(MeasureFormattedTextWithFont(bad, "ABC"), 0) << bad;
        DeleteFontHandle(bad);
    }
    EXPECT_EQ(LitBox().lit, 0);
    EXPECT_EQ(DrawTextWithFont(10, 10, "ABC", MakeColorCode(255, 255, 255), fresh, 0), 0);
    EXPECT_GT(LitBox().lit, 0);
}

TEST_F(Text, FormattedTextEqualsThePlainTextOfItsResult) {
    const unsigned int white = MakeColorCode(255, 255, 255);
    DrawTextWithFont(5, 5, "得点 00120 ｽｺｱ", white, font16, 0);
    DrawDefaultText(5, 40, "残り 3", white, 0);
    std::vector<uint16_t> plain = Frame();
    ClearDrawTarget();
    // Logging begins only after the plain draws, so only the two formatted calls leave the
    // DrawText entries counted below.
    kit_test::EnableLog(true);
    DrawFormattedTextWithFont(5, 5, white, font16, "%s %05d %s", "得点", 120, "ｽｺｱ");
    DrawFormattedDefaultText(5, 40, white, "残り %d", 3);
    EXPECT_EQ(Frame(), plain);
    // Measuring also formats first, so the formatted string and the plain string measure alike.
    EXPECT_EQ(MeasureFormattedTextWithFont(font16, "%s %05d", "得点", 120),
              MeasureFormattedTextWithFont(font16, "得点 00120"));

    std::vector<kit::LogEntry> draws;
    for (const kit::LogEntry& e : kit_test::Log())
        if (e.op == "DrawText") draws.push_back(e);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].text, "得点 00120 ｽｺｱ");
    EXPECT_EQ(draws[0].handle, font16);
    EXPECT_EQ(draws[0].x, 5);
    EXPECT_EQ(draws[0].y, 5);
    EXPECT_EQ(draws[0].color, white);
    EXPECT_EQ(draws[1].text, "残り 3");
    // A draw with the default font is logged with handle -1.
    EXPECT_EQ(draws[1].handle, -1);
    EXPECT_EQ(draws[1].y, 40);
}

TEST_F(Text, EdgeColourOnlyForEdgedFonts) {
    const unsigned int white = MakeColorCode(255, 255, 255);
    DrawTextWithFont(20, 20, "AB", white, font20, MakeColorCode(255, 0, 0));
    std::vector<uint16_t> redEdge = Frame();
    ClearDrawTarget();
    DrawTextWithFont(20, 20, "AB", white, font20, MakeColorCode(0, 0, 255));
    EXPECT_EQ(Frame(), redEdge);  // no edge asked for: the edge colour is ignored

    // This font, made with the two extra arguments, draws the edge colour; font20 does not.
    int edged = CreateFontToHandle("ＭＳ ゴシック", 20, 0, 0, -1, 1);
    ClearDrawTarget();
    DrawTextWithFont(20, 20, "AB", white, edged, MakeColorCode(255, 0, 0));
    int red = 0, whiteish = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const kit_test::Rgb c = kit_test::PixelRgb(x, y);
            // Red edge pixels have little green, while the white body has plenty of both.
            if (c.r > 200 && c.g < 40) ++red;
            if (c.r > 200 && c.g > 200) ++whiteish;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(whiteish, 10);
}

TEST_F(Text, ClipsAtTheScreenEdge) {
    // One draw starts above and to the left of the screen, and the other runs past its right and
    // bottom edges.
    DrawTextWithFont(-15, -7, "あいう", MakeColorCode(255, 255, 255), font20, 0);
    DrawTextWithFont(630, 470, "あいう", MakeColorCode(255, 255, 255), font20, 0);
    Box b = LitBox();
    EXPECT_GT(b.lit, 0);
    // Ink that reaches (0, 0) shows that a draw starting off screen is clipped rather than
    // skipped.
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
}

}  // namespace
