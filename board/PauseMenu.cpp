/*
 * Handles one frame of the pause menu and draws it. UpdatePauseMenu reads fresh presses through
 * the route, moves the caller-held cursor within PAUSE_CONTINUE..PAUSE_QUIT and plays each press's
 * sound; DrawPauseMenu lists kItems with the arrow at that cursor.
 */
#include "board/PauseMenu.h"

#include "kit/kit.h"

namespace {
// Listed in PAUSE_ order so that the cursor indexes the items directly.
const char* const kItems[PAUSE_QUIT + 1] = {"つづける", "キャラを変える", "ルールを変える", "やめる"};
}  // namespace

PauseChoice UpdatePauseMenu(const C_Input& input, const InputRoute& route, int& cursor, bool resetOnStart,
                            const PauseSounds& sounds) {
    PauseChoice choice;
    if (route.JustPressed(input, BUTTON_START)) {
        if (resetOnStart) cursor = PAUSE_CONTINUE;
        choice.resume = true;
        PlaySound(sounds.pause, PLAY_ONCE);
    }
    // A is checked before up and down, so it acts on the item selected before this frame's move.
    if (route.JustPressed(input, BUTTON_A)) {
        if (cursor == PAUSE_CONTINUE) {
            choice.resume = true;
            PlaySound(sounds.pause, PLAY_ONCE);
        } else {
            choice.leave = cursor;
            PlaySound(sounds.decide, PLAY_ONCE);
        }
    }
    if (route.JustPressed(input, BUTTON_UP) && cursor > PAUSE_CONTINUE) {
        PlaySound(sounds.move, PLAY_ONCE);
        --cursor;
    }
    if (route.JustPressed(input, BUTTON_DOWN) && cursor < PAUSE_QUIT) {
        PlaySound(sounds.move, PLAY_ONCE);
        ++cursor;
    }
    return choice;
}

void DrawPauseMenu(int x, int cursor, int font) {
    const unsigned int white = MakeColorCode(255, 255, 255);
    for (int i = 0; i <= PAUSE_QUIT; ++i) DrawTextWithFont(x, 250 + 30 * i, kItems[i], white, font, 0);
    DrawTextWithFont(x - 23, 250 + 30 * cursor, "→", white, font, 0);
}
