#pragma once
// The game-wide record: everything that must outlive a scene change.

enum {
    MODE_NONE = 0,
    MODE_ENDLESS = 1,
    MODE_SCORE_ATTACK = 2,
    MODE_SURVIVAL = 3,
    MODE_VS_2P = 4,
    MODE_VS_COM = 5,
};

struct GameState {
    int playMode = MODE_NONE;
    int characterP1 = 0;
    int comLevelP1 = 0;
    int comLevelP2 = 0;
    int handicapP1 = 0;
    int handicapP2 = 0;
    int scoreP1 = 0;
    int scoreP2 = 0;
    int winsP1 = 0;
    int winsP2 = 0;
    int playedCharacterP1 = 0;
    int playedCharacterP2 = 0;
    bool p2Won = false;
    int blockPattern = 0;
    int bgmChoice = 0;
    int playFrames = 0;
    int maxChain = 0;
    int characterP2 = 1;
    int attackUnit = 100;
    bool p1Won = true;
    bool abilitiesOn = true;

    // The partial resets, one per site that leaves a game or enters a screen.
    void EnterTitle();  // the demo's rules
    void StartDemoGame(int character1, int character2);
    void LeaveTitleForMenu();
    void ConstructMenu();
    void InitMenu();                         // abilities back on when no mode is chosen
    void LeaveCharaSelect();                 // B on the first player's first step
    void QuitOnePlayerPause();               // pause item "quit" of one-player play
    void QuitGameOver();                     // game-over item "quit", before the fade-out
    void EndGameOverFadeOut(bool quitting);  // end of the game-over fade-out
    void QuitResult();                       // result item "quit", before the fade-out
    void EndResultFadeOut(bool toMenu, bool quitting);
    void LeaveTwoPlayerForMenu();  // end of the two-player fade-out towards the menu
    void ClearChoices();           // characters, handicaps and COM levels to 0
};

extern GameState gameState;
