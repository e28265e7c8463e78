/*
 * Runs one player's board frame by frame. A stack rises pixel by pixel and pushes random rows in
 * from the bottom, and the launcher flies the front queue block into the chosen column. A chain
 * loop erases groups of three or more same-coloured cells, scores them and lets the rest fall.
 * Update calls DrainHp, UpdateLauncher and RunBoardState in that order. RunBoardState steps
 * boardState from erase check through the erase animation, gravity and the fall animation back to
 * erase check, and returns to rising once nothing is erased. Points pass through Exchange, which
 * in versus play cancels incoming attack before sending the rest out.
 */
#include "board/Field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "board/Characters.h"
#include "framework/DigitStrip.h"
#include "framework/GameState.h"
#include "framework/KeyRepeat.h"
#include "framework/Owners.h"
#include "kit/kit.h"

namespace {

constexpr int kCols = C_Field::kColumns;
constexpr int kRowCount = C_Field::kRows;
constexpr int kRepeatDelay = 10;

bool AbilitiesOn() { return gameState.abilitiesOn; }

bool IsVersusMode(int mode) { return mode == MODE_SURVIVAL || mode == MODE_VS_2P || mode == MODE_VS_COM; }

// Frames from one level to the next, for the level just reached.
int LevelInterval(int level, bool versusMode) {
    // Example: in versus play, reaching level 10 sets the next level 340 frames away, and level 50
    // or more sets it 50 frames away. Outside versus, level 10 gives 540 frames and level 100 or
    // more gives 100.
    if (versusMode) return level < 50 ? 400 - 6 * level : 50;
    return level < 100 ? 600 - 6 * level : 100;
}

// Each slot is reset to -1 after deletion, so a later call from LoadRoundAssets,
// ReleaseRoundImages or the destructor skips it.
void DeletePlainHandles(int* handles, int count) {
    for (int i = 0; i < count; ++i) {
        if (handles[i] != -1) DeleteHandle(handles[i]);
        handles[i] = -1;
    }
}

}  // namespace

// ---------------------------------------------------------------- set-up

C_Field::C_Field() {
    // Every plain handle starts as -1, so DeletePlainHandles skips handles that were never loaded.
    std::fill(&numR[0], &numR[0] + 10, -1);
    std::fill(&numG[0], &numG[0] + 10, -1);
    std::fill(&numY[0], &numY[0] + 10, -1);
    std::fill(&miniNum[0], &miniNum[0] + 10, -1);
    std::fill(&normalFaces[0], &normalFaces[0] + 20, -1);
    std::fill(&loseFaces[0], &loseFaces[0] + 20, -1);
    std::fill(&eraseEffects[0][0], &eraseEffects[0][0] + 5 * 8, -1);
}

C_Field::~C_Field() {
    DeletePlainHandles(normalFaces, 20);
    DeletePlainHandles(loseFaces, 20);
    DeletePlainHandles(numR, 10);
    DeletePlainHandles(numG, 10);
    DeletePlainHandles(numY, 10);
    DeletePlainHandles(miniNum, 10);
    DeletePlainHandles(&eraseEffects[0][0], 5 * 8);
}

int C_Field::AttackUnit() { return gameState.attackUnit > 0 ? gameState.attackUnit : 100; }

