/*
 * Checks the board's music functions: PlayBgmFile and PlayBgmLoopStart for play scenes,
 * MenuBgmFile and MenuBgmLoopStart for the menu's previews, ResolveBgmChoice for random or
 * unusable choices, and LoadOreBgmConfig for the player's loop-start file. Custom tracks 11 to 15
 * take their loop starts from the five OreBgmConfig slots, where -1 marks a slot as unused. Random
 * results are checked against reftest::RefRandom, seeded the same way, so the exact draws and
 * their count are pinned.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/Music.h"
#include "framework/Owners.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/RefRandom.h"
#include "tests/support/TempGame.h"

namespace {

// Path of the custom-music loop-start file, relative to the game folder.
const char kConfig[] = "OreBgm/OreBgmConfig.dat";

// Builds a config whose five loop starts fill slots 1 to 5 in argument order.
OreBgmConfig Config(int a, int b, int c, int d, int e) { return OreBgmConfig{{a, b, c, d, e}}; }

// Choices 1 to 10 are built-in tracks, and 11 to 15 are the custom files with their loop starts
// taken straight from the config, -1 included. Choice 16 has no file and a loop start of 0, and
// any other number (0, 17, 20, -3) falls back to track 1.
TEST(MusicTable, FilesAndLoopStarts) {
    const OreBgmConfig custom = Config(100, -1, 5000, 0, 77);
    struct Case {
        int choice;
        const char* file;
        int loopStart;
    } cases[] = {
        {1, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
        {2, "Material/Snd/BGM/mainbgm_02.ogg", 13333},
        {3, "Material/Snd/BGM/mainbgm_03.ogg", 3075},
        {4, "Material/Snd/BGM/mainbgm_04.ogg", 2770},
        {5, "Material/Snd/BGM/mainbgm_05.ogg", 4350},
        {6, "Material/Snd/BGM/mainbgm_06.ogg", 5045},
        {7, "Material/Snd/BGM/mainbgm_07.ogg", 24757},
        {8, "Material/Snd/BGM/mainbgm_12.ogg", 14140},
        {9, "Material/Snd/BGM/mainbgm_14.ogg", 9580},
        {10, "Material/Snd/BGM/mainbgm_13.ogg", 37300},
        {11, "OreBgm/OreBgm_1.ogg", 100},
        {12, "OreBgm/OreBgm_2.ogg", -1},
        {13, "OreBgm/OreBgm_3.ogg", 5000},
        {14, "OreBgm/OreBgm_4.ogg", 0},
        {15, "OreBgm/OreBgm_5.ogg", 77},
        {16, nullptr, 0},
        {0, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
        {17, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
        {20, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
        {-3, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const char* file = PlayBgmFile(c.choice);
        // Choice 16 expects a null pointer, not a string, so the two cases are compared
        // differently.
        if (c.file) EXPECT_STREQ(file, c.file);
        else EXPECT_EQ(file, nullptr);
        EXPECT_EQ(PlayBgmLoopStart(c.choice, custom), c.loopStart);
    }
}

// The menu's own table of previews: its spelling of the player's files,
// track 8 ten milliseconds later, the character select's music as 16, and no
// loop start for a custom slot whose start is negative.
TEST(MusicTable, MenuPreviewFilesAndLoopStarts) {
    // Slot 5 is negative but not -1. The menu table turns it into -1 (no loop start), while slot
    // 2's -1 stays -1 and slot 4's 0 stays 0.
    const OreBgmConfig custom = Config(100, -1, 5000, 0, -7);
    struct Case {
        int number;
        const char* file;
        int loopStart;  // -1: none
    } cases[] = {
        {1, "Material/Snd/BGM/mainbgm_01.ogg", 34050},
        {2, "Material/Snd/BGM/mainbgm_02.ogg", 13333},
        {3, "Material/Snd/BGM/mainbgm_03.ogg", 3075},
        {4, "Material/Snd/BGM/mainbgm_04.ogg", 2770},
        {5, "Material/Snd/BGM/mainbgm_05.ogg", 4350},
        {6, "Material/Snd/BGM/mainbgm_06.ogg", 5045},
        {7, "Material/Snd/BGM/mainbgm_07.ogg", 24757},
        {8, "Material/Snd/BGM/mainbgm_12.ogg", 14150},
        {9, "Material/Snd/BGM/mainbgm_14.ogg", 9580},
        {10, "Material/Snd/BGM/mainbgm_13.ogg", 37300},
        {11, "OreBgm/Orebgm_1.ogg", 100},
        {12, "OreBgm/Orebgm_2.ogg", -1},
        {13, "OreBgm/Orebgm_3.ogg", 5000},
        {14, "OreBgm/Orebgm_4.ogg", 0},
        {15, "OreBgm/Orebgm_5.ogg", -1},
        {16, "Material/Snd/BGM/SelectBgm.ogg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_STREQ(MenuBgmFile(c.number), c.file);
        EXPECT_EQ(MenuBgmLoopStart(c.number, custom), c.loopStart);
    }
}

// Fixed choices come back unchanged and consume no random draw. This holds for a used custom slot
// (13), for 16 and even for an out-of-table 20.
TEST(MusicChoice, FixedChoicesStayWithoutDrawing) {
    const OreBgmConfig c = Config(-1, -1, 5000, -1, -1);
    for (int choice : {1, 7, 10, 13, 16, 20}) {
        SCOPED_TRACE(choice);
        SeedRandom(99);
        EXPECT_EQ(ResolveBgmChoice(choice, c), choice);
        // Nothing drawn: the generator's next value is still the first after the seed.
        EXPECT_EQ(GetRandomUpTo(1000000), reftest::RefRandom(99u).UpTo(1000000));
    }
}

// Choice 0, or a custom slot whose loop start is -1, is replaced by a drawn track. The draw lands
// only on 1 to 10 or a custom slot with a start of 0 or more, so Config(0, ..., 9) also allows 11
// and 15.
TEST(MusicChoice, RandomAndUnusedSlotsRedrawToPlayableTracks) {
    struct Case {
        int choice;
        OreBgmConfig config;
        std::set<int> allowed;
    } cases[] = {
        {0, Config(-1, -1, -1, -1, -1), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {12, Config(-1, -1, 5000, -1, -1), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}},
        {0, Config(0, -1, -1, -1, 9), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15}},
        {15, Config(-1, -1, -1, -1, -1), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        std::set<int> seen;
        // Four hundred seeds are enough for every allowed track to come up at least once.
        for (int seed = 1; seed <= 400; ++seed) {
            SeedRandom(seed);
            int got = ResolveBgmChoice(c.choice, c.config);
            EXPECT_TRUE(c.allowed.count(got)) << got;
            seen.insert(got);
        }
        EXPECT_EQ(seen, c.allowed);  // every playable track can come up
    }
}

TEST(MusicChoice, DrawsOneToFifteen) {
    // One draw per try, GetRandomUpTo(14) + 1, and the first playable one stands.
    const OreBgmConfig none = Config(-1, -1, -1, -1, -1);
    for (int seed = 1; seed <= 50; ++seed) {
        reftest::RefRandom model{uint32_t(seed)};
        int expected;
        // With every custom slot unused, draws of 11 to 15 are rejected and redrawn until one
        // lands on 1 to 10.
        do expected = model.UpTo(14) + 1;
        while (expected > 10);
        SeedRandom(seed);
        EXPECT_EQ(ResolveBgmChoice(0, none), expected);
        // The next value matches the model's next value, so exactly the modelled draws were made.
        EXPECT_EQ(GetRandomUpTo(1000000), model.UpTo(1000000));  // and no further draw
    }
}

// The 7s preloaded by Read show that LoadOreBgmConfig writes all five slots: any slot it skipped
// would still read 7.
class ConfigFile : public ::testing::Test {
protected:
    TempGame game;
    OreBgmConfig Read() {
        OreBgmConfig c = Config(7, 7, 7, 7, 7);
        LoadOreBgmConfig(c);
        return c;
    }
};

void ExpectSlots(const OreBgmConfig& c, std::vector<int> expected) {
    EXPECT_EQ(std::vector<int>(c.loopStartMs, c.loopStartMs + 5), expected);
}

// With the OreBgm folder present but no file, every slot reads -1, and the file is written as five
// "-1" lines.
TEST_F(ConfigFile, MissingFileIsCreatedWithFiveLines) {
    game.MakeDir("OreBgm");
    ExpectSlots(Read(), {-1, -1, -1, -1, -1});
    // The five "-1" lines are joined by CRLF with no final line break: 5 × 2 + 4 × 2 = 18 bytes.
    const std::string expected("-1\r\n-1\r\n-1\r\n-1\r\n-1", 18);
    EXPECT_EQ(game.ReadFile(kConfig), expected);
    // Read back, the created file keeps every slot unused.
    ExpectSlots(Read(), {-1, -1, -1, -1, -1});
    EXPECT_EQ(game.ReadFile(kConfig), expected);
}

// Without the OreBgm folder, the slots still read -1, and the folder is not created.
TEST_F(ConfigFile, MissingFolderCreatesNothing) {
    ExpectSlots(Read(), {-1, -1, -1, -1, -1});
    EXPECT_FALSE(game.Exists("OreBgm"));
}

// Whitespace-separated integers fill the slots in order, with extras past five ignored. The first
// token that is not a whole number stops the reading: "12abc" still yields 12, but a lone "-" or a
// value past int range leaves every slot at -1. Empty or blank text leaves all five at -1.
TEST_F(ConfigFile, Contents) {
    struct Case {
        const char* text;
        std::vector<int> slots;
    } cases[] = {
        {"-1\r\n-1\r\n5000\r\n-1\r\n-1", {-1, -1, 5000, -1, -1}},
        {"1200 abc 3400", {1200, -1, -1, -1, -1}},
        {"1200\n3400\n", {1200, 3400, -1, -1, -1}},
        {"1200\t3400", {1200, 3400, -1, -1, -1}},
        {"1 2 3 4 5 6 7", {1, 2, 3, 4, 5}},
        {"+10 -20 0 -1 2147483647", {10, -20, 0, -1, 2147483647}},
        {"12abc 5", {12, -1, -1, -1, -1}},
        {"- 5", {-1, -1, -1, -1, -1}},
        {"99999999999 5", {-1, -1, -1, -1, -1}},
        {"", {-1, -1, -1, -1, -1}},
        {"  \r\n ", {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game.WriteFile(kConfig, c.text);
        ExpectSlots(Read(), c.slots);
        // An existing file is only read, whatever its contents.
        EXPECT_EQ(game.ReadFile(kConfig), c.text);  // never rewritten
    }
}

}  // namespace
