#include "BoardFixture.h"

namespace boardtest {
namespace {

using StarTest = FieldTest;

// A red triple with a star in it, more reds (one a star) spread above the
// floor, and one block of each other colour.
void StarBoard(C_Field& f) {
    Load(f, {"R..r...", ".B...W.", "Y..G..Y", "R.R.R..", "r...R..", "R..B.R.", kFloor14, kFloor15});
}

int CountColour(const C_Field& f, int colour) {
    int n = 0;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r <= 13; ++r) n += f.cells[c][r] == colour;
    return n;
}

TEST_F(StarTest, StarEffectByCharacter) {
    struct Case {
        const char* what;
        int character;
        bool abilities;
        double hp;
        int incoming;
        int score, reds, incomingAfter;
    };
    // The triple in column 0 (rows 11..13, star in row 12) scores 3 x step 1; the other
    // six reds go with the star unless character 6 recolours them.
    const Case cases[] = {
        {"plain", 0, true, 10000, 0, 180, 0, 0},
        {"abilities off", 6, false, 10000, 0, 180, 0, 0},
        {"recolours", 6, true, 10000, 0, 180, 6, 0},
        {"star bonuses", 1, true, 10000, 0, 180 + 1200 + 1200, 0, 0},
        {"star bonuses off", 1, false, 10000, 0, 180, 0, 0},
        // Its table starts at 50: 300 - 150 leaves 150, the bonus 60 leaves 90,
        // then two thirds of 90 cancel 60.
        {"pending attack", 2, true, 10000, 300, 150 + 60 + 60, 0, 30},
        {"low hit points", 9, true, 5000, 0, 150 + 60 + 200, 0, 0},
        {"high hit points", 9, true, 5001, 0, 150, 0, 0},
    };
    for (const Case& c : cases) {
        gameState.abilitiesOn = c.abilities;
        F().NewGame(0, 1, 11, false, true, 0, MODE_VS_COM);
        F().SetCharacter(c.character);
        StarBoard(F());
        F().hp = c.hp;
        F().incomingAttack = F().incomingSettled = c.incoming;
        F().boardState = 1;
        F().EraseGroups();
        EXPECT_EQ(F().score, c.score) << c.what;
        EXPECT_EQ(CountColour(F(), 2), c.reds - (c.character == 6 && c.abilities ? 6 : 0)) << c.what;
        EXPECT_EQ(F().incomingAttack, c.incomingAfter) << c.what;
        EXPECT_EQ(F().erasedBlocks, 3) << c.what;
        EXPECT_EQ(F().starColour, 0) << c.what;
        for (int col = 0; col < 7; ++col) EXPECT_EQ(F().freeCells[col], CountEmpty(F(), col)) << c.what;
        if (c.character == 6 && c.abilities) {
            // Recoloured in place: the star flag stays, the erase animation shows the new colour.
            EXPECT_TRUE(F().star[3][8]);
            EXPECT_NE(F().cells[3][8], 2);
            EXPECT_EQ(F().eraseColour[3][8], F().cells[3][8]);
        } else {
            EXPECT_EQ(F().cells[3][8], 0) << c.what;
            EXPECT_EQ(F().eraseColour[3][8], 2) << c.what;
        }
    }
}

TEST_F(StarTest, RecolouringDrawsInRowOrder) {
    gameState.abilitiesOn = true;
    F().SetCharacter(6);
    for (uint32_t seed : {3u, 99u, 2024u}) {
        StarBoard(F());
        F().starColour = 2;
        SeedRandom(int(seed));
        RefRandom rnd(seed);
        int expected[7][16];
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 16; ++r) expected[c][r] = F().cells[c][r];
        for (int r = 0; r <= 13; ++r)
            for (int c = 0; c < 7; ++c)
                if (expected[c][r] == 2) {
                    int v;
                    do v = rnd.UpTo(4) + 1;
                    while (v == 2);
                    expected[c][r] = v;
                }
        F().ApplyStarEffect();
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 16; ++r) EXPECT_EQ(F().cells[c][r], expected[c][r]) << seed << " " << c << "," << r;
    }
}

TEST_F(StarTest, SecondColourGoesToo) {
    gameState.abilitiesOn = true;
    F().SetCharacter(4);
    StarBoard(F());
    F().boardState = 1;
    F().EraseGroups();
    EXPECT_EQ(CountColour(F(), 2), 0);
    int gone = 0;
    for (int colour : {1, 3, 4, 5}) gone += CountColour(F(), colour) == 0;
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(F().score, 180);
    for (int col = 0; col < 7; ++col) EXPECT_EQ(F().freeCells[col], CountEmpty(F(), col));
}

TEST_F(StarTest, LaterStarInTheScanPicksTheColour) {
    // Two starred triples: the blue one lies lower, so blue is the star colour.
    Load(F(), {"r.....Y", "R.....Y", "R.b....", "..B..W.", "..B...R", kFloor14, kFloor15});
    F().boardState = 1;
    F().EraseGroups();
    EXPECT_EQ(CountColour(F(), 2), 1);  // the red at (6, 13) survives
    EXPECT_EQ(CountColour(F(), 1), 0);
    EXPECT_EQ(CountColour(F(), 5), 2);
}

TEST_F(StarTest, StarIntervalFollowsTheCharacter) {
    struct Case {
        int character;
        bool abilities;
        int offset;
    };
    const Case cases[] = {{1, true, -28},  {1, false, 0}, {2, true, 14}, {8, true, 28},
                          {10, true, -14}, {11, true, 0}, {3, true, 0},  {12, true, 0}};
    for (const Case& c : cases) {
        gameState.abilitiesOn = c.abilities;
        F().SetCharacter(c.character);
        EXPECT_EQ(F().starOffset, c.offset) << c.character;
        Load(F(), {kFloor14, kFloor15});
        F().starCountdown = 1;
        F().risePx = 26;
        F().PushNewRow();
        EXPECT_TRUE(F().star[0][15]);
        EXPECT_FALSE(F().star[1][15]);
        EXPECT_GE(F().starCountdown, 56 + c.offset - 6) << c.character;  // six more cells drawn since
        EXPECT_LE(F().starCountdown, 62 + c.offset - 6) << c.character;
    }
}

}  // namespace
}  // namespace boardtest
