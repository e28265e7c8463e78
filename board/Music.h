#pragma once
// The game's music: the built-in tracks and the player's own tracks in
// "OreBgm" with their loop starts (the table is board/MusicTable.h), as the
// play scenes, the menu, the title and the ending load them; and the play
// scenes' sound effects.

#include <memory>

#include "board/MusicTable.h"

class C_Sound;

// Loop starts of the five custom tracks; -1 marks a slot that is not used.
struct OreBgmConfig {
    int loopStartMs[5];
};

// The row of a music number 1..16; any other number gives track 1's, which
// the play scenes play for it.
const MusicTrack& MusicOf(int number);
// The name of a built-in or custom track 1..15; nullptr for any other number.
const char* MusicName(int number);
// A custom slot whose loop start reads -1 is not used.
bool IsUnusedCustom(int choice, const OreBgmConfig& config);

// Reads "OreBgm/OreBgmConfig.dat"; a missing file is created with five "-1"
// lines (when the folder exists) and every slot reads as unused.
void LoadOreBgmConfig(OreBgmConfig& config);

// File of a music number as the play scenes load it; nullptr for no music.
const char* PlayBgmFile(int choice);
// Loop start in milliseconds of a music number (0 for no music).
int PlayBgmLoopStart(int choice, const OreBgmConfig& config);
// The menu's preview track of a music number 1..16, and its loop start:
// none (-1) for a custom slot whose configured start is negative.
const char* MenuBgmFile(int number);
int MenuBgmLoopStart(int number, const OreBgmConfig& config);
// Draws again while the choice is random or an unused custom slot.
int ResolveBgmChoice(int choice, const OreBgmConfig& config);

// The sounds of a play scene, as LoadPlaySounds leaves them.
struct PlaySceneSounds {
    int bgmChoice = BGM_RANDOM;  // the music number that plays, never random nor an unused slot
    std::shared_ptr<C_Sound> music, countSound, countEndSound, pauseSound;
    std::shared_ptr<C_Sound> timeOverSound;  // null unless asked for: the two-player scene has none
    std::shared_ptr<C_Sound> moveSound, decideSound;
};

// The play scenes' sounds: reads the configuration, resolves bgmChoice, loads
// and starts the looped music, then loads the effects in this order.
PlaySceneSounds LoadPlaySounds(int bgmChoice, bool withTimeOver);
