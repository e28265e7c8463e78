// Start-up, window, frame presentation, input, clock, random numbers and the
// few system services the game uses.
#include "kit/kit.h"
#include "kit/internal.h"
#include "kit/leakcheck.h"
#include "kit/kit_test.h"
#include "kit/mt19937.h"
#include "kit/sjis.h"
#include "archive/HostPath.h"
#include "archive/Stream.h"

#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};

struct Core {
    // settings made before start
    bool headless = false;
    bool started = false;
    int windowed = 1;
    int vsync = 0;
    int iconId = 0;
    std::string title;  // CP932

    // window
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool closed = false;
    bool appliedVsync = false;
    int lockSocket = -1;

    // input
    std::vector<Pad> pads;
    unsigned char scriptKeys[256] = {};
    int scriptPads[16] = {};
    int scriptPadCount = 0;

    // clock
    bool realClock = false;  // headless with the system's clock and real sleeps
    int clockMs = 0;
    bool sleepAdvances = false;
    std::vector<unsigned int> sleeps;
    uint64_t clockBaseNs = 0;  // the system's monotonic time at which the clock read 1000

    int presentCount = 0;
    bool closeRequested = false;
};

Core g;
Mt19937 g_random;  // seed 4357 until seeded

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

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

// One running copy per title: an abstract socket name, dropped by the system
// when the process ends, however it ends.
bool TakeInstanceLock(const std::string& title) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : title) h = (h ^ c) * 1099511628211ull;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    int n = snprintf(addr.sun_path + 1, sizeof addr.sun_path - 1, "plinoa-instance-%016llx",
                     (unsigned long long)h);
    socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(s);
        return false;
    }
    g.lockSocket = s;
    return true;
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
    g.pads.clear();
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && g.pads.size() < 16; ++i) {
        Pad p;
        if (SDL_IsGameController(i)) {
            p.controller = SDL_GameControllerOpen(i);
            if (p.controller) p.joystick = SDL_GameControllerGetJoystick(p.controller);
        } else {
            p.joystick = SDL_JoystickOpen(i);
        }
        if (p.joystick) g.pads.push_back(p);
    }
}

void ClosePads() {
    for (auto& p : g.pads) {
        if (p.controller) SDL_GameControllerClose(p.controller);
        else if (p.joystick) SDL_JoystickClose(p.joystick);
    }
    g.pads.clear();
}

constexpr int kDeadZone = 8000;  // of 32767

int ControllerState(SDL_GameController* c) {
    // Fixed order: 0 left face, 1 top face, 2 right face, 3 bottom face,
    // 4/5 shoulders, 6/7 triggers, 8 back, 9 start, 10/11 stick clicks, 12 guide.
    static const SDL_GameControllerButton order[] = {
        SDL_CONTROLLER_BUTTON_X,           SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_INVALID,     SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
        SDL_CONTROLLER_BUTTON_GUIDE,
    };
    int m = 0;
    int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    if (ay > kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) m |= PAD_DOWN;
    if (ax < -kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) m |= PAD_LEFT;
    if (ax > kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) m |= PAD_RIGHT;
    if (ay < -kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) m |= PAD_UP;
    for (int k = 0; k < int(sizeof order / sizeof order[0]); ++k) {
        bool down;
        if (k == 6) down = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16000;
        else if (k == 7) down = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16000;
        else down = SDL_GameControllerGetButton(c, order[k]) != 0;
        if (down) m |= 1 << (4 + k);
    }
    return m;
}

int JoystickState(SDL_Joystick* j) {
    int m = 0;
    int ax = SDL_JoystickNumAxes(j) > 0 ? SDL_JoystickGetAxis(j, 0) : 0;
    int ay = SDL_JoystickNumAxes(j) > 1 ? SDL_JoystickGetAxis(j, 1) : 0;
    Uint8 hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : 0;
    if (ay > kDeadZone || (hat & SDL_HAT_DOWN)) m |= PAD_DOWN;
    if (ax < -kDeadZone || (hat & SDL_HAT_LEFT)) m |= PAD_LEFT;
    if (ax > kDeadZone || (hat & SDL_HAT_RIGHT)) m |= PAD_RIGHT;
    if (ay < -kDeadZone || (hat & SDL_HAT_UP)) m |= PAD_UP;
    int nb = SDL_JoystickNumButtons(j);
    for (int k = 0; k < nb && k < 24; ++k)
        if (SDL_JoystickGetButton(j, k)) m |= 1 << (4 + k);
    return m;
}

