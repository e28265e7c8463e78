/*
 * Shows the result of a finished game. When this run placed in the mode's table, it first lets the
 * player type a name for that row from a grid of single-byte characters; otherwise it shows the
 * after-game menu. EntryRank picks between the two on every frame. Each change to the name is
 * written into the high-score record at once, so the blinking row shows it, and the record is
 * saved when the name is final. A menu choice sets the next scene and game-state flags and then
 * leaves through a fade, and the end of that fade is reported to the game state.
 */
#include "screens/C_GameOver.h"

#include <cstring>

#include "board/Characters.h"
#include "framework/GameState.h"
#include "framework/Ranking.h"
#include "framework/SaveData.h"
#include "framework/SceneFade.h"
#include "framework/SceneFonts.h"
#include "kit/kit.h"
#include "screens/AfterGameMenu.h"
#include "screens/ScreenDrawing.h"

namespace {

// Ten spaces, one for each name character; sizeof counts the terminator too, so copying it also
// ends name with a null.
const char kBlankName[] = "          ";
constexpr unsigned char kEndMark = 0x40;  // "@"

// The grid's rows, single-byte Shift_JIS: ASCII, and half-width katakana from 0xA1.
const unsigned char kGridBytes[C_GameOver::kGridCells] = {
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52,
    0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x21, 0x3F, 0x26, 0x23, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
    0x36, 0x37, 0x38, 0x39, 0x2B, 0x2D, 0x2A, 0x2F, 0x25, 0x2C, 0x2E, 0x3D, 0x3C, 0x3E, 0x28, 0x29, 0x5C, 0x24,
    0x27, 0x22, 0x5E, 0xA5, 0x5F, 0x40, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC,
    0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
    0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xA6, 0xDD, 0xB0, 0xDE,
    0xDF, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xA1, 0x40,
};

// Update uses d both as the REPEAT_ index and to pick the binding here, so this order has to
// follow the REPEAT_ ids.
const int kDirectionBinding[4] = {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT};

// Only these three modes keep a record table; every other mode gets no entry rank and no table.
bool HasTable(int mode) { return mode == MODE_ENDLESS || mode == MODE_SCORE_ATTACK || mode == MODE_SURVIVAL; }

// "0%d" below 10, else "%d".
const char* TwoDigits(int value) { return value < 10 ? "0%d" : "%d"; }

}  // namespace

C_GameOver::C_GameOver() {
    resultBoard = MakeImage("./Material/CG/BG/Result.png");
    backMenu05 = MakeImage("./Material/CG/BG/Back_Menu05.png");
    backMenu06 = MakeImage("./Material/CG/BG/Back_Menu06.png");
    int face = gameState.characterP1;
    // A random pick shows the face of the character actually played.
    if (face == kRandomCharacter) face = gameState.playedCharacterP1;
    portrait = LoadPortrait(FaceSheetPath(face, "Normal1"));
    charaSelectSound = MakeSound("./Material/Snd/SE/CharaSelect.wav");
    rensaSound = MakeSound("./Material/Snd/SE/Rensa1.wav");
    decisionSound = MakeSound("./Material/Snd/SE/Decision.wav");
    selectMusic = MakeSound("./Material/Snd/BGM/SelectBgm.ogg");
    PlaySound(selectMusic, PLAY_LOOP);
    menuCursor = 0;
}

C_GameOver::~C_GameOver() {
    DeleteHandle(portrait);
    DeleteFontHandle(fontSmall);
    DeleteFontHandle(fontLarge);
}

int C_GameOver::EntryRank() const {
    // A rank left in the file by a program quit during an entry is no rank of
    // this run: a name typed for it would go over a stored row.
    if (!HasTable(gameState.playMode) || !hiScoreFileStatus.lastRankThisRun) return 0;
    // Adding one turns the stored row into a rank counted from 1.
    return LastRankRow(hiScoreRecord) + 1;
}

