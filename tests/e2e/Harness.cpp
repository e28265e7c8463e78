/*
 * Runs the game program under a test X server for end-to-end tests, and reads what it shows. A
 * Game forks and execs the program with the display, environment, user and setup hook set for the
 * process. It finds the game's window through xdotool and xprop, sends keys to it, and reads its
 * pixels over an XCB connection as 640x480 RGB pictures. Finally it signals the game and collects
 * its exit code. The window id and title, the XCB connection, the pid and the exit code are kept
 * between calls, and -1000 marks a game that has not yet been reaped.
 */
#include "tests/e2e/Harness.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/OwnNetwork.h"

namespace e2e {

using support::ChildDefaults;
using support::EnterOwnNetwork;
using support::kRefusedStartsMs;
using support::Network;
using support::Reap;

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since the given point, truncated toward zero.
int ElapsedMs(Clock::time_point since) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A press has reached the game once the window showed this many new pictures
// after the first one that followed it: every frame reads the keys before it
// draws. By then the game has also drawn what the press did.
constexpr int kPicturesAfterPress = 3;
// A picture that stays the same this long: no frame is coming that would show
// a press taken.
constexpr int kStillMs = 3000;
// Presses that go again come no closer together than this.
constexpr int kPressGapMs = 250;

Network Setup() {
    // Screenshots write to the X server, which a test may end: a write to it
    // must fail, not end the test. Children get the default back.
    signal(SIGPIPE, SIG_IGN);
    // Before main, while the process has one thread.
    return EnterOwnNetwork("e2e");
}
// Set during static initialization, before main; OwnNetwork and Unprivileged read it afterwards.
const Network network = Setup();

}  // namespace

// Decides whether AwaitWindow treats an exit code of 255 as a refused start to try again, or as
// the game's own answer.
bool OwnNetwork() { return network != Network::kShared; }

// Pixels are row-major, three bytes each: at w=640, (2,1) starts at index (640+2)*3 = 1926. A
// point outside the picture gives -1 in each channel, which is outside 0..255.
Rgb Screen::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
    size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Each channel is compared on its own, and a difference equal to tolerance still counts as near.
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

User Unprivileged() {
    // nobody and nogroup; a user namespace maps no other ids than the test's own
    return geteuid() == 0 && network != Network::kOwnWithUser ? User{65534, 65534} : User{};
}

// Groups are dropped and the gid is set before the uid, because once the uid is unprivileged the
// process can no longer change them.
bool Become(User user) {
    if (!user.Other()) return true;
    return setgroups(0, nullptr) == 0 && setgid(gid_t(user.gid)) == 0 && setuid(uid_t(user.uid)) == 0;
}

// The probe runs in a forked child, so changing the user never touches the test process. A path
// ending in '/' is tested as a directory, by creating and removing a file in it. Exit code 2 (user
// not taken) and 1 (no access) both give false.
bool Can(User user, const std::string& path, int openFlags) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (!Become(user)) _exit(2);
        if (!path.empty() && path.back() == '/') {
            std::string name = path + "probe-XXXXXX";
            const int fd = mkstemp(&name[0]);
            if (fd < 0) _exit(1);
            close(fd);
            unlink(name.c_str());
            _exit(0);
        }
        _exit(open(path.c_str(), openFlags) >= 0 ? 0 : 1);
    }
    return Reap(pid, true) == 0;
}

// A recursive chown to uid:gid; true only when the command exits with 0.
bool GiveTo(User user, const std::string& path) {
    if (!user.Other()) return true;
    return Run({"chown", "-R", std::to_string(user.uid) + ":" + std::to_string(user.gid), path}) == 0;
}

namespace {
// Read by every later Launch in the forked child, so they must be set before the Game is built.
std::vector<std::string> g_programEnvironment;
std::function<void()> g_programSetup;
}  // namespace

void SetProgramEnvironment(const std::vector<std::string>& variables) { g_programEnvironment = variables; }
void SetProgramSetup(const std::function<void()>& setup) { g_programSetup = setup; }

Game::Game(const Xserver& x, const std::string& folder, const std::string& stderrPath, User user)
    : x_(x), folder_(folder), stderrPath_(stderrPath), user_(user) {
    Launch();
}

