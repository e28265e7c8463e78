// The kit's test controls, over the seams and state the kit offers them
// (kit/hooks.h) and the headless backend (kit/backend_headless.h). Only tests
// and benchmarks link this library; the game holds none of it.
#include "kit/kit_test.h"

#include "kit/backend_headless.h"
#include "kit/hooks.h"
#include "kit/internal.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The call log: what the kit's log sink got while it was set.
std::vector<kit::LogEntry> g_log;
void KeepCall(const kit::LogEntry& e) { g_log.push_back(e); }

// The captured sound. The mixer's tap runs with the mixer's lock held, on
// the thread that mixes; the readers take this lock of its own.
std::mutex g_capturedLock;
std::vector<float> g_captured;
// Called by the mixer for each mixed block; every frame holds a left and a right float, so 512
// frames append 1024 values, in the order they were mixed.
void KeepMix(const float* stereo, size_t frames) {
    std::lock_guard<std::mutex> lock(g_capturedLock);
    g_captured.insert(g_captured.end(), stereo, stereo + frames * 2);
}

}  // namespace

namespace kit_test {

// Registers the headless backend and records whether it is wanted; the choice takes effect at the
// kit's next start.
void UseHeadless(bool headless) {
    kit::AddHeadlessBackend();
    kit::Headless().wanted = headless;
}

void SetKey(int code, bool down) {
    // Key codes outside 0..255 are ignored, as the snapshot has 256 entries.
    if (code >= 0 && code < 256) kit::Headless().keys[code] = down ? 1 : 0;
}
void ClearKeys() { memset(kit::Headless().keys, 0, sizeof kit::Headless().keys); }
// Pads are numbered from 1 but stored from 0: pad 1 goes to index 0, and any pad outside 1..16 is
// ignored.
void SetPad(int pad, int mask) {
    if (pad >= 1 && pad <= 16) kit::Headless().pads[pad - 1] = mask;
}
void SetPadCount(int count) { kit::Headless().padCount = count; }

void SetClock(int ms) { kit::MoveHeadlessClock(ms); }
void AdvanceClock(int ms) {
    // The sum is taken unsigned and kept to 31 bits, so the clock wraps instead of overflowing:
    // 0x7FFFFFF0 plus 0x20 gives 0x10. A negative step moves it back, as 100 plus -5 gives 95.
    kit::MoveHeadlessClock(int((unsigned(kit::Headless().clockMs) + unsigned(ms)) & 0x7FFFFFFFu));
}
void SetSleepAdvancesClock(bool v) { kit::Headless().sleepAdvances = v; }
void UseRealClock(bool real) { kit::Headless().realClock = real; }
const std::vector<unsigned int>& Sleeps() { return kit::Headless().sleeps; }
void ClearSleeps() { kit::Headless().sleeps.clear(); }

const uint16_t* BackBuffer() { return kit::BackBuffer(); }
uint16_t Pixel(int x, int y) {
    // Coordinates off the screen read as 0 instead of outside the buffer.
    if (x < 0 || y < 0 || x >= kit::kScreenW || y >= kit::kScreenH) return 0;
    return kit::BackBuffer()[y * kit::kScreenW + x];
}
Rgb PixelRgb(int x, int y) {
    uint8_t r8, g8, b8;
    kit::Unpack565(Pixel(x, y), r8, g8, b8);
    return {r8, g8, b8};
}

bool SaveBackBufferPng(const std::string& hostPath) {
    FILE* f = fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(kit::kScreenW * 3);
    const uint16_t* back = kit::BackBuffer();
    bool ok = false;
    // On an error libpng jumps back here with a nonzero result, so ok stays false and the cleanup
    // below still runs.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, kit::kScreenW, kit::kScreenH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Each RGB565 pixel becomes three 8-bit bytes, so a row of 640 pixels fills 1920 bytes.
        for (int y = 0; y < kit::kScreenH; ++y) {
            for (int x = 0; x < kit::kScreenW; ++x)
                kit::Unpack565(back[y * kit::kScreenW + x], row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    // Null is passed for a struct that was never created, so an early failure needs no separate
    // path.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    fclose(f);
    return ok;
}

int PresentCount() { return kit::PresentCount(); }

void EnableLog(bool enabled) { kit::SetLogSink(enabled ? &KeepCall : nullptr); }
const std::vector<kit::LogEntry>& Log() { return g_log; }
void ClearLog() { g_log.clear(); }

void RequestClose() { kit::RequestClose(); }

void Reset() {
    // Headless input and clock go back to their defaults, then the core state; the log is switched
    // off before it is cleared, so no further call lands in it.
    kit::Headless() = kit::HeadlessState();
    kit::ResetCore();
    EnableLog(false);
    ClearLog();
}

// The buffer is cleared both on start and on stop, so each capture begins empty.
void CaptureSound(bool on) {
    kit::SetMixTap(on ? &KeepMix : nullptr);
    std::lock_guard<std::mutex> lock(g_capturedLock);
    g_captured.clear();
}
// Returns a copy taken under the lock, so the mixing thread can go on appending while the caller
// reads.
std::vector<float> CapturedSound() {
    std::lock_guard<std::mutex> lock(g_capturedLock);
    return g_captured;
}
int SoundMixRate() { return kit::SoundMixRate(); }
std::vector<int> SoundBufferPositionsMs(int sound) { return kit::SoundBufferPositionsMs(sound); }
void WaitSoundStreamPass() { kit::WaitSoundStreamPass(); }
int SoundStarvedCount() { return kit::SoundStarvedCount(); }

LiveHandleCounts LiveHandles() {
    LiveHandleCounts n;
    n.graphics = kit::LiveGraphicCount();
    n.sounds = kit::LiveSoundCount();
    n.fonts = kit::LiveFontCount();
    return n;
}
bool CopyGraphicPixels(int graphic, GraphicPixels& out) { return kit::CopyGraphicPixels(graphic, out); }

}  // namespace kit_test
