// Any bytes as the custom-track configuration: every music number resolves to
// a track or to silence, and the loop starts it gives reach a playing custom
// track unchanged, which must keep playing and looping whatever they are.
#include "GameFuzz.h"
#include "board/Music.h"
#include "tools/genassets/Encode.h"
#include "tools/genassets/Synth.h"

namespace {

int g_track = -1;

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    // A short custom track, shorter than the time each loop start is played for.
    const std::vector<float> tone = genassets::Effect({{440, 660, 0.25, genassets::Wave::Square, 0.5}});
    if (!genassets::WriteOgg("OreBgm/OreBgm_1.ogg", tone, 7)) abort();
    SetSoundLoadType(2);
    g_track = LoadSoundFile("OreBgm/OreBgm_1.ogg", 3, -1);
    SetSoundLoadType(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterGameFolder();
    Setup();
    WriteHostFile("OreBgm/OreBgmConfig.dat", AsString(data, size));
    OreBgmConfig config;
    LoadOreBgmConfig(config);
    for (int choice = -2; choice <= BGM_NONE + 2; ++choice) {
        const int resolved = ResolveBgmChoice(choice, config);
        if (resolved == BGM_RANDOM) abort();
        if (resolved >= BGM_CUSTOM_FIRST && resolved <= BGM_CUSTOM_LAST &&
            config.loopStartMs[resolved - BGM_CUSTOM_FIRST] == -1)
            abort();
        PlayBgmFile(resolved);
        PlayBgmLoopStart(resolved, config);
    }
    for (int slot = 0; slot < 5; ++slot) {
        if (config.loopStartMs[slot] == -1 || g_track == -1) continue;
        SetSoundHandleLoopStart(PlayBgmLoopStart(BGM_CUSTOM_FIRST + slot, config), g_track);
        PlaySoundHandle(g_track, 3, 1);
        kit_test::AdvanceClock(400);  // past the track's end: it loops at least once
        if (IsSoundHandlePlaying(g_track) != 1) abort();
        StopSoundHandle(g_track);
    }
    return 0;
}
