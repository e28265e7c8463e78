// The SDL backend: the game's window and its events, keyboard and pads, the
// system's clock, the message box and the audio device.
#include "kit/backend.h"
#include "kit/internal.h"
#include "kit/kit.h"
#include "kit/hooks.h"
#include "kit/leakcheck.h"
#include "kit/message_box.h"
#include "kit/sjis.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    int taps = 0;  // bits that went down since the state was last read
};

struct Sdl {
    kit::WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool appliedVsync = false;
    bool closed = false;
    bool windowGone = false;  // destroyed by another program
    std::vector<Pad> pads;
    unsigned char keyTaps[256] = {};  // keys that went down since the last snapshot

    // audio
    bool audioInit = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioStream* toDevice = nullptr;  // mix format -> the device's, when they differ
    kit::MixCallback mix = nullptr;
    int rate = 44100;
    std::vector<float> scratch;
    // without a device: a thread that takes the mix in real time, as a device would
    std::thread silent;
    std::atomic<bool> silentQuit{false};
};

Sdl s;

// DirectInput key code for each SDL scancode.
unsigned char g_dik[SDL_NUM_SCANCODES];

void BuildKeyTable() {
    memset(g_dik, 0, sizeof g_dik);
    struct { SDL_Scancode sc; unsigned char dik; } const table[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
        {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
        {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
        {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
        {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
        {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
        {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22},
        {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
        {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
        {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
        {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40},
        {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
        {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65},
        {SDL_SCANCODE_F15, 0x66}, {SDL_SCANCODE_LANG2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
        {SDL_SCANCODE_LANG1, 0x79}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
        {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
        {SDL_SCANCODE_KP_EQUALS, 0x8D}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_COMMA, 0xB3},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_APPLICATION, 0xDD},
    };
    for (const auto& t : table) g_dik[t.sc] = t.dik;
}

// The program's icon: a yellow star on deep blue, drawn here so it needs no file.
SDL_Surface* MakeIcon() {
    const int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<uint32_t*>(s->pixels);
    const float cx = 15.5f, cy = 16.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = x - cx, dy = y - cy;
            float a = SDL_atan2f(dy, dx), r = SDL_sqrtf(dx * dx + dy * dy);
            // five-pointed star: radius swings between 6 and 15 around the centre
            float k = SDL_cosf(5.0f * (a + 1.5707963f));
            float edge = 6.0f + 9.0f * (k > 0 ? k * k : 0.0f);
            uint8_t rgba[4] = {20, 30, 110, 255};
            if (r <= edge) { rgba[0] = 255; rgba[1] = 220; rgba[2] = 40; }
            memcpy(px + y * (s->pitch / 4) + x, rgba, 4);
        }
    return s;
}

void OpenPads() {
    s.pads.clear();
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && s.pads.size() < 16; ++i) {
        Pad p;
        if (SDL_IsGameController(i)) {
            p.controller = SDL_GameControllerOpen(i);
            if (p.controller) p.joystick = SDL_GameControllerGetJoystick(p.controller);
        } else {
            p.joystick = SDL_JoystickOpen(i);
        }
        if (!p.joystick) continue;
        p.id = SDL_JoystickInstanceID(p.joystick);
        s.pads.push_back(p);
    }
}

void ClosePads() {
    for (auto& p : s.pads) {
        if (p.controller) SDL_GameControllerClose(p.controller);
        else if (p.joystick) SDL_JoystickClose(p.joystick);
    }
    s.pads.clear();
}

constexpr int kDeadZone = 8000;  // of 32767

// Fixed order: 0 right face, 1 top face, 2 left face, 3 bottom face,
// 4/5 shoulders, 6/7 triggers, 8 back, 9 start, 10/11 stick clicks, 12 guide.
// Decide (button 3) is the bottom face and cancel (button 0) the right one,
// where the controller's own button names put them.
const SDL_GameControllerButton kButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_X,           SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,     SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};
constexpr int kOrderedButtons = int(sizeof kButtonOrder / sizeof kButtonOrder[0]);

// The kit's bit of a controller button: a direction for the d-pad.
int ControllerButtonBit(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PAD_UP;
    }
    for (int k = 0; k < kOrderedButtons; ++k)
        if (kButtonOrder[k] == button) return 1 << (4 + k);
    return 0;
}

int HatBits(Uint8 hat) {
    return (hat & SDL_HAT_DOWN ? PAD_DOWN : 0) | (hat & SDL_HAT_LEFT ? PAD_LEFT : 0) |
           (hat & SDL_HAT_RIGHT ? PAD_RIGHT : 0) | (hat & SDL_HAT_UP ? PAD_UP : 0);
}

int ControllerState(SDL_GameController* c) {
    int m = 0;
    int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    if (ay > kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) m |= PAD_DOWN;
    if (ax < -kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) m |= PAD_LEFT;
    if (ax > kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) m |= PAD_RIGHT;
    if (ay < -kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) m |= PAD_UP;
    for (int k = 0; k < kOrderedButtons; ++k) {
        bool down;
        if (k == 6) down = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16000;
        else if (k == 7) down = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16000;
        else down = SDL_GameControllerGetButton(c, kButtonOrder[k]) != 0;
        if (down) m |= 1 << (4 + k);
    }
    return m;
}

int JoystickState(SDL_Joystick* j) {
    int ax = SDL_JoystickNumAxes(j) > 0 ? SDL_JoystickGetAxis(j, 0) : 0;
    int ay = SDL_JoystickNumAxes(j) > 1 ? SDL_JoystickGetAxis(j, 1) : 0;
    Uint8 hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : 0;
    int m = HatBits(hat);
    if (ay > kDeadZone) m |= PAD_DOWN;
    if (ax < -kDeadZone) m |= PAD_LEFT;
    if (ax > kDeadZone) m |= PAD_RIGHT;
    if (ay < -kDeadZone) m |= PAD_UP;
    int nb = SDL_JoystickNumButtons(j);
    for (int k = 0; k < nb && k < 24; ++k)
        if (SDL_JoystickGetButton(j, k)) m |= 1 << (4 + k);
    return m;
}

// Xlib's own answer to a lost display connection is exit(), which runs the
// program's static destructors underneath a frame that is still in flight. The
// kit ends the process itself instead, at once and with a word on why; the save
// files are whole at any moment, since every save replaces its file in one step.
// A window that another program destroyed is no lost display: the game ends
// as its close button ends it (below).
[[noreturn]] void EndForLostDisplay() {
    kit::WriteErrorLine(CP932ToUtf8(s.settings.title) + ": the connection to the display was lost");
    _exit(kDisplayLostExitCode);
}

int DisplayLost(Display*) { EndForLostDisplay(); }

// The game's window as the X server names it, 0 while there is none. Another
// program can destroy it (a task manager, xdotool): that closes the window as
// its close button does, whether the kit first hears of it from the server's
// notice or from a request on the window that the server refuses. The frame
// loop then ends at its next frame and the game saves as at every end.
Window g_windowXid = 0;

void LoseWindow() {
    s.windowGone = true;
    s.closed = true;
}

using XErrorFn = int (*)(Display*, XErrorEvent*);

int XRequestFailed(Display* display, XErrorEvent* e) {
    const bool gone = e->error_code == BadWindow || e->error_code == BadDrawable;
    if (g_windowXid != 0 && e->resourceid == g_windowXid && gone) LoseWindow();
    // A refused request ends nothing: the game's last frames and its end may
    // still draw to and destroy its window that is already gone, SDL may send
    // to a message box's window that is gone (a wake-up of its event wait),
    // and the X library's own answer to any error would end the game.
    (void)display;
    return 0;
}

// The X window of an SDL window, 0 when there is none.
Window XidOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

bool IsDestroyed(const SDL_Event& e, Window xid) {
    return e.type == SDL_SYSWMEVENT && e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
           e.syswm.msg->msg.x11.event.type == DestroyNotify && xid != 0 &&
           e.syswm.msg->msg.x11.event.xdestroywindow.window == xid;
}

bool IsWindowDestroyed(const SDL_Event& e) { return IsDestroyed(e, g_windowXid); }

void NoteWindowXid() {
    g_windowXid = XidOf(s.window);
    s.windowGone = false;
}

// The X library, loaded by the kit itself and held for good: the handlers set
// in it must stand as long as anything may call them.
void* X11() {
    static void* const x11 = dlopen("libX11.so.6", RTLD_LAZY);
    return x11;
}

template <class Fn>
Fn FindX11(const char* name) {
    return X11() ? reinterpret_cast<Fn>(dlsym(X11(), name)) : nullptr;
}

using SetHandler = XErrorFn (*)(XErrorFn);

// SDL's video, when it ends, puts back the X error handler it found when it
// started, and only then closes its connections, whose last errors (SDL's
// wake-up sent to a message box that another program destroyed) would meet the
// X library's own answer, exit(). So ours stands before SDL's video starts.
// Once SDL's video runs, ours goes over SDL's own, which passes errors on to
// that exit() too.
void CatchXErrors() {
    if (auto set = FindX11<SetHandler>("XSetErrorHandler")) set(&XRequestFailed);
}

void CatchLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0) return;
    using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = FindX11<SetIOHandler>("XSetIOErrorHandler")) set(&DisplayLost);
    CatchXErrors();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Before video ends: the kit destroys the game's window itself.
void ReleaseLostDisplay() { g_windowXid = 0; }

void ApplyVsync() {
    if (!s.renderer) return;
    const bool want = s.settings.vsync;
    if (want != s.appliedVsync) {
        SDL_RenderSetVSync(s.renderer, want ? 1 : 0);
        s.appliedVsync = want;
    }
}

bool StartVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The box is a window of its own; closing it must not ask the game to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    DeviceAllocationsScope scope;
    CatchXErrors();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        kit::FailStart("the video cannot start", SDL_GetError());
        return false;
    }
    CatchLostDisplay();
    return true;
}

// Without a display, video starts on a driver that shows nothing.
bool OnScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

// Why the display named in DISPLAY took no connection, in the system's words
// as the X library leaves them.
std::string WhyNoDisplay() {
    const char* name = getenv("DISPLAY");
    if (!name || !*name) return "DISPLAY is not set";
    const std::string display = std::string("the display ") + name;
    using Open = Display* (*)(const char*);
    using Close = int (*)(Display*);
    const auto open = FindX11<Open>("XOpenDisplay");
    const auto close = FindX11<Close>("XCloseDisplay");
    if (!open || !close) return display + " cannot be reached without the X library";
    errno = 0;
    Display* d = open(name);
    const int error = errno;
    if (d) {
        close(d);
        return display + " refused the connection";
    }
    return display + " cannot be opened" + (error ? std::string(": ") + strerror(error) : std::string());
}

// Video on a driver that shows a window. SDL falls back to one that shows
// nothing when the display refuses its connection; a game nobody can see is
// no start, but a display that refused one connection may take the next.
bool StartVisibleVideo() {
    for (int attempt = 0;; ++attempt) {
        if (!StartVideo()) return false;
        if (OnScreen()) return true;
        ReleaseLostDisplay();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (attempt == 4) {
            kit::FailStart("no display to show the window on", WhyNoDisplay());
            return false;
        }
        SDL_Delay(Uint32(50 << attempt));
    }
}

bool StartWindow() {
    if (!StartVisibleVideo()) return false;
    DeviceAllocationsScope scope;
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);  // no pads is fine
    std::string utf8 = CP932ToUtf8(s.settings.title);
    Uint32 flags = SDL_WINDOW_SHOWN | (s.settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.window = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kit::kScreenW, kit::kScreenH, flags);
    if (!s.window) {
        kit::FailStart("the window cannot be made", SDL_GetError());
        return false;
    }
    if (s.settings.icon) {
        if (SDL_Surface* icon = MakeIcon()) {
            SDL_SetWindowIcon(s.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    s.renderer = SDL_CreateRenderer(s.window, -1, s.settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) {
        kit::FailStart("the window cannot be drawn on", SDL_GetError());
        return false;
    }
    s.appliedVsync = s.settings.vsync;
    NoteWindowXid();  // after the renderer, which may have made the window anew
    SDL_RenderSetLogicalSize(s.renderer, kit::kScreenW, kit::kScreenH);  // aspect kept, black bars
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                  kit::kScreenW, kit::kScreenH);
    if (!s.texture) {
        kit::FailStart("the window cannot be drawn on", SDL_GetError());
        return false;
    }
    OpenPads();
    return true;
}

void EndWindow() {
    ReleaseLostDisplay();
    ClosePads();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

// Shows the back buffer's picture; also what a redraw of the window shows again.
void ShowFrame(const uint16_t* back) {
    SDL_UpdateTexture(s.texture, nullptr, back, kit::kScreenW * 2);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
}

// The message box: a small window of its own over the game's, which blocks
// until Enter, Space, Esc, a click on OK or its close button.
class Box {
public:
    Box(const std::string& text, const std::string& caption) : layout_(kit::LayOutBox(text)) {
        const bool textRan = kit::TextRunning();
        if (textRan || kit::TextStart()) pixels_ = kit::PaintBox(layout_);
        if (!textRan) kit::TextEnd();
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (s.window && !(SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN)) {
            int gx, gy, gw, gh;
            SDL_GetWindowPosition(s.window, &gx, &gy);
            SDL_GetWindowSize(s.window, &gw, &gh);
            x = gx + (gw - layout_.width) / 2;
            y = gy + (gh - layout_.height) / 2;
        }
        if (pixels_.empty()) return;
        // Hidden until it is whole: making its renderer may make SDL create the
        // window anew, and a player or another program would meet the first one.
        window_ = SDL_CreateWindow(CP932ToUtf8(caption).c_str(), x, y, layout_.width, layout_.height,
                                   SDL_WINDOW_HIDDEN);
        if (!window_) return;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STATIC,
                                         layout_.width, layout_.height);
        if (texture_) SDL_UpdateTexture(texture_, nullptr, pixels_.data(), layout_.width * 2);
    }

    ~Box() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    bool Ok() const { return texture_ != nullptr; }

    void Run() {
        SDL_ShowWindow(window_);
        Show();
        SDL_RaiseWindow(window_);
        const Uint32 id = SDL_GetWindowID(window_);
        const Window xid = XidOf(window_);
        for (bool done = false; !done;) {
            // The wait is short so that a signal to end closes the box at once.
            SDL_Event e;
            if (kit::EndRequested()) break;
            if (!SDL_WaitEventTimeout(&e, 50)) continue;
            if (IsWindowDestroyed(e)) LoseWindow();  // the box still waits for the player
            if (IsDestroyed(e, xid)) break;          // another program closed the box for the player
            switch (e.type) {
            case SDL_KEYDOWN:
                if (e.key.windowID == id && !e.key.repeat) {
                    const SDL_Keycode k = e.key.keysym.sym;
                    done = k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || k == SDLK_ESCAPE;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                done = e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT &&
                       kit::OnBoxButton(layout_, e.button.x, e.button.y);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID == id) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
                    else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show();
                } else if (s.window && e.window.windowID == SDL_GetWindowID(s.window)) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) s.closed = true;
                    else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && s.renderer) {
                        // the game's window keeps its last picture meanwhile
                        ShowFrame(kit::BackBuffer());
                        SDL_RenderPresent(s.renderer);
                    }
                }
                break;
            case SDL_QUIT:
                s.closed = true;
                break;
            }
        }
    }

