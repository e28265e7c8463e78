// Test controls that long runs and benchmarks rely on: live handle counts and
// copies of a graphic's pixels.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPng.h"
#include "tests/support/TestWav.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Fixture that gives each case its own temporary folder and a headless kit, and adds helpers to
// write a small WAV and check the kit's live handle counts.
class Controls : public support::HeadlessKitTest {
protected:
    // The folder is checked before the base SetUp starts the kit, so a case whose folder could not
    // be made stops before any kit state exists.
    void SetUp() override {
        ASSERT_FALSE(dir_.Root().empty());
        HeadlessKitTest::SetUp();
    }
    static void WriteWav(const char* path) { TempFolder::Write(path, testwav::Bytes(16)); }
    // `when` names the step in each failure message, since one case checks the counts several
    // times.
    static void ExpectCounts(int graphics, int sounds, int fonts, const char* when) {
        const kit_test::LiveHandleCounts n = kit_test::LiveHandles();
        EXPECT_EQ(n.graphics, graphics) << when;
        EXPECT_EQ(n.sounds, sounds) << when;
        EXPECT_EQ(n.fonts, fonts) << when;
    }
    TempFolder dir_{"plinoa-controls"};
};

TEST_F(Controls, LiveHandlesFollowLoadsAndDeletes) {
    testpng::Write("strip.png", 12, 4, testpng::Solid(12, 4, 10, 20, 30));
    WriteWav("beep.wav");
    ExpectCounts(0, 0, 0, "fresh start");

    const int image = LoadGraphicFile("strip.png");
    int cells[3];
    ASSERT_EQ(LoadGraphicCells("strip.png", 3, 3, 1, 4, 4, cells), 0);
    const int sub = CreateSubGraphic(0, 0, 2, 2, image);
    const int sound = LoadSoundFile("beep.wav");
    const int font = CreateFontToHandle("x", 16, 0, 18);
    ASSERT_NE(sound, -1);
    EXPECT_EQ(LoadGraphicFile("missing.png"), -1);
    // Five graphics: the whole image, its three cells and the 2 x 2 sub-graphic; the failed load
    // of missing.png adds none.
    ExpectCounts(5, 1, 1, "after the loads (a failed load holds nothing)");

    DeleteHandle(cells[1]);
    DeleteHandle(cells[1]);  // a second delete of the same handle frees nothing more
    DeleteHandle(sound);
    DeleteFontHandle(font);
    // Only one graphic is gone (5 - 1 = 4), although cells[1] was deleted twice.
    ExpectCounts(4, 0, 0, "after the deletes");

    // A slot used again counts once.
    const int again = LoadGraphicFile("strip.png");
    // The count goes back to 5: a freed slot, once reused, is counted once and not twice.
    ExpectCounts(5, 0, 0, "after a load into a freed slot");
    for (int h : {image, cells[0], cells[2], sub, again}) DeleteHandle(h);
    ExpectCounts(0, 0, 0, "everything deleted");
}

// In the 6 x 2 picture, x / 2 picks the cell. Cell 0 is opaque black, cell 1 is red with alpha 128
// in row 0 and 129 in row 1, and cell 2 is opaque green.
TEST_F(Controls, PixelsOfACellAndOfAnOpaqueImage) {
    // Three cells of 2 x 2 side by side, each its own colour and alpha.
    std::vector<uint8_t> px(6 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) {
            uint8_t* p = &px[size_t(y * 6 + x) * 4];
            p[0] = uint8_t(x / 2 == 1 ? 255 : 0);
            p[1] = uint8_t(x / 2 == 2 ? 255 : 0);
            p[2] = 0;
            p[3] = uint8_t(x / 2 == 1 ? 128 + y : 255);
        }
    testpng::Write("cells.png", 6, 2, px);
    testpng::Write("opaque.png", 3, 1, testpng::Solid(3, 1, 0, 0, 255), false);
    int cells[3];
    ASSERT_EQ(LoadGraphicCells("cells.png", 3, 3, 1, 2, 2, cells), 0);

    kit_test::GraphicPixels copy;
    ASSERT_TRUE(kit_test::CopyGraphicPixels(cells[1], copy));
    EXPECT_EQ(copy.w, 2);
    EXPECT_EQ(copy.h, 2);
    // Pure red in RGB565 puts all five red bits at the top, which gives 0xF800.
    EXPECT_EQ(copy.rgb565, (std::vector<uint16_t>{0xF800, 0xF800, 0xF800, 0xF800}));
    // The alpha values are in row order: two pixels of row 0, then two of row 1.
    EXPECT_EQ(copy.alpha, (std::vector<uint8_t>{128, 128, 129, 129}));

    ASSERT_TRUE(kit_test::CopyGraphicPixels(LoadGraphicFile("opaque.png"), copy));
    EXPECT_EQ(copy.rgb565, (std::vector<uint16_t>{0x001F, 0x001F, 0x001F}));
    // Opaque blue is 0x001F, and an opaque picture is given no alpha values at all.
    EXPECT_TRUE(copy.alpha.empty());

    DeleteHandle(cells[2]);
    // A deleted handle and -1 both make the copy fail.
    EXPECT_FALSE(kit_test::CopyGraphicPixels(cells[2], copy));
    EXPECT_FALSE(kit_test::CopyGraphicPixels(-1, copy));
}

}  // namespace
