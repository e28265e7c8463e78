#include <cstdio>

#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "kit/kit.h"
#include "screens/C_Menu.h"

// Screen mode, button configuration, frame-rate display, music test and the
// erasing of every record. Screen mode and frame-rate display act at once;
// the option file is written when the page is left.

namespace {

enum { ROW_SIZE = 0, ROW_BUTTON = 1, ROW_FRAME = 2, ROW_MUSIC = 3, ROW_DELETE = 4, ROW_BACK = 5 };

// The erase: a question, then a fuse that burns one step a frame.
constexpr int kEraseIdle = C_Menu::kEraseIdle;
constexpr int kEraseAsking = 4;
constexpr int kFuseLit = 10;
constexpr int kExplosion = 60;
constexpr int kEraseDone = 120;

bool FuseBurning(int eraseState) { return eraseState >= kFuseLit && eraseState < kEraseDone; }

// The music test's choice by name: 0 is the menu music, 16 the character select's.
const char* TrackName(int choice) {
    if (choice == 0) return "メニュー画面";
    if (choice == BGM_NONE) return "キャラ選択";
    const char* name = MusicName(choice);
    return name ? name : "？？？？";
}

// One step of the music test's choice, passing over empty custom slots; the
// ends wrap only on a fresh press.
int StepChoice(const OreBgmConfig& config, int choice, int delta, int count) {
    if (delta < 0) {
        if (choice <= 0) return count == 1 ? BGM_NONE : choice;
        do --choice;
        while (IsUnusedCustom(choice, config));
    } else {
        if (choice >= BGM_NONE) return count == 1 ? 0 : choice;
        do ++choice;
        while (IsUnusedCustom(choice, config));
    }
    return choice;
}

void StepMusic(C_Menu& menu, int delta, int count) {
    const int next = StepChoice(menu.bgmConfig, gameState.bgmChoice, delta, count);
    if (next == gameState.bgmChoice) return;
    gameState.bgmChoice = next;
    PlaySound(menu.moveSound, PLAY_ONCE);
}

// Left chooses the first value, right the second; a choice already made plays nothing.
void SetFullscreen(C_Menu& menu, int from, int to) {
    if (optionData.fullscreen != from) return;
    optionData.fullscreen = to;
    ChangeWindowMode(to ? 0 : 1);  // at once; the kit keeps every handle across the switch
    PlaySound(menu.rensaSound, PLAY_ONCE);
}

void SetShowFps(C_Menu& menu, int from, int to) {
    if (optionData.showFps != from) return;
    optionData.showFps = to;
    PlaySound(menu.rensaSound, PLAY_ONCE);
}

void TestMusic(C_Menu& menu) {
    for (auto& track : menu.music) StopSound(track);
    const int choice = gameState.bgmChoice;
    if (choice == 0) {
        menu.ResumeMenuMusic();
    } else if (choice >= 1 && choice <= C_Menu::kTrackCount) {
        const auto& track = menu.music[choice - 1];
        // Only a track that did not load answers other than "stopped" here:
        // then the menu music goes on.
        if (IsSoundPlaying(track) == 0) {
            StopSound(menu.menuMusic);
            for (auto& other : menu.music) StopSound(other);
            PlaySound(track, PLAY_LOOP);
        }
    }
    PlaySound(menu.rensaSound, PLAY_ONCE);
}

}  // namespace

void C_Menu::UpdateOptionsPage() {
    if (Ready()) {
        if (FuseBurning(eraseState)) {
            ++eraseState;
            if (eraseState == kExplosion) {
                PlaySound(explosionSound, PLAY_ONCE);
                ResetHiScore();
            }
        }
        if (Step(REPEAT_LEFT, BUTTON_LEFT)) {
            if (cursor == ROW_SIZE) SetFullscreen(*this, 0, 1);
            else if (cursor == ROW_FRAME) SetShowFps(*this, 0, 1);
            else if (cursor == ROW_MUSIC) StepMusic(*this, -1, Count(REPEAT_LEFT));
        }
        if (Step(REPEAT_RIGHT, BUTTON_RIGHT)) {
            if (cursor == ROW_SIZE) SetFullscreen(*this, 1, 0);
            else if (cursor == ROW_FRAME) SetShowFps(*this, 1, 0);
            else if (cursor == ROW_MUSIC) StepMusic(*this, 1, Count(REPEAT_RIGHT));
        }
        if (Pressed(BUTTON_A)) {
            switch (cursor) {
            case ROW_BUTTON:
                cursor = 0;
                remapMask = 0;
                page = MENU_PAGE_REMAP;
                PlaySound(rensaSound, PLAY_ONCE);
                // The rest of this frame's keys would act on the remap page
                // before it is ever shown (B would start a fade it never ends).
                return;
            case ROW_MUSIC: TestMusic(*this); break;
            case ROW_DELETE:
                if (eraseState == kEraseIdle || eraseState == kEraseAsking || eraseState == kEraseDone) {
                    eraseState = eraseState == kEraseIdle     ? kEraseAsking
                                 : eraseState == kEraseAsking ? kFuseLit
                                                              : kEraseIdle;
                    PlaySound(rensaSound, PLAY_ONCE);
                }
                break;
            case ROW_BACK:
                leaving = true;
                SaveOptionData();
                PlaySound(decisionSound, PLAY_ONCE);
                break;
            default: break;
            }
        }
        if (Pressed(BUTTON_B)) {
            if (eraseState == kEraseIdle) {
                cursor = ROW_BACK;
                leaving = true;
                SaveOptionData();
                PlaySound(decisionSound, PLAY_ONCE);
            } else if (!FuseBurning(eraseState)) {
                eraseState = kEraseIdle;
                PlaySound(decisionSound, PLAY_ONCE);
            }
        }
        // A choice made this frame keeps its row: a held direction must not
        // hand it to the neighbour while the page fades out.
        if (eraseState == kEraseIdle && !leaving) StepColumn(ROW_BACK);
    }
    if (AtFadeEnd()) {
        EnterPage(MENU_PAGE_TOP);
        gameState.abilitiesOn = true;
        ResumeMenuMusic();  // a test track may have taken its place
    }
}

