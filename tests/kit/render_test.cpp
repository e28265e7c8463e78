#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kit_test::Rgb;
Rgb At(int x, int y) { return kit_test::PixelRgb(x, y); }
// 565 keeps 5 or 6 bits; compare within what the format can hold.
void ExpectNear(Rgb c, int r, int g, int b, const char* where) {
    EXPECT_NEAR(c.r, r, 8) << where;
    EXPECT_NEAR(c.g, g, 4) << where;
    EXPECT_NEAR(c.b, b, 8) << where;
}

class Render : public support::HeadlessKitTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Root().empty());
        HeadlessKitTest::SetUp();
    }
    void Fill(int r, int g, int b) { DrawRectangle(0, 0, 640, 480, MakeColorCode(r, g, b), 1); }
    TempFolder dir_{"plinoa-render"};
};

TEST_F(Render, ColorCodesAreRgb565) {
    EXPECT_EQ(MakeColorCode(255, 255, 255), 0xFFFFu);
    EXPECT_EQ(MakeColorCode(255, 0, 0), 0xF800u);
    EXPECT_EQ(MakeColorCode(0, 255, 0), 0x07E0u);
    EXPECT_EQ(MakeColorCode(0, 0, 255), 0x001Fu);
    EXPECT_EQ(MakeColorCode(300, -4, 8), 0xF801u);  // clamped, then 5/6/5 bits
}

TEST_F(Render, RectangleIsFilledWithExclusiveEndsAndClearMakesBlack) {
    DrawRectangle(10, 20, 13, 22, MakeColorCode(255, 0, 0), 1);
    EXPECT_EQ(kit_test::Pixel(10, 20), 0xF800);
    EXPECT_EQ(kit_test::Pixel(12, 21), 0xF800);
    EXPECT_EQ(kit_test::Pixel(13, 21), 0);
    EXPECT_EQ(kit_test::Pixel(12, 22), 0);
    EXPECT_EQ(kit_test::Pixel(9, 20), 0);
    ClearDrawTarget();
    EXPECT_EQ(kit_test::Pixel(10, 20), 0);
}

TEST_F(Render, CompanionGivesAlphaFromRedAndFlagZeroDrawsOpaque) {
    // 4x1 white picture; companion red channel 255, 128, 0, 255
    ASSERT_TRUE(testpng::Write("pic.png", 4, 1, testpng::Solid(4, 1, 255, 255, 255), false));
    std::vector<uint8_t> mask = {255, 0, 0, 255, 128, 9, 9, 255, 0, 200, 200, 255, 255, 0, 0, 255};
    ASSERT_TRUE(testpng::Write("pic_a.png", 4, 1, mask, false));
    int h = LoadGraphicFile("pic.png");
    ASSERT_NE(h, -1);
    Fill(0, 0, 0);
    EXPECT_EQ(DrawGraphic(0, 0, h, 1), 0);
    ExpectNear(At(0, 0), 255, 255, 255, "opaque");
    ExpectNear(At(1, 0), 128, 128, 128, "half");
    ExpectNear(At(2, 0), 0, 0, 0, "clear");
    Fill(0, 0, 0);
    DrawGraphic(0, 0, h, 0);
    ExpectNear(At(2, 0), 255, 255, 255, "flag 0 ignores alpha");
}

TEST_F(Render, PngAlphaChannelIsUsedWithoutCompanion) {
    std::vector<uint8_t> px = {0, 0, 255, 255, 0, 0, 255, 0};
    ASSERT_TRUE(testpng::Write("a.png", 2, 1, px));
    int h = LoadGraphicFile("a.png");
    ASSERT_NE(h, -1);
    Fill(255, 0, 0);
    DrawGraphic(0, 0, h, 1);
    ExpectNear(At(0, 0), 0, 0, 255, "opaque pixel");
    ExpectNear(At(1, 0), 255, 0, 0, "transparent pixel");
}

