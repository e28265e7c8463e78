/*
 * Sets the rules for a game about to start: the block graphics and the play music, plus, in versus
 * modes, the character abilities and the attack unit, with a help panel for the row under the
 * cursor. UpdateRulesPage reads the pad only when Ready() allows and changes gameState fields in
 * place. When the fade ends it either hands over to the character select or goes back to the one-
 * or two-player page. DrawRulesPage and DrawRulesPanel read the same gameState fields, so a change
 * shows on the next draw. The abilities and attack rows are drawn only in versus modes, and cursor
 * moves skip them in the one-player modes.
 */
#include <cstdio>

#include "framework/GameState.h"
#include "kit/kit.h"
#include "screens/C_Menu.h"

namespace {

// Cursor values of the rows from top to bottom, also passed to DrawItem as slots.
enum { ROW_BLOCK = 0, ROW_BGM = 1, ROW_ABILITIES = 2, ROW_ATTACK = 3, ROW_PLAY = 4, ROW_BACK = 5 };

// Indexed by blockPattern: 0 is the random pick and 1..kPatternCount are the patterns, which is
// the range InPatterns accepts.
const char* const kPatternNames[C_Menu::kPatternCount + 1] = {
    "ランダム",       "ＱＶスタンダード", "シンプルスタンダード", "モジモジブロック",
    "ソフトキューブ", "リアルブロック",   "ＮＲ３個消しパズル",
};

// Shown for a pattern or track that has no name.
const char kUnknown[] = "？？？？";

// A music choice of the play scenes by name.
const char* BgmName(int choice) {
    if (choice == BGM_RANDOM) return "ランダム";
    if (choice == BGM_NONE) return "ＢＧＭなし";
    // A null name reads as kUnknown.
    const char* name = MusicName(choice);
    return name ? name : kUnknown;
}

bool IsVersus() { return gameState.playMode == MODE_VS_2P || gameState.playMode == MODE_VS_COM; }

bool IsOnePlayer() {
    const int mode = gameState.playMode;
    return mode == MODE_ENDLESS || mode == MODE_SCORE_ATTACK || mode == MODE_SURVIVAL;
}

// Values outside these ranges are drawn as unknown instead of being used as indexes.
bool InPatterns(int pattern) { return pattern >= 0 && pattern <= C_Menu::kPatternCount; }
bool InChoices(int choice) { return choice >= BGM_RANDOM && choice <= BGM_NONE; }

// The step grows with the unit and stops at 500 or more: 48 goes to 50, then 55; 200 goes to 210.
int StepAttackRight(int unit) {
    if (unit < 50) return unit + 2;
    if (unit < 200) return unit + 5;
    if (unit < 500) return unit + 10;
    return unit;
}

// Nothing changes at 10 or below; 205 goes to 195 and 50 to 48.
int StepAttackLeft(int unit) {
    if (unit > 200) return unit - 10;
    if (unit > 50) return unit - 5;
    if (unit > 10) return unit - 2;
    return unit;
}

}  // namespace

