/*
 * Shows the logo and plays its sound, fading in while the scene id still names the logo. Pressing
 * A once the fade-in is complete, or reaching frame 200, switches the id to the title. After that,
 * each Update fades out, and the scene ends when FadeOutShowingBlack returns true.
 */
#include "screens/C_Logo.h"

#include "framework/SceneFade.h"
#include "kit/kit.h"

namespace {
constexpr int kShowFrames = 200;
}  // namespace

C_Logo::~C_Logo() {
    DeleteHandle(logoImage);
    DeleteHandle(logoSound);
}

void C_Logo::Init() {
    logoImage = LoadGraphicFile("Material/CG/BG/logo.png", 0);
    logoSound = LoadSoundFile("Material/Snd/SE/logoSe.wav", 3, -1);
    PlaySoundHandle(logoSound, PLAY_ONCE, 1);
    fadeLevel = 0;
    frameCount = 0;
    SetFadeBrightness(*this, 0);
}

bool C_Logo::Update() {
    ++frameCount;
    if (*sceneId == SCENE_LOGO) FadeIn(*this);
    else if (FadeOutShowingBlack(*this)) return true;
    if ((input->IsJustPressed(BUTTON_A, 1) && FadedIn(*this)) || frameCount == kShowFrames) *sceneId = SCENE_TITLE;
    ShowFadeLevel(*this);
    return false;
}

void C_Logo::Draw() { DrawGraphic(0, 0, logoImage, 1); }
