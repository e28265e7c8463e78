/*
 * Makes a scene's two fonts with the kit, keeping the handles in fontSmall and fontLarge.
 */
#include "framework/SceneFonts.h"

#include "kit/kit.h"

namespace {
const char kFontFace[] = "ＭＳ ゴシック";
constexpr int kAntialiased = 18;
}  // namespace

void CreateSceneFonts(C_Scene& scene) {
    scene.fontSmall = CreateFontToHandle(kFontFace, 16, 0, kAntialiased, -1, -1, 0, -1);
    scene.fontLarge = CreateFontToHandle(kFontFace, 20, 0, kAntialiased, -1, -1, 0, -1);
}
