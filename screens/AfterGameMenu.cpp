#include "screens/AfterGameMenu.h"

#include "framework/KeyRepeat.h"
#include "kit/kit.h"
#include "screens/ScreenDrawing.h"

namespace {
const char* const kItems[AFTER_GAME_QUIT + 1] = {"もう１回する", "キャラを変える", "ルールを変える", "やめる"};
}  // namespace

void StepAfterGameMenu(C_Scene& scene, int& cursor, int delay, const std::shared_ptr<C_Sound>& moveSound) {
    const struct {
        int binding, counter, step;
    } directions[] = {{BUTTON_UP, REPEAT_UP, -1}, {BUTTON_DOWN, REPEAT_DOWN, 1}};
    for (const auto& d : directions) {
        if (!scene.input->IsHeld(d.binding, 1)) continue;
        const int count = ++scene.repeatCount[PLAYER_1][d.counter];
        if (!RepeatActs(count, delay)) continue;
        const int to = ListCursorStep(cursor, AFTER_GAME_RETRY, AFTER_GAME_QUIT, d.step, count);
        if (to == cursor) continue;
        cursor = to;
        PlaySound(moveSound, PLAY_ONCE);
    }
}

void DrawAfterGameMenu(int cursor, int font) {
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int grey = MakeColorCode(127, 127, 127);
    DrawShadowedText(100, 331 + 28 * cursor, "→", white, grey, font);
    for (int i = 0; i <= AFTER_GAME_QUIT; ++i) DrawShadowedText(150, 331 + 28 * i, kItems[i], white, grey, font);
}