void C_Field::LoadRoundAssets() {
    static const char* const kDir = "Material/CG/InterFace/";
    auto image = [](const char* name) { return MakeImage((std::string(kDir) + name).c_str()); };
    fieldBack = image("FieldBack.png");
    fieldFrame = image("FieldFrame.png");
    nextBack = image("NextBack.png");
    nextFrame = image("NextFrame.png");
    scoreBoard = image("ScoreBoard.png");
    static const char* const kGuide[5] = {"GuideBar_B.png", "GuideBar_R.png", "GuideBar_W.png", "GuideBar_G.png",
                                          "GuideBar_Y.png"};
    for (int i = 0; i < 5; ++i) guideBars[i + 1] = image(kGuide[i]);
    faceBack = image("FaceBack.png");
    faceFrame = image("FaceFrame.png");
    static const char* const kCounters[6] = {"Counter_S.png",   "Counter_M.png",   "Counter_L5.png",
                                             "Counter_L10.png", "Counter_L20.png", "Counter_L50.png"};
    for (int i = 0; i < 6; ++i) counterImages[i] = image(kCounters[i]);
    hpGreen = image("HP_G.png");
    hpYellow = image("HP_Y.png");
    rensaImage = image("Rensa.png");
    plusImage = image("Plus.png");

    // The old int handles are deleted before they are reloaded, because plain handles are not
    // released when overwritten. The shared_ptr members above are simply replaced.
    DeletePlainHandles(&eraseEffects[0][0], 5 * 8);
    DeletePlainHandles(numR, 10);
    DeletePlainHandles(numG, 10);
    DeletePlainHandles(numY, 10);
    DeletePlainHandles(miniNum, 10);
    static const char* const kEffects[5] = {"Effect2_B.png", "Effect2_R.png", "Effect2_W.png", "Effect2_G.png",
                                            "Effect2_Y.png"};
    for (int i = 0; i < 5; ++i)
        LoadGraphicCells((std::string(kDir) + kEffects[i]).c_str(), 8, 8, 1, 80, 80, eraseEffects[i]);
    LoadDigitStrip('R', numR);
    LoadDigitStrip('G', numG);
    LoadDigitStrip('Y', numY);
    LoadGraphicCells("Material/CG/InterFace/MiniNum.png", 10, 10, 1, 10, 14, miniNum);

    static const char* const kTexts[4] = {"Text_GameOver.png", "Text_Win.png", "Text_Lose.png", "Text_Pause.png"};
    for (int i = 0; i < 4; ++i) textImages[i] = image(kTexts[i]);

    // playerNo 1 gives a pan of -500 and playerNo 2 gives 500.
    const int pan = playerNo * 1000 - 1500;
    std::shared_ptr<C_Sound>* effects[6] = {&launchSound,    &eraseSound, &moveSound,
                                            &explosionSound, &alertSound, &warningSound};
    static const char* const kEffectSounds[6] = {"launch.wav",    "Erase.wav",   "Move.wav",
                                                 "Explosion.wav", "Alert03.wav", "7140-33.wav"};
    for (int i = 0; i < 6; ++i) {
        *effects[i] = MakeSound((std::string("Material/Snd/SE/") + kEffectSounds[i]).c_str());
        SetSoundHandlePan(pan, (*effects[i])->handle);
    }
    for (int i = 0; i < 10; ++i) {
        char path[64];
        // rensaSounds[i] holds Rensa(i+1).wav, so index 0 is the first chain step.
        std::snprintf(path, sizeof path, "Material/Snd/SE/Rensa%d.wav", i + 1);
        rensaSounds[i] = MakeSound(path);
        SetSoundHandlePan(pan, rensaSounds[i]->handle);
    }
}

