#include "screens/C_Title.h"

#include <cstring>

#include "board/Music.h"
#include "board/PlayCountdown.h"
#include "board/PlayTimer.h"
#include "board/TwoBoards.h"
#include "framework/DigitStrip.h"
#include "framework/GameState.h"
#include "framework/SceneFade.h"
#include "kit/kit.h"

namespace {

constexpr int kDemoFadeStep = 10;  // with the scene's own +5 a frame this darkens by 5
// Not a mode of the game: the board always loads everything for it.
constexpr int kDemoPlayMode = -99;

}  // namespace

void DrawCaption(const char* text) {
    const int half = MeasureDefaultText(text, int(std::strlen(text)), 0) / 2;
    const int x = 320 - half;
    DrawDefaultText(x + 1, 391, text, MakeColorCode(127, 127, 127), 0);
    DrawDefaultText(x, 390, text, MakeColorCode(255, 255, 255), 0);
}

C_Title::C_Title() {
    for (int& d : digits) d = -1;
}

C_Title::~C_Title() {
    for (int d : digits) DeleteHandle(d);
}

void C_Title::Init() {
    gameState.EnterTitle();
    state = STATE_IDLE;
    backTitle = MakeImage("Material/CG/BG/BackTitle.png");
    titleLogo = MakeImage("Material/CG/Interface/T_Title.png");
    pressStart = MakeImage("Material/CG/Interface/T_PressStart.png");
    // The opening theme, its file spelled with capitals: names ignore letter case.
    music = MakeMusic("Material/Snd/BGM/MainBgm_14.ogg", LOAD_COMPRESSED, MusicOf(BGM_OPENING).loopStartMs);
    decideSound = MakeSound("Material/Snd/SE/Rensa1.wav");
    fadeLevel = 0;
    frameCount = 0;
    countSound = MakeSound("Material/Snd/SE/Count321.wav");
    countEndSound = MakeSound("Material/Snd/SE/Count0.wav");
    SetupDemo();
    background = MakeImage("Material/CG/BG/Back_Sogen.png");
    backGround = MakeImage("Material/CG/BG/BackGround.png");
    watchBoard = MakeImage("Material/CG/InterFace/WatchBoard.png");
    colon = MakeImage("Material/CG/InterFace/Colon.png");
    LoadDigitStrip('B', digits);
    ShowFadeLevel(*this);
}

void C_Title::SetupDemo() {
    boardP1.ReleaseRoundImages();
    boardP2.ReleaseRoundImages();
    seed = GetRandomUpTo(GetMillisecondCount());
    SeedRandom(seed);
    isComP1 = isComP2 = true;
    characterP1 = GetRandomUpTo(10);
    characterP2 = GetRandomUpTo(10);
    comLevelP1 = comLevelP2 = kComLevel;
    // One seed for both boards: they start from the same stack and queue.
    boardP1.NewGame(0, 1, seed, isComP1, true, comLevelP1, kDemoPlayMode);
    boardP2.NewGame(0, 2, seed, isComP2, true, comLevelP2, kDemoPlayMode);
    boardP1.SetCharacter(characterP1);
    boardP2.SetCharacter(characterP2);
    frame = 0;
    countdown = kCountdownFrames;
    gameState.StartDemoGame(characterP1, characterP2);
}

void C_Title::ReleaseDemo() {
    boardP1.ReleaseRoundImages();
    boardP2.ReleaseRoundImages();
}

bool C_Title::Update() {
    const bool onTitle = *sceneId == SCENE_TITLE;
    if (onTitle && IsSoundPlaying(music) == 0) PlaySound(music, PLAY_LOOP);

    // Start counts only at full brightness.
    if (onTitle && FadedIn(*this) && (input->IsJustPressed(BUTTON_A, 1) || input->IsJustPressed(BUTTON_START, 1))) {
        if (state == STATE_IDLE) {
            StopSound(music);
            PlaySound(decideSound, PLAY_ONCE);
            *sceneId = SCENE_MENU;
            gameState.LeaveTitleForMenu();
        } else {
            state = STATE_ABORT;
        }
    }

    if (*sceneId == SCENE_TITLE) FadeIn(*this);
    else if (FadeOutShowingBlack(*this)) return true;

    if (state == STATE_COUNTDOWN) {
        --countdown;
        if (FadedIn(*this) && CountdownBeat(countdown, countSound, countEndSound)) state = STATE_PLAYING;
        UpdateBothRoundOver(boardP1, boardP2, state);
    }

    if ((state == STATE_IDLE && frameCount >= kDemoStartFrame) || state == STATE_ABORT) {
        if (FadeOutShowingBlackBy(*this, kDemoFadeStep)) {
            if (state == STATE_ABORT) {
                state = STATE_IDLE;
                frameCount = 0;
                ReleaseDemo();
            } else if (*sceneId == SCENE_TITLE) {
                // Once start has led away, the fade belongs to the way out: a demo
                // set up now would rewrite the mode the menu opens with.
                state = STATE_COUNTDOWN;
                SetupDemo();
            }
        }
    }

    if (state == STATE_GAME_OVER) {
        UpdateBothRoundOver(boardP1, boardP2, state);
        ExchangeAttack(boardP1, boardP2);
    } else if (state == STATE_PLAYING) {
        ++frame;
        boardP1.Update(frame, boardP2.chain >= 1);
        boardP2.Update(frame, boardP1.chain >= 1);
        ExchangeAttack(boardP1, boardP2);
        boardP1.UpdateCom();
        boardP2.UpdateCom();
        const bool lost1 = boardP1.CheckLose();
        const bool lost2 = boardP2.CheckLose();
        if (lost1 || lost2) {
            state = STATE_GAME_OVER;
            frameCount = kGameOverFrame;
        }
    }
    if ((state == STATE_PLAYING || state == STATE_GAME_OVER) && frameCount >= kDemoEndFrame) {
        // Not FadeOutShowingBlack: this one takes a step below black first, so
        // the title comes back a frame later than after the fade into a demo.
        if (fadeLevel >= 0) {
            fadeLevel -= kDemoFadeStep;
        } else {
            state = STATE_IDLE;
            fadeLevel = 0;
            frameCount = 0;
            ReleaseDemo();
        }
    }

    ShowFadeLevel(*this);
    ++frameCount;
    return false;
}

void C_Title::Draw() {
    DrawImage(0, 0, backGround, 1);
    DrawImage(0, 0, backTitle, 1);
    DrawImage(0, 40, titleLogo, 1);
    // Once start has been pressed the sign blinks fast while the title fades out.
    const bool signOn = *sceneId == SCENE_TITLE ? frameCount % 60 < 30 : frameCount % 6 < 3;
    if (signOn) DrawImage(0, 360, pressStart, 1);
    if (state == STATE_IDLE) return;
    DrawImage(0, 0, background, 0);
    DrawImage(260, 0, watchBoard, 1);
    boardP1.Draw(state);
    boardP2.Draw(state);
    DrawDemoTimer();
    if (frameCount % 60 < 30) DrawCaption("Press Start!!");
}

void C_Title::DrawDemoTimer() {
    DrawTimerDigits(frame / 6, digits, colon);
    DrawCountdownDigit(103, countdown, digits);
    DrawCountdownDigit(520, countdown, digits);
}