// The parent returns at once with pid_, which is negative when fork failed; AwaitWindow reports
// that. In the child, 126 means the folder or user could not be taken, and 127 means exec failed.
void Game::Launch() {
    pid_ = fork();
    if (pid_ != 0) return;
    ChildDefaults();
    if (chdir(folder_.c_str()) != 0) _exit(126);
    setenv("DISPLAY", x_.Display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // In sanitizer builds: the X11 and D-Bus libraries behind a real window
    // leave allocations at exit that are not the game's; its own memory is
    // leak-checked by the in-process tests.
    const char* asan = getenv("ASAN_OPTIONS");
    // Appending keeps whatever options the caller already set.
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    for (const std::string& v : g_programEnvironment) {
        // An entry without '=' is a name to remove. putenv keeps the string itself, which stays
        // alive in the child until exec.
        if (v.find('=') == std::string::npos) unsetenv(v.c_str());
        else putenv(const_cast<char*>(v.c_str()));
    }
    int devnull = open("/dev/null", O_WRONLY);
    // Standard output is discarded. Standard error goes to the given file, truncated, or else
    // stays the test's own.
    if (devnull >= 0) dup2(devnull, 1);
    if (!stderrPath_.empty()) {
        int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
    }
    // The files above are opened with the test's own rights, before Become drops them.
    if (!Become(user_)) _exit(126);
    // Set after Become, since a change of credentials clears the death signal; the game is killed
    // if the test process dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The hook runs last, with the final user and environment, just before exec.
    if (g_programSetup) g_programSetup();
    execl(PLINOA_E2E_PROGRAM, PLINOA_E2E_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
}

// Only a game still running is killed; reaping it afterwards keeps it from staying a zombie.
Game::~Game() {
    if (pid_ > 0 && exitCode_ == -1000) {
        kill(pid_, SIGKILL);
        Reap(pid_, true);
    }
    if (xcb_) xcb_disconnect(xcb_);
}

// env sets DISPLAY only for the xdotool call, so the test's own environment is left alone.
int Xdo(const Xserver& x, const std::vector<std::string>& args, std::string* out, int timeoutMs) {
    std::vector<std::string> argv = {"env", "DISPLAY=" + x.Display(), "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, out, timeoutMs);
}

int Game::Xdo(const std::vector<std::string>& args, std::string* out, int timeoutMs) {
    return e2e::Xdo(x_, args, out, timeoutMs);
}

// Lists the visible windows of the game's pid. An empty title takes the first one listed.
// Otherwise the raw bytes of _NET_WM_NAME are compared, printed as hex bytes in the form 8x:
// output holding 0x41, 0x42 gives "AB".
std::string Game::FindWindow(const std::string& title) {
    std::string out;
    if (Xdo({"search", "--onlyvisible", "--pid", std::to_string(pid_)}, &out, 10000) != 0) return "";
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string window = out.substr(start, end - start);
        start = end + 1;
        if (window.empty()) continue;
        if (title.empty()) return window;
        // The title's bytes as hex, whatever the locale makes of them as text.
        std::string prop;
        if (Run({"env", "DISPLAY=" + x_.Display(), "xprop", "-id", window, "-f", "_NET_WM_NAME", "8x", "_NET_WM_NAME"},
                &prop) != 0)
            continue;
        std::string bytes;
        for (size_t i = prop.find("0x"); i != std::string::npos; i = prop.find("0x", i + 2))
            bytes += char(std::strtol(prop.c_str() + i, nullptr, 16));
        if (bytes == title) return window;
    }
    return "";
}

// Polls every 100 ms, and checks first whether the game has ended. On a timeout it prints the
// game's windows, including hidden ones, and where its threads wait. It returns an empty string on
// any failure.
std::string Game::AwaitWindow(const std::string& title, bool focus, int timeoutMs) {
    auto start = Clock::now();
    const auto firstStart = start;
    int refused = 0;
    while (ElapsedMs(start) < timeoutMs) {
        if (pid_ <= 0) {
            fprintf(stderr, "e2e: the game could not be started\n");
            return "";
        }
        // Does not block: it gives -1000 while the game still runs.
        const int code = Reap(pid_, false);
        if (code != -1000) {
            // Without a network namespace of its own, the copies of every other
            // test and every test process that starts the kit refuse the game
            // (-1): such a start is tried again, and the wait for the window
            // starts anew. Long enough to outlast another end-to-end test, which
            // can run minutes in a sanitizer build, yet within the test's own
            // time limit. In its own namespace a refusal is the game's answer.
            if (code == 255 && !OwnNetwork() && ElapsedMs(firstStart) < kRefusedStartsMs) {
                ++refused;
                SleepMs(700);
                // Launch replaces pid_ with the new child. The wait restarts so each start gets
                // the full timeout, while firstStart bounds the retries overall.
                Launch();
                start = Clock::now();
                continue;
            }
            // Once the exit code is recorded, the destructor and WaitExit do not reap again; pid
            // -1 also stops Signal.
            exitCode_ = code;
            pid_ = -1;
            fprintf(stderr, "e2e: the game ended (exit code %d) before its window was seen (%d starts refused)\n", code,
                    refused);
            return "";
        }
        const std::string window = FindWindow(title);
        // The focus (handed on by a window manager, when there is one) can
        // take longer than one wait on a loaded machine.
        if (!window.empty() && (!focus || Xdo({"windowfocus", "--sync", window}, nullptr, 10000) == 0)) return window;
        SleepMs(100);
    }
    std::string windows;
    Xdo({"search", "--pid", std::to_string(pid_)}, &windows, 10000);
    fprintf(stderr, "e2e: no window \"%s\" of the game %s within %d ms (%d starts refused; windows of pid %d: %s)\n",
            title.c_str(), focus ? "took the focus" : "showed", timeoutMs, refused, int(pid_), windows.c_str());
    // Where each of its threads waits, and in which system call (its number first).
    std::string threads;
    Run({"sh", "-c",
         "cd /proc/" + std::to_string(pid_) +
             "/task && for t in *; do echo \"$t $(cat $t/comm) $(cut -d' ' -f3 $t/stat) $(cat $t/wchan)"
             " $(cut -d' ' -f1 $t/syscall)\"; done"},
        &threads);
    fprintf(stderr, "e2e: threads of the game (id, name, state, wait, call):\n%s", threads.c_str());
    return "";
}

// The title is kept so that FollowReplacedWindow can find a new window with the same title.
bool Game::WaitWindow(int timeoutMs, const std::string& title) {
    const std::string window = AwaitWindow(title, true, timeoutMs);
    if (window.empty()) return false;
    window_ = window;
    title_ = title;
    return true;
}

// Switches only when the known window has been destroyed, that is when the geometry request fails
// with a window or drawable error. Any other error, or a reply, keeps the old window. Returns true
// only when a different window with the stored title was found and focused.
bool Game::FollowReplacedWindow() {
    if (window_.empty() || pid_ <= 0 || exitCode_ != -1000) return false;
    if (!xcb_) xcb_ = xcb_connect(x_.Display().c_str(), nullptr);
    if (xcb_connection_has_error(xcb_)) return false;
    // Base 0 reads xdotool's decimal ids and hex ids alike.
    const xcb_window_t id = xcb_window_t(std::strtoul(window_.c_str(), nullptr, 0));
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb_, xcb_get_geometry(xcb_, id), &error);
    const bool gone = !geometry && error && (error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE);
    free(geometry);
    free(error);
    if (!gone) return false;
    const std::string now = FindWindow(title_);
    if (now.empty() || now == window_) return false;
    window_ = now;
    Xdo({"windowfocus", "--sync", window_}, nullptr, 10000);
    return true;
}

std::string Game::WaitWindowTitled(const std::string& title, int timeoutMs) {
    return AwaitWindow(title, false, timeoutMs);
}

// False once the game's pid is no longer known.
bool Game::ShowsWindowTitled(const std::string& title) { return pid_ > 0 && !FindWindow(title).empty(); }

// Polls every 50 ms; true as soon as no visible window of the game has the title.
bool Game::WaitWindowGone(const std::string& title, int timeoutMs) {
    for (const auto start = Clock::now(); ElapsedMs(start) < timeoutMs; SleepMs(50))
        if (!ShowsWindowTitled(title)) return true;
    return false;
}

// An empty window means the game's main window, which is first checked for replacement. It is
// focused with --sync before the key is sent, so the key reaches it.
bool Game::Tap(const std::string& key, const std::string& window) {
    if (window.empty()) FollowReplacedWindow();
    const std::string to = window.empty() ? window_ : window;
    if (to.empty() || Xdo({"windowfocus", "--sync", to}, nullptr, 10000) != 0) return false;
    return Xdo({"key", "--delay", "0", key}) == 0;
}

// Unlike Tap, nothing is focused here: the key goes to whichever window holds the focus.
void Game::Press(const std::string& key, int holdMs) {
    Xdo({"keydown", key});
    SleepMs(holdMs);
    Xdo({"keyup", key});
    SleepMs(60);  // a released frame or two before the next press
}

// Presses, then takes a shot every 10 ms until done accepts one. Distinct pictures are counted
// after the press, and the key is pressed again only when all three hold: the press was seen,
// kPressGapMs has passed, and before accepts the picture. For example, the first shot after a
// press sets pictures to 0, and three later differing shots make it 3, which counts as seen.
bool Game::PressUntil(const std::string& key, const std::function<bool(const Screen&)>& done,
                      const std::function<bool(const Screen&)>& before, int timeoutMs, int holdMs) {
    const auto start = Clock::now();
    auto press = [&] {
        if (holdMs > 0) Press(key, holdMs);
        else Tap(key);
    };
    press();
    Screen s, last;
    int pictures = -1;  // new pictures since the first one after the press
    auto pressed = Clock::now(), changed = pressed;
    while (ElapsedMs(start) < timeoutMs) {
        if (Shot(s)) {
            if (done(s)) return true;
            // The first shot after a press always counts, even when it equals the last picture.
            if (pictures < 0 || s.rgb != last.rgb) {
                ++pictures;
                changed = Clock::now();
                last = s;
            }
            const bool seen = pictures >= kPicturesAfterPress ||
                              (pictures >= 0 && ElapsedMs(changed) > kStillMs && ElapsedMs(pressed) > kStillMs);
            if (seen && ElapsedMs(pressed) > kPressGapMs && before(s)) {
                press();
                pressed = Clock::now();
                pictures = -1;
            }
        }
        SleepMs(10);
    }
    return false;
}

// Reads the geometry, then the whole image as a Z pixmap with every plane. The image is converted
// to RGB using the server's pixmap format for the window's depth and the red, green and blue masks
// of the image's visual.
bool Game::Grab(const std::string& window, Screen& out) {
    if (window.empty()) return false;
    if (!xcb_) xcb_ = xcb_connect(x_.Display().c_str(), nullptr);
    if (xcb_connection_has_error(xcb_)) return false;  // also once the server has gone
    const xcb_window_t id = xcb_window_t(std::strtoul(window.c_str(), nullptr, 0));
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb_, xcb_get_geometry(xcb_, id), nullptr);
    if (!geometry) return false;
    const int w = geometry->width, h = geometry->height, depth = geometry->depth;
    free(geometry);
    // Fails while the window is not shown in full.
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        xcb_, xcb_get_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, uint16_t(w), uint16_t(h), ~0u), nullptr);
    if (!image) return false;
    // The pixel layout: bits per pixel and row padding of the depth, masks of the visual.
    const xcb_setup_t* setup = xcb_get_setup(xcb_);
    // The last format matching the depth wins; none leaves bpp at 0, and the picture is refused.
    int bpp = 0, pad = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) {
            bpp = f.data->bits_per_pixel;
            pad = f.data->scanline_pad;
        }
    const xcb_visualtype_t* visual = nullptr;
    // Searches every screen and depth for the visual named in the image reply.
    for (auto r = xcb_setup_roots_iterator(setup); r.rem && !visual; xcb_screen_next(&r))
        for (auto d = xcb_screen_allowed_depths_iterator(r.data); d.rem && !visual; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == image->visual) {
                    visual = v.data;
                    break;
                }
    const uint8_t* data = xcb_get_image_data(image);
    const size_t length = size_t(xcb_get_image_data_length(image));
    bool ok = visual && (bpp == 24 || bpp == 32) && pad > 0;
    // Bits per row, rounded up to the scanline pad, in bytes: w=640, bpp=32, pad=32 gives
    // (20480+31)/32*32/8 = 2560.
    const size_t stride = ok ? size_t((w * bpp + pad - 1) / pad * pad / 8) : 0;
    ok = ok && length >= stride * size_t(h);
    if (ok) {
        const bool lsb = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        const int bytes = bpp / 8;
        // Shifts the mask down to its lowest set bit and scales the field to 0..255. For a 5-bit
        // mask 0x1f, 31 gives 255 and 16 gives 131.
        auto channel = [](uint32_t pixel, uint32_t mask) {
            if (!mask) return 0;
            int shift = 0;
            while (!(mask & 1u)) {
                mask >>= 1;
                ++shift;
            }
            return int(((pixel >> shift) & mask) * 255u / mask);
        };
        out.w = w;
        out.h = h;
        out.rgb.resize(size_t(w) * size_t(h) * 3u);
        unsigned char* to = out.rgb.data();
        for (int y = 0; y < h; ++y) {
            const uint8_t* p = data + stride * size_t(y);
            for (int x = 0; x < w; ++x, p += bytes) {
                uint32_t pixel = 0;
                // Byte b adds bits 8b..8b+7, read from the server's byte order.
                for (int b = 0; b < bytes; ++b) pixel |= uint32_t(p[lsb ? b : bytes - 1 - b]) << (8 * b);
                *to++ = static_cast<unsigned char>(channel(pixel, visual->red_mask));
                *to++ = static_cast<unsigned char>(channel(pixel, visual->green_mask));
                *to++ = static_cast<unsigned char>(channel(pixel, visual->blue_mask));
            }
        }
    }
    free(image);
    return ok;
}

