// The real program where its standard streams lead nowhere: closed by the
// program that started it, a pipe that nobody reads, a file under a file-size
// limit of 0. What the game and the system's libraries write there never holds
// the game nor ends it: it runs and ends as it always does, and a start that
// fails ends as it does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/e2e/Harness.h"
#include "tests/e2e/Saves.h"
#include "tests/e2e/Screens.h"
#include "tests/support/FullPipe.h"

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

// Standard output goes where standard error goes.
void OutputToErrors() { dup2(2, 1); }

// What a window manager sends to the window when its close button is clicked.
bool PressCloseButton(const Xserver& x, const std::string& window) {
    xcb_connection_t* c = xcb_connect(x.Display().c_str(), nullptr);
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    };
    bool sent = false;
    if (!xcb_connection_has_error(c)) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = xcb_window_t(std::strtoul(window.c_str(), nullptr, 0));
        e.type = atom("WM_PROTOCOLS");
        e.data.data32[0] = atom("WM_DELETE_WINDOW");
        e.data.data32[1] = XCB_CURRENT_TIME;
        sent = e.type != XCB_ATOM_NONE && e.data.data32[0] != XCB_ATOM_NONE &&
               !xcb_request_check(c, xcb_send_event_checked(c, 0, e.window, XCB_EVENT_MASK_NO_EVENT,
                                                            reinterpret_cast<const char*>(&e)));
    }
    xcb_disconnect(c);
    return sent;
}

// One game from its start to its close button, with standard error to
// errors: it shows its window and draws its frames, and ends with 0.
void RunToTheCloseButton(const Xserver& x, const std::string& folder, const std::string& errors, User user = {}) {
    Game game(x, folder, errors, user);
    ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle));
    ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs)) << "the game is held";
    ASSERT_TRUE(game.WaitPictures(3, kSlowMs)) << "the frames stopped";
    ASSERT_TRUE(PressCloseButton(x, game.Window()));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << "the game waits on its standard error";
}

// A session without Wayland, as a bare X session, ssh or CI has.
const std::vector<std::string> kNoWayland = {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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

    FullPipe full;
    ASSERT_TRUE(full.Full());
    {
        Game game(x_, folder_, full.Path(), user);
        ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle));
        ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
        ASSERT_TRUE(game.Signal(SIGTERM));
        EXPECT_EQ(game.WaitExit(kSlowMs), 0) << "the game waits on its standard error";
    }
    EXPECT_EQ(full.Drain(), full.Filling()) << "the pipe took more than it had room for";
    ASSERT_EQ(chmod((folder_ + "/SaveData").c_str(), 0755), 0);
    ExpectEarlierSaves();
}

// Without Wayland, SDL would go on from X11 to the Wayland library, which
// writes that it has no runtime folder, once for each of the kit's tries. The
// start that fails ends at once, its line dropped.
TEST_F(Outputs, WithoutWaylandAStartOnADisplayThatIsNotThereEndsIntoAFullPipe) {
    if (!OwnNetwork()) GTEST_SKIP() << "another copy of the game elsewhere could end the start";
    FullPipe full;
    ASSERT_TRUE(full.Full());
    SetProgramEnvironment(
        With(kNoWayland, {"DISPLAY=" + support::MissingDisplay(), "SDL_AUDIODRIVER", "SDL_VIDEODRIVER"}));
    SetProgramSetup(&OutputToErrors);
    {
        Game game(x_, folder_, full.Path());
        EXPECT_EQ(game.WaitExit(kSlowMs), 255) << "the start waits on its standard error";
    }
    EXPECT_EQ(full.Drain(), full.Filling()) << "the pipe took more than it had room for";
}

// With the machine's own sound and no card (a configuration of the sound
// library that names one that is not there, and no sound server), the sound
// library says so on standard error as the game starts: in a file as it
// always has, and into a full pipe without holding the game, which draws its
// frames and ends with 0 on its window's close button.
TEST_F(Outputs, TheSoundLibrarysLinesWithoutACardHoldNothingUp) {
    const std::string config = folder_ + "/no-card.conf";
    std::ofstream(config) << "pcm.!default { type hw card \"PlinoaHasNoSuchCard\" }\n"
                             "ctl.!default { type hw card \"PlinoaHasNoSuchCard\" }\n";
    SetProgramEnvironment(With(kNoWayland, {"SDL_AUDIODRIVER", "ALSA_CONFIG_PATH=" + config,
                                            "PULSE_SERVER=unix:" + folder_ + "/no-sound-server"}));
    const std::string errors = folder_ + "/stderr.txt";
    {
        Game game(x_, folder_, errors);
        ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle)) << ReadAll(errors);
        ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
        ASSERT_TRUE(PressCloseButton(x_, game.Window()));
        EXPECT_EQ(game.WaitExit(kSlowMs), 0);
    }
    EXPECT_EQ(ReadAll(errors).compare(0, 9, "ALSA lib "), 0) << ReadAll(errors);
    EXPECT_NE(ReadAll(errors).find("PlinoaHasNoSuchCard"), std::string::npos) << ReadAll(errors);

    FullPipe full;
    ASSERT_TRUE(full.Full());
    SetProgramSetup(&OutputToErrors);
    ASSERT_NO_FATAL_FAILURE(RunToTheCloseButton(x_, folder_, full.Path()));
    EXPECT_EQ(full.Drain(), full.Filling()) << "the pipe took more than it had room for";
}

