#pragma once
// The menu after a game, on the game-over and the result screens: play
// again, another character, other rules or quit, steered by the first
// player's controls.

#include <memory>

#include "framework/Owners.h"
#include "framework/Scene.h"

enum { AFTER_GAME_RETRY = 0, AFTER_GAME_CHARACTER = 1, AFTER_GAME_RULES = 2, AFTER_GAME_QUIT = 3 };

// Up and down held on the first player's bindings, counted in the scene's
// repeat counters and acting by its delay; every move plays moveSound.
void StepAfterGameMenu(C_Scene& scene, int& cursor, int delay, const std::shared_ptr<C_Sound>& moveSound);

// The four items, every one white, and the arrow at the cursor, each over its shadow.
void DrawAfterGameMenu(int cursor, int font);
