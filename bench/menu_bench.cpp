// Whole frames of the menu's records, options and remap pages through the
// frame loop, headless, with the placeholder assets: update, clear, the
// chequer background, the items, the panel and every text of the page.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "framework/SceneManager.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "screens/C_Menu.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempFolder.h"
#include "tools/genassets/AssetSet.h"

namespace {

// Arg: the page. The records page shows its endless table, the options page
// its burning fuse, the remap page the navigation panel of two pads.
void BM_MenuPageFrame(benchmark::State& state) {
    TempFolder dir("plinoa_bench_menu");
    std::string error;
    if (dir.Root().empty() || !genassets::WriteAssetSet(dir.Root(), &error)) {
        state.SkipWithError("no asset folder");
        return;
    }
    dir.MakeDir("SaveData");
    support::PrepareHeadlessKit();
    kit_test::SetPadCount(2);
    if (StartLibrary() != 0) {
        state.SkipWithError("kit did not start");
        return;
    }
    for (int i = 0; i < kRankRows; ++i) {
        hiScoreRecord.endlessScore[i] = 1234567 - 1000 * i;
        hiScoreRecord.endlessFrames[i] = 20000 + 77 * i;
        for (auto& table : hiScoreRecord.names) std::memcpy(table[i], "PLAYER 123", kNameBytes);
    }
    {
        C_SceneManager loop;
        loop.sceneId = SCENE_MENU;
        loop.ChangeScene();
        auto& menu = static_cast<C_Menu&>(*loop.scene);
        const int page = int(state.range(0));
        menu.EnterPage(page);
        for (int i = 0; i < 60; ++i) loop.RunFrame();
        for (auto _ : state) {
            if (page == MENU_PAGE_OPTIONS) {
                menu.cursor = 4;
                menu.eraseState = 20;  // the fuse, held in place
            }
            loop.RunFrame();
        }
    }
    support::EndHeadlessKit();
}
BENCHMARK(BM_MenuPageFrame)
    ->Arg(MENU_PAGE_RECORDS)
    ->Arg(MENU_PAGE_OPTIONS)
    ->Arg(MENU_PAGE_REMAP)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
