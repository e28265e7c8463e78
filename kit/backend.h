#pragma once
// What the kit needs of the system under it: a window to present in, its
// events, the keyboard and pads, a clock and sleeping, a message box and an
// audio device. The kit's own backend is the SDL one (a real window and
// devices: backend_sdl.cpp and its parts, sdl_*.cpp); the test controls'
// library adds the headless one (scripted input and clock, nothing on the
// screen, no audio device). StartLibrary picks one from the table and keeps it
// until EndLibrary; everything else in the kit is shared.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// Fills frames of interleaved stereo floats at the rate the device was opened with.
using MixCallback = void (*)(float* stereo, size_t frames);

// What the game set before StartLibrary.
struct WindowSettings {
    std::string title;  // CP932
    bool windowed = true;
    bool vsync = false;
    bool icon = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Window and devices; false when they cannot be had. End undoes a Start, also a failed one.
    virtual bool Start(const WindowSettings& settings) = 0;
    virtual void End() = 0;
    // Handles what the system sent; false once the window has been closed.
    virtual bool Pump() = 0;
    virtual void Present(const uint16_t* back565) = 0;
    virtual int SetWindowed(bool windowed) = 0;  // after Start; 0 or -1
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetVsync(bool vsync) = 0;

    virtual int PadState(int pad) = 0;  // 1..16, the kit's bit mask
    virtual int PadCount() = 0;
    virtual void Keyboard(char* keys256) = 0;

    virtual int ClockMs() = 0;
    virtual void Sleep(unsigned int ms) = 0;

    // Blocks until the player has read it or a signal to end has come (EndRequested);
    // also before Start and after the frame loop.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;

    // Opens an output, paused, that calls mix from a thread of its own once
    // resumed; false when there is none (the mixer then runs its null output).
    // rate: in the rate wanted, out the rate mix has to fill at.
    virtual bool OpenAudio(int& rate, MixCallback mix) = 0;
    virtual bool ResumeAudio() = 0;  // false (FailStart noted) when the output cannot run
    virtual void CloseAudio() = 0;
};

// The backend table: the entries added, in turn, then the SDL backend, which
// is always wanted; the first entry whose wanted() holds is the one.
struct BackendEntry {
    const char* name;
    bool (*wanted)();
    Backend& (*get)();
};

// Adds an entry ahead of the SDL backend, called before StartLibrary (not from
// a static constructor); false when the table is full. The game adds none.
bool AddBackend(const BackendEntry& entry);
Backend& SdlBackend();

// The backend the kit runs on; before StartLibrary, the one it would choose.
Backend& CurrentBackend();

// A signal to end the program (TERM, INT, HUP) has come: the window counts as
// closed, and an open message box closes.
bool EndRequested();

// The system's monotonic clock as the kit counts it: milliseconds from a base
// (reading 1000 at the base), and sleeping to an absolute millisecond.
void ResetSystemClock();
int SystemClockMs();
void SystemSleep(unsigned int ms);

}  // namespace kit
