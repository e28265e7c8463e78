// The headless backend: no window, no devices and no one-copy lock. Tests
// script its keyboard, pads and clock; sounds play into the null output, which
// the clock drives. Part of the test controls' library: the kit's backend
// table holds it once the controls ask for it.
#include "kit/backend_headless.h"

#include "kit/backend.h"
#include "kit/error_output.h"
#include "kit/internal.h"

#include <vector>

namespace {

kit::HeadlessState h;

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
        if (h.sleepAdvances) kit::MoveHeadlessClock(int((unsigned(h.clockMs) + ms) & 0x7FFFFFFFu));
    }

    void MessageBox(const std::string& text, const std::string& caption) override { kit::PrintMessage(text, caption); }

    bool OpenAudio(int&, kit::MixCallback) override { return false; }
    bool ResumeAudio() override { return true; }
    void CloseAudio() override {}
};

bool Wanted() { return h.wanted; }

kit::Backend& Get() {
    static HeadlessBackendImpl backend;
    return backend;
}

}  // namespace

namespace kit {

void AddHeadlessBackend() {
    static const bool added = AddBackend({"headless", &Wanted, &Get});
    (void)added;
}

HeadlessState& Headless() { return h; }

// A scripted clock that moves lets the null output play the time it moved by.
void MoveHeadlessClock(int to) {
    const int from = h.clockMs;
    h.clockMs = to & 0x7FFFFFFF;
    if (h.clockMs >= from) SoundAdvanceClock(from, h.clockMs);
}

}  // namespace kit
