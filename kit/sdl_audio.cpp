// The SDL backend's audio: SDL's audio device, converting from the mix format
// when the device takes another, or without a device a thread that takes the
// mix in real time as a device would.
#include "kit/backend.h"
#include "kit/internal.h"
#include "kit/leakcheck.h"
#include "kit/sdl_internal.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace kit::sdl {
namespace {

struct Audio {
    bool initialized = false;  // SDL's audio subsystem
    SDL_AudioDeviceID device = 0;
    SDL_AudioStream* toDevice = nullptr;  // mix format -> the device's, when they differ
    MixCallback mix = nullptr;
    int rate = 44100;
    std::vector<float> scratch;
    // without a device: a thread that takes the mix in real time, as a device would
    std::thread silent;
    std::atomic<bool> silentQuit{false};
};

Audio audio;

void DeviceCallback(void*, Uint8* stream, int len) {
    if (!audio.toDevice) {
        audio.mix(reinterpret_cast<float*>(stream), size_t(len) / (2 * sizeof(float)));
        return;
    }
    const size_t chunk = 512;
    audio.scratch.resize(chunk * 2);
    while (SDL_AudioStreamAvailable(audio.toDevice) < len) {
        audio.mix(audio.scratch.data(), chunk);
        SDL_AudioStreamPut(audio.toDevice, audio.scratch.data(), int(chunk * 2 * sizeof(float)));
    }
    SDL_AudioStreamGet(audio.toDevice, stream, len);
}

void SilentOutput() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const size_t chunk = size_t(audio.rate / 100);
    std::vector<float> buf(chunk * 2);
    int64_t done = 0;
    while (!audio.silentQuit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        for (const int64_t due = ms * audio.rate / 1000; done < due;) {
            const size_t n = size_t(std::min<int64_t>(int64_t(chunk), due - done));
            audio.mix(buf.data(), n);
            done += int64_t(n);
        }
    }
}

// A process that leaves through exit() while sound plays (Xlib does on an X
// error it has no handler for) destroys the mixer that the output calls into,
// and a thread still running there ends it with an abort. Registered once the
// output runs, this comes before any static object's destructor.
void StopOutputAtExit() {
    if (audio.silent.joinable()) {
        audio.silentQuit = true;
        audio.silent.join();
    }
    if (audio.device) SDL_PauseAudioDevice(audio.device, 1);
}

bool OpenDevice(int& rate) {
    DeviceAllocationsScope scope;
    QuietenSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio.initialized = true;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &DeviceCallback;
    audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (audio.device == 0) return false;
    rate = have.freq >= 8000 && have.freq <= 192000 ? have.freq : rate;
    if (have.format != AUDIO_F32SYS || have.channels != 2 || have.freq != rate) {
        audio.toDevice = SDL_NewAudioStream(AUDIO_F32SYS, 2, rate, have.format, have.channels, have.freq);
        if (!audio.toDevice) {
            SDL_CloseAudioDevice(audio.device);
            audio.device = 0;
            return false;
        }
    }
    return true;
}

void CloseDevice() {
    if (audio.device) SDL_CloseAudioDevice(audio.device);
    audio.device = 0;
    if (audio.toDevice) SDL_FreeAudioStream(audio.toDevice);
    audio.toDevice = nullptr;
    if (audio.initialized) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.initialized = false;
}

}  // namespace

bool OpenAudio(int& rate, MixCallback mix) {
    audio.mix = mix;
    if (!OpenDevice(rate)) CloseDevice();
    audio.rate = rate;
    return true;
}

bool ResumeAudio() {
    static const bool stopsAtExit = atexit(&StopOutputAtExit) == 0;
    (void)stopsAtExit;
    if (audio.device) {
        SDL_PauseAudioDevice(audio.device, 0);
        return true;
    }
    audio.silentQuit = false;
    return StartThread(audio.silent, SilentOutput, kSoundThreadFailure);
}

void CloseAudio() {
    if (audio.silent.joinable()) {
        audio.silentQuit = true;
        audio.silent.join();
    }
    CloseDevice();
}

}  // namespace kit::sdl
