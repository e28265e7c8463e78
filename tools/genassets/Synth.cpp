#include "tools/genassets/Synth.h"

#include <cmath>
#include <cstdint>

#include "tools/genassets/Encode.h"

namespace genassets {
namespace {

const double kPi = 3.14159265358979323846;

// Headroom of the mix. The attract demo gives both boards the same stack, so
// both often erase in the same frame: two erase sounds and two chain sounds
// start together, each heard at full level on its own side and 5 dB down on
// the other, over the music. Scaled by these, that moment stays below -1 dBFS.
const double kEffectLevel = 0.3;
const double kMusicLevel = 0.45;

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Deterministic white noise in -1..1 from a sample index.
double Noise(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return (n & 0xFFFF) / 32767.5 - 1.0;
}

double Osc(Wave wave, double phase, uint32_t index) {
    switch (wave) {
    case Wave::Sine: return std::sin(phase);
    case Wave::Square: return std::sin(phase) >= 0 ? 0.6 : -0.6;
    case Wave::Noise: return Noise(index);
    }
    return 0.0;
}

}  // namespace

std::vector<float> Effect(const std::vector<Segment>& segments) {
    std::vector<float> out;
    double phase = 0.0;
    for (const Segment& seg : segments) {
        const int n = int(seg.seconds * kSampleRate);
        const int attack = kSampleRate / 300;
        for (int i = 0; i < n; ++i) {
            double t = double(i) / n;
            double hz = seg.fromHz + (seg.toHz - seg.fromHz) * t;
            phase += 2.0 * kPi * hz / kSampleRate;
            double env = i < attack ? double(i) / attack : std::pow(1.0 - t, 1.5);
            out.push_back(float(kEffectLevel * seg.volume * env * Osc(seg.wave, phase, uint32_t(out.size()))));
        }
    }
    return out;
}

std::vector<float> Music(const Tune& tune, int loopStartMs) {
    // Chord roots in semitones above the key and whether the chord is minor.
    static const int kMajorRoots[4] = {0, 7, 9, 5}, kMinorRoots[4] = {0, 8, 3, 10};
    static const bool kMajorMinorChord[4] = {false, false, true, false};
    static const bool kMinorMinorChord[4] = {true, false, false, false};
    static const int kFigures[4][8] = {
        {0, 1, 2, 1, 0, 1, 2, 3}, {0, 2, 1, 2, 3, 2, 1, 2}, {2, 1, 0, 1, 2, 3, 2, 1}, {0, 0, 2, 1, 3, 1, 2, 1}};

    const int eighth = kSampleRate * 30 / tune.bpm;
    const int bar = 8 * eighth;
    const int period = 4 * bar;
    const int loopStart = int(int64_t(loopStartMs) * kSampleRate / 1000);
    std::vector<float> one(static_cast<size_t>(period));
    for (int s = 0; s < period; ++s) {
        const int b = s / bar, e = (s % bar) / eighth, inNote = s % eighth;
        const int chordRoot = tune.rootNote + (tune.minor ? kMinorRoots[b] : kMajorRoots[b]);
        const bool minorChord = tune.minor ? kMinorMinorChord[b] : kMajorMinorChord[b];
        const int steps[4] = {0, minorChord ? 3 : 4, 7, 12};
        const int leadNote = chordRoot + 12 + steps[kFigures[tune.figure & 3][e]];
        const double tn = double(inNote) / kSampleRate;
        const double leadEnv = std::min(1.0, tn * 200.0) * std::exp(-tn * 7.0);
        const double leadPhase = 2.0 * kPi * NoteHz(leadNote) * tn;
        double v = 0.22 * leadEnv * (std::sin(leadPhase) + 0.25 * std::sin(2.0 * leadPhase));

        const int inBeat = s % (2 * eighth);
        const double tb = double(inBeat) / kSampleRate;
        const double bassEnv = std::min(1.0, tb * 200.0) * std::exp(-tb * 4.0);
        v += 0.2 * bassEnv * std::sin(2.0 * kPi * NoteHz(chordRoot - 12) * tb);

        if (e % 2 == 1) v += 0.05 * std::exp(-tn * 60.0) * Noise(uint32_t(s));
        one[size_t(s)] = float(kMusicLevel * v);
    }
    std::vector<float> out(size_t(loopStart + period));
    for (size_t i = 0; i < out.size(); ++i) out[i] = one[i % size_t(period)];
    return out;
}

}  // namespace genassets
