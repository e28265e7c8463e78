// Sound to the mix format, stereo float at the mix rate through SDL's audio
// stream: a WAV file's samples once at load, an Ogg voice as it is decoded.
#include "kit/internal.h"
#include "kit/sound_decode.h"
#include "kit/sound_internal.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <vector>

namespace kit::sound {
namespace {

int64_t MixFrames(int64_t srcFrames, int srcRate) { return (srcFrames * mixer.rate + srcRate / 2) / srcRate; }

// The resampler keeps back its last few hundred frames even when flushed:
// feed silence after the end so they come out, and cut the result to length.
void FlushWithTail(SDL_AudioStream* s, size_t frameBytes, uint8_t silence) {
    std::vector<uint8_t> tail(1024 * frameBytes, silence);
    SDL_AudioStreamPut(s, tail.data(), int(tail.size()));
    SDL_AudioStreamFlush(s);
}

// A converter for the format of the frames just read.
bool StartConv(Decoder& d) {
    d.FreeConv();
    d.convRate = d.ogg.Rate();
    d.convChannels = d.ogg.Channels();
    d.conv = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(d.convChannels), d.convRate, AUDIO_F32SYS, 2, mixer.rate);
    if (!d.conv) return false;
    // The converter drops the fraction of a frame that each put would resample
    // to, so the timing drifts unless every put maps to whole output frames.
    const int unit = d.convRate / std::gcd(d.convRate, mixer.rate);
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

// What a step of a pull did: nothing it could do (the next step's turn), a
// step of the way, or the end of the play.
enum class Step { kNone, kOn, kEnded };

// Takes what the converter has ready, as much as out has room for; a flushed
// converter that is emptied goes, so that the next link gets its own.
Step TakeConverted(Decoder& d, std::vector<float>& out, size_t space) {
    if (!d.conv) return Step::kNone;
    int64_t avail = SDL_AudioStreamAvailable(d.conv) / int(2 * sizeof(float));
    if (d.flushed) avail = std::min(avail, MixFrames(d.fed, d.convRate) - d.taken);
    if (avail <= 0) {
        if (!d.flushed) return Step::kNone;
        d.FreeConv();
        return d.ended ? Step::kEnded : Step::kOn;
    }
    size_t take = std::min(size_t(avail), space - out.size() / 2);
    size_t at = out.size();
    if (!TryResize(out, at + take * 2)) {
        // a whole decoding that the memory cannot hold
        d.FreeConv();
        d.ended = d.broken = true;
        return Step::kEnded;
    }
    int got = SDL_AudioStreamGet(d.conv, out.data() + at, int(take * 2 * sizeof(float)));
    out.resize(at + size_t(std::max(got, 0)) / sizeof(float));
    if (got <= 0) {
        d.FreeConv();
        d.ended = true;
        return Step::kEnded;
    }
    d.taken += got / int(2 * sizeof(float));
    return Step::kOn;
}

// Gives the converter the frames read; a link of another format first
// flushes the converter of the one before.
Step ConvertRead(Decoder& d) {
    if (d.chunkAt >= d.chunk.size() / size_t(d.ogg.Channels())) return Step::kNone;
    if (!d.conv) {
        if (!StartConv(d)) {
            d.ended = d.broken = true;
            return Step::kEnded;
        }
    } else if (d.ogg.Rate() != d.convRate || d.ogg.Channels() != d.convChannels) {
        FlushConv(d);
        return Step::kOn;
    }
    Feed(d);
    return Step::kOn;
}

// Reads the next frames; at the end a looping play goes back to its loop start.
Step ReadMore(Decoder& d, bool looped, int loopMs, bool& seekedEmpty) {
    int got = d.ogg.Read(d.chunk, 1024);
    d.chunkAt = 0;
    if (got > 0) {
        seekedEmpty = false;
        return Step::kOn;
    }
    if (got < 0) d.broken = true;
    if (got == 0 && looped && !seekedEmpty) {
        int64_t frame = loopMs > 0 ? d.ogg.FrameAtMs(loopMs) : 0;
        if (frame < 0) frame = 0;
        seekedEmpty = true;  // a loop that yields nothing ends the play instead of spinning
        if (d.ogg.SeekFrame(frame)) return Step::kOn;
    }
    // the end of a once-play, or a stream that broke: what is decoded still plays
    d.ended = true;
    if (d.conv) FlushConv(d);
    return Step::kOn;
}

}  // namespace

// Converts a WAV file's samples to stereo float at the mix rate.
bool ToMixFormat(const kit::WavSamples& in, std::vector<float>& out) {
    const size_t frames = in.Frames();
    if (in.Format() == AUDIO_F32SYS && in.Channels() == 2 && in.Rate() == mixer.rate) {
        if (!TryResize(out, frames * 2)) return false;
        std::copy_n(reinterpret_cast<const float*>(in.Data()), frames * 2, out.data());
        return true;
    }
    if (in.Bytes() > size_t(INT_MAX)) return false;
    SDL_AudioStream* s = SDL_NewAudioStream(in.Format(), Uint8(in.Channels()), in.Rate(), AUDIO_F32SYS, 2, mixer.rate);
    if (!s) return false;
    bool ok = SDL_AudioStreamPut(s, in.Data(), int(in.Bytes())) == 0;
    if (ok) {
        FlushWithTail(s, in.Bytes() / frames, in.Format() == AUDIO_U8 ? 0x80 : 0);
        ok = TryResize(out, std::min(size_t(MixFrames(int64_t(frames), in.Rate())) * 2,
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

bool Pull(Decoder& d, std::vector<float>& out, size_t space, bool looped, int loopMs) {
    bool seekedEmpty = false;
    while (out.size() / 2 < space) {
        Step step = TakeConverted(d, out, space);
        if (step == Step::kNone) step = d.ended ? Step::kEnded : ConvertRead(d);
        if (step == Step::kNone) step = ReadMore(d, looped, loopMs, seekedEmpty);
        if (step == Step::kEnded) return true;
    }
    return false;
}
}  // namespace kit::sound
