// Sounds: loading, three play buffers per handle, the mixer and its outputs,
// and the streaming thread that keeps compressed and streamed voices fed.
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
#include "kit/kit.h"
#include "kit/backend.h"
#include "kit/internal.h"
#include "kit/hooks.h"
#include "kit/sound_decode.h"
#include "archive/Stream.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxBuffers = 3;
constexpr size_t kRingFrames = 16384;   // what a streamed voice holds ready, ~0.37 s
constexpr size_t kPrefillFrames = 4096;  // decoded at play so output starts at once
constexpr size_t kRefillMin = 1024;      // the thread tops up rings missing at least this
constexpr int kNullRate = 44100;
constexpr int kPassMs = 10;

enum Kind { KIND_PCM, KIND_OGG_MEMORY, KIND_OGG_STREAM };

// Turns an Ogg voice into stereo at the mix rate. Each link of a chained file
// gets a converter of its own: the one before is flushed and emptied first.
struct Decoder {
    kit::OggReader ogg;
    SDL_AudioStream* conv = nullptr;
    int convRate = 0, convChannels = 0;  // what conv takes
    size_t putFrames = 0;                // source frames per put
    std::vector<float> src;              // source gathered for the converter
    size_t srcFill = 0;
    int64_t fed = 0;                     // source frames put into conv
    int64_t taken = 0;                   // frames taken out of conv
    bool flushed = false;                // conv has all it will get
    std::vector<float> chunk;            // read, and not yet all given to conv
    size_t chunkAt = 0;
    bool ended = false;                  // nothing more to read for this play
    bool broken = false;                 // the data failed to decode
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
    std::vector<float> pcm;  // stereo at the mix rate
    std::string bytes;       // Ogg kept in memory
    std::string path;        // full path, for more streams of a streamed sound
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

    bool capture = false;
    std::vector<float> captured;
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

Mixer m;

bool NullOutput() { return !m.device; }

std::shared_ptr<Sound> FindLocked(int handle) {
    if (!kit::HasTag(handle, kit::TAG_SOUND)) return nullptr;
    size_t slot = size_t(handle & 0xFFFF);
    if (slot >= m.slots.size()) return nullptr;
    Slot& s = m.slots[slot];
    if (!s.sound || s.generation != uint8_t((handle >> 16) & 0xFF)) return nullptr;
    return s.sound;
}

void Log(const char* op, const char* text, int handle, int a, int result) {
    if (!kit::LogEnabled()) return;
    kit::LogEntry e;
    e.op = op;
    e.text = text ? text : "";
    e.handle = handle;
    e.a = a;
    e.result = result;
    kit::LogCall(e);
}

int64_t MixFrames(int64_t srcFrames, int srcRate) {
    return (srcFrames * m.rate + srcRate / 2) / srcRate;
}

// The resampler keeps back its last few hundred frames even when flushed:
// feed silence after the end so they come out, and cut the result to length.
void FlushWithTail(SDL_AudioStream* s, size_t frameBytes, uint8_t silence) {
    std::vector<uint8_t> tail(1024 * frameBytes, silence);
    SDL_AudioStreamPut(s, tail.data(), int(tail.size()));
    SDL_AudioStreamFlush(s);
}

// Converts a WAV file's samples to stereo float at the mix rate.
bool ToMixFormat(const kit::WavSamples& in, std::vector<float>& out) {
    const size_t frames = in.Frames();
    if (in.Format() == AUDIO_F32SYS && in.Channels() == 2 && in.Rate() == m.rate) {
        if (!kit::TryResize(out, frames * 2)) return false;
        std::copy_n(reinterpret_cast<const float*>(in.Data()), frames * 2, out.data());
        return true;
    }
    if (in.Bytes() > size_t(INT_MAX)) return false;
    SDL_AudioStream* s = SDL_NewAudioStream(in.Format(), Uint8(in.Channels()), in.Rate(), AUDIO_F32SYS, 2, m.rate);
    if (!s) return false;
    bool ok = SDL_AudioStreamPut(s, in.Data(), int(in.Bytes())) == 0;
    if (ok) {
        FlushWithTail(s, in.Bytes() / frames, in.Format() == AUDIO_U8 ? 0x80 : 0);
        ok = kit::TryResize(out, std::min(size_t(MixFrames(int64_t(frames), in.Rate())) * 2,
                                          size_t(SDL_AudioStreamAvailable(s)) / sizeof(float)));
    }
    if (ok) {
        int got = SDL_AudioStreamGet(s, out.data(), int(out.size() * sizeof(float)));
        ok = got >= 0;
        out.resize(ok ? size_t(got) / sizeof(float) : 0);
    }
    SDL_FreeAudioStream(s);
    return ok && !out.empty();
}

std::unique_ptr<Decoder> NewDecoder(Sound& s, StreamHandle stream) {
    auto d = std::make_unique<Decoder>();
    bool ok = stream ? d->ogg.OpenStream(stream) : d->ogg.OpenMemory(s.bytes);
    if (!ok) return nullptr;
    return d;
}

// A converter for the format of the frames just read.
bool StartConv(Decoder& d) {
    d.FreeConv();
    d.convRate = d.ogg.Rate();
    d.convChannels = d.ogg.Channels();
    d.conv = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(d.convChannels), d.convRate, AUDIO_F32SYS, 2, m.rate);
    if (!d.conv) return false;
    // The converter drops the fraction of a frame that each put would resample
    // to, so the timing drifts unless every put maps to whole output frames.
    const int unit = d.convRate / std::gcd(d.convRate, m.rate);
    d.putFrames = unit <= 16384 ? size_t(unit) * size_t(std::max(1, 4096 / unit)) : 4096;
    d.src.resize(d.putFrames * size_t(d.convChannels));
    d.srcFill = 0;
    d.fed = d.taken = 0;
    d.flushed = false;
    return true;
}