void C_Menu::UpdateRulesPage() {
    GameState& g = gameState;
    // A custom track slot without a track, judged from bgmConfig; right and left steps pass over
    // such slots.
    auto emptySlot = [this](int choice) { return IsUnusedCustom(choice, bgmConfig); };
    // A changed value sounds like a cursor move.
    auto set = [this](int& value, int to) {
        // An unchanged value plays no sound, so a key held at a limit stays silent.
        if (to == value) return;
        value = to;
        PlaySound(moveSound, PLAY_ONCE);
    };
    auto setFlag = [this](bool& flag, bool to) {
        if (to == flag) return;
        flag = to;
        PlaySound(moveSound, PLAY_ONCE);
    };

    // Input counts only when Ready() allows, but the fade check below runs on every frame.
    if (Ready()) {
        if (Pressed(BUTTON_A)) {
            switch (cursor) {
            case ROW_BGM: PreviewMusic(); break;
            case ROW_PLAY: Choose(false); break;
            case ROW_BACK: Choose(true); break;
            // A on the block, abilities or attack row moves the cursor to the play row.
            default: MoveCursor(ROW_PLAY); break;
            }
        }
        if (Step(REPEAT_UP, BUTTON_UP)) {
            if (cursor == ROW_BLOCK) {
                // Wrapping to the bottom row needs a fresh press; a held key stops at the top.
                if (Count(REPEAT_UP) == 1) MoveCursor(ROW_BACK);
            } else {
                const int to = cursor - 1;
                // In one-player modes, moving up from play skips attack and abilities and lands on
                // the music row.
                MoveCursor(to == ROW_ATTACK && IsOnePlayer() ? ROW_BGM : to);
            }
        }
        if (Step(REPEAT_DOWN, BUTTON_DOWN)) {
            if (cursor == ROW_BACK) {
                if (Count(REPEAT_DOWN) == 1) MoveCursor(ROW_BLOCK);
            } else {
                const int to = cursor + 1;
                // Likewise, in one-player modes moving down from the music row goes straight to
                // play.
                MoveCursor(to == ROW_ABILITIES && IsOnePlayer() ? ROW_PLAY : to);
            }
        }
        if (Step(REPEAT_RIGHT, BUTTON_RIGHT)) {
            // As with the cursor, wrapping a value past its end needs a fresh press.
            const bool fresh = Count(REPEAT_RIGHT) == 1;
            switch (cursor) {
            case ROW_BLOCK:
                // The pattern climbs to kPatternCount and then wraps to 0, the random pick.
                if (g.blockPattern < kPatternCount) set(g.blockPattern, g.blockPattern + 1);
                else if (g.blockPattern == kPatternCount && fresh) set(g.blockPattern, 0);
                break;
            case ROW_BGM:
                if (g.bgmChoice < BGM_NONE) {
                    // Starts one past the current choice and passes over unused custom slots.
                    int to = g.bgmChoice + 1;
                    while (emptySlot(to)) ++to;
                    set(g.bgmChoice, to);
                } else if (g.bgmChoice == BGM_NONE && fresh) {
                    set(g.bgmChoice, BGM_RANDOM);
                }
                break;
            // Right always sets ON and left always sets OFF; neither toggles.
            case ROW_ABILITIES: setFlag(g.abilitiesOn, true); break;
            case ROW_ATTACK: set(g.attackUnit, StepAttackRight(g.attackUnit)); break;
            default: break;
            }
        }
        if (Step(REPEAT_LEFT, BUTTON_LEFT)) {
            const bool fresh = Count(REPEAT_LEFT) == 1;
            switch (cursor) {
            case ROW_BLOCK:
                if (g.blockPattern > 0) set(g.blockPattern, g.blockPattern - 1);
                else if (g.blockPattern == 0 && fresh) set(g.blockPattern, kPatternCount);
                break;
            case ROW_BGM:
                if (g.bgmChoice > BGM_RANDOM) {
                    int to = g.bgmChoice - 1;
                    while (emptySlot(to)) --to;
                    set(g.bgmChoice, to);
                } else if (g.bgmChoice == BGM_RANDOM && fresh) {
                    set(g.bgmChoice, BGM_NONE);
                }
                break;
            case ROW_ABILITIES: setFlag(g.abilitiesOn, false); break;
            case ROW_ATTACK: set(g.attackUnit, StepAttackLeft(g.attackUnit)); break;
            default: break;
            }
        }
        // B means back from any row.
        if (Pressed(BUTTON_B)) {
            cursor = ROW_BACK;
            Choose(true);
        }
    }

    if (!AtFadeEnd()) return;
    // Play was chosen, so control passes to the character select scene.
    if (!goBack) {
        // The menu music or a previewed track plays on until the menu is gone.
        *sceneId = SCENE_CHARA_SELECT;
        leaving = false;
        return;
    }
    // Back goes to the two-player page in versus modes and to the one-player page otherwise, and
    // it restarts the menu music that a preview may have stopped.
    EnterPage(IsVersus() ? MENU_PAGE_TWO_PLAYER : MENU_PAGE_ONE_PLAYER);
    ResumeMenuMusic();
}

// Previews the music choice: random keeps or restarts the looping menu music, a numbered track
// replaces it, and BGM_NONE stops it. Every track in music is stopped first, and the confirm sound
// plays in every case, even for a choice out of range.
void C_Menu::PreviewMusic() {
    auto stopTracks = [this] {
        for (int i = 0; i < BGM_CUSTOM_LAST; ++i) StopSound(music[i]);
    };
    const int choice = gameState.bgmChoice;
    stopTracks();
    if (choice == BGM_RANDOM) {
        // Menu music that is already playing is left running instead of restarting.
        if (IsSoundPlaying(menuMusic) == 0) {
            stopTracks();
            PlaySound(menuMusic, PLAY_LOOP);
        }
    } else if (InChoices(choice)) {
        // Only a track that failed to load reads as playing here (-1): the menu
        // music then goes on.
        const auto& track = music[choice - 1];
        if (IsSoundPlaying(track) == 0) {
            StopSound(menuMusic);
            stopTracks();
            // For BGM_NONE everything has been stopped and nothing new plays.
            if (choice != BGM_NONE) PlaySound(track, PLAY_LOOP);
        }
    }
    PlaySound(rensaSound, PLAY_ONCE);
}

