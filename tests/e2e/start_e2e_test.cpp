// The real program's start where it cannot be had: no display, a display the
// game cannot draw on, another copy running, a display that never answers.
// Each ends the program with -1 and leaves the save folder as it was; a start
// that fails says why in one line on standard error.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Harness.h"
#include "tests/e2e/Saves.h"
#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;

const std::string kGameTitle = u8"★プリノア★　Ver_1.52";
constexpr int kRefused = 255;  // -1 as the system gives it

// Every file of the save folder with its bytes.
std::string SaveFolderNow(const std::string& folder) {
    std::string all;
    for (const std::string& n : SaveFolderNames(folder)) all += n + "=" + ReadAll(folder + "/SaveData/" + n) + "\n";
    return all;
}

// The lines of a text that begin with the game's title.
std::vector<std::string> GameLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, kGameTitle.size(), kGameTitle) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

class Start : public GameFolderTest {
protected:
    Start() : GameFolderTest("start") {}
    void SetUp() override {
        GameFolderTest::SetUp();
        if (HasFatalFailure()) return;
        // A start that fails leaves them alone.
        EarlierSaves().Write(folder_);
        before_ = SaveFolderNow(folder_);
    }
    std::string Errors() const { return folder_ + "/stderr.txt"; }

    std::string before_;
};

enum class Cause { kNoDisplay, kMissingDisplay, kEightBitDisplay, kAnotherCopy };

struct FailedCase {
    const char* name;
    Cause cause;
    std::string line;            // the start's line on standard error, "{}" for the display's name
    bool systemsReason = false;  // the line goes on with the system's reason
};

void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }

class FailedStarts : public Start, public ::testing::WithParamInterface<FailedCase> {};

// Where this test process has no network namespace of its own, a copy of the
// game elsewhere on the machine would refuse the start for a reason of its own.
constexpr const char* kSharedNetwork = "another copy of the game elsewhere could refuse the start";

TEST_P(FailedStarts, EndWithMinusOneAndOneLineSayingWhy) {
    if (!OwnNetwork()) GTEST_SKIP() << kSharedNetwork;
    const FailedCase& c = GetParam();
    std::unique_ptr<Xserver> eightBits;
    std::unique_ptr<Game> first;
    std::string display;
    switch (c.cause) {
    case Cause::kNoDisplay: SetProgramEnvironment({"DISPLAY", "WAYLAND_DISPLAY"}); break;
    case Cause::kMissingDisplay:
        // Without Wayland: nothing else speaks of it.
        display = support::MissingDisplay();
        SetProgramEnvironment({"DISPLAY=" + display, "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"});
        break;
    case Cause::kEightBitDisplay:
        eightBits = std::make_unique<Xserver>(640, 480, false, 8);
        ASSERT_TRUE(eightBits->Ok()) << "Xvfb of depth 8 did not start";
        break;
    case Cause::kAnotherCopy:
        first = std::make_unique<Game>(x_, folder_);
        ASSERT_TRUE(first->WaitWindow());
        ASSERT_TRUE(first->WaitFor(ShowsLogo, kSlowMs));
        before_ = SaveFolderNow(folder_);
        break;
    }
    {
        Game game(eightBits ? *eightBits : x_, folder_, Errors());
        EXPECT_EQ(game.WaitExit(kSlowMs), kRefused) << ReadAll(Errors());
    }
    const std::string errors = ReadAll(Errors());
    std::string line = kGameTitle + ": " + c.line;
    if (line.find("{}") != std::string::npos) line.replace(line.find("{}"), 2, display);
    const std::vector<std::string> lines = GameLines(errors);
    if (!c.systemsReason) {
        EXPECT_EQ(lines, std::vector<std::string>{line}) << errors;
    } else {
        EXPECT_EQ(lines.size(), 1u) << errors;
        EXPECT_TRUE(!lines.empty() && lines[0].size() > line.size() && lines[0].compare(0, line.size(), line) == 0)
            << "not \"" << line << "<reason>\": " << errors;
    }
    if (c.cause == Cause::kMissingDisplay) {
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "more than the game's line: " << errors;
    }
    EXPECT_EQ(SaveFolderNow(folder_), before_);
    if (first) {
        EXPECT_EQ(Quit(*first), 0) << "the first copy goes on";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, FailedStarts,
    ::testing::Values(FailedCase{"NoDisplay", Cause::kNoDisplay,
                                 "no display to show the window on: DISPLAY is not set"},
                      FailedCase{"DisplayThatIsNotThereWithoutWayland", Cause::kMissingDisplay,
                                 "no display to show the window on: the display {} cannot be opened: ", true},
                      FailedCase{"EightBitDisplay", Cause::kEightBitDisplay,
                                 "the window cannot be drawn on: Couldn't find matching render driver"},
                      FailedCase{"AnotherCopy", Cause::kAnotherCopy, "another copy is already running"}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

// A display that takes the connection and never answers: the X library waits
// for its reply for good. A logout, Ctrl+C or a closed terminal still ends
// the start at once.
class HungDisplay : public Start, public ::testing::WithParamInterface<int> {
protected:
    // Listens as the X server of a free display number would, on the abstract
    // socket that the X library tries first.
    bool Listen() {
        for (int n = 900 + int(getpid() % 97); n < 2000; ++n) {
            listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (listener_ < 0) return false;
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(addr.sun_path + 1, name.data(), name.size());
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), length) == 0 && listen(listener_, 4) == 0) {
                display_ = ":" + std::to_string(n);
                return true;
            }
            close(listener_);
            listener_ = -1;
        }
        return false;
    }
    // Until the game has connected, the connection taken and never answered.
    bool Connected() {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, kSlowMs) != 1) return false;
        connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return connection_ >= 0;
    }
    void TearDown() override {
        if (connection_ >= 0) close(connection_);
        if (listener_ >= 0) close(listener_);
        Start::TearDown();
    }

    int listener_ = -1, connection_ = -1;
    std::string display_;
};

TEST_P(HungDisplay, ASignalEndsTheStartAtOnceWithMinusOne) {
    if (!OwnNetwork()) GTEST_SKIP() << kSharedNetwork;
    ASSERT_TRUE(Listen());
    SetProgramEnvironment({"DISPLAY=" + display_, "WAYLAND_DISPLAY"});
    Game game(x_, folder_, Errors());
    ASSERT_TRUE(Connected()) << "the game did not connect to the display";
    EXPECT_EQ(game.WaitExit(1000), -1000) << "the start did not wait for the display";
    ASSERT_TRUE(game.Signal(GetParam()));
    EXPECT_EQ(game.WaitExit(kSlowMs), kRefused) << ReadAll(Errors());
    EXPECT_EQ(SaveFolderNow(folder_), before_);
}

INSTANTIATE_TEST_SUITE_P(Each, HungDisplay, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

}  // namespace