// Lines that libraries under the kit write at the start with writes that wait
// for room, each made certain by a setting of the library's own: the GL
// library's, where the cache folder exists but the player cannot write it or
// where its drivers are not found, and the font configuration's, broken.
struct LibraryLine {
    const char* name;
    // The program's environment, given the game's folder, which it may fill.
    std::vector<std::string> (*environment)(const std::string& folder);
    // What the library writes, given the game's folder.
    std::string (*line)(const std::string& folder);
};

void PrintTo(const LibraryLine& c, std::ostream* os) { *os << c.name; }

const LibraryLine kLibraryLines[] = {
    {"GLShaderCache",
     [](const std::string& folder) {
         const std::string cache = folder + "/cache";
         mkdir(cache.c_str(), 0555);
         chmod(cache.c_str(), 0555);
         return std::vector<std::string>{"XDG_CACHE_HOME=" + cache, "MESA_SHADER_CACHE_DIR",
                                         "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"};
     },
     [](const std::string& folder) { return "Failed to create " + folder + "/cache/"; }},
    {"GLDriversNotFound",
     [](const std::string& folder) {
         const std::string drivers = folder + "/no-drivers";
         mkdir(drivers.c_str(), 0755);
         return std::vector<std::string>{"LIBGL_DRIVERS_PATH=" + drivers, "LIBGL_DEBUG"};
     },
     [](const std::string&) { return std::string("libGL error: "); }},
    {"BrokenFontConfiguration",
     [](const std::string& folder) {
         const std::string config = folder + "/fonts.conf";
         std::ofstream(config) << "<fontconfig";
         return std::vector<std::string>{"FONTCONFIG_FILE=" + config, "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"};
     },
     [](const std::string&) { return std::string("Fontconfig error: "); }},
};

class LibraryLines : public Outputs, public ::testing::WithParamInterface<LibraryLine> {};

// The line reaches a file and a pipe with room as it always has, and a full
// pipe without holding the game, which draws its frames and ends with 0 on its
// window's close button. As the player, so that the cache folder is not his.
TEST_P(LibraryLines, HoldNothingUp) {
    const User user = Unprivileged();
    ASSERT_TRUE(GiveTo(user, folder_));
    SetProgramEnvironment(With(kNoWayland, GetParam().environment(folder_)));
    const std::string line = GetParam().line(folder_);
    if (Can(user, folder_ + "/cache/", O_WRONLY)) GTEST_SKIP() << "a folder of mode 555 stays writable to this user";
    const std::string errors = folder_ + "/stderr.txt";
    ASSERT_NO_FATAL_FAILURE(RunToTheCloseButton(x_, folder_, errors, user)) << ReadAll(errors);
    EXPECT_NE(ReadAll(errors).find(line), std::string::npos) << ReadAll(errors);

    SetProgramSetup(&OutputToErrors);
    {
        FullPipe room(false);
        ASSERT_NO_FATAL_FAILURE(RunToTheCloseButton(x_, folder_, room.Path(), user));
        const std::string read = room.Drain();
        EXPECT_NE(read.find(line), std::string::npos) << read;
    }

    FullPipe full;
    ASSERT_TRUE(full.Full());
    ASSERT_NO_FATAL_FAILURE(RunToTheCloseButton(x_, folder_, full.Path(), user));
    EXPECT_EQ(full.Drain(), full.Filling()) << "the pipe took more than it had room for";
}

INSTANTIATE_TEST_SUITE_P(Each, LibraryLines, ::testing::ValuesIn(kLibraryLines),
                         [](const ::testing::TestParamInfo<LibraryLine>& info) {
                             return std::string(info.param.name);
                         });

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
