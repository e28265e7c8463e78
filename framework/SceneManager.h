#pragma once
// The application object: owns the current scene, the input block, the fade
// state and the frame timing, and runs the frame loop.

#include <memory>

#include "framework/Input.h"
#include "framework/Scene.h"

class C_SceneManager {
public:
    C_SceneManager();  // after the kit has started: loads the bindings, builds the logo
    ~C_SceneManager();
    C_SceneManager(const C_SceneManager&) = delete;
    C_SceneManager& operator=(const C_SceneManager&) = delete;

    void Run();
    // One frame after the message pump; false once the loop is to end.
    bool RunFrame();
    void ChangeScene();
    void DrawFps();

    bool changePending = false;
    std::unique_ptr<C_Scene> scene;
    C_Input input;
    FadeState fade;
    bool skipDraw = false;
    int fpsFrameCount = 0;
    int frameDelta = 0;
    int fpsWindowStart = 0;
    int fpsWindowEnd = 0;
    int lastFrameTime = 0;
    int frameStartTime = 0;
    int limiterPhase = 0;
    double fps = 60.0;
    int sceneId = SCENE_LOGO;

private:
    void Pace();
};
