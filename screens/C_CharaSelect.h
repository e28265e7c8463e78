#pragma once
// The character select: each side picks a character from a grid of twelve
// (eleven characters and the random pick), then, by play mode, a COM level and
// a handicap, and the choices go to the play scenes through the game state.

#include <memory>
#include <vector>

#include "board/Characters.h"
#include "framework/InputRoute.h"
#include "framework/Owners.h"
#include "framework/Scene.h"

class C_CharaSelect : public C_Scene {
public:
    static constexpr int kCells = kCharacterCount;  // the characters and the random pick
    static constexpr int kRepeatDelay = 20;
    static constexpr int kMaxHandicap = 9;

    // Steps of a side.
    enum { STEP_CHARACTER = 0, STEP_COM_LEVEL = 1, STEP_HANDICAP = 2, STEP_DECIDED = 3 };
    // Who chooses: both sides at once, the first player's side, or the COM's
    // side with the first player's controls.
    enum { CHOOSER_BOTH = 0, CHOOSER_1P = 1, CHOOSER_COM = 2 };

    C_CharaSelect();
    ~C_CharaSelect() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    // side is 1 (first player) or 2 (second player or COM).
    void MoveLeft(int side);
    void MoveRight(int side);
    void MoveUp(int side);
    void MoveDown(int side);
    // True when the side's step changed.
    bool Decide(int side);
    void Cancel(int side);
    void DrawDescription(int character, int x);

    int sheets[kCells];
    int portraits[kCells];
    std::vector<std::shared_ptr<C_Image>> namePlates;
    int cursor[2] = {0, 0};
    int step[2] = {0, 0};
    int handicap[2] = {0, 0};
    int comLevel[2] = {0, 0};
    int blinkTimer[2] = {0, 0};
    bool hiddenLevelOn = false;
    int scroll = 0;
    std::shared_ptr<C_Image> charaSelectBoard;
    std::shared_ptr<C_Image> cursor1P, cursor2P;
    std::shared_ptr<C_Image> backMenu03, backMenu04;
    std::shared_ptr<C_Sound> selectMusic;
    std::shared_ptr<C_Sound> charaSelectSound, rensaSound, decisionSound;
    int chooser = CHOOSER_BOTH;

private:
    // Where one side's controls come from this frame.
    InputRoute RouteOf(int side) const;
    // The player whose hold counters count the side's directions.
    int CounterOf(int side) const;
    void ReadSide(int side);
    void HandOff();
    void Changed(int s);  // a move changed something
    void Leave(int nextScene);
};