TEST_F(Render, PerPixelAlphaMatchesTheExactMixEverywhereInARow) {
    // Random colours and alphas (runs of clear and opaque too), drawn at an odd place and
    // clipped, so every way through a row is taken; each channel must be
    // floor((src * a' + dst * (256 - a')) / 256) with a' = a + a / 128, in 5 and 6 bits.
    const int w = 61, h = 6;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
    std::vector<uint8_t> fg(size_t(w) * h * 4), bg(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        for (int c = 0; c < 3; ++c) {
            fg[i * 4 + size_t(c)] = uint8_t(next());
            bg[i * 4 + size_t(c)] = uint8_t(next());
        }
        int kind = int(i / 8 % 4);
        fg[i * 4 + 3] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(next());
        bg[i * 4 + 3] = 255;
    }
    ASSERT_TRUE(testpng::Write("fg.png", w, h, fg));
    ASSERT_TRUE(testpng::Write("bg.png", w, h, bg, false));
    int f = LoadGraphicFile("fg.png"), b = LoadGraphicFile("bg.png");
    ASSERT_NE(f, -1);
    ASSERT_NE(b, -1);
    for (int x0 : {3, -5, 600}) {
        DrawGraphic(x0, 10, b, 0);
        DrawGraphic(x0, 10, f, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (x0 + x < 0 || x0 + x >= 640) continue;
                size_t i = size_t(y * w + x);
                uint32_t a = fg[i * 4 + 3], a2 = a + (a >> 7);
                auto ch = [&](int c, int bits) {
                    uint32_t sv = fg[i * 4 + size_t(c)] >> (8 - bits), dv = bg[i * 4 + size_t(c)] >> (8 - bits);
                    return (sv * a2 + dv * (256 - a2)) >> 8;
                };
                uint16_t expect = uint16_t((ch(0, 5) << 11) | (ch(1, 6) << 5) | ch(2, 5));
                ASSERT_EQ(kit_test::Pixel(x0 + x, 10 + y), expect) << "x0 " << x0 << " at " << x << "," << y;
            }
    }
}

TEST_F(Render, BlendAndBrightnessMultiplyLaterDraws) {
    struct Case {
        int mode, param;
        int bright;
        Rgb expect;  // red drawn over blue
    } cases[] = {
        // clang-format off
        {0, 0, 255, {255, 0, 0}},      // mode 0: no blending whatever the parameter
        {1, 255, 255, {255, 0, 0}},
        {1, 128, 255, {128, 0, 127}},
        {1, 0, 255, {0, 0, 255}},
        {1, 300, 255, {255, 0, 0}},    // clamped to 255
        {1, -7, 255, {0, 0, 255}},     // clamped to 0
        {0, 0, 128, {128, 0, 0}},
        {0, 0, 999, {255, 0, 0}},      // brightness clamped
        {1, 128, 128, {64, 0, 127}},
        // clang-format on
    };
    ASSERT_TRUE(testpng::Write("red.png", 8, 8, testpng::Solid(8, 8, 255, 0, 0), false));
    int red = LoadGraphicFile("red.png");
    ASSERT_NE(red, -1);
    for (const Case& c : cases) {
        SetBlendMode(0, 0);
        SetDrawBrightness(255, 255, 255);
        Fill(0, 0, 255);
        SetBlendMode(c.mode, c.param);
        SetDrawBrightness(c.bright, c.bright, c.bright);
        DrawGraphic(0, 0, red, 1);
        DrawRectangle(20, 0, 28, 8, MakeColorCode(255, 0, 0), 1);
        std::string where = "mode " + std::to_string(c.mode) + " param " + std::to_string(c.param) + " bright " +
                            std::to_string(c.bright);
        ExpectNear(At(3, 3), c.expect.r, c.expect.g, c.expect.b, where.c_str());
        ExpectNear(At(23, 3), c.expect.r, c.expect.g, c.expect.b, (where + " rect").c_str());
    }
}

TEST_F(Render, DrawsClipAtEveryEdge) {
    ASSERT_TRUE(testpng::Write("g.png", 10, 10, testpng::Solid(10, 10, 0, 255, 0), false));
    int g = LoadGraphicFile("g.png");
    ASSERT_NE(g, -1);
    DrawGraphic(-5, -5, g, 1);
    DrawGraphic(635, 475, g, 1);
    DrawGraphic(-100, 100, g, 1);
    DrawGraphic(700, 100, g, 1);
    DrawRectangle(-10, 470, 3, 600, MakeColorCode(0, 0, 255), 1);
    EXPECT_EQ(kit_test::Pixel(0, 0), 0x07E0);
    EXPECT_EQ(kit_test::Pixel(4, 4), 0x07E0);
    EXPECT_EQ(kit_test::Pixel(5, 5), 0);
    EXPECT_EQ(kit_test::Pixel(639, 479), 0x07E0);
    EXPECT_EQ(kit_test::Pixel(634, 479), 0);
    EXPECT_EQ(kit_test::Pixel(2, 479), 0x001F);
    EXPECT_EQ(kit_test::Pixel(3, 479), 0);
}

