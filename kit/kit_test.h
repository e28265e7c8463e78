#pragma once
// Test controls of the kit: the headless backend, scripted input and clock,
// the back buffer and a log of calls. A library of their own (plinoa_kit_test)
// that only tests and benchmarks link; the game never calls these.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/hooks.h"

namespace kit_test {

struct Rgb {
    int r, g, b;
};

// Before StartLibrary: no window, no audio device, no real clock, and no
// one-copy lock (headless copies with the game's own title run side by side).
void UseHeadless(bool headless);

// Scripted input (headless); real devices are ignored while headless.
void SetKey(int directInputCode, bool down);
void ClearKeys();
void SetPad(int pad, int mask);  // pad 1..16
void SetPadCount(int count);

// Scripted clock (headless). Sleep advances it by the time slept when
// sleepAdvances is set; otherwise Sleep returns at once and leaves it.
void SetClock(int ms);
void AdvanceClock(int ms);
void SetSleepAdvancesClock(bool sleepAdvances);
const std::vector<unsigned int>& Sleeps();  // every Sleep's argument
void ClearSleeps();
// Headless drawing with the system's clock and real sleeps (the pacing benchmark).
void UseRealClock(bool real);

// Back buffer and presented frames.
const uint16_t* BackBuffer();
uint16_t Pixel(int x, int y);
Rgb PixelRgb(int x, int y);  // 8 bits a channel, as 565 unpacks
bool SaveBackBufferPng(const std::string& hostPath);
int PresentCount();
// Real window only: reads what the window shows back into 640x480 RGB565.
bool ReadPresentedFrame(std::vector<uint16_t>& out);

// Log of kit calls.
void EnableLog(bool enabled);
const std::vector<kit::LogEntry>& Log();
void ClearLog();

// Close the window as a user would (headless: PumpMessages then returns -1).
void RequestClose();

// Resets every test setting (call between tests, before StartLibrary).
void Reset();

}  // namespace kit_test

namespace kit_test {

// Sound. Headless, the mixer runs against a null output that the scripted clock
// drives. Captured samples are the mixed output: stereo interleaved floats after
// clipping, at SoundMixRate(). Turning capture on or off clears what was kept;
// every start of the kit turns it off.
void CaptureSound(bool on);
std::vector<float> CapturedSound();
int SoundMixRate();
// Per play buffer of a sound: ms played since its play began, -1 when idle.
std::vector<int> SoundBufferPositionsMs(int sound);
// Blocks until the streaming thread has made one whole refill pass begun after the call.
void WaitSoundStreamPass();
// Times the output wanted samples that the streaming thread had not decoded yet.
int SoundStarvedCount();

}  // namespace kit_test

namespace kit_test {

// Handles the kit holds right now, by kind: what has been loaded or created and
// not yet deleted.
struct LiveHandleCounts {
    int graphics = 0;
    int sounds = 0;
    int fonts = 0;
};
LiveHandleCounts LiveHandles();

// A copy of a graphic's pixels as the renderer keeps them: RGB565, and an
// alpha byte per pixel unless the image is opaque. False for a handle that
// names no graphic.
using kit::GraphicPixels;
bool CopyGraphicPixels(int graphic, GraphicPixels& out);

}  // namespace kit_test
