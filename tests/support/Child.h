#pragma once
// Runs part of a test in a forked child: with a time limit, so that a call
// that waits for good fails the test instead of holding it; optionally as an
// unprivileged user; and with what the child writes to stderr kept.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace child {

// The user a test becomes when it runs as the superuser (nobody, nogroup).
constexpr int kNobody = 65534;

// The child's exit code when its body threw: the exception ends the child,
// rather than carrying on the rest of the test in it.
constexpr int kThrew = 124;

struct Result {
    int code = -1000;  // the body's result (kThrew); -signal when the child was killed
    std::string errors;
    bool TimedOut() const { return code == -SIGALRM; }
};

// unprivileged: as the superuser, the child first becomes nobody with no groups.
inline Result Run(const std::function<int()>& body, bool unprivileged = false, int seconds = 20) {
    Result r;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return r;
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 2);
        close(pipeFds[1]);
        signal(SIGALRM, SIG_DFL);
        alarm(unsigned(seconds));
        if (unprivileged && getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(125);
        int code = kThrew;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    close(pipeFds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) != 0)
        if (n > 0) r.errors.append(buf, size_t(n));
        else if (errno != EINTR) break;
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return r;
}

// Gives path to the user a child becomes (nothing when the test is not the superuser).
inline bool GiveToChild(const std::string& path) {
    return getuid() != 0 || lchown(path.c_str(), kNobody, kNobody) == 0;
}

}  // namespace child