void PutSource(Decoder& d) {
    SDL_AudioStreamPut(d.conv, d.src.data(), int(d.srcFill * size_t(d.convChannels) * sizeof(float)));
    d.srcFill = 0;
}

// Gives the converter the frames read, in puts of putFrames.
void Feed(Decoder& d) {
    const size_t ch = size_t(d.convChannels);
    const size_t frames = d.chunk.size() / ch;
    while (d.chunkAt < frames) {
        size_t n = std::min(frames - d.chunkAt, d.putFrames - d.srcFill);
        std::copy_n(d.chunk.data() + d.chunkAt * ch, n * ch, d.src.data() + d.srcFill * ch);
        d.chunkAt += n;
        d.srcFill += n;
        d.fed += int64_t(n);
        if (d.srcFill == d.putFrames) PutSource(d);
    }
}

// No more input for this converter: what it holds comes out, cut to the length
// of what went in.
void FlushConv(Decoder& d) {
    PutSource(d);
    FlushWithTail(d.conv, size_t(d.convChannels) * sizeof(float), 0);
    d.flushed = true;
}

// Appends up to `space` stereo frames at the mix rate of a voice's timeline,
// looping when asked; true once the play has nothing more to give.
bool Pull(Decoder& d, std::vector<float>& out, size_t space, bool looped, int loopMs) {
    bool seekedEmpty = false;
    while (out.size() / 2 < space) {
        if (d.conv) {
            int64_t avail = SDL_AudioStreamAvailable(d.conv) / int(2 * sizeof(float));
            if (d.flushed) avail = std::min(avail, MixFrames(d.fed, d.convRate) - d.taken);
            if (avail > 0) {
                size_t take = std::min(size_t(avail), space - out.size() / 2);
                size_t at = out.size();
                if (!kit::TryResize(out, at + take * 2)) {
                    // a whole decoding that the memory cannot hold
                    d.FreeConv();
                    d.ended = d.broken = true;
                    return true;
                }
                int got = SDL_AudioStreamGet(d.conv, out.data() + at, int(take * 2 * sizeof(float)));
                out.resize(at + size_t(std::max(got, 0)) / sizeof(float));
                if (got <= 0) {
                    d.FreeConv();
                    d.ended = true;
                    return true;
                }
                d.taken += got / int(2 * sizeof(float));
                continue;
            }
            if (d.flushed) {
                d.FreeConv();  // emptied: the next link gets its own converter
                if (d.ended) return true;
                continue;
            }
        }
        if (d.ended) return true;
        if (d.chunkAt < d.chunk.size() / size_t(d.ogg.Channels())) {
            if (!d.conv) {
                if (!StartConv(d)) {
                    d.ended = d.broken = true;
                    return true;
                }
            } else if (d.ogg.Rate() != d.convRate || d.ogg.Channels() != d.convChannels) {
                FlushConv(d);
                continue;
            }
            Feed(d);
            continue;
        }
        int got = d.ogg.Read(d.chunk, 1024);
        d.chunkAt = 0;
        if (got > 0) {
            seekedEmpty = false;
            continue;
        }
        if (got < 0) d.broken = true;
        if (got == 0 && looped && !seekedEmpty) {
            int64_t frame = loopMs > 0 ? d.ogg.FrameAtMs(loopMs) : 0;
            if (frame < 0) frame = 0;
            seekedEmpty = true;  // a loop that yields nothing ends the play instead of spinning
            if (d.ogg.SeekFrame(frame)) continue;
        }
        // the end of a once-play, or a stream that broke: what is decoded still plays
        d.ended = true;
        if (d.conv) FlushConv(d);
    }
    return false;
}

