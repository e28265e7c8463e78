/*
 * Checks the builders of character and block image paths against fixed tables. The sheet number is
 * not simply the character index plus one: 0 maps to 01 and 7 to 08, but 8 to 14, 9 to 15, and
 * both 10 and 11 to 13. Indices outside 0 to 11 have no character data. For blocks, the colour
 * gives the letter and the pattern gives the number, but star blocks of some patterns share
 * another pattern's image.
 */
#include "board/Characters.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterFiles, SheetNumbersPickTheFiles) {
    struct Case {
        int character;
        const char* normal1;
        const char* lose2;
        const char* plate;
    };
    const Case cases[] = {
        {0, "Material/CG/Character/D01_Normal1.png", "Material/CG/Character/D01_Lose2.png",
         "Material/CG/Character/CharaName01_S.png"},
        {7, "Material/CG/Character/D08_Normal1.png", "Material/CG/Character/D08_Lose2.png",
         "Material/CG/Character/CharaName08_S.png"},
        {8, "Material/CG/Character/D14_Normal1.png", "Material/CG/Character/D14_Lose2.png",
         "Material/CG/Character/CharaName14_S.png"},
        {9, "Material/CG/Character/D15_Normal1.png", "Material/CG/Character/D15_Lose2.png",
         "Material/CG/Character/CharaName15_S.png"},
        {10, "Material/CG/Character/D13_Normal1.png", "Material/CG/Character/D13_Lose2.png",
         "Material/CG/Character/CharaName13_S.png"},
        {11, "Material/CG/Character/D13_Normal1.png", "Material/CG/Character/D13_Lose2.png",
         "Material/CG/Character/CharaName13_S.png"},
    };
    for (const Case& c : cases) {
        // The second argument picks the Lose sheets over Normal, and the third is the sheet number
        // in the file name.
        EXPECT_EQ(CharacterSheetPath(c.character, false, 1), c.normal1) << c.character;
        EXPECT_EQ(CharacterSheetPath(c.character, true, 2), c.lose2) << c.character;
        EXPECT_EQ(CharacterNamePlatePath(c.character), c.plate) << c.character;
    }
    // -1 and 12 are just outside the valid range, so both must give null.
    EXPECT_EQ(GetCharacterData(-1), nullptr);
    EXPECT_EQ(GetCharacterData(12), nullptr);
}

TEST(CharacterFiles, BlockPatternsShareStarBlocks) {
    struct Case {
        int pattern, colour;
        const char* block;
        const char* starBlock;
    };
    const Case cases[] = {
        {1, 1, "Material/CG/InterFace/Block_B1.png", "Material/CG/InterFace/TevroBlock_B1.png"},
        {2, 2, "Material/CG/InterFace/Block_R2.png", "Material/CG/InterFace/TevroBlock_R1.png"},
        {3, 3, "Material/CG/InterFace/Block_W3.png", "Material/CG/InterFace/TevroBlock_W1.png"},
        {4, 4, "Material/CG/InterFace/Block_G4.png", "Material/CG/InterFace/TevroBlock_G4.png"},
        {6, 5, "Material/CG/InterFace/Block_Y6.png", "Material/CG/InterFace/TevroBlock_Y6.png"},
        {9, 5, "Material/CG/InterFace/Block_Y1.png", "Material/CG/InterFace/TevroBlock_Y1.png"},
    };
    // Colours 1 to 5 give the letters B, R, W, G and Y. In these cases, star blocks of patterns 2
    // and 3 use pattern 1's image, while patterns 1, 4, 6 and 9 keep their own.
    for (const Case& c : cases) {
        EXPECT_EQ(BlockImagePath(c.pattern, c.colour), c.block);
        EXPECT_EQ(StarBlockImagePath(c.pattern, c.colour), c.starBlock);
    }
}

}  // namespace
