// The real program where its standard streams lead nowhere: closed by the
// program that started it, a pipe that nobody reads, a file under a file-size
// limit of 0. What the game and the system's libraries write there never holds
// the game nor ends it: it runs and ends as it always does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/e2e/Harness.h"
#include "tests/e2e/Saves.h"
#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;

const std::string kGameTitle = u8"★プリノア★　Ver_1.52", kSaveCaption = u8"セーブエラー";

class Outputs : public GameFolderTest {
protected:
    Outputs() : GameFolderTest("outputs") {}

    std::string Save(const char* name) const { return folder_ + "/SaveData/" + name; }
    void ExpectEarlierSaves() {
        earlier_.Expect(folder_);
        EXPECT_EQ(SaveFolderNames(folder_), (std::vector<std::string>{"HiScore.dat", "OptionData.dat", "keyData.dat"}));
    }

    const EarlierSaves earlier_;
};

enum class Ending { kEsc, kTerm, kDisplayGone };

struct ClosedCase {
    const char* name;
    bool audioDevice;  // SDL's dummy driver; else SDL is left to find none
    Ending ending;
    int code;
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedOutputs : public Outputs, public ::testing::WithParamInterface<ClosedCase> {};

// Closed, descriptors 1 and 2 would be the next files or sockets the game
// opens: the display's connection among them, which a line on standard error
// would break. Without an audio device the sound library writes its lines
// there as the game starts.
TEST_P(ClosedOutputs, TheGameShowsItsFramesAndEndsAsItDoes) {
    const ClosedCase& c = GetParam();
    if (!c.audioDevice) SetProgramEnvironment({"SDL_AUDIODRIVER"});
    SetProgramSetup([] {
        close(1);
        close(2);
    });
    Game game(x_, folder_);
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
    ASSERT_TRUE(game.WaitPictures(3, kSlowMs)) << "the frames stopped";
    switch (c.ending) {
    case Ending::kEsc: EXPECT_EQ(Quit(game), c.code); break;
    case Ending::kTerm:
        ASSERT_TRUE(game.Signal(SIGTERM));
        EXPECT_EQ(game.WaitExit(kSlowMs), c.code);
        break;
    case Ending::kDisplayGone:
        x_.Stop();
        EXPECT_EQ(game.WaitExit(kSlowMs), c.code);
        break;
    }
    if (c.ending != Ending::kDisplayGone) {
        EXPECT_EQ(ReadAll(Save("HiScore.dat")).size(), 576u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, ClosedOutputs,
    ::testing::Values(ClosedCase{"EscWithADevice", true, Ending::kEsc, 0},
                      ClosedCase{"EscWithoutOne", false, Ending::kEsc, 0},
                      ClosedCase{"TermWithADevice", true, Ending::kTerm, 0},
                      ClosedCase{"TermWithoutOne", false, Ending::kTerm, 0},
                      ClosedCase{"DisplayGoneWithADevice", true, Ending::kDisplayGone, kDisplayLostExitCode},
                      ClosedCase{"DisplayGoneWithoutOne", false, Ending::kDisplayGone, kDisplayLostExitCode}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

// A launcher that takes standard error but never reads it: the pipe is full.
// A logout with a save folder the game cannot write to has the game write
// the box's line instead of showing the box; the line is dropped, not waited
// on, and the game ends as it would have.
TEST_F(Outputs, AFullPipeThatNobodyReadsHoldsNothingUp) {
    const User user = Unprivileged();
    earlier_.Write(folder_);
    ASSERT_TRUE(GiveTo(user, folder_));
    ASSERT_EQ(chmod((folder_ + "/SaveData").c_str(), 0555), 0);
    ASSERT_EQ(chmod(Save("HiScore.dat").c_str(), 0444), 0);
    if (Can(user, Save("HiScore.dat"), O_WRONLY)) GTEST_SKIP() << "a file of mode 444 stays writable to this user";

    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    size_t filled = 0;
    for (const size_t step : {size_t(4096), size_t(1)}) {
        const std::string block(step, 'f');
        while (write(fds[1], block.data(), step) == ssize_t(step)) filled += step;
    }
    ASSERT_EQ(errno, EAGAIN);
    ASSERT_GT(filled, 0u);
    {
        // The game's standard error: the pipe opened anew, which waits for room.
        Game game(x_, folder_, "/proc/self/fd/" + std::to_string(fds[1]), user);
        ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle));
        ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
        ASSERT_TRUE(game.Signal(SIGTERM));
        EXPECT_EQ(game.WaitExit(kSlowMs), 0) << "the game waits on its standard error";
    }
    std::string read;
    char buf[65536];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) read.append(buf, size_t(n));
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(read, std::string(filled, 'f')) << "the pipe took more than it had room for";
    ASSERT_EQ(chmod((folder_ + "/SaveData").c_str(), 0755), 0);
    ExpectEarlierSaves();
}

// Under `ulimit -f 0` with standard error to a file, every write to a file
// fails: the sound library's lines at the start (no audio device), and the
// saves at the end, which fail as on a full disk: the box says so, and the
// files stay as they were.
TEST_F(Outputs, UnderAFileSizeLimitOfZeroTheGameRunsAndItsSavesFail) {
    earlier_.Write(folder_);
    SetProgramEnvironment({"SDL_AUDIODRIVER"});
    SetProgramSetup([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
    });
    const std::string errors = folder_ + "/stderr.txt";
    Game game(x_, folder_, errors);
    ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle)) << ReadAll(errors);
    ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
    ASSERT_TRUE(game.Tap("Escape"));
    const std::string box = game.WaitWindowTitled(kSaveCaption, kSlowMs);
    ASSERT_FALSE(box.empty()) << "no box said that the save failed";
    ASSERT_TRUE(game.Tap("Return", box));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0);
    EXPECT_EQ(ReadAll(errors), "");
    ExpectEarlierSaves();
}

}  // namespace
