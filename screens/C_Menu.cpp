#include "screens/C_Menu.h"

#include "framework/PlainScene.h"

void C_Menu::Init() { InitPlainScene(*this); }
bool C_Menu::Update() { return UpdateBackToDebug(*this); }
void C_Menu::Draw() { DrawBackHint("C_Menu"); }
