// The COM's planning at its hidden level on a crowded board, and one frame of
// both boards drawn with every effect showing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "board/Field.h"
#include "framework/GameState.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/BoardAssets.h"
#include "tests/support/BoardText.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempGame.h"

namespace {

// A mid-game stack twelve rows high with groups left to settle.
const std::initializer_list<const char*> kStack = {
    "..Y.R..", "G.YWRB.", "GRBWYBW", "RRBGYGW", "BWGGRYB", "WYBRRGY",
    "YBWRGBR", "GRWBYWB", "BGYWRGY", "RWGYBRW", "WBRGWYG", "YGBRYBR",
};

struct Scene {
    TempGame game;
    C_Field boards[2];
    C_Field bare[2];  // no images: what the board's own drawing logic costs
    Scene() {
        support::PrepareHeadlessKit();
        StartLibrary();
        gameState.playMode = MODE_VS_COM;
        gameState.blockPattern = 1;
        for (int p = 1; p <= 2; ++p) {
            bare[p - 1].NewGame(0, p, 11, true, true, 16, MODE_VS_COM);
            bare[p - 1].SetCharacter(0);
            boardtext::Load(bare[p - 1], kStack);
        }
        boardassets::Write(game);
        for (int p = 1; p <= 2; ++p) {
            boards[p - 1].NewGame(0, p, 11, true, true, 16, MODE_VS_COM);
            boards[p - 1].SetCharacter(0);
            boardtext::Load(boards[p - 1], kStack);
        }
    }
    ~Scene() {
        for (C_Field& f : boards) f.ReleaseRoundImages();
        for (C_Field& f : bare) f.ReleaseRoundImages();
        EndLibrary();
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_PlanComLevel16(benchmark::State& state) {
    C_Field& f = TheScene().boards[0];
    f.comLevel = 16;
    for (auto _ : state) {
        f.PlanCom();
        benchmark::DoNotOptimize(f.comTarget);
    }
}
BENCHMARK(BM_PlanComLevel16)->Unit(benchmark::kMicrosecond);

// A chain step in progress on both boards: six blocks fading with their
// effects (two of them stars), the popup, shake, rise, a blinking gauge,
// counting score and attack icons, and the block waiting at the cursor.
void SetUpEffects(C_Field (&boards)[2]) {
    for (C_Field& f : boards) {
        const int erased[6][2] = {{0, 6}, {1, 6}, {2, 6}, {2, 7}, {4, 8}, {4, 9}};
        for (const auto& e : erased) f.eraseColour[e[0]][e[1]] = 1 + (e[0] + e[1]) % 5;
        f.star[2][8] = f.star[5][12] = true;
        f.boardState = C_Field::BOARD_ERASE_ANIMATION;
        f.animTimer = 30;
        f.chain = 12;
        f.popupColumn = 0;
        f.popupRow = 8;
        f.popupPoints = 123456;
        f.risePx = 13;
        f.shake = 1;
        f.launcherState = C_Field::LAUNCHER_READY;
        f.flyY = 150;
        f.hp = 4200;
        f.score = 87654321;
        f.incomingAttack = 55500;
    }
}

void DrawFrames(benchmark::State& state, C_Field (&boards)[2]) {
    SetUpEffects(boards);
    for (auto _ : state) {
        for (C_Field& f : boards) {
            f.shownScore = 0;
            f.shownIncoming = 55500;
            f.Draw(1);
        }
    }
}

void BM_DrawBothBoardsAllEffects(benchmark::State& state) { DrawFrames(state, TheScene().boards); }
BENCHMARK(BM_DrawBothBoardsAllEffects)->Unit(benchmark::kMicrosecond);

void BM_DrawBothBoardsNoPixels(benchmark::State& state) { DrawFrames(state, TheScene().bare); }
BENCHMARK(BM_DrawBothBoardsNoPixels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