void C_GameOver::Init() {
    StartFadeIn(*this);
    gridCursor = 0;
    // The name starts blank and is written to the record at once, so the ranked row shows an empty
    // name until letters are typed.
    std::memcpy(name, kBlankName, sizeof name);
    if (EntryRank() != 0) SetHiScoreName(hiScoreRecord, name);
    // cellChar is refreshed only by MoveGrid, so this seed stands for cell 0 until the cursor
    // first moves.
    cellChar[0] = 'A';
    cellChar[1] = '\0';
    for (int& count : repeatCount[PLAYER_1]) count = 0;
    nameLength = blinkTimer = frameCount = scroll = 0;
    CreateSceneFonts(*this);
    FillNameGrid();
}

void C_GameOver::FillNameGrid() {
    for (auto& cell : nameGrid) {
        // Each cell is a one-character string, so Draw can print it with %s.
        cell[0] = ' ';
        cell[1] = '\0';
    }
    for (int i = 0; i < kGridCells; ++i) nameGrid[i][0] = char(kGridBytes[i]);
}

bool C_GameOver::Update() {
    // scroll wraps at 256 for the chequer background.
    if (++scroll >= 256) scroll = 0;
    ++blinkTimer;
    ++frameCount;

    // Input is read only on the Running step. On Ended, the game state learns whether quit was
    // picked, and Update returns true to end the scene.
    switch (StepFade(*this)) {
    case FadeStep::Ended: gameState.EndGameOverFadeOut(menuCursor == AFTER_GAME_QUIT); return true;
    case FadeStep::Running:
        if (EntryRank() != 0) UpdateNameEntry();
        else UpdateMenu();
        // The counts are cleared after the moves, so holding a direction keeps its count growing
        // across frames.
        for (int d = 0; d < 4; ++d)
            if (!input->IsHeld(kDirectionBinding[d], 1)) repeatCount[PLAYER_1][d] = 0;
        break;
    case FadeStep::Fading: break;
    }
    ShowFadeLevel(*this);
    return false;
}

// Counts the frames the direction has been held and asks RepeatActs whether this one acts; Update
// clears the count on release.
bool C_GameOver::Step(int direction, int binding) {
    if (!input->IsHeld(binding, 1)) return false;
    return RepeatActs(++repeatCount[PLAYER_1][direction], kRepeatDelay);
}

void C_GameOver::MoveGrid(int to) {
    // Draw hides the cursor cell while blinkTimer % 30 < 15, so a move starts with the new cell
    // hidden for 15 frames.
    blinkTimer = 0;
    PlaySound(charaSelectSound, PLAY_ONCE);
    gridCursor = to;
    cellChar[0] = nameGrid[gridCursor][0];
}

