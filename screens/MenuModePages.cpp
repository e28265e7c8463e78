/*
 * Runs the menu's one-player and two-player mode pages. Input counts only at full brightness. A
 * choice goes through Choose, and once the fade ends, goBack decides between the top page and the
 * rules page. Going on writes the chosen mode, and for some modes the abilities, the attack unit
 * and the wins, into gameState before the rules page opens. The draw methods show the item column
 * and a panel describing the item under the cursor.
 */
#include "framework/GameState.h"
#include "kit/kit.h"
#include "screens/C_Menu.h"

namespace {

enum { ENDLESS = 0, SCORE_ATTACK = 1, SURVIVAL = 2, ONE_PLAYER_BACK = 3 };
enum { VS_COM = 0, VS_2P = 1, TWO_PLAYER_BACK = 2 };

}  // namespace

void C_Menu::UpdateOnePlayerPage() {
    if (Ready()) {
        if (Pressed(BUTTON_A)) Choose(cursor == ONE_PLAYER_BACK);
        // B moves the cursor onto the back item first, so the fade-end code sees the back choice.
        if (Pressed(BUTTON_B)) {
            cursor = ONE_PLAYER_BACK;
            Choose(true);
        }
        // Stepping after the choice is harmless, because StepColumn moves nothing once a choice
        // was made this frame.
        StepColumn(ONE_PLAYER_BACK);
    }
    if (!AtFadeEnd()) return;
    if (goBack) {
        gameState.abilitiesOn = true;
        EnterPage(MENU_PAGE_TOP);
        return;
    }
    switch (cursor) {
    case ENDLESS:
        gameState.playMode = MODE_ENDLESS;
        gameState.abilitiesOn = false;
        break;
    case SCORE_ATTACK:
        gameState.playMode = MODE_SCORE_ATTACK;
        gameState.abilitiesOn = false;
        break;
    // Survival alone clears both win counts, sets the attack unit to 100 and keeps abilities on;
    // the other two modes turn abilities off.
    case SURVIVAL:
        gameState.playMode = MODE_SURVIVAL;
        gameState.attackUnit = 100;
        gameState.winsP1 = gameState.winsP2 = 0;
        gameState.abilitiesOn = true;
        break;
    default: break;
    }
    EnterPage(MENU_PAGE_RULES);
}

void C_Menu::UpdateTwoPlayerPage() {
    if (Ready()) {
        if (Pressed(BUTTON_A)) {
            if (cursor == TWO_PLAYER_BACK) Choose(true);
            else if (cursor == VS_COM || GetPadCount() != 0) Choose(false);
            // Versus 2P without a pad: refused without a sound.
        }
        StepColumn(TWO_PLAYER_BACK);
        if (Pressed(BUTTON_B)) {
            cursor = TWO_PLAYER_BACK;
            Choose(true);
        }
    }
    if (!AtFadeEnd()) return;
    if (goBack) {
        gameState.abilitiesOn = true;
        EnterPage(MENU_PAGE_TOP);
        return;
    }
    if (cursor == VS_COM) gameState.playMode = MODE_VS_COM;
    else if (cursor == VS_2P && GetPadCount() >= 1) gameState.playMode = MODE_VS_2P;
    EnterPage(MENU_PAGE_RULES);
}

void C_Menu::DrawOnePlayerPage() {
    DrawBackground();
    DrawItem(0, ENDLESS, menuEndress);
    DrawItem(1, SCORE_ATTACK, menuScoreAttack);
    DrawItem(2, SURVIVAL, menuSurvival);
    DrawItem(3, ONE_PLAYER_BACK, menuBackB);
    switch (cursor) {
    case ENDLESS:
        DrawPanel("ゲームオーバーになるまでプレイし続けるモードです。",
                  "連鎖で得点を稼ぎながら、できるだけ長く生き残れ！");
        break;
    case SCORE_ATTACK:
        DrawPanel("３分間という限られた時間の中でできるだけ多く連鎖し高得点を目", "指すモードです。");
        break;
    case SURVIVAL:
        DrawPanel("負けるまでＣＯＭと戦い続け、勝利数を競うモードです。", "ＣＯＭは勝つごとに強くなっていきます。");
        break;
    default: DrawPanel("前の画面に戻ります。"); break;
    }
}

void C_Menu::DrawTwoPlayerPage() {
    DrawBackground();
    DrawItem(0, VS_COM, menuVSCom);
    DrawItem(1, VS_2P, menuVS2P);
    DrawItem(2, TWO_PLAYER_BACK, menuBackR);
    switch (cursor) {
    case VS_COM: DrawPanel("ＣＯＭと対戦するモードです。", "相手の強さを自由に変えて対戦できます。"); break;
    case VS_2P:
        DrawPanel("２人のプレイヤーが対決するモードです。",
                  GetPadCount() == 0 ? "ゲームパッドが１つ以上接続されていないと選択できません。" : nullptr);
        break;
    default: DrawPanel("前の画面に戻ります。"); break;
    }
}
