/*
 * Placeholder how-to-play scene built from the shared plain-scene helpers.
 */
#include "screens/C_Tutorial.h"

#include "framework/PlainScene.h"

void C_Tutorial::Init() { InitPlainScene(*this); }
bool C_Tutorial::Update() { return UpdateBackToDebug(*this); }
void C_Tutorial::Draw() { DrawBackHint("遊び方せつめい画面"); }
