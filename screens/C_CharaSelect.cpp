/*
 * Runs the character-select screen. Each frame, Update scrolls the chequer background and ages the
 * blink timers. While the fade reports Running, it also reads both sides' input, and HandOff
 * copies the choices into gameState and leaves once the needed sides are decided. Each side walks
 * its own steps: character, then COM level or handicap where the mode asks for them, then decided.
 * Decide and Cancel move a side forward and back, and the Move methods change only the value of
 * that side's current step. Which controls drive which side depends on chooser and the pad count;
 * in the COM match the first player picks their own side first and then the COM's.
 */
#include "screens/C_CharaSelect.h"

#include <string>

#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "framework/SceneFade.h"
#include "framework/SceneFonts.h"
#include "kit/kit.h"
#include "screens/ScreenDrawing.h"

namespace {

// The hidden level is reached only from level 15. MoveUp stops at optionData.maxComLevel, so level
// 15 can be chosen only when that maximum is at least 15.
constexpr int kHiddenLevelFrom = 15;
constexpr int kHiddenLevel = 16;

// Each list holds up to four lines. Entries given fewer lines have null in the rest, which ends
// drawing in DrawDescription.
struct Description {
    const char* ability[4];
    const char* flavour[4];
};

// Indexed by cell, so character i has entry i, and the last entry is the random pick.
const Description kDescriptions[C_CharaSelect::kCells] = {
    {{"バランス重視。", "能力を持たない分、", "攻撃力はやや高め。"},
     {"ヒツジのキャラクター。", "１番目の位置にいながら", "主人公らしく見えない。"}},
    {{"星ブロックが出やすい。", "星ブロックを消すと、", "それだけでボーナス", "得点が手に入る。"},
     {"怪盗のクロネコ。", "星ブロックが大好き。", "見た目の美しさから", "ファンが多いらしい。"}},
    {{"攻撃を受けている時に", "ブロック消すと、", "いつもより強い攻撃が", "うてる。"},
     {"ゲーム大好きなカメ。", "「がめ」＝「ＧＡＭＥ」", "本来のがめちゅうは", "こんなやつではなかった"}},
    {{"独自の能力は持たない。", "１０連鎖以上の大連鎖が", "非常に強い。"},
     {"旅行が大好きなトラ。", "普段はがめちゅうの", "対戦相手として", "「がめ」をやっている。"}},
    {{"星ブロックを消すと、", "なぜかほかの色１色も", "一緒に消えてしまう。"},
     {"タツノオトシゴ。", "自らの体がラッパに", "なっているので、", "ラッパの音が出せる。"}},
    {{"独自の能力は持たない。", "５連鎖以下の小連鎖が", "得意なキャラ。"},
     {"オカメインコ。", "巫女のようだが", "そんな雰囲気はない。"}},
    {{"星ブロックを消すと、", "ブロックは消えずに", "他の色に変色する。"},
     {"紫のユウレイ。", "みんなを怖がらせようと", "頑張っているらしい。"}},
    {{"偶数連鎖のときは", "威力が少し上がり、", "奇数連鎖のときは", "威力が少し下がる。"},
     {"ツンデレな性格。", "抱き心地がクロティルド", "に気に入られているが、", "そんなにデカいのか？"}},
    {{"星ブロックは少なめ。", "自力で連鎖できる人に", "向いているキャラ。", "使いこなせると強いかも"},
     {"いつも眠そうな顔を", "している謎の生き物。", "設定上では最強キャラ。"}},
    {{"自分のＨＰが５０以下の", "ときに攻撃力が上がる。", "限界を突き破り逆転だ！"},
     {"異次元からの登場。", "見た目通りの魔法使い。", "唯一の人間枠。"}},
    {{"星ブロックが出やすい。", "星ブロックを次々と", "消していこう。"},
     {"左の黄緑が「タッツ」。", "右の深緑が「マッキー」", "風使いの兄弟であり、", "風邪の病原菌ではない。"}},
    {{"これを選ぶと、", "毎回違うキャラが", "ランダムに選ばれる。"},
     {"これを選ぶと、", "毎回違うキャラが", "ランダムに選ばれる。"}},
};

// Guards every lookup by cursor into portraits, namePlates and kDescriptions.
bool ValidCell(int c) { return c >= 0 && c < C_CharaSelect::kCells; }

}  // namespace

