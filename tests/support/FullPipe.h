#pragma once
// A pipe for a program's standard error that nobody reads while it runs.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// A pipe that its reader reads only once the program has ended. Filled before
// the program starts, a write that waits for room there waits for good; left
// empty, it holds all that the program writes.
class FullPipe {
public:
    explicit FullPipe(bool fill = true) {
        if (pipe2(fds_, O_CLOEXEC) != 0) return;
        if (fcntl(fds_[1], F_SETFL, O_NONBLOCK) != 0 || fcntl(fds_[0], F_SETFL, O_NONBLOCK) != 0) return;
        if (!fill) return;
        for (const size_t step : {size_t(4096), size_t(1)}) {
            const std::string block(step, 'f');
            while (write(fds_[1], block.data(), step) == ssize_t(step)) filled_ += step;
        }
        full_ = errno == EAGAIN && filled_ > 0;
    }
    ~FullPipe() {
        for (const int fd : fds_)
            if (fd >= 0) close(fd);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    bool Full() const { return full_; }
    // The program's standard error: the pipe opened anew, which waits for room.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fds_[1]); }
    // The write end itself, which never waits.
    int WriteEnd() const { return fds_[1]; }
    // Empties it: what it was filled with, when nobody wrote more.
    std::string Drain() {
        std::string read;
        char buf[65536];
        for (ssize_t n; (n = ::read(fds_[0], buf, sizeof buf)) > 0;) read.append(buf, size_t(n));
        return read;
    }
    std::string Filling() const { return std::string(filled_, 'f'); }

private:
    int fds_[2] = {-1, -1};
    size_t filled_ = 0;
    bool full_ = false;
};
