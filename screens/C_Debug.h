#pragma once
#include "framework/Scene.h"

// A plain list of every scene but this one, one line per row of kSceneNames
// (framework/Scene.h); any of them can be started from here.
class C_Debug : public C_Scene {
public:
    void Init() override;
    bool Update() override;
    void Draw() override;

    int cursor = 1;  // the highlighted scene id
};
