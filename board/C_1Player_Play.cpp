/*
 * Runs one board through countdown, play, pause, end and fade-out states, one step per Update,
 * with Draw showing whatever state that step left. Init resets the per-game fields, resolves the
 * character, seeds the random generator and loads images, sounds, digits and fonts that the
 * destructor releases again. Update switches on the state: play steps the board and reads player
 * 1's input, and a confirmed end writes score and frame count into gameState, records the hi score
 * and picks the game-over scene before fading out. Score attack also ends play at kTimeLimit
 * frames, while endless play ends only when the board loses.
 */
#include "board/C_1Player_Play.h"

#include <utility>

#include "board/Characters.h"
#include "board/Music.h"
#include "board/PauseMenu.h"
#include "board/PlayCountdown.h"
#include "board/PlayTimer.h"
#include "framework/DigitStrip.h"
#include "framework/GameState.h"
#include "framework/Ranking.h"
#include "framework/SceneFade.h"
#include "framework/SceneFonts.h"
#include "kit/kit.h"

namespace {

// The panel's three counters: label, value, row.
struct Counter {
    const char* label;
    int y;
};
// Each y is the screen row of one panel line, and Draw pairs index i here with values[i]: erased
// blocks, best chain, speed level.
const Counter kCounters[3] = {{"消去ブロック数", 330}, {"最高連鎖数", 360}, {"スピードレベル", 390}};

}  // namespace

C_1Player_Play::C_1Player_Play() {
    // -1 fills every digit slot before Init, so the destructor's DeleteHandle calls get a defined
    // value even when Init never loaded the strip.
    for (int& d : digits) d = -1;
}

C_1Player_Play::~C_1Player_Play() {
    DeleteFontHandle(fontLarge);
    DeleteFontHandle(fontSmall);
    for (int d : digits) DeleteHandle(d);
    music.reset();
    countSound.reset();
    countEndSound.reset();
    pauseSound.reset();
    timeOverSound.reset();
    moveSound.reset();
    decideSound.reset();
    background.reset();
    watchBoard.reset();
    colon.reset();
    timeUpText.reset();
    gameOverText.reset();
}

void C_1Player_Play::Init() {
    gameState.abilitiesOn = false;
    shownErased = 0;
    fadeLevel = 0;
    state = STATE_COUNTDOWN;
    isScoreAttack = gameState.playMode == MODE_SCORE_ATTACK;
    character = gameState.characterP1;
    // A random pick is turned into a concrete character here, before the board is told which one
    // it plays.
    if (character == kRandomCharacter) character = GetRandomUpTo(10);
    // The seed is drawn from the clock, then fed back into SeedRandom and NewGame, so this game's
    // random sequence starts from that one value.
    seed = GetRandomUpTo(GetMillisecondCount());
    SeedRandom(seed);
    board.NewGame(0, 1, seed, false, false, 16, 0);
    board.SetCharacter(character);
    frame = 0;
    countdown = kCountdownFrames;
    pauseCursor = 0;
    gameState.maxChain = 0;
    bgmChoice = gameState.bgmChoice;
    LoadSounds();
    background = MakeImage("Material/CG/BG/Back_Sogen.png");
    watchBoard = MakeImage("Material/CG/InterFace/WatchBoard.png");
    colon = MakeImage("Material/CG/InterFace/Colon.png");
    LoadDigitStrip('B', digits);
    timeUpText = MakeImage("Material/CG/InterFace/Text_TimeUp.png");
    gameOverText = MakeImage("Material/CG/InterFace/Text_GameOver.png");
    CreateSceneFonts(*this);
    SetFadeBrightness(*this, 0);
}

void C_1Player_Play::LoadSounds() {
    PlaySceneSounds s = LoadPlaySounds(bgmChoice, true);
    bgmChoice = s.bgmChoice;
    music = std::move(s.music);
    countSound = std::move(s.countSound);
    countEndSound = std::move(s.countEndSound);
    pauseSound = std::move(s.pauseSound);
    timeOverSound = std::move(s.timeOverSound);
    moveSound = std::move(s.moveSound);
    decideSound = std::move(s.decideSound);
}

bool C_1Player_Play::Update() {
    // The level of the last update is what this frame shows.
    ShowFadeLevel(*this);
    switch (state) {
    case STATE_COUNTDOWN:
        FadeIn(*this);
        // Play begins on the update after StepCountdown reports the countdown finished.
        if (StepCountdown(countdown, countSound, countEndSound)) state = STATE_PLAYING;
        board.UpdateRoundOver(state, false, 0);
        return false;
    case STATE_PLAYING: {
        ++frame;
        const bool lost = board.CheckLose();
        // Losing and running out of time both end play, but only the timeout plays timeOverSound;
        // at frame 10800 in score attack this branch wins over the beeps.
        if (lost || (isScoreAttack && frame >= kTimeLimit)) {
            state = STATE_ENDED;
            if (isScoreAttack && frame >= kTimeLimit) PlaySound(timeOverSound, PLAY_ONCE);
        } else if (isScoreAttack && frame >= kLastBeepsFrom && frame % 60 == 0) {
            PlaySound(countSound, PLAY_ONCE);
        }
        board.Update(frame, false);
        HandleInput();
        // The shown count climbs by one per update toward board.erasedBlocks, so a large erase
        // counts up on the panel rather than jumping.
        StepCounter();
        return false;
    }
    case STATE_PAUSED: UpdatePaused(); return false;
    case STATE_ENDED:
        // countdown is reused as a count of end-state frames, which Confirmed compares with
        // kConfirmDelay.
        ++countdown;
        if (Confirmed()) {
            // Score and frames go into gameState before InsertHiScore runs and the game-over scene
            // takes over.
            gameState.scoreP1 = board.score;
            gameState.playFrames = frame;
            InsertHiScore();
            *sceneId = SCENE_GAME_OVER;
            state = STATE_FADE_END;
        }
        board.UpdateRoundOver(state, false, 0);
        StepCounter();
        return false;
    default:  // fading out
        return FadeOutShowingBlack(*this);
    }
}

