// The real program ended by something other than its player: a desktop's
// logout (TERM), a terminal's Ctrl+C (INT) or its closing (HUP), and a window
// destroyed by another X client, end it as its window's close button does,
// the high-score file saved.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/SaveData.h"
#include "kit/kit.h"
#include "tests/e2e/Harness.h"
#include "tests/e2e/Saves.h"
#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// Window titles as the X server holds them, in UTF-8.
const std::string kGameTitle = u8"★プリノア★　Ver_1.52", kLoadCaption = u8"ロードエラー";
const std::string kSaveBoxLine = u8"セーブエラー: セーブデータが開けません。";
const std::string kLostDisplayLine = u8"★プリノア★　Ver_1.52: the connection to the display was lost";

int Since(Clock::time_point t) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The game-over screen with the first character's face, after the play scene.
bool GameOverShown(const Screen& s) {
    return Near(s.At(600, 18), kTitleBar, 3) && Near(s.At(26 + 80, 96 + 40), kFace0, 3) && !PlayShown(s);
}

HiScoreRecord RecordOf(const std::string& bytes) {
    HiScoreRecord r;
    std::memset(&r, 0xA5, sizeof r);
    if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}
std::string NameOf(const HiScoreRecord& r, int table, int row) { return std::string(r.names[table][row], 10); }

class EndedFromOutside : public GameFolderTest {
protected:
    EndedFromOutside() : GameFolderTest("ended-from-outside") {}

    std::string Save(const char* name) const { return folder_ + "/SaveData/" + name; }
    std::string Errors() const { return folder_ + "/stderr.txt"; }
    std::vector<std::string> SaveFolder() const { return SaveFolderNames(folder_); }
    void WriteEarlierSaves() { earlier_.Write(folder_); }
    void ExpectEarlierSaves() {
        ASSERT_EQ(chmod(Save("HiScore.dat").c_str(), 0600), 0);  // readable to this test as its own user
        earlier_.Expect(folder_);
    }

    // The program's window of its title, as the X server names it.
    std::string GameWindow(Game& game) { return game.WaitWindowTitled(kGameTitle, kSlowMs); }
    // To the program that shows the window, as a logout or a terminal sends it.
    bool Send(const std::string& window, int sig) {
        std::string out;
        if (Xdo(x_, {"getwindowpid", window}, &out) != 0) return false;
        const pid_t pid = pid_t(std::atoi(out.c_str()));
        return pid > 0 && kill(pid, sig) == 0;
    }
    bool Destroy(const std::string& window) { return Xdo(x_, {"windowclose", window}) == 0; }

    const EarlierSaves earlier_;
};

class Signals : public EndedFromOutside, public ::testing::WithParamInterface<int> {};

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
    return info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup";
}

// A first start: the records, reset in memory, reach the file only at the end.
TEST_P(Signals, OnTheLogoEndWithZeroAndTheResetRecordsSaved) {
    Game game(x_, folder_, Errors());
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
    ASSERT_TRUE(Send(GameWindow(game), GetParam()));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(Errors());

    const std::string file = ReadAll(Save("HiScore.dat"));
    ASSERT_EQ(file.size(), sizeof(HiScoreRecord)) << "the high-score file was not written";
    const HiScoreRecord r = RecordOf(file);
    for (int table = 0; table < 3; ++table)
        for (int row = 0; row < kRankRows; ++row) EXPECT_EQ(NameOf(r, table, row), "NO-NAME   ") << table << row;
    for (int row = 0; row < kRankRows; ++row) {
        EXPECT_EQ(r.endlessScore[row], 0);
        EXPECT_EQ(r.endlessFrames[row], 0);
        EXPECT_EQ(r.survivalWins[row], 0);
    }
    // As the close button ends it: the bindings are saved only by a quit.
    EXPECT_FALSE(std::ifstream(Save("keyData.dat")).good());
}

