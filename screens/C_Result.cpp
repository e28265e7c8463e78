#include "screens/C_Result.h"

#include "framework/PlainScene.h"

void C_Result::Init() { InitPlainScene(*this); }
bool C_Result::Update() { return UpdateBackToDebug(*this); }
void C_Result::Draw() { DrawBackHint("C_Result"); }
