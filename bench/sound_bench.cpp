// The mixer and the Ogg decoder, each against the length of audio it makes:
// realtime_x is audio seconds per second of work, core_pct the share of one
// core that playing in real time takes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>

#include "kit/kit.h"
#include "kit/kit_test.h"
#include "sound_files.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempFolder.h"

namespace {

float Music(int c, double t) {
    return float(0.2 * std::sin(2 * 3.14159265 * (220 + 110 * c) * t) + 0.1 * std::sin(2 * 3.14159265 * 1234 * t));
}

bool Start(bool headless) {
    support::PrepareHeadlessKit();
    kit_test::UseHeadless(headless);
    return StartLibrary() == 0;
}

int LoadAs(const char* name, int type) {
    SetSoundLoadType(type);
    int h = LoadSoundFile(name, 3, -1);
    SetSoundLoadType(LOAD_DECODED);
    return h;
}

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, Clock::time_point began, double audioSecondsPerIteration) {
    double audio = audioSecondsPerIteration * double(state.iterations());
    double spent = std::chrono::duration<double>(Clock::now() - began).count();
    state.counters["realtime_x"] = audio / spent;
    state.counters["core_pct"] = 100.0 * spent / audio;
}

// 16 looped voices, 10 ms of output per iteration. Arg 0: 10 WAV voices and
// 3 each of a compressed and a streamed Ogg, decoding included; arg 1: 16 WAV
// voices, the mixer alone.
void BM_Mix16Voices(benchmark::State& state) {
    TempFolder dir("plinoa-sound");
    if (!Start(true)) {
        state.SkipWithError("StartLibrary failed");
        return;
    }
    std::vector<float> music = sound_files::Make(20.0, 44100, 2, Music);
    sound_files::Write("music.ogg", sound_files::Ogg(music, 44100, 2, 0.5f));
    sound_files::Write("se.wav", sound_files::Wav(sound_files::Make(2.0, 44100, 2, Music), 44100, 2, 16));
    std::vector<int> voices;  // one entry per play
    const bool wavOnly = state.range(0) == 1;
    int streamed = LoadAs("music.ogg", LOAD_STREAMED), compressed = LoadAs("music.ogg", LOAD_COMPRESSED);
    for (int i = 0; i < 3 && !wavOnly; ++i) voices.push_back(streamed), voices.push_back(compressed);
    while (voices.size() < 16) {
        int se = LoadAs("se.wav", LOAD_DECODED);
        for (int k = 0; k < 3 && voices.size() < 16; ++k) voices.push_back(se);
    }
    for (int h : voices) PlaySoundHandle(h, PLAY_LOOP, 1);
    kit_test::WaitSoundStreamPass();
    Clock::time_point began = Clock::now();
    for (auto _ : state) kit_test::AdvanceClock(10);
    Report(state, began, 0.010);
    EndLibrary();
}
BENCHMARK(BM_Mix16Voices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One minute of stereo 44.1 kHz Ogg decoded into memory.
void BM_DecodeOggMinute(benchmark::State& state) {
    TempFolder dir("plinoa-sound");
    if (!Start(true)) {
        state.SkipWithError("StartLibrary failed");
        return;
    }
    sound_files::Write("minute.ogg", sound_files::Ogg(sound_files::Make(60.0, 44100, 2, Music), 44100, 2, 0.5f));
    Clock::time_point began = Clock::now();
    for (auto _ : state) {
        int h = LoadAs("minute.ogg", LOAD_DECODED);
        if (h == -1) state.SkipWithError("decoding failed");
        DeleteHandle(h);
    }
    Report(state, began, 60.0);
    EndLibrary();
}
BENCHMARK(BM_DecodeOggMinute)->Unit(benchmark::kMillisecond);

// A streamed Ogg plays through the audio device (SDL's dummy driver when there
// is no sound card) while the main thread loads a scene's worth of sounds over
// and over; starved counts the times the output found no samples ready.
void BM_StreamWhileLoading(benchmark::State& state) {
    TempFolder dir("plinoa-sound");
    if (!Start(false)) {
        state.SkipWithError("no window or audio device");
        return;
    }
    sound_files::Write("music.ogg", sound_files::Ogg(sound_files::Make(30.0, 48000, 2, Music), 48000, 2, 0.5f));
    sound_files::Write("se.wav", sound_files::Wav(sound_files::Make(0.5, 22050, 1, Music), 22050, 1, 16));
    sound_files::Write("bgm.ogg", sound_files::Ogg(sound_files::Make(5.0, 44100, 2, Music), 44100, 2, 0.5f));
    int music = LoadAs("music.ogg", LOAD_STREAMED);
    PlaySoundHandle(music, PLAY_LOOP, 1);
    for (auto _ : state) {
        std::vector<int> scene;
        for (int i = 0; i < 6; ++i) scene.push_back(LoadAs("se.wav", LOAD_DECODED));
        scene.push_back(LoadAs("bgm.ogg", LOAD_DECODED));
        for (int h : scene) DeleteHandle(h);
    }
    state.counters["starved"] = double(kit_test::SoundStarvedCount());
    EndLibrary();
}
BENCHMARK(BM_StreamWhileLoading)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