// The game's result is ranked when its end is confirmed; the name is not
// typed yet, and only the end of the program writes the file.
TEST_P(Signals, AfterAFinishedGameEndWithZeroAndThatGamesRecordSaved) {
    Game game(x_, folder_, Errors());
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(ReachMenu(game)) << "the menu's top page";
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerPlates, 0), TopPage(0), kSlowMs));
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerRulesPlates, 0), Page(kOnePlayerPlates, 0), kSlowMs));
    ASSERT_TRUE(game.PressUntil("z", Page(kOnePlayerRulesPlates, 4), Page(kOnePlayerRulesPlates, 0)));
    ASSERT_TRUE(game.PressUntil("z", CharaSelectShown, Page(kOnePlayerRulesPlates, 4), kSlowMs));
    ASSERT_TRUE(game.PressUntil("z", PlayShown, CharaSelectShown, kSlowMs)) << "the endless game";
    const auto played = Clock::now();
    ASSERT_TRUE(PlayUntilLost(game, 180000)) << "the endless game did not end";
    const int playedMs = Since(played);
    ASSERT_TRUE(game.PressUntil("space", GameOverShown, PlayShown, kSlowMs)) << "the game-over screen";
    EXPECT_FALSE(std::ifstream(Save("HiScore.dat")).good()) << "written before the end";

    ASSERT_TRUE(Send(GameWindow(game), GetParam()));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(Errors());

    const std::string file = ReadAll(Save("HiScore.dat"));
    ASSERT_EQ(file.size(), sizeof(HiScoreRecord)) << "the high-score file was not written";
    const HiScoreRecord r = RecordOf(file);
    EXPECT_EQ(r.lastRank, 1);
    // The game's play time in frames: at most 60 a second of the time it was
    // watched, and over a second, as no stack rises to the top and drains the
    // hit points sooner.
    EXPECT_GT(r.endlessFrames[0], 60);
    EXPECT_LE(r.endlessFrames[0], playedMs * 60 / 1000 + 60);
    EXPECT_GE(r.endlessScore[0], 0);
    EXPECT_EQ(NameOf(r, 0, 0), "NO-NAME   ");
    for (int row = 1; row < kRankRows; ++row) {
        EXPECT_EQ(r.endlessScore[row], 0) << row;
        EXPECT_EQ(r.endlessFrames[row], 0) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Signals, ::testing::Values(SIGTERM, SIGINT, SIGHUP), SignalName);

// The box that says the high-score file cannot be read waits for the player;
// a signal closes it, the game ends at its next frame and leaves the file,
// which it could not read, as it was.
TEST_F(EndedFromOutside, ASignalClosesAnOpenMessageBox) {
    const User user = Unprivileged();
    WriteEarlierSaves();
    ASSERT_EQ(chmod(Save("HiScore.dat").c_str(), 0), 0);
    ASSERT_TRUE(GiveTo(user, folder_));
    if (Can(user, Save("HiScore.dat"), O_RDONLY)) GTEST_SKIP() << "a file of mode 000 stays readable to this user";

    Game game(x_, folder_, Errors(), user);
    const std::string box = game.WaitWindowTitled(kLoadCaption, kSlowMs);
    ASSERT_FALSE(box.empty()) << ReadAll(Errors());
    ASSERT_TRUE(Send(box, SIGTERM));
    EXPECT_TRUE(game.WaitWindowGone(kLoadCaption, kSlowMs));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(Errors());
    struct stat st {};
    ASSERT_EQ(stat(Save("HiScore.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
    ExpectEarlierSaves();
}

// Another program that closes the box (a task bar, xdotool) dismisses it for
// the player: the game goes on to its logo and ends as usual, the file as it was.
TEST_F(EndedFromOutside, AMessageBoxDestroyedByAnotherProgramCountsAsDismissed) {
    const User user = Unprivileged();
    WriteEarlierSaves();
    ASSERT_EQ(chmod(Save("HiScore.dat").c_str(), 0), 0);
    ASSERT_TRUE(GiveTo(user, folder_));
    if (Can(user, Save("HiScore.dat"), O_RDONLY)) GTEST_SKIP() << "a file of mode 000 stays readable to this user";

    Game game(x_, folder_, Errors(), user);
    const std::string box = game.WaitWindowTitled(kLoadCaption, kSlowMs);
    ASSERT_FALSE(box.empty()) << ReadAll(Errors());
    ASSERT_TRUE(Destroy(box));
    EXPECT_TRUE(game.WaitWindowGone(kLoadCaption, kSlowMs));
    ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle)) << ReadAll(Errors());
    EXPECT_TRUE(game.WaitFor(ShowsLogo, kSlowMs)) << "no logo after the box";
    ASSERT_TRUE(game.Tap("Escape"));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(Errors());
    struct stat st {};
    ASSERT_EQ(stat(Save("HiScore.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
    ASSERT_EQ(chmod(Save("HiScore.dat").c_str(), 0600), 0);  // readable to this test as its own user
    EXPECT_EQ(ReadAll(Save("HiScore.dat")), earlier_.hiScore);
}

// A logout with a save folder the game cannot write to: the box that would
// say so has nobody to close it; its line goes to standard error instead.
TEST_F(EndedFromOutside, NoBoxHoldsTheEndAfterASignal) {
    const User user = Unprivileged();
    WriteEarlierSaves();
    ASSERT_TRUE(GiveTo(user, folder_));
    ASSERT_EQ(chmod((folder_ + "/SaveData").c_str(), 0555), 0);
    ASSERT_EQ(chmod(Save("HiScore.dat").c_str(), 0444), 0);
    if (Can(user, Save("HiScore.dat"), O_WRONLY)) GTEST_SKIP() << "a file of mode 444 stays writable to this user";

    Game game(x_, folder_, Errors(), user);
    ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle));
    ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
    ASSERT_TRUE(Send(GameWindow(game), SIGTERM));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(Errors());
    EXPECT_NE(ReadAll(Errors()).find(kSaveBoxLine), std::string::npos) << ReadAll(Errors());
    ASSERT_EQ(chmod((folder_ + "/SaveData").c_str(), 0755), 0);
    ExpectEarlierSaves();
}

// Destroyed on the logo of a first start, and under the box that waits for
// the player; each on a server of its own. The game ends as its close button
// ends it: exit code 0, the high-score file saved unless it could not be read
// and nothing changed, the key bindings not (only a quit saves them).
class DestroyedWindow : public EndedFromOutside, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyedWindow, EndsAsItsCloseButtonDoes) {
    const bool underBox = GetParam();
    const User user = underBox ? Unprivileged() : User{};
    if (underBox) {
        WriteEarlierSaves();
        ASSERT_EQ(chmod(Save("HiScore.dat").c_str(), 0), 0);
        ASSERT_TRUE(GiveTo(user, folder_));
        if (Can(user, Save("HiScore.dat"), O_RDONLY)) GTEST_SKIP() << "a file of mode 000 stays readable to this user";
    }
    Game game(x_, folder_, Errors(), user);
    std::string box;
    if (underBox) {
        box = game.WaitWindowTitled(kLoadCaption, kSlowMs);
        ASSERT_FALSE(box.empty()) << ReadAll(Errors());
    } else {
        ASSERT_TRUE(game.WaitWindow());
        ASSERT_TRUE(game.WaitFor(ShowsLogo, kSlowMs));
    }
    ASSERT_TRUE(Destroy(GameWindow(game)));
    if (underBox) {
        // The box is a window of its own, still there for the player.
        EXPECT_TRUE(game.WaitWindowGone(kGameTitle, kSlowMs));
        EXPECT_EQ(game.WaitExit(2000), -1000) << "ended under the box: " << ReadAll(Errors());
        EXPECT_TRUE(game.ShowsWindowTitled(kLoadCaption));
        ASSERT_TRUE(game.Tap("Return", box));
    }
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(Errors());
    const std::string errors = ReadAll(Errors());
    EXPECT_EQ(errors.find(kLostDisplayLine), std::string::npos) << errors;
    EXPECT_EQ(errors.find("terminate"), std::string::npos) << errors;
    if (underBox) {
        struct stat st {};
        ASSERT_EQ(stat(Save("HiScore.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0u);
        ExpectEarlierSaves();
        EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"HiScore.dat", "OptionData.dat", "keyData.dat"}));
    } else {
        // A first start: the records, reset in memory, reach the file at the end.
        EXPECT_EQ(ReadAll(Save("HiScore.dat")), ErasedTables(0));
        EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"HiScore.dat", "OptionData.dat"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Where, DestroyedWindow, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "UnderTheBox" : "OnTheLogo");
});

