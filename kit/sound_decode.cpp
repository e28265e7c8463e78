// WAV through SDL's own loader, and Ogg Vorbis decoding for the mixer.
#include "kit/sound_decode.h"
#include "kit/internal.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace kit {

namespace {
// What the mixer's converter takes; a wild rate would also make a tiny file
// resample into gigabytes.
bool SupportedFormat(int rate, int channels) {
    return channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000;
}

// SDL's reader over a memory stream, so the loader reads the file's bytes the
// way every sound effect is read.
MemoryStream* StreamOf(SDL_RWops* rw) { return static_cast<MemoryStream*>(rw->hidden.unknown.data1); }

Sint64 RwSize(SDL_RWops* rw) { return StreamOf(rw)->size; }

Sint64 RwSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    MemoryStream* m = StreamOf(rw);
    const Sint64 base = whence == RW_SEEK_CUR ? m->position : whence == RW_SEEK_END ? m->size : 0;
    // The loader steps over chunks by their stated sizes, which may lie far
    // past the end: land on the end as the memory stream itself would.
    const Sint64 target = offset > INT32_MAX || offset < INT32_MIN ? (offset < 0 ? 0 : m->size)
                                                                   : std::clamp<Sint64>(base + offset, 0, m->size);
    SeekMemoryStream(reinterpret_cast<intptr_t>(m), int32_t(target), 0);
    return TellMemoryStream(reinterpret_cast<intptr_t>(m));
}

size_t RwRead(SDL_RWops* rw, void* buffer, size_t size, size_t count) {
    if (size == 0 || count == 0 || count > SIZE_MAX / size) return 0;
    // By bytes: a short tail must count as what it is, not as one more element.
    return ReadMemoryStream(buffer, 1, size * count, reinterpret_cast<intptr_t>(StreamOf(rw))) / size;
}

size_t RwWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int RwClose(SDL_RWops* rw) {
    CloseMemoryStream(reinterpret_cast<intptr_t>(StreamOf(rw)));
    SDL_FreeRW(rw);
    return 0;
}

uint32_t Le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The loader takes memory for all that the data chunk states before it reads,
// so a cut-off file, or a few bytes claiming gigabytes, would have it reserve
// that much: it is told what the file holds instead. A chunk of odd size that
// ends the file also gets its pad byte, or the loader's search for a fact
// chunk behind it fails. Empty when nothing needs telling; false when the
// memory for the told copy is refused.
bool WithDataChunkToTheEnd(const std::string& bytes, std::string& out) {
    out.clear();
    const uint64_t n = bytes.size();
    uint64_t at = 12;
    while (at + 8 <= n) {
        const uint64_t size = Le32(bytes.data() + at + 4);
        const uint64_t left = n - at - 8;
        if (memcmp(bytes.data() + at, "data", 4) == 0) {
            const uint64_t holds = std::min(size, left);
            const bool noPad = (holds & 1) && holds == left;
            if (size <= left && !noPad) return true;
            if (!TryResize(out, bytes.size() + (noPad ? 1 : 0))) return false;
            memcpy(&out[0], bytes.data(), bytes.size());
            for (int i = 0; i < 4; ++i) out[size_t(at) + 4 + size_t(i)] = char((holds >> (8 * i)) & 255);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return true;
}
}  // namespace

bool LooksLikeWav(const std::string& head) {
    return head.size() >= 12 && memcmp(head.data(), "RIFF", 4) == 0 && memcmp(head.data() + 8, "WAVE", 4) == 0;
}

WavSamples::~WavSamples() {
    if (data_) SDL_FreeWAV(data_);
}

size_t WavSamples::Frames() const {
    const size_t frame = size_t(SDL_AUDIO_BITSIZE(spec_.format) / 8) * size_t(spec_.channels);
    return frame ? bytes_ / frame : 0;
}

bool WavSamples::Decode(const std::string& bytes) {
    if (data_) SDL_FreeWAV(data_);
    data_ = nullptr;
    bytes_ = 0;
    if (bytes.size() >= size_t(INT32_MAX)) return false;
    // Set for every load: SDL forgets its hints when it shuts down, and the
    // player's environment must not change what an effect sounds like.
    // A data chunk cut off by the end of the file plays every whole frame it holds.
    SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "dropframe", SDL_HINT_OVERRIDE);
    // Compressed formats pad their last block: the fact chunk tells the real length.
    SDL_SetHintWithPriority(SDL_HINT_WAVE_FACT_CHUNK, "ignorezero", SDL_HINT_OVERRIDE);
    // A RIFF size larger than the file, or 0, is read to the end of the file.
    // Ignoring it altogether would, with the fact hint, refuse every cut-off
    // file that has no fact chunk.
    SDL_SetHintWithPriority(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "ignorezero", SDL_HINT_OVERRIDE);
    std::string told;
    if (!WithDataChunkToTheEnd(bytes, told)) return false;
    const std::string& file = told.empty() ? bytes : told;
    MemoryStream* m = OpenMemoryStream(file.data(), int32_t(file.size()));
    if (!m) return false;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        CloseMemoryStream(reinterpret_cast<intptr_t>(m));
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = RwSize;
    rw->seek = RwSeek;
    rw->read = RwRead;
    rw->write = RwWrite;
    rw->close = RwClose;
    rw->hidden.unknown.data1 = m;
    Uint8* data = nullptr;
    Uint32 length = 0;
    const bool loaded = SDL_LoadWAV_RW(rw, 0, &spec_, &data, &length) != nullptr;
    RwClose(rw);
    if (!loaded) return false;
    data_ = data;
    bytes_ = length;
    if (!SupportedFormat(spec_.freq, spec_.channels) || Frames() == 0) return false;
    bytes_ = Frames() * size_t(SDL_AUDIO_BITSIZE(spec_.format) / 8) * size_t(spec_.channels);
    return true;
}

