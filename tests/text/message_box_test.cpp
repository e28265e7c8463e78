// The kit's message box: how its text is broken into lines, and that its
// picture holds the text exactly as the kit's text routine draws it.
#include "kit/message_box.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

TEST(BoxLayout, LinesBreakAtLineEndsAndAtTheWidthButNeverInsideACharacter) {
    const std::string x59(59, 'x'), x60(60, 'x');
    std::string a30;
    for (int i = 0; i < 30; ++i) a30 += "あ";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        int width;
    };
    // Half a 16-pixel cell per byte: 8 pixels; lines end past 480 pixels (60 bytes).
    const Case cases[] = {
        {"short", "セーブデータが開けません。", {"セーブデータが開けません。"}, 280},
        {"each kind of line end", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, 280},
        {"an empty line between", "a\n\nb", {"a", "", "b"}, 280},
        {"a line end at the end adds no line", "abc\r\n", {"abc"}, 280},
        {"no text", "", {""}, 280},
        {"60 bytes fit", x60, {x60}, 60 * 8 + 40},
        {"the 61st byte goes on", x60 + "y", {x60, "y"}, 60 * 8 + 40},
        {"double-byte characters", a30 + "い", {a30, "い"}, 60 * 8 + 40},
        {"one that would cross the edge moves whole", x59 + "あ", {x59, "あ"}, 59 * 8 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::BoxLayout b = kit::LayOutBox(c.text);
        EXPECT_EQ(b.lines, c.lines);
        EXPECT_EQ(b.width, c.width);
        // The button sits centred under the last line, inside the box.
        const int textBottom = kit::kBoxMargin + int(c.lines.size()) * kit::kBoxLineHeight;
        EXPECT_GE(b.buttonY, textBottom);
        EXPECT_LE(b.buttonY + kit::kBoxButtonH, b.height);
        EXPECT_NEAR(b.buttonX + kit::kBoxButtonW / 2.0, b.width / 2.0, 1.0);
        EXPECT_TRUE(kit::OnBoxButton(b, b.buttonX, b.buttonY));
        EXPECT_FALSE(kit::OnBoxButton(b, b.buttonX + kit::kBoxButtonW, b.buttonY));
    }
}

using BoxPicture = support::HeadlessKitTest;

TEST_F(BoxPicture, HoldsEachLineAsTheTextRoutineDrawsItAndLeavesTheScreenAlone) {
    // The screen has a picture and a faded, half-blended draw state when the box comes.
    DrawRectangle(0, 0, 640, 480, MakeColorCode(0, 90, 200), 1);
    SetDrawBrightness(128, 128, 128);
    SetBlendMode(1, 100);
    const std::vector<uint16_t> screen(kit_test::BackBuffer(), kit_test::BackBuffer() + 640 * 480);

    const kit::BoxLayout b = kit::LayOutBox("セーブデータが開けません。\nもう一度お試しください。");
    ASSERT_EQ(b.lines.size(), 2u);
    const std::vector<uint16_t> box = kit::PaintBox(b);
    ASSERT_EQ(box.size(), size_t(b.width) * size_t(b.height));
    EXPECT_EQ(std::vector<uint16_t>(kit_test::BackBuffer(), kit_test::BackBuffer() + 640 * 480), screen);

    // The reference: the same lines drawn on the box's background by the public routine.
    SetDrawBrightness(255, 255, 255);
    SetBlendMode(0, 255);
    const unsigned back = MakeColorCode(kit::kBoxBack[0], kit::kBoxBack[1], kit::kBoxBack[2]);
    DrawRectangle(0, 0, 640, 480, back, 1);
    const int font = CreateFontToHandle(kit::kBoxFontFace, kit::kBoxFontSize, 0, 18);
    for (size_t i = 0; i < b.lines.size(); ++i)
        DrawTextWithFont(kit::kBoxMargin, kit::kBoxMargin + int(i) * kit::kBoxLineHeight, b.lines[i].c_str(),
                         MakeColorCode(0, 0, 0), font);
    DeleteFontHandle(font);
    int ink = 0, differ = 0;
    for (int y = 0; y < b.buttonY; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint16_t want = kit_test::Pixel(x, y);
            ink += want != back;
            differ += box[size_t(y) * size_t(b.width) + size_t(x)] != want;
        }
    EXPECT_GT(ink, 300);  // two lines of Japanese text
    EXPECT_EQ(differ, 0);
    // The button's label is dark on the button's face.
    int label = 0;
    for (int y = b.buttonY + 2; y < b.buttonY + kit::kBoxButtonH - 2; ++y)
        for (int x = b.buttonX + 2; x < b.buttonX + kit::kBoxButtonW - 2; ++x)
            label += box[size_t(y) * size_t(b.width) + size_t(x)] == MakeColorCode(0, 0, 0);
    EXPECT_GT(label, 10);
}

TEST_F(BoxPicture, TheGameDrawStateComesBackAfterThePicture) {
    SetDrawBrightness(128, 128, 128);
    kit::PaintBox(kit::LayOutBox("x"));
    DrawRectangle(0, 0, 8, 8, MakeColorCode(255, 255, 255), 1);
    const kit_test::Rgb c = kit_test::PixelRgb(4, 4);
    EXPECT_NEAR(c.r, 128, 8);
    EXPECT_NEAR(c.g, 128, 8);
    EXPECT_NEAR(c.b, 128, 8);
}

}  // namespace
