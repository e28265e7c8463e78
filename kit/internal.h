#pragma once
// Shared between the parts of the kit; not for the game.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

namespace kit {

// Handle tags: the kind of a handle lives in its top bits, the slot below.
enum : int32_t {
    TAG_GRAPHIC = 0x10000000,
    TAG_SOUND = 0x20000000,
    TAG_FONT = 0x30000000,
    TAG_MASK = 0x70000000,
    SLOT_MASK = 0x00FFFFFF,
};
inline bool HasTag(int h, int32_t tag) { return h >= 0 && (h & TAG_MASK) == tag; }

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Back buffer, RGB565, kScreenW * kScreenH.
uint16_t* BackBuffer();

// Draw state shared by every draw: blend mode/parameter and brightness.
struct DrawState {
    int blendMode = 0;
    int blendParam = 255;
    int bright[3] = {255, 255, 255};
};
DrawState& State();

// While it lives, every draw goes to another RGB565 picture of width x height,
// with the plain draw state (no blending, full brightness); then back as it was.
class DrawTargetScope {
public:
    DrawTargetScope(uint16_t* pixels, int width, int height);
    ~DrawTargetScope();
    DrawTargetScope(const DrawTargetScope&) = delete;
    DrawTargetScope& operator=(const DrawTargetScope&) = delete;

private:
    uint16_t* savedPixels_;
    int savedW_, savedH_;
    DrawState savedState_;
};

// Blends an 8-bit coverage mask of a colour at (x, y), clipped to the screen,
// through the blend mode and the brightness (text uses it).
void BlitCoverage(int x, int y, const uint8_t* coverage, int w, int h, int pitch, uint8_t r, uint8_t g, uint8_t b);

// 565 <-> 8-bit channels, the same way everywhere.
inline void Unpack565(uint32_t c, uint8_t& r, uint8_t& g, uint8_t& b) {
    uint32_t r5 = (c >> 11) & 31, g6 = (c >> 5) & 63, b5 = c & 31;
    r = uint8_t((r5 << 3) | (r5 >> 2));
    g = uint8_t((g6 << 2) | (g6 >> 4));
    b = uint8_t((b5 << 3) | (b5 >> 2));
}
inline uint16_t Pack565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// The call log's sink (kit/hooks.h). Cheap while none is set.
struct LogEntry;
bool LogEnabled();
void LogCall(const LogEntry& e);

// Buffers sized from what a file holds or claims: false when the system
// refuses the memory, which fails that load instead of the program.
template <class Grow>
bool Allocated(Grow grow) noexcept {
    try {
        grow();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
template <class Buffer>
bool TryResize(Buffer& buffer, size_t size) noexcept {
    return Allocated([&] { buffer.resize(size); });
}
template <class Buffer>
bool TryReserve(Buffer& buffer, size_t size) noexcept {
    return Allocated([&] { buffer.reserve(size); });
}

// Why the start fails: what failed and the system's reason (may be empty);
// the first one noted in a start counts. StartLibrary writes it after the
// window title as the start's one line on standard error.
void FailStart(const std::string& what, const std::string& reason);

// A thread of the kit's own; false, the start's failure noted as what
// failed ("the ... thread cannot start"), when the system gives none (a limit
// on threads or on memory).
template <class Fn>
bool StartThread(std::thread& thread, Fn fn, const char* failure) noexcept {
    try {
        thread = std::thread(fn);
        return true;
    } catch (const std::system_error& e) {
        FailStart(failure, e.code().message());
    } catch (const std::exception&) {
        FailStart(failure, "out of memory");
    }
    return false;
}

// Reads a whole file through the stream table; false when it cannot be read.
bool ReadWholeFile(const char* path, std::string& out);

// Text and sound, started by StartLibrary and ended by EndLibrary.
bool TextStart();
void TextEnd();
bool TextRunning();
bool SoundStart();  // false only when the mixer cannot run at all
void SoundEnd();
// What a start says when a thread of the sound cannot start.
constexpr char kSoundThreadFailure[] = "the sound thread cannot start";
// Every graphic and its slot gone, at EndLibrary.
void ReleaseGraphics();
int SoundDelete(int handle);
void SoundAdvanceClock(int fromMs, int toMs);  // null output: mix the elapsed time

// Live handles of each kind (test controls).
int LiveGraphicCount();
int LiveSoundCount();
int LiveFontCount();

}  // namespace kit
