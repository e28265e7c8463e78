#pragma once
// A scene's fade. Each scene keeps its own brightness in fadeLevel: 5 a frame
// up to 255 as it starts, 5 a frame (or a step of its own) down to 0 before it
// ends, handed to the frame loop every update with a step of 0.

#include "framework/Scene.h"

constexpr int kSceneFadeStep = 5;

// Sets the frame loop's brightness at once, with no step of its own.
void SetFadeBrightness(C_Scene& scene, int brightness);
// Hands the scene's own brightness to the frame loop.
void ShowFadeLevel(C_Scene& scene);

// One frame brighter, held at 255; true once at 255.
bool FadeIn(C_Scene& scene);
// One frame darker; true on the frame black is reached, so the scene ends
// before a black frame of its own is shown.
bool FadeOut(C_Scene& scene);
// One frame darker; true only on the frame after black was reached, so the
// scene ends on a black frame.
bool FadeOutShowingBlack(C_Scene& scene);
// The same with a step of the scene's own.
bool FadeOutShowingBlackBy(C_Scene& scene, int step);

// At full brightness: the fade-in is over.
bool FadedIn(const C_Scene& scene);
// At black: the fade-out is over (or the fade-in has not begun).
bool FadedOut(const C_Scene& scene);

// Scenes that fade in, run until they leave, and fade out keep their place in
// C_Scene::state. StartFadeIn begins from black; LeaveByFade starts the fade-out.
void StartFadeIn(C_Scene& scene);
void LeaveByFade(C_Scene& scene);

enum class FadeStep {
    Running,  // faded in: the scene's own update runs
    Fading,   // fading in or out: nothing else runs
    Ended,    // faded out: the scene is finished
};
// One frame of such a scene's fade. On Ended the fade state is left as it was.
FadeStep StepFade(C_Scene& scene);
// Such a scene is faded in and not leaving: its own update runs and takes keys.
bool Shown(const C_Scene& scene);
