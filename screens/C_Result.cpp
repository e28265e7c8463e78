/*
 * Builds the versus result screen from gameState. The constructor loads each player's win or lose
 * face, the board, the yellow digit strip and the sounds, and starts the select music looping;
 * Init starts the fade-in and creates the scene fonts. Update scrolls the chequer background and
 * steps the fade, running the after-game menu only while the fade reports Running. When the
 * fade-out ends, it hands gameState the next scene and the quit flag. Draw lays out the headline,
 * both player panels and the menu.
 */
#include "screens/C_Result.h"

#include "board/Characters.h"
#include "framework/DigitStrip.h"
#include "framework/GameState.h"
#include "framework/SceneFade.h"
#include "framework/SceneFonts.h"
#include "kit/kit.h"
#include "screens/AfterGameMenu.h"
#include "screens/ScreenDrawing.h"

namespace {

// A random pick shows the character actually played; any other choice is shown as chosen.
int Shown(int chosen, int played) { return chosen == kRandomCharacter ? played : chosen; }

// An index below zero or at or past kRandomCharacter gives an empty name instead of reading
// character data.
const char* NameOf(int character) {
    if (character < 0 || character >= kRandomCharacter) return "";
    return GetCharacterData(character)->name;
}

}  // namespace

C_Result::C_Result() {
    for (int& d : digits) d = -1;
    const GameState& g = gameState;
    shownCharacterP1 = Shown(g.characterP1, g.playedCharacterP1);
    // Each player gets the winner's "Normal" face or the "Lose" face, so a draw shows two lose
    // faces.
    portraitP1 = LoadPortrait(FaceSheetPath(shownCharacterP1, g.p1Won ? "Normal1" : "Lose1"));
    shownCharacterP2 = Shown(g.characterP2, g.playedCharacterP2);
    portraitP2 = LoadPortrait(FaceSheetPath(shownCharacterP2, g.p2Won ? "Normal2" : "Lose2"));
    resultBoard = MakeImage("./Material/CG/BG/Result2P.png");
    menuCursor = 0;
    LoadDigitStrip('Y', digits);
    charaSelectSound = MakeSound("./Material/Snd/SE/CharaSelect.wav");
    rensaSound = MakeSound("./Material/Snd/SE/Rensa1.wav");
    selectMusic = MakeSound("./Material/Snd/BGM/SelectBgm.ogg");
    PlaySound(selectMusic, PLAY_LOOP);
    backMenu05 = MakeImage("./Material/CG/BG/Back_Menu05.png");
    backMenu06 = MakeImage("./Material/CG/BG/Back_Menu06.png");
    scroll = 0;
}

C_Result::~C_Result() {
    DeleteHandle(portraitP1);
    DeleteHandle(portraitP2);
    for (int d : digits) DeleteHandle(d);
    DeleteFontHandle(fontSmall);
    DeleteFontHandle(fontLarge);
}

void C_Result::Init() {
    StartFadeIn(*this);
    CreateSceneFonts(*this);
}

bool C_Result::Update() {
    // Keeps scroll within 0..255 for DrawChequer.
    if (++scroll >= 256) scroll = 0;
    switch (StepFade(*this)) {
    case FadeStep::Ended:
        // Tells gameState whether the menu comes next and whether Quit was chosen, then returns
        // true so the scene ends.
        gameState.EndResultFadeOut(*sceneId == SCENE_MENU, menuCursor == AFTER_GAME_QUIT);
        return true;
    case FadeStep::Running: UpdateMenu(); break;
    case FadeStep::Fading: break;
    }
    ShowFadeLevel(*this);
    // Letting go of up or down restarts its repeat count for StepAfterGameMenu.
    if (!input->IsHeld(BUTTON_UP, 1)) repeatCount[PLAYER_1][REPEAT_UP] = 0;
    if (!input->IsHeld(BUTTON_DOWN, 1)) repeatCount[PLAYER_1][REPEAT_DOWN] = 0;
    return false;
}

