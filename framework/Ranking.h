#pragma once
// Entering a one-player result and its name into the high-score tables.

#include "framework/SaveData.h"

// Ranks the last game of GameState's play mode into hiScoreRecord.
void InsertHiScore();

// Stores an 11-byte name into the row the last insertion made.
void SetHiScoreName(HiScoreRecord& record, const char* name);