// Handles start at -1, so the destructor has a value to pass even when Init never ran.
C_CharaSelect::C_CharaSelect() {
    for (int i = 0; i < kCells; ++i) sheets[i] = portraits[i] = -1;
    chooser = CHOOSER_BOTH;
}

// Each portrait is a sub-graphic cut from its sheet, and the portraits are deleted before the
// sheets.
C_CharaSelect::~C_CharaSelect() {
    for (int h : portraits) DeleteHandle(h);
    for (int h : sheets) DeleteHandle(h);
    namePlates.clear();
    DeleteFontHandle(fontSmall);
    DeleteFontHandle(fontLarge);
}

void C_CharaSelect::Init() {
    StartFadeIn(*this);
    for (auto& player : repeatCount)
        for (int& count : player) count = 0;
    hiddenLevelOn = false;
    // A game at the hidden level, or erased records, can leave a level that is no longer offered.
    if (gameState.comLevelP2 > optionData.maxComLevel) gameState.comLevelP2 = optionData.maxComLevel;

    // Cell i is character i; the last cell is the random pick.
    for (int i = 0; i < kCells; ++i) sheets[i] = LoadGraphicFile(FaceSheetPath(i, "Normal1").c_str(), 0);
    charaSelectBoard = MakeImage("./Material/CG/BG/CharaSelect.png");
    // A portrait is the 88 by 88 top-left corner of the character's Normal1 face sheet.
    for (int i = 0; i < kCells; ++i) portraits[i] = CreateSubGraphic(0, 0, 88, 88, sheets[i]);
    namePlates.clear();
    for (int i = 0; i < kCells; ++i) namePlates.push_back(MakeImage(NamePlatePath(i).c_str()));
    cursor1P = MakeImage("./Material/CG/InterFace/Cursor1P.png");
    cursor2P = MakeImage("./Material/CG/InterFace/Cursor2P.png");

    // Cursors, handicaps and levels start from the last choices kept in gameState.
    cursor[0] = gameState.characterP1;
    cursor[1] = gameState.characterP2;
    handicap[0] = gameState.handicapP1;
    handicap[1] = gameState.handicapP2;
    comLevel[0] = gameState.comLevelP1;
    comLevel[1] = gameState.comLevelP2;
    step[0] = step[1] = STEP_CHARACTER;
    blinkTimer[0] = blinkTimer[1] = 0;

    // Modes not listed keep the chooser set before: CHOOSER_BOTH from the constructor, or whatever
    // an earlier Init left.
    switch (gameState.playMode) {
    case MODE_VS_2P: chooser = CHOOSER_BOTH; break;
    case MODE_ENDLESS:
    case MODE_SCORE_ATTACK:
    case MODE_SURVIVAL:
    case MODE_VS_COM: chooser = CHOOSER_1P; break;
    default: break;
    }
    CreateSceneFonts(*this);

    backMenu03 = MakeImage("./Material/CG/BG/Back_Menu03.png");
    backMenu04 = MakeImage("./Material/CG/BG/Back_Menu04.png");
    selectMusic = MakeSound("./Material/Snd/BGM/SelectBgm.ogg");
    charaSelectSound = MakeSound("./Material/Snd/SE/CharaSelect.wav");
    rensaSound = MakeSound("./Material/Snd/SE/Rensa1.wav");
    decisionSound = MakeSound("./Material/Snd/SE/Decision.wav");
    PlaySound(selectMusic, PLAY_LOOP);

    // Update wraps the scroll at 256 in steps of 2, a cycle of 128 frames.
    scroll = 0;
}

