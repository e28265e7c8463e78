#pragma once
// Sound file decoding: WAV through SDL's loader, Ogg Vorbis through the stream table.

#include "archive/Stream.h"

#include <SDL2/SDL_audio.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

bool LooksLikeWav(const std::string& head);

// A WAV file's samples as SDL's loader gives them: its own sample format,
// channels and rate, whole frames only.
class WavSamples {
public:
    WavSamples() = default;
    WavSamples(const WavSamples&) = delete;
    WavSamples& operator=(const WavSamples&) = delete;
    ~WavSamples();

    // False for whatever the loader refuses, and for formats the mixer cannot take.
    bool Decode(const std::string& bytes);

    SDL_AudioFormat Format() const { return spec_.format; }
    int Channels() const { return spec_.channels; }
    int Rate() const { return spec_.freq; }
    const uint8_t* Data() const { return data_; }
    size_t Bytes() const { return bytes_; }
    size_t Frames() const;

private:
    SDL_AudioSpec spec_{};
    uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
};

// An Ogg Vorbis reader over an open stream: a memory stream over bytes that the
// caller keeps alive, or a stream of the stream table. A chained file is read
// link by link, each at its own rate and channel count.
class OggReader {
public:
    OggReader() = default;
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;
    ~OggReader() { Close(); }

    bool OpenMemory(const std::string& bytes);
    bool OpenStream(StreamHandle stream);  // takes ownership of the stream
    void Close();

    // The format of what the last Read gave; before any, the first link's.
    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // Replaces out with up to maxFrames interleaved frames of one link; 0 at
    // the end, -1 on a decoding error.
    int Read(std::vector<float>& out, int maxFrames);
    // Frames count through all links.
    bool SeekFrame(int64_t frame);
    int64_t TotalFrames() const;
    // The frame at ms from the start, every link lasting its own frames at its
    // own rate; -1 when ms lies past the end.
    int64_t FrameAtMs(int64_t ms) const;
    double Seconds() const;

private:
    struct Link {
        int rate, channels;
        int64_t frames;
    };
    bool Start();
    static size_t ReadCb(void* buffer, size_t size, size_t count, void* self);
    static int SeekCb(void* self, ogg_int64_t offset, int whence);
    static long TellCb(void* self);

    OggVorbis_File vf_{};
    bool open_ = false;
    bool memory_ = false;
    intptr_t stream_ = 0;
    int rate_ = 0, channels_ = 0;
    std::vector<Link> links_;
};

}  // namespace kit
