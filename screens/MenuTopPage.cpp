#include "screens/C_Menu.h"

void C_Menu::UpdateTopPage() {}
void C_Menu::DrawTopPage() {}
