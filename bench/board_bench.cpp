// Two boards playing each other headless, without drawing: scripted launches,
// cursor walks and fast rises, attack passed both ways, a new game on a loss.
// Reports board frames per second (two per played frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "board/Field.h"
#include "framework/GameState.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"

namespace {

// Both boards draw from one shared script, so b's moves depend on a's draw before it; of r % 7,
// values 0–1 walk left and 5–6 walk right, and any other value clears that side's repeat count.
void Act(C_Field& f, uint32_t& script) {
    // A linear congruential step, wrapping modulo 2^32; shifting off the low 8 bits drops the bits
    // with the shortest periods.
    script = script * 1664525u + 1013904223u;
    const uint32_t r = script >> 8;
    if (r % 6 == 0) f.Launch();
    if (r % 7 < 2) f.MoveCursorLeft();
    else f.leftRepeat = 0;
    if (r % 7 > 4) f.MoveCursorRight();
    else f.rightRepeat = 0;
    if (r % 11 == 0) f.RiseFast();
}

void BM_TwoBoardFrames(benchmark::State& state) {
    support::PrepareHeadlessKit();
    if (StartLibrary() != 0) {
        state.SkipWithError("kit did not start");
        return;
    }
    gameState.playMode = MODE_VS_COM;
    gameState.abilitiesOn = true;
    gameState.attackUnit = 30;
    {
        // Scoped so that both boards are destroyed before EndLibrary runs.
        C_Field a, b;
        uint32_t script = 777;
        int frame = 0, games = 0;
        for (auto _ : state) {
            if (frame == 0) {
                a.NewGame(0, 1, 500 + games, false, true, 0, MODE_VS_COM);
                b.NewGame(0, 2, 500 + games, true, true, 0, MODE_VS_COM);
                a.SetCharacter(games % 11);
                b.SetCharacter((games + 5) % 11);
                ++games;
            }
            ++frame;
            // Read before either Update, so each board sees the other's chain from before this
            // frame.
            const bool chainsA = a.chain >= 1, chainsB = b.chain >= 1;
            a.Update(frame, chainsB);
            b.Update(frame, chainsA);
            Act(a, script);
            Act(b, script);
            if (a.outgoingAttack > 0) b.incomingAttack += a.outgoingAttack, b.shownIncoming = 0;
            if (b.outgoingAttack > 0) a.incomingAttack += b.outgoingAttack, a.shownIncoming = 0;
            // Cleared after both transfers, so each attack is delivered only once.
            a.outgoingAttack = b.outgoingAttack = 0;
            // Bitwise | rather than ||, so both boards are always checked.
            const bool lost = a.CheckLose() | b.CheckLose();
            if (lost) frame = 0;
            benchmark::DoNotOptimize(a.score + b.score);
        }
        state.counters["games"] = games;
        state.SetItemsProcessed(state.iterations() * 2);
    }
    EndLibrary();
}
BENCHMARK(BM_TwoBoardFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
