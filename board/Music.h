#pragma once
// The game's music: the built-in tracks and the player's own tracks in
// "OreBgm" with their loop starts, as the play scenes, the menu, the title and
// the ending load them; and the play scenes' sound effects.

#include <memory>

class C_Sound;

// Loop starts of the five custom tracks; -1 marks a slot that is not used.
struct OreBgmConfig {
    int loopStartMs[5];
};

// Music numbers: 0 random, 1..10 built in, 11..15 custom, 16 none. The
// opening theme is also the title's and the ending's music.
enum { BGM_RANDOM = 0, BGM_OPENING = 9, BGM_CUSTOM_FIRST = 11, BGM_CUSTOM_LAST = 15, BGM_NONE = 16 };

// The track of a music number 1..16 as the play scenes load it, and the
// menu's preview of the same number where that differs: the menu spells the
// player's files "Orebgm_N", loops track 8 ten milliseconds later and
// previews the character select's music as 16.
struct MusicTrack {
    static constexpr int kOwnLoopStart = -1;  // the player's, from OreBgmConfig
    static constexpr int kSameLoopStart = -2;

    const char* name;  // as the rules page and the music test name it; nullptr for 16
    const char* file;  // nullptr: no music
    int loopStartMs;
    const char* menuFile = nullptr;  // nullptr: file
    int menuLoopStartMs = kSameLoopStart;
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

// The play scenes' sounds: reads the configuration, resolves bgmChoice, loads
// and starts the looped music, then loads the effects in this order.
// timeOverSound is null in the two-player scene, which has none.
void LoadPlaySounds(int& bgmChoice, std::shared_ptr<C_Sound>& music, std::shared_ptr<C_Sound>& countSound,
                    std::shared_ptr<C_Sound>& countEndSound, std::shared_ptr<C_Sound>& pauseSound,
                    std::shared_ptr<C_Sound>* timeOverSound, std::shared_ptr<C_Sound>& moveSound,
                    std::shared_ptr<C_Sound>& decideSound);
