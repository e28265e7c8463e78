// The process around the kit: standard streams that the program that started
// it closed, a file-size limit, standard error that takes no line now, and a
// start that the system refuses a thread. Each case runs in a child process.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/Child.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/LoadLimits.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Whether the descriptor is open on /dev/null for reading or for writing.
bool OnDevNull(int fd, int access) {
    struct stat st {
    }, null{};
    return fstat(fd, &st) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev &&
           (fcntl(fd, F_GETFL) & O_ACCMODE) == access;
}

TEST(Process, ClosedStandardStreamsAreOpenedOnDevNullAndOpenOnesStay) {
    const struct {
        const char* name;
        std::vector<int> closed;
    } cases[] = {
        // clang-format off
        {"all three", {0, 1, 2}},
        {"output and errors", {1, 2}},
        {"errors", {2}},
        {"input", {0}},
        {"none", {}},
        // clang-format on
    };
    TempFolder dir("plinoa-process");
    ASSERT_FALSE(dir.Root().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const child::Result r = child::Run([&] {
            // What each stream was before: the others stay as they are.
            struct stat was[3];
            for (int fd = 0; fd <= 2; ++fd)
                if (fstat(fd, &was[fd]) != 0) return 10 + fd;
            for (int fd : c.closed) close(fd);
            PrepareProcess();
            for (int fd = 0; fd <= 2; ++fd) {
                bool closed = false;
                for (int k : c.closed) closed = closed || k == fd;
                struct stat now {};
                if (closed && !OnDevNull(fd, fd == 0 ? O_RDONLY : O_WRONLY)) return 20 + fd;
                if (!closed && (fstat(fd, &now) != 0 || now.st_ino != was[fd].st_ino || now.st_dev != was[fd].st_dev))
                    return 30 + fd;
            }
            const int file = open("opened-after", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            return file > 2 ? 0 : 40;
        });
        EXPECT_EQ(r.code, 0) << r.errors;
    }
}

TEST(Process, AWritePastTheFileSizeLimitFailsAsOnAFullDisk) {
    TempFolder dir("plinoa-process");
    ASSERT_FALSE(dir.Root().empty());
    const child::Result r = child::Run([] {
        PrepareProcess();
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
        const int fd = open("beyond", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return 11;
        return write(fd, "x", 1) == -1 && errno == EFBIG ? 0 : 12;
    });
    EXPECT_EQ(r.code, 0) << "the write ended the process: " << r.errors;
}

// Before the kit has started (the program reads its option file then) a
// signal to end ends the program at once, as a failed start; one that was
// ignored when it started stays ignored.
TEST(Process, ASignalToEndBeforeTheStartEndsAtOnceWithMinusOne) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        for (const bool ignored : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + (ignored ? ", ignored" : ""));
            const child::Result r = child::Run([sig, ignored] {
                signal(sig, ignored ? SIG_IGN : SIG_DFL);
                PrepareProcess();
                raise(sig);
                return 0;
            });
            EXPECT_EQ(r.code, ignored ? 0 : 255) << r.errors;
        }
}

// The display's connection, or any pipe, whose other end has gone: the write
// fails and the kit answers that (a lost display ends with its message).
TEST(Process, AWriteWhoseReaderHasGoneFailsInsteadOfEndingTheProcess) {
    for (const bool socket : {true, false}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        const child::Result r = child::Run([socket] {
            signal(SIGPIPE, SIG_DFL);
            PrepareProcess();
            int fds[2];
            if ((socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) : pipe2(fds, O_CLOEXEC)) != 0)
                return 10;
            close(fds[socket ? 1 : 0]);
            const int end = fds[socket ? 0 : 1];
            return write(end, "x", 1) == -1 && errno == EPIPE ? 0 : 11;
        });
        EXPECT_EQ(r.code, 0) << "the write ended the process: " << r.errors;
    }
}

// Standard error of the child: a pipe or a socket, with room or full, and a
// pipe that nobody reads. The kit's line (a message box without a window is
// one) is written whole, or dropped at once; it never waits, nor ends the
// program with SIGPIPE.
enum class Kind { kPipe, kSocket };

