// The start-up, headless: the window mode and the options it takes from the
// save files. The option file is read before the kit starts only when the
// high-score file exists; without that file the records start afresh, which
// rewrites the option file with a fresh start's options, and those are read
// after the start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/SaveData.h"
#include "kit/kit_test.h"
#include "program/StartUp.h"
#include "tests/support/TempFolder.h"

namespace {

std::string Options(int fullscreen, int showFps, int level) {
    return std::to_string(fullscreen) + " " + std::to_string(showFps) + " " + std::to_string(level) + " " +
           std::to_string(OptionCheck(level)) + " \r\n";
}

constexpr const char* kNone = nullptr;

struct StartCase {
    const char* what;
    bool hiScoreFile;
    const char* optionFile;  // kNone: no file
    bool optionFileReadOnly;
    std::vector<int> windowModes;  // the arguments of ChangeWindowMode in turn: 1 window, 0 full screen
    OptionData after;
    const char* optionFileAfter;  // kNone: as it was
};

TEST(StartUp, TakesTheWindowModeAndTheOptionsFromTheSaveFiles) {
    const std::string fresh = Options(0, 1, 9);
    const std::string full12 = Options(1, 0, 12);
    const StartCase cases[] = {
        {"a first start", false, kNone, false, {1}, {0, 1, 9}, fresh.c_str()},
        {"saved full screen", true, full12.c_str(), false, {0}, {1, 0, 12}, kNone},
        {"any value but 0 is full screen, kept as 1", true, "5 1 9 0 \r\n", false, {0}, {1, 1, 9}, kNone},
        {"saved window", true, "0 0 9 0 \r\n", false, {1}, {0, 0, 9}, kNone},
        {"no records: the options of a fresh start", false, full12.c_str(), false, {1}, {0, 1, 9}, fresh.c_str()},
        // The reset's save fails, so the file's own options hold, read once the kit runs.
        {"no records, a read-only option file", false, full12.c_str(), true, {1, 0}, {1, 0, 12}, kNone},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder("plinoa-startup");
        ASSERT_FALSE(folder.Root().empty());
        folder.MakeDir("SaveData");
        if (c.hiScoreFile) folder.WriteFile("SaveData/HiScore.dat", std::string(sizeof(HiScoreRecord), '\0'));
        if (c.optionFile) folder.WriteFile("SaveData/OptionData.dat", c.optionFile);
        if (c.optionFileReadOnly) {
            ASSERT_EQ(chmod("SaveData/OptionData.dat", 0444), 0);
        }
        // What a fresh process holds.
        optionData = OptionData{};
        hiScoreRecord = HiScoreRecord{};
        hiScoreFileStatus = HiScoreFileStatus{};
        kit_test::Reset();
        kit_test::UseHeadless(true);
        kit_test::EnableLog(true);

        ASSERT_TRUE(StartGame(false));
        std::vector<int> modes;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "ChangeWindowMode") modes.push_back(e.a);
        const OptionData now = optionData;
        EndGame();
        kit_test::Reset();

        EXPECT_EQ(modes, c.windowModes);
        EXPECT_EQ(now.fullscreen, c.after.fullscreen);
        EXPECT_EQ(now.showFps, c.after.showFps);
        EXPECT_EQ(now.maxComLevel, c.after.maxComLevel);
        EXPECT_EQ(folder.ReadFile("SaveData/OptionData.dat"), c.optionFileAfter ? c.optionFileAfter : c.optionFile);
    }
}

}  // namespace
