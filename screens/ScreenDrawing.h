#pragma once
// Drawing that the character select, the game-over and the result screens
// share: the scrolling chequer, shadowed texts, portraits and play times.

#include <memory>
#include <string>

#include "framework/KeyRepeat.h"
#include "framework/Owners.h"

// 7 x 5 tiles of 128 pixels, even squares from one image and odd squares from
// the other, drawn opaque and shifted left by scroll.
void DrawChequer(int scroll, const std::shared_ptr<C_Image>& even, const std::shared_ptr<C_Image>& odd);

// A text drawn first one pixel right and down in the shadow colour, then at its place.
void DrawShadowedText(int x, int y, const char* text, unsigned int main, unsigned int shadow, int font);

// "./Material/CG/Character/Dnn_<kind>.png" of character 0..10, kind like
// "Normal1" or "Lose2"; 11 and anything else give the random sheet.
std::string FaceSheetPath(int character, const char* kind);

// "./Material/CG/Character/CharaNamenn_S.png", the small name plate of
// character 0..10; 11 and anything else give the random pick's, number 00.
std::string NamePlatePath(int character);

// The 88 x 88 portrait cut from the top-left corner of a face sheet; the
// sheet itself is deleted, the portrait stays valid.
int LoadPortrait(const std::string& sheetPath);

// Minutes, seconds and tenths of a frame count as "mm:", "ss:" and "t", drawn
// one after the other from x in the font and colour given.
void DrawPlayTime(int frames, int x, int y, unsigned int colour, int font);