void C_Field::NewGame(int handicap, int playerNo_, int seed, bool isCom_, bool versus_, int comLevel_, int playMode) {
    shake = 0;
    isCom = isCom_;
    versus = versus_;
    playerNo = playerNo_;
    // The draws below come in a fixed order: star countdown, starting stack, then queue. The same
    // seed therefore gives the same opening board and queue.
    SeedRandom(seed);
    handicapMulA = handicapMulB = 1.0;
    leftRepeat = rightRepeat = 0;
    dangerTimer = 60;
    // Repeated multiplication, not pow: the values must match step for step.
    for (int i = 0; i < handicap; ++i) {
        // handicapMulA scales points, attack rise, the pixel threshold and HP drain, and
        // handicapMulB sets animation speed. Example: handicap 2 gives A = 1.21 and B = 1.0609.
        // Handicap -1 gives A ≈ 0.909 and B ≈ 0.926.
        handicapMulA *= 1.1;
        handicapMulB *= 1.03;
    }
    for (int i = 0; i < -handicap; ++i) {
        handicapMulA /= 1.1;
        handicapMulB /= 1.08;
    }
    hp = 10000.0;
    colours = 5;
    chain = 0;
    score = 0;
    shownScore = 0;
    level = 1;
    incomingAttack = incomingSettled = outgoingAttack = shownIncoming = erasedBlocks = 0;
    // The countdown drops by one for each cell PushNewRow draws, and the cell that takes it to 0
    // or below becomes a star.
    starCountdown = GetRandomUpTo(6);
    riseAcc = 0.0;
    riseSpeed = 1.0;
    comLevel = comLevel_;
    animTimer = 0.0;
    boardState = BOARD_RISING;
    launcherState = LAUNCHER_READY;
    status = STATUS_NEW;
    risePx = landWait = fillCount = popupColumn = popupRow = 0;
    // flyY of -26 is the value every landing resets to, so no block is in flight.
    flyColumn = 3;
    flyY = -26;
    cursor = 3;
    faceAnimTimer = faceAnimFrame = blinkCounter = 0;
    comTarget = 3;
    comTimer = 0;
    comCombo = 2;
    starColour = 0;
    // Level 2 comes at frame 360. Each later step is added from LevelInterval.
    nextLevelFrame = 360;
    popupPoints = 0;
    faceState = FACE_NORMAL;
    scoreDigits = 0;

    // Later survival rounds keep what the first round loaded.
    if (!(playMode == MODE_SURVIVAL && gameState.winsP1 != 0)) LoadRoundAssets();
    // A chain flag left over from the last round must not let the end screen be skipped early.
    erasing = false;

    LoadBlockImages(blockImages, starBlockImages);

    for (int c = 0; c < kCols; ++c) {
        comColumnScore[c] = 0;
        comTop[c] = 14;
        // The starting stack fills rows 9..15, which leaves rows 0..8, nine cells, empty.
        // Launches, pushes and erasures keep this count current.
        freeCells[c] = 9;
        comBest[c] = 0;
        for (int r = 0; r < kRowCount; ++r) {
            cells[c][r] = groupSize[c][r] = eraseColour[c][r] = 0;
            visited[c][r] = star[c][r] = false;
            comCells[c][r] = comStars[c][r] = 0;
        }
    }

    // Starting stack: rows 9..15, each cell redrawn until it completes no group.
    for (int c = 0; c < kCols; ++c) {
        for (int r = 9; r < kRowCount; ++r) {
            do {
                cells[c][r] = GetRandomUpTo(colours - 1) + 1;
                // Cells not yet drawn are still 0, so only the cell above and the columns to the
                // left can join this one in a group.
                FindGroups(15, cells, groupSize);
            } while (groupSize[c][r] >= 3);
        }
    }

    // queue[0] is the block the next launch carries, and TakeNextBlock shifts the queue and draws
    // a new last entry.
    for (int i = 0; i < 5; ++i) queue[i] = GetRandomUpTo(colours - 1) + 1;

    comMaxScore = 0;
    comBestCount = 0;
    comMinTop = 14;
    // This fills the per-level COM timing tables for levels 0..16.
    InitComTables();
}

void C_Field::SetCharacter(int character_) {
    character = character_;
    SetupCharacter(playerNo, chainPower, character, normalFaces, loseFaces, namePlate, faceAnimSpeed);
    const CharacterData* data = GetCharacterData(character);
    // PushNewRow adds starOffset to every new star countdown. With an offset of 0, the next star
    // comes 56 cells plus a draw of up to 6 later.
    starOffset = (AbilitiesOn() && data) ? data->starOffset : 0;
}

// Only face handles and block images are released here. The images and sounds from LoadRoundAssets
// stay, which is what later survival rounds rely on.
void C_Field::ReleaseRoundImages() {
    DeletePlainHandles(normalFaces, 20);
    DeletePlainHandles(loseFaces, 20);
    for (int i = 0; i < 6; ++i) {
        blockImages[i].reset();
        starBlockImages[i].reset();
    }
}

// ---------------------------------------------------------------- frame update

void C_Field::RunBoardState(bool rise) {
    // Only the rising step depends on `rise`. An erase and fall cycle already running keeps
    // advancing when rise is false.
    switch (boardState) {
    case BOARD_RISING:
        if (rise) Rise();
        break;
    case BOARD_ERASE_CHECK: EraseGroups(); break;
    case BOARD_ERASE_ANIMATION: WaitAnimation(BOARD_GRAVITY); break;
    case BOARD_GRAVITY:
        ApplyGravity();
        // popupPoints gathers the points of one erase for the chain popup and is cleared once
        // blocks start to fall.
        shake = 0;
        popupPoints = 0;
        break;
    case BOARD_FALL_ANIMATION: WaitAnimation(BOARD_ERASE_CHECK); break;
    default: break;
    }
}

