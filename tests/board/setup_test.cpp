/*
 * Tests game start and character setup: the order in which NewGame makes its random draws, the
 * fixed start state, the handicap multipliers, which assets each mode loads, the per-character
 * tables, and freeing face images. Asset calls are observed through the kit_test log, which
 * records each load or delete with its file text or handle. Tests clear the log and turn it on
 * only around the call under test, so only that call's entries are counted.
 */
#include <cmath>
#include <cstring>

#include "BoardFixture.h"

namespace boardtest {
namespace {

using SetupTest = FieldTest;

int GroupOf(const int (&g)[7][16], bool (&seen)[7][16], int c, int r, int colour) {
    if (c < 0 || c > 6 || r < 0 || r > 15 || seen[c][r] || g[c][r] != colour) return 0;
    seen[c][r] = true;
    return 1 + GroupOf(g, seen, c + 1, r, colour) + GroupOf(g, seen, c - 1, r, colour) +
           GroupOf(g, seen, c, r + 1, colour) + GroupOf(g, seen, c, r - 1, colour);
}
int GroupOf(const int (&g)[7][16], int c, int r) {
    bool seen[7][16] = {};
    return g[c][r] ? GroupOf(g, seen, c, r, g[c][r]) : 0;
}

// Expected start state: the first star countdown, the block pattern, the stack and the five-entry
// queue.
struct StartModel {
    int countdown, pattern;
    int cells[7][16];
    int queue[5];
};

// The start of a game, draw by draw: star countdown, block pattern (when
// random), the stack column by column, top to bottom, then the queue.
StartModel ModelStart(uint32_t seed, int blockPattern) {
    StartModel m{};
    RefRandom rnd(seed);
    // The countdown is the first draw, before the pattern and the cells.
    m.countdown = rnd.UpTo(6);
    // The pattern uses up a draw only when none is chosen.
    m.pattern = blockPattern == 0 ? rnd.UpTo(5) + 1 : blockPattern;
    // Rows 9 to 15 are filled, seven rows with nine empty rows above. Each cell is redrawn until
    // its group is smaller than three; cells not yet drawn are still 0, so only earlier cells
    // count.
    for (int c = 0; c < 7; ++c)
        for (int r = 9; r < 16; ++r) do
                m.cells[c][r] = rnd.UpTo(4) + 1;
            while (GroupOf(m.cells, c, r) >= 3);
    for (int& q : m.queue) q = rnd.UpTo(4) + 1;
    return m;
}

// Reads the pattern digit from the first loaded Block_B file, the character just before the
// four-character extension; returns 0 if no such file was loaded.
int LoadedPattern() {
    for (const kit::LogEntry& e : kit_test::Log())
        if (e.op == "LoadGraphicFile" && e.text.find("/Block_B") != std::string::npos)
            return e.text[e.text.size() - 5] - '0';
    return 0;
}

TEST_F(SetupTest, NewGameFollowsTheDrawOrder) {
    struct Case {
        int seed, blockPattern;
    };
    // Seeds include 0 and the largest int, which passes through the uint32_t cast unchanged.
    const Case cases[] = {{0, 0}, {1, 0}, {4357, 3}, {2147483647, 0}, {2147483647, 6}};
    for (const Case& c : cases) {
        gameState.blockPattern = c.blockPattern;
        kit_test::EnableLog(true);
        kit_test::ClearLog();
        F().NewGame(0, 1, c.seed, false, false, 0, MODE_ENDLESS);
        kit_test::EnableLog(false);
        const StartModel m = ModelStart(uint32_t(c.seed), c.blockPattern);
        EXPECT_EQ(F().starCountdown, m.countdown) << c.seed;
        EXPECT_EQ(LoadedPattern(), m.pattern) << c.seed;
        EXPECT_EQ(std::memcmp(F().cells, m.cells, sizeof m.cells), 0) << c.seed;
        EXPECT_EQ(std::memcmp(F().queue, m.queue, sizeof m.queue), 0) << c.seed;
        // The shape every start has.
        for (int col = 0; col < 7; ++col) {
            // Nine free cells per column are rows 0 to 8.
            EXPECT_EQ(F().freeCells[col], 9);
            for (int r = 0; r < 16; ++r) {
                EXPECT_EQ(F().cells[col][r] != 0, r >= 9) << c.seed << " " << col << "," << r;
                EXPECT_LT(GroupOf(F().cells, col, r), 3) << c.seed << " " << col << "," << r;
                EXPECT_FALSE(F().star[col][r]);
            }
        }
        for (int q : F().queue) {
            EXPECT_GE(q, 1);
            EXPECT_LE(q, 5);
        }
        EXPECT_EQ(F().hp, 10000);
        EXPECT_EQ(F().status, 0);
        EXPECT_EQ(F().nextLevelFrame, 360);
        EXPECT_EQ(F().flyY, -26);
        EXPECT_EQ(F().cursor, 3);
        EXPECT_EQ(F().dangerTimer, 60);
        EXPECT_EQ(F().comCombo, 2);
        EXPECT_EQ(F().comMinTop, 14);
    }
}

TEST_F(SetupTest, EqualSeedsGiveEqualBoards) {
    C_Field other;
    gameState.blockPattern = 0;
    F().NewGame(0, 1, 77, false, true, 3, MODE_VS_COM);
    other.NewGame(0, 2, 77, true, true, 3, MODE_VS_COM);
    EXPECT_EQ(std::memcmp(F().cells, other.cells, sizeof other.cells), 0);
    EXPECT_EQ(std::memcmp(F().queue, other.queue, sizeof other.queue), 0);
    EXPECT_EQ(F().starCountdown, other.starCountdown);
    EXPECT_EQ(other.playerNo, 2);
    EXPECT_TRUE(other.isCom);
    EXPECT_EQ(other.comLevel, 3);
}

// From the table, A is 1.1 to the power of the handicap for either sign (1.331 at +3, 1/1.331 at
// -3). B is 1.03 per step upward (1.092727 at +3) and 1/1.08 per step downward (0.79383 at -3).
TEST_F(SetupTest, HandicapMultipliers) {
    struct Case {
        int handicap;
        double a, b;
    };
    const Case cases[] = {{0, 1.0, 1.0},
                          {3, 1.331, 1.092727},
                          {-3, 0.7513148009, 0.7938322410},
                          {9, 2.357947691, 1.304773184},
                          {-9, 0.4240976184, 0.5002489671}};
    for (const Case& c : cases) {
        F().NewGame(c.handicap, 1, 1, false, false, 0, MODE_ENDLESS);
        EXPECT_NEAR(F().handicapMulA, c.a, 1e-9) << c.handicap;
        EXPECT_NEAR(F().handicapMulB, c.b, 1e-6) << c.handicap;
    }
    // Repeated multiplication, bit for bit.
    F().NewGame(7, 1, 1, false, false, 0, MODE_ENDLESS);
    double a = 1.0;
    for (int i = 0; i < 7; ++i) a *= 1.1;
    EXPECT_EQ(F().handicapMulA, a);
}

// Survival with a win already counted skips the panel and all sixteen sounds; any other mode or
// win count loads them. The five block images always load, and the erasing flag is always cleared.
TEST_F(SetupTest, LaterSurvivalRoundsKeepTheirAssets) {
    struct Case {
        int playMode, winsP1;
        bool loads;
    };
    // -99 is not a known mode and still loads everything.
    const Case cases[] = {{MODE_SURVIVAL, 1, false}, {MODE_SURVIVAL, 0, true}, {-99, 3, true}, {MODE_VS_2P, 2, true}};
    for (const Case& c : cases) {
        gameState.winsP1 = c.winsP1;
        F().erasing = true;
        kit_test::EnableLog(true);
        kit_test::ClearLog();
        F().NewGame(0, 1, 5, false, true, 0, c.playMode);
        kit_test::EnableLog(false);
        int panels = 0, blocks = 0, sounds = 0;
        for (const kit::LogEntry& e : kit_test::Log()) {
            panels += e.op == "LoadGraphicFile" && e.text == "Material/CG/InterFace/FieldBack.png";
            blocks += e.op == "LoadGraphicFile" && e.text.find("/Block_") != std::string::npos;
            sounds += e.op == "LoadSoundFile";
        }
        EXPECT_EQ(panels, c.loads ? 1 : 0) << c.playMode << " " << c.winsP1;
        EXPECT_EQ(sounds, c.loads ? 16 : 0) << c.playMode << " " << c.winsP1;
        EXPECT_EQ(blocks, 5);
        EXPECT_FALSE(F().erasing) << c.playMode << " " << c.winsP1;
    }
}

// Character 1 with abilities off falls back to the 60/840/1200 table. Numbers outside the table
// (12 and -1) load no sheet and leave both face speeds at the -1 set beforehand, but are still
// recorded as the played character.
TEST_F(SetupTest, CharacterTables) {
    struct Case {
        int character;
        bool abilities;
        int step1, step14, step20;
        int speedNormal, speedLose;
        const char* sheet;  // empty: nothing loaded
    };
    const Case cases[] = {
        {0, true, 60, 840, 1200, 5, 5, "Material/CG/Character/D01_Normal1.png"},
        {1, true, 60, 680, 1030, 5, 6, "Material/CG/Character/D02_Normal1.png"},
        {1, false, 60, 840, 1200, 5, 6, "Material/CG/Character/D02_Normal1.png"},
        {2, true, 50, 700, 1000, 5, 6, "Material/CG/Character/D03_Normal1.png"},
        {3, true, 50, 930, 1350, 3, 6, "Material/CG/Character/D04_Normal1.png"},
        {7, true, 60, 1885, 1200, 4, 6, "Material/CG/Character/D08_Normal1.png"},
        {9, true, 50, 700, 1000, 4, 4, "Material/CG/Character/D15_Normal1.png"},
        {10, true, 55, 845, 1235, 7, 7, "Material/CG/Character/D13_Normal1.png"},
        {11, true, 60, 840, 1200, 6, 6, "Material/CG/Character/D13_Normal1.png"},
        {12, true, 60, 840, 1200, -1, -1, ""},
        {-1, true, 60, 840, 1200, -1, -1, ""},
    };
    for (const Case& c : cases) {
        gameState.abilitiesOn = c.abilities;
        // 99 is a value no case uses, so the check below shows SetCharacter overwrote it.
        gameState.playedCharacterP1 = 99;
        F().faceAnimSpeed[0] = F().faceAnimSpeed[1] = -1;
        kit_test::EnableLog(true);
        kit_test::ClearLog();
        F().SetCharacter(c.character);
        kit_test::EnableLog(false);
        EXPECT_EQ(F().chainPower[0], c.step1) << c.character;
        EXPECT_EQ(F().chainPower[13], c.step14) << c.character;
        EXPECT_EQ(F().chainPower[19], c.step20) << c.character;
        EXPECT_EQ(F().faceAnimSpeed[0], c.speedNormal) << c.character;
        EXPECT_EQ(F().faceAnimSpeed[1], c.speedLose) << c.character;
        EXPECT_EQ(gameState.playedCharacterP1, c.character);
        std::string sheet;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "LoadGraphicCells" && sheet.empty()) sheet = e.text;
        EXPECT_EQ(sheet, c.sheet) << c.character;
    }
}

// Player 2 loads its sheets with the 2 suffix and records only its own played character, leaving
// player 1's value unchanged.
TEST_F(SetupTest, SecondPlayerLoadsItsOwnSheets) {
    F().NewGame(0, 2, 1, false, true, 0, MODE_VS_2P);
    gameState.playedCharacterP2 = 0;
    kit_test::EnableLog(true);
    F().SetCharacter(8);
    std::vector<std::string> files;
    for (const kit::LogEntry& e : kit_test::Log())
        if (e.op == "LoadGraphicCells" || e.op == "LoadGraphicFile") files.push_back(e.text);
    EXPECT_EQ(files,
              (std::vector<std::string>{"Material/CG/Character/D14_Normal2.png", "Material/CG/Character/D14_Lose2.png",
                                        "Material/CG/Character/CharaName14_S.png"}));
    EXPECT_EQ(gameState.playedCharacterP2, 8);
    EXPECT_EQ(gameState.playedCharacterP1, 0);
}

}  // namespace
}  // namespace boardtest

