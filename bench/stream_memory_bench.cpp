// What the menu's sixteen streamed tracks cost in memory: the placeholder set,
// "Material" packed into MATERIAL.w58 the way build/tools/pack packs it (and,
// for comparison, stored whole or left loose), "OreBgm" loose; the sixteen
// tracks opened streamed through the kit. Reports the heap in use
// before and after, the cost per handle and the archive's size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveSettings.h"
#include "board/Music.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempGame.h"
#include "tools/Packer.h"
#include "tools/genassets/AssetSet.h"

namespace {

enum Layout { PACKED_AS_THE_TOOL_PACKS, ALL_STORED, LOOSE };

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_MenuStreamedTracks(benchmark::State& state) {
    const Layout layout = Layout(state.range(0));
    TempGame game;
    std::string error;
    if (!genassets::WriteAssetSet(game.Root(), &error)) {
        state.SkipWithError(("cannot write the assets: " + error).c_str());
        return;
    }
    double archiveBytes = 0;
    if (layout != LOOSE) {
        PackNode root;
        root.folder = true;
        if (!ReadFolder(game.Root() + "/Material", &root, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        PackOptions options;
        options.keyString = "bench key";
        options.store = layout == ALL_STORED;
        const std::string bytes = BuildArchive(root, options);
        archiveBytes = double(bytes.size());
        game.WriteFile("MATERIAL.w58", bytes);
        std::filesystem::remove_all(game.Root() + "/Material");
        SetArchiveKey("bench key");
    }
    support::PrepareHeadlessKit();
    SetUseArchives(1);
    SetArchiveExtension("w58");
    if (StartLibrary() != 0) {
        state.SkipWithError("the kit did not start");
        return;
    }
    size_t before = 0, after = 0;
    int opened = 0;
    for (auto _ : state) {
        before = HeapInUse();
        std::vector<int> handles;
        SetSoundLoadType(LOAD_STREAMED);
        // The menu's music, numbers 1 to 16.
        for (int number = 1; number <= BGM_NONE; ++number) handles.push_back(LoadSoundFile(MenuBgmFile(number), 3, -1));
        SetSoundLoadType(LOAD_DECODED);
        after = HeapInUse();
        opened = 0;
        for (int h : handles) opened += h != -1;
        for (int h : handles) DeleteHandle(h);
    }
    support::EndHeadlessKit();
    if (opened != 16) {
        state.SkipWithError("not every track opened");
        return;
    }
    state.counters["heap_before_MB"] = double(before) / 1e6;
    state.counters["heap_after_MB"] = double(after) / 1e6;
    state.counters["per_handle_MB"] = (double(after) - double(before)) / 16 / 1e6;
    state.counters["archive_MB"] = archiveBytes / 1e6;
}
BENCHMARK(BM_MenuStreamedTracks)
    ->ArgName("layout")  // 0 packed as the tool packs, 1 every member stored, 2 loose files
    ->Arg(PACKED_AS_THE_TOOL_PACKS)
    ->Arg(ALL_STORED)
    ->Arg(LOOSE)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
