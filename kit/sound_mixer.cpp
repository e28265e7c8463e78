// The mixer: every playing voice summed at its sound's gains, into the
// output the backend gives or into the null output that the kit's clock drives.
#include "kit/backend.h"
#include "kit/internal.h"
#include "kit/sound_internal.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kit::sound {

Mixer mixer;

namespace {

bool NullOutput() { return !mixer.device; }

bool AnyVoicePlaying(const Sound& s) {
    for (int i = 0; i < s.buffers; ++i)
        if (s.voices[i].playing) return true;
    return false;
}

bool AnyPlayingLocked() {
    for (Slot& sl : mixer.slots)
        if (sl.sound && AnyVoicePlaying(*sl.sound)) return true;
    return false;
}

// Adds n stereo frames of src, at the gains, into dst.
void AddFrames(float* dst, const float* src, size_t n, float gl, float gr) {
    for (size_t k = 0; k < n; ++k) {
        dst[k * 2] += src[k * 2] * gl;
        dst[k * 2 + 1] += src[k * 2 + 1] * gr;
    }
}

// Where a looping decoded sound goes on at its end: its loop start, or its
// start when there is none or it lies past the end.
size_t LoopFrame(const Sound& s) {
    const size_t len = s.pcm.size() / 2;
    const size_t loop = s.loopMs > 0 ? size_t(int64_t(s.loopMs) * mixer.rate / 1000) : 0;
    return loop < len ? loop : 0;
}

// A decoded sound's voice into out, from where it stands, back to the loop
// start at the end when it loops; the frames it gave.
size_t MixDecoded(const Sound& s, Voice& v, float* out, size_t frames) {
    const size_t len = s.pcm.size() / 2;
    size_t done = 0;
    while (done < frames && v.playing) {
        const size_t n = std::min(frames - done, len - v.pos);
        AddFrames(out + done * 2, s.pcm.data() + v.pos * 2, n, s.gain[0], s.gain[1]);
        done += n;
        v.pos += n;
        if (v.pos < len) continue;
        if (v.looped) v.pos = LoopFrame(s);
        else v.playing = false;
    }
    return done;
}

// A streamed voice's ring into out, as far as it holds; the frames it gave.
size_t MixRing(const Sound& s, Voice& v, float* out, size_t frames) {
    size_t done = 0;
    while (done < frames && v.fill > 0) {
        const size_t n = std::min({frames - done, v.fill, kRingFrames - v.head});
        AddFrames(out + done * 2, v.ring.data() + v.head * 2, n, s.gain[0], s.gain[1]);
        done += n;
        v.head = (v.head + n) % kRingFrames;
        v.fill -= n;
    }
    if (v.fill > 0) return done;
    if (v.srcDone) v.playing = false;
    else if (done < frames) ++mixer.starved;  // a gap: the stream was not read in time
    return done;
}

// Every playing voice of a sound into out.
void MixSound(Sound& s, float* out, size_t frames) {
    for (int i = 0; i < s.buffers; ++i) {
        Voice& v = s.voices[i];
        if (!v.playing) continue;
        v.played += int64_t(s.kind == KIND_PCM ? MixDecoded(s, v, out, frames) : MixRing(s, v, out, frames));
    }
}

// Mixes `frames` stereo frames into out. Mixer lock held.
void MixLocked(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    for (Slot& sl : mixer.slots)
        if (sl.sound) MixSound(*sl.sound, out, frames);
    for (size_t k = 0; k < frames * 2; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
    if (mixer.tap) mixer.tap(out, frames);
}

// Null output: mixes the time from the last call up to `ms` of its clock.
void NullMixTo(int64_t ms) {
    if (ms <= mixer.nullMs) return;
    mixer.nullMs = ms;
    const int64_t target = ms * mixer.rate / 1000;
    const size_t chunk = size_t(mixer.rate / 100);
    mixer.nullBuf.resize(chunk * 2);
    std::vector<Need> needs;
    while (mixer.nullFrames < target) {
        size_t n = size_t(std::min<int64_t>(int64_t(chunk), target - mixer.nullFrames));
        {
            std::lock_guard<std::mutex> lock(mixer.mix);
            if (!mixer.tap && !AnyPlayingLocked()) {
                mixer.nullFrames = target;
                break;
            }
            CollectNeeds(n, needs);
            mixer.starved += int(needs.size());
        }
        for (Need& nd : needs) Refill(*nd.sound, nd.voice);
        std::lock_guard<std::mutex> lock(mixer.mix);
        MixLocked(mixer.nullBuf.data(), n);
        mixer.nullFrames += int64_t(n);
    }
}

void DeviceMix(float* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mixer.mix);
    MixLocked(out, frames);
}

}  // namespace
}  // namespace kit::sound

using namespace kit::sound;

namespace kit {

bool SoundStart() {
    if (mixer.started) return true;
    mixer.rate = 44100;
    mixer.device = kit::CurrentBackend().OpenAudio(mixer.rate, &DeviceMix);
    if (!mixer.device) mixer.rate = kNullRate;
    mixer.nullMs = 0;
    mixer.nullFrames = 0;
    mixer.loadType = 0;
    mixer.tap = nullptr;
    mixer.starved = 0;
    mixer.quit = false;
    mixer.started = true;
    if (!kit::StartThread(mixer.thread, StreamThread, kit::kSoundThreadFailure)) {
        if (mixer.device) kit::CurrentBackend().CloseAudio();
        mixer.device = false;
        mixer.started = false;
        return false;
    }
    if (mixer.device && !kit::CurrentBackend().ResumeAudio()) {
        SoundEnd();
        return false;
    }
    return true;
}

void SoundEnd() {
    if (!mixer.started) return;
    if (mixer.device) kit::CurrentBackend().CloseAudio();
    {
        std::lock_guard<std::mutex> lock(mixer.mix);
        mixer.quit = true;
        mixer.wake.notify_all();
    }
    mixer.thread.join();
    mixer.device = false;
    for (size_t i = 0; i < mixer.slots.size(); ++i)
        if (mixer.slots[i].sound) DeleteSound(kit::TAG_SOUND | (int(mixer.slots[i].generation) << 16) | int(i));
    mixer.started = false;
}

void SoundAdvanceClock(int fromMs, int toMs) {
    if (!mixer.started || !NullOutput() || toMs <= fromMs) return;
    NullMixTo(mixer.nullMs + (toMs - fromMs));
}

void SetMixTap(MixTap tap) {
    std::lock_guard<std::mutex> lock(mixer.mix);
    mixer.tap = tap;
}

int SoundMixRate() { return mixer.rate; }

int SoundStarvedCount() {
    std::lock_guard<std::mutex> lock(mixer.mix);
    return mixer.starved;
}

}  // namespace kit