private:
    void Show() {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    kit::BoxLayout layout_;
    std::vector<uint16_t> pixels_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

void DeviceCallback(void*, Uint8* stream, int len) {
    if (!s.toDevice) {
        s.mix(reinterpret_cast<float*>(stream), size_t(len) / (2 * sizeof(float)));
        return;
    }
    const size_t chunk = 512;
    s.scratch.resize(chunk * 2);
    while (SDL_AudioStreamAvailable(s.toDevice) < len) {
        s.mix(s.scratch.data(), chunk);
        SDL_AudioStreamPut(s.toDevice, s.scratch.data(), int(chunk * 2 * sizeof(float)));
    }
    SDL_AudioStreamGet(s.toDevice, stream, len);
}

void SilentOutput() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const size_t chunk = size_t(s.rate / 100);
    std::vector<float> buf(chunk * 2);
    int64_t done = 0;
    while (!s.silentQuit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        for (const int64_t due = ms * s.rate / 1000; done < due;) {
            const size_t n = size_t(std::min<int64_t>(int64_t(chunk), due - done));
            s.mix(buf.data(), n);
            done += int64_t(n);
        }
    }
}

// A process that leaves through exit() while sound plays (Xlib does on an X
// error it has no handler for) destroys the mixer that the output calls into,
// and a thread still running there ends it with an abort. Registered once the
// output runs, this comes before any static object's destructor.
void StopOutputAtExit() {
    if (s.silent.joinable()) {
        s.silentQuit = true;
        s.silent.join();
    }
    if (s.device) SDL_PauseAudioDevice(s.device, 1);
}

