#include "board/C_2Player_Play.h"

#include "framework/PlainScene.h"

void C_2Player_Play::Init() { InitPlainScene(*this); }
bool C_2Player_Play::Update() { return UpdateBackToDebug(*this); }
void C_2Player_Play::Draw() { DrawBackHint("C_2Player_Play"); }
