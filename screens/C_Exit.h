#pragma once
#include "framework/Scene.h"

// The class of the exit id. The frame loop quits as soon as the id is written,
// so this is never built in practice.
class C_Exit : public C_Scene {
public:
    void Init() override;
    bool Update() override;
    void Draw() override;
};
