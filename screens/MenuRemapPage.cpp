#include <string>

#include "kit/kit.h"
#include "screens/C_Menu.h"

// A, B and start on other pad buttons, for either player's pad. The cursor
// holds a band (navigation, waiting, showing) in its tens and the cell in its
// units. A button that another action holds is exchanged with it, so every
// action keeps a button. Only presses count here: no key repeat, no fade.

namespace {

enum { BAND_NAVIGATION = 0, BAND_WAITING = 1, BAND_SHOWING = 2 };
constexpr int kCells = 6;
constexpr int kCellsPerPlayer = 3;
const int kCellBinding[kCellsPerPlayer] = {BUTTON_A, BUTTON_B, BUTTON_START};

// Bindings that trade masks: A, B, the spares, quit and start.
constexpr int kFirstTraded = BUTTON_A;
constexpr int kLastTraded = BUTTON_START;
constexpr int kDirectionBits = PAD_DOWN | PAD_LEFT | PAD_RIGHT | PAD_UP;

// Any other cursor value starts again from the first cell.
int ValidCursor(int cursor) { return cursor >= 0 && cursor % 10 < kCells && cursor / 10 <= BAND_SHOWING ? cursor : 0; }

int PlayerOf(int cell) { return cell / kCellsPerPlayer; }

int& MaskOf(KeyBinding& binding, int player) { return player == PLAYER_1 ? binding.pad1Mask : binding.pad2Mask; }

bool PadFor(int cell) { return GetPadCount() >= PlayerOf(cell) + 1; }

// The button as the player counts it: the highest set bit minus 3. A mask of
// 0 (only an edited key file has one) has no button.
std::string ButtonNumber(int mask) {
    if (mask == 0) return "－";
    int bit = 31;
    while (!((unsigned(mask) >> bit) & 1u)) --bit;
    return std::to_string(bit - 3);
}

void Exchange(C_Input& input, int cell, int mask) {
    if (mask <= kDirectionBits) return;  // a direction is never an action's button
    const int player = PlayerOf(cell);
    const int chosen = kCellBinding[cell % kCellsPerPlayer];
    int& own = MaskOf(input.bindings[chosen], player);
    const int old = own;
    own = mask;
    for (int b = kFirstTraded; b <= kLastTraded; ++b) {
        if (b == chosen) continue;
        int& other = MaskOf(input.bindings[b], player);
        if (other == mask) other = old;
    }
}

}  // namespace

void C_Menu::UpdateRemapPage() {
    cursor = ValidCursor(cursor);
    const int band = cursor / 10;
    const int cell = cursor % 10;
    auto backToOptions = [this](const std::shared_ptr<C_Sound>& sound) {
        page = MENU_PAGE_OPTIONS;
        eraseState = kEraseIdle;
        cursor = 1;  // the button item
        PlaySound(sound, PLAY_ONCE);
    };

    if (band == BAND_NAVIGATION) {
        bool acted = false;
        if (Pressed(BUTTON_A)) {
            acted = true;
            if (PadFor(cell)) {
                cursor += 10;
                PlaySound(rensaSound, PLAY_ONCE);
            } else {
                backToOptions(rensaSound);
            }
        }
        if (Pressed(BUTTON_B)) {
            acted = true;
            backToOptions(decisionSound);
        }
        if (acted) return;
        const int pads = GetPadCount();
        if (Pressed(BUTTON_LEFT) && pads >= 1) {
            cursor = cursor % kCellsPerPlayer == 0 ? cursor + 2 : cursor - 1;
            PlaySound(moveSound, PLAY_ONCE);
        }
        if (Pressed(BUTTON_RIGHT) && pads >= 1) {
            cursor = cursor % kCellsPerPlayer == 2 ? cursor - 2 : cursor + 1;
            PlaySound(moveSound, PLAY_ONCE);
        }
        if ((Pressed(BUTTON_DOWN) || Pressed(BUTTON_UP)) && pads >= 2) {
            cursor = cursor < kCellsPerPlayer ? cursor + 3 : cursor - 3;
            PlaySound(moveSound, PLAY_ONCE);
        }
    } else if (band == BAND_WAITING) {
        // Only that player's pad, and only once it was entirely released: the
        // button that confirmed the cell is not the new one.
        const int pad = PlayerOf(cell) + 1;
        if (input->PadBefore(pad) != 0 || (input->PadNow(pad) & 0xFFFF) == 0) return;
        remapMask = input->FirstNewPadButton(pad);
        cursor += 10;
        PlaySound(rensaSound, PLAY_ONCE);
        Exchange(*input, cell, remapMask);
        input->SaveKeyData();  // also when the press was refused
    } else {
        const bool a = Pressed(BUTTON_A);
        const bool b = Pressed(BUTTON_B);
        if (a) PlaySound(rensaSound, PLAY_ONCE);
        if (b) PlaySound(decisionSound, PLAY_ONCE);
        if (a || b) cursor -= 20;
    }
}

