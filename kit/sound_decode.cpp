// WAV parsing and Ogg Vorbis decoding for the mixer.
#include "kit/sound_decode.h"

#include <cstring>

namespace kit {

namespace {
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool LooksLikeWav(const std::string& head) {
    return head.size() >= 12 && memcmp(head.data(), "RIFF", 4) == 0 &&
           memcmp(head.data() + 8, "WAVE", 4) == 0;
}

bool DecodeWav(const std::string& bytes, PcmData& out) {
    if (!LooksLikeWav(bytes)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t at = 12;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    while (at + 8 <= n) {
        uint32_t size = Le32(p + at + 4);
        const unsigned char* body = p + at + 8;
        size_t left = n - at - 8;
        if (memcmp(p + at, "fmt ", 4) == 0) {
            if (size < 16 || size > left) return false;
            uint16_t tag = Le16(body);
            if (tag == 0xFFFE && size >= 40) tag = Le16(body + 24);  // extensible: sub-format
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
            if (tag != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) ||
                rate < 1000 || rate > 384000)
                return false;
            haveFmt = true;
        } else if (memcmp(p + at, "data", 4) == 0) {
            if (!haveFmt || size > left) return false;  // a cut-off file says more than it has
            const size_t frameBytes = size_t(channels) * size_t(bits / 8);
            const size_t frames = size / frameBytes;
            if (frames == 0) return false;
            out.rate = int(rate);
            out.channels = channels;
            out.samples.resize(frames * size_t(channels));
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = bits == 8 ? (float(body[i]) - 128.0f) / 128.0f
                                           : float(int16_t(Le16(body + 2 * i))) / 32768.0f;
            return true;
        }
        if (size > left) return false;
        at += 8 + size_t(size) + (size & 1);
    }
    return false;
}

// ---- Ogg Vorbis ----

size_t OggReader::ReadCb(void* buffer, size_t size, size_t count, void* self) {
    auto* r = static_cast<OggReader*>(self);
    return r->memory_ ? ReadMemoryStream(buffer, size, count, r->stream_)
                      : StreamRead(buffer, size, count, r->stream_);
}
int OggReader::SeekCb(void* self, ogg_int64_t offset, int whence) {
    auto* r = static_cast<OggReader*>(self);
    if (offset > INT32_MAX || offset < INT32_MIN) return -1;
    return r->memory_ ? SeekMemoryStream(r->stream_, int32_t(offset), whence)
                      : StreamSeek(r->stream_, int32_t(offset), whence);
}
long OggReader::TellCb(void* self) {
    auto* r = static_cast<OggReader*>(self);
    return r->memory_ ? TellMemoryStream(r->stream_) : StreamTell(r->stream_);
}

bool OggReader::Start() {
    ov_callbacks cb{&ReadCb, &SeekCb, nullptr, &TellCb};
    if (ov_open_callbacks(this, &vf_, nullptr, 0, cb) != 0) return false;
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1000 ||
        info->rate > 384000)
        return false;
    rate_ = int(info->rate);
    channels_ = info->channels;
    return true;
}

bool OggReader::OpenMemory(const std::string& bytes) {
    Close();
    memory_ = true;
    MemoryStream* m = OpenMemoryStream(bytes.data(), int32_t(bytes.size()));
    if (!m) return false;
    stream_ = reinterpret_cast<intptr_t>(m);
    if (Start()) return true;
    Close();
    return false;
}

bool OggReader::OpenStream(StreamHandle stream) {
    Close();
    memory_ = false;
    stream_ = stream;
    if (Start()) return true;
    Close();
    return false;
}

void OggReader::Close() {
    if (open_) ov_clear(&vf_);
    open_ = false;
    if (stream_) {
        if (memory_) CloseMemoryStream(stream_);
        else StreamClose(stream_);
    }
    stream_ = 0;
}

int OggReader::Read(float* out, int maxFrames) {
    if (!open_) return -1;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long got = ov_read_float(&vf_, &pcm, maxFrames, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: carry on after it
        if (got < 0) return -1;
        if (got == 0) return 0;
        vorbis_info* info = ov_info(&vf_, section);
        if (!info || info->channels != channels_) return -1;  // chained streams must match
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels_; ++c) out[i * channels_ + c] = pcm[c][i];
        return int(got);
    }
}

bool OggReader::SeekFrame(int64_t frame) { return open_ && ov_pcm_seek(&vf_, frame) == 0; }

int64_t OggReader::TotalFrames() { return open_ ? int64_t(ov_pcm_total(&vf_, -1)) : -1; }

bool DecodeOgg(const std::string& bytes, PcmData& out) {
    OggReader r;
    if (!r.OpenMemory(bytes)) return false;
    out.rate = r.Rate();
    out.channels = r.Channels();
    out.samples.clear();
    int64_t total = r.TotalFrames();
    if (total > 0 && total < (int64_t(1) << 28)) out.samples.reserve(size_t(total) * size_t(out.channels));
    std::vector<float> buf(size_t(4096) * size_t(out.channels));
    for (;;) {
        int got = r.Read(buf.data(), 4096);
        if (got < 0) return false;
        if (got == 0) break;
        out.samples.insert(out.samples.end(), buf.begin(), buf.begin() + got * out.channels);
    }
    return !out.samples.empty();
}

}  // namespace kit
