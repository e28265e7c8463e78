/*
 * Shared init, update and text of the plain scenes; only pad 1's A press writes the debug id and
 * reports the scene finished.
 */
#include "framework/PlainScene.h"

#include "framework/SceneFade.h"
#include "kit/kit.h"

void InitPlainScene(C_Scene& scene) { SetFadeBrightness(scene, 255); }

bool UpdateBackToDebug(C_Scene& scene) {
    if (!scene.input->IsJustPressed(BUTTON_A, 1)) return false;
    *scene.sceneId = SCENE_DEBUG;
    return true;
}

void DrawBackHint(const char* heading) {
    const unsigned int white = MakeColorCode(255, 255, 255);
    DrawDefaultText(200, 220, "Zキーで戻る", white, 0);
    DrawDefaultText(0, 0, heading, white, 0);
}
