#include "screens/C_Menu.h"

void C_Menu::UpdateRulesPage() {}
void C_Menu::DrawRulesPage() {}
