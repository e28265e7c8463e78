/*
 * Lists every scene id from the logo to the last one and starts the one picked. Up and down move a
 * highlight with key repeat, and A writes the highlighted id into the scene id and ends the scene.
 * The repeat counters live in the scene's per-player table and are cleared whenever their
 * direction is released.
 */
#include "screens/C_Debug.h"

#include "framework/KeyRepeat.h"
#include "framework/SceneFade.h"
#include "kit/kit.h"

namespace {

// Every scene but this one, in the order of the ids.
constexpr int kFirst = SCENE_LOGO;
constexpr int kLast = SCENE_COUNT - 1;
constexpr int kRepeatDelay = 20;

}  // namespace

void C_Debug::Init() {
    // Both counters start at zero, so a direction already held when the scene opens counts from
    // scratch.
    repeatCount[PLAYER_1][REPEAT_UP] = 0;
    repeatCount[PLAYER_1][REPEAT_DOWN] = 0;
    cursor = kFirst;
    // The list is shown at full brightness at once, with no fade.
    SetFadeBrightness(*this, 255);
}

bool C_Debug::Update() {
    int& up = repeatCount[PLAYER_1][REPEAT_UP];
    int& down = repeatCount[PLAYER_1][REPEAT_DOWN];
    const bool upHeld = input->IsHeld(BUTTON_UP, 1);
    const bool downHeld = input->IsHeld(BUTTON_DOWN, 1);
    if (upHeld) {  // up wins when both are held
        if (RepeatActs(++up, kRepeatDelay)) cursor = ListCursorStep(cursor, kFirst, kLast, -1, up);
    } else if (downHeld) {
        if (RepeatActs(++down, kRepeatDelay)) cursor = ListCursorStep(cursor, kFirst, kLast, 1, down);
    }
    // The reset comes after the moves, so a count reaches zero on the first frame its button is
    // up; while up wins, the down count waits untouched unless down is released.
    if (!upHeld) up = 0;
    if (!downHeld) down = 0;

    if (!input->IsJustPressed(BUTTON_A, 1)) return false;
    *sceneId = cursor;
    return true;
}

void C_Debug::Draw() {
    const unsigned int white = MakeColorCode(255, 255, 255);
    DrawDefaultText(0, 0, "デバッグ画面", white, 0);
    DrawDefaultText(30, 30, "シーン選択", white, 0);
    // Each row sits at y 40 + 20 * id, and the marker below uses the same formula, so for id 3
    // both sit at y 100.
    for (int id = kFirst; id <= kLast; ++id) DrawDefaultText(60, 40 + 20 * id, kSceneNames[id].shown, white, 0);
    DrawDefaultText(30, 40 + 20 * cursor, "◇", white, 0);
}