void C_Menu::DrawRemapPage() {
    cursor = ValidCursor(cursor);
    DrawBackground();
    DrawImage(10, 12, menuSize, 1);
    DrawImage(30, 70, menuButton, 1);
    DrawImage(10, 128, menuFrame, 1);
    DrawImage(10, 186, menuSoundTest, 1);
    DrawImage(10, 244, menuDelete, 1);
    DrawImage(10, 302, menuBackY, 1);
    DrawImage(0, 360, textBoard, 1);
    DrawOptionValues();

    const unsigned int grey = MakeColorCode(127, 127, 127);
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int darkYellow = MakeColorCode(127, 127, 0);
    const unsigned int yellow = MakeColorCode(255, 255, 0);
    std::vector<PanelLine> lines;
    auto line = [&](int x, int y, const std::string& text) { lines.push_back({x, y, text, grey, white}); };
    const KeyBinding* bindings = input->bindings;
    const std::string back = "Ａボタン(" + ButtonNumber(bindings[BUTTON_A].pad1Mask) + ")かＢボタン(" +
                             ButtonNumber(bindings[BUTTON_B].pad1Mask) + ")で戻る";
    const int band = cursor / 10;
    const int cell = cursor % 10;
    const int pads = GetPadCount();

    if (band == BAND_NAVIGATION && pads < 1) {
        line(20, 380, "ボタン設定はゲームパッドがある場合のみ行えます。");
        line(20, 400, "Ｂボタンで戻る");
    } else if (band == BAND_NAVIGATION) {
        line(20, 380, "変更するボタンを選んでＡボタンを押してください。");
        static const char* const kNames[kCellsPerPlayer] = {"Ａ(", "Ｂ(", "スタート("};
        static const int kX[kCellsPerPlayer] = {100, 240, 380};
        for (int player = PLAYER_1; player <= PLAYER_2 && player < pads; ++player) {
            const int y = 400 + 20 * player;
            line(20, y, player == PLAYER_1 ? "１Ｐ：" : "２Ｐ：");
            for (int i = 0; i < kCellsPerPlayer; ++i) {
                const KeyBinding& b = bindings[kCellBinding[i]];
                const int mask = player == PLAYER_1 ? b.pad1Mask : b.pad2Mask;
                const bool lit = cursor == player * kCellsPerPlayer + i;
                lines.push_back(
                    {kX[i], y, kNames[i] + ButtonNumber(mask) + ")", lit ? darkYellow : grey, lit ? yellow : white});
            }
        }
        line(20, 440, "Ｂボタンで戻る");
    } else if (band == BAND_WAITING) {
        if (PlayerOf(cell) == PLAYER_1) {
            lines.push_back({20, 380, "１Ｐ", MakeColorCode(127, 95, 95), MakeColorCode(255, 191, 191)});
        } else {
            lines.push_back({20, 380, "２Ｐ", MakeColorCode(95, 95, 127), MakeColorCode(191, 191, 255)});
        }
        line(60, 380, "のゲームパッドで変更後のボタンを押してください。");
    } else if (remapMask > kDirectionBits) {
        static const char* const kChanged[kCells] = {
            "１ＰのＡボタン", "１ＰのＢボタン", "１Ｐのスタートボタン",
            "２ＰのＡボタン", "２ＰのＢボタン", "２Ｐのスタートボタン",
        };
        line(20, 380, std::string(kChanged[cell]) + "の位置を( " + ButtonNumber(remapMask) + " )に変更しました。");
        line(20, 400, "他のボタンとかぶった場合は、位置が入れ替わります。");
        line(20, 420, "ご注意下さい。");
        line(20, 440, back);
    } else {
        line(20, 380, "矢印ボタンに設定することはできません。");
        line(20, 440, back);
    }
    DrawPanelLines(lines);
}
