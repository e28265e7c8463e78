/*
 * Keeps a fixed table of per-character data and builds asset file paths from it for face sheets,
 * name plates and block images. SetupCharacter first writes a base chain-power table and records
 * the played character in gameState, then hands off to LoadCharacter. LoadCharacter loads face
 * sheets for players 1 and 2, the name plate and face speeds, and replaces the chain-power table
 * only when abilities are on and the character has one. LoadBlockImages fills colour slots 1 to 5
 * of both image arrays from the pattern in gameState.
 */
#include "board/Characters.h"

#include <cstdio>

#include "framework/GameState.h"
#include "framework/Owners.h"
#include "kit/kit.h"

namespace {

// Each table gives 20 chain-power steps, copied in by LoadCharacter only with abilities on.
const int kPower1[20] = {60,  100, 135, 170, 215, 260, 310, 360, 410, 465,
                         515, 570, 625, 680, 735, 790, 850, 910, 970, 1030};
const int kPower2[20] = {50,  100, 150, 200, 250, 300, 350, 400, 450, 500,
                         550, 600, 650, 700, 750, 800, 850, 900, 950, 1000};
const int kPower3[20] = {50,  100, 160, 230, 300,  370,  440,  510,  580,  650,
                         720, 790, 860, 930, 1000, 1070, 1140, 1210, 1280, 1350};
const int kPower4[20] = {60,  120, 180, 235, 295, 350, 410, 470,  525,  585,
                         640, 700, 755, 815, 870, 930, 985, 1045, 1100, 1160};
const int kPower5[20] = {70,  140, 200, 250, 300, 350, 400, 450, 500,  550,
                         600, 650, 700, 750, 800, 850, 900, 950, 1000, 1050};
const int kPower6[20] = {60,  110, 160, 210, 265, 320, 385,  450,  520,  590,
                         660, 725, 790, 855, 920, 985, 1045, 1110, 1170, 1230};
// Irregular on purpose: even steps strong, odd steps weak, step 14 a jackpot.
const int kPower7[20] = {60,  130, 165, 265,  270, 400,  370, 535,  475,  670,
                         580, 810, 685, 1885, 790, 1080, 890, 1215, 1070, 1200};
const int kPower8[20] = {65,  130, 195, 260, 320, 375, 430,  485,  545,  600,
                         660, 720, 775, 835, 890, 945, 1000, 1055, 1110, 1165};
const int kPower9[20] = {50,  100, 150, 200, 250, 300, 350, 400, 450, 500,
                         550, 600, 650, 700, 750, 800, 850, 900, 950, 1000};
const int kPower10[20] = {55,  110, 165, 220, 280, 345, 410,  475,  535,  600,
                          660, 720, 785, 845, 910, 975, 1040, 1105, 1170, 1235};

// Indexed by character; entries 0 and 11 have no table and keep the base chain power, and the
// sheet number is the one written into file names.
const CharacterData kCharacters[kCharacterCount] = {
    // clang-format off
    {"クロティルド", 1, {5, 5}, 0, nullptr},
    {"シャノワール", 2, {5, 6}, -28, kPower1},
    {"がめちゅう", 3, {5, 6}, 14, kPower2},
    {"とら・べる", 4, {3, 6}, 0, kPower3},
    {"マーチ", 5, {6, 6}, 0, kPower4},
    {"リン", 6, {5, 5}, 0, kPower5},
    {"ホラーク", 7, {4, 6}, 0, kPower6},
    {"ハミング", 8, {4, 6}, 0, kPower7},
    {"モルタン", 14, {6, 6}, 28, kPower8},
    {"マイちゃん", 15, {4, 4}, 0, kPower9},
    {"タツマキ兄弟", 13, {7, 7}, -14, kPower10},
    {"", 13, {6, 6}, 0, nullptr},
    // clang-format on
};

// Indexed by colour minus one.
const char kColourLetters[] = "BRWGY";

// Out-of-range values fall back to pattern 1 and letter 'B'.
int ClampPattern(int pattern) { return (pattern >= 1 && pattern <= 6) ? pattern : 1; }
char ColourLetter(int colour) { return (colour >= 1 && colour <= 5) ? kColourLetters[colour - 1] : 'B'; }

}  // namespace