void C_GameOver::UpdateNameEntry() {
    // A stores the cursor's character at the next free position and refreshes the record's copy of
    // the name at once.
    if (input->IsJustPressed(BUTTON_A, 1) && nameLength < kNameLength) {
        name[nameLength] = cellChar[0];
        SetHiScoreName(hiScoreRecord, name);
        ++nameLength;
        PlaySound(rensaSound, PLAY_ONCE);
        blinkTimer = 0;
        // The end mark is stored first and then overwritten with the rest: with 3 letters typed,
        // the mark goes to index 3, nameLength becomes 4, and indices 3 to 9 become spaces.
        if (static_cast<unsigned char>(cellChar[0]) == kEndMark) {
            for (int i = nameLength - 1; i < kNameLength; ++i) name[i] = ' ';
            EndNameEntry();
            return;
        }
        // The tenth character ends the entry by itself.
        if (nameLength >= kNameLength) {
            EndNameEntry();
            return;
        }
    }
    if (input->IsJustPressed(BUTTON_START, 1)) {
        // Start pads every untyped position with spaces before the save.
        for (int i = nameLength; i < kNameLength; ++i) name[i] = ' ';
        EndNameEntry();
        PlaySound(rensaSound, PLAY_ONCE);
        return;
    }
    // B blanks the last typed character; with nothing typed it does nothing.
    if (input->IsJustPressed(BUTTON_B, 1) && nameLength > 0) {
        blinkTimer = 0;
        name[nameLength - 1] = ' ';
        SetHiScoreName(hiScoreRecord, name);
        --nameLength;
        PlaySound(decisionSound, PLAY_ONCE);
    }
    // The grid has 6 rows of 20. Up from the top row jumps to the bottom one, so 5 goes to 105,
    // while 45 goes to 25.
    if (Step(REPEAT_UP, BUTTON_UP)) MoveGrid(gridCursor <= 19 ? gridCursor + 100 : gridCursor - 20);
    // Down from the bottom row wraps to the top, so 110 goes to 10.
    if (Step(REPEAT_DOWN, BUTTON_DOWN)) MoveGrid(gridCursor >= 100 ? gridCursor - 100 : gridCursor + 20);
    // Right from column 19 wraps to column 0 of the same row, so 39 goes to 20.
    if (Step(REPEAT_RIGHT, BUTTON_RIGHT))
        MoveGrid(gridCursor % kGridColumns == kGridColumns - 1 ? gridCursor - (kGridColumns - 1) : gridCursor + 1);
    // Left from column 0 wraps to column 19 of the same row, so 20 goes to 39.
    if (Step(REPEAT_LEFT, BUTTON_LEFT))
        MoveGrid(gridCursor % kGridColumns == 0 ? gridCursor + (kGridColumns - 1) : gridCursor - 1);
}

void C_GameOver::EndNameEntry() {
    SetHiScoreName(hiScoreRecord, name);
    // The file must not keep the rank once its name is final.
    hiScoreRecord.lastRank = 0;
    SaveHiScore(hiScoreRecord);
    std::memcpy(name, kBlankName, sizeof name);
}

void C_GameOver::UpdateMenu() {
    // The shared helper moves the menu cursor; only A acts here.
    StepAfterGameMenu(*this, menuCursor, kRepeatDelay, charaSelectSound);
    if (!input->IsJustPressed(BUTTON_A, 1)) return;
    PlaySound(rensaSound, PLAY_ONCE);
    // The next scene is chosen below, after the fade-out starts; Update ends the scene only when
    // the fade step reports Ended.
    LeaveByFade(*this);
    switch (menuCursor) {
    case AFTER_GAME_RETRY:
        *sceneId = gameState.playMode == MODE_SURVIVAL ? SCENE_2PLAYER_PLAY : SCENE_1PLAYER_PLAY;
        break;
    case AFTER_GAME_CHARACTER:
        *sceneId = SCENE_CHARA_SELECT;
        gameState.abilitiesOn = true;
        break;
    case AFTER_GAME_RULES:
        // The play mode stays, so the menu opens on its rules page.
        *sceneId = SCENE_MENU;
        gameState.abilitiesOn = true;
        break;
    default:
        // Quit and any other cursor value clear the game-over state and return to the menu.
        gameState.QuitGameOver();
        *sceneId = SCENE_MENU;
        break;
    }
}

