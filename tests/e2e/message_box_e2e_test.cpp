// Save files the real program cannot open or write: it says so in a message
// box window of its own, drawn with the kit's text routine, waits for OK and
// goes on, leaving the high-score file as it was. The box is judged by its
// pixels against the same line drawn by a headless kit in this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "framework/SaveData.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "kit/message_box.h"
#include "tests/e2e/Harness.h"
#include "tests/e2e/Screens.h"
#include "tests/support/HeadlessKit.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

int Since(Clock::time_point t) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

const char kNoSaveText[] = "セーブデータが開けません。";  // Shift_JIS, as the kit takes it
// Window titles as the X server holds them, in UTF-8.
const std::string kLoadCaption = u8"ロードエラー", kSaveCaption = u8"セーブエラー";
const std::string kGameTitle = u8"★プリノア★　Ver_1.52";

Rgb Widen565(uint16_t p) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// A box's first line as the kit draws it: the box's background, the text in
// its face, size and ink at the box's margin. width: the text's, measured.
struct Reference {
    Screen pixels;
    int width = 0;
};

bool DrawReference(const char* text, Reference& out) {
    if (!support::StartHeadlessKit()) return false;
    SetDrawBrightness(255, 255, 255);
    DrawRectangle(0, 0, 640, 480, MakeColorCode(kit::kBoxBack[0], kit::kBoxBack[1], kit::kBoxBack[2]), 1);
    const int font = CreateFontToHandle(kit::kBoxFontFace, kit::kBoxFontSize, 0, 18);
    DrawTextWithFont(kit::kBoxMargin, kit::kBoxMargin, text,
                     MakeColorCode(kit::kBoxInk[0], kit::kBoxInk[1], kit::kBoxInk[2]), font);
    out.width = MeasureFormattedTextWithFont(font, "%s", text);
    DeleteFontHandle(font);
    out.pixels.w = 640;
    out.pixels.h = 480;
    out.pixels.rgb.clear();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Rgb c = Widen565(kit_test::Pixel(x, y));
            for (int channel : {c.r, c.g, c.b}) out.pixels.rgb.push_back(static_cast<unsigned char>(channel));
        }
    support::EndHeadlessKit();
    return true;
}

// The text line's place in the box, with a rim of background on every side,
// so a line drawn off its place shows too.
struct Area {
    int x0, y0, x1, y1;
};
Area LineArea(const Reference& ref) {
    return {kit::kBoxMargin - 3, kit::kBoxMargin - 3, kit::kBoxMargin + ref.width + 3,
            kit::kBoxMargin + kit::kBoxFontSize + 4};
}

int DarkPixels(const Screen& s, Area a) {
    int n = 0;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x) {
            const Rgb c = s.At(x, y);
            n += c.r + c.g + c.b < 3 * 128;
        }
    return n;
}

