#include "screens/C_Menu.h"

void C_Menu::UpdateDebugPage() {}
void C_Menu::DrawDebugPage() {}