void C_Field::Update(int frame, bool opponentChaining) {
    // HP drains before UpdateLauncher runs, so a board that reaches 0 this frame is marked out of
    // HP in the same frame.
    DrainHp();
    UpdateLauncher();
    // While the opponent is chaining, incomingSettled stays behind. Rise converts attack only when
    // both counters hold a full unit, so attack from a chain in progress waits until it ends.
    if (!opponentChaining) incomingSettled = incomingAttack;
    RunBoardState(true);

    if (frame >= nextLevelFrame) {
        level += 1;
        // Example outside versus: at frame 360 the level becomes 2, and the next level falls due
        // at 360 + 588 = 948.
        nextLevelFrame += LevelInterval(level, IsVersusMode(gameState.playMode));
    }
    // Level 1 gives 1.0 and level 10 gives 5.5. From level 510 the speed stays at 255, the same
    // value level 509 produces.
    riseSpeed = level < 510 ? 0.5 * level + 0.5 : 255.0;

    const int speed = faceAnimSpeed[faceState == FACE_LOSING ? 1 : 0];
    // The face frame moves on once every `speed` calls and wraps after 20 frames. Example: a speed
    // of 5 advances on the fifth call.
    const int t = faceAnimTimer + 1;
    if (t >= speed) {
        faceAnimFrame = (faceAnimFrame + 1) % 20;
        faceAnimTimer = 0;
    } else {
        faceAnimTimer = t;
    }
    blinkCounter = blinkCounter >= 59 ? 0 : blinkCounter + 1;
    // A warning sets dangerTimer to 0, and shake then grows for 30 frames until the timer reaches
    // 30 again.
    if (dangerTimer < 30) {
        dangerTimer += 1;
        shake += 1;
    }
}

void C_Field::UpdateRoundOver(int sceneState, bool opponentChaining, int opponentHp) {
    // At round end, a board with less HP than its opponent, but still some HP, is put to 0.
    if (opponentHp > hp && hp > 0) hp = 0;
    // The timer is compared before it is incremented, so with a speed of 5 the frame advances on
    // every sixth call.
    const int speed = faceAnimSpeed[faceState == FACE_LOSING ? 1 : 0];
    if (faceAnimTimer >= speed) {
        faceAnimFrame = (faceAnimFrame + 1) % 20;
        faceAnimTimer = 0;
    } else {
        faceAnimTimer += 1;
    }
    blinkCounter = blinkCounter >= 60 ? 0 : blinkCounter + 1;
    // A board at 0 HP keeps shaking harder until shake reaches 59.
    if (shake <= 58 && hp <= 0) shake += 1;
    UpdateLauncher();
    UpdateBoardState(opponentChaining, sceneState);
}

void C_Field::UpdateBoardState(bool opponentChaining, int sceneState) {
    if (!opponentChaining) incomingSettled = incomingAttack;
    // The stack rises only while the scene is in its playing state.
    RunBoardState(sceneState == PlayStates::STATE_PLAYING);
}

void C_Field::UpdateLauncher() {
    switch (launcherState) {
    case LAUNCHER_READY:
        // Running out of HP is noticed only with the launcher ready and the stack rising. A block
        // in flight lands first, and any chain ends first.
        if (hp <= 0 && boardState == BOARD_RISING) {
            hp = 0;
            status = STATUS_OUT_OF_HP;
        }
        break;
    case LAUNCHER_FLYING: MoveFlyingBlock(); break;
    case LAUNCHER_LANDED:
        landWait -= 1;
        if (landWait <= 0) launcherState = LAUNCHER_TAKE_NEXT;
        break;
    case LAUNCHER_TAKE_NEXT:
        TakeNextBlock();
        launcherState = LAUNCHER_READY;
        break;
    default: break;
    }
}

void C_Field::ShiftColumnDown(int c, int lastRow) {
    for (int r = lastRow; r >= 1; --r) {
        cells[c][r] = cells[c][r - 1];
        star[c][r] = star[c][r - 1];
    }
    cells[c][0] = 0;
    star[c][0] = false;
}

