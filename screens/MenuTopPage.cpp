/*
 * Drives the menu's first page, whose items lead to the one-player page, the two-player page, the
 * options, the records or out of the game, while B returns to the title. UpdateTopPage takes input
 * only when Ready() allows. When the fade ends, it acts on the cursor and the goBack flag that
 * Choose left behind. DrawTopPage draws the items and the help for the cursor.
 */
#include "framework/GameState.h"
#include "screens/C_Menu.h"

namespace {

// Cursor values; 2 belongs to a how-to-play item that is not offered.
enum { ONE_PLAYER = 0, TWO_PLAYERS = 1, OPTIONS = 3, RECORDS = 4, EXIT = 5 };

}  // namespace

void C_Menu::UpdateTopPage() {
    if (Ready()) {
        if (Pressed(BUTTON_A)) Choose(false);
        if (Pressed(BUTTON_B)) Choose(true);
        // A choice made this frame keeps its item: a held direction must not
        // hand it to the neighbour.
        if (Step(REPEAT_UP, BUTTON_UP) && !leaving) {
            if (cursor == ONE_PLAYER) {
                if (Count(REPEAT_UP) == 1) MoveCursor(EXIT);
            } else {
                // Up from the options skips the unused value 2.
                MoveCursor(cursor == OPTIONS ? TWO_PLAYERS : cursor - 1);
            }
        }
        if (Step(REPEAT_DOWN, BUTTON_DOWN) && !leaving) {
            if (cursor == EXIT) {
                // Wrapping to the top needs a fresh press.
                if (Count(REPEAT_DOWN) == 1) MoveCursor(ONE_PLAYER);
            } else {
                MoveCursor(cursor == TWO_PLAYERS ? OPTIONS : cursor + 1);
            }
        }
    }
    if (!AtFadeEnd()) return;
    // B was pressed, so the menu leaves for the title scene.
    if (goBack) {
        *sceneId = SCENE_TITLE;
        return;
    }
    switch (cursor) {
    case ONE_PLAYER: EnterPage(MENU_PAGE_ONE_PLAYER); break;
    case TWO_PLAYERS: EnterPage(MENU_PAGE_TWO_PLAYER); break;
    case OPTIONS:
        EnterPage(MENU_PAGE_OPTIONS);
        eraseState = kEraseIdle;
        gameState.bgmChoice = 0;  // the music test starts from the menu music
        break;
    case RECORDS: EnterPage(MENU_PAGE_RECORDS); break;
    case EXIT: *sceneId = SCENE_EXIT; break;
    default: break;
    }
}

void C_Menu::DrawTopPage() {
    DrawBackground();
    // Slots 0..4 hold cursor values 0, 1, 3, 4 and 5.
    DrawItem(0, ONE_PLAYER, menu1PPlay);
    DrawItem(1, TWO_PLAYERS, menu2PPlay);
    DrawItem(2, OPTIONS, menuOption);
    DrawItem(3, RECORDS, menuRecord);
    DrawItem(4, EXIT, menuExit);
    switch (cursor) {
    case ONE_PLAYER:
        DrawPanel("１人でプレイするモードです。", "普通のＣＯＭ対戦をプレイする方は下の対戦プレイモードを選んで",
                  "ください。");
        break;
    case TWO_PLAYERS: DrawPanel("２人で対戦するモードです。"); break;
    case OPTIONS: DrawPanel("ゲームの設定を変えることができます。"); break;
    case RECORDS: DrawPanel("プレイした記録を見ることができます。"); break;
    case EXIT: DrawPanel("ゲームを終了します。"); break;
    default: DrawPanel(nullptr); break;
    }
}