void C_Menu::DrawRulesPage() {
    const GameState& g = gameState;
    const bool versus = IsVersus();
    const unsigned int grey = MakeColorCode(127, 127, 127);
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int darkYellow = MakeColorCode(127, 127, 0);
    const unsigned int yellow = MakeColorCode(255, 255, 0);
    // Draws one digit image; a value outside 0..9 draws nothing.
    auto digit = [this](int x, int y, int value) {
        if (value >= 0 && value <= 9) DrawGraphic(x, y, digitImages[value], 1);
    };

    DrawBackground();
    DrawItem(ROW_BLOCK, ROW_BLOCK, menuBlock);
    DrawItem(ROW_BGM, ROW_BGM, menuBGM);
    if (versus) {
        DrawItem(ROW_ABILITIES, ROW_ABILITIES, menuAdvRule);
        DrawItem(ROW_ATTACK, ROW_ATTACK, menuOjama);
    }
    DrawItem(ROW_PLAY, ROW_PLAY, menuPlay);
    DrawItem(ROW_BACK, ROW_BACK, menuBackB);
    DrawRulesPanel();

    const bool knownPattern = InPatterns(g.blockPattern);
    // Pattern 0 reads as random but still shows the digits 00. Patterns from 1 up also show one
    // preview per colour, taken from blockPreviews[colour][pattern - 1].
    DrawShadowedText(330, 22, g.blockPattern == 0 ? "ランダム" : "パターン", white, grey, fontLarge);
    if (knownPattern) {
        digit(430, 20, g.blockPattern / 10);
        digit(446, 20, g.blockPattern % 10);
    }
    if (knownPattern && g.blockPattern != 0) {
        for (int colour = 0; colour < kColourCount; ++colour)
            DrawImage(480 + 28 * colour, 20, blockPreviews[colour][g.blockPattern - 1], 1);
    }

    const char* bgmLabel = g.bgmChoice == BGM_RANDOM ? "ランダム" : g.bgmChoice == BGM_NONE ? "BGMなし" : "Ｎｏ．";
    DrawShadowedText(330, 80, bgmLabel, white, grey, fontLarge);
    if (InChoices(g.bgmChoice)) {
        // BGM_NONE is shown as number 99.
        const int shown = g.bgmChoice == BGM_NONE ? 99 : g.bgmChoice;
        digit(430, 78, shown / 10);
        digit(446, 78, shown % 10);
    }

    // The abilities and attack values appear only on versus pages.
    if (!versus) return;
    // The setting in force in yellow.
    const bool on = g.abilitiesOn;
    DrawShadowedText(330, 138, "ＯＦＦ", on ? white : yellow, on ? grey : darkYellow, fontLarge);
    DrawShadowedText(440, 138, "ＯＮ", on ? yellow : white, on ? darkYellow : grey, fontLarge);
    // The unit times ten: its digits without leading zeros, then a 0.
    const int unit = g.attackUnit;
    // For example, unit 100 draws 1, 0, 0 and then the trailing 0, reading 1000; unit 5 reads 50.
    if (unit >= 1000) digit(314, 194, unit / 1000 % 10);
    if (unit >= 100) digit(330, 194, unit / 100 % 10);
    if (unit >= 10) digit(346, 194, unit / 10 % 10);
    digit(362, 194, unit % 10);
    digit(378, 194, 0);
    DrawShadowedText(420, 196, "点／１列", white, grey, fontLarge);
}

void C_Menu::DrawRulesPanel() {
    const GameState& g = gameState;
    // Holds the formatted number for the block or music row and is used only inside that case.
    char value[64];
    switch (cursor) {
    case ROW_BLOCK: {
        // The 0 is always printed, so pattern 3 reads 03.
        snprintf(value, sizeof value, "パターン 0%d：", g.blockPattern);
        const PanelText texts[] = {
            {20, 380, "ブロックグラフィックの種類を変えます。"},
            {20, 400, value},
            {160, 400, InPatterns(g.blockPattern) ? kPatternNames[g.blockPattern] : kUnknown},
        };
        DrawPanelTexts(texts, 3);
        break;
    }
    case ROW_BGM: {
        const int choice = g.bgmChoice;
        snprintf(value, sizeof value, choice < 10 ? "ＢＧＭナンバー 0%d：" : "ＢＧＭナンバー %d：",
                 choice == BGM_NONE ? 99 : choice);
        const PanelText texts[] = {
            {20, 380, "ＢＧＭを変更します。"},
            {20, 400, value},
            {220, 400, BgmName(choice)},
        };
        DrawPanelTexts(texts, 3);
        break;
    }
    case ROW_ABILITIES:
        DrawPanel("ＯＮにすると各キャラ特有の能力が使えるようになります。", "ＯＦＦにすると全員の能力が統一されます。");
        break;
    case ROW_ATTACK:
        DrawPanel("連鎖して相手を妨害するときの攻撃力を変えます。", "数字を小さくすると攻撃力が上がります。",
                  "基準点は１０００点です。");
        break;
    case ROW_PLAY: DrawPanel("プレイ開始！"); break;
    // Every other cursor value, ROW_BACK included, gets the back text.
    default: DrawPanel("前の画面に戻ります。"); break;
    }
}
