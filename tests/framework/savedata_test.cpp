/*
 * Checks how the option file and the 576-byte high-score file are loaded and saved, each test
 * starting from the GameFolder fixture. Option cases write a file, load it over known values and
 * compare three fields, while high-score tests read the saved bytes at fixed offsets.
 * NoFreeFileHandles lowers the process's open-file limit so that a save in its scope cannot open
 * anything. child::Run runs a load and a save in a separate process that must not be able to read
 * the file.
 */
#include "framework/SaveData.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>

#include "framework/Ranking.h"
#include "tests/framework/Fixture.h"
#include "tests/support/Child.h"

namespace {

const char kOptionFile[] = "SaveData/OptionData.dat";
const char kHiScoreFile[] = "SaveData/HiScore.dat";

// One option-file line: four numbers, each followed by a space, then CRLF; OptionLine(1, 0, 12,
// OptionCheck(12)) is what a save of {1, 0, 12} must write byte for byte.
std::string OptionLine(int fullscreen, int showFps, int level, int check) {
    return std::to_string(fullscreen) + " " + std::to_string(showFps) + " " + std::to_string(level) + " " +
           std::to_string(check) + " \r\n";
}

using SaveData = GameFolder;

// No file can be opened while this lives, whoever runs the test.
class NoFreeFileHandles {
public:
    // dup returns the lowest descriptor number not in use; once it is closed and the soft limit is
    // set to that number, open would have to return a number at or above the limit, so it fails.
    // With 0 to 4 open, dup gives 5 and the limit becomes 5, while the descriptors already open
    // stay usable.
    NoFreeFileHandles() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowest = dup(0);
        close(lowest);
        rlimit tight = saved_;
        tight.rlim_cur = rlim_t(lowest);
        setrlimit(RLIMIT_NOFILE, &tight);
    }
    // Puts back the limits kept in saved_ when the scope ends, so later code can open files again.
    ~NoFreeFileHandles() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(SaveData, OptionFileCases) {
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file
        OptionData before, after;
    };
    const std::string good12 = OptionLine(0, 1, 12, OptionCheck(12));
    const std::string badCheck = OptionLine(0, 0, 12, OptionCheck(12) + 1);
    const std::string level16 = OptionLine(1, 1, 16, OptionCheck(16));
    const std::string full5 = OptionLine(5, 2, 15, OptionCheck(15));
    const std::string lf = "0 1 13 " + std::to_string(OptionCheck(13)) + "\n";
    // Only the level is checked: it falls back to 9 when the check is wrong or missing, when the
    // level is 16, or when the file is empty. Fullscreen and showFps are taken as read, or keep
    // their old values when unreadable or absent. Only a missing file sets all three, to 0, 1 and
    // 9.
    const Case cases[] = {
        {"missing", nullptr, {1, 0, 14}, {0, 1, 9}},
        {"level 12 with its check", good12.c_str(), {1, 0, 10}, {0, 1, 12}},
        {"check wrong", badCheck.c_str(), {1, 1, 10}, {0, 0, 9}},
        {"level out of range", level16.c_str(), {0, 0, 10}, {1, 1, 9}},
        {"fullscreen 5 taken as read", full5.c_str(), {0, 1, 10}, {5, 2, 15}},
        {"LF line end", lf.c_str(), {0, 0, 10}, {0, 1, 13}},
        {"unreadable field stays", "1 x 12 0\r\n", {0, 7, 11}, {1, 7, 9}},
        {"check missing", "0 1 12\r\n", {0, 1, 10}, {0, 1, 9}},
        {"empty", "", {3, 4, 12}, {3, 4, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each time so that a case without bytes finds no file, whatever the previous case
        // wrote.
        std::remove(kOptionFile);
        if (c.bytes) Write(kOptionFile, c.bytes);
        optionData = c.before;
        LoadOptionData();
        EXPECT_EQ(optionData.fullscreen, c.after.fullscreen);
        EXPECT_EQ(optionData.showFps, c.after.showFps);
        EXPECT_EQ(optionData.maxComLevel, c.after.maxComLevel);
    }
}

TEST_F(SaveData, OptionFileRoundTripsEveryLevel) {
    for (int level = 9; level <= 15; ++level) {
        optionData = {1, 0, level};
        SaveOptionData();
        EXPECT_EQ(Read(kOptionFile), OptionLine(1, 0, level, OptionCheck(level)));
        // Cleared before loading so the level read back can only come from the file.
        optionData = {};
        LoadOptionData();
        EXPECT_EQ(optionData.maxComLevel, level);
    }
    // After seven saves nothing but the option file is left in the folder.
    EXPECT_EQ(Entries("SaveData"), std::set<std::string>{"OptionData.dat"});
}

TEST_F(SaveData, UnwritableOptionFileFallsBackInMemory) {
    // With the folder gone the save has nowhere to make its file, so fullscreen and showFps fall
    // back to 0 and 1 in memory while the level stays 12.
    rmdir("SaveData");
    optionData = {1, 0, 12};
    SaveOptionData();
    EXPECT_EQ(optionData.fullscreen, 0);
    EXPECT_EQ(optionData.showFps, 1);
    EXPECT_EQ(optionData.maxComLevel, 12);
}

TEST_F(SaveData, MissingHiScoreResetsAndWritesOnlyTheOptionFile) {
    hiScoreRecord.lastRank = 4;
    hiScoreRecord.endlessScore[3] = 99;
    // A load with no high-score file resets scores and names and keeps lastRank. It also writes
    // the option file with its defaults 0, 1 and 9, but makes no high-score file until the save
    // below.
    LoadHiScore();
    EXPECT_EQ(hiScoreRecord.endlessScore[3], 0);
    EXPECT_EQ(hiScoreRecord.lastRank, 4);  // the reset keeps it
    for (auto& table : hiScoreRecord.names)
        for (auto& name : table) EXPECT_STREQ(name, "NO-NAME   ");
    EXPECT_EQ(Read(kOptionFile), OptionLine(0, 1, 9, OptionCheck(9)));
    EXPECT_FALSE(Exists(kHiScoreFile));
    SaveHiScore(hiScoreRecord);
    EXPECT_EQ(Read(kHiScoreFile).size(), 576u);
}

TEST_F(SaveData, HiScoreFileLayout) {
    for (int i = 0; i < kRankRows; ++i) {
        hiScoreRecord.endlessScore[i] = 1000 + i;
        hiScoreRecord.survivalWins[i] = -i;
    }
    std::memcpy(hiScoreRecord.names[0][0], "ENDLESS00 ", kNameBytes);
    std::memcpy(hiScoreRecord.names[2][9], "SURVIVAL9 ", kNameBytes);
    std::memcpy(hiScoreRecord.names[1][4], "          ", kNameBytes);
    hiScoreRecord.lastRank = 7;
    SaveHiScore(hiScoreRecord);
    const std::string bytes = Read(kHiScoreFile);
    ASSERT_EQ(bytes.size(), 576u);
    auto at32 = [&](size_t offset) {
        int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    };
    // Offsets as saved: endlessScore rows from 0 in 4-byte steps (row 9 at 36), survivalWins from
    // 200 (row 1 at 204), and names from 240 in 11-byte slots. Table t, row r sits at 240 + 11 *
    // (10t + r), and lastRank at 572 fills the last four bytes.
    EXPECT_EQ(at32(0), 1000);
    EXPECT_EQ(at32(36), 1009);
    EXPECT_EQ(at32(200 + 4), -1);
    EXPECT_EQ(bytes.substr(240, 11), std::string("ENDLESS00 \0", 11));
    EXPECT_EQ(bytes.substr(240 + 11 * 14, 10), "NO-NAME   ");  // blank names are filled on save
    EXPECT_EQ(bytes.substr(240 + 11 * 29, 10), "SURVIVAL9 ");
    EXPECT_EQ(at32(572), 7);
}

TEST_F(SaveData, ShortHiScoreFileFillsOnlyItsPrefix) {
    std::string bytes(100, '\0');
    const int32_t score = 4321;
    std::memcpy(&bytes[0], &score, 4);
    Write(kHiScoreFile, bytes);
    hiScoreRecord.endlessFrames[5] = 77;  // offset 140: beyond the file
    hiScoreRecord.endlessScore[1] = 5;    // offset 4: inside it
    // The load copies only the file's 100 bytes over the record, so the file's zeros reach
    // endlessScore[1] while endlessFrames[5] is untouched.
    LoadHiScore();
    EXPECT_EQ(hiScoreRecord.endlessScore[0], 4321);
    EXPECT_EQ(hiScoreRecord.endlessScore[1], 0);
    EXPECT_EQ(hiScoreRecord.endlessFrames[5], 77);
}

TEST_F(SaveData, LoadedNamesAreBlankFilledAndAlwaysEnd) {
    std::string bytes(576, 'A');
    std::memcpy(&bytes[240], "          ", 10);  // all spaces
    Write(kHiScoreFile, bytes);
    // Every byte is 'A', including each slot's eleventh, yet each loaded name ends after ten
    // characters; the all-space slot becomes NO-NAME.
    LoadHiScore();
    EXPECT_STREQ(hiScoreRecord.names[0][0], "NO-NAME   ");
    EXPECT_STREQ(hiScoreRecord.names[0][1], "AAAAAAAAAA");
    EXPECT_STREQ(hiScoreRecord.names[2][9], "AAAAAAAAAA");
}

// Inode of the path, or 0 when stat fails; a file rewritten in place keeps its inode, while one
// replaced by a new file does not.
ino_t InodeOf(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
}

TEST_F(SaveData, UnreadableHiScoreFileIsKeptUnlessTheRunChangedTheRecord) {
    const std::string old(576, '\x11');
    Write(kHiScoreFile, old);
    // Write-only: a file the player may write but not read.
    ASSERT_EQ(chmod(kHiScoreFile, 0222), 0);
    // The folder is open to everyone, so the child, as another user, could make a new file beside
    // the old one.
    ASSERT_EQ(chmod("SaveData", 0777), 0);
    const ino_t original = InodeOf(kHiScoreFile);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a run that ranked a game" : "a run that changed nothing");
        // In a child that may not read the file (as the superuser it first becomes nobody).
        const child::Result r = child::Run(
            [changed] {
                LoadHiScore();
                // 11 tells the parent that the child could read the file after all.
                if (!hiScoreFileStatus.unreadable) return 11;
                if (changed) {
                    gameState.playMode = MODE_ENDLESS;
                    gameState.scoreP1 = 10;
                    // An endless game scoring 10 enters the record, so the save has a changed
                    // record to write.
                    InsertHiScore();
                }
                SaveHiScore(hiScoreRecord);
                return 0;
            },
            true);
        EXPECT_EQ(r.code, 0) << r.errors;
        struct stat st {};
        // In both passes the file keeps mode 0222; it is made readable only for the parent's read
        // and made write-only again before the next pass.
        ASSERT_EQ(stat(kHiScoreFile, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0222u);
        ASSERT_EQ(chmod(kHiScoreFile, 0644), 0);
        const std::string now = Read(kHiScoreFile);
        ASSERT_EQ(chmod(kHiScoreFile, 0222), 0);
        if (changed) {
            // The first endless score, at offset 0, is now 10, held as four little-endian bytes.
            EXPECT_EQ(now.substr(0, 4), std::string("\x0a\0\0\0", 4));
        } else {
            EXPECT_EQ(now, old);
            EXPECT_EQ(InodeOf(kHiScoreFile), original) << "replaced although nothing changed";
        }
    }
}

TEST_F(SaveData, UnwritableHiScoreFileKeepsItsContent) {
    const std::string old(576, '\x22');
    Write(kHiScoreFile, old);
    {
        // While this lives no file can be opened, so the save can neither make a new file nor open
        // the old one.
        NoFreeFileHandles full;
        SaveHiScore(hiScoreRecord);
    }
    // The old bytes survive and nothing is left beside them.
    EXPECT_EQ(Read(kHiScoreFile), old);
    EXPECT_EQ(Entries("SaveData"), std::set<std::string>{"HiScore.dat"});
}

}  // namespace
