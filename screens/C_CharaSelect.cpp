#include "screens/C_CharaSelect.h"

#include "framework/PlainScene.h"

void C_CharaSelect::Init() { InitPlainScene(*this); }
bool C_CharaSelect::Update() { return UpdateBackToDebug(*this); }
void C_CharaSelect::Draw() { DrawBackHint("C_CharaSelect"); }
