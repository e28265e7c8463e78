#pragma once
// Sound file decoding: WAV from bytes, Ogg Vorbis through the stream table.

#include "archive/Stream.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Interleaved float samples at their own rate.
struct PcmData {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
};

// PCM WAV, 8 or 16 bit, any channel count; false for anything truncated or unknown.
bool DecodeWav(const std::string& bytes, PcmData& out);
bool LooksLikeWav(const std::string& head);

// An Ogg Vorbis reader over an open stream: a memory stream over bytes that the
// caller keeps alive, or a stream of the stream table.
class OggReader {
public:
    OggReader() = default;
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;
    ~OggReader() { Close(); }

    bool OpenMemory(const std::string& bytes);
    bool OpenStream(StreamHandle stream);  // takes ownership of the stream
    void Close();

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // Reads up to maxFrames interleaved frames; 0 at the end, -1 on a decoding error.
    int Read(float* out, int maxFrames);
    bool SeekFrame(int64_t frame);
    int64_t TotalFrames();

private:
    bool Start();
    static size_t ReadCb(void* buffer, size_t size, size_t count, void* self);
    static int SeekCb(void* self, ogg_int64_t offset, int whence);
    static long TellCb(void* self);

    OggVorbis_File vf_{};
    bool open_ = false;
    bool memory_ = false;
    intptr_t stream_ = 0;
    int rate_ = 0, channels_ = 0;
};

bool DecodeOgg(const std::string& bytes, PcmData& out);

}  // namespace kit
