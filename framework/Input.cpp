#include "framework/Input.h"

#include <cstdio>

#include "framework/TextFile.h"
#include "kit/kit.h"

namespace {

const KeyBinding kDefaultBindings[kBindingCount] = {
    {0x8, KEY_UP, 0x8},     // BUTTON_UP
    {0x4, KEY_RIGHT, 0x4},  // BUTTON_RIGHT
    {0x1, KEY_DOWN, 0x1},   // BUTTON_DOWN
    {0x2, KEY_LEFT, 0x2},   // BUTTON_LEFT
    {0x80, KEY_Z, 0x80},    // BUTTON_A
    {0x10, KEY_X, 0x10},    // BUTTON_B
    {0x20, KEY_C, 0x20},    // 6 to 11: spares, which only the remap page exchanges
    {0x80, KEY_A, 0x80},    // A's pad bit again
    {0x100, KEY_S, 0x100},
    {0x200, KEY_D, 0x200},
    {0x400, KEY_Q, 0x400},
    {0x800, KEY_W, 0x800},
    {0, KEY_ESC, 0},              // BUTTON_QUIT
    {0x2000, KEY_SPACE, 0x2000},  // BUTTON_START
    {0, 0, 0},                    // 14 and 15: never read
    {0, 0, 0},
};

bool ValidBinding(int binding) { return binding >= 0 && binding < kBindingCount; }
bool ValidPad(int pad) { return pad >= 1 && pad <= kPadCount; }
bool ValidKey(int code) { return code >= 0 && code < kKeyCount; }

}  // namespace

void C_Input::Poll() {
    for (int pad = 1; pad <= kPadCount; ++pad) {
        padStatePrev[pad - 1] = padState[pad - 1];
        padState[pad - 1] = GetPadState(pad);
    }
    for (int k = 0; k < kKeyCount; ++k) keyStatePrev[k] = keyState[k];
    char snapshot[kKeyCount] = {};
    GetKeyboardSnapshot(snapshot);
    for (int k = 0; k < kKeyCount; ++k) keyState[k] = uint8_t(snapshot[k]);
}

void C_Input::SetDefaultBindings() {
    for (int i = 0; i < kBindingCount; ++i) bindings[i] = kDefaultBindings[i];
}

bool C_Input::LoadKeyData() {
    SaveFileIn in(keyDataPath.c_str());
    if (!in) return false;
    for (int i = 0; i < kStoredBindingCount; ++i) {
        KeyBinding& b = bindings[i];
        in >> b.pad1Mask >> b.pad2Mask >> b.keyCode;
        // A number that does not read, or a key the keyboard has not got,
        // makes the file as good as short: the caller falls back to defaults.
        if (in.fail() || !ValidKey(b.keyCode)) return false;
        if (in.eof()) return false;
    }
    return true;
}

void C_Input::SaveKeyData() {
    std::string text;
    char line[64];
    for (int i = 0; i < kStoredBindingCount; ++i) {
        const KeyBinding& b = bindings[i];
        std::snprintf(line, sizeof line, "%d %d %d\r\n", b.pad1Mask, b.pad2Mask, b.keyCode);
        text += line;
    }
    WriteFileReplacing(keyDataPath.c_str(), text);
}

int C_Input::PadNow(int pad) const { return ValidPad(pad) ? padState[pad - 1] : 0; }
int C_Input::PadBefore(int pad) const { return ValidPad(pad) ? padStatePrev[pad - 1] : 0; }

bool C_Input::IsJustPressed(int binding, int pad) const {
    if (!ValidBinding(binding)) return false;
    const KeyBinding& b = bindings[binding];
    if (b.pad1Mask != 0 && (b.pad1Mask & PadNow(pad)) && !(b.pad1Mask & PadBefore(pad))) return true;
    return b.keyCode != 0 && ValidKey(b.keyCode) && keyState[b.keyCode] && !keyStatePrev[b.keyCode];
}

bool C_Input::IsHeld(int binding, int pad) const {
    if (!ValidBinding(binding)) return false;
    const KeyBinding& b = bindings[binding];
    if (b.pad1Mask != 0 && (b.pad1Mask & PadNow(pad))) return true;
    return b.keyCode != 0 && ValidKey(b.keyCode) && keyState[b.keyCode];
}

int C_Input::FirstNewPadButton(int pad) const {
    if (PadBefore(pad) != 0) return 0;
    int now = PadNow(pad);
    for (int bit = 0; bit < 16; ++bit)
        if (now & (1 << bit)) return 1 << bit;
    return 0;
}