bool OpenDevice(int& rate) {
    DeviceAllocationsScope scope;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    s.audioInit = true;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &DeviceCallback;
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (s.device == 0) return false;
    rate = have.freq >= 8000 && have.freq <= 192000 ? have.freq : rate;
    if (have.format != AUDIO_F32SYS || have.channels != 2 || have.freq != rate) {
        s.toDevice = SDL_NewAudioStream(AUDIO_F32SYS, 2, rate, have.format, have.channels, have.freq);
        if (!s.toDevice) {
            SDL_CloseAudioDevice(s.device);
            s.device = 0;
            return false;
        }
    }
    return true;
}

Pad* FindPad(SDL_JoystickID id) {
    for (Pad& p : s.pads)
        if (p.id == id) return &p;
    return nullptr;
}

// A press counts at the next read of the state even when it is released
// before then, so no tap is lost between two frames. Axes have no taps.
void Handle(const SDL_Event& e) {
    Pad* p = nullptr;
    if (IsWindowDestroyed(e)) LoseWindow();
    switch (e.type) {
    case SDL_QUIT:
        s.closed = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) s.closed = true;
        break;
    case SDL_KEYDOWN:
        if (e.key.keysym.scancode < SDL_NUM_SCANCODES) s.keyTaps[g_dik[e.key.keysym.scancode]] = 1;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if ((p = FindPad(e.cbutton.which)) && p->controller) p->taps |= ControllerButtonBit(e.cbutton.button);
        break;
    case SDL_JOYBUTTONDOWN:
        if ((p = FindPad(e.jbutton.which)) && !p->controller && e.jbutton.button < 24)
            p->taps |= 1 << (4 + e.jbutton.button);
        break;
    case SDL_JOYHATMOTION:
        if ((p = FindPad(e.jhat.which)) && !p->controller && e.jhat.hat == 0) p->taps |= HatBits(e.jhat.value);
        break;
    }
}

