#include "board/C_1Player_Play.h"

#include "framework/PlainScene.h"

void C_1Player_Play::Init() { InitPlainScene(*this); }
bool C_1Player_Play::Update() { return UpdateBackToDebug(*this); }
void C_1Player_Play::Draw() { DrawBackHint("C_1Player_Play"); }
