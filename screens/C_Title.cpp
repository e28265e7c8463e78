#include "screens/C_Title.h"

#include "framework/PlainScene.h"

void C_Title::Init() { InitPlainScene(*this); }
bool C_Title::Update() { return UpdateBackToDebug(*this); }
void C_Title::Draw() { DrawBackHint("C_Title"); }
