// Frame pacing of Plinoa: the real frame loop with the real clock and real
// sleeps for 20 seconds (PACING_SECONDS overrides), drawing headless, a
// one-player game on the placeholder assets with the frame-rate display on.
// Reports the mean interval between frame starts, the share of intervals
// beyond 18 ms, and what the loop's own 30-frame rate window read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "framework/SceneManager.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempGame.h"
#include "tools/genassets/AssetSet.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds() {
    const char* s = getenv("PACING_SECONDS");
    return s && atof(s) > 0 ? atof(s) : 20.0;
}

void BM_FrameLoopPacing(benchmark::State& state) {
    TempGame game;
    std::string error;
    if (!genassets::WriteAssetSet(game.Root(), &error)) {
        state.SkipWithError(("cannot write the assets: " + error).c_str());
        return;
    }
    game.MakeDir("SaveData");
    support::PrepareHeadlessKit();
    kit_test::UseRealClock(true);
    if (StartLibrary() != 0) {
        state.SkipWithError("the kit did not start");
        return;
    }
    SetDefaultFontSize(20);
    gameState = GameState{};
    gameState.playMode = MODE_ENDLESS;
    gameState.bgmChoice = 16;
    optionData = OptionData{};

    std::vector<double> intervalsMs, windows;
    for (auto _ : state) {
        C_SceneManager loop;
        loop.sceneId = SCENE_1PLAYER_PLAY;
        loop.ChangeScene();
        const auto end = Clock::now() + std::chrono::duration<double>(Seconds());
        auto last = Clock::now();
        bool first = true;
        while (PumpMessages() == 0) {
            const auto start = Clock::now();
            if (!first) intervalsMs.push_back(std::chrono::duration<double, std::milli>(start - last).count());
            first = false;
            last = start;
            if (start >= end || !loop.RunFrame()) break;
            if (loop.fpsFrameCount == 1 && !intervalsMs.empty()) windows.push_back(loop.fps);
        }
    }
    support::EndHeadlessKit();

    if (intervalsMs.empty() || windows.size() < 2) {
        state.SkipWithError("too few frames");
        return;
    }
    windows.erase(windows.begin());  // the first window began before the loop did
    double sum = 0;
    int beyond18 = 0;
    for (double d : intervalsMs) {
        sum += d;
        beyond18 += d > 18.0;
    }
    int shown60 = 0;
    double windowSum = 0;
    for (double w : windows) {
        windowSum += w;
        char text[32];
        snprintf(text, sizeof text, "%.1f", w);
        shown60 += std::string(text) == "60.0";
    }
    const auto [lowest, highest] = std::minmax_element(windows.begin(), windows.end());
    state.counters["frames"] = double(intervalsMs.size());
    state.counters["mean_interval_ms"] = sum / double(intervalsMs.size());
    state.counters["beyond_18ms_pct"] = 100.0 * beyond18 / double(intervalsMs.size());
    state.counters["window_fps_mean"] = windowSum / double(windows.size());
    state.counters["window_fps_min"] = *lowest;
    state.counters["window_fps_max"] = *highest;
    state.counters["windows_showing_60.0_pct"] = 100.0 * shown60 / double(windows.size());
}
BENCHMARK(BM_FrameLoopPacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