bool C_CharaSelect::Update() {
    scroll += 2;
    if (scroll >= 256) scroll = 0;
    // The blink timers grow every frame and go back to 0 on each change. Draw shows a blinking
    // item in the first 15 of every 30 counts.
    ++blinkTimer[0];
    ++blinkTimer[1];

    // Input is read only in the Running phase. Ended tells the caller the scene is over. Every
    // other frame shows the fade level.
    switch (StepFade(*this)) {
    case FadeStep::Ended: return true;
    case FadeStep::Running:
        ReadSide(1);
        ReadSide(2);
        HandOff();
        break;
    case FadeStep::Fading: break;
    }
    ShowFadeLevel(*this);
    return false;
}

// Side 1 is the first player and side 2 the second. In a one-chooser mode, only the side being
// chosen gets the first player's bindings.
InputRoute C_CharaSelect::RouteOf(int side) const {
    const InputRoute none = {InputSource::None, 0};
    const InputRoute firstPlayer = {InputSource::Bindings, 1};
    switch (chooser) {
    case CHOOSER_1P: return side == 1 ? firstPlayer : none;
    case CHOOSER_COM: return side == 2 ? firstPlayer : none;
    default: break;
    }
    const int pads = GetPadCount();
    if (pads >= 2) return side == 1 ? firstPlayer : InputRoute{InputSource::Pad2Mask, 2};
    if (pads == 1)  // the one pad is the first player's; the keyboard is the second's
        return side == 1 ? InputRoute{InputSource::Pad1Mask, 1} : InputRoute{InputSource::Bindings, 2};
    // With no pad at all, neither side of a two-player choice reads any input.
    return none;
}

int C_CharaSelect::CounterOf(int side) const {
    // The COM's side is chosen with the first player's controls.
    if (chooser == CHOOSER_1P || chooser == CHOOSER_COM) return PLAYER_1;
    return side == 1 ? PLAYER_1 : PLAYER_2;
}

void C_CharaSelect::ReadSide(int side) {
    const InputRoute route = RouteOf(side);
    if (route.source == InputSource::None) return;
    // Both sides share the first player's counters whenever one person does all the choosing.
    int(&counts)[4] = repeatCount[CounterOf(side)];
    struct Direction {
        int binding, counter;
        void (C_CharaSelect::*move)(int);
    };
    const Direction directions[4] = {
        {BUTTON_LEFT, REPEAT_LEFT, &C_CharaSelect::MoveLeft},
        {BUTTON_RIGHT, REPEAT_RIGHT, &C_CharaSelect::MoveRight},
        {BUTTON_UP, REPEAT_UP, &C_CharaSelect::MoveUp},
        {BUTTON_DOWN, REPEAT_DOWN, &C_CharaSelect::MoveDown},
    };
    for (const Direction& d : directions) {
        int& count = counts[d.counter];
        // Releasing a direction clears its count, so the next press acts from a count of 1 again.
        // All four directions are checked each frame, so two can act at once.
        if (!route.Held(*input, d.binding)) {
            count = 0;
            continue;
        }
        ++count;
        if (RepeatActs(count, kRepeatDelay)) (this->*d.move)(side);
    }
    // A press of A and B together must not undo the step A just took: in a
    // mode without a handicap it would leave the side on one.
    const bool decided = route.JustPressed(*input, BUTTON_A) && Decide(side);
    if (!decided && route.JustPressed(*input, BUTTON_B)) Cancel(side);
}

// s is the 0-based side index. A timer of 0 shows the changed item at once.
void C_CharaSelect::Changed(int s) {
    blinkTimer[s] = 0;
    PlaySound(charaSelectSound, PLAY_ONCE);
}

