#pragma once
// The ending credits: the makers' roll scrolls up the black screen while the
// ending music plays once; A, or the end of the roll, leads to the menu.

#include <memory>
#include <string>
#include <vector>

#include "framework/Owners.h"
#include "framework/Scene.h"

struct CreditLine {
    int style;         // 0 plain (white), 1 heading (cyan), 2 title (yellow)
    std::string text;  // Shift_JIS; empty for a blank line
};

class C_Ending : public C_Scene {
public:
    static constexpr int kLastFrame = 5940;  // the update after it leads to the menu

    C_Ending();
    void Init() override;
    bool Update() override;
    void Draw() override;

    std::vector<CreditLine> lines;
    int scroll = 480;  // half pixels
    int frameCount = 0;
    std::shared_ptr<C_Sound> music;
};
