#pragma once
// Runs the real game program in a private X server, presses keys on it with
// xdotool and reads what its window shows.
//
// The game lets one copy run per network namespace (an abstract socket named
// after its window title). Each test process takes a network namespace of its
// own before anything starts, so no copy elsewhere on the machine can refuse
// the copies it starts, and those meet each other as on one machine. Its X
// servers live in the same namespace.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/Processes.h"
#include "tests/support/Xserver.h"

struct xcb_connection_t;

namespace e2e {

struct Rgb {
    int r, g, b;
};

// Where a window stands on the screen and its size.
struct WindowGeometry {
    int x, y, w, h;
};

struct Screen {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    Rgb At(int x, int y) const;
};

// |difference| of every channel at most tolerance (the game draws in 16-bit colour).
bool Near(Rgb a, Rgb b, int tolerance = 10);

// Whether this test process has a network namespace of its own. Where none can
// be made, a start that another copy refuses is tried again for minutes.
bool OwnNetwork();

using support::CopyGameFolder;
using support::Run;
using support::Xserver;

// Whom a program runs as: the test's own user, or another one's ids (which
// takes a test that runs as root).
struct User {
    int uid = -1, gid = -1;  // -1: the test's own
    bool Other() const { return uid >= 0; }
};
// An unprivileged user, when the test runs as root; else the test's own.
User Unprivileged();
// In a forked child before exec: takes on the user's ids, with no groups besides.
bool Become(User user);
// Whether the user could open the file for reading or writing (O_RDONLY / O_WRONLY),
// or create files in a folder (a path ending in '/').
bool Can(User user, const std::string& path, int openFlags);
// Gives a file or folder and all within to the user (nothing for the test's own).
bool GiveTo(User user, const std::string& path);

// xdotool with these arguments on the X server's display; its exit code.
int Xdo(const Xserver& x, const std::vector<std::string>& args, std::string* out = nullptr, int timeoutMs = 10000);

// Variables ("NAME=value") that programs started from now on get on top of
// the harness's own, such as another audio driver, and "NAME" alone for one
// they do not get; an empty list for none.
void SetProgramEnvironment(const std::vector<std::string>& variables);

// What programs started from now on do in their own process right before the
// program runs, its standard streams and user set (closing a stream, lowering
// a limit); an empty function for nothing.
void SetProgramSetup(const std::function<void()>& setup);

class Game {
public:
    // stderrPath: a file that receives what the program writes to stderr.
    Game(const Xserver& x, const std::string& folder, const std::string& stderrPath = "", User user = {});
    ~Game();  // kills the program when it still runs
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Waits for the window to appear and gives it the key focus. With a title
    // (UTF-8), the game's window is its window of that title, among others.
    // Without a network namespace of the test's own (OwnNetwork), a start
    // that another copy refuses is tried again for minutes.
    bool WaitWindow(int timeoutMs = 60000, const std::string& title = "");
    // Another window of the program, such as a message box: the id of its
    // shown window of that title (UTF-8), or "" after timeoutMs. Without a
    // network namespace of the test's own, starts refused while another copy
    // runs are tried again, as in WaitWindow.
    std::string WaitWindowTitled(const std::string& title, int timeoutMs);
    // Until the program shows no window of that title; false after timeoutMs.
    bool WaitWindowGone(const std::string& title, int timeoutMs);
    // Whether the program shows a window of that title right now.
    bool ShowsWindowTitled(const std::string& title);
    // Holds the key for a few frames, so the game sees it pressed, then lets go.
    void Press(const std::string& key, int holdMs = 120);
    // Presses the key until the screen shows its effect: a press lost to a frame
    // that took no input is repeated, but only while the screen still shows the
    // state before once the game has drawn new pictures since (or shown the same
    // one for seconds). holdMs 0: zero-length taps; else holds of that length.
    bool PressUntil(const std::string& key, const std::function<bool(const Screen&)>& done,
                    const std::function<bool(const Screen&)>& before, int timeoutMs = 60000, int holdMs = 0);
    // A zero-length tap: press and release in one go, with no time between,
    // given to the window (which takes the focus first) or else to the
    // game's window.
    bool Tap(const std::string& key, const std::string& window = "");
    // Only while the window shows 640 x 480 pixels, unless shots are scaled.
    bool Shot(Screen& out);
    // From now on Shot, and every wait with it, also takes a window of
    // another size (full screen), its picture read back at 640 x 480 as the
    // game scales it: the aspect kept, centred between black bars.
    void ScaleShots(bool on) { scaleShots_ = on; }
    // The game's window, as the X server names it ("" before it showed).
    const std::string& Window() const { return window_; }
    // Any window of the display, at whatever size it has.
    bool ShotOf(const std::string& window, Screen& out);
    // The game's window, or any window of the display; empty when the
    // X server does not tell.
    std::optional<WindowGeometry> Geometry();
    std::optional<WindowGeometry> GeometryOf(const std::string& window);
    // Takes screenshots until one satisfies the check; false after timeoutMs.
    bool WaitFor(const std::function<bool(const Screen&)>& check, int timeoutMs, Screen* last = nullptr);
    // Until the window has shown this many pictures unlike the one before,
    // counted from the first screenshot: frames have run in between, however
    // slowly. The last picture in last; false after timeoutMs.
    bool WaitPictures(int count, int timeoutMs, Screen* last = nullptr);
    // Exit code, or -1000 when the program is still running after timeoutMs.
    int WaitExit(int timeoutMs);
    // Sends the signal to the program; false when it does not run.
    bool Signal(int sig);

private:
    int Xdo(const std::vector<std::string>& args, std::string* out = nullptr, int timeoutMs = 5000);
    // The window's pixels as the X server holds them, at whatever size it has.
    bool Grab(const std::string& window, Screen& out);
    void Launch();  // forks and runs the program; pid_ is the child
    // SDL makes the game's window anew for its renderer; at a start in full
    // screen the first one can stay long enough to be taken for the game's.
    // Once it is gone, the window of the program that shows now is the game's
    // and gets the focus. False when the window is there or none replaced it.
    bool FollowReplacedWindow();
    // Its shown window of the title ("": any), or "".
    std::string FindWindow(const std::string& title);
    // Until such a window shows (and took the focus, when asked), starting
    // the program again while the kit refuses it for another copy.
    std::string AwaitWindow(const std::string& title, bool focus, int timeoutMs);

