#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "kit/kit.h"
#include "screens/C_Menu.h"

// The three high-score tables, one at a time beside the item column; moving
// the cursor is what chooses the table.

namespace {

constexpr int kBackRow = 3;

const char* const kTitles[kBackRow] = {"エンドレスプレイ", "３分スコアアタック", "勝ち抜きサバイバル"};

// A name ends inside its field even when a damaged record holds none.
struct Name {
    explicit Name(const char* field) {
        int n = 0;
        while (n < kNameBytes - 1 && field[n] != '\0') {
            text[n] = field[n];
            ++n;
        }
        text[n] = '\0';
    }
    char text[kNameBytes];
};

// A number whose right edge stands at x = right.
void DrawRightAligned(int right, int y, unsigned int colour, int font, int value) {
    const int width = MeasureFormattedTextWithFont(font, "%d", value);
    DrawFormattedTextWithFont(right - width, y, colour, font, "%d", value);
}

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

    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int yellow = MakeColorCode(255, 255, 127);
    const unsigned int cyan = MakeColorCode(127, 255, 255);
    DrawTextWithFont(441, 48, kTitles[cursor], MakeColorCode(127, 0, 0), fontSmall, 0, 0);
    DrawTextWithFont(440, 47, kTitles[cursor], white, fontSmall, 0, 0);

    const HiScoreRecord& r = hiScoreRecord;
    for (int i = 0; i < kRankRows; ++i) {
        const int y = 93 + 40 * i;
        switch (cursor) {
        case 0:
            DrawRightAligned(625, y - 3, yellow, fontLarge, r.endlessScore[i]);
            DrawRecordTime(r.endlessFrames[i], this, y);
            break;
        case 1: {
            const int chain = r.scoreAttackChain[i];
            DrawRightAligned(625, y - 3, yellow, fontLarge, r.scoreAttackScore[i]);
            DrawFormattedTextWithFont(484, y, cyan, fontSmall, chain < 10 ? "0%d" : "%d", chain);
            DrawTextWithFont(505, y, "連鎖", white, fontSmall, 0, 0);
            break;
        }
        default:
            DrawRightAligned(519, y - 3, yellow, fontLarge, r.survivalWins[i]);
            DrawRightAligned(627, y, yellow, fontSmall, r.survivalScore[i]);
            DrawTextWithFont(521, y, "勝", white, fontSmall, 0, 0);
            break;
        }
        DrawFormattedTextWithFont(365, y, white, fontSmall, "%s", Name(r.names[cursor][i]).text);
    }
}
