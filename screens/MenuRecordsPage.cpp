#include "screens/C_Menu.h"

// Not built yet: shown as the debug list, like a page the menu does not know.
void C_Menu::UpdateRecordsPage() {
    page = MENU_PAGE_DEBUG;
    UpdateDebugPage();
}

void C_Menu::DrawRecordsPage() {
    page = MENU_PAGE_DEBUG;
    DrawDebugPage();
}
