// What the SDL backend does with the X library itself: its error handlers (a
// lost display ends the game at once, a refused request ends nothing), the
// game's window that another program destroys, the keyboard's focus where no
// window manager hands it on, why a display took no connection, and the answer
// to the software GL's question for a window's size.
#include "kit/error_output.h"
#include "kit/kit.h"
#include "kit/sdl_internal.h"
#include "kit/sjis.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

namespace kit::sdl {
namespace {

static_assert(std::is_same<Window, unsigned long>::value, "kit/sdl_internal.h passes X windows as unsigned long");

// Xlib's own answer to a lost display connection is exit(), which runs the
// program's static destructors underneath a frame that is still in flight. The
// kit ends the process itself instead, at once and with a word on why; the save
// files are whole at any moment, since every save replaces its file in one step.
// A window that another program destroyed is no lost display: the game ends
// as its close button ends it (below).
[[noreturn]] void EndForLostDisplay() {
    WriteErrorLine(CP932ToUtf8(game.settings.title) + ": the connection to the display was lost");
    _exit(kDisplayLostExitCode);
}

int DisplayLost(Display*) { EndForLostDisplay(); }

// The game's window as the X server names it, 0 while there is none. Another
// program can destroy it (a task manager, xdotool): that closes the window as
// its close button does, whether the kit first hears of it from the server's
// notice or from a request on the window that the server refuses. The frame
// loop then ends at its next frame and the game saves as at every end.
Window g_windowXid = 0;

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

}  // namespace

void LoseWindow() {
    game.windowGone = true;
    game.closed = true;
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
    g_windowXid = XidOf(game.window);
    game.windowGone = false;
}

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

namespace {

// The X window of an SDL window where no window manager runs: nothing
// redirects what the root's children ask for, so nobody answers a request
// for a place or the focus, and the kit sees to them itself.
struct UnmanagedWindow {
    Display* display;
    Window xid;
    XWindowAttributes attributes;  // the window's own
};

std::optional<UnmanagedWindow> WithoutWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    using Attributes = Status (*)(Display*, Window, XWindowAttributes*);
    const auto attributes = FindX11<Attributes>("XGetWindowAttributes");
    if (!attributes) return std::nullopt;
    UnmanagedWindow found{info.info.x11.display, info.info.x11.window, {}};
    XWindowAttributes root;
    if (!attributes(found.display, found.xid, &found.attributes) ||
        !attributes(found.display, found.attributes.root, &root) || (root.all_event_masks & SubstructureRedirectMask))
        return std::nullopt;
    return found;
}

}  // namespace

// Without a window manager, SDL's request for full screen or back goes
// unanswered, and the server has the window where it stood. The kit then
// puts it where it is asked for, with no border, and waits until the server
// has done so, so that the server's notice of its new size is there for SDL
// to read.
bool PlaceUnmanagedWindow(SDL_Window* window, const SDL_Rect& at) {
    using Configure = int (*)(Display*, Window, unsigned, XWindowChanges*);
    using Sync = int (*)(Display*, Bool);
    const auto configure = FindX11<Configure>("XConfigureWindow");
    const auto sync = FindX11<Sync>("XSync");
    if (!configure || !sync) return false;
    const std::optional<UnmanagedWindow> bare = WithoutWindowManager(window);
    if (!bare) return false;
    const XWindowAttributes& now = bare->attributes;
    if (now.x == at.x && now.y == at.y && now.width == at.w && now.height == at.h && now.border_width == 0)
        return false;
    XWindowChanges changes{};
    changes.x = at.x;
    changes.y = at.y;
    changes.width = at.w;
    changes.height = at.h;
    changes.border_width = 0;
    configure(bare->display, bare->xid, CWX | CWY | CWWidth | CWHeight | CWBorderWidth, &changes);
    sync(bare->display, False);
    return true;
}

// The keyboard for the window. A window manager hands it on when asked as a
// well-behaved window asks (SDL's raise: _NET_ACTIVE_WINDOW with the last user
// time). Without one nobody answers, and the focus that SDL sets on a window it
// shows there goes nowhere once that window goes: a closed box leaves the
// keyboard to no window at all. The kit then sets it itself, on a window that
// is viewable, to fall back to the root rather than to nothing.
void TakeFocus(SDL_Window* window) {
    if (!window) return;
    SDL_RaiseWindow(window);
    using SetFocus = int (*)(Display*, Window, int, Time);
    using Flush = int (*)(Display*);
    const auto setFocus = FindX11<SetFocus>("XSetInputFocus");
    const auto flush = FindX11<Flush>("XFlush");
    if (!setFocus || !flush) return;
    const std::optional<UnmanagedWindow> bare = WithoutWindowManager(window);
    if (!bare || bare->attributes.map_state != IsViewable) return;
    setFocus(bare->display, bare->xid, RevertToParent, CurrentTime);
    flush(bare->display);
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

}  // namespace kit::sdl

// The software GL of some systems asks the X server for its window's size
// once a frame and, when the window is gone, draws with whatever its stack
// held, which ends the game there. The program answers that question itself
// (its executables export this, kit/CMakeLists.txt): with the X library's
// answer, and for a window that is gone with the geometry it had last. The
// failure is still reported. It lives beside the handlers that the video start
// calls, so that every program linked with the kit holds it.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y, unsigned* width,
                               unsigned* height, unsigned* border, unsigned* depth) {
    using Fn = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static const Fn real = kit::sdl::FindX11<Fn>("XGetGeometry");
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
