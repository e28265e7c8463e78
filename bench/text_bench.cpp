// Twenty texts a frame, as a busy screen draws them, once the glyphs are cached.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "kit/kit.h"
#include "kit/kit_test.h"
#include "kit/sjis.h"
#include "tests/support/HeadlessKit.h"

namespace {

// Arg 0: on screen; arg 1: clipped away, which leaves decoding, lookup and
// layout without the pixel blending.
void BM_TwentyTexts(benchmark::State& state) {
    support::PrepareHeadlessKit();
    if (StartLibrary() != 0) {
        state.SkipWithError("StartLibrary failed");
        return;
    }
    int f16 = CreateFontToHandle("ＭＳ ゴシック", 16, 0, 0);
    int f20 = CreateFontToHandle("ＭＳ ゴシック", 20, 0, 0);
    const unsigned int white = MakeColorCode(255, 255, 255);
    const int top = state.range(0) ? -1000 : 20;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            DrawFormattedTextWithFont(20, top + i * 22, white, f20, "SCORE %08d", i * 1234);
            DrawTextWithFont(340, top + i * 22, "ゲームスタート ｽｺｱ", white, f16, 0);
        }
    }
    EndLibrary();
}
BENCHMARK(BM_TwentyTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DecodeCP932(benchmark::State& state) {
    const std::string text = "得点 00120 ｽｺｱ ゲームオーバー Continue?";
    for (auto _ : state) benchmark::DoNotOptimize(CP932ToCodePoints(text.data(), text.size()));
}
BENCHMARK(BM_DecodeCP932);

}  // namespace

BENCHMARK_MAIN();