const CharacterData* GetCharacterData(int character) {
    if (character < 0 || character >= kCharacterCount) return nullptr;
    return &kCharacters[character];
}

std::string CharacterSheetPath(int character, bool losing, int playerNo) {
    const CharacterData* data = GetCharacterData(character);
    char path[96];
    // An unknown character writes sheet 00; character 3, losing, player 2 gives
    // "Material/CG/Character/D04_Lose2.png", since entry 3 holds sheet 4.
    std::snprintf(path, sizeof path, "Material/CG/Character/D%02d_%s%d.png", data ? data->sheet : 0,
                  losing ? "Lose" : "Normal", playerNo);
    return path;
}

std::string CharacterNamePlatePath(int character) {
    const CharacterData* data = GetCharacterData(character);
    char path[96];
    std::snprintf(path, sizeof path, "Material/CG/Character/CharaName%02d_S.png", data ? data->sheet : 0);
    return path;
}

std::string BlockImagePath(int pattern, int colour) {
    char path[96];
    std::snprintf(path, sizeof path, "Material/CG/InterFace/Block_%c%d.png", ColourLetter(colour),
                  ClampPattern(pattern));
    return path;
}

std::string StarBlockImagePath(int pattern, int colour) {
    // Patterns 2 and 3 share the star blocks of pattern 1.
    int p = ClampPattern(pattern);
    // Pattern 3, colour 2 thus gives "TevroBlock_R1.png".
    if (p == 2 || p == 3) p = 1;
    char path[96];
    std::snprintf(path, sizeof path, "Material/CG/InterFace/TevroBlock_%c%d.png", ColourLetter(colour), p);
    return path;
}

void SetupCharacter(int playerNo, int (&chainPower)[20], int character, int (&normalFaces)[20], int (&loseFaces)[20],
                    std::shared_ptr<C_Image>& namePlate, int (&faceAnimSpeed)[2]) {
    // The base table runs 60, 120 … 1200, in steps of 60.
    for (int k = 0; k < 20; ++k) chainPower[k] = 60 * (k + 1);
    // The played character is stored even when it is out of range, after which only the base table
    // is kept.
    if (playerNo == 1) gameState.playedCharacterP1 = character;
    if (playerNo == 2) gameState.playedCharacterP2 = character;
    if (!GetCharacterData(character)) return;
    LoadCharacter(playerNo, chainPower, character, normalFaces, loseFaces, namePlate, faceAnimSpeed);
}

void LoadCharacter(int playerNo, int (&chainPower)[20], int character, int (&normalFaces)[20], int (&loseFaces)[20],
                   std::shared_ptr<C_Image>& namePlate, int (&faceAnimSpeed)[2]) {
    const CharacterData* data = GetCharacterData(character);
    if (!data) return;
    // Other player numbers skip the face sheets but still load the plate and speeds.
    if (playerNo == 1 || playerNo == 2) {
        LoadGraphicCells(CharacterSheetPath(character, false, playerNo).c_str(), 20, 10, 2, 88, 88, normalFaces);
        LoadGraphicCells(CharacterSheetPath(character, true, playerNo).c_str(), 20, 10, 2, 88, 88, loseFaces);
    }
    namePlate = MakeImage(CharacterNamePlatePath(character).c_str());
    faceAnimSpeed[0] = data->faceSpeed[0];
    faceAnimSpeed[1] = data->faceSpeed[1];
    if (gameState.abilitiesOn && data->chainPower)
        for (int k = 0; k < 20; ++k) chainPower[k] = data->chainPower[k];
}

void LoadBlockImages(std::shared_ptr<C_Image> (&blockImages)[6], std::shared_ptr<C_Image> (&starBlockImages)[6]) {
    int pattern = gameState.blockPattern;
    // Pattern 0 picks a random pattern for this load.
    if (pattern == 0) pattern = GetRandomUpTo(5) + 1;
    // Slot 0 stays without an owner: colour 0 draws nothing.
    blockImages[0].reset();
    starBlockImages[0].reset();
    for (int colour = 1; colour <= 5; ++colour)
        blockImages[colour] = MakeImage(BlockImagePath(pattern, colour).c_str());
    for (int colour = 1; colour <= 5; ++colour)
        starBlockImages[colour] = MakeImage(StarBlockImagePath(pattern, colour).c_str());
}