void C_GameOver::Draw() {
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int yellow = MakeColorCode(255, 255, 127);
    const unsigned int cyan = MakeColorCode(127, 255, 255);
    const GameState& g = gameState;
    const int rank = EntryRank();

    DrawChequer(scroll, backMenu05, backMenu06);
    DrawImage(0, 0, resultBoard, 1);
    DrawGraphic(26, 96, portrait, 1);
    DrawTextWithFont(145, 163, "スコア", white, fontSmall, 0, 0);
    DrawRightAligned(287, 160, g.scoreP1, yellow, fontLarge);
    DrawRecordTableTitle(HasTable(g.playMode) ? g.playMode - MODE_ENDLESS : -1, fontSmall);
    DrawTable();

    if (rank != 0) {
        // Each heading is drawn once in a darker shade, one pixel down and right, and then in gold
        // on top.
        const unsigned int gold = MakeColorCode(255, 255, 0), shadow = MakeColorCode(127, 127, 0);
        DrawFormattedTextWithFont(21, 251, shadow, fontLarge, "%d位 ランクイン！", rank);
        DrawFormattedTextWithFont(20, 250, gold, fontLarge, "%d位 ランクイン！", rank);
        DrawShadowedText(20, 280, "名前を入力してください。", gold, shadow, fontLarge);
        DrawTextWithFont(30, 330, "入力：", white, fontLarge, 0, 0);
        DrawFormattedTextWithFont(100, 330, yellow, fontLarge, "%s", name);
        // The grid shows 60 cells in three rows at a time: cells 0..59, or 60..119 once the cursor
        // reaches 60. Cursor 75, for example, is drawn on the first visible row at x 30 + 13 * 15
        // = 225.
        const int first = gridCursor < 60 ? 0 : 60;
        for (int i = first; i < first + 60; ++i) {
            if (i == gridCursor && blinkTimer % 30 < 15) continue;
            DrawFormattedTextWithFont(30 + 13 * (i % 20), 355 + 20 * ((i % 60) / 20), white, fontSmall, "%s",
                                      nameGrid[i]);
        }
        DrawTextWithFont(30, 420, "10文字まで。@を選ぶと終了", white, fontSmall, 0, 0);
    }

    if (g.playMode == MODE_ENDLESS) {
        DrawTextWithFont(145, 138, "時間", white, fontSmall, 0, 0);
        DrawTime();
    } else if (g.playMode == MODE_SCORE_ATTACK) {
        DrawTextWithFont(145, 138, "最高", white, fontSmall, 0, 0);
        DrawFormattedTextWithFont(230, 135, cyan, fontLarge, TwoDigits(g.maxChain), g.maxChain);
        DrawTextWithFont(257, 138, "連鎖", white, fontSmall, 0, 0);
    } else {
        DrawTextWithFont(145, 138, "記録", white, fontSmall, 0, 0);
        DrawFormattedTextWithFont(245, 135, yellow, fontLarge, TwoDigits(g.winsP1), g.winsP1);
        DrawTextWithFont(272, 138, "勝", white, fontSmall, 0, 0);
    }

    // The menu and the hints appear only when no name is being typed.
    if (rank != 0) return;
    DrawAfterGameMenu(menuCursor, fontLarge);
    if (g.playMode != MODE_SURVIVAL) return;
    const unsigned int hint = cyan;
    // The 25-win hint is checked first, so it replaces the 20-win message.
    if (g.winsP1 >= 25) {
        DrawTextWithFont(15, 245, "フリーＣＯＭ戦で、", hint, fontSmall, 0, 0);
        DrawTextWithFont(15, 260, "キーボードの「３」を押しながら", hint, fontSmall, 0, 0);
        DrawTextWithFont(15, 275, "相手のレベルを１５に決定すると…？", hint, fontSmall, 0, 0);
        DrawTextWithFont(15, 290, "～ひみつのメッセージ～", hint, fontSmall, 0, 0);
    } else if (g.winsP1 >= 20) {
        DrawTextWithFont(15, 275, "２０連勝おめでとう！", hint, fontSmall, 0, 0);
        DrawTextWithFont(15, 290, "あなたはプリノアのプロです！", hint, fontSmall, 0, 0);
    }
}

void C_GameOver::DrawTable() {
    const int mode = gameState.playMode;
    if (!HasTable(mode)) return;
    const int rank = EntryRank();
    for (int i = 0; i < kRankRows; ++i) {
        // The row being named blinks.
        if (rank == i + 1 && frameCount % 30 >= 15) continue;
        DrawRecordRow(hiScoreRecord, mode - MODE_ENDLESS, i, *this);
    }
}

void C_GameOver::DrawTime() { DrawPlayTime(gameState.playFrames, 219, 135, MakeColorCode(127, 255, 255), fontLarge); }
