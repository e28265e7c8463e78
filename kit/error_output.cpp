// Standard error as the kit writes it: lines that are written at once or not
// at all, and, while the SDL backend runs, a relay in front of it for what the
// libraries under it write there. Those write with writes that wait for room;
// with standard error a pipe that nobody reads, one such line would hold the
// game for good.
#include "kit/error_output.h"
#include "kit/sjis.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace kit {
namespace {

// Writes to the standard error that fd stands for, at once or not at all.
// One whose reader has gone fails the write: SIGPIPE is PrepareProcess's to
// ignore, for the whole process.
void WriteWithoutWaiting(int fd, const char* data, size_t size) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    if (S_ISREG(st.st_mode)) {
        // A file takes it at once; past the file-size limit the write just fails.
        [[maybe_unused]] const ssize_t n = write(fd, data, size);
        return;
    }
    if (S_ISSOCK(st.st_mode)) {
        [[maybe_unused]] const ssize_t n = send(fd, data, size, MSG_DONTWAIT);
        return;
    }
    // A pipe or a terminal: through a description of our own that does not
    // wait, as the one standard error shares with other programs must keep its
    // flags.
    const int own = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own >= 0) {
        [[maybe_unused]] const ssize_t n = write(own, data, size);
        close(own);
        return;
    }
    // One we may not open anew: only when it has room now.
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 0) == 1 && p.revents == POLLOUT) {
        [[maybe_unused]] const ssize_t n = write(fd, data, size);
    }
}

// The relay: standard error is the write end of a pipe of the kit's own, and
// a thread copies what arrives to the standard error the program was given,
// kept aside, dropping what finds no room there.
struct Relay {
    // Standard error as given, while the relay runs, and how many of the
    // kit's lines are being written to it. The end sets -1 and closes it
    // only once no line is on its way there: none goes to a descriptor
    // closed meanwhile, nor into a file that took its number. Those writes
    // never wait, so neither does the end for long.
    std::atomic<int> original{-1};
    std::atomic<int> writing{0};
    int readEnd = -1;
    int stop[2] = {-1, -1};
    pthread_t thread{};
};
Relay g_relay;

void CloseOriginal(int original) {
    g_relay.original.store(-1);
    while (g_relay.writing.load() != 0) sched_yield();
    close(original);
}

// At the end standard error is back, so what still comes through the pipe
// was on its way: what it holds, and a write that another thread had begun
// (one waiting for room among them). Until no writer is left, but only for a
// moment and no more than two pipes' worth: a child that inherited standard
// error may hold the pipe and go on writing for good.
constexpr size_t kMostAtTheEnd = 1 << 17;
constexpr std::chrono::milliseconds kAtTheEnd{100};

// The thread's copying from the pipe to the standard error kept aside.
class Copier {
public:
    explicit Copier(int original) : original_(original) {}

    // Reads what the pipe has and passes it on. A read that fills the buffer
    // may end inside a line whose rest is still in the pipe, and a line
    // written straight to standard error meanwhile would land inside it: the
    // start of that line waits for the next read.
    ssize_t PassOn() {
        const ssize_t n = read(g_relay.readEnd, held_ + size_, sizeof held_ - size_);
        if (n <= 0) return n;
        const size_t size = size_ + size_t(n);
        size_t whole = size;
        if (size == sizeof held_) {
            const void* last = memrchr(held_, '\n', size);
            if (last) whole = size_t(static_cast<const char*>(last) - held_) + 1;
        }
        WriteWithoutWaiting(original_, held_, whole);
        memmove(held_, held_ + whole, size - whole);
        size_ = size - whole;
        return n;
    }

    void PassOnTheRest() {
        const auto until = std::chrono::steady_clock::now() + kAtTheEnd;
        for (size_t relayed = 0; relayed < kMostAtTheEnd;) {
            const ssize_t n = PassOn();
            if (n > 0) {
                relayed += size_t(n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;  // no writer is left
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            pollfd p{g_relay.readEnd, POLLIN, 0};
            const int ready = poll(&p, 1, int(left));
            if (ready == 0 || (ready < 0 && errno != EINTR)) break;
        }
        if (size_) WriteWithoutWaiting(original_, held_, size_);
        size_ = 0;
    }

private:
    const int original_;
    char held_[PIPE_BUF];  // a pipe takes this much whole or not at all
    size_t size_ = 0;
};

void* RelayLines(void*) {
    Copier copier(g_relay.original.load());
    for (;;) {
        pollfd p[2] = {{g_relay.readEnd, POLLIN, 0}, {g_relay.stop[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p[1].revents) break;
        if (p[0].revents & POLLIN) {
            copier.PassOn();
        } else if (p[0].revents) {
            break;  // no writer is left
        }
    }
    copier.PassOnTheRest();
    return nullptr;
}

void CloseRelayEnds(int writeEnd) {
    for (int* fd : {&g_relay.readEnd, &g_relay.stop[0], &g_relay.stop[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (writeEnd >= 0) close(writeEnd);
}

}  // namespace

bool StartErrorRelay() {
    if (g_relay.original.load() >= 0) return true;
    // Only where a reader that never reads makes a write wait.
    struct stat st;
    if (fstat(2, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    g_relay.readEnd = ends[0];
    if (fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0 || pipe2(g_relay.stop, O_CLOEXEC) != 0) {
        CloseRelayEnds(ends[1]);
        return false;
    }
    const int original = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (original < 0) {
        CloseRelayEnds(ends[1]);
        return false;
    }
    g_relay.original.store(original);
    // The thread takes no signal: they are the game's threads' to answer.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const bool started = pthread_create(&g_relay.thread, nullptr, &RelayLines, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // Without the thread, or where standard error cannot be swapped, it
    // stays as it was given.
    if (!started || dup2(ends[1], 2) != 2) {
        close(ends[1]);  // no writer left: the thread finds nothing more to wait for
        if (started) {
            [[maybe_unused]] const ssize_t n = write(g_relay.stop[1], "", 1);
            pthread_join(g_relay.thread, nullptr);
        }
        CloseOriginal(original);
        CloseRelayEnds(-1);
        return false;
    }
    close(ends[1]);
    return true;
}

void EndErrorRelay() {
    const int original = g_relay.original.load();
    if (original < 0) return;
    // Standard error back first: a line written from now on goes there
    // itself, and the thread passes on what was written before. It never
    // waits on the output, and on the pipe only for a moment, so it ends soon.
    dup2(original, 2);
    [[maybe_unused]] const ssize_t n = write(g_relay.stop[1], "", 1);
    pthread_join(g_relay.thread, nullptr);
    CloseOriginal(original);
    // A writer still in the pipe, or a child's, now finds it closed instead of full.
    CloseRelayEnds(-1);
}

void WriteErrorLine(const std::string& text) {
    const std::string line = text + "\n";
    g_relay.writing.fetch_add(1);  // before the look: the end waits for it from now on
    const int original = g_relay.original.load();
    if (original >= 0) WriteWithoutWaiting(original, line.data(), line.size());
    g_relay.writing.fetch_sub(1);
    if (original < 0) WriteWithoutWaiting(2, line.data(), line.size());
}

void PrintMessage(const std::string& text, const std::string& caption) {
    WriteErrorLine(CP932ToUtf8(caption) + ": " + CP932ToUtf8(text));
}

}  // namespace kit
