#pragma once
#include "framework/Scene.h"

// The first scene: the logo fades in with its sound, waits and fades into the title.
class C_Logo : public C_Scene {
public:
    ~C_Logo() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    int logoImage = -1;
    int logoSound = -1;
    int frameCount = 0;
};