bool C_1Player_Play::Confirmed() const {
    // Start confirms at once; A from either player waits kConfirmDelay end frames and for the
    // board to finish erasing.
    if (input->IsJustPressed(BUTTON_START, 1)) return true;
    if (countdown < kConfirmDelay || board.erasing) return false;
    return input->IsJustPressed(BUTTON_A, 1) || input->IsJustPressed(BUTTON_A, 2);
}

void C_1Player_Play::UpdatePaused() {
    const PauseChoice choice =
        UpdatePauseMenu(*input, {InputSource::Bindings, 1}, pauseCursor, true, {pauseSound, decideSound, moveSound});
    if (choice.resume) state = STATE_PLAYING;
    // Any choice other than PAUSE_CONTINUE leaves the scene: it sets the next scene and starts the
    // quit fade.
    if (choice.leave == PAUSE_CONTINUE) return;
    switch (choice.leave) {
    case PAUSE_CHARACTER:
        *sceneId = SCENE_CHARA_SELECT;
        gameState.abilitiesOn = true;
        break;
    case PAUSE_RULES:
        *sceneId = SCENE_MENU;
        gameState.abilitiesOn = true;
        break;
    default:
        *sceneId = SCENE_MENU;
        gameState.QuitOnePlayerPause();
        break;
    }
    state = STATE_FADE_QUIT;
}

void C_1Player_Play::StepCounter() {
    if (shownErased < board.erasedBlocks) ++shownErased;
}

void C_1Player_Play::HandleInput() {
    if (input->IsJustPressed(BUTTON_A, 1)) board.Launch();
    if (input->IsHeld(BUTTON_B, 1)) board.RiseFast();
    // The state check matters because HandleInput runs after play may have ended on this same
    // update, and Start then must not pause an ended game.
    if (input->IsJustPressed(BUTTON_START, 1) && state == STATE_PLAYING) {
        state = STATE_PAUSED;
        PlaySound(pauseSound, PLAY_ONCE);
    }
    // Releasing a direction clears its repeat counter, so the next hold starts its repeat timing
    // afresh.
    if (input->IsHeld(BUTTON_LEFT, 1)) board.MoveCursorLeft();
    else board.leftRepeat = 0;
    if (input->IsHeld(BUTTON_RIGHT, 1)) board.MoveCursorRight();
    else board.rightRepeat = 0;
}

void C_1Player_Play::Draw() {
    const unsigned white = MakeColorCode(255, 255, 255);
    const unsigned grey = MakeColorCode(127, 127, 127);
    DrawImage(0, 0, background, 0);
    DrawImage(260, 0, watchBoard, 1);
    board.Draw(state);
    if (isScoreAttack && (state == STATE_ENDED || state == STATE_FADE_END))
        DrawImage(20, 150, frame >= kTimeLimit ? timeUpText : gameOverText, 1);
    if (state == STATE_PAUSED) DrawPauseMenu(50, pauseCursor, fontLarge);
    // The speed level is elapsed frames over 500: frame 1234 shows 2.
    const int values[3] = {shownErased, gameState.maxChain, frame / 500};
    // The grey pass is drawn one pixel down and right, then the white pass on top, giving each
    // label and number a shadow.
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass == 0 ? 1 : 0;
        const unsigned colour = pass == 0 ? grey : white;
        for (const Counter& c : kCounters) DrawTextWithFont(360 + shift, c.y + shift, c.label, colour, fontLarge, 0);
        for (int i = 0; i < 3; ++i) {
            // Numbers are right-aligned on x 600 by subtracting their measured width.
            const int width = MeasureFormattedTextWithFont(fontLarge, "%d", values[i]);
            DrawFormattedTextWithFont(600 + shift - width, kCounters[i].y + shift, colour, fontLarge, "%d", values[i]);
        }
    }
    DrawTimer();
}

void C_1Player_Play::DrawTimer() {
    // Score attack shows time left, other play time spent: at frame 600 of score attack, (10800 −
    // 600) / 6 = 1700 is passed.
    DrawTimerDigits((isScoreAttack ? kTimeLimit - frame : frame) / 6, digits, colon);
    if (state == STATE_COUNTDOWN) DrawCountdownDigit(103, countdown, digits);
}
