// A process that leaves through exit() while the kit runs (a library that gives
// up, as Xlib does when the display goes away) ends with its own exit code.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(KitExit, ExitWhileTheKitRunsIsAnOrdinaryExit) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!support::StartHeadlessKit()) _exit(20);
        SetSoundLoadType(0);
        exit(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// The same with the real window, on an audio device and on none (then the
// kit's own thread takes the mix in real time): Xlib gives up so on an X
// error that nobody handles.
TEST(Window, ExitWhileTheWindowAndTheSoundRunIsAnOrdinaryExit) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
    for (const char* audio : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(audio);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("SDL_AUDIODRIVER", audio, 1);
            kit_test::Reset();
            SetWindowTitle(support::OwnTitle().c_str());
            if (StartLibrary() != 0) _exit(20);
            PumpMessages();
            PresentFrame();
            exit(7);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 7);
    }
}

}  // namespace