struct LineCase {
    const char* name;
    Kind kind;
    bool full;
    bool readerGone;
    bool arrives;
};

TEST(Process, TheKitsLineOnStandardErrorIsWrittenAtOnceOrDropped) {
    const LineCase cases[] = {
        {"pipe with room", Kind::kPipe, false, false, true},
        {"full pipe", Kind::kPipe, true, false, false},
        {"pipe that nobody reads", Kind::kPipe, false, true, false},
        {"socket with room", Kind::kSocket, false, false, true},
        {"full socket", Kind::kSocket, true, false, false},
    };
    const std::string line = "Caption: the text\n";
    // As the superuser also as another user, who may not open the pipe anew.
    const std::vector<bool> unprivileged = getuid() == 0 ? std::vector<bool>{false, true} : std::vector<bool>{false};
    for (const LineCase& c : cases) {
        for (const bool other : unprivileged) {
            SCOPED_TRACE(std::string(c.name) + (other ? ", another user" : ""));
            int fds[2];
            ASSERT_EQ(
                c.kind == Kind::kPipe ? pipe2(fds, O_CLOEXEC) : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds),
                0);
            ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
            size_t filled = 0;
            if (c.full) {
                ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
                for (const size_t step : {size_t(4096), size_t(1)}) {
                    const std::string block(step, 'f');
                    while (write(fds[1], block.data(), step) == ssize_t(step)) filled += step;
                }
                ASSERT_EQ(fcntl(fds[1], F_SETFL, 0), 0);  // the game's end waits, as a launcher leaves it
            }
            if (c.readerGone) close(fds[0]);
            const child::Result r = child::Run(
                [&] {
                    signal(SIGPIPE, SIG_DFL);
                    PrepareProcess();  // as the game starts: its one place that ignores SIGPIPE
                    if (dup2(fds[1], 2) != 2) return 10;
                    kit_test::Reset();
                    kit_test::UseHeadless(true);
                    ShowMessageBox("the text", "Caption");
                    return 0;
                },
                other, 10);
            EXPECT_EQ(r.code, 0) << "timed out or ended by a signal";
            close(fds[1]);
            if (c.readerGone) continue;
            std::string read;
            char buf[65536];
            for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) read.append(buf, size_t(n));
            close(fds[0]);
            EXPECT_EQ(read, std::string(filled, 'f') + (c.arrives ? line : ""));
        }
    }
}

// The system refuses the kit's sound thread (here an address space that holds
// no thread's stack): the start fails with its one line, which names the
// title, what failed and the system's reason. The start runs in a process of
// its own, started afresh: a forked copy of this one could reuse a stack that
// an earlier thread left behind.
TEST(Process, SoundThreadProbe) {
    const char* title = getenv("PLINOA_THREAD_PROBE");
    if (!title) GTEST_SKIP() << "started by AStartWithoutASoundThreadSaysSo only";
    support::PrepareHeadlessKit();
    SetWindowTitle(title);
    if (!loadlimits::HoldAddressSpace(1024 * 1024)) _exit(10);
    _exit(StartLibrary() == -1 ? 0 : 11);
}

TEST(Process, AStartWithoutASoundThreadSaysSo) {
    if (!loadlimits::kAddressLimitWorks) GTEST_SKIP() << loadlimits::kNoAddressLimit;
    const std::string title = support::OwnTitle() + "-limited";
    const std::string env = "PLINOA_THREAD_PROBE=" + title;
    const child::Result r = child::Run([&] {
        char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
        char filter[] = "--gtest_filter=Process.SoundThreadProbe";
        char self[] = "/proc/self/exe";
        char* const argv[] = {self, filter, nullptr};
        execve(self, argv, envp);
        return 2;
    });
    EXPECT_EQ(r.code, 0) << r.errors;
    const std::string line = title + ": the sound thread cannot start: Resource temporarily unavailable\n";
    EXPECT_NE(r.errors.find(line), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find(line), r.errors.rfind(title)) << "more than one line";
}

}  // namespace
