/*
 * Tests InsertHiScore and SetHiScoreName on the global hiScoreRecord, then GameState's start and
 * reset values. Each ranked mode has a ten-row table of primary key, secondary key and name.
 * KeysOf maps a mode to those arrays and its name table, and FillTable seeds them. Play loads
 * gameState as a finished game and inserts it. InsertHiScore sets lastRank to the 1-based row
 * inserted, or 0. SetHiScoreName writes only into that row, so it must follow the insertion.
 */
#include "framework/Ranking.h"

#include <cstring>

#include "tests/framework/Fixture.h"

namespace {

using Ranking = GameFolder;

// Points into one mode's two key arrays in hiScoreRecord, with the index of its name table.
struct Keys {
    int32_t* primary;
    int32_t* secondary;
    int table;
};

Keys KeysOf(int mode) {
    HiScoreRecord& r = hiScoreRecord;
    switch (mode) {
    case MODE_ENDLESS: return {r.endlessScore, r.endlessFrames, 0};
    case MODE_SCORE_ATTACK: return {r.scoreAttackScore, r.scoreAttackChain, 1};
    // Every other mode maps to wins then score in table 2.
    default: return {r.survivalWins, r.survivalScore, 2};
    }
}

// Rows 0..9 hold primary 90, 80, ..., 0 and secondary 5; names "ROW0".."ROW9".
void FillTable(int mode) {
    Keys k = KeysOf(mode);
    for (int i = 0; i < kRankRows; ++i) {
        k.primary[i] = 90 - 10 * i;
        k.secondary[i] = 5;
        // Each name is "ROW" and the row digit padded with spaces, such as "ROW3      ".
        std::snprintf(hiScoreRecord.names[k.table][i], kNameBytes, "ROW%d      ", i);
    }
}

void Play(int mode, int primary, int secondary) {
    gameState.playMode = mode;
    // All four stats the modes read are cleared, so a stale one from the previous case cannot feed
    // the insertion.
    gameState.scoreP1 = gameState.winsP1 = gameState.playFrames = gameState.maxChain = 0;
    switch (mode) {
    case MODE_ENDLESS:
        gameState.scoreP1 = primary;
        gameState.playFrames = secondary;
        break;
    case MODE_SCORE_ATTACK:
        gameState.scoreP1 = primary;
        gameState.maxChain = secondary;
        break;
    default:
        gameState.winsP1 = primary;
        gameState.scoreP1 = secondary;
        break;
    }
    InsertHiScore();
}

TEST_F(Ranking, InsertionTable) {
    struct Case {
        const char* name;
        int primary, secondary;
        // A tie on both keys ranks below the row it ties, and a better secondary on an equal
        // primary ranks above it. For example, 60 with 6 beats row 3 (60, 5) and becomes rank 4,
        // while 60 with 4 becomes rank 5.
        int lastRank;
    } cases[] = {
        {"beats row 0", 100, 0, 1},
        {"equal to row 0 in both keys ranks below it", 90, 5, 2},
        {"equal primary, longer secondary goes above", 60, 6, 4},
        {"equal primary, shorter secondary goes below", 60, 4, 5},
        {"equal to row 9 is not ranked", 0, 5, 0},
        {"just beats row 9", 0, 6, 10},
        {"negative primary is below 0", -1, 100, 0},
    };
    for (int mode : {MODE_ENDLESS, MODE_SCORE_ATTACK, MODE_SURVIVAL}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            FillTable(mode);
            // lastRank is set to 3 beforehand, so a case that does not rank proves the insertion
            // resets it to 0.
            hiScoreRecord.lastRank = 3;
            Play(mode, c.primary, c.secondary);
            ASSERT_EQ(hiScoreRecord.lastRank, c.lastRank);
            Keys k = KeysOf(mode);
            if (c.lastRank == 0) {
                // When nothing ranks, row 9 keeps its value and its name.
                EXPECT_EQ(k.primary[9], 0);
                EXPECT_STREQ(hiScoreRecord.names[k.table][9], "ROW9      ");
                continue;
            }
            const int row = c.lastRank - 1;
            EXPECT_EQ(k.primary[row], c.primary);
            EXPECT_EQ(k.secondary[row], c.secondary);
            // The new row starts with a name of spaces, waiting for SetHiScoreName.
            EXPECT_STREQ(hiScoreRecord.names[k.table][row], "          ");
            if (row < 9) {  // the old row moved down with its name; row 9 dropped out
                EXPECT_EQ(k.primary[row + 1], 90 - 10 * row);
                // Character 3 of "ROWn" is the digit, so the row that moved down kept its old
                // name.
                EXPECT_EQ(hiScoreRecord.names[k.table][row + 1][3], '0' + row);
            }
        }
    }
}

