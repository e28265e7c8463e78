// The game's sound calls over the table of handles: a sound loaded into a
// handle with up to three play buffers, played, stopped, panned, given its loop
// start and deleted.
#include "archive/Stream.h"
#include "kit/hooks.h"
#include "kit/internal.h"
#include "kit/kit.h"
#include "kit/sound_decode.h"
#include "kit/sound_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit::sound {
namespace {

// The handle holds the slot in its low 16 bits and the slot's generation in bits 16 to 23, so a
// handle kept after DeleteSound fails here because that slot's generation has since moved on.
// Caller holds the mixer lock.
std::shared_ptr<Sound> FindLocked(int handle) {
    if (!kit::HasTag(handle, kit::TAG_SOUND)) return nullptr;
    size_t slot = size_t(handle & 0xFFFF);
    if (slot >= mixer.slots.size()) return nullptr;
    Slot& s = mixer.slots[slot];
    if (!s.sound || s.generation != uint8_t((handle >> 16) & 0xFF)) return nullptr;
    return s.sound;
}

// Builds no entry while logging is off; a null text is logged as empty.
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

// Bumping playId makes a Produce still decoding for the old play drop its frames instead of
// writing them into the emptied ring.
void StopVoiceLocked(Voice& v) {
    v.playing = false;
    ++v.playId;
    v.head = v.fill = 0;
    v.srcDone = false;
}

// A freed slot is reused first; its generation was already bumped at delete, so the new handle
// differs from any old one. New slots stop at 0xFFFF so the index fits its 16 bits, giving -1
// beyond. Example: slot 7 at generation 1 gives TAG_SOUND | 0x10000 | 7.
int NewHandle(std::shared_ptr<Sound> s) {
    std::lock_guard<std::mutex> lock(mixer.mix);
    int slot;
    if (!mixer.freeSlots.empty()) {
        slot = mixer.freeSlots.back();
        mixer.freeSlots.pop_back();
    } else {
        if (mixer.slots.size() >= 0xFFFF) return -1;
        slot = int(mixer.slots.size());
        mixer.slots.emplace_back();
    }
    mixer.slots[size_t(slot)].sound = std::move(s);
    return kit::TAG_SOUND | (int(mixer.slots[size_t(slot)].generation) << 16) | slot;
}

// Load type 3 sniffs the file and streams a non-WAV file from disk; type 2 keeps the Ogg bytes in
// memory; type 0 decodes it whole into pcm. Every failure, and any Ogg reporting no frames, gives
// nullptr.
std::shared_ptr<Sound> Load(const char* path, int buffers) {
    // The 1024 limit keeps the fallback copy well inside the 2048-byte buffer.
    if (!path || strlen(path) > 1024) return nullptr;
    char full[2048];
    // A folder too long for the full form: the path as given still opens the
    // file from the current folder.
    if (ConvertFullPath(path, full, nullptr) != 0) memcpy(full, path, strlen(path) + 1);
    auto s = std::make_shared<Sound>();
    s->buffers = buffers;
    s->path = full;
    std::string bytes;
    if (mixer.loadType == 3) {
        StreamHandle h = StreamOpen(full, 0, 1, 0);
        if (!h) return nullptr;
        char head[12] = {};
        size_t got = StreamRead(head, 1, sizeof head, h);
        if (!kit::LooksLikeWav(std::string(head, got))) {
            // Back to the start, since the decoder must read the Ogg header the sniff consumed.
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
    if (mixer.loadType == 2 || mixer.loadType == 3) {
        s->kind = KIND_OGG_MEMORY;
        return s->spare->ogg.TotalFrames() > 0 ? s : nullptr;
    }
    // Decoded whole: any decoding error refuses the file.
    Decoder& d = *s->spare;
    // as long as the file says, within what its bytes could plausibly hold
    // (a reserve refused leaves the decoding to find out whether the sound fits)
    const double frames = std::min({d.ogg.Seconds() * mixer.rate, 600.0 * mixer.rate, 16.0 * double(s->bytes.size())});
    // Two floats per stereo frame plus 4096 frames of margin. Example: 10 s at 44100 is 441000
    // frames; a 100000-byte file allows 1600000, so 445096 frames, 890192 floats, are reserved.
    kit::TryReserve(s->pcm, (size_t(frames) + 4096) * 2);
    // Each round asks for 65536 frames beyond what pcm already holds, without looping, until Pull
    // reports the end.
    while (!Pull(d, s->pcm, s->pcm.size() / 2 + 65536, false, -1)) {
    }
    if (d.broken || s->pcm.empty()) return nullptr;
    // Whole decoding no longer needs the reader or the Ogg bytes; the swap also frees the string's
    // capacity.
    s->spare.reset();
    std::string().swap(s->bytes);
    return s;
}

// Type 1 plays once, type 3 loops. Plays take the voices in turn (with 3 buffers: 0, 1, 2, 0),
// restarting the one taken. The Ogg part runs outside the mixer lock, under decodeMutex, keeping
// the order decodeMutex before mixer lock.
int Play(int handle, int playType) {
    if (playType != 1 && playType != 3) return -1;
    std::shared_ptr<Sound> s;
    int index;
    uint32_t id;
    int loopMs;
    {
        std::lock_guard<std::mutex> lock(mixer.mix);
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
    // The first play gets the reader opened at load; later voices open their own over the bytes or
    // a fresh stream of the path; a voice's own decoder goes back to frame 0.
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
        std::lock_guard<std::mutex> lock(mixer.mix);
        if (v.ring.empty()) v.ring.assign(kRingFrames * 2, 0.0f);
    }
    // Only if no stop or replay changed playId meanwhile does the voice start, with its prefilled
    // frames.
    Produce(v, id, kPrefillFrames, playType == 3, loopMs);
    std::lock_guard<std::mutex> lock(mixer.mix);
    if (v.playId == id) v.playing = true;
    return 0;
}

}  // namespace

// The sound leaves the table, its generation moves on and its slot is freed before the decoders
// go, so no new call reaches it; the local shared_ptr keeps it alive through the wait below.
int DeleteSound(int handle) {
    std::shared_ptr<Sound> s;
    {
        std::lock_guard<std::mutex> lock(mixer.mix);
        s = FindLocked(handle);
        if (!s) return -1;
        Slot& sl = mixer.slots[size_t(handle & 0xFFFF)];
        sl.sound.reset();
        ++sl.generation;
        mixer.freeSlots.push_back(handle & 0xFFFF);
        for (Voice& v : s->voices) StopVoiceLocked(v);
    }
    // waits out a refill in progress; afterwards nothing reads the streams again
    std::lock_guard<std::mutex> dlock(s->decodeMutex);
    // Makes a Refill queued later by the stream thread return before touching the decoders.
    s->dead = true;
    for (Voice& v : s->voices) v.dec.reset();
    s->spare.reset();
    return 0;
}

}  // namespace kit::sound

using namespace kit::sound;

namespace kit {

int SoundDelete(int handle) { return DeleteSound(handle); }

int LiveSoundCount() {
    std::lock_guard<std::mutex> lock(mixer.mix);
    return int(std::count_if(mixer.slots.begin(), mixer.slots.end(), [](const Slot& s) { return s.sound != nullptr; }));
}

// Milliseconds each voice has played since its play began, counting on through loops; -1 for an
// idle voice and an empty list for an unknown handle. Example: 22050 frames at 44100 give 500.
std::vector<int> SoundBufferPositionsMs(int sound) {
    std::lock_guard<std::mutex> lock(mixer.mix);
    std::vector<int> out;
    if (std::shared_ptr<Sound> s = FindLocked(sound))
        for (int i = 0; i < s->buffers; ++i)
            out.push_back(s->voices[i].playing ? int(s->voices[i].played * 1000 / mixer.rate) : -1);
    return out;
}

}  // namespace kit

// Types 0, 2 and 3 are kept; only loads after the call read the new type.
int SetSoundLoadType(int type) {
    int r = (type == 0 || type == 2 || type == 3) ? 0 : -1;
    if (r == 0) mixer.loadType = type;
    Log("SetSoundLoadType", nullptr, -1, type, r);
    return r;
}

// Before SoundStart nothing loads and -1 is returned. A buffer count outside 1 to kMaxBuffers uses
// kMaxBuffers.
int LoadSoundFile(const char* path, int bufferCount, int) {
    int h = -1;
    if (mixer.started) {
        int buffers = bufferCount >= 1 && bufferCount <= kMaxBuffers ? bufferCount : kMaxBuffers;
        if (std::shared_ptr<Sound> s = Load(path, buffers)) h = NewHandle(std::move(s));
    }
    Log("LoadSoundFile", path, h, mixer.loadType, h);
    return h;
}

int PlaySoundHandle(int sound, int playType, int) {
    int r = Play(sound, playType);
    Log("PlaySoundHandle", nullptr, sound, playType, r);
    return r;
}

// Stops every voice of the sound.
int StopSoundHandle(int sound) {
    int r = -1;
    {
        std::lock_guard<std::mutex> lock(mixer.mix);
        if (std::shared_ptr<Sound> s = FindLocked(sound)) {
            for (Voice& v : s->voices) StopVoiceLocked(v);
            r = 0;
        }
    }
    Log("StopSoundHandle", nullptr, sound, 0, r);
    return r;
}

// -1 for an unknown handle, 1 while any voice plays.
int IsSoundHandlePlaying(int sound) {
    std::lock_guard<std::mutex> lock(mixer.mix);
    std::shared_ptr<Sound> s = FindLocked(sound);
    if (!s) return -1;
    for (const Voice& v : s->voices)
        if (v.playing) return 1;
    return 0;
}

// Positive pan lowers gain[0], negative lowers gain[1]. Example: pan 2000 gives far = 10^-1 = 0.1,
// that is -20 dB. At exactly +-10000 the far gain is set to 0.
int SetSoundHandlePan(int pan, int sound) {
    int r = -1;
    pan = std::clamp(pan, -10000, 10000);
    float far = std::abs(pan) >= 10000 ? 0.0f : std::pow(10.0f, -std::abs(pan) / 2000.0f);
    {
        std::lock_guard<std::mutex> lock(mixer.mix);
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
        std::lock_guard<std::mutex> lock(mixer.mix);
        if (std::shared_ptr<Sound> s = FindLocked(sound)) {
            // Any negative value clears the loop start. Decoded voices read loopMs at each loop
            // and streamed ones at each refill, so plays already running pick it up.
            s->loopMs = milliseconds < 0 ? -1 : milliseconds;
            r = 0;
        }
    }
    Log("SetSoundHandleLoopStart", nullptr, sound, milliseconds, r);
    return r;
}
