/*
 * Runs a scene's fade in its fadeLevel and state, and sets the frame loop's FadeState directly.
 * StartFadeIn, then StepFade each frame, takes a scene from black to 255, through its own update,
 * and down to the frame FadeOut reaches 0.
 */
#include "framework/SceneFade.h"

#include <algorithm>

namespace {
// C_Scene::state of a scene run by StepFade.
enum : int { FADING_IN = 0, FADED_IN = 1, FADING_OUT = -1 };
}  // namespace

void SetFadeBrightness(C_Scene& scene, int brightness) {
    scene.fade->brightness = brightness;
    scene.fade->step = 0;
}

void ShowFadeLevel(C_Scene& scene) { SetFadeBrightness(scene, scene.fadeLevel); }

bool FadeIn(C_Scene& scene) {
    // From 0 the level reaches 255 on the 51st call, as 51 × 5 = 255.
    scene.fadeLevel = std::min(scene.fadeLevel + kSceneFadeStep, 255);
    return FadedIn(scene);
}

bool FadeOut(C_Scene& scene) {
    scene.fadeLevel -= kSceneFadeStep;
    if (scene.fadeLevel > 0) return false;
    scene.fadeLevel = 0;
    return true;
}

bool FadeOutShowingBlack(C_Scene& scene) { return FadeOutShowingBlackBy(scene, kSceneFadeStep); }

bool FadeOutShowingBlackBy(C_Scene& scene, int step) {
    // The level is tested before the step: with step 5 from 5 it shows 0 for one frame and ends on
    // the next; a step that goes below 0 is clamped on that next call.
    if (scene.fadeLevel > 0) {
        scene.fadeLevel -= step;
        return false;
    }
    scene.fadeLevel = 0;
    return true;
}

bool FadedIn(const C_Scene& scene) { return scene.fadeLevel == 255; }

bool FadedOut(const C_Scene& scene) { return scene.fadeLevel == 0; }

void StartFadeIn(C_Scene& scene) {
    scene.fadeLevel = 0;
    scene.state = FADING_IN;
    SetFadeBrightness(scene, 0);
}

void LeaveByFade(C_Scene& scene) { scene.state = FADING_OUT; }

FadeStep StepFade(C_Scene& scene) {
    switch (scene.state) {
    case FADING_IN:
        if (FadeIn(scene)) scene.state = FADED_IN;
        return FadeStep::Fading;
    case FADING_OUT: return FadeOut(scene) ? FadeStep::Ended : FadeStep::Fading;
    default: return FadeStep::Running;
    }
}

bool Shown(const C_Scene& scene) { return scene.state == FADED_IN; }
