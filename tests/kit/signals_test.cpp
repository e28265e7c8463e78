// TERM, INT and HUP ask the game to end as its close button does: the next
// PumpMessages reports the window closed. Each case runs in a child process,
// so a signal that nobody catches shows as that child's death, not this one's.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Exit codes of the children.
constexpr int kStartFailed = 20, kOpenBeforeSignal = 21, kClosedAfterSignal = 22, kOpenAfterSignal = 23;

// In a child: a headless kit, one pump, then the signal, then two pumps.
int PumpsAroundASignal(int sig, bool ignoredBefore) {
    if (ignoredBefore) signal(sig, SIG_IGN);
    if (!support::StartHeadlessKit()) return kStartFailed;
    if (PumpMessages() != 0) return kOpenBeforeSignal;
    raise(sig);
    const int first = PumpMessages(), second = PumpMessages();
    EndLibrary();
    if (first == -1 && second == -1) return kClosedAfterSignal;
    if (first == 0 && second == 0) return kOpenAfterSignal;
    return 30;
}

std::string Outcome(int sig, bool ignoredBefore) {
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) _exit(PumpsAroundASignal(sig, ignoredBefore));
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "lost";
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

TEST(EndSignals, EachClosesTheWindowAtTheNextPumpAndItStaysClosed) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        EXPECT_EQ(Outcome(sig, false), "exit " + std::to_string(kClosedAfterSignal));
    }
}

// As a shell starts a program in the background, or nohup: the program is
// not to be ended by that signal.
TEST(EndSignals, OneIgnoredWhenTheKitStartsStaysIgnored) {
    for (int sig : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        EXPECT_EQ(Outcome(sig, true), "exit " + std::to_string(kOpenAfterSignal));
    }
}

volatile sig_atomic_t g_ownHandlerRan = 0;
void OwnHandler(int) { g_ownHandlerRan = 1; }

// What the process had before the kit is back once the kit has ended; while
// it runs, the kit's own takes the signal.
TEST(EndSignals, TheHandlerFromBeforeTheKitComesBackAtItsEnd) {
    struct sigaction own {
    }, before{};
    own.sa_handler = &OwnHandler;
    sigemptyset(&own.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &own, &before), 0);

    ASSERT_TRUE(support::StartHeadlessKit());
    raise(SIGTERM);
    EXPECT_EQ(g_ownHandlerRan, 0);
    EXPECT_EQ(PumpMessages(), -1);
    support::EndHeadlessKit();

    raise(SIGTERM);
    EXPECT_EQ(g_ownHandlerRan, 1);
    sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
