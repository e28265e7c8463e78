#pragma once
// Two boards side by side: versus two humans, versus the COM, and survival
// runs whose rounds follow each other in this one scene.

#include <memory>

#include "board/Field.h"
#include "board/PlayStates.h"
#include "framework/InputRoute.h"
#include "framework/Owners.h"
#include "framework/Scene.h"

class C_2Player_Play : public C_Scene, public PlayStates {
public:
    static constexpr int kCountdownFrames = 240;
    static constexpr int kConfirmDelay = 60;

    C_2Player_Play();
    ~C_2Player_Play() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    void LoadSounds();
    void HandleInput();
    void DrawTimer();

    // Where the actions of player 1 or 2 come from under the current mode and pad count.
    InputRoute RouteOf(int player) const;
    // The winner decision of a confirmed end state.
    void DecideWinner();
    // A won survival round raises the COM by the rounds won.
    void LevelUpCom();

    C_Field boardP1;
    C_Field boardP2;
    int pastRoundFrames = 0;
    int firstComLevel = 0;
    int lastOpponent = 8;
    int seed = 0;
    int frame = 0;
    int countdown = 0;
    int pauseCursor = 0;
    bool isComP2 = false;
    int characterP1 = 0;
    int characterP2 = 0;
    int comLevelP1 = 0;
    int comLevelP2 = 0;
    int handicapP1 = 0;
    int handicapP2 = 0;
    int bgmChoice = 0;
    int pausedBy = 0;
    std::shared_ptr<C_Image> background, watchBoard;
    int digits[10];
    std::shared_ptr<C_Image> colon;
    std::shared_ptr<C_Sound> music, countSound, countEndSound, pauseSound, moveSound, decideSound;

private:
    void UpdatePaused();
    bool Confirmed() const;
    void RoundOverStep();
    void ExchangeAttack();
    void Act(C_Field& board, const InputRoute& route, int player);
};
