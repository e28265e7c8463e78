#pragma once
#include "framework/Scene.h"

// Stand-in until the real screen exists; A leads to the debug scene.
class C_1Player_Play : public C_Scene {
public:
    void Init() override;
    bool Update() override;
    void Draw() override;
};
