/*
 * Placeholder story scene built from the shared plain-scene helpers.
 */
#include "screens/C_Story.h"

#include "framework/PlainScene.h"

void C_Story::Init() { InitPlainScene(*this); }
bool C_Story::Update() { return UpdateBackToDebug(*this); }
void C_Story::Draw() { DrawBackHint("ストーリー画面"); }
