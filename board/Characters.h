#pragma once
// The eleven characters (and the random pick, 11) and the block patterns.

#include <memory>
#include <string>

class C_Image;

constexpr int kCharacterCount = 12;  // 0..10 characters, 11 the random choice
constexpr int kRandomCharacter = 11;

struct CharacterData {
    const char* name;       // Shift_JIS at run time
    int sheet;              // two-digit number in the file names
    int faceSpeed[2];       // frames per face frame: normal, losing
    int starOffset;         // added to star-countdown restarts, abilities on only
    const int* chainPower;  // 20 entries with abilities on; nullptr keeps the base table
};

// Index 0..11; anything else gives nullptr.
const CharacterData* GetCharacterData(int character);

// "Material/CG/Character/Dnn_Normal1.png" and friends; playerNo 1 or 2.
std::string CharacterSheetPath(int character, bool losing, int playerNo);
std::string CharacterNamePlatePath(int character);

// Files of a pattern 1..6 for colour 1..5 (B, R, W, G, Y).
std::string BlockImagePath(int pattern, int colour);
std::string StarBlockImagePath(int pattern, int colour);

// Base table, played character into the game state, then the character's loader.
void SetupCharacter(int playerNo, int (&chainPower)[20], int character, int (&normalFaces)[20], int (&loseFaces)[20],
                    std::shared_ptr<C_Image>& namePlate, int (&faceAnimSpeed)[2]);
// Sheets, name plate, face speeds and (abilities on) the chain-power table of one character.
void LoadCharacter(int playerNo, int (&chainPower)[20], int character, int (&normalFaces)[20], int (&loseFaces)[20],
                   std::shared_ptr<C_Image>& namePlate, int (&faceAnimSpeed)[2]);
// Block and star-block images of the pattern in force; pattern 0 draws one.
void LoadBlockImages(std::shared_ptr<C_Image> (&blockImages)[6], std::shared_ptr<C_Image> (&starBlockImages)[6]);
