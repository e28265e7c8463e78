/*
 * Tests the shared owners of kit handles. MakeImage and MakeSound return shared pointers whose
 * handle is deleted once, when the last holder lets go. When the file is missing they hold -1.
 * DrawImage, PlaySound, StopSound and IsSoundPlaying accept such owners, and IsSoundPlaying also
 * accepts nullptr. The fixture turns on the kit's call log so that deletions can be counted. A
 * last test writes four colour strips and checks how LoadDigitStrip cuts each one into ten cells.
 */
#include "framework/Owners.h"

#include <filesystem>
#include <string>
#include <vector>

#include "framework/DigitStrip.h"
#include "tests/framework/Fixture.h"

namespace {

class Owners : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        kit_test::EnableLog(true);
    }
    // Counts DeleteHandle calls on one handle: 0 while any holder remains and 1 after the last one
    // lets go.
    static int Deletes(int handle) {
        int n = 0;
        for (const auto& e : kit_test::Log()) n += e.op == "DeleteHandle" && e.handle == handle;
        return n;
    }
};

TEST_F(Owners, SharedImageIsDeletedOnceWithItsLastHolder) {
    // A 4 x 4 RGBA picture takes 64 bytes.
    ASSERT_TRUE(testpng::Write("pic.png", 4, 4, std::vector<uint8_t>(64, 200)));
    auto first = MakeImage("pic.png");
    const int handle = first->handle;
    ASSERT_NE(handle, -1);
    auto second = first;
    first.reset();
    EXPECT_EQ(Deletes(handle), 0);
    // With a live handle DrawImage returns 0; with a missing one it returns -1, as a later test
    // shows.
    EXPECT_EQ(DrawImage(3, 4, second, 1), 0);
    second.reset();
    EXPECT_EQ(Deletes(handle), 1);
}

TEST_F(Owners, ReplacingAMemberDuringACallKeepsTheOwnerAlive) {
    ASSERT_TRUE(testpng::Write("pic.png", 4, 4, std::vector<uint8_t>(64, 200)));
    auto member = MakeImage("pic.png");
    const int handle = member->handle;
    // The by-value parameter holds its own reference, so clearing member inside does not free the
    // handle before DrawGraphic uses it.
    auto draw = [&](std::shared_ptr<C_Image> image) {
        member = nullptr;  // the holder lets go meanwhile
        EXPECT_EQ(Deletes(handle), 0);
        return DrawGraphic(0, 0, image->handle, 1);
    };
    EXPECT_EQ(draw(member), 0);
    // Once the call returns, its parameter was the last holder, so the handle is deleted.
    EXPECT_EQ(Deletes(handle), 1);
}

TEST_F(Owners, MissingFilesGiveHarmlessOwners) {
    auto image = MakeImage("Material/none.png");
    auto sound = MakeSound("Material/none.wav");
    // A missing file gives an owner with handle -1 rather than no owner.
    EXPECT_EQ(image->handle, -1);
    EXPECT_EQ(sound->handle, -1);
    EXPECT_EQ(DrawImage(0, 0, image, 1), -1);
    EXPECT_EQ(IsSoundPlaying(sound), -1);
    EXPECT_EQ(IsSoundPlaying(nullptr), -1);
    PlaySound(sound, 1);
    StopSound(sound);
    image.reset();
    sound.reset();
}

// Every colour's strip in ten 16 x 22 cells, digit d from the strip's d-th
// 16 pixels; a strip that is not there leaves every cell -1.
TEST_F(Owners, DigitStripsCutTheirColoursPictureIntoTenDigits) {
    const std::string dir = "Material/CG/InterFace/";
    std::filesystem::create_directories(dir);
    const std::string colours = "BRGY";
    // Colour c, digit d is drawn as (20d, 60c, 100), which differs for every pair, so a cell cut
    // from the wrong place shows.
    auto shade = [](int colour, int digit) { return std::vector<int>{20 * digit, 60 * colour, 100}; };
    for (int c = 0; c < 4; ++c) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 160; ++x) {
                // x / 16 picks the digit from the 16-pixel band: 160 pixels make ten bands.
                const std::vector<int> v = shade(c, x / 16);
                rgba.insert(rgba.end(), {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), 255});
            }
        ASSERT_TRUE(testpng::Write(dir + "Num_" + colours[size_t(c)] + ".png", 160, 22, rgba));
    }
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(colours[size_t(c)]);
        int cells[10];
        // 0 means all ten handles were filled.
        ASSERT_EQ(LoadDigitStrip(colours[size_t(c)], cells), 0);
        for (int d = 0; d < 10; ++d) {
            int w = 0, h = 0;
            GetGraphicSize(cells[d], &w, &h);
            EXPECT_EQ(w, 16) << d;
            EXPECT_EQ(h, 22) << d;
            // The target is cleared before each draw, so the pixel checks see only this cell.
            ClearDrawTarget();
            DrawGraphic(0, 0, cells[d], 0);
            const std::vector<int> v = shade(c, d);
            const unsigned want = MakeColorCode(v[0], v[1], v[2]);
            EXPECT_EQ(kit_test::Pixel(0, 0), want) << d;
            EXPECT_EQ(kit_test::Pixel(15, 21), want) << d;
            // Pixel 16 lies just past the 16-pixel cell, so it must not carry the cell's colour.
            EXPECT_NE(kit_test::Pixel(16, 0), want) << d;
            DeleteHandle(cells[d]);
        }
    }
    int none[10];
    // There is no 'W' strip, so the call returns -1 and every cell is -1.
    EXPECT_EQ(LoadDigitStrip('W', none), -1);
    for (int handle : none) EXPECT_EQ(handle, -1);
}

}  // namespace
