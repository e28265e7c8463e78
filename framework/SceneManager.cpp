/*
 * Runs the frame loop: poll input, update the scene unless the fade waits, stop on quit or the
 * exit id, measure the rate, step the brightness, draw unless the frame was slow, present and
 * pace. The next scene is built on the following updating frame from the id the finished one
 * wrote.
 */
#include "framework/SceneManager.h"

#include "framework/SaveData.h"
#include "kit/kit.h"

namespace {
const char kKeyDataPath[] = "SaveData/keyData.dat";
constexpr int kSlowFrameMs = 32;
constexpr int kRateWindowFrames = 30;
}  // namespace

C_SceneManager::C_SceneManager() {
    const int now = GetMillisecondCount();
    lastFrameTime = fpsWindowEnd = fpsWindowStart = now;
    input.keyDataPath = kKeyDataPath;
    if (!input.LoadKeyData()) input.SetDefaultBindings();
    input.Poll();
    input.Poll();
    ChangeScene();
}

C_SceneManager::~C_SceneManager() = default;

void C_SceneManager::ChangeScene() {
    // The old scene goes before the new one is made, so the two never hold their fonts and owners
    // at once.
    scene.reset();
    scene = CreateScene(sceneId);
    scene->fade = &fade;
    scene->sceneId = &sceneId;
    scene->input = &input;
    scene->Init();
}

void C_SceneManager::Run() {
    while (PumpMessages() == 0)
        if (!RunFrame()) return;
    // The window was closed: the scene and what it holds still go before the kit ends.
    scene.reset();
}

bool C_SceneManager::RunFrame() {
    frameStartTime = GetMillisecondCount();
    input.Poll();

    if (fade.waitFrames < 1) {
        // A scene that reported it was finished still draws once more, and is replaced only on the
        // next frame without wait frames.
        if (changePending) ChangeScene();
        changePending = scene->Update();
    }

    if (input.IsJustPressed(BUTTON_QUIT, 1) || sceneId == SCENE_EXIT) {
        scene.reset();
        input.SaveKeyData();
        return false;
    }

    const int now = GetMillisecondCount();
    frameDelta = now - lastFrameTime;
    lastFrameTime = now;
    if (fpsFrameCount == 1) {
        fpsWindowStart = now;
    } else if (fpsFrameCount == kRateWindowFrames + 1) {
        fpsWindowEnd = now;
        // A window spans 30 frame intervals: 500 ms gives 1000 / (500 / 30) = 60 fps.
        fps = 1000 / ((fpsWindowEnd - fpsWindowStart) / double(kRateWindowFrames));
        fpsFrameCount = 0;
        lastFrameTime = GetMillisecondCount();
    }
    ++fpsFrameCount;

    if (fade.waitFrames >= 1) --fade.waitFrames;

    fade.brightness += fade.step;
    // Brightness is clamped to 0..255 and the step stopped at either end.
    if (fade.brightness >= 255 || fade.brightness <= 0) {
        fade.step = 0;
        fade.brightness = fade.brightness >= 255 ? 255 : 0;
    }
    SetDrawBrightness(fade.brightness, fade.brightness, fade.brightness);

    // A frame 32 ms or more after the last skips clearing and drawing but still presents.
    skipDraw = frameDelta >= kSlowFrameMs;
    if (!skipDraw) {
        ClearDrawTarget();
        scene->Draw();
        SetDrawBrightness(255, 255, 255);
        DrawFps();
    }
    PresentFrame();
    Pace();
    return true;
}

void C_SceneManager::Pace() {
#ifndef PLINOA_VSYNC
    int elapsed = GetMillisecondCount() - frameStartTime;
    // Across the clock's wrap the difference turns negative; never sleep past one target.
    if (elapsed < 0) elapsed = 0;
    // Two frames in three wait up to 17 ms and the third up to 16 ms, 50 ms per three frames; a
    // frame already past its target neither sleeps nor moves the phase.
    if (limiterPhase % 3 == 2) {
        if (elapsed < 16) {
            Sleep(unsigned(16 - elapsed));
            limiterPhase = 0;
        }
    } else if (elapsed < 17) {
        Sleep(unsigned(17 - elapsed));
        limiterPhase += 1;
    }
#endif
}

void C_SceneManager::DrawFps() {
    if (optionData.showFps != 1) return;
    DrawFormattedDefaultText(559, 461, MakeColorCode(127, 127, 127), "FPS %.1f", fps);
    DrawFormattedDefaultText(558, 460, MakeColorCode(255, 255, 255), "FPS %.1f", fps);
}