TEST_F(Ranking, UnrankedModesChangeNothingButLastRank) {
    for (int mode : {MODE_NONE, MODE_VS_2P, MODE_VS_COM}) {
        FillTable(MODE_ENDLESS);
        const HiScoreRecord before = hiScoreRecord;
        hiScoreRecord.lastRank = 2;
        Play(mode, 1000, 1000);
        EXPECT_EQ(hiScoreRecord.lastRank, 0);
        // The memcmp up to lastRank compares every byte of the record before that field.
        EXPECT_EQ(std::memcmp(&before, &hiScoreRecord, offsetof(HiScoreRecord, lastRank)), 0);
    }
}

TEST_F(Ranking, NameGoesIntoTheInsertedRowOnly) {
    FillTable(MODE_SURVIVAL);
    Play(MODE_SURVIVAL, 75, 0);  // between 80 and 70: row 2
    ASSERT_EQ(hiScoreRecord.lastRank, 3);
    SetHiScoreName(hiScoreRecord, "PLINOA    ");
    EXPECT_STREQ(hiScoreRecord.names[2][2], "PLINOA    ");
    EXPECT_STREQ(hiScoreRecord.names[0][2], "");  // other tables untouched

    const HiScoreRecord before = hiScoreRecord;
    struct Case {
        int mode, lastRank;
    } refused[] = {{MODE_SURVIVAL, 0}, {MODE_SURVIVAL, 11}, {MODE_SURVIVAL, -3}, {MODE_VS_COM, 1}};
    for (const Case& c : refused) {
        gameState.playMode = c.mode;
        hiScoreRecord.lastRank = c.lastRank;
        SetHiScoreName(hiScoreRecord, "XXXXXXXXXX");
        EXPECT_EQ(std::memcmp(&before, &hiScoreRecord, offsetof(HiScoreRecord, lastRank)), 0)
            << c.mode << " " << c.lastRank;
    }
}

TEST(GameStateStart, StartValues) {
    // Default construction gives these start values; all the fields listed below are zero.
    const GameState s;
    EXPECT_EQ(s.characterP2, 1);
    EXPECT_EQ(s.attackUnit, 100);
    EXPECT_TRUE(s.abilitiesOn);
    EXPECT_TRUE(s.p1Won);
    EXPECT_FALSE(s.p2Won);
    const int zeros[] = {s.playMode,     s.characterP1, s.comLevelP1,        s.comLevelP2,
                         s.handicapP1,   s.handicapP2,  s.scoreP1,           s.scoreP2,
                         s.winsP1,       s.winsP2,      s.playedCharacterP1, s.playedCharacterP2,
                         s.blockPattern, s.bgmChoice,   s.playFrames,        s.maxChain};
    for (int v : zeros) EXPECT_EQ(v, 0);
}

TEST(GameStateStart, ResetSitesDiffer) {
    GameState s;
    s.EnterTitle();
    s.LeaveTitleForMenu();
    EXPECT_EQ(s.blockPattern, 0);
    EXPECT_EQ(s.attackUnit, 100);
    s.attackUnit = 300;
    s.playMode = MODE_ENDLESS;
    s.QuitOnePlayerPause();
    EXPECT_EQ(s.attackUnit, 80);  // the one quit that leaves 80, not 100
    EXPECT_EQ(s.playMode, MODE_NONE);
    s.playMode = MODE_VS_2P;
    s.winsP1 = 3;
    // Leaving character select clears the wins but keeps the mode.
    s.LeaveCharaSelect();
    EXPECT_EQ(s.playMode, MODE_VS_2P);
    EXPECT_EQ(s.winsP1, 0);
}

}  // namespace
