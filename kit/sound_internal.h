#pragma once
// Shared between the files of the kit's sound: the handles (sound_handles.cpp),
// the conversion to the mix format (sound_convert.cpp), the streamed voices'
// rings and their thread (sound_stream.cpp) and the mixer (sound_mixer.cpp).
// Not for the rest of the kit.
//
// Every voice reaches the mixer as stereo float at the mix rate: decoded sounds
// are converted once at load, Ogg voices as they are decoded, both through
// SDL's audio stream. The mixer sums in float and clips once at the end.
//
// Pan law: the far channel is attenuated by |pan| / 100 dB and the near one
// stays at full level, so 0 leaves a sound as it is and +-10000 (100 dB, below
// what 16-bit output can show) silences the far channel outright.
//
// Locks: a sound's decodeMutex guards its decoders and their streams; the
// mixer lock guards the table, the voices' play state and their sample rings.
// Whoever needs both takes decodeMutex first.
#include "archive/Stream.h"
#include "kit/hooks.h"
#include "kit/sound_decode.h"

#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit::sound {

constexpr int kMaxBuffers = 3;
constexpr size_t kRingFrames = 16384;    // what a streamed voice holds ready, ~0.37 s
constexpr size_t kPrefillFrames = 4096;  // decoded at play so output starts at once
constexpr size_t kRefillMin = 1024;      // the thread tops up rings missing at least this
constexpr int kNullRate = 44100;
constexpr int kPassMs = 10;

enum Kind { KIND_PCM, KIND_OGG_MEMORY, KIND_OGG_STREAM };

// Turns an Ogg voice into stereo at the mix rate. Each link of a chained file
// gets a converter of its own: the one before is flushed and emptied first.
struct Decoder {
    OggReader ogg;
    SDL_AudioStream* conv = nullptr;
    int convRate = 0, convChannels = 0;  // what conv takes
    size_t putFrames = 0;                // source frames per put
    std::vector<float> src;              // source gathered for the converter
    size_t srcFill = 0;
    int64_t fed = 0;           // source frames put into conv
    int64_t taken = 0;         // frames taken out of conv
    bool flushed = false;      // conv has all it will get
    std::vector<float> chunk;  // read, and not yet all given to conv
    size_t chunkAt = 0;
    bool ended = false;   // nothing more to read for this play
    bool broken = false;  // the data failed to decode
    ~Decoder() { FreeConv(); }
    void FreeConv() {
        if (conv) SDL_FreeAudioStream(conv);
        conv = nullptr;
    }
    // Ready for a play from the position the reader is at.
    void Restart() {
        FreeConv();
        chunk.clear();
        chunkAt = 0;
        ended = broken = false;
    }
};

struct Voice {
    // mixer lock
    bool playing = false;
    bool looped = false;
    uint32_t playId = 0;
    int64_t played = 0;  // frames output since the play began
    size_t pos = 0;      // decoded sounds: next frame
    std::vector<float> ring;
    size_t head = 0, fill = 0;
    bool srcDone = false;  // the ring holds the last frames of a once-play
    // decodeMutex
    std::unique_ptr<Decoder> dec;
};

struct Sound {
    std::mutex decodeMutex;
    bool dead = false;  // decodeMutex
    Kind kind = KIND_PCM;
    int buffers = kMaxBuffers;
    std::vector<float> pcm;          // stereo at the mix rate
    std::string bytes;               // Ogg kept in memory
    std::string path;                // full path, for more streams of a streamed sound
    std::unique_ptr<Decoder> spare;  // the reader opened at load, for the first play
    // mixer lock
    int loopMs = -1;
    float gain[2] = {1.0f, 1.0f};
    int next = 0;
    Voice voices[kMaxBuffers];
};

struct Slot {
    std::shared_ptr<Sound> sound;
    uint8_t generation = 0;
};

struct Mixer {
    std::mutex mix;
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    bool started = false;
    int loadType = 0;
    int rate = kNullRate;

    bool device = false;  // else the null output, which the kit's clock drives
    std::vector<float> nullBuf;

    // null output
    int64_t nullMs = 0, nullFrames = 0;

    std::thread thread;
    std::condition_variable wake;
    bool quit = false;
    uint64_t passes = 0;

    MixTap tap = nullptr;  // also gets every mixed chunk (the test controls' capture)
    int starved = 0;

    // A process that ends through exit() while the kit runs must not meet a
    // running thread here: that ends it with an abort instead.
    ~Mixer() {
        if (!thread.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mix);
            quit = true;
            wake.notify_all();
        }
        thread.join();
    }
};

extern Mixer mixer;  // the one mixer, its table of sounds and its outputs

// The handles (sound_handles.cpp).
int DeleteSound(int handle);

// To stereo float at the mix rate (sound_convert.cpp).
bool ToMixFormat(const WavSamples& in, std::vector<float>& out);     // a WAV file's samples
std::unique_ptr<Decoder> NewDecoder(Sound& s, StreamHandle stream);  // 0: the sound's bytes
// Appends up to `space` stereo frames at the mix rate of a voice's timeline,
// looping when asked; true once the play has nothing more to give.
bool Pull(Decoder& d, std::vector<float>& out, size_t space, bool looped, int loopMs);

// The streamed voices' rings (sound_stream.cpp).
void Produce(Voice& v, uint32_t playId, size_t space, bool looped, int loopMs);  // decodeMutex held
void Refill(Sound& s, int index);
struct Need {
    std::shared_ptr<Sound> sound;
    int voice;
};
void CollectNeeds(size_t below, std::vector<Need>& out);  // mixer lock held
void StreamThread();

}  // namespace kit::sound