void C_Field::MoveFlyingBlock() {
    // A column outside the board goes straight to the landed wait without placing anything, but
    // the queue still advances afterwards.
    if (flyColumn < 0 || flyColumn >= kCols) {
        flyY = -26;
        launcherState = LAUNCHER_LANDED;
        landWait = 10;
        return;
    }
    const int t = TopRow(flyColumn);
    // This is the screen y of the row above the top block, at 26 px per row, minus the stack's
    // partial rise. Example: top row 9 with risePx 0 gives 319. The block closes in 26 px per
    // frame, then snaps onto the target.
    const int target = 26 * t - risePx + 85;
    if (flyY < target) {
        if (flyY < target - 26) flyY += 26;
        else flyY = target;
        return;
    }
    // TopRow is 0 only when the stack rose after Launch checked for room.
    if (t >= 1) {
        cells[flyColumn][t - 1] = queue[0];
        freeCells[flyColumn] -= 1;
    } else {
        // The stack rose under the block: everything moves down one row to make room.
        for (int c = 0; c < kCols; ++c) {
            if (cells[c][kRowCount - 1] != 0) freeCells[c] += 1;
            ShiftColumnDown(c, kRowCount - 1);
        }
        cells[flyColumn][0] = queue[0];
        freeCells[flyColumn] -= 1;
    }
    // Only rows 0..13 are scanned, so cells in rows 14 and 15 never count as group members.
    FindGroups(13, cells, groupSize);
    // During a chain no new check is started here. The running cycle finds the group after
    // gravity.
    if (boardState == BOARD_RISING) {
        bool group = false;
        for (int c = 0; c < kCols && !group; ++c)
            for (int r = 0; r <= 14 && !group; ++r) group = groupSize[c][r] >= 3;
        if (group) boardState = BOARD_ERASE_CHECK;
    }
    flyY = -26;
    launcherState = LAUNCHER_LANDED;
    landWait = 10;
}

void C_Field::TakeNextBlock() {
    for (int i = 0; i < 4; ++i) queue[i] = queue[i + 1];
    queue[4] = GetRandomUpTo(colours - 1) + 1;
}

void C_Field::WaitAnimation(int nextState) {
    // At handicap 0 the timer drops by 1 per frame, so the 45-frame erase animation takes 45
    // frames. With B = 1.0609 the step is 1/1.03, and it takes 47 frames.
    animTimer -= std::sqrt(1.0 / handicapMulB);
    if (animTimer <= 0) {
        boardState = nextState;
        // eraseColour marks cells that show an erase effect, so it is cleared once each animation
        // ends.
        for (auto& column : eraseColour)
            for (int& e : column) e = 0;
    }
}

void C_Field::Launch() {
    if (launcherState != LAUNCHER_READY || cursor < 0 || cursor >= kCols) return;
    // TopRow is 15 for an empty column. A launch needs the column's top block to be below row 0
    // and needs HP left.
    if (TopRow(cursor) < 1 || !(hp > 0)) return;
    flyColumn = cursor;
    flyY = 75;
    launcherState = LAUNCHER_FLYING;
    PlaySound(launchSound, PLAY_ONCE);
}

void C_Field::MoveCursorLeft() {
    leftRepeat += 1;
    const bool step = RepeatActs(leftRepeat, kRepeatDelay);
    if (step && cursor > 0) {
        cursor -= 1;
        PlaySound(moveSound, PLAY_ONCE);
    }
}

void C_Field::MoveCursorRight() {
    rightRepeat += 1;
    const bool step = RepeatActs(rightRepeat, kRepeatDelay);
    if (step && cursor < kCols - 1) {
        cursor += 1;
        PlaySound(moveSound, PLAY_ONCE);
    }
}

void C_Field::RiseFast() {
    // This works only below level 239, where riseSpeed stays under 120. Example: at level 1 it
    // adds 199 × A, about two extra pixels against the 100 × A threshold.
    if (IsTopRowEmpty() && riseSpeed < 120 && boardState == BOARD_RISING) riseAcc += (200 - riseSpeed) * handicapMulA;
}

// ---------------------------------------------------------------- rising stack

bool C_Field::IsTopRowEmpty() const {
    for (int c = 0; c < kCols; ++c)
        if (cells[c][0] != 0) return false;
    return true;
}

bool C_Field::IsFullToTop() const {
    for (int c = 0; c < kCols; ++c)
        if (cells[c][0] == 0) return false;
    return true;
}

int C_Field::TopRow(int column) const {
    if (column < 0 || column >= kCols) return 0;  // no room outside the board
    for (int r = 0; r < kRowCount; ++r)
        if (cells[column][r] != 0) return r;
    return kRowCount - 1;
}

