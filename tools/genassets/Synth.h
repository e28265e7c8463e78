#pragma once
// Sound synthesis of the placeholder set: short effects made of tone segments,
// and music loops that repeat seamlessly from a given loop start.
#include <vector>

namespace genassets {

enum class Wave { Sine, Square, Noise };

struct Segment {
    double fromHz, toHz;  // pitch glides linearly over the segment
    double seconds;
    Wave wave;
    double volume;  // 0..1
};

std::vector<float> Effect(const std::vector<Segment>& segments);

struct Tune {
    int rootNote;  // MIDI note number of the key
    bool minor;
    int bpm;
    int figure;  // 0..3: which arpeggio figure the melody plays
};

// Four bars that repeat for ever; the track ends one period after loopStartMs,
// so a player that jumps back to the loop start at the end hears no seam.
std::vector<float> Music(const Tune& tune, int loopStartMs);

}  // namespace genassets
