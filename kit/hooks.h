#pragma once
// What the kit offers its test controls (kit/kit_test.h, a library of their
// own that only tests and benchmarks link): the seams they hook into and the
// state they read. The game never calls these.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One kit call as the log keeps it.
struct LogEntry {
    std::string op;    // e.g. "LoadGraphicFile", "DrawGraphic", "DrawText", "PlaySoundHandle"
    std::string text;  // path or text bytes, as passed
    int handle = -1;   // graphic, sound or font handle
    int x = 0, y = 0;
    int a = 0, b = 0;  // extra values: flags, sizes, play type, pan...
    unsigned int color = 0;
    int result = 0;
};

// Where the kit's calls go while they are logged: nowhere in the game. The
// test controls' call log sets it; each call reaches it on the thread that
// made the call.
using LogSink = void (*)(const LogEntry& e);
void SetLogSink(LogSink sink);

int PresentCount();
// Closes the window as a user would: the next PumpMessages returns -1.
void RequestClose();
// The settings made before the start, the window's close, a signal to end,
// the random numbers and the draw state, back to how the process began.
void ResetCore();

// A graphic's pixels as the renderer keeps them.
struct GraphicPixels {
    int w = 0, h = 0;
    std::vector<uint16_t> rgb565;
    std::vector<uint8_t> alpha;  // empty: opaque
};
bool CopyGraphicPixels(int graphic, GraphicPixels& out);

// What the mixer outputs, as the test controls' sound capture takes it: stereo
// interleaved floats after clipping, at SoundMixRate(), with the mixer's lock
// held. Every start of the kit takes the tap off.
using MixTap = void (*)(const float* stereo, size_t frames);
void SetMixTap(MixTap tap);
int SoundMixRate();
std::vector<int> SoundBufferPositionsMs(int sound);
void WaitSoundStreamPass();
int SoundStarvedCount();

}  // namespace kit