void C_Menu::DrawOptionsPage() {
    DrawBackground();
    DrawItem(ROW_SIZE, ROW_SIZE, menuSize);
    DrawItem(ROW_BUTTON, ROW_BUTTON, menuButton);
    DrawItem(ROW_FRAME, ROW_FRAME, menuFrame);
    DrawItem(ROW_MUSIC, ROW_MUSIC, menuSoundTest);
    DrawItem(ROW_DELETE, ROW_DELETE, menuDelete);
    DrawItem(ROW_BACK, ROW_BACK, menuBackY);
    DrawImage(0, 360, textBoard, 1);
    DrawOptionValues();

    const unsigned int grey = MakeColorCode(127, 127, 127);
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int rose = MakeColorCode(127, 95, 95);
    const unsigned int pink = MakeColorCode(255, 191, 191);
    std::vector<PanelLine> lines;
    auto line = [&](int y, const std::string& text, bool warning = false) {
        lines.push_back({20, y, text, warning ? rose : grey, warning ? pink : white});
    };
    switch (cursor) {
    case ROW_SIZE:
        line(380, "ゲーム画面をフルスクリーンにするか、ウィンドウにするかを設定");
        line(400, "します。");
        break;
    case ROW_BUTTON: line(380, "ゲームパッドのボタン位置を変更します。"); break;
    case ROW_FRAME:
        line(380, "画面左下に１秒間あたりのフレーム数（ＦＰＳ）を表示するかどう");
        line(400, "かの設定をします。");
        break;
    case ROW_MUSIC: {
        const int choice = gameState.bgmChoice;
        char number[64];
        if (choice == BGM_NONE) std::snprintf(number, sizeof number, "ＢＧＭナンバー 99：");
        else std::snprintf(number, sizeof number, choice < 10 ? "ＢＧＭナンバー 0%d：" : "ＢＧＭナンバー %d：", choice);
        line(380, "ゲーム中に流れるＢＧＭがきけます。");
        line(400, number);
        lines.push_back({220, 400, TrackName(choice), grey, white});
        break;
    }
    case ROW_DELETE:
        if (eraseState == kEraseAsking) {
            line(380, "本当に消してもいいですか！？", true);
            line(400, "跡形もなく、消してしまうぞ～？", true);
            line(440, "Ａボタン：消す　Ｂボタン：やっぱりやめる", true);
        } else if (FuseBurning(eraseState)) {
            std::string fuse = "●";
            if (eraseState >= kExplosion) {
                fuse = "≪どか～ん≫";
            } else {
                // Nine links when lit, one fewer every 5 frames, none from 55.
                for (int links = 9 - (eraseState - kFuseLit) / 5; links > 0; --links) fuse += "～";
                fuse += "*";
            }
            line(380, fuse, true);
        } else if (eraseState == kEraseDone) {
            line(380, "跡形もなく、消しました。");
            line(440, "ＡボタンかＢボタンでもどる");
        } else {
            line(380, "全ての記録を消去します。");
            line(400, "消してしまうと復元は不可能なので注意。");
        }
        break;
    case ROW_BACK: line(380, "前の画面に戻ります。"); break;
    default: break;
    }
    DrawPanelLines(lines);
}

void C_Menu::DrawOptionValues() {
    const unsigned int grey = MakeColorCode(127, 127, 127);
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int darkYellow = MakeColorCode(127, 127, 0);
    const unsigned int yellow = MakeColorCode(255, 255, 0);
    auto choice = [&](int x, int y, const char* text, bool chosen) {
        DrawShadowedText(x, y, text, chosen ? yellow : white, chosen ? darkYellow : grey, fontLarge);
    };
    choice(330, 22, "フルスクリーン", optionData.fullscreen == 1);
    choice(500, 22, "ウィンドウ", optionData.fullscreen == 0);
    choice(330, 138, "表示する", optionData.showFps == 1);
    choice(500, 138, "表示しない", optionData.showFps == 0);
    DrawShadowedText(330, 196, "Ｎｏ．", white, grey, fontLarge);
    const int shown = gameState.bgmChoice == BGM_NONE ? 99 : gameState.bgmChoice;
    if (shown >= 0 && shown <= 99) {
        DrawGraphic(430, 194, digitImages[shown / 10], 1);
        DrawGraphic(446, 194, digitImages[shown % 10], 1);
    }
}

void C_Menu::DrawPanelLines(const std::vector<PanelLine>& lines) {
    for (const PanelLine& l : lines) DrawTextWithFont(l.x + 1, l.y + 1, l.text.c_str(), l.shadow, fontLarge, 0, 0);
    for (const PanelLine& l : lines) DrawTextWithFont(l.x, l.y, l.text.c_str(), l.main, fontLarge, 0, 0);
}