// Records erased on the options page reach the high-score file at the end of
// the program, which a window destroyed by another program still is.
TEST_F(EndedFromOutside, AWindowDestroyedAfterAnEraseLeavesTheErasedTablesSaved) {
    WriteEarlierSaves();
    Game game(x_, folder_, Errors());
    ASSERT_TRUE(game.WaitWindow());
    ASSERT_TRUE(ReachMenu(game)) << "the menu's top page";
    ASSERT_TRUE(GoToRow(game, kTopPlates, 2));
    ASSERT_TRUE(game.PressUntil("z", OptionsPage(0), TopPage(2), kSlowMs));
    ASSERT_TRUE(EraseEveryRecord(game)) << "the erase on the options page";
    ASSERT_EQ(ReadAll(Save("HiScore.dat")), earlier_.hiScore) << "written before the end";

    ASSERT_TRUE(Destroy(GameWindow(game)));
    EXPECT_EQ(game.WaitExit(kSlowMs), 0) << ReadAll(Errors());
    const std::string errors = ReadAll(Errors());
    EXPECT_EQ(errors.find(kLostDisplayLine), std::string::npos) << errors;
    EXPECT_EQ(ReadAll(Save("HiScore.dat")), ErasedTables(RecordOf(earlier_.hiScore).lastRank));
    // The erase wrote the options with the lowest COM level; only a quit saves the bindings.
    EXPECT_EQ(ReadAll(Save("OptionData.dat")), "0 1 9 " + std::to_string(OptionCheck(9)) + " \r\n");
    EXPECT_EQ(ReadAll(Save("keyData.dat")), earlier_.keys);
}

}  // namespace