#include "tests/support/TestPng.h"

namespace boardtest {
namespace {

using ReleaseTest = SoundFieldTest;

// Deletes whose handle is -1 are skipped, so only real handles count.
int Deletes() {
    int n = 0;
    for (const kit::LogEntry& e : kit_test::Log()) n += e.op == "DeleteHandle" && e.handle != -1;
    return n;
}

// Two real 880×176 sheets are written so the faces load to real handles; releasing them deletes
// twenty normal and twenty lose faces and sets every handle back to -1.
TEST_F(ReleaseTest, FacesAreFreedBetweenRoundsAndByTheDestructor) {
    mkdir((dir_ + "/Material/CG").c_str(), 0755);
    mkdir((dir_ + "/Material/CG/Character").c_str(), 0755);
    std::vector<uint8_t> pixels(880 * 176 * 4, 200);
    for (const char* name : {"D01_Normal1.png", "D01_Lose1.png"})
        ASSERT_TRUE(testpng::Write(dir_ + "/Material/CG/Character/" + name, 880, 176, pixels));
    F().SetCharacter(0);
    ASSERT_NE(F().normalFaces[19], -1);
    ASSERT_NE(F().loseFaces[0], -1);
    kit_test::ClearLog();
    F().ReleaseRoundImages();
    EXPECT_EQ(Deletes(), 40);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(F().normalFaces[i] + F().loseFaces[i], -2);
    // Block and star block images are cleared as well.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(F().blockImages[i] || F().starBlockImages[i]);
    F().SetCharacter(0);
    kit_test::ClearLog();
    // Resetting the fixture pointer runs the destructor, which frees the reloaded faces and the
    // sounds.
    field.reset();
    EXPECT_EQ(Deletes(), 40 + 16);  // the face cells and the sixteen sounds
}

}  // namespace
}  // namespace boardtest