// Decodes up to `space` frames of a voice and appends them to its ring if the
// play is still the same. decodeMutex held.
void Produce(Voice& v, uint32_t playId, size_t space, bool looped, int loopMs) {
    std::vector<float> out;
    out.reserve(space * 2);
    const bool ended = Pull(*v.dec, out, space, looped, loopMs);
    std::lock_guard<std::mutex> lock(m.mix);
    if (v.playId != playId) return;
    size_t frames = std::min(out.size() / 2, kRingFrames - v.fill);
    for (size_t i = 0; i < frames; ++i) {
        size_t at = (v.head + v.fill + i) % kRingFrames;
        v.ring[at * 2] = out[i * 2];
        v.ring[at * 2 + 1] = out[i * 2 + 1];
    }
    v.fill += frames;
    if (ended && frames == out.size() / 2) v.srcDone = true;
}

// Tops up one voice's ring; any thread.
void Refill(Sound& s, int index) {
    std::lock_guard<std::mutex> dlock(s.decodeMutex);
    if (s.dead) return;
    Voice& v = s.voices[index];
    uint32_t id;
    size_t space;
    bool looped;
    int loopMs;
    {
        std::lock_guard<std::mutex> lock(m.mix);
        if (!v.playing || v.srcDone || !v.dec) return;
        id = v.playId;
        space = kRingFrames - v.fill;
        looped = v.looped;
        loopMs = s.loopMs;
    }
    if (space > 0) Produce(v, id, space, looped, loopMs);
}

struct Need {
    std::shared_ptr<Sound> sound;
    int voice;
};

// Decoder voices holding fewer than `below` frames. Mixer lock held.
void CollectNeeds(size_t below, std::vector<Need>& out) {
    out.clear();
    for (Slot& sl : m.slots) {
        Sound* s = sl.sound.get();
        if (!s || s->kind == KIND_PCM) continue;
        for (int i = 0; i < s->buffers; ++i) {
            const Voice& v = s->voices[i];
            if (v.playing && !v.srcDone && v.fill < below) out.push_back({sl.sound, i});
        }
    }
}

