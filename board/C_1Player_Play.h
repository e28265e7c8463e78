#pragma once
// One player's game: endless or the three-minute score attack on one board.

#include <memory>

#include "board/Field.h"
#include "board/PlayStates.h"
#include "framework/Owners.h"
#include "framework/Scene.h"

class C_1Player_Play : public C_Scene, public PlayStates {
public:
    static constexpr int kCountdownFrames = 240;
    static constexpr int kTimeLimit = 10800;      // three minutes of score attack
    static constexpr int kLastBeepsFrom = 10200;  // one beep a second over the last ten
    static constexpr int kConfirmDelay = 60;      // end-state frames before A confirms

    C_1Player_Play();
    ~C_1Player_Play() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    void LoadSounds();
    void HandleInput();
    void DrawTimer();

    C_Field board;
    int seed = 0;
    int frame = 0;
    bool isScoreAttack = false;
    int countdown = 0;
    int pauseCursor = 0;
    int character = 0;
    int bgmChoice = 0;
    int shownErased = 0;
    std::shared_ptr<C_Image> background, watchBoard;
    int digits[10];
    std::shared_ptr<C_Image> colon, timeUpText, gameOverText;
    std::shared_ptr<C_Sound> music, countSound, countEndSound, pauseSound, timeOverSound, moveSound, decideSound;

private:
    void UpdatePaused();
    bool Confirmed() const;
    void StepCounter();
};
