#include "tests/e2e/Harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point since) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How long starts refused for another copy are tried again.
constexpr int kRefusedStartsMs = 300000;

std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> v;
    for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Exit code of a finished child, or -1000 while it runs.
int Reap(pid_t pid, bool block) {
    int status = 0;
    pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r != pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Rgb Screen::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
    size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int Run(const std::vector<std::string>& argv, std::string* out, int timeoutMs) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        std::vector<char*> v = Argv(argv);
        execvp(v[0], v.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    const auto start = Clock::now();
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        int left = timeoutMs - ElapsedMs(start);
        if (left <= 0) break;
        if (poll(&p, 1, left) <= 0) break;
        char buf[65536];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    close(fds[0]);
    int code = Reap(pid, false);
    while (code == -1000 && ElapsedMs(start) < timeoutMs) {
        SleepMs(5);
        code = Reap(pid, false);
    }
    if (code == -1000) {
        kill(pid, SIGKILL);
        Reap(pid, true);
        return -1;
    }
    if (out) *out = text;
    return code;
}

Xserver::Xserver(int width, int height, bool windowManager) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // -displayfd: the server picks a free display and tells us its number.
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    if (windowManager && !StartWindowManager()) display_.clear();
}

bool Xserver::StartWindowManager() {
    wmPid_ = fork();
    if (wmPid_ == 0) {
        setenv("DISPLAY", display_.c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("openbox", "openbox", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (wmPid_ < 0) return false;
    // Ready once it has put up the window that tells clients who manages them.
    const auto start = Clock::now();
    while (ElapsedMs(start) < 10000) {
        std::string out;
        if (Run({"env", "DISPLAY=" + display_, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out) == 0 &&
            out.find("window id") != std::string::npos)
            return true;
        SleepMs(50);
    }
    return false;
}

Xserver::~Xserver() {
    if (wmPid_ > 0) {
        kill(wmPid_, SIGTERM);
        Reap(wmPid_, true);
    }
    Stop();
}

void Xserver::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        Reap(pid_, true);
    }
    pid_ = -1;
}

std::string CopyGameFolder(const std::string& prepared, const std::string& name) {
    std::string dir = "/tmp/plinoa-e2e-" + name + "-" + std::to_string(getpid());
    if (Run({"rm", "-rf", dir}) != 0 || Run({"cp", "-r", prepared, dir}) != 0) return "";
    return dir;
}

User Unprivileged() {
    // nobody and nogroup
    return geteuid() == 0 ? User{65534, 65534} : User{};
}

bool Become(User user) {
    if (!user.Other()) return true;
    return setgroups(0, nullptr) == 0 && setgid(gid_t(user.gid)) == 0 && setuid(uid_t(user.uid)) == 0;
}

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

bool GiveTo(User user, const std::string& path) {
    if (!user.Other()) return true;
    return Run({"chown", "-R", std::to_string(user.uid) + ":" + std::to_string(user.gid), path}) == 0;
}

namespace {
std::vector<std::string> g_programEnvironment;
}  // namespace

void SetProgramEnvironment(const std::vector<std::string>& variables) { g_programEnvironment = variables; }

Game::Game(const Xserver& x, const std::string& folder, const std::string& stderrPath, User user)
    : x_(x), folder_(folder), stderrPath_(stderrPath), user_(user) {
    Launch();
}

void Game::Launch() {
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(folder_.c_str()) != 0) _exit(126);
    setenv("DISPLAY", x_.Display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // In sanitizer builds: the X11 and D-Bus libraries behind a real window
    // leave allocations at exit that are not the game's; its own memory is
    // leak-checked by the in-process tests.
    const char* asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    for (const std::string& v : g_programEnvironment) putenv(const_cast<char*>(v.c_str()));
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    if (!stderrPath_.empty()) {
        int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
    }
    if (!Become(user_)) _exit(126);
    execl(PLINOA_E2E_PROGRAM, PLINOA_E2E_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
}

Game::~Game() {
    if (pid_ > 0 && exitCode_ == -1000) {
        kill(pid_, SIGKILL);
        Reap(pid_, true);
    }
}

int Game::Xdo(const std::vector<std::string>& args, std::string* out, int timeoutMs) {
    std::vector<std::string> argv = {"env", "DISPLAY=" + x_.Display(), "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, out, timeoutMs);
}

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
        if (Run({"env", "DISPLAY=" + x_.Display(), "xprop", "-id", window, "-f", "_NET_WM_NAME", "8x",
                 "_NET_WM_NAME"},
                &prop) != 0)
            continue;
        std::string bytes;
        for (size_t i = prop.find("0x"); i != std::string::npos; i = prop.find("0x", i + 2))
            bytes += char(std::strtol(prop.c_str() + i, nullptr, 16));
        if (bytes == title) return window;
    }
    return "";
}

std::string Game::AwaitWindow(const std::string& title, bool focus, int timeoutMs) {
    auto start = Clock::now();
    const auto firstStart = start;
    int refused = 0;
    while (ElapsedMs(start) < timeoutMs) {
        if (pid_ <= 0) {
            fprintf(stderr, "e2e: the game could not be started\n");
            return "";
        }
        const int code = Reap(pid_, false);
        if (code != -1000) {
            // The kit lets one copy run per machine, and every test process that
            // starts the kit holds that while it runs: a start refused so (-1) is
            // tried again, and the wait for the window starts anew. Long enough
            // to outlast another end-to-end test, which can run minutes in a
            // sanitizer build, yet within the test's own time limit.
            if (code == 255 && ElapsedMs(firstStart) < kRefusedStartsMs) {
                ++refused;
                SleepMs(700);
                Launch();
                start = Clock::now();
                continue;
            }
            exitCode_ = code;
            pid_ = -1;
            fprintf(stderr, "e2e: the game ended (exit code %d) before its window was seen (%d starts refused)\n",
                    code, refused);
            return "";
        }
        const std::string window = FindWindow(title);
        // The focus (handed on by a window manager, when there is one) can
        // take longer than one wait on a loaded machine.
        if (!window.empty() && (!focus || Xdo({"windowfocus", "--sync", window}, nullptr, 10000) == 0))
            return window;
        SleepMs(100);
    }
    std::string windows;
    Xdo({"search", "--pid", std::to_string(pid_)}, &windows, 10000);
    fprintf(stderr, "e2e: no window \"%s\" of the game %s within %d ms (%d starts refused; windows of pid %d: %s)\n",
            title.c_str(), focus ? "took the focus" : "showed", timeoutMs, refused, int(pid_), windows.c_str());
    return "";
}

bool Game::WaitWindow(int timeoutMs, const std::string& title) {
    const std::string window = AwaitWindow(title, true, timeoutMs);
    if (window.empty()) return false;
    window_ = window;
    return true;
}

std::string Game::WaitWindowTitled(const std::string& title, int timeoutMs) {
    return AwaitWindow(title, false, timeoutMs);
}

bool Game::ShowsWindowTitled(const std::string& title) { return pid_ > 0 && !FindWindow(title).empty(); }

bool Game::Tap(const std::string& key, const std::string& window) {
    const std::string to = window.empty() ? window_ : window;
    if (to.empty() || Xdo({"windowfocus", "--sync", to}, nullptr, 10000) != 0) return false;
    return Xdo({"key", "--delay", "0", key}) == 0;
}

void Game::Press(const std::string& key, int holdMs) {
    Xdo({"keydown", key});
    SleepMs(holdMs);
    Xdo({"keyup", key});
    SleepMs(60);  // a released frame or two before the next press
}

bool Game::PressUntil(const std::string& key, const std::function<bool(const Screen&)>& done,
                      const std::function<bool(const Screen&)>& before, int timeoutMs, int holdMs) {
    const auto start = Clock::now();
    Press(key, holdMs);
    Screen s;
    auto pressed = Clock::now();
    while (ElapsedMs(start) < timeoutMs) {
        if (Shot(s)) {
            if (done(s)) return true;
            if (before(s) && ElapsedMs(pressed) > 1500) {
                Press(key, holdMs);
                pressed = Clock::now();
            }
        }
        SleepMs(20);
    }
    return false;
}

bool Game::Shot(Screen& out) {
    if (window_.empty()) return false;
    std::string raw;
    if (Run({"env", "DISPLAY=" + x_.Display(), "import", "-silent", "-window", window_, "-depth", "8", "rgb:-"}, &raw) != 0)
        return false;
    if (raw.size() != 640u * 480u * 3u) return false;
    out.w = 640;
    out.h = 480;
    out.rgb.assign(raw.begin(), raw.end());
    return true;
}

bool Game::ShotOf(const std::string& window, Screen& out) {
    std::string raw;
    if (window.empty() ||
        Run({"env", "DISPLAY=" + x_.Display(), "import", "-silent", "-window", window, "-depth", "8", "ppm:-"},
            &raw) != 0)
        return false;
    // "P6", width, height and 255, apart by white space, then one more and the pixels.
    size_t at = 0;
    auto word = [&] {
        while (at < raw.size() && std::isspace(static_cast<unsigned char>(raw[at]))) ++at;
        const size_t from = at;
        while (at < raw.size() && !std::isspace(static_cast<unsigned char>(raw[at]))) ++at;
        return raw.substr(from, at - from);
    };
    const std::string magic = word();
    const int w = std::atoi(word().c_str()), h = std::atoi(word().c_str()), max = std::atoi(word().c_str());
    ++at;
    if (magic != "P6" || w <= 0 || h <= 0 || max != 255 || at > raw.size() ||
        raw.size() - at != size_t(w) * size_t(h) * 3u)
        return false;
    out.w = w;
    out.h = h;
    out.rgb.assign(raw.begin() + long(at), raw.end());
    return true;
}

bool Game::Geometry(int& x, int& y, int& w, int& h) { return GeometryOf(window_, x, y, w, h); }

bool Game::GeometryOf(const std::string& window, int& x, int& y, int& w, int& h) {
    if (window.empty()) return false;
    std::string out;
    if (Xdo({"getwindowgeometry", "--shell", window}, &out) != 0) return false;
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
        int* field = key == "X" ? &x : key == "Y" ? &y : key == "WIDTH" ? &w : key == "HEIGHT" ? &h : nullptr;
        if (field) {
            *field = value;
            ++found;
        }
    }
    return found == 4;
}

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
