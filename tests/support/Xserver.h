#pragma once
// An Xvfb that only this test uses, so that no other test's window takes the
// key focus, reads its keys or covers its window. A window manager, when asked
// for, lets a window go full screen as on a desktop; the server is ready once
// the manager shows the windows it is asked to. Its screen has 24 bits of
// colour unless asked for another depth. (The scripts have theirs in
// scripts/xvfb.sh, which takes display numbers the same way.)
#include <sys/types.h>

#include <string>

namespace support {

// A display that no X server has: no socket of its number, which is far
// above those that Xserver takes.
std::string MissingDisplay();

class Xserver {
public:
    explicit Xserver(int width = 640, int height = 480, bool windowManager = false, int depth = 24);
    ~Xserver();
    Xserver(const Xserver&) = delete;
    Xserver& operator=(const Xserver&) = delete;

    bool Ok() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }
    // Ends the server, as a display that goes away under its programs.
    void Stop();

private:
    bool StartWindowManager();

    pid_t pid_ = -1;
    pid_t wmPid_ = -1;
    std::string display_, lock_;
    int lockFd_ = -1;
};

}  // namespace support
