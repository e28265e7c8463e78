#pragma once
// One player's board: the rising 7 x 16 stack, the launcher with its queue,
// chains, score and attack, hit points, animation state, the COM's scratch
// tables, and the images and sounds the board draws and plays.
//
// Every per-cell table is indexed [column][row]: column 0..6 left to right,
// row 0..15 top to bottom (rows 14 and 15 lie below the visible field).

#include <memory>

#include "board/PlayStates.h"

class C_Image;
class C_Sound;

class C_Field {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 16;
    static constexpr int kMaxHp = 20000;

    // Values of status.
    enum : int {
        STATUS_NEW = 0,  // set up, not yet played
        STATUS_PLAYING = 1,
        STATUS_OUT_OF_HP = 3,  // waits for the launcher to be ready before it loses
        STATUS_LOST = 4,
    };
    // Values of boardState, the steps of erasing and falling.
    enum : int {
        BOARD_RISING = 0,  // nothing to erase: the stack rises
        BOARD_ERASE_CHECK = 1,
        BOARD_ERASE_ANIMATION = 2,
        BOARD_GRAVITY = 3,
        BOARD_FALL_ANIMATION = 4,
    };
    // Values of launcherState, the way of one launched block.
    enum : int {
        LAUNCHER_READY = 0,
        LAUNCHER_FLYING = 1,
        LAUNCHER_LANDED = 2,  // the short wait after a landing
        LAUNCHER_TAKE_NEXT = 3,
    };
    // Values of faceState: the face the last draw showed.
    enum : int { FACE_NORMAL = 0, FACE_LOSING = 1 };

    C_Field();
    ~C_Field();
    C_Field(const C_Field&) = delete;
    C_Field& operator=(const C_Field&) = delete;

    // ---- set-up ----
    void NewGame(int handicap, int playerNo, int seed, bool isCom, bool versus, int comLevel, int playMode);
    void SetCharacter(int character);
    void ReleaseRoundImages();

    // ---- frame update and the player's actions ----
    void Update(int frame, bool opponentChaining);
    void UpdateRoundOver(int sceneState, bool opponentChaining, int opponentHp);
    void UpdateLauncher();
    void UpdateBoardState(bool opponentChaining, int sceneState);
    void TakeNextBlock();
    void MoveFlyingBlock();
    void WaitAnimation(int nextState);
    void Launch();
    void RiseFast();
    void MoveCursorLeft();
    void MoveCursorRight();

    // ---- rising stack ----
    void Rise();
    void PushNewRow();
    bool IsTopRowEmpty() const;
    int TopRow(int column) const;  // topmost occupied row, 15 for an empty column
    bool IsFullToTop() const;

    // ---- groups, erasing, scoring, gravity ----
    void FindGroups(int lastRow, const int (&table)[kColumns][kRows], int (&out)[kColumns][kRows]);
    void FloodFill(int column, int row, int colour, int lastRow, const int (&table)[kColumns][kRows]);
    void EraseGroups();
    void ApplyStarEffect();
    void AddPoints(int points);
    void ApplyGravity();

    // ---- hit points ----
    void DrainHp();
    bool CheckLose();

    // ---- drawing ----
    void Draw(int sceneState);
    void DrawChainPopup();
    void DrawHpGauge();
    void DrawScore(int sceneState);
    void DrawIncomingAttack(int sceneState);
    int ShakeOffset();

    // ---- COM player ----
    void UpdateCom();
    void InitComTables();
    void PlanCom();
    void CopyToComCells();
    void SimulateErase();
    void EvalAdjacent(int column);
    void EvalTriples(int column);
    void EvalNextBlock(int column);
    void EvalVertical(int column);
    void PickBestColumn();

    // The attack unit in force; a unit of 0 or less from outside counts as 100,
    // so nothing steps or divides by it.
    static int AttackUnit();

    // ---- data ----
    int status;
    int playerNo;
    bool versus;
    int leftRepeat;
    int rightRepeat;
    int cells[kColumns][kRows];
    int groupSize[kColumns][kRows];
    int eraseColour[kColumns][kRows];
    bool star[kColumns][kRows];
    bool visited[kColumns][kRows];
    int chainPower[20];
    int queue[5];
    int starCountdown;
    int starOffset;
    int starColour;
    int fillCount;
    int risePx;
    double riseAcc;
    double riseSpeed;
    int flyColumn;
    int flyY;
    int cursor;
    int colours;
    int chain;
    int score;
    int scoreDigits;
    int shownScore;
    int incomingAttack;
    int incomingSettled;
    int outgoingAttack;
    int shownIncoming;
    int erasedBlocks;
    int level;
    double hp;
    int popupColumn;
    int popupRow;
    int boardState;
    int launcherState;
    double animTimer;
    int landWait;
    int nextLevelFrame;
    bool isCom;
    int comColumnScore[kColumns];
    int comTarget;
    int comTimer;
    int comCombo;
    int comLevel;
    int character;
    double handicapMulA;
    double handicapMulB;
    int shake;
    int popupPoints;
    int comTop[kColumns];
    int comMinTop;
    int comBest[kColumns];
    int comMaxScore;
    int comBestCount;
    int comCells[kColumns][kRows];
    int comStars[kColumns][kRows];
    int freeCells[kColumns];
    int dangerTimer;
    int comMoveWaitLowHp[17];
    int comMoveWait[17];
    int comAfterLaunch[17];
    int comLaunchWait[17];
    std::shared_ptr<C_Image> fieldBack, fieldFrame, nextBack, nextFrame, faceBack, faceFrame, scoreBoard, rensaImage,
        plusImage;
    int numR[10];
    int numG[10];
    int numY[10];
    int miniNum[10];
    int faceAnimTimer;
    int faceAnimFrame;
    int blinkCounter;
    int normalFaces[20];
    int loseFaces[20];
    int faceAnimSpeed[2];
    int faceState;
    std::shared_ptr<C_Image> namePlate;
    std::shared_ptr<C_Image> hpGreen, hpYellow;
    std::shared_ptr<C_Image> guideBars[6];  // by colour 1..5; slot 0 unused
    std::shared_ptr<C_Image> blockImages[6];
    std::shared_ptr<C_Image> starBlockImages[6];
    std::shared_ptr<C_Image> counterImages[6];
    std::shared_ptr<C_Image> textImages[4];
    int eraseEffects[5][8];  // [colour - 1][frame]
    std::shared_ptr<C_Sound> eraseSound, launchSound, moveSound, explosionSound, alertSound, warningSound;
    std::shared_ptr<C_Sound> rensaSounds[10];  // [chain step - 1]
    bool erasing;

private:
    void Exchange(int points);
    void RunBoardState(bool rise);
    void ShiftColumnDown(int column, int lastRow);
    void LoadRoundAssets();

    // Flood-fill work list: the cells of the group being counted.
    int fillList_[kColumns * kRows];
};
