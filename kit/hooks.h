#pragma once
// What the kit keeps for its test controls (kit/kit_test.h, a library of their
// own that only tests and benchmarks link): the state they set and read. The
// game never calls these.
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

// The log of calls: kept only while on.
struct CallLog {
    bool on = false;
    std::vector<LogEntry> entries;
};
CallLog& Calls();

// The headless backend's scripted keyboard, pads and clock.
struct HeadlessState {
    bool wanted = false;
    unsigned char keys[256] = {};
    int pads[16] = {};
    int padCount = 0;

    bool realClock = false;  // the system's clock and real sleeps (the pacing benchmark)
    int clockMs = 0;
    bool sleepAdvances = false;
    std::vector<unsigned int> sleeps;
};
HeadlessState& Headless();
// Moves the scripted clock; the null output plays the time it moved forward by.
void MoveHeadlessClock(int toMs);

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

// The mixer's output as kept while capture is on, and how it plays.
void CaptureSound(bool on);
std::vector<float> CapturedSound();
int SoundMixRate();
std::vector<int> SoundBufferPositionsMs(int sound);
void WaitSoundStreamPass();
int SoundStarvedCount();

// The real window's picture as it shows it, in 640x480 RGB565.
bool ReadPresentedFrame(std::vector<uint16_t>& out);

}  // namespace kit
