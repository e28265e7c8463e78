/*
 * Runs two boards in one scene for versus-two-player, versus-COM and survival play. Init resolves
 * characters, COM levels and handicaps from gameState and starts both boards on one shared seed;
 * Update steps both boards, exchanges attacks between them and, once an end is confirmed, stores
 * both scores, decides the winner and picks the next scene. When player 1 wins a survival round,
 * the finished fade-out reruns Init in this same object with a stronger COM, keeping the first
 * round's images, music and accumulated time. Every other ending returns true to leave the scene
 * after restoring the COM level the run started with.
 */
#include "board/C_2Player_Play.h"

#include <utility>

#include "board/Characters.h"
#include "board/Music.h"
#include "board/PauseMenu.h"
#include "board/PlayCountdown.h"
#include "board/PlayTimer.h"
#include "board/TwoBoards.h"
#include "framework/DigitStrip.h"
#include "framework/GameState.h"
#include "framework/Ranking.h"
#include "framework/SaveData.h"
#include "framework/SceneFade.h"
#include "framework/SceneFonts.h"
#include "kit/kit.h"

C_2Player_Play::C_2Player_Play() {
    for (int& d : digits) d = -1;
}

C_2Player_Play::~C_2Player_Play() {
    for (int d : digits) DeleteHandle(d);
    DeleteFontHandle(fontSmall);
    DeleteFontHandle(fontLarge);
    music.reset();
    countSound.reset();
    countEndSound.reset();
    pauseSound.reset();
    moveSound.reset();
    decideSound.reset();
    background.reset();
    watchBoard.reset();
    colon.reset();
}

void C_2Player_Play::Init() {
    GameState& g = gameState;
    const bool survival = g.playMode == MODE_SURVIVAL;
    // A later survival round is one with an earlier player 1 win; it keeps the images, fonts and
    // music loaded by the first round.
    const bool laterRound = survival && g.winsP1 != 0;
    fadeLevel = 0;
    state = STATE_COUNTDOWN;
    seed = GetRandomUpTo(GetMillisecondCount());
    SeedRandom(seed);
    // Survival always puts the COM on player 2.
    isComP2 = g.playMode == MODE_VS_COM || survival;
    characterP1 = g.characterP1;
    characterP2 = g.characterP2;
    g.maxChain = 0;
    if (characterP1 == kRandomCharacter) {
        // Once player 1 has a win, a random pick reuses the character stored in playedCharacterP1
        // instead of drawing a new one.
        if (g.winsP1 > 0) {
            characterP1 = g.playedCharacterP1;
        } else {
            characterP1 = GetRandomUpTo(10);
            if (survival) g.playedCharacterP1 = characterP1;
        }
    }
    if (g.characterP2 == kRandomCharacter) {
        characterP2 = GetRandomUpTo(10);
        while (survival && characterP2 == lastOpponent) characterP2 = GetRandomUpTo(10);
    }
    // Recorded for chosen opponents as well, so the next survival draw avoids whoever was last
    // faced.
    lastOpponent = characterP2;
    comLevelP1 = g.comLevelP1;
    comLevelP2 = g.comLevelP2;
    handicapP1 = g.handicapP1;
    handicapP2 = g.handicapP2;
    // Both boards get the same seed.
    boardP1.NewGame(handicapP1, 1, seed, false, true, comLevelP1, g.playMode);
    boardP2.NewGame(handicapP2, 2, seed, isComP2, true, comLevelP2, g.playMode);
    boardP1.SetCharacter(characterP1);
    boardP2.SetCharacter(characterP2);
    if (survival) {
        // The first survival round clears the carried score; later rounds add it to the board and
        // set the shown values equal, so the carried score does not count up from zero.
        if (g.winsP1 == 0) g.scoreP1 = 0;
        boardP1.score += g.scoreP1;
        boardP1.scoreDigits = boardP1.shownScore = boardP1.score;
    }
    bgmChoice = g.bgmChoice;
    frame = 0;
    countdown = kCountdownFrames;
    pausedBy = 0;
    pauseCursor = 0;
    LoadSounds();
    if (!laterRound) {
        // Only the first round resets these, so pastRoundFrames and firstComLevel span the whole
        // run.
        pastRoundFrames = 0;
        firstComLevel = g.comLevelP2;
        background = MakeImage("Material/CG/BG/Back_Sogen.png");
        watchBoard = MakeImage("Material/CG/InterFace/WatchBoard.png");
        colon = MakeImage("Material/CG/InterFace/Colon.png");
        LoadDigitStrip('B', digits);
        CreateSceneFonts(*this);
    }
    SetFadeBrightness(*this, 0);
}

void C_2Player_Play::LoadSounds() {
    // Later survival rounds keep the first round's music running.
    if (gameState.playMode == MODE_SURVIVAL && gameState.winsP1 != 0) return;
    PlaySceneSounds s = LoadPlaySounds(bgmChoice, false);
    bgmChoice = s.bgmChoice;
    music = std::move(s.music);
    countSound = std::move(s.countSound);
    countEndSound = std::move(s.countEndSound);
    pauseSound = std::move(s.pauseSound);
    moveSound = std::move(s.moveSound);
    decideSound = std::move(s.decideSound);
}