// Xlib's own answer to a lost display connection is exit(), which runs the
// program's static destructors underneath a frame that is still in flight. The
// kit ends the process itself instead, at once and with a word on why; the save
// files are whole at any moment, since every save replaces its file in one step.
int DisplayLost(void*) {
    fprintf(stderr, "%s: the connection to the display was lost\n", CP932ToUtf8(g.title).c_str());
    fflush(stderr);
    _exit(kDisplayLostExitCode);
}

void CatchLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0) return;
    // SDL has loaded the X library already; this only finds it.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(&DisplayLost);
    dlclose(x11);
}

void ApplyVsync() {
    if (!g.renderer) return;
    bool want = g.vsync != 0;
    if (want != g.appliedVsync) {
        SDL_RenderSetVSync(g.renderer, want ? 1 : 0);
        g.appliedVsync = want;
    }
}

bool StartWindow() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    DeviceAllocationsScope scope;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    CatchLostDisplay();
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);  // no pads is fine
    std::string utf8 = CP932ToUtf8(g.title);
    Uint32 flags = SDL_WINDOW_SHOWN | (g.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    g.window = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kit::kScreenW, kit::kScreenH, flags);
    if (!g.window) return false;
    if (g.iconId) {
        if (SDL_Surface* icon = MakeIcon()) {
            SDL_SetWindowIcon(g.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    g.renderer = SDL_CreateRenderer(g.window, -1, g.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!g.renderer) g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
    if (!g.renderer) return false;
    g.appliedVsync = g.vsync != 0;
    SDL_RenderSetLogicalSize(g.renderer, kit::kScreenW, kit::kScreenH);  // aspect kept, black bars
    g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                  kit::kScreenW, kit::kScreenH);
    if (!g.texture) return false;
    OpenPads();
    return true;
}

void EndWindow() {
    ClosePads();
    if (g.texture) SDL_DestroyTexture(g.texture);
    if (g.renderer) SDL_DestroyRenderer(g.renderer);
    if (g.window) SDL_DestroyWindow(g.window);
    g.texture = nullptr;
    g.renderer = nullptr;
    g.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

}  // namespace

namespace kit {
bool Headless() { return g.headless; }
bool Started() { return g.started; }
int NowMs() { return GetMillisecondCount(); }

int ApplyWindowMode(int windowed) {
    if (!g.window) return 0;
    return SDL_SetWindowFullscreen(g.window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? 0
                                                                                                : -1;
}

bool ReadWholeFile(const char* path, std::string& out) {
    StreamHandle s = StreamOpen(path, 0, 1, 0);
    if (!s) return false;
    bool ok = false;
    if (StreamSeek(s, 0, 2) == 0) {
        int32_t size = StreamTell(s);
        if (size >= 0 && StreamSeek(s, 0, 0) == 0) {
            out.resize(size_t(size));
            ok = size == 0 || StreamRead(&out[0], size_t(size), 1, s) == 1;
        }
    }
    StreamClose(s);
    return ok;
}
}  // namespace kit

// ---- start-up and window ----

int SetWindowIconResource(int resourceId) {
    g.iconId = resourceId;
    return 0;
}
int SetScreenMode(int width, int height, int colorBits, int) {
    return (width == kit::kScreenW && height == kit::kScreenH && (colorBits == 16 || colorBits == 32))
               ? 0
               : -1;
}
int ChangeWindowMode(int windowed) {
    g.windowed = windowed ? 1 : 0;
    const int result = g.started ? kit::ApplyWindowMode(g.windowed) : 0;
    if (kit::LogEnabled()) {
        kit::LogEntry e;
        e.op = "ChangeWindowMode";
        e.a = windowed;
        e.result = result;
        kit::LogCall(e);
    }
    return result;
}
int SetResetGraphicsOnModeChange(int) { return 0; }  // our graphics never depend on the mode
int SetRunWhenInactive(int) { return 0; }            // the loop always runs
int SetWindowTitle(const char* title) {
    g.title = title ? title : "";
    if (g.window) SDL_SetWindowTitle(g.window, CP932ToUtf8(g.title).c_str());
    return 0;
}
int SetLogFileOutput(int) { return 0; }  // the kit never writes a log file
int SetFlipWaitForVBlank(int flag) {
    g.vsync = flag ? 1 : 0;
    ApplyVsync();
    return 0;
}
int SetDrawTarget(int) { return 0; }  // the back buffer is the only target

int StartLibrary() {
    if (g.started) return 0;
    BuildKeyTable();
    if (!TakeInstanceLock(g.title)) return -1;
    if (InitFileHandles() != 0) {
        // already set up by an earlier start in this process
    }
    InitArchiveTable();
    ChangeStreamFunctions(nullptr);
    g.closed = false;
    g.closeRequested = false;
    g.clockBaseNs = MonotonicNs();
    if (!g.headless && !StartWindow()) {
        EndWindow();
        close(g.lockSocket);
        g.lockSocket = -1;
        return -1;
    }
    memset(kit::BackBuffer(), 0, sizeof(uint16_t) * kit::kScreenW * kit::kScreenH);
    if (!kit::TextStart() || !kit::SoundStart()) {
        kit::TextEnd();
        if (!g.headless) EndWindow();
        close(g.lockSocket);
        g.lockSocket = -1;
        return -1;
    }
    g.started = true;
    return 0;
}

int EndLibrary() {
    if (!g.started) return 0;
    kit::SoundEnd();
    kit::TextEnd();
    extern void KitReleaseGraphics();
    KitReleaseGraphics();
    if (!g.headless) {
        EndWindow();
        SDL_Quit();
    }
    TermArchiveTable();
    TermFileHandles();
    if (g.lockSocket >= 0) close(g.lockSocket);
    g.lockSocket = -1;
    g.started = false;
    return 0;
}

// ---- frame ----

int PumpMessages() {
    if (g.headless) {
        if (g.closeRequested) g.closed = true;
        return g.closed ? -1 : 0;
    }
    if (!g.window) return -1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) g.closed = true;
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) g.closed = true;
    }
    if (g.closeRequested) g.closed = true;
    return g.closed ? -1 : 0;
}

