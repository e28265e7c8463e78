#pragma once
// The end of a versus game: the winner, both players' portraits, scores and
// series wins, the COM level, the handicaps and the battle time, and a menu
// to play again, change the characters or the rules, or quit.

#include <memory>

#include "framework/Owners.h"
#include "framework/Scene.h"

class C_Result : public C_Scene {
public:
    static constexpr int kRepeatDelay = 30;

    C_Result();
    ~C_Result() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    int portraitP1 = -1;
    int portraitP2 = -1;
    int digits[10];
    std::shared_ptr<C_Image> resultBoard;
    std::shared_ptr<C_Image> backMenu05, backMenu06;
    int menuCursor = 0;
    int shownCharacterP1 = 0;
    int shownCharacterP2 = 0;
    std::shared_ptr<C_Sound> selectMusic;
    std::shared_ptr<C_Sound> charaSelectSound, rensaSound;
    int scroll = 0;

private:
    void UpdateMenu();
    void DrawWins(int x, int y, int wins);
};
