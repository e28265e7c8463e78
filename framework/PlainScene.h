#pragma once
// Shared bodies of the plain scenes that neither fade nor load anything.

#include "framework/Scene.h"

// Full brightness at once.
void InitPlainScene(C_Scene& scene);

// A leads back to the debug scene.
bool UpdateBackToDebug(C_Scene& scene);

// A heading and the hint that A goes back.
void DrawBackHint(const char* heading);