// Fits a 640x480 area into the picture at the same aspect, centred, and samples the pixel under
// the centre of each target pixel. For 1280x1024, scale is 2 and top is 32, so target (0,0) reads
// (1,33).
Screen Unscaled(const Screen& whole) {
    const double scale = std::min(whole.w / 640.0, whole.h / 480.0);
    const double left = (whole.w - 640 * scale) / 2, top = (whole.h - 480 * scale) / 2;
    Screen out;
    out.w = 640;
    out.h = 480;
    out.rgb.resize(640u * 480u * 3u);
    unsigned char* to = out.rgb.data();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Rgb c = whole.At(int(left + (x + 0.5) * scale), int(top + (y + 0.5) * scale));
            for (int v : {c.r, c.g, c.b}) *to++ = static_cast<unsigned char>(v);
        }
    return out;
}

// If the grab fails, it is tried once more after following a replaced window. A size other than
// 640x480 is accepted only when scaleShots_ is set and the picture is at least that large.
bool Game::Shot(Screen& out) {
    Screen s;
    if (!Grab(window_, s) && !(FollowReplacedWindow() && Grab(window_, s))) return false;
    if (s.w != 640 || s.h != 480) {
        if (!scaleShots_ || s.w < 640 || s.h < 480) return false;
        s = Unscaled(s);
    }
    out = std::move(s);
    return true;
}