bool C_2Player_Play::Update() {
    // The level of the last update is what this frame shows.
    ShowFadeLevel(*this);
    switch (state) {
    case STATE_COUNTDOWN:
        FadeIn(*this);
        if (StepCountdown(countdown, countSound, countEndSound)) state = STATE_PLAYING;
        RoundOverStep();
        return false;
    case STATE_PLAYING:
        ++frame;
        HandleInput();
        // Each board is told whether the other has a chain going.
        boardP1.Update(frame, boardP2.chain >= 1);
        boardP2.Update(frame, boardP1.chain >= 1);
        ExchangeAttack();
        // Losing is checked after the attack exchange, and either board losing ends the round.
        if (boardP1.CheckLose() || boardP2.CheckLose()) state = STATE_ENDED;
        return false;
    case STATE_PAUSED: UpdatePaused(); return false;
    case STATE_ENDED:
        ++countdown;
        if (Confirmed()) {
            GameState& g = gameState;
            g.scoreP1 = boardP1.score;
            g.scoreP2 = boardP2.score;
            DecideWinner();
            g.playFrames = frame;
            const bool survival = g.playMode == MODE_SURVIVAL;
            *sceneId = survival ? SCENE_GAME_OVER : SCENE_RESULT;
            // In survival the hi score is recorded only once player 2 has a win, which is the
            // round that ends the run.
            if (survival && g.winsP2 > 0) InsertHiScore();
            state = STATE_FADE_END;
        }
        RoundOverStep();
        // Attacks keep being exchanged during the end state.
        ExchangeAttack();
        return false;
    default:  // fading out
        break;
    }

    // Until the fade-out finishes, the scene stays.
    if (!FadeOutShowingBlack(*this)) return false;
    GameState& g = gameState;
    // The order matters here: round images are released, the COM is levelled from the level just
    // played, and this round's frames are banked before Init zeroes frame.
    if (g.playMode == MODE_SURVIVAL && g.p1Won && *sceneId == SCENE_GAME_OVER) {
        *sceneId = SCENE_2PLAYER_PLAY;
        boardP1.ReleaseRoundImages();
        boardP2.ReleaseRoundImages();
        LevelUpCom();
        pastRoundFrames += frame;
        Init();
        return false;
    }
    if (*sceneId == SCENE_MENU) g.LeaveTwoPlayerForMenu();
    // Restoring the first level keeps survival's raises from carrying over past the run.
    g.comLevelP2 = firstComLevel;
    return true;
}

void C_2Player_Play::DecideWinner() {
    GameState& g = gameState;
    const int h1 = int(boardP1.hp);
    const int h2 = int(boardP2.hp);
    // Only a board left with hit points wins; a flag from an earlier game must not
    // survive a round in which both boards still stand.
    g.p1Won = g.p2Won = false;
    // Only a board with hit points left beside a board at zero wins: h1 300 and h2 0 give player 1
    // the win, and both at zero give nobody one.
    if (h2 == 0) {
        g.p1Won = h1 > 0;
        if (g.p1Won) ++g.winsP1;
    } else if (h1 == 0) {
        g.p2Won = h2 > 0;
        if (g.p2Won) ++g.winsP2;
    }
}

void C_2Player_Play::LevelUpCom() {
    GameState& g = gameState;
    const int level = comLevelP2;
    const int wins = g.winsP1;
    // Below 10 the COM gains a level when wins exceed it (level 3, 4 wins → 4); from 10 to 14
    // (wins + 10) / 2 must exceed it, so level 12 needs 16 wins; from 15 up it stays.
    if (level < 10) {
        if (wins > level) ++g.comLevelP2;
    } else if (level < 15) {
        if ((wins + 10) / 2 > level) ++g.comLevelP2;
        // Passing the saved maximum raises that maximum by one, up to 15, and saves the options at
        // once.
        if (g.comLevelP2 > optionData.maxComLevel && optionData.maxComLevel < 15) {
            ++optionData.maxComLevel;
            SaveOptionData();
        }
    }
}

bool C_2Player_Play::Confirmed() const {
    if (input->IsJustPressed(BUTTON_START, 1)) return true;
    // Both boards must finish erasing before A confirms.
    if (countdown < kConfirmDelay || boardP1.erasing || boardP2.erasing) return false;
    return input->IsJustPressed(BUTTON_A, 1) || input->IsJustPressed(BUTTON_A, 2);
}

void C_2Player_Play::RoundOverStep() { UpdateBothRoundOver(boardP1, boardP2, state); }

void C_2Player_Play::ExchangeAttack() { ::ExchangeAttack(boardP1, boardP2); }