int PresentFrame() {
    ++g.presentCount;
    if (g.headless || !g.renderer) return 0;
    SDL_UpdateTexture(g.texture, nullptr, kit::BackBuffer(), kit::kScreenW * 2);
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g.renderer);
    SDL_RenderCopy(g.renderer, g.texture, nullptr, nullptr);
    SDL_RenderPresent(g.renderer);
    return 0;
}

// ---- input ----

int GetPadState(int pad) {
    if (pad < 1 || pad > 16) return 0;
    if (g.headless) return pad <= g.scriptPadCount ? g.scriptPads[pad - 1] : 0;
    if (size_t(pad) > g.pads.size()) return 0;
    const Pad& p = g.pads[size_t(pad - 1)];
    if (!SDL_JoystickGetAttached(p.joystick)) return 0;  // states come in with PumpMessages
    return p.controller ? ControllerState(p.controller) : JoystickState(p.joystick);
}

int GetPadCount() { return g.headless ? g.scriptPadCount : int(g.pads.size()); }

int GetKeyboardSnapshot(char* keys) {
    if (!keys) return -1;
    if (g.headless) {
        for (int i = 0; i < 256; ++i) keys[i] = char(g.scriptKeys[i] ? 1 : 0);
        return 0;
    }
    memset(keys, 0, 256);
    int n = 0;
    const Uint8* st = SDL_GetKeyboardState(&n);
    for (int sc = 0; sc < n && sc < SDL_NUM_SCANCODES; ++sc)
        if (st[sc] && g_dik[sc]) keys[g_dik[sc]] = 1;
    return 0;
}

// ---- time and random numbers ----

int GetMillisecondCount() {
    if (g.headless && !g.realClock) return g.clockMs & 0x7FFFFFFF;
    return int(((MonotonicNs() - g.clockBaseNs) / 1000000u + 1000u) & 0x7FFFFFFFu);
}

int SeedRandom(int seed) {
    g_random.Seed(uint32_t(seed));
    return 0;
}

int GetRandomUpTo(int max) {
    uint64_t v = uint64_t(g_random.Next()) * (uint64_t(uint32_t(max)) + 1u);
    return int(uint32_t(v >> 32));
}