TEST_F(Render, CellsAreCutRowByRowAndSubGraphicsSharePixels) {
    // 3 x 2 cells of 2 x 2, each its own colour: cell i has red = 40 * i
    std::vector<uint8_t> px(6 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            int cell = (y / 2) * 3 + x / 2;
            uint8_t* p = &px[size_t(y * 6 + x) * 4];
            p[0] = uint8_t(40 * cell);
            p[1] = 0;
            p[2] = 0;
            p[3] = 255;
        }
    ASSERT_TRUE(testpng::Write("cells.png", 6, 4, px));
    int cells[5];
    ASSERT_EQ(LoadGraphicCells("cells.png", 5, 3, 2, 2, 2, cells), 0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(cells[i], -1);
        DrawGraphic(10 * i, 0, cells[i], 1);
        EXPECT_NEAR(At(10 * i, 0).r, 40 * i, 8) << "cell " << i;
        EXPECT_NEAR(At(10 * i + 1, 1).r, 40 * i, 8) << "cell " << i;
    }
    int sub = CreateSubGraphic(1, 0, 1, 2, cells[4]);
    ASSERT_NE(sub, -1);
    DeleteHandle(cells[4]);  // the sub-graphic keeps the shared pixels alive
    Fill(0, 0, 0);
    EXPECT_EQ(DrawGraphic(0, 0, sub, 1), 0);
    EXPECT_NEAR(At(0, 0).r, 160, 8);
    EXPECT_EQ(kit_test::Pixel(1, 0), 0);
    EXPECT_EQ(CreateSubGraphic(1, 0, 5, 5, cells[0]), -1);  // outside the source
    int tooMany[7];
    EXPECT_EQ(LoadGraphicCells("cells.png", 7, 3, 2, 2, 2, tooMany), -1);
    EXPECT_EQ(tooMany[6], -1);
}

TEST_F(Render, BadFilesGiveMinusOneAndBadHandlesDoNothing) {
    ASSERT_TRUE(testpng::Write("ok.png", 4, 4, testpng::Solid(4, 4, 255, 255, 0), false));
    std::ifstream in("ok.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto writeFile = [](const char* name, const std::string& data) { std::ofstream(name, std::ios::binary) << data; };
    writeFile("truncated.png", bytes.substr(0, bytes.size() / 2));
    std::string corrupt = bytes;
    for (size_t i = 40; i < corrupt.size(); i += 3) corrupt[i] = char(corrupt[i] ^ 0x5A);
    writeFile("corrupt.png", corrupt);
    writeFile("text.png", "not a picture");
    writeFile("empty.png", "");
    ASSERT_TRUE(testpng::Write("mis.png", 4, 4, testpng::Solid(4, 4, 1, 2, 3), false));
    ASSERT_TRUE(testpng::Write("mis_a.png", 3, 4, testpng::Solid(3, 4, 255, 0, 0), false));
    for (const char* name : {"missing.png", "truncated.png", "corrupt.png", "text.png", "empty.png", "mis.png"})
        EXPECT_EQ(LoadGraphicFile(name), -1) << name;

    int h = LoadGraphicFile("ok.png");
    ASSERT_NE(h, -1);
    EXPECT_EQ(DeleteHandle(h), 0);
    EXPECT_EQ(DrawGraphic(0, 0, h, 1), -1);
    EXPECT_EQ(DrawGraphic(0, 0, -1, 1), -1);
    int again = LoadGraphicFile("ok.png");
    EXPECT_NE(again, h);  // a stale handle never names the newer graphic
    EXPECT_EQ(DrawGraphic(0, 0, h, 1), -1);
    EXPECT_EQ(kit_test::Pixel(0, 0), 0);
    EXPECT_EQ(CreateSubGraphic(0, 0, 1, 1, -1), -1);
}

TEST_F(Render, CallLogRecordsLoadsAndDraws) {
    ASSERT_TRUE(testpng::Write("b.png", 2, 2, testpng::Solid(2, 2, 0, 0, 255), false));
    kit_test::EnableLog(true);
    int h = LoadGraphicFile("b.png");
    DrawGraphic(7, 9, h, 1);
    kit_test::EnableLog(false);
    const auto& log = kit_test::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].op, "LoadGraphicFile");
    EXPECT_EQ(log[0].text, "b.png");
    EXPECT_EQ(log[0].result, h);
    EXPECT_EQ(log[1].op, "DrawGraphic");
    EXPECT_EQ(log[1].handle, h);
    EXPECT_EQ(log[1].x, 7);
    EXPECT_EQ(log[1].y, 9);
}

