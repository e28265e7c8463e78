#pragma once
// The two fonts of a scene, made in its Init and deleted with it: the game's
// font face, anti-aliased, at 16 pixels (fontSmall) and 20 pixels (fontLarge).

#include "framework/Scene.h"

void CreateSceneFonts(C_Scene& scene);
