#include "tests/support/Xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/Processes.h"

namespace support {
namespace {

using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point since) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// For the window manager to start, on a machine that may be busy.
constexpr int kWindowManagerMs = 60000;

// A program on the display, its output discarded; its pid, or -1.
pid_t StartOn(const std::string& display, const char* program, const std::vector<const char*>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        ChildDefaults();
        setenv("DISPLAY", display.c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::vector<char*> argv = {const_cast<char*>(program)};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        execvp(program, argv.data());
        _exit(127);
    }
    return pid;
}

// Servers in other network namespaces cannot see each other's (abstract)
// sockets, so -displayfd alone would give every test display 0, and servers of
// one number share files: the keymap they compile at start, the socket in
// /tmp/.X11-unix. A number is taken machine-wide by a lock on its file
// /tmp/.X<n>-lock (which the system drops with its holder, however that ends),
// past any number whose socket is there. The holder's pid goes into the file,
// as X servers write theirs.
int TakeDisplay(int& number, std::string& path) {
    for (int tries = 0; tries < 2000; ++tries) {
        number = 100 + int((unsigned(getpid()) * 7u + unsigned(tries)) % 900u);
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) continue;
        path = "/tmp/.X" + std::to_string(number) + "-lock";
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        // Still the file of that name: not one that its last holder removed meanwhile.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            char text[16];
            const int n = std::snprintf(text, sizeof text, "%10d\n", int(getpid()));
            if (ftruncate(fd, 0) == 0 && pwrite(fd, text, size_t(n), 0) == n) return fd;
        }
        close(fd);
    }
    return -1;
}

}  // namespace

std::string MissingDisplay() {
    int n = 5000;
    while (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0) ++n;
    return ":" + std::to_string(n);
}

Xserver::Xserver(int width, int height, bool windowManager, int depth) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
        int number = 0;
        lockFd_ = TakeDisplay(number, lock_);
        if (lockFd_ < 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ChildDefaults();
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            // -displayfd: the server writes the number once it takes clients.
            const std::string display = ":" + std::to_string(number), fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string written;
        pollfd p{fds[0], POLLIN, 0};
        const auto start = Clock::now();
        while (pid_ > 0 && ElapsedMs(start) < 60000 && poll(&p, 1, 60000 - ElapsedMs(start)) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            written += c;
        }
        close(fds[0]);
        if (written == std::to_string(number)) {
            display_ = ":" + written;
        } else {
            Stop();  // and the number goes back
        }
    }
    if (!display_.empty() && windowManager && !StartWindowManager()) display_.clear();
}

bool Xserver::StartWindowManager() {
    // Up once it has put up the window that tells clients who manages them.
    // The server resets when its last client leaves (a look for that window
    // that came first), and refuses a connection meanwhile: a manager that
    // ended so is started again.
    const auto start = Clock::now();
    for (bool up = false; !up; SleepMs(50)) {
        if (ElapsedMs(start) > kWindowManagerMs) return false;
        if (wmPid_ < 0 || Reap(wmPid_, false) != -1000) wmPid_ = StartOn(display_, "openbox", {});
        if (wmPid_ < 0) return false;
        std::string out;
        up = Run({"env", "DISPLAY=" + display_, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out) == 0 &&
             out.find("window id") != std::string::npos;
    }
    // That window goes up before the manager answers every window that asks
    // to be shown: one that asks meanwhile can stay hidden for good (and SDL
    // waits for good for its window to show). Ready once a probe window shows;
    // one that stays hidden is made anew.
    for (int probe = 0; ElapsedMs(start) < kWindowManagerMs; ++probe) {
        const std::string name = "window-manager-probe-" + std::to_string(probe);
        const pid_t pid = StartOn(display_, "xev", {"-name", name.c_str()});
        if (pid < 0) return false;
        bool shown = false;
        for (const auto asked = Clock::now(); !shown && ElapsedMs(asked) < 500 << std::min(probe, 4); SleepMs(20)) {
            std::string out;
            shown =
                Run({"env", "DISPLAY=" + display_, "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"},
                    &out) == 0 &&
                !out.empty();
        }
        kill(pid, SIGTERM);
        Reap(pid, true);
        if (shown) return true;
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
    if (lockFd_ >= 0) {
        unlink(lock_.c_str());
        close(lockFd_);
    }
    lockFd_ = -1;
}

}  // namespace support