InputRoute C_2Player_Play::RouteOf(int player) const {
    const int pads = GetPadCount();
    if (player == 1) {
        // With one pad and no COM, player 1 takes pad 1 and leaves the bindings to player 2.
        if (!isComP2 && pads == 1) return {InputSource::Pad1Mask, 1};
        return {InputSource::Bindings, 1};
    }
    if (isComP2) return {InputSource::Com, 2};
    if (pads == 1) return {InputSource::Bindings, 2};  // the keyboard: pad 2 is not there
    if (pads >= 2) return {InputSource::Pad2Mask, 2};
    // Without a COM or any pad, player 2 has no input and Act does nothing for it.
    return {InputSource::None, 2};
}

void C_2Player_Play::HandleInput() {
    Act(boardP1, RouteOf(1), 1);
    Act(boardP2, RouteOf(2), 2);
}

void C_2Player_Play::Act(C_Field& board, const InputRoute& route, int player) {
    if (route.source == InputSource::None) return;
    // A COM board drives itself through UpdateCom and reads no input.
    if (route.source == InputSource::Com) {
        board.UpdateCom();
        return;
    }
    if (route.JustPressed(*input, BUTTON_A)) board.Launch();
    if (route.Held(*input, BUTTON_B)) board.RiseFast();
    if (route.JustPressed(*input, BUTTON_START) && state == STATE_PLAYING) {
        state = STATE_PAUSED;
        // pausedBy decides whose route controls the pause menu and on which side Draw shows it.
        pausedBy = player;
        PlaySound(pauseSound, PLAY_ONCE);
    }
    if (route.Held(*input, BUTTON_LEFT)) board.MoveCursorLeft();
    else board.leftRepeat = 0;
    if (route.Held(*input, BUTTON_RIGHT)) board.MoveCursorRight();
    else board.rightRepeat = 0;
}

void C_2Player_Play::UpdatePaused() {
    // The first player on the shared bindings reopens on the first item; the
    // other routes keep the item last chosen.
    const bool resetOnStart = pausedBy == 1 && GetPadCount() != 1;
    const PauseChoice choice =
        UpdatePauseMenu(*input, RouteOf(pausedBy), pauseCursor, resetOnStart, {pauseSound, decideSound, moveSound});
    if (choice.resume) {
        state = STATE_PLAYING;
        pausedBy = 0;
    }
    if (choice.leave == PAUSE_CONTINUE) return;
    *sceneId = choice.leave == PAUSE_CHARACTER ? SCENE_CHARA_SELECT : SCENE_MENU;
    state = STATE_FADE_QUIT;
}

void C_2Player_Play::Draw() {
    const GameState& g = gameState;
    const unsigned white = MakeColorCode(255, 255, 255);
    const unsigned grey = MakeColorCode(127, 127, 127);
    DrawImage(0, 0, background, 0);
    DrawImage(260, 0, watchBoard, 1);
    boardP1.Draw(state);
    boardP2.Draw(state);
    DrawTimer();
    if (state == STATE_PAUSED) DrawPauseMenu(pausedBy == 1 ? 50 : 467, pauseCursor, fontLarge);
    // One pixel apart, the grey pass is drawn first and the white on top, giving the label a
    // shadow.
    const int comX[2] = {328, 327};
    const unsigned colours[2] = {grey, white};
    for (int pass = 0; pass < 2; ++pass) {
        if (g.playMode == MODE_VS_2P) DrawTextWithFont(comX[pass], 380, "2P", colours[pass], fontLarge, 0);
        else
            DrawFormattedTextWithFont(comX[pass], 380, colours[pass], fontLarge,
                                      g.comLevelP2 < 10 ? "COMLv.　%d" : "COMLv. %d", g.comLevelP2);
    }
    DrawTextWithFont(215, 380, "1P", grey, fontLarge, 0);
    DrawTextWithFont(214, 380, "1P", white, fontLarge, 0);
    if (g.playMode == MODE_SURVIVAL) {
        // While playing, the round is the wins so far plus one; in the end fade the finished round
        // is already in the wins, so after two player 1 wins play shows ROUND 3.
        const int round = g.winsP1 + g.winsP2 + (state == STATE_FADE_END ? 0 : 1);
        const char* format = round < 10 ? "ROUND　%d" : "ROUND %d";
        DrawFormattedTextWithFont(274, 441, grey, fontLarge, format, round);
        DrawFormattedTextWithFont(273, 440, white, fontLarge, format, round);
    }
}

void C_2Player_Play::DrawTimer() {
    // A survival run may pass 99 minutes: a third minute digit then shows.
    const int t = (pastRoundFrames + frame) / 6;
    // For example, 360000 total frames give t = 60000 and an extra minute digit of 1.
    if (t >= 60000) DrawGraphic(257, 6, digits[(t / 60000) % 10], 1);
    DrawTimerDigits(t, digits, colon);
    if (state != STATE_COUNTDOWN) return;
    DrawCountdownDigit(103, countdown, digits);
    // Both boards show the same countdown.
    DrawCountdownDigit(520, countdown, digits);
}