class SdlBackendImpl final : public kit::Backend {
public:
    bool Start(const kit::WindowSettings& settings) override {
        BuildKeyTable();
        s.settings = settings;
        s.closed = false;
        memset(s.keyTaps, 0, sizeof s.keyTaps);
        return StartWindow();
    }

    void End() override {
        EndWindow();
        SDL_Quit();
    }

    bool Pump() override {
        if (!s.window) return false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
        return !s.closed;
    }

    void Present(const uint16_t* back) override {
        if (!s.renderer || s.windowGone) return;  // nobody sees a window that is gone
        ShowFrame(back);
        SDL_RenderPresent(s.renderer);
    }

    int SetWindowed(bool windowed) override {
        s.settings.windowed = windowed;
        if (!s.window) return 0;
        return SDL_SetWindowFullscreen(s.window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? 0 : -1;
    }

    void SetTitle(const std::string& title) override {
        s.settings.title = title;
        if (s.window) SDL_SetWindowTitle(s.window, CP932ToUtf8(title).c_str());
    }

    void SetVsync(bool vsync) override {
        s.settings.vsync = vsync;
        ApplyVsync();
    }

    int PadState(int pad) override {
        if (size_t(pad) > s.pads.size()) return 0;
        Pad& p = s.pads[size_t(pad - 1)];
        const int taps = p.taps;
        p.taps = 0;
        if (!SDL_JoystickGetAttached(p.joystick)) return 0;  // states come in with PumpMessages
        return taps | (p.controller ? ControllerState(p.controller) : JoystickState(p.joystick));
    }

    int PadCount() override { return int(s.pads.size()); }

    void Keyboard(char* keys) override {
        memset(keys, 0, 256);
        int n = 0;
        const Uint8* st = SDL_GetKeyboardState(&n);
        for (int sc = 0; sc < n && sc < SDL_NUM_SCANCODES; ++sc)
            if (st[sc] && g_dik[sc]) keys[g_dik[sc]] = 1;
        for (int k = 1; k < 256; ++k) keys[k] = char(keys[k] | s.keyTaps[k]);
        memset(s.keyTaps, 0, sizeof s.keyTaps);
    }

    int ClockMs() override { return kit::SystemClockMs(); }
    void Sleep(unsigned int ms) override { kit::SystemSleep(ms); }

    void MessageBox(const std::string& text, const std::string& caption) override {
        // Before the game's window exists, and without a display at all, too.
        const bool videoRan = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        if (!videoRan && !StartVideo()) {
            kit::PrintMessage(text, caption);
            return;
        }
        if (OnScreen()) {
            Box box(text, caption);
            if (box.Ok()) box.Run();
            else kit::PrintMessage(text, caption);
        } else {
            kit::PrintMessage(text, caption);  // nobody could see a box, nor close it
        }
        if (!videoRan) {
            ReleaseLostDisplay();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    bool OpenAudio(int& rate, kit::MixCallback mix) override {
        s.mix = mix;
        if (!OpenDevice(rate)) CloseDevice();
        s.rate = rate;
        return true;
    }

    bool ResumeAudio() override {
        static const bool stopsAtExit = atexit(&StopOutputAtExit) == 0;
        (void)stopsAtExit;
        if (s.device) {
            SDL_PauseAudioDevice(s.device, 0);
            return true;
        }
        s.silentQuit = false;
        return kit::StartThread(s.silent, SilentOutput);
    }

    void CloseAudio() override {
        if (s.silent.joinable()) {
            s.silentQuit = true;
            s.silent.join();
        }
        CloseDevice();
    }

private:
    static void CloseDevice() {
        if (s.device) SDL_CloseAudioDevice(s.device);
        s.device = 0;
        if (s.toDevice) SDL_FreeAudioStream(s.toDevice);
        s.toDevice = nullptr;
        if (s.audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.audioInit = false;
    }
};

}  // namespace

// The software GL of some systems asks the X server for its window's size
// once a frame and, when the window is gone, draws with whatever its stack
// held, which ends the game there. The program answers that question itself
// (its executables export this, kit/CMakeLists.txt): with the X library's
// answer, and for a window that is gone with the geometry it had last. The
// failure is still reported.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y, unsigned* width,
                               unsigned* height, unsigned* border, unsigned* depth) {
    using Fn = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static const Fn real = FindX11<Fn>("XGetGeometry");
    struct Geometry {
        Drawable drawable = 0;
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 1, height = 1, border = 0, depth = 24;
    };
    static std::mutex lock;
    static Geometry known[8];
    static size_t next = 0;
    const Status answered = real ? real(display, drawable, root, x, y, width, height, border, depth) : 0;
    std::lock_guard<std::mutex> hold(lock);
    Geometry* entry = nullptr;
    for (Geometry& g : known)
        if (g.drawable == drawable) entry = &g;
    if (answered) {
        if (!entry) entry = &known[next++ % (sizeof known / sizeof known[0])];
        *entry = {drawable, *root, *x, *y, *width, *height, *border, *depth};
        return answered;
    }
    const Geometry g = entry ? *entry : Geometry{};
    *root = g.root;
    *x = g.x;
    *y = g.y;
    *width = g.width;
    *height = g.height;
    *border = g.border;
    *depth = g.depth;
    return answered;
}

namespace kit {

Backend& SdlBackend() {
    static SdlBackendImpl backend;
    return backend;
}

bool ReadPresentedFrame(std::vector<uint16_t>& out) {
    if (!s.renderer || !s.window) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    if (w <= 0 || h <= 0) return false;
    // Reading the front buffer is unreliable; draw the frame again and read it before presenting.
    ShowFrame(kit::BackBuffer());
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
        return false;
    SDL_RenderPresent(s.renderer);
    // Logical 640x480 sits centred in the output, scaled with the aspect kept.
    float scale = std::min(float(w) / kit::kScreenW, float(h) / kit::kScreenH);
    int ox = int((w - kit::kScreenW * scale) / 2), oy = int((h - kit::kScreenH * scale) / 2);
    out.assign(size_t(kit::kScreenW) * kit::kScreenH, 0);
    for (int y = 0; y < kit::kScreenH; ++y)
        for (int x = 0; x < kit::kScreenW; ++x) {
            int sx = ox + int((x + 0.5f) * scale), sy = oy + int((y + 0.5f) * scale);
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            uint32_t p = px[size_t(sy) * size_t(w) + size_t(sx)];
            out[size_t(y) * kit::kScreenW + size_t(x)] =
                kit::Pack565((p >> 16) & 255, (p >> 8) & 255, p & 255);
        }
    return true;
}

}  // namespace kit
