// The relay in front of standard error: whatever the libraries write to fd 2
// with writes that wait goes through a pipe of the kit's own, and a thread
// copies it on to the standard error the program was given. Nothing holds it,
// nothing is lost at its end, and nothing is left open after it. Each case
// swaps fd 2, so each runs in a child process whose standard error is a pipe
// that the test reads (child::Run), which is what makes the relay start.
#include "kit/error_output.h"
#include "tests/support/Child.h"
#include "tests/support/FullPipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The descriptors the process holds, but the one that lists them.
std::vector<int> OpenDescriptors() {
    std::vector<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return fds;
    for (const dirent* e; (e = readdir(dir)) != nullptr;) {
        if (e->d_name[0] == '.') continue;
        const int fd = atoi(e->d_name);
        if (fd != dirfd(dir)) fds.push_back(fd);
    }
    closedir(dir);
    return fds;
}

bool SameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A standard error that nobody reads: the libraries' writes, which wait for
// room, go into the relay's pipe and no further, the kit's own line is
// dropped, and neither the start nor the end waits.
TEST(ErrorRelay, AFullPipeThatNobodyReadsHoldsNothing) {
    FullPipe full;
    ASSERT_TRUE(full.Full());
    const child::Result r = child::Run(
        [&] {
            // Opened anew, its writes wait, as a launcher leaves them.
            const int waits = open(full.Path().c_str(), O_WRONLY | O_CLOEXEC);
            if (waits < 0 || dup2(waits, 2) != 2) return 10;
            if (!kit::StartErrorRelay()) return 11;
            // More than the relay's pipe and the full one hold together.
            const std::string block(4096, 'x');
            for (int i = 0; i < 64; ++i)
                if (write(2, block.data(), block.size()) != ssize_t(block.size())) return 12;
            kit::WriteErrorLine("the kit's own line");
            kit::EndErrorRelay();
            return SameFile(2, full.WriteEnd()) ? 0 : 13;
        },
        false, 20);
    EXPECT_EQ(r.code, 0) << (r.TimedOut() ? "held"
                                          : "10: no dup2, 11: no relay, 12: a write failed, 13: fd 2 not put back");
    EXPECT_EQ(full.Drain(), full.Filling());
}

// A thread of the child writes numbered lines to fd 2, as a library's thread
// would, before the relay ends, while it ends and after; the last line, once
// that thread has stopped, says how many it wrote. Each of them arrives once
// and whole, those that went through the relay and those that did not.
constexpr int kLinesAround = 2000;  // before the end, and after it
constexpr int kMostLines = 100000;  // about 600 KB: all fit in the pipe made 1 MB

int WriteNumberedLinesAcrossTheEnd() {
    // Room for every line however slowly the test reads: the relay drops
    // what finds no room, and that is not what this looks for.
    if (fcntl(2, F_SETPIPE_SZ, 1 << 20) < 0) return 10;
    if (!kit::StartErrorRelay()) return 11;
    std::atomic<int> written{0};
    std::atomic<bool> stop{false}, done{false};
    std::thread writer([&] {
        char line[16];
        for (int i = 0; i < kMostLines && !stop.load(); ++i) {
            const int n = snprintf(line, sizeof line, "%d\n", i);
            if (write(2, line, size_t(n)) != n) break;
            written.store(i + 1);
        }
        done.store(true);
    });
    while (written.load() < kLinesAround && !done.load()) sched_yield();
    kit::EndErrorRelay();
    const int atTheEnd = written.load();
    while (written.load() < atTheEnd + kLinesAround && !done.load()) sched_yield();
    stop.store(true);
    writer.join();
    const std::string last = "lines " + std::to_string(written.load()) + "\n";
    return write(2, last.data(), last.size()) == ssize_t(last.size()) ? 0 : 12;
}

// What is missing of the numbered lines, or what came that should not have
// (a line cut in two by another is two stray lines).
std::string Faults(const std::string& errors) {
    std::istringstream in(errors);
    std::vector<int> seen;
    int count = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("lines ", 0) == 0) {
            count = atoi(line.c_str() + 6);
            continue;
        }
        const int i = atoi(line.c_str());
        if (line.empty() || line != std::to_string(i) || i >= kMostLines) return "a stray line: " + line;
        if (size_t(i) >= seen.size()) seen.resize(size_t(i) + 1);
        if (++seen[size_t(i)] > 1) return "twice: " + line;
    }
    if (count < kLinesAround) return "no count of the lines written";
    std::string missing;
    int lost = 0;
    for (int i = 0; i < count; ++i)
        if (size_t(i) >= seen.size() || !seen[size_t(i)]) {
            if (++lost <= 5) missing += " " + std::to_string(i);
        }
    if (size_t(count) < seen.size()) return "more lines than written";
    return lost ? std::to_string(lost) + " of " + std::to_string(count) + " lines lost, among them" + missing : "";
}

