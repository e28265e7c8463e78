#include "screens/C_Menu.h"

void C_Menu::UpdateOnePlayerPage() {}
void C_Menu::DrawOnePlayerPage() {}
void C_Menu::UpdateTwoPlayerPage() {}
void C_Menu::DrawTwoPlayerPage() {}