// Pixels of the area that differ from the reference; where the first is, in where.
int Differences(const Screen& box, const Reference& ref, std::string* where = nullptr) {
    const Area a = LineArea(ref);
    int n = 0;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x)
            if (!Near(box.At(x, y), ref.pixels.At(x, y), 8) && n++ == 0 && where) {
                const Rgb b = box.At(x, y), r = ref.pixels.At(x, y);
                char text[128];
                std::snprintf(text, sizeof text, "first at (%d, %d): %d,%d,%d where the kit draws %d,%d,%d", x, y, b.r,
                              b.g, b.b, r.r, r.g, r.b);
                *where = text;
            }
    return n;
}

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Ok()) << "Xvfb did not start";
        ASSERT_TRUE(DrawReference(kNoSaveText, ref_)) << "the headless kit did not start";
        // The text must really be there, or matching it proves nothing: ink in
        // every character of the line (13 double-byte ones).
        ASSERT_EQ(ref_.width, 13 * kit::kBoxFontSize);
        for (int c = 0; c < 13; ++c) {
            const int x = kit::kBoxMargin + c * kit::kBoxFontSize;
            EXPECT_GE(DarkPixels(ref_.pixels,
                                 {x, kit::kBoxMargin, x + kit::kBoxFontSize, kit::kBoxMargin + kit::kBoxFontSize + 4}),
                      6)
                << "character " << c << " of the reference";
        }
        ASSERT_GE(DarkPixels(ref_.pixels, LineArea(ref_)), 13 * 20);

        folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, "message-box");
        ASSERT_FALSE(folder_.empty());
        hiScorePath_ = folder_ + "/SaveData/HiScore.dat";
        std::ofstream(hiScorePath_, std::ios::binary) << hiScore_;
        ASSERT_EQ(ReadAll(hiScorePath_), hiScore_);
        ASSERT_TRUE(GiveTo(user_, folder_));
    }
    void TearDown() override {
        if (folder_.empty()) return;
        e2e::Run({"chmod", "-R", "u+rwX", folder_});
        e2e::Run({"rm", "-rf", folder_});
    }

    // The box titled so shows the text as the kit draws it, centred over the
    // game's window; then Enter closes it.
    void BoxShowsTheTextAndClosesOnEnter(Game& game, const std::string& caption) {
        const std::string box = game.WaitWindowTitled(caption, kSlowMs);
        ASSERT_FALSE(box.empty()) << "no box titled " << caption << "\n" << ReadAll(errors());

        // Its first frames may not be drawn yet.
        Screen shot;
        std::string where;
        int differences = -1;
        for (const auto start = Clock::now(); differences != 0 && Since(start) < kSlowMs;) {
            if (game.ShotOf(box, shot) && shot.w >= LineArea(ref_).x1 && shot.h >= LineArea(ref_).y1)
                differences = Differences(shot, ref_, &where);
            if (differences != 0) usleep(20000);
        }
        EXPECT_EQ(differences, 0) << "pixels of the line unlike the kit's drawing; " << where;

        const std::optional<WindowGeometry> b = game.GeometryOf(box);
        ASSERT_TRUE(b.has_value());
        const std::optional<WindowGeometry> g = game.GeometryOf(game.WaitWindowTitled(kGameTitle, kSlowMs));
        ASSERT_TRUE(g.has_value());
        EXPECT_NEAR(2 * b->x + b->w, 2 * g->x + g->w, 2) << "centred across the game's window";
        EXPECT_NEAR(2 * b->y + b->h, 2 * g->y + g->h, 2) << "centred down the game's window";

        ASSERT_TRUE(game.Tap("Return", box));
        EXPECT_TRUE(game.WaitWindowGone(caption, kSlowMs)) << "Enter did not close the box";
    }

    std::string errors() const { return folder_ + "/stderr.txt"; }

    Xserver x_;
    Reference ref_;
    const User user_ = Unprivileged();
    const std::string hiScore_ = TenRankedRows();
    std::string folder_, hiScorePath_;
};

TEST_F(MessageBoxes, AnUnreadableHighScoreFileIsToldAtTheStartAndLeftAsItWas) {
    ASSERT_EQ(chmod(hiScorePath_.c_str(), 0), 0);
    if (Can(user_, hiScorePath_, O_RDONLY)) GTEST_SKIP() << "a file of mode 000 stays readable to this user";

    Game game(x_, folder_, errors(), user_);
    // The box comes up once the game's window is there, before the logo.
    ASSERT_NO_FATAL_FAILURE(BoxShowsTheTextAndClosesOnEnter(game, kLoadCaption));
    ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle));
    EXPECT_TRUE(game.WaitFor(ShowsLogo, kSlowMs)) << "no logo after the box";
    // A file that could not be read, and was not changed, is not written back:
    // no box on the way out either, which would hold the program. One tap,
    // so that none can land on such a box.
    ASSERT_TRUE(game.Tap("Escape"));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(errors());
    EXPECT_FALSE(game.ShowsWindowTitled(kSaveCaption));

    struct stat st {};
    ASSERT_EQ(stat(hiScorePath_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
    ASSERT_EQ(chmod(hiScorePath_.c_str(), 0600), 0);  // readable to this test again, as its own user
    EXPECT_EQ(ReadAll(hiScorePath_), hiScore_);
}

TEST_F(MessageBoxes, AReadOnlyHighScoreFileIsToldAtTheEnd) {
    // A file the player may read but not write; its folder would take a new file.
    ASSERT_EQ(chmod(hiScorePath_.c_str(), 0444), 0);
    if (Can(user_, hiScorePath_, O_WRONLY)) GTEST_SKIP() << "a file of mode 444 stays writable to this user";
    ASSERT_TRUE(Can(user_, hiScorePath_, O_RDONLY));
    ASSERT_TRUE(Can(user_, folder_ + "/SaveData/", O_WRONLY));

    Game game(x_, folder_, errors(), user_);
    ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle));
    ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
    EXPECT_FALSE(game.ShowsWindowTitled(kLoadCaption));
    // One tap: a second one could land on the box once it is up.
    ASSERT_TRUE(game.Tap("Escape"));
    ASSERT_NO_FATAL_FAILURE(BoxShowsTheTextAndClosesOnEnter(game, kSaveCaption));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(errors());
    EXPECT_EQ(ReadAll(hiScorePath_), hiScore_);
    struct stat st {};
    ASSERT_EQ(stat(hiScorePath_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