// Mixes `frames` stereo frames into out. Mixer lock held.
void MixLocked(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    for (Slot& sl : m.slots) {
        Sound* s = sl.sound.get();
        if (!s) continue;
        const float gl = s->gain[0], gr = s->gain[1];
        for (int i = 0; i < s->buffers; ++i) {
            Voice& v = s->voices[i];
            if (!v.playing) continue;
            size_t done = 0;
            if (s->kind == KIND_PCM) {
                const size_t len = s->pcm.size() / 2;
                const float* p = s->pcm.data();
                while (done < frames && v.playing) {
                    size_t n = std::min(frames - done, len - v.pos);
                    const float* src = p + v.pos * 2;
                    float* dst = out + done * 2;
                    for (size_t k = 0; k < n; ++k) {
                        dst[k * 2] += src[k * 2] * gl;
                        dst[k * 2 + 1] += src[k * 2 + 1] * gr;
                    }
                    done += n;
                    v.pos += n;
                    if (v.pos >= len) {
                        if (v.looped) {
                            size_t loop = s->loopMs > 0 ? size_t(int64_t(s->loopMs) * m.rate / 1000) : 0;
                            v.pos = loop < len ? loop : 0;
                        } else {
                            v.playing = false;
                        }
                    }
                }
            } else {
                while (done < frames && v.fill > 0) {
                    size_t n = std::min({frames - done, v.fill, kRingFrames - v.head});
                    const float* src = v.ring.data() + v.head * 2;
                    float* dst = out + done * 2;
                    for (size_t k = 0; k < n; ++k) {
                        dst[k * 2] += src[k * 2] * gl;
                        dst[k * 2 + 1] += src[k * 2 + 1] * gr;
                    }
                    done += n;
                    v.head = (v.head + n) % kRingFrames;
                    v.fill -= n;
                }
                if (v.fill == 0) {
                    if (v.srcDone) v.playing = false;
                    else if (done < frames) ++m.starved;  // a gap: the stream was not read in time
                }
            }
            v.played += int64_t(done);
        }
    }
    for (size_t k = 0; k < frames * 2; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
    if (m.capture) m.captured.insert(m.captured.end(), out, out + frames * 2);
}

bool AnyPlayingLocked() {
    for (Slot& sl : m.slots)
        if (sl.sound)
            for (int i = 0; i < sl.sound->buffers; ++i)
                if (sl.sound->voices[i].playing) return true;
    return false;
}

// Null output: mixes the time from the last call up to `ms` of its clock.
void NullMixTo(int64_t ms) {
    if (ms <= m.nullMs) return;
    m.nullMs = ms;
    const int64_t target = ms * m.rate / 1000;
    const size_t chunk = size_t(m.rate / 100);
    m.nullBuf.resize(chunk * 2);
    std::vector<Need> needs;
    while (m.nullFrames < target) {
        size_t n = size_t(std::min<int64_t>(int64_t(chunk), target - m.nullFrames));
        {
            std::lock_guard<std::mutex> lock(m.mix);
            if (!m.capture && !AnyPlayingLocked()) {
                m.nullFrames = target;
                break;
            }
            CollectNeeds(n, needs);
            m.starved += int(needs.size());
        }
        for (Need& nd : needs) Refill(*nd.sound, nd.voice);
        std::lock_guard<std::mutex> lock(m.mix);
        MixLocked(m.nullBuf.data(), n);
        m.nullFrames += int64_t(n);
    }
}

void DeviceMix(float* out, size_t frames) {
    std::lock_guard<std::mutex> lock(m.mix);
    MixLocked(out, frames);
}

void StreamThread() {
    std::vector<Need> needs;
    std::unique_lock<std::mutex> lock(m.mix);
    while (!m.quit) {
        CollectNeeds(kRingFrames - kRefillMin, needs);
        lock.unlock();
        for (Need& nd : needs) Refill(*nd.sound, nd.voice);
        needs.clear();
        lock.lock();
        ++m.passes;
        m.wake.notify_all();
        m.wake.wait_for(lock, std::chrono::milliseconds(kPassMs), [] { return m.quit; });
    }
}

void StopVoiceLocked(Voice& v) {
    v.playing = false;
    ++v.playId;
    v.head = v.fill = 0;
    v.srcDone = false;
}

int DeleteSound(int handle) {
    std::shared_ptr<Sound> s;
    {
        std::lock_guard<std::mutex> lock(m.mix);
        s = FindLocked(handle);
        if (!s) return -1;
        Slot& sl = m.slots[size_t(handle & 0xFFFF)];
        sl.sound.reset();
        ++sl.generation;
        m.freeSlots.push_back(handle & 0xFFFF);
        for (Voice& v : s->voices) StopVoiceLocked(v);
    }
    // waits out a refill in progress; afterwards nothing reads the streams again
    std::lock_guard<std::mutex> dlock(s->decodeMutex);
    s->dead = true;
    for (Voice& v : s->voices) v.dec.reset();
    s->spare.reset();
    return 0;
}

int NewHandle(std::shared_ptr<Sound> s) {
    std::lock_guard<std::mutex> lock(m.mix);
    int slot;
    if (!m.freeSlots.empty()) {
        slot = m.freeSlots.back();
        m.freeSlots.pop_back();
    } else {
        if (m.slots.size() >= 0xFFFF) return -1;
        slot = int(m.slots.size());
        m.slots.emplace_back();
    }
    m.slots[size_t(slot)].sound = std::move(s);
    return kit::TAG_SOUND | (int(m.slots[size_t(slot)].generation) << 16) | slot;
}

std::shared_ptr<Sound> Load(const char* path, int buffers) {
    if (!path || strlen(path) > 1024) return nullptr;
    char full[2048];
    // A folder too long for the full form: the path as given still opens the
    // file from the current folder.
    if (ConvertFullPath(path, full, nullptr) != 0) memcpy(full, path, strlen(path) + 1);
    auto s = std::make_shared<Sound>();
    s->buffers = buffers;
    s->path = full;
    std::string bytes;
    if (m.loadType == 3) {
        StreamHandle h = StreamOpen(full, 0, 1, 0);
        if (!h) return nullptr;
        char head[12] = {};
        size_t got = StreamRead(head, 1, sizeof head, h);
        if (!kit::LooksLikeWav(std::string(head, got))) {
            StreamSeek(h, 0, 0);
            s->kind = KIND_OGG_STREAM;
            s->spare = NewDecoder(*s, h);  // the decoder owns the stream now, also on failure
            if (!s->spare) return nullptr;
            return s->spare->ogg.TotalFrames() > 0 ? s : nullptr;
        }
        StreamClose(h);  // WAV is decoded whatever the load type
    }
    if (!kit::ReadWholeFile(full, bytes)) return nullptr;
    if (kit::LooksLikeWav(bytes)) {
        kit::WavSamples wav;
        if (!wav.Decode(bytes) || !ToMixFormat(wav, s->pcm)) return nullptr;
        return s;
    }
    s->bytes = std::move(bytes);
    s->spare = NewDecoder(*s, 0);
    if (!s->spare) return nullptr;
    if (m.loadType == 2 || m.loadType == 3) {
        s->kind = KIND_OGG_MEMORY;
        return s->spare->ogg.TotalFrames() > 0 ? s : nullptr;
    }
    // Decoded whole: any decoding error refuses the file.
    Decoder& d = *s->spare;
    // as long as the file says, within what its bytes could plausibly hold
    // (a reserve refused leaves the decoding to find out whether the sound fits)
    const double frames = std::min({d.ogg.Seconds() * m.rate, 600.0 * m.rate, 16.0 * double(s->bytes.size())});
    kit::TryReserve(s->pcm, (size_t(frames) + 4096) * 2);
    while (!Pull(d, s->pcm, s->pcm.size() / 2 + 65536, false, -1)) {
    }
    if (d.broken || s->pcm.empty()) return nullptr;
    s->spare.reset();
    std::string().swap(s->bytes);
    return s;
}

int Play(int handle, int playType) {
    if (playType != 1 && playType != 3) return -1;
    std::shared_ptr<Sound> s;
    int index;
    uint32_t id;
    int loopMs;
    {
        std::lock_guard<std::mutex> lock(m.mix);
        s = FindLocked(handle);
        if (!s) return -1;
        index = s->next;
        s->next = (index + 1) % s->buffers;
        Voice& v = s->voices[index];
        StopVoiceLocked(v);
        v.looped = playType == 3;
        v.played = 0;
        v.pos = 0;
        if (s->kind == KIND_PCM) {
            v.playing = true;
            return 0;
        }
        id = v.playId;
        loopMs = s->loopMs;
    }
    Voice& v = s->voices[index];
    std::lock_guard<std::mutex> dlock(s->decodeMutex);
    if (!v.dec) {
        if (s->spare) v.dec = std::move(s->spare);
        else if (s->kind == KIND_OGG_MEMORY) v.dec = NewDecoder(*s, 0);
        else if (StreamHandle h = StreamOpen(s->path.c_str(), 0, 1, 0)) v.dec = NewDecoder(*s, h);
        if (!v.dec) return -1;
    } else if (!v.dec->ogg.SeekFrame(0)) {
        return -1;
    }
    v.dec->Restart();
    {
        std::lock_guard<std::mutex> lock(m.mix);
        if (v.ring.empty()) v.ring.assign(kRingFrames * 2, 0.0f);
    }
    Produce(v, id, kPrefillFrames, playType == 3, loopMs);
    std::lock_guard<std::mutex> lock(m.mix);
    if (v.playId == id) v.playing = true;
    return 0;
}

}  // namespace

