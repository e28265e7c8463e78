// One busy frame (clear, two 640x480 backgrounds, 224 blocks of 26x26 with alpha, 20 texts)
// through our renderer, and the same draws through SDL's software blitter into RGB565.
#include "bench/BenchCompare.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPng.h"

#include <SDL2/SDL.h>
#include <unistd.h>

namespace {

// Twenty labels mixing ASCII, full-width, half-width kana and other multibyte text; label i is
// drawn in column i % 4 and row i / 4.
const char* kTexts[20] = {"SCORE 00012345", "ＮＥＸＴ",    "LEVEL 12",    "ＣＨＡＩＮ ５", "HP 15000",
                          "ﾌﾟﾘﾉｱ",          "1P",          "2P",          "TIME 02:59",    "ポーズ",
                          "WIN 3",          "COM LEVEL 8", "READY",       "GO!",           "FPS 60.0",
                          "つづける",       "やめる",      "ATTACK 1200", "★★★",           "Ver_1.52"};

// Writes three PNGs into a scratch folder, starts the headless kit and loads them; ok is set only
// when the folder exists, the kit starts and all three loads return a handle other than -1.
struct Assets {
    TempFolder dir{"plinoa-bench-render"};
    int bg1 = -1, bg2 = -1, block = -1;
    bool ok = false;
    Assets() {
        if (dir.Root().empty()) return;
        std::vector<uint8_t> bg = testpng::Solid(640, 480, 30, 60, 90);
        // Replaces each pixel's red byte with its x divided by 3, so the backgrounds are not flat:
        // red runs from 0 at x = 0 to 213 at x = 639.
        for (size_t i = 0; i < bg.size(); i += 4) bg[i] = uint8_t(i / 4 % 640 / 3);
        testpng::Write("bg1.png", 640, 480, bg, false);
        testpng::Write("bg2.png", 640, 480, bg, false);
        std::vector<uint8_t> blk = testpng::Solid(26, 26, 200, 40, 40);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x) {
                // The distance to the nearest border; for example, x = 2, y = 10 gives 2.
                int edge = std::min(std::min(x, 25 - x), std::min(y, 25 - y));
                // Alpha is 0 on the outer ring, 160 on the next two rings and 255 inside, so each
                // block has transparent, blended and opaque pixels.
                blk[size_t(y * 26 + x) * 4 + 3] = uint8_t(edge == 0 ? 0 : edge < 3 ? 160 : 255);
            }
        testpng::Write("block.png", 26, 26, blk);
        // The files are written before the kit starts and loads them by name.
        support::PrepareHeadlessKit();
        if (StartLibrary() != 0) return;
        bg1 = LoadGraphicFile("bg1.png");
        bg2 = LoadGraphicFile("bg2.png");
        block = LoadGraphicFile("block.png");
        ok = bg1 != -1 && bg2 != -1 && block != -1;
    }
    // Runs at static destruction, after every benchmark has finished.
    ~Assets() { support::EndHeadlessKit(); }
};

// The assets are built on the first call and shared by later runs.
Assets& Get() {
    static Assets a;
    return a;
}

void BM_OurRenderer(benchmark::State& state) {
    Assets& a = Get();
    if (!a.ok) {
        state.SkipWithError("assets");
        return;
    }
    // The colour is computed once, outside the timed loop.
    unsigned white = MakeColorCode(255, 255, 255);
    for (auto _ : state) {
        ClearDrawTarget();
        DrawGraphic(0, 0, a.bg1, 0);
        DrawGraphic(0, 0, a.bg2, 1);
        for (int i = 0; i < 224; ++i)
            DrawGraphic(20 + (i % 14) * 26 + (i / 112) * 50, 60 + (i / 14 % 8) * 26 + (i / 112) * 200, a.block, 1);
        for (int i = 0; i < 20; ++i) DrawDefaultText(10 + (i % 4) * 150, 10 + (i / 4) * 24, kTexts[i], white);
        // Reading one back-buffer pixel keeps the draws from being optimized away.
        benchmark::DoNotOptimize(kit_test::BackBuffer()[1000]);
    }
}
BENCHMARK(BM_OurRenderer)->Unit(benchmark::kMicrosecond);

void BM_SdlSoftwareBlit(benchmark::State& state) {
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
    // The backgrounds match the screen's format, so their blits are copies, while the ARGB8888
    // block and text surfaces are converted and alpha-blended.
    SDL_Surface* bg1 = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* bg2 = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, 26, 26, 32, SDL_PIXELFORMAT_ARGB8888);
    // Texts: SDL draws no text itself, so pre-made glyph strips of a similar size stand in.
    SDL_Surface* text = SDL_CreateRGBSurfaceWithFormat(0, 140, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(bg1, nullptr, SDL_MapRGB(bg1->format, 30, 60, 90));
    SDL_FillRect(bg2, nullptr, SDL_MapRGB(bg2->format, 30, 60, 90));
    // A uniform alpha of 200, unlike the ringed edges of the loaded block.
    SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 200, 40, 40, 200));
    SDL_FillRect(text, nullptr, SDL_MapRGBA(text->format, 255, 255, 255, 128));
    SDL_SetSurfaceBlendMode(block, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0);
        SDL_BlitSurface(bg1, nullptr, screen, nullptr);
        SDL_BlitSurface(bg2, nullptr, screen, nullptr);
        for (int i = 0; i < 224; ++i) {
            // The same positions as the blocks drawn by our renderer.
            SDL_Rect r{20 + (i % 14) * 26 + (i / 112) * 50, 60 + (i / 14 % 8) * 26 + (i / 112) * 200, 26, 26};
            SDL_BlitSurface(block, nullptr, screen, &r);
        }
        for (int i = 0; i < 20; ++i) {
            SDL_Rect r{10 + (i % 4) * 150, 10 + (i / 4) * 24, 140, 20};
            SDL_BlitSurface(text, nullptr, screen, &r);
        }
        benchmark::DoNotOptimize(static_cast<uint16_t*>(screen->pixels)[1000]);
    }
    // The surfaces are freed after timing.
    for (SDL_Surface* s : {screen, bg1, bg2, block, text}) SDL_FreeSurface(s);
}
BENCHMARK(BM_SdlSoftwareBlit)->Unit(benchmark::kMicrosecond);

}  // namespace

// Pairs the two benchmarks so that their results are compared.
int main(int argc, char** argv) { return benchcompare::Main(argc, argv, {{"BM_OurRenderer", "BM_SdlSoftwareBlit"}}); }
