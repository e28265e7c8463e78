#pragma once
// Drawing that the menu, the character select, the game-over and the result
// screens share: the scrolling chequer, shadowed texts, portraits, play
// times, the records tables, COM levels and handicaps.

#include <memory>
#include <string>

#include "framework/KeyRepeat.h"
#include "framework/Owners.h"
#include "framework/SaveData.h"
#include "framework/Scene.h"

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

// A record's play time at x 478 in the scene's small font and the cyan of
// times, like 03:07:5 (the records page and the game-over table).
void DrawRecordTime(int frames, const C_Scene* scene, int y);

// The title of records table 0..2 over the table, in the font given; another
// table number draws an empty title.
void DrawRecordTableTitle(int table, int font);

// Row 0..9 of a records table (0 endless, 1 score attack, 2 survival) at
// y = 93 + 40 row, in the scene's fonts: the score and the time, the score
// and the longest chain, or the wins and the score; then the name.
void DrawRecordRow(const HiScoreRecord& records, int table, int row, const C_Scene& scene);

// A number as "%d" whose right edge stands at x = right.
void DrawRightAligned(int right, int y, int value, unsigned int colour, int font);

// "COM:　%d" in orange up to level 9, "COM: %d" in red from 10.
void DrawComLevel(int x, int y, int level, int font);

// "ﾊﾝﾃﾞ: +%d", "ﾊﾝﾃﾞ:  0" or "ﾊﾝﾃﾞ: %d" in cyan.
void DrawHandicap(int x, int y, int value, int font);