namespace kit {

bool SoundStart() {
    if (m.started) return true;
    m.rate = 44100;
    m.device = kit::CurrentBackend().OpenAudio(m.rate, &DeviceMix);
    if (!m.device) m.rate = kNullRate;
    m.nullMs = 0;
    m.nullFrames = 0;
    m.loadType = 0;
    m.capture = false;
    m.captured.clear();
    m.starved = 0;
    m.quit = false;
    m.started = true;
    if (!kit::StartThread(m.thread, StreamThread)) {
        if (m.device) kit::CurrentBackend().CloseAudio();
        m.device = false;
        m.started = false;
        return false;
    }
    if (m.device && !kit::CurrentBackend().ResumeAudio()) {
        SoundEnd();
        return false;
    }
    return true;
}

void SoundEnd() {
    if (!m.started) return;
    if (m.device) kit::CurrentBackend().CloseAudio();
    {
        std::lock_guard<std::mutex> lock(m.mix);
        m.quit = true;
        m.wake.notify_all();
    }
    m.thread.join();
    m.device = false;
    for (size_t i = 0; i < m.slots.size(); ++i)
        if (m.slots[i].sound)
            DeleteSound(kit::TAG_SOUND | (int(m.slots[i].generation) << 16) | int(i));
    m.started = false;
}

int SoundDelete(int handle) { return DeleteSound(handle); }

int LiveSoundCount() {
    std::lock_guard<std::mutex> lock(m.mix);
    return int(std::count_if(m.slots.begin(), m.slots.end(), [](const Slot& s) { return s.sound != nullptr; }));
}

void SoundAdvanceClock(int fromMs, int toMs) {
    if (!m.started || !NullOutput() || toMs <= fromMs) return;
    NullMixTo(m.nullMs + (toMs - fromMs));
}

}  // namespace kit

