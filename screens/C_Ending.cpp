#include "screens/C_Ending.h"

#include "framework/PlainScene.h"

void C_Ending::Init() { InitPlainScene(*this); }
bool C_Ending::Update() { return UpdateBackToDebug(*this); }
void C_Ending::Draw() { DrawBackHint("C_Ending"); }