// ---- Ogg Vorbis ----

size_t OggReader::ReadCb(void* buffer, size_t size, size_t count, void* self) {
    auto* r = static_cast<OggReader*>(self);
    return r->memory_ ? ReadMemoryStream(buffer, size, count, r->stream_) : StreamRead(buffer, size, count, r->stream_);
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
    links_.clear();
    const long count = ov_streams(&vf_);
    for (long i = 0; i < count; ++i) {
        vorbis_info* info = ov_info(&vf_, int(i));
        if (!info || !SupportedFormat(int(info->rate), info->channels)) return false;
        const ogg_int64_t frames = ov_pcm_total(&vf_, int(i));
        links_.push_back({int(info->rate), info->channels, frames > 0 ? int64_t(frames) : 0});
    }
    if (links_.empty()) return false;
    // Opening a chained file leaves the reader in its last link: back to the start.
    if (links_.size() > 1 && ov_pcm_seek(&vf_, 0) != 0) return false;
    rate_ = links_[0].rate;
    channels_ = links_[0].channels;
    return true;
}

bool OggReader::OpenMemory(const std::string& bytes) {
    Close();
    memory_ = true;
    if (bytes.size() > size_t(INT32_MAX)) return false;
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
    links_.clear();
}

int OggReader::Read(std::vector<float>& out, int maxFrames) {
    out.clear();
    if (!open_ || maxFrames <= 0) return -1;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long got = ov_read_float(&vf_, &pcm, maxFrames, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: carry on after it
        if (got < 0) return -1;
        if (got == 0) return 0;
        vorbis_info* info = ov_info(&vf_, section);
        if (!info || !SupportedFormat(int(info->rate), info->channels)) return -1;
        rate_ = int(info->rate);
        channels_ = info->channels;
        out.resize(size_t(got) * size_t(channels_));
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels_; ++c) out[size_t(i) * size_t(channels_) + size_t(c)] = pcm[c][i];
        return int(got);
    }
}

bool OggReader::SeekFrame(int64_t frame) { return open_ && ov_pcm_seek(&vf_, frame) == 0; }

int64_t OggReader::TotalFrames() const {
    int64_t total = 0;
    for (const Link& l : links_) total += l.frames;
    return open_ ? total : -1;
}

int64_t OggReader::FrameAtMs(int64_t ms) const {
    if (ms < 0) return -1;
    int64_t start = 0;
    long double left = (long double)ms / 1000;  // seconds still to go
    for (const Link& l : links_) {
        const long double length = (long double)l.frames / l.rate;
        if (left < length) return start + std::min<int64_t>(int64_t(left * l.rate + 1e-9L), l.frames - 1);
        left -= length;
        start += l.frames;
    }
    return -1;
}

double OggReader::Seconds() const {
    double s = 0;
    for (const Link& l : links_) s += double(l.frames) / l.rate;
    return s;
}

}  // namespace kit
