#pragma once
// The end of a one-player game or a survival run: the result, the mode's
// table with the new row, the name entry for a ranked result, and a menu to
// play again, change the character or the rules, or quit.

#include <memory>

#include "framework/Owners.h"
#include "framework/Scene.h"

class C_GameOver : public C_Scene {
public:
    static constexpr int kGridCells = 120;
    static constexpr int kGridColumns = 20;
    static constexpr int kNameLength = 10;
    static constexpr int kRepeatDelay = 30;

    C_GameOver();
    ~C_GameOver() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    void FillNameGrid();
    void DrawTime();

    // The rank whose name is being typed, 1..10, or 0: the menu is shown.
    // Only a rank that this run's ranking set for a mode with a table counts.
    int EntryRank() const;

    int portrait = -1;
    std::shared_ptr<C_Image> resultBoard;
    std::shared_ptr<C_Image> backMenu05, backMenu06;
    int menuCursor = 0;
    int scroll = 0;
    char name[kNameLength + 1] = {};
    char cellChar[2] = {};
    int gridCursor = 0;
    int nameLength = 0;
    int blinkTimer = 0;
    int frameCount = 0;
    std::shared_ptr<C_Sound> selectMusic;
    std::shared_ptr<C_Sound> charaSelectSound, rensaSound, decisionSound;
    char nameGrid[kGridCells][2] = {};

private:
    void UpdateNameEntry();
    void EndNameEntry();
    void UpdateMenu();
    bool Step(int direction, int binding);
    void MoveGrid(int to);
    void DrawTable();
};
