#pragma once
#include "framework/Scene.h"

// A placeholder screen; A leads back to the debug scene.
class C_Story : public C_Scene {
public:
    void Init() override;
    bool Update() override;
    void Draw() override;
};
