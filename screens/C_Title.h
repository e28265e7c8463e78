#pragma once
// The title: the title picture with a blinking press-start sign and the title
// music. Left waiting, it runs an attract demo, a free battle of two COM boards.
// Start on the idle title leads to the menu; during the demo it first ends the
// demo and brings the idle title back.

#include <memory>

#include "board/Field.h"
#include "board/PlayStates.h"
#include "framework/Owners.h"
#include "framework/Scene.h"

class C_Title : public C_Scene {
public:
    static constexpr int kDemoStartFrame = 849;  // idle updates before the fade into a demo
    static constexpr int kDemoEndFrame = 8342;   // frameCount at which a demo fades out
    static constexpr int kGameOverFrame = 8162;  // a loss leaves 180 frames before that
    static constexpr int kCountdownFrames = 240;
    static constexpr int kComLevel = 9;

    // The demo's boards are handed these: in play the stacks rise, and after a
    // loss they show their end texts, as in the play scenes.
    enum {
        STATE_IDLE = 0,
        STATE_PLAYING = PlayStates::STATE_PLAYING,
        STATE_GAME_OVER = PlayStates::STATE_ENDED,
        STATE_ABORT = 4,
        STATE_COUNTDOWN = 5,
    };

    C_Title();
    ~C_Title() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    void SetupDemo();
    void DrawDemoTimer();

    std::shared_ptr<C_Image> backTitle, titleLogo, pressStart;
    std::shared_ptr<C_Sound> music, decideSound;
    int frameCount = 0;
    C_Field boardP1;
    C_Field boardP2;
    int seed = 0;
    int frame = 0;
    int countdown = 0;
    bool isComP1 = false;
    bool isComP2 = false;
    int characterP1 = 0;
    int characterP2 = 0;
    int comLevelP1 = 0;
    int comLevelP2 = 0;
    std::shared_ptr<C_Image> background, backGround, watchBoard;
    std::shared_ptr<C_Sound> countSound, countEndSound;
    int digits[10];
    std::shared_ptr<C_Image> colon;

private:
    void ReleaseDemo();
};

// One line of text in the default font, centred on x 320 at y 390, with its shadow.
void DrawCaption(const char* text);
