// The streamed voices' rings: what an Ogg voice decodes goes into its ring,
// and a thread of its own tops the rings up ahead of the mixer.
#include "kit/sound_internal.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace kit::sound {

// Decodes up to `space` frames of a voice and appends them to its ring if the
// play is still the same. decodeMutex held.
void Produce(Voice& v, uint32_t playId, size_t space, bool looped, int loopMs) {
    std::vector<float> out;
    out.reserve(space * 2);
    const bool ended = Pull(*v.dec, out, space, looped, loopMs);
    std::lock_guard<std::mutex> lock(mixer.mix);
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
        std::lock_guard<std::mutex> lock(mixer.mix);
        if (!v.playing || v.srcDone || !v.dec) return;
        id = v.playId;
        space = kRingFrames - v.fill;
        looped = v.looped;
        loopMs = s.loopMs;
    }
    if (space > 0) Produce(v, id, space, looped, loopMs);
}

namespace {

// The playing voices of a streamed sound whose rings hold fewer than `below` frames.
void CollectSoundNeeds(const std::shared_ptr<Sound>& s, size_t below, std::vector<Need>& out) {
    for (int i = 0; i < s->buffers; ++i) {
        const Voice& v = s->voices[i];
        if (v.playing && !v.srcDone && v.fill < below) out.push_back({s, i});
    }
}

}  // namespace

// Decoder voices holding fewer than `below` frames. Mixer lock held.
void CollectNeeds(size_t below, std::vector<Need>& out) {
    out.clear();
    for (Slot& sl : mixer.slots)
        if (sl.sound && sl.sound->kind != KIND_PCM) CollectSoundNeeds(sl.sound, below, out);
}

void StreamThread() {
    std::vector<Need> needs;
    std::unique_lock<std::mutex> lock(mixer.mix);
    while (!mixer.quit) {
        CollectNeeds(kRingFrames - kRefillMin, needs);
        lock.unlock();
        for (Need& nd : needs) Refill(*nd.sound, nd.voice);
        needs.clear();
        lock.lock();
        ++mixer.passes;
        mixer.wake.notify_all();
        mixer.wake.wait_for(lock, std::chrono::milliseconds(kPassMs), [] { return mixer.quit; });
    }
}

}  // namespace kit::sound

using namespace kit::sound;

namespace kit {

void WaitSoundStreamPass() {
    std::unique_lock<std::mutex> lock(mixer.mix);
    if (!mixer.started) return;
    uint64_t until = mixer.passes + 2;  // one whole pass begun after this call
    mixer.wake.wait(lock, [&] { return mixer.passes >= until || mixer.quit; });
}

}  // namespace kit
