#pragma once
// The pause menu of the play scenes: go on, another character, other rules or
// quit, moved by fresh presses of up and down, without wrapping.

#include <memory>

#include "framework/InputRoute.h"
#include "framework/Owners.h"

enum { PAUSE_CONTINUE = 0, PAUSE_CHARACTER = 1, PAUSE_RULES = 2, PAUSE_QUIT = 3 };

// What one frame of the menu asked for: start, or A on the first item, goes
// on with the game; A on another item leaves it. Both can come in one frame.
struct PauseChoice {
    bool resume = false;
    int leave = PAUSE_CONTINUE;  // PAUSE_CHARACTER .. PAUSE_QUIT; PAUSE_CONTINUE when none
};

struct PauseSounds {
    const std::shared_ptr<C_Sound>& pause;   // start, and A on the first item
    const std::shared_ptr<C_Sound>& decide;  // A on an item that leaves the game
    const std::shared_ptr<C_Sound>& move;
};

// One frame on the pausing player's controls, in this order: start (which
// puts the cursor back on the first item when resetOnStart), A, up, down.
PauseChoice UpdatePauseMenu(const C_Input& input, const InputRoute& route, int& cursor, bool resetOnStart,
                            const PauseSounds& sounds);

// The items in white from (x, 250) down, 30 pixels apart, and the arrow 23
// pixels left of the cursor's item.
void DrawPauseMenu(int x, int cursor, int font);