// ---- services ----

void Sleep(unsigned int ms) {
    if (g.headless && !g.realClock) {
        g.sleeps.push_back(ms);
        if (g.sleepAdvances) {
            int from = g.clockMs;
            g.clockMs = int((unsigned(g.clockMs) + ms) & 0x7FFFFFFFu);
            kit::SoundAdvanceClock(from, g.clockMs);
        }
        return;
    }
    // To an absolute deadline: the start of the millisecond in which the clock
    // shows ms more than it shows now. A frame that reads the clock, works and
    // sleeps the rest of its target therefore ends on the very millisecond it
    // aimed at, however late within it the system wakes the thread, and the
    // lateness never adds up from one frame to the next.
    static const bool tightTimer = prctl(PR_SET_TIMERSLACK, 1UL) == 0;  // wake within microseconds
    (void)tightTimer;
    const uint64_t now = MonotonicNs();
    const uint64_t tick = now >= g.clockBaseNs ? (now - g.clockBaseNs) / 1000000u : 0;
    const uint64_t deadline = g.clockBaseNs + (tick + ms) * 1000000u;
    timespec ts;
    ts.tv_sec = time_t(deadline / 1000000000u);
    ts.tv_nsec = long(deadline % 1000000000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void ShowMessageBox(const char* text, const char* caption) {
    std::string t = CP932ToUtf8(text ? text : ""), c = CP932ToUtf8(caption ? caption : "");
    if (g.headless || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), g.window) != 0)
        fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
}

bool FileExists(const char* path) {
    struct stat st;
    return path && stat(ToHostPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- test controls ----

namespace kit_test {
void UseHeadless(bool headless) { g.headless = headless; }
void SetKey(int code, bool down) {
    if (code >= 0 && code < 256) g.scriptKeys[code] = down ? 1 : 0;
}
void ClearKeys() { memset(g.scriptKeys, 0, sizeof g.scriptKeys); }
void SetPad(int pad, int mask) {
    if (pad >= 1 && pad <= 16) g.scriptPads[pad - 1] = mask;
}
void SetPadCount(int count) { g.scriptPadCount = count; }
void SetClock(int ms) {
    int from = g.clockMs;
    g.clockMs = ms & 0x7FFFFFFF;
    if (g.clockMs >= from) kit::SoundAdvanceClock(from, g.clockMs);
}
void AdvanceClock(int ms) { SetClock(int((unsigned(g.clockMs) + unsigned(ms)) & 0x7FFFFFFFu)); }
void SetSleepAdvancesClock(bool v) { g.sleepAdvances = v; }
void UseRealClock(bool real) { g.realClock = real; }
const std::vector<unsigned int>& Sleeps() { return g.sleeps; }
void ClearSleeps() { g.sleeps.clear(); }
int PresentCount() { return g.presentCount; }
LiveHandleCounts LiveHandles() {
    LiveHandleCounts n;
    n.graphics = kit::LiveGraphicCount();
    n.sounds = kit::LiveSoundCount();
    n.fonts = kit::LiveFontCount();
    return n;
}
void RequestClose() { g.closeRequested = true; }

bool ReadPresentedFrame(std::vector<uint16_t>& out) {
    if (!g.renderer || !g.window) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(g.renderer, &w, &h);
    if (w <= 0 || h <= 0) return false;
    // Reading the front buffer is unreliable; draw the frame again and read it before presenting.
    SDL_UpdateTexture(g.texture, nullptr, kit::BackBuffer(), kit::kScreenW * 2);
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g.renderer);
    SDL_RenderCopy(g.renderer, g.texture, nullptr, nullptr);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(g.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
        return false;
    SDL_RenderPresent(g.renderer);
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

void Reset() {
    g.headless = false;
    ClearKeys();
    memset(g.scriptPads, 0, sizeof g.scriptPads);
    g.scriptPadCount = 0;
    g.clockMs = 0;
    g.sleepAdvances = false;
    g.realClock = false;
    g.sleeps.clear();
    g.presentCount = 0;
    g.closeRequested = false;
    g.closed = false;
    g.windowed = 1;
    g.vsync = 0;
    g.title.clear();
    g_random = Mt19937();
    kit::State() = kit::DrawState();
    ClearLog();
    EnableLog(false);
}
}  // namespace kit_test
