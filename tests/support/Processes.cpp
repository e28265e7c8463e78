/*
 * Runs external programs for tests. Run forks, points the child's stdout at a pipe and its stderr
 * at /dev/null, and execs the program; the parent gathers stdout until the deadline, then polls
 * Reap until the child ends, or kills it. ChildDefaults sets how a forked child behaves, and Reap
 * turns a wait status into a single exit code.
 */
#include "tests/support/Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace support {
namespace {

using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point since) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> v;
    for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

}  // namespace

void ChildDefaults() {
    signal(SIGPIPE, SIG_DFL);
    // With PR_SET_PDEATHSIG, the kernel sends SIGKILL to the child when the thread that forked it
    // dies, so a killed test leaves no program running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

int Reap(pid_t pid, bool block) {
    int status = 0;
    pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r != pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Run(const std::vector<std::string>& argv, std::string* out, int timeoutMs) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ChildDefaults();
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        std::vector<char*> v = Argv(argv);
        execvp(v[0], v.data());
        // 127 when execvp fails, as shells report a command that is not found.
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
    // The pipe can close before the child has exited, so reaping is retried every 5 ms within the
    // same deadline.
    while (code == -1000 && ElapsedMs(start) < timeoutMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

}  // namespace support