void C_Field::Rise() {
    const int unit = AttackUnit();
    if (IsTopRowEmpty()) {
        // The speed is truncated, so levels 1 and 2 both add 1 per frame.
        riseAcc += static_cast<int>(riseSpeed);
        if (chain == 0 && incomingSettled >= unit && incomingAttack >= unit) {
            // At most 10 units convert per frame. Each adds 260 × A, about 2.6 px at a threshold
            // of 100 × A.
            for (int i = 0; i < 10; ++i) {
                if (incomingSettled >= unit && incomingAttack >= unit) {
                    riseAcc += static_cast<int>(260 * handicapMulA);
                    incomingSettled -= unit;
                    incomingAttack -= unit;
                }
            }
            // The warning sounds only if more than a unit is still pending, and at most once per
            // 30-frame danger cycle.
            if (dangerTimer >= 30 && incomingAttack > unit) {
                if (IsSoundPlaying(warningSound) == 0) PlaySound(warningSound, PLAY_ONCE);
                dangerTimer = 0;
                shake = 0;
            }
        }
    } else if (chain == 0 && incomingSettled >= unit && incomingAttack >= unit) {
        // With blocks in the top row the stack cannot rise, so each settled unit costs 50 HP
        // instead.
        hp -= 50;
        incomingSettled -= unit;
        incomingAttack -= unit;
    }
    if (incomingAttack < 0) {
        outgoingAttack += -incomingAttack;
        incomingAttack = incomingSettled = 0;
    }
    // Handicap scales the pixel threshold but not riseSpeed. Example: at level 1 with A = 1, a
    // pixel needs more than 100, so one pixel is gained about every 101 frames.
    const double pixel = 100 * handicapMulA;
    while (riseAcc > pixel) {
        risePx += 1;
        riseAcc -= pixel;
    }
    if (IsTopRowEmpty() && risePx >= 26) PushNewRow();
    // A blocked stack stops rising and discards any partial rise.
    if (!IsTopRowEmpty() && risePx > 0) {
        risePx = 0;
        riseAcc = 0;
    }
}

void C_Field::PushNewRow() {
    if (!IsTopRowEmpty()) {
        FindGroups(13, cells, groupSize);
        return;
    }
    // Subtracting a row's height keeps any extra pixels beyond 26.
    risePx -= 26;
    const int bottom = kRowCount - 1;
    for (int c = 0; c < kCols; ++c) {
        for (int r = 0; r < bottom; ++r) {
            cells[c][r] = cells[c][r + 1];
            star[c][r] = star[c][r + 1];
        }
        // Empty until drawn, so cells to the right of the one being drawn never count.
        cells[c][bottom] = 0;
        star[c][bottom] = false;
        // Every column loses its empty top cell and gains a filled bottom cell, so each column has
        // one fewer free cell.
        freeCells[c] -= 1;
    }
    for (int c = 0; c < kCols; ++c) {
        cells[c][bottom] = GetRandomUpTo(colours - 1) + 1;
        FindGroups(15, cells, groupSize);
        // The countdown runs across columns and rows, not per column.
        starCountdown -= 1;
        if (starCountdown <= 0) {
            star[c][bottom] = true;
            starCountdown = GetRandomUpTo(6) + starOffset + 56;
        } else {
            star[c][bottom] = false;
        }
        while (groupSize[c][bottom] >= 3) {
            cells[c][bottom] = GetRandomUpTo(colours - 1) + 1;
            FindGroups(15, cells, groupSize);
        }
    }
    // This check reads the counts from the last 15-row scan. The final scan then leaves counts for
    // rows 0..13, which EraseGroups uses.
    if (boardState == BOARD_RISING) {
        bool group = false;
        for (int c = 0; c < kCols && !group; ++c)
            for (int r = 0; r < kRowCount && !group; ++r) group = groupSize[c][r] >= 3;
        if (group) boardState = BOARD_ERASE_CHECK;
    }
    FindGroups(13, cells, groupSize);
}

// ---------------------------------------------------------------- groups, erasing, scoring

void C_Field::FindGroups(int lastRow, const int (&table)[kColumns][kRows], int (&out)[kColumns][kRows]) {
    for (auto& column : out)
        for (int& n : column) n = 0;
    for (auto& column : visited)
        for (bool& v : column) v = false;
    // Rows below lastRow are left at 0 in `out`. Example: lastRow 13 ignores rows 14 and 15.
    lastRow = std::min(lastRow, kRowCount - 1);
    // One fill per group; every member gets the group's count.
    for (int c = 0; c < kCols; ++c) {
        for (int r = 0; r <= lastRow; ++r) {
            if (table[c][r] == 0 || visited[c][r]) continue;
            fillCount = 0;
            FloodFill(c, r, table[c][r], lastRow, table);
            // Cells are stored as column × 16 + row. Example: 37 decodes to column 2, row 5.
            for (int i = 0; i < fillCount; ++i) out[fillList_[i] / kRowCount][fillList_[i] % kRowCount] = fillCount;
        }
    }
}