// The one-copy lock. The second copy runs in a process of its own, started
// afresh: a forked copy of this one would inherit the kit's threads' locks
// without the threads.
TEST(Instance, SecondCopyProbe) {
    const char* title = getenv("PLINOA_INSTANCE_PROBE");
    if (!title) GTEST_SKIP() << "started by the tests of the one-copy lock only";
    kit_test::Reset();
    kit_test::UseHeadless(getenv("PLINOA_INSTANCE_HEADLESS") != nullptr);
    SetWindowTitle(title);
    _exit(StartLibrary() == -1 ? 1 : 0);
}

// A second copy's start, in the real window or headless: 0 when it started, 1 when refused.
int SecondCopy(const std::string& title, bool headless) {
    // Everything the child needs is made before the fork: after it, only exec.
    // It keeps this process's environment (the display, the audio driver).
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("PLINOA_INSTANCE_PROBE=" + title);
    if (headless) env.push_back("PLINOA_INSTANCE_HEADLESS=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    char filter[] = "--gtest_filter=Instance.SecondCopyProbe";
    char self[] = "/proc/self/exe";
    char* const argv[] = {self, filter, nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        execve(self, argv, envp.data());
        _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies of the headless kit run side by side under one title, as the soak and
// the benchmarks do beside the game.
TEST(Instance, HeadlessCopiesTakeNoLock) {
    const std::string title = support::OwnTitle();
    support::PrepareHeadlessKit();
    SetWindowTitle(title.c_str());
    ASSERT_EQ(StartLibrary(), 0);
    EXPECT_EQ(SecondCopy(title, true), 0);
    support::EndHeadlessKit();
}

// The real window takes the lock: a second real window with the same title is
// refused while the first runs, and starts once it has ended; a headless copy
// is never refused.
TEST(Window, SecondCopyWithTheSameTitleIsRefused) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const std::string title = support::OwnTitle();
    kit_test::Reset();
    SetWindowTitle(title.c_str());
    ChangeWindowMode(1);
    ASSERT_EQ(StartLibrary(), 0);
    struct Copy {
        const char* what;
        std::string title;
        bool headless;
        int exit;
    };
    const Copy whileRunning[] = {
        {"the same title", title, false, 1},
        {"another title", title + "-another", false, 0},
        {"the same title, headless", title, true, 0},
    };
    for (const Copy& c : whileRunning) EXPECT_EQ(SecondCopy(c.title, c.headless), c.exit) << c.what;
    EndLibrary();
    EXPECT_EQ(SecondCopy(title, false), 0) << "free again once the first copy ends";
    kit_test::Reset();
}

TEST(Window, RealWindowShowsThePresentedFrame) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
    kit_test::Reset();
    SetWindowTitle(("★ウィンドウ★" + std::to_string(getpid())).c_str());
    ChangeWindowMode(1);
    ASSERT_EQ(StartLibrary(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PumpMessages(), 0);
        ClearDrawTarget();
        DrawRectangle(100, 100, 200, 150, MakeColorCode(255, 0, 0), 1);
        DrawRectangle(600, 400, 640, 480, MakeColorCode(0, 0, 255), 1);
        PresentFrame();
    }
    std::vector<uint16_t> shown;
    ASSERT_TRUE(kit_test::ReadPresentedFrame(shown));
    EXPECT_EQ(shown[size_t(120 * 640 + 150)], 0xF800);
    EXPECT_EQ(shown[size_t(450 * 640 + 620)], 0x001F);
    EXPECT_EQ(shown[size_t(10 * 640 + 10)], 0);
    EndLibrary();
    kit_test::Reset();
}

// With nothing to show a window on (SDL would fall back to a driver that shows
// nothing), the kit does not start: a game nobody can see would run for good.
TEST(Window, WithoutADisplayTheKitDoesNotStart) {
    const char* was = getenv("DISPLAY");
    const std::string display = was ? was : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    kit_test::Reset();
    SetWindowTitle(("no display " + std::to_string(getpid())).c_str());
    ChangeWindowMode(1);
    EXPECT_EQ(StartLibrary(), -1);
    if (!display.empty()) {
        // Nothing of the refused start is left behind, the single-copy lock included.
        setenv("DISPLAY", display.c_str(), 1);
        EXPECT_EQ(StartLibrary(), 0);
        EndLibrary();
    }
    kit_test::Reset();
}

}  // namespace