    const Xserver& x_;
    std::string folder_, stderrPath_;
    User user_;
    pid_t pid_ = -1;
    int exitCode_ = -1000;
    std::string window_, title_;
    xcb_connection_t* xcb_ = nullptr;  // for screenshots, opened at the first
    bool scaleShots_ = false;
};

// The 640 x 480 picture in a window of any size that shows it scaled with the
// aspect kept and centred: each pixel read at the middle of where it is drawn.
Screen Unscaled(const Screen& whole);

// A test with an X server of its own and one copied game folder, removed afterwards.
class OneGameTest : public ::testing::Test {
protected:
    OneGameTest() = default;
    // On a screen of this size, with a window manager when asked for.
    OneGameTest(int width, int height, bool windowManager) : x_(width, height, windowManager) {}
    void SetUp() override { ASSERT_TRUE(x_.Ok()) << "Xvfb or its window manager did not start"; }
    void TearDown() override {
        if (!folder_.empty()) e2e::Run({"rm", "-rf", folder_});
    }
    Xserver x_;
    std::string folder_;
};

// One game in a copy of the loose game folder of its own, started as a desktop
// starts a program: TERM, INT and HUP not ignored, whatever the test's own
// starter ignores (a shell's background job ignores INT). What a test sets for
// the program and the modes it gives the folder are undone at its end.
class GameFolderTest : public OneGameTest {
protected:
    explicit GameFolderTest(const char* name) : name_(name) {}
    void SetUp() override {
        OneGameTest::SetUp();
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
        folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, name_);
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        SetProgramEnvironment({});
        SetProgramSetup({});
        if (!folder_.empty()) e2e::Run({"chmod", "-R", "u+rwX", folder_});
        OneGameTest::TearDown();
    }

private:
    const char* name_;
};

}  // namespace e2e
