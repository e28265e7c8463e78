#include "screens/C_Menu.h"

// Not built yet: the debug list stands in.
void C_Menu::UpdateRecordsPage() { UpdateDebugPage(); }
void C_Menu::DrawRecordsPage() { DrawDebugPage(); }
