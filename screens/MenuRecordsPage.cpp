#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "kit/kit.h"
#include "screens/C_Menu.h"

// The three high-score tables, one at a time beside the item column; moving
// the cursor is what chooses the table.

namespace {

constexpr int kBackRow = 3;

}  // namespace

void C_Menu::UpdateRecordsPage() {
    if (Ready()) {
        StepColumn(kBackRow);
        if (Pressed(BUTTON_A) && cursor == kBackRow) Choose(true);
        if (Pressed(BUTTON_B)) {
            cursor = kBackRow;
            Choose(true);
        }
    }
    if (AtFadeEnd()) {
        EnterPage(MENU_PAGE_TOP);
        gameState.abilitiesOn = true;
    }
}

void C_Menu::DrawRecordsPage() {
    DrawBackground();
    DrawImage(320, 30, rankingBoard, 1);
    DrawItem(0, 0, menuEndress);
    DrawItem(1, 1, menuScoreAttack);
    DrawItem(2, 2, menuSurvival);
    DrawItem(3, kBackRow, menuBackB);
    if (cursor < 0 || cursor >= kBackRow) return;

    DrawRecordTableTitle(cursor, fontSmall);
    for (int i = 0; i < kRankRows; ++i) DrawRecordRow(hiScoreRecord, cursor, i, *this);
}
