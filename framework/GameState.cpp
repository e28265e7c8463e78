/*
 * Holds the one game-wide GameState and the partial resets that screen changes apply to it. Each
 * method writes only the fields it names and leaves the rest, such as playedCharacterP1 and
 * scoreP2, as they were.
 */
#include "framework/GameState.h"

GameState gameState;

void GameState::EnterTitle() {
    abilitiesOn = false;
    // The title demo plays with abilities off, attack unit 80 and block pattern 1.
    attackUnit = 80;
    blockPattern = 1;
}

void GameState::StartDemoGame(int character1, int character2) {
    characterP1 = character1;
    characterP2 = character2;
    playMode = MODE_VS_COM;
}

void GameState::LeaveTitleForMenu() {
    abilitiesOn = true;
    blockPattern = 0;
    bgmChoice = 0;
    attackUnit = 100;
    playMode = MODE_NONE;
}

void GameState::ConstructMenu() {
    characterP1 = 0;
    characterP2 = 1;
}

void GameState::InitMenu() {
    // Only when no mode is chosen; coming back with a mode set keeps abilitiesOn unchanged.
    if (playMode == MODE_NONE) abilitiesOn = true;
}

void GameState::ClearChoices() {
    characterP1 = characterP2 = 0;
    handicapP1 = handicapP2 = 0;
    comLevelP1 = comLevelP2 = 0;
}

void GameState::LeaveCharaSelect() {
    winsP1 = winsP2 = 0;
    ClearChoices();
}

void GameState::QuitOnePlayerPause() {
    ClearChoices();
    blockPattern = 0;
    bgmChoice = 0;
    playMode = MODE_NONE;
    abilitiesOn = true;
    attackUnit = 80;  // unlike the other quits, which set 100
}

void GameState::QuitGameOver() {
    ClearChoices();
    blockPattern = 0;
    bgmChoice = 0;
    abilitiesOn = true;
    attackUnit = 100;
}

void GameState::EndGameOverFadeOut(bool quitting) {
    // Wins and the first player's score are cleared whether or not the player quits; only quitting
    // clears the mode.
    if (quitting) playMode = MODE_NONE;
    winsP1 = winsP2 = 0;
    scoreP1 = 0;
}

void GameState::QuitResult() {
    characterP1 = characterP2 = 0;
    abilitiesOn = true;
    blockPattern = 0;
    bgmChoice = 0;
    attackUnit = 100;
}

void GameState::EndResultFadeOut(bool toMenu, bool quitting) {
    if (quitting) playMode = MODE_NONE;
    // Leaving for anything other than the menu keeps wins, handicaps and COM levels.
    if (!toMenu) return;
    winsP1 = winsP2 = 0;
    handicapP1 = handicapP2 = 0;
    comLevelP1 = comLevelP2 = 0;
}

void GameState::LeaveTwoPlayerForMenu() {
    characterP1 = characterP2 = 0;
    handicapP1 = handicapP2 = 0;
    // comLevelP2 is left as it is.
    comLevelP1 = 0;
    abilitiesOn = true;
    blockPattern = 0;
    bgmChoice = 0;
    attackUnit = 100;
    playMode = MODE_NONE;
}