bool Game::ShotOf(const std::string& window, Screen& out) { return Grab(window, out); }

// If the known window gives no geometry, one more try is made after following a replaced window.
std::optional<WindowGeometry> Game::Geometry() {
    if (std::optional<WindowGeometry> g = GeometryOf(window_)) return g;
    if (FollowReplacedWindow()) return GeometryOf(window_);
    return std::nullopt;
}

// Reads the KEY=value lines of xdotool's --shell output. The geometry is given only when X, Y,
// WIDTH and HEIGHT were all found; atoi turns a value it cannot read into 0.
std::optional<WindowGeometry> Game::GeometryOf(const std::string& window) {
    if (window.empty()) return std::nullopt;
    std::string out;
    if (Xdo({"getwindowgeometry", "--shell", window}, &out) != 0) return std::nullopt;
    WindowGeometry g{};
    // Lines of KEY=value.
    int found = 0;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        int* field = key == "X" ? &g.x : key == "Y" ? &g.y : key == "WIDTH" ? &g.w : key == "HEIGHT" ? &g.h : nullptr;
        if (field) {
            *field = value;
            ++found;
        }
    }
    if (found != 4) return std::nullopt;
    return g;
}

// Checks at least once, even with no time left, and then every 20 ms. last gets the accepted shot,
// or on a timeout the last shot grabbed, which stays empty if no grab succeeded.
bool Game::WaitFor(const std::function<bool(const Screen&)>& check, int timeoutMs, Screen* last) {
    const auto start = Clock::now();
    Screen s;
    do {
        if (Shot(s) && check(s)) {
            if (last) *last = s;
            return true;
        }
        SleepMs(20);
    } while (ElapsedMs(start) < timeoutMs);
    if (last) *last = s;
    return false;
}

// The first shot sets the count to 0, and each later differing shot adds one. A count of 2
// therefore needs the first picture and two changes after it. last gets the newest distinct
// picture.
bool Game::WaitPictures(int count, int timeoutMs, Screen* last) {
    const auto start = Clock::now();
    Screen s, previous;
    int pictures = -1;
    do {
        if (Shot(s) && (pictures < 0 || s.rgb != previous.rgb)) {
            previous = s;
            if (++pictures >= count) break;
        }
        SleepMs(10);
    } while (ElapsedMs(start) < timeoutMs);
    if (last) *last = previous;
    return pictures >= count;
}

// Only a game that is still running and not yet reaped is signalled.
bool Game::Signal(int sig) { return pid_ > 0 && exitCode_ == -1000 && kill(pid_, sig) == 0; }

// Polls every 10 ms. Returns -1000 when the game is still running at the timeout, and the saved
// code on later calls.
int Game::WaitExit(int timeoutMs) {
    const auto start = Clock::now();
    while (pid_ > 0 && exitCode_ == -1000) {
        exitCode_ = Reap(pid_, false);
        if (exitCode_ != -1000 || ElapsedMs(start) >= timeoutMs) break;
        SleepMs(10);
    }
    return exitCode_;
}

}  // namespace e2e