void C_Result::UpdateMenu() {
    StepAfterGameMenu(*this, menuCursor, kRepeatDelay, charaSelectSound);
    // Only a fresh A from player 1 makes a choice; cursor movement alone ends here.
    if (!input->IsJustPressed(BUTTON_A, 1)) return;
    const int mode = gameState.playMode;
    switch (menuCursor) {
    case AFTER_GAME_RETRY:
        *sceneId = mode == MODE_VS_2P || mode == MODE_VS_COM ? SCENE_2PLAYER_PLAY : SCENE_1PLAYER_PLAY;
        break;
    case AFTER_GAME_CHARACTER: *sceneId = SCENE_CHARA_SELECT; break;
    case AFTER_GAME_RULES: *sceneId = SCENE_MENU; break;
    // Quit, or any cursor value not listed, leads to the menu and also calls QuitResult.
    default:
        *sceneId = SCENE_MENU;
        gameState.QuitResult();
        break;
    }
    // The scene does not switch here; the fade-out starts, and the Ended step in Update finishes
    // the exit.
    LeaveByFade(*this);
    PlaySound(rensaSound, PLAY_ONCE);
}

void C_Result::DrawWins(int x, int y, int wins) {
    // Out-of-range digits map to handle -1. Only the last two digits are drawn, so 123 wins shows
    // 2 and 3.
    auto digit = [this](int d) { return d >= 0 && d <= 9 ? digits[d] : -1; };
    DrawGraphic(x, y, digit(wins / 10 % 10), 1);
    DrawGraphic(x + 16, y, digit(wins % 10), 1);
}

void C_Result::Draw() {
    const GameState& g = gameState;
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int grey = MakeColorCode(127, 127, 127);
    const unsigned int yellow = MakeColorCode(255, 255, 127);

    DrawChequer(scroll, backMenu05, backMenu06);
    DrawImage(0, 0, resultBoard, 1);
    // Neither player won means a draw, which gets a single headline.
    if (g.p1Won || g.p2Won) {
        DrawShadowedText(30, 28, g.p1Won ? "1P" : "2P", white, grey, fontLarge);
        DrawShadowedText(60, 28, NameOf(g.p1Won ? shownCharacterP1 : shownCharacterP2), white, grey, fontLarge);
        DrawShadowedText(190, 28, "の勝利！", white, grey, fontLarge);
    } else {
        DrawShadowedText(30, 28, "引き分け", white, grey, fontLarge);
    }

    DrawGraphic(26, 144, portraitP1, 1);
    DrawTextWithFont(145, 188, "スコア", white, fontSmall, 0, 0);
    DrawRightAligned(287, 185, g.scoreP1, yellow, fontLarge);
    DrawWins(134, 142, g.winsP1);
    DrawTextWithFont(170, 148, "勝", white, fontSmall, 0, 0);

    DrawGraphic(346, 144, portraitP2, 1);
    DrawTextWithFont(465, 188, "スコア", white, fontSmall, 0, 0);
    DrawRightAligned(607, 185, g.scoreP2, yellow, fontLarge);
    DrawWins(454, 142, g.winsP2);
    DrawTextWithFont(490, 148, "勝", white, fontSmall, 0, 0);

    // The COM level appears only against the COM, and handicaps are hidden in survival.
    if (g.playMode == MODE_VS_COM) DrawComLevel(465, 212, g.comLevelP2, fontSmall);
    if (g.playMode != MODE_SURVIVAL) {
        DrawHandicap(227, 212, g.handicapP1, fontSmall);
        DrawHandicap(547, 212, g.handicapP2, fontSmall);
    }

    DrawTextWithFont(220, 280, "対戦時間", white, fontLarge, 0, 0);
    DrawPlayTime(g.playFrames, 338, 280, MakeColorCode(127, 255, 255), fontLarge);
    DrawAfterGameMenu(menuCursor, fontLarge);
}