// Rounds, as the end meets the writer's lines at a different moment each time.
TEST(ErrorRelay, ALineWrittenWhileTheRelayEndsArrives) {
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const child::Result r = child::Run(&WriteNumberedLinesAcrossTheEnd, false, 60);
        ASSERT_EQ(r.code, 0) << (r.TimedOut() ? "held" : "10: no 1 MB pipe, 11: no relay, 12: last line failed");
        const std::string faults = Faults(r.errors);
        ASSERT_EQ(faults, "");
    }
}

// A child the program started (a library's helper) holds fd 2, the relay's
// pipe, past the end and never closes it: the end copies on what the child
// wrote and does not wait for it.
TEST(ErrorRelay, AChildThatStillHoldsThePipeDoesNotHoldTheEnd) {
    const child::Result r = child::Run(
        [] {
            if (!kit::StartErrorRelay()) return 10;
            int ready[2];
            if (pipe2(ready, O_CLOEXEC) != 0) return 11;
            const pid_t parent = getpid();
            const pid_t holder = fork();
            if (holder < 0) return 12;
            if (holder == 0) {
                // It holds the test's pipe too, kept by the relay: it must go with its parent.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) _exit(1);
                const char line[] = "the child's line\n";
                if (write(2, line, sizeof line - 1) != ssize_t(sizeof line - 1)) _exit(1);
                if (write(ready[1], "", 1) != 1) _exit(1);
                for (;;) pause();
            }
            close(ready[1]);
            char c;
            if (read(ready[0], &c, 1) != 1) return 13;
            kit::EndErrorRelay();
            kit::WriteErrorLine("after the end");
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
            return 0;
        },
        false, 20);
    EXPECT_EQ(r.code, 0) << (r.TimedOut() ? "the end waited for the child"
                                          : "10: no relay, 11: no pipe, 12: no fork, 13: no child");
    EXPECT_EQ(r.errors, "the child's line\nafter the end\n");
}

// Starts and ends, a second start while the relay runs and a second end after
// it: every line of each round arrives, and the process holds the
// descriptors it held before, fd 2 the same file.
TEST(ErrorRelay, ManyStartsAndEndsLeaveNoDescriptorBehind) {
    constexpr int kRounds = 100;
    const child::Result r = child::Run(
        [] {
            const int given = fcntl(2, F_DUPFD_CLOEXEC, 3);
            const std::vector<int> before = OpenDescriptors();
            for (int i = 0; i < kRounds; ++i) {
                if (!kit::StartErrorRelay() || !kit::StartErrorRelay()) return 10;
                const std::string line = std::to_string(i) + "\n";
                if (write(2, line.data(), line.size()) != ssize_t(line.size())) return 11;
                kit::EndErrorRelay();
                kit::EndErrorRelay();
            }
            const std::vector<int> after = OpenDescriptors();
            if (after != before) {
                std::string open;
                for (const int fd : after) open += " " + std::to_string(fd);
                kit::WriteErrorLine("open now:" + open);
                return 12;
            }
            return SameFile(2, given) ? 0 : 13;
        },
        false, 20);
    EXPECT_EQ(r.code, 0) << (r.TimedOut() ? "held" : "10: no relay, 11: a write failed, 12: left open, 13: fd 2");
    std::string expected;
    for (int i = 0; i < kRounds; ++i) expected += std::to_string(i) + "\n";
    EXPECT_EQ(r.errors, expected);
}

// The kit's lines from a thread of their own while the relay starts and ends
// again and again; each time it has ended, files are opened, which take the
// lowest free numbers: those the end closed, the saved standard error's among
// them. None of the kit's lines may land in those files.
TEST(ErrorRelay, TheKitsLinesWhileTheRelayEndsGoNowhereElse) {
    constexpr int kRounds = 5000;
    constexpr int kFiles = 8;  // more than the relay's four descriptors
    const child::Result r = child::Run(
        [] {
            std::atomic<bool> stop{false};
            std::thread lines([&] {
                while (!stop.load()) kit::WriteErrorLine("the kit's line");
            });
            int result = 0;
            for (int i = 0; i < kRounds && result == 0; ++i) {
                if (!kit::StartErrorRelay()) result = 10;
                kit::EndErrorRelay();
                int files[kFiles];
                for (int& file : files)
                    if ((file = memfd_create("taken-after-the-end", MFD_CLOEXEC)) < 0) result = 11;
                for (int k = 0; k < 10; ++k) sched_yield();  // for a line that was on its way
                for (const int file : files) {
                    struct stat st {};
                    if (fstat(file, &st) != 0 || st.st_size != 0) result = 12;
                    close(file);
                }
            }
            stop.store(true);
            lines.join();
            return result;
        },
        false, 60);
    EXPECT_EQ(r.code, 0) << (r.TimedOut() ? "held" : "10: no relay, 11: no file, 12: a line in the file");
    std::istringstream in(r.errors);
    for (std::string line; std::getline(in, line);) ASSERT_EQ(line, "the kit's line");
}

}  // namespace