// The grid is six cells wide, and left wraps within a row. For example, cell 6 goes to 11 and cell
// 3 to 2.
void C_CharaSelect::MoveLeft(int side) {
    const int s = side - 1;
    if (step[s] != STEP_CHARACTER) return;
    cursor[s] = cursor[s] % 6 != 0 ? cursor[s] - 1 : cursor[s] + 5;
    Changed(s);
}

// For example, cell 5 wraps to 0 and cell 11 to 6.
void C_CharaSelect::MoveRight(int side) {
    const int s = side - 1;
    if (step[s] != STEP_CHARACTER) return;
    cursor[s] = cursor[s] % 6 != 5 ? cursor[s] + 1 : cursor[s] - 5;
    Changed(s);
}

// With two rows, up toggles the row: cell 2 goes to 8 and cell 8 back to 2. Levels and handicaps
// stop at their limits, with no sound there.
void C_CharaSelect::MoveUp(int side) {
    const int s = side - 1;
    switch (step[s]) {
    case STEP_CHARACTER:
        cursor[s] = cursor[s] >= 6 ? cursor[s] - 6 : cursor[s] + 6;
        Changed(s);
        break;
    case STEP_COM_LEVEL:
        if (comLevel[s] < optionData.maxComLevel) {
            ++comLevel[s];
            Changed(s);
        }
        break;
    case STEP_HANDICAP:
        if (handicap[s] < kMaxHandicap) {
            ++handicap[s];
            Changed(s);
        }
        break;
    default: break;
    }
}

// Down moves the level toward 0 and the handicap toward -kMaxHandicap.
void C_CharaSelect::MoveDown(int side) {
    const int s = side - 1;
    switch (step[s]) {
    case STEP_CHARACTER:
        cursor[s] = cursor[s] <= 5 ? cursor[s] + 6 : cursor[s] - 6;
        Changed(s);
        break;
    case STEP_COM_LEVEL:
        if (comLevel[s] > 0) {
            --comLevel[s];
            Changed(s);
        }
        break;
    case STEP_HANDICAP:
        if (handicap[s] > -kMaxHandicap) {
            --handicap[s];
            Changed(s);
        }
        break;
    default: break;
    }
}

// Side 1 goes from character to handicap to decided in the versus modes, to COM level and then
// decided in survival, and straight to decided otherwise. Side 2 goes from COM level to handicap
// to decided in the COM match, and from handicap to decided in the two-player match. The step
// before is not checked here, so any step but decided moves on.
bool C_CharaSelect::Decide(int side) {
    const int s = side - 1;
    const int mode = gameState.playMode;
    const int from = step[s];
    int to = from;
    switch (from) {
    case STEP_CHARACTER:
        if (side == 1) {
            if (mode == MODE_VS_2P || mode == MODE_VS_COM) to = STEP_HANDICAP;
            else if (mode == MODE_SURVIVAL) to = STEP_COM_LEVEL;
            else to = STEP_DECIDED;
        } else {
            to = mode == MODE_VS_COM ? STEP_COM_LEVEL : STEP_HANDICAP;
        }
        break;
    case STEP_COM_LEVEL: to = side == 1 && mode == MODE_SURVIVAL ? STEP_DECIDED : STEP_HANDICAP; break;
    case STEP_HANDICAP: to = STEP_DECIDED; break;
    default: return false;
    }
    step[s] = to;
    PlaySound(rensaSound, PLAY_ONCE);
    // The blink restarts when the side reaches the level or handicap step, so the newly active
    // value shows at once.
    if (from == STEP_CHARACTER || (from == STEP_COM_LEVEL && to == STEP_HANDICAP)) blinkTimer[s] = 0;
    // Side 2 holding key 3 while leaving the COM level at 15 sets level 16 and shows the
    // hidden-command message.
    if (side == 2 && from == STEP_COM_LEVEL && input->keyState[KEY_3] && comLevel[1] == kHiddenLevelFrom) {
        comLevel[1] = kHiddenLevel;
        hiddenLevelOn = true;
    }
    return true;
}

