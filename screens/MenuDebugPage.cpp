#include "framework/GameState.h"
#include "framework/KeyRepeat.h"
#include "kit/kit.h"
#include "screens/C_Menu.h"

namespace {

constexpr int kLastItem = 6;

// Counts 1, 10, 12, 14 ...: faster than the other pages.
bool DebugStepActs(int count) { return count == 1 || (count % 2 == 0 && count >= 10); }

const char* const kPages[kLastItem + 1] = {
    "いりぐち", "１人プレイ", "２人対戦", "ルール設定", "レコード", "オプション", "EXIT",
};

}  // namespace

void C_Menu::UpdateDebugPage() {
    // Any brightness, no sounds: this list is for the developer.
    int& up = repeatCount[PLAYER_1][REPEAT_UP];
    int& down = repeatCount[PLAYER_1][REPEAT_DOWN];
    if (Held(BUTTON_UP)) {
        if (DebugStepActs(++up)) cursor = ListCursorStep(cursor, 0, kLastItem, -1, up);
    } else if (Held(BUTTON_DOWN)) {
        if (DebugStepActs(++down)) cursor = ListCursorStep(cursor, 0, kLastItem, 1, down);
    }

    if (Pressed(BUTTON_A)) {
        switch (cursor) {
        case 0:
            EnterPage(MENU_PAGE_TOP);
            gameState.abilitiesOn = true;
            break;
        case 1: EnterPage(MENU_PAGE_ONE_PLAYER); break;
        case 2: EnterPage(MENU_PAGE_TWO_PLAYER); break;
        case 3: EnterPage(MENU_PAGE_RULES); break;
        case 4: EnterPage(MENU_PAGE_RECORDS); break;
        case 5:
            EnterPage(MENU_PAGE_OPTIONS);
            eraseState = kEraseIdle;
            gameState.bgmChoice = 0;
            break;
        default: *sceneId = SCENE_DEBUG; break;
        }
    }
    if (Pressed(BUTTON_B)) *sceneId = SCENE_DEBUG;
}

void C_Menu::DrawDebugPage() {
    DrawBackground();
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int yellow = MakeColorCode(255, 255, 0);
    DrawDefaultText(120, 0, "デバッグ", yellow, 0);
    DrawDefaultText(30, 30, "シーン選択", white, 0);
    // Every scene but the debug scene, from the line at y 60 on.
    for (int id = SCENE_LOGO; id < SCENE_COUNT; ++id) {
        // The menu's own line takes the raw code, as the kit reads any colour code.
        const unsigned int colour = id == SCENE_MENU ? 0xFFFF00u : white;
        DrawDefaultText(60, 40 + 20 * id, kSceneNames[id].shown, colour, 0);
    }
    for (int k = 0; k <= kLastItem; ++k) DrawDefaultText(200, 60 + 20 * k, kPages[k], white, 0);
    DrawDefaultText(170, 60 + 20 * cursor, "◇", yellow, 0);
}