void C_Field::FloodFill(int column, int row, int colour, int lastRow, const int (&table)[kColumns][kRows]) {
    lastRow = std::min(lastRow, kRowCount - 1);
    auto fits = [&](int c, int r) {
        return c >= 0 && c < kCols && r >= 0 && r <= lastRow && !visited[c][r] && table[c][r] == colour;
    };
    // A cell is marked visited when it is added, so no cell enters the list twice, and the
    // 112-entry list is enough.
    if (colour == 0 || !fits(column, row)) return;
    // The list doubles as the work stack: entries past `next` are still to be expanded.
    visited[column][row] = true;
    fillList_[fillCount++] = column * kRowCount + row;
    for (int next = fillCount - 1; next < fillCount; ++next) {
        const int c = fillList_[next] / kRowCount, r = fillList_[next] % kRowCount;
        const int around[4][2] = {{c + 1, r}, {c, r + 1}, {c - 1, r}, {c, r - 1}};
        for (const auto& n : around) {
            if (!fits(n[0], n[1])) continue;
            visited[n[0]][n[1]] = true;
            fillList_[fillCount++] = n[0] * kRowCount + n[1];
        }
    }
}

// Example in versus: with incoming 300, settled 200 and 500 points, incoming goes to -200, which
// sends 200 outgoing, and settled is clamped to 0. Outside versus only the score and popup change.
void C_Field::Exchange(int points) {
    score += points;
    popupPoints += points;
    if (!versus) return;
    if (incomingAttack > 0) {
        incomingAttack -= points;
        incomingSettled -= points;
        if (incomingAttack < 0) {
            outgoingAttack += -incomingAttack;
            incomingAttack = 0;
        }
        if (incomingSettled < 0) incomingSettled = 0;
    } else {
        outgoingAttack += points;
    }
}

void C_Field::AddPoints(int points) { Exchange(points); }

void C_Field::EraseGroups() {
    erasing = false;
    // erased[colour] counts the cells erased this step for each colour 1..5. Index 0 is unused.
    int erased[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    for (int r = 0; r <= 14; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (groupSize[c][r] < 3) continue;
            const int colour = cells[c][r];
            if (colour >= 1 && colour <= 5) erased[colour] += 1;
            eraseColour[c][r] = colour;
            groupSize[c][r] = 0;
            freeCells[c] += 1;
            erasedBlocks += 1;
            // The chain popup is placed at the second cell erased, in row-by-row order.
            if (++count == 2) {
                popupColumn = c;
                popupRow = r;
            }
            if (star[c][r]) starColour = colour;
            cells[c][r] = 0;
            star[c][r] = false;
            erasing = true;
        }
    }
    if (!erasing) {
        // Nothing left to erase: the chain is over and nothing is scored.
        boardState = BOARD_RISING;
        chain = 0;
        return;
    }
    shownIncoming = 0;
    dangerTimer = 30;

    // chain still holds the previous step here, so the first erase uses chainPower[0]. k is capped
    // to fit the 20-entry table.
    const int k = std::min(chain, 19);
    for (int colour = 1; colour <= 5; ++colour) {
        const int n = erased[colour];
        // For each colour, the points are n × (chainPower[k] + 5n − 15) × A. Example: three cells
        // give 3 × chainPower[k], and four cells give 4 × (chainPower[k] + 5).
        Exchange(static_cast<int>(n * (chainPower[k] + 5 * n - 15) * handicapMulA));
    }
    if (AbilitiesOn()) {
        const bool bonus = (character == 2 && incomingAttack > 0) || (character == 9 && hp <= 5000);
        if (bonus) Exchange(static_cast<int>(60 * (chain + 1) * handicapMulA));
    }
    if (starColour != 0) {
        ApplyStarEffect();
        starColour = 0;
    }
    chain += 1;
    if (gameState.maxChain < chain) gameState.maxChain = chain;
    shake = 0;
    // The first erase heals 110 HP and chain 20 or longer heals 300, up to kMaxHp.
    hp = std::min(hp + 100 + 10 * std::min(chain, 20), static_cast<double>(kMaxHp));
    boardState = BOARD_ERASE_ANIMATION;
    animTimer = 45;
    PlaySound(eraseSound, PLAY_ONCE);
    // Chain 1 plays Rensa1, and every chain step of 10 or more plays Rensa10.
    PlaySound(rensaSounds[std::min(chain, 10) - 1], PLAY_ONCE);
}