void C_CharaSelect::Cancel(int side) {
    const int s = side - 1;
    const int mode = gameState.playMode;
    int to = -1;
    switch (step[s]) {
    case STEP_CHARACTER:
        // From the first character step, B leaves for the menu with its own sound and no blink
        // reset. In the two-player match, side 2 at this step does nothing.
        if (side == 1) {
            *sceneId = SCENE_MENU;
            LeaveByFade(*this);
            gameState.LeaveCharaSelect();
            PlaySound(decisionSound, PLAY_ONCE);
        } else if (mode == MODE_VS_COM) {
            // Back to the first player's handicap.
            chooser = CHOOSER_1P;
            step[0] = STEP_HANDICAP;
            PlaySound(decisionSound, PLAY_ONCE);
        }
        return;
    case STEP_COM_LEVEL: to = STEP_CHARACTER; break;
    case STEP_HANDICAP:
        if (side == 2 && mode == MODE_VS_COM) {
            to = STEP_COM_LEVEL;
            // Backing out of a hidden level restores optionData.maxComLevel rather than 15.
            if (hiddenLevelOn) {
                hiddenLevelOn = false;
                comLevel[1] = optionData.maxComLevel;
            }
        } else {
            to = STEP_CHARACTER;
        }
        break;
    // In the two-player match a decided side waits here for the other one, and B returns it to its
    // handicap.
    case STEP_DECIDED: to = STEP_HANDICAP; break;
    default: return;
    }
    step[s] = to;
    blinkTimer[s] = 0;
    PlaySound(decisionSound, PLAY_ONCE);
}

// Sets the next scene, then starts the fade out.
void C_CharaSelect::Leave(int nextScene) {
    *sceneId = nextScene;
    LeaveByFade(*this);
}

// Runs after both sides' input every Running frame, so a side that decides is handed off in that
// same frame.
void C_CharaSelect::HandOff() {
    GameState& g = gameState;
    switch (g.playMode) {
    case MODE_ENDLESS:
    case MODE_SCORE_ATTACK:
        if (step[0] != STEP_DECIDED) return;
        g.comLevelP1 = comLevel[0];
        // The one-player modes always play without a handicap.
        g.handicapP1 = 0;
        g.characterP1 = cursor[0];
        Leave(SCENE_1PLAYER_PLAY);
        return;
    case MODE_SURVIVAL:
        if (step[0] != STEP_DECIDED) return;
        // The first player's level slot is the opponent's starting level; the
        // play scene draws the random opponent.
        g.characterP2 = kRandomCharacter;
        g.comLevelP2 = comLevel[0];
        g.scoreP1 = g.winsP1 = g.winsP2 = 0;
        g.handicapP1 = 0;
        g.characterP1 = cursor[0];
        Leave(SCENE_2PLAYER_PLAY);
        return;
    case MODE_VS_COM:
        // In the COM match, deciding the first side hands the controls to the COM's side and
        // leaves nothing yet.
        if (chooser == CHOOSER_1P) {
            if (step[0] == STEP_DECIDED) chooser = CHOOSER_COM;
            return;
        }
        if (step[1] != STEP_DECIDED) return;
        break;
    case MODE_VS_2P:
        if (step[0] != STEP_DECIDED || step[1] != STEP_DECIDED) return;
        break;
    default: return;
    }
    g.characterP1 = cursor[0];
    g.characterP2 = cursor[1];
    g.handicapP1 = handicap[0];
    g.handicapP2 = handicap[1];
    g.comLevelP1 = comLevel[0];
    g.comLevelP2 = comLevel[1];
    Leave(SCENE_2PLAYER_PLAY);
}

