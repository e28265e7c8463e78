#include "screens/C_GameOver.h"

#include "framework/PlainScene.h"

void C_GameOver::Init() { InitPlainScene(*this); }
bool C_GameOver::Update() { return UpdateBackToDebug(*this); }
void C_GameOver::Draw() { DrawBackHint("C_GameOver"); }