void C_Field::ApplyStarEffect() {
    const int s = starColour;
    const bool abilities = AbilitiesOn();
    // Redraws until the colour differs from the star's colour.
    auto otherColour = [s]() {
        int v;
        do v = GetRandomUpTo(4) + 1;
        while (v == s);
        return v;
    };
    // Row by row like the erase scan, so the recolouring draws come in a fixed order.
    for (int r = 0; r <= 13; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (cells[c][r] != s) continue;
            // Character 6 recolours cells of the star's colour instead of erasing them, and marks
            // them for the effect in their new colour.
            if (abilities && character == 6) {
                const int v = otherColour();
                cells[c][r] = v;
                eraseColour[c][r] = v;
                continue;
            }
            cells[c][r] = 0;
            eraseColour[c][r] = s;
            freeCells[c] += 1;
            if (star[c][r]) {
                star[c][r] = false;
                // Character 1 earns 1200 × A for each further star erased this way, on top of the
                // 1200 × A granted after the scan.
                if (abilities && character == 1) Exchange(static_cast<int>(1200 * handicapMulA));
            }
        }
    }
    if (!abilities) return;
    switch (character) {
    case 1: Exchange(static_cast<int>(1200 * handicapMulA)); break;
    // Example: with 900 incoming, 600 points go through Exchange and cancel most of the attack.
    case 2: AddPoints(2 * incomingAttack / 3); break;
    // Character 4 also erases every cell of a second colour that differs from the star's colour.
    case 4: {
        const int v = otherColour();
        for (int r = 0; r <= 13; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (cells[c][r] != v) continue;
                cells[c][r] = 0;
                eraseColour[c][r] = v;
                star[c][r] = false;
                freeCells[c] += 1;
            }
        }
        break;
    }
    case 9:
        if (hp <= 5000) AddPoints(static_cast<int>((chain + 1) * 200 * handicapMulA));
        break;
    default: break;
    }
}

// Each call moves every column down one row at its lowest gap, so a gap of three rows takes three
// calls. Once nothing moves, groups are recounted and the fall animation starts.
void C_Field::ApplyGravity() {
    bool moved = false;
    for (int c = 0; c < kCols; ++c) {
        for (int r = kRowCount - 1; r >= 1; --r) {
            if (cells[c][r] == 0 && cells[c][r - 1] != 0) {
                ShiftColumnDown(c, r);
                moved = true;
                break;
            }
        }
    }
    if (!moved) {
        FindGroups(13, cells, groupSize);
        animTimer = 15;
        boardState = BOARD_FALL_ANIMATION;
    }
}

// ---------------------------------------------------------------- hit points

void C_Field::DrainHp() {
    // A full top row costs 50 HP per frame, on top of the drain below.
    if (IsFullToTop()) {
        hp -= 50;
        if (hp <= 0) hp = 0;
    }
    if (!IsTopRowEmpty() && hp > 0 && boardState == BOARD_RISING) {
        if (dangerTimer < 30) {
            dangerTimer = 30;
            shake = 0;
        }
        shake += 1;
        // The alert sounds on the first frame of danger and then every 60 frames.
        if (shake % 60 == 1) PlaySound(alertSound, PLAY_ONCE);
        // Example with A = 1: level 1 drains 20 HP per frame, so 10000 HP lasts 500 frames. Level
        // 10 drains 23.6 per frame.
        hp -= (level / 2.5 + 19.6) / handicapMulA;
    } else if (boardState == BOARD_RISING && status == STATUS_PLAYING && dangerTimer >= 30) {
        // A calm stack stops shaking, unless a warning shake is still running.
        shake = 0;
    }
}

bool C_Field::CheckLose() {
    // An out-of-HP board becomes lost only once its launcher is ready. Until then the status is
    // set back to playing, and UpdateLauncher sets out of HP again.
    if (status == STATUS_OUT_OF_HP && launcherState == LAUNCHER_READY) {
        shake = -20;
        status = STATUS_LOST;
        PlaySound(explosionSound, PLAY_ONCE);
        hp = 0;
        return true;
    }
    // This is also how a new board reaches the playing status on its first check.
    status = STATUS_PLAYING;
    return false;
}