// The grid cell for index c is at column c % 6 and row c / 6. Each cursor sits 4 pixels up and
// left of its portrait; cell 8, for example, puts the cursor at 222, 157. The large portrait and
// the values of the active step blink, while decided ones stay shown.
void C_CharaSelect::Draw() {
    const int mode = gameState.playMode;
    const bool versus = mode == MODE_VS_2P || mode == MODE_VS_COM;
    const bool shown0 = blinkTimer[0] % 30 < 15;
    const bool shown1 = blinkTimer[1] % 30 < 15;
    // An invalid cursor draws no portrait (-1) and no name plate (null).
    auto portraitOf = [this](int c) { return ValidCell(c) ? portraits[c] : -1; };
    auto plateOf = [this](int c) {
        return ValidCell(c) && size_t(c) < namePlates.size() ? namePlates[size_t(c)] : nullptr;
    };
    auto cursorX = [](int c) { return 22 + 100 * (c % 6); };
    auto cursorY = [](int c) { return 57 + 100 * (c / 6); };

    DrawChequer(scroll, backMenu03, backMenu04);
    DrawImage(0, 0, charaSelectBoard, 1);
    for (int i = 0; i < kCells; ++i) DrawGraphic(26 + 100 * (i % 6), 61 + 100 * (i / 6), portraits[i], 1);
    if (shown0 || step[0] != STEP_CHARACTER) DrawGraphic(16, 351, portraitOf(cursor[0]), 1);
    // In the COM match, the second large portrait appears only once the first side has handed
    // over.
    if ((shown1 || step[1] != STEP_CHARACTER) && chooser != CHOOSER_1P) DrawGraphic(336, 351, portraitOf(cursor[1]), 1);
    DrawImage(16, 442, plateOf(cursor[0]), 1);
    DrawDescription(cursor[0], 125);
    if (versus) {
        DrawImage(336, 442, plateOf(cursor[1]), 1);
        DrawDescription(cursor[1], 445);
    }
    // The first player's cursor lies under the second's for half of every
    // 30 frames and over it for the other half, so it is always visible.
    if (shown0) DrawImage(cursorX(cursor[0]), cursorY(cursor[0]), cursor1P, 1);
    if (versus) DrawImage(cursorX(cursor[1]), cursorY(cursor[1]), cursor2P, 1);
    // A value stays shown unless its step is active and the blink is off.
    if (mode == MODE_SURVIVAL && !(!shown0 && step[0] == STEP_COM_LEVEL))
        DrawComLevel(130, 442, comLevel[0], fontLarge);
    if (mode == MODE_VS_COM && !(!shown1 && step[1] == STEP_COM_LEVEL)) DrawComLevel(450, 442, comLevel[1], fontLarge);
    if (versus && !(!shown0 && step[0] == STEP_HANDICAP)) DrawHandicap(215, 442, handicap[0], fontLarge);
    if (versus && !(!shown1 && step[1] == STEP_HANDICAP)) DrawHandicap(535, 442, handicap[1], fontLarge);
    if (!shown0) DrawImage(cursorX(cursor[0]), cursorY(cursor[0]), cursor1P, 1);
    if (hiddenLevelOn) {
        const char* message = "その隠しコマンドを知っているだと！？";
        const unsigned int rose = MakeColorCode(255, 127, 127), shadow = MakeColorCode(127, 63, 63);
        DrawShadowedText(20, 290, message, rose, shadow, fontLarge);
    }
}

// Uses the ability lines when abilities are on and the flavour lines otherwise. Lines are 20
// pixels apart from y 360, and drawing stops at the first null line.
void C_CharaSelect::DrawDescription(int character, int x) {
    if (!ValidCell(character)) return;
    const Description& d = kDescriptions[character];
    const char* const* lines = gameState.abilitiesOn ? d.ability : d.flavour;
    const unsigned int white = MakeColorCode(255, 255, 255);
    for (int k = 0; k < 4 && lines[k]; ++k) DrawTextWithFont(x, 360 + 20 * k, lines[k], white, fontSmall, 0, 0);
}