int SetSoundLoadType(int type) {
    int r = (type == 0 || type == 2 || type == 3) ? 0 : -1;
    if (r == 0) m.loadType = type;
    Log("SetSoundLoadType", nullptr, -1, type, r);
    return r;
}

int LoadSoundFile(const char* path, int bufferCount, int) {
    int h = -1;
    if (m.started) {
        int buffers = bufferCount >= 1 && bufferCount <= kMaxBuffers ? bufferCount : kMaxBuffers;
        if (std::shared_ptr<Sound> s = Load(path, buffers)) h = NewHandle(std::move(s));
    }
    Log("LoadSoundFile", path, h, m.loadType, h);
    return h;
}

int PlaySoundHandle(int sound, int playType, int) {
    int r = Play(sound, playType);
    Log("PlaySoundHandle", nullptr, sound, playType, r);
    return r;
}

int StopSoundHandle(int sound) {
    int r = -1;
    {
        std::lock_guard<std::mutex> lock(m.mix);
        if (std::shared_ptr<Sound> s = FindLocked(sound)) {
            for (Voice& v : s->voices) StopVoiceLocked(v);
            r = 0;
        }
    }
    Log("StopSoundHandle", nullptr, sound, 0, r);
    return r;
}

int IsSoundHandlePlaying(int sound) {
    std::lock_guard<std::mutex> lock(m.mix);
    std::shared_ptr<Sound> s = FindLocked(sound);
    if (!s) return -1;
    for (const Voice& v : s->voices)
        if (v.playing) return 1;
    return 0;
}

int SetSoundHandlePan(int pan, int sound) {
    int r = -1;
    pan = std::clamp(pan, -10000, 10000);
    float far = std::abs(pan) >= 10000 ? 0.0f : std::pow(10.0f, -std::abs(pan) / 2000.0f);
    {
        std::lock_guard<std::mutex> lock(m.mix);
        if (std::shared_ptr<Sound> s = FindLocked(sound)) {
            s->gain[0] = pan > 0 ? far : 1.0f;
            s->gain[1] = pan < 0 ? far : 1.0f;
            r = 0;
        }
    }
    Log("SetSoundHandlePan", nullptr, sound, pan, r);
    return r;
}

int SetSoundHandleLoopStart(int milliseconds, int sound) {
    int r = -1;
    {
        std::lock_guard<std::mutex> lock(m.mix);
        if (std::shared_ptr<Sound> s = FindLocked(sound)) {
            s->loopMs = milliseconds < 0 ? -1 : milliseconds;
            r = 0;
        }
    }
    Log("SetSoundHandleLoopStart", nullptr, sound, milliseconds, r);
    return r;
}

// ---- what the test controls set and read ----

namespace kit {
void CaptureSound(bool on) {
    std::lock_guard<std::mutex> lock(m.mix);
    m.capture = on;
    m.captured.clear();
}
std::vector<float> CapturedSound() {
    std::lock_guard<std::mutex> lock(m.mix);
    return m.captured;
}
int SoundMixRate() { return m.rate; }
std::vector<int> SoundBufferPositionsMs(int sound) {
    std::lock_guard<std::mutex> lock(m.mix);
    std::vector<int> out;
    if (std::shared_ptr<Sound> s = FindLocked(sound))
        for (int i = 0; i < s->buffers; ++i)
            out.push_back(s->voices[i].playing ? int(s->voices[i].played * 1000 / m.rate) : -1);
    return out;
}
void WaitSoundStreamPass() {
    std::unique_lock<std::mutex> lock(m.mix);
    if (!m.started) return;
    uint64_t until = m.passes + 2;  // one whole pass begun after this call
    m.wake.wait(lock, [&] { return m.passes >= until || m.quit; });
}
int SoundStarvedCount() {
    std::lock_guard<std::mutex> lock(m.mix);
    return m.starved;
}
}  // namespace kit
