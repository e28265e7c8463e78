#include "screens/C_Menu.h"

// Not built yet: the debug list stands in.
void C_Menu::UpdateOptionsPage() { UpdateDebugPage(); }
void C_Menu::DrawOptionsPage() { DrawDebugPage(); }
