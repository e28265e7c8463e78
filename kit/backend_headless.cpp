// The headless backend: no window and no devices. Tests script its keyboard,
// pads and clock; sounds play into the null output, which the clock drives.
#include "kit/backend.h"
#include "kit/internal.h"
#include "kit/kit_test.h"

#include <cstring>
#include <vector>

namespace {

struct Headless {
    bool wanted = false;
    unsigned char keys[256] = {};
    int pads[16] = {};
    int padCount = 0;

    bool realClock = false;  // the system's clock and real sleeps (the pacing benchmark)
    int clockMs = 0;
    bool sleepAdvances = false;
    std::vector<unsigned int> sleeps;
};

Headless h;

// A scripted clock that moves lets the null output play the time it moved by.
void MoveClock(int to) {
    const int from = h.clockMs;
    h.clockMs = to & 0x7FFFFFFF;
    if (h.clockMs >= from) kit::SoundAdvanceClock(from, h.clockMs);
}

class HeadlessBackendImpl final : public kit::Backend {
public:
    bool Start(const kit::WindowSettings&) override { return true; }
    void End() override {}
    bool Pump() override { return true; }
    void Present(const uint16_t*) override {}
    int SetWindowed(bool) override { return 0; }
    void SetTitle(const std::string&) override {}
    void SetVsync(bool) override {}

    int PadState(int pad) override { return pad <= h.padCount ? h.pads[pad - 1] : 0; }
    int PadCount() override { return h.padCount; }
    void Keyboard(char* keys) override {
        for (int i = 0; i < 256; ++i) keys[i] = char(h.keys[i] ? 1 : 0);
    }

    int ClockMs() override { return h.realClock ? kit::SystemClockMs() : h.clockMs & 0x7FFFFFFF; }
    void Sleep(unsigned int ms) override {
        if (h.realClock) {
            kit::SystemSleep(ms);
            return;
        }
        h.sleeps.push_back(ms);
        if (h.sleepAdvances) MoveClock(int((unsigned(h.clockMs) + ms) & 0x7FFFFFFFu));
    }

    void MessageBox(const std::string& text, const std::string& caption) override {
        kit::PrintMessage(text, caption);
    }

    bool OpenAudio(int&, kit::MixCallback) override { return false; }
    void ResumeAudio() override {}
    void CloseAudio() override {}
};

}  // namespace

namespace kit {

bool HeadlessWanted() { return h.wanted; }

Backend& HeadlessBackend() {
    static HeadlessBackendImpl backend;
    return backend;
}

void ResetHeadless() {
    h.wanted = false;
    memset(h.keys, 0, sizeof h.keys);
    memset(h.pads, 0, sizeof h.pads);
    h.padCount = 0;
    h.clockMs = 0;
    h.sleepAdvances = false;
    h.realClock = false;
    h.sleeps.clear();
}

}  // namespace kit

namespace kit_test {

void UseHeadless(bool headless) { h.wanted = headless; }
void SetKey(int code, bool down) {
    if (code >= 0 && code < 256) h.keys[code] = down ? 1 : 0;
}
void ClearKeys() { memset(h.keys, 0, sizeof h.keys); }
void SetPad(int pad, int mask) {
    if (pad >= 1 && pad <= 16) h.pads[pad - 1] = mask;
}
void SetPadCount(int count) { h.padCount = count; }
void SetClock(int ms) { MoveClock(ms); }
void AdvanceClock(int ms) { MoveClock(int((unsigned(h.clockMs) + unsigned(ms)) & 0x7FFFFFFFu)); }
void SetSleepAdvancesClock(bool v) { h.sleepAdvances = v; }
void UseRealClock(bool real) { h.realClock = real; }
const std::vector<unsigned int>& Sleeps() { return h.sleeps; }
void ClearSleeps() { h.sleeps.clear(); }

}  // namespace kit_test
