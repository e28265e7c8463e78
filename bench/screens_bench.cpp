// Whole frames of the character select, the game over with its name entry,
// the result and the ending roll, through the frame loop in a headless kit
// over the placeholder assets: update, draw and present, as the game runs them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/GameState.h"
#include "framework/Ranking.h"
#include "framework/SaveData.h"
#include "framework/SceneManager.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempFolder.h"
#include "tools/genassets/AssetSet.h"

namespace {

// The placeholder set in a scratch folder that the process works in.
class Folder {
public:
    Folder() {
        ok_ = !folder_.Root().empty() && genassets::WriteAssetSet(folder_.Root(), nullptr);
        folder_.MakeDir("SaveData");
    }
    bool Ok() const { return ok_; }

private:
    TempFolder folder_{"plinoa_bench_screens"};
    bool ok_ = false;
};

void RunScene(benchmark::State& state, int sceneId) {
    static Folder folder;
    if (!folder.Ok()) {
        state.SkipWithError("placeholder assets not written");
        return;
    }
    support::PrepareHeadlessKit();
    if (StartLibrary() != 0) {
        state.SkipWithError("kit did not start");
        return;
    }
    {
        auto loop = std::make_unique<C_SceneManager>();
        loop->sceneId = sceneId;
        loop->ChangeScene();
        // Past the fade-in, with the blinking cell and row in their drawn half.
        for (int i = 0; i < 60; ++i) loop->RunFrame();
        int frames = 0;
        for (auto _ : state) {
            if (!loop->RunFrame()) {
                state.SkipWithError("the loop ended");
                break;
            }
            ++frames;
        }
        state.SetItemsProcessed(frames);
    }
    EndLibrary();
}

void BM_CharaSelectFrame(benchmark::State& state) {
    gameState.playMode = MODE_VS_COM;
    RunScene(state, SCENE_CHARA_SELECT);
}
BENCHMARK(BM_CharaSelectFrame)->Unit(benchmark::kMicrosecond);

void BM_GameOverNameEntryFrame(benchmark::State& state) {
    gameState.playMode = MODE_ENDLESS;
    gameState.scoreP1 = 123456;
    gameState.playFrames = 4000;
    hiScoreRecord = HiScoreRecord{};
    InsertHiScore();  // ranked: the table, the entry panel and the 60 grid cells
    RunScene(state, SCENE_GAME_OVER);
}
BENCHMARK(BM_GameOverNameEntryFrame)->Unit(benchmark::kMicrosecond);

void BM_ResultFrame(benchmark::State& state) {
    gameState.playMode = MODE_VS_COM;
    RunScene(state, SCENE_RESULT);
}
BENCHMARK(BM_ResultFrame)->Unit(benchmark::kMicrosecond);

// The roll draws all of its 97 lines every frame, on the screen or not; the
// roll ends after 5942 updates, so a run stays below that many frames.
void BM_EndingFrame(benchmark::State& state) { RunScene(state, SCENE_ENDING); }
BENCHMARK(BM_EndingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
