/*
 * Tracks pads and keyboard across two frames and maps logical buttons onto them. Poll moves the
 * current states into the previous ones and reads new ones, so it runs once per frame before any
 * query. IsJustPressed compares the two snapshots. Bindings come from kDefaultBindings or from the
 * key data file, three numbers per stored binding.
 */
#include "framework/Input.h"

#include <cstdio>

#include "framework/TextFile.h"
#include "kit/kit.h"

namespace {

// Only pad1Mask and keyCode are read by the queries below, pad1Mask against whichever pad is
// asked.
const KeyBinding kDefaultBindings[kBindingCount] = {
    {PAD_UP, KEY_UP, PAD_UP},             // BUTTON_UP
    {PAD_RIGHT, KEY_RIGHT, PAD_RIGHT},    // BUTTON_RIGHT
    {PAD_DOWN, KEY_DOWN, PAD_DOWN},       // BUTTON_DOWN
    {PAD_LEFT, KEY_LEFT, PAD_LEFT},       // BUTTON_LEFT
    {PadButton(3), KEY_Z, PadButton(3)},  // BUTTON_A
    {PadButton(0), KEY_X, PadButton(0)},  // BUTTON_B
    {PadButton(1), KEY_C, PadButton(1)},  // 6 to 11: spares, which only the remap page exchanges
    {PadButton(3), KEY_A, PadButton(3)},  // A's button again, not button 2
    {PadButton(4), KEY_S, PadButton(4)},
    {PadButton(5), KEY_D, PadButton(5)},
    {PadButton(6), KEY_Q, PadButton(6)},
    {PadButton(7), KEY_W, PadButton(7)},
    {0, KEY_ESC, 0},                          // BUTTON_QUIT
    {PadButton(9), KEY_SPACE, PadButton(9)},  // BUTTON_START
    {0, 0, 0},                                // 14 and 15: never read
    {0, 0, 0},
};

bool ValidBinding(int binding) { return binding >= 0 && binding < kBindingCount; }
bool ValidPad(int pad) { return pad >= 1 && pad <= kPadCount; }
bool ValidKey(int code) { return code >= 0 && code < kKeyCount; }

}  // namespace

void C_Input::Poll() {
    for (int pad = 1; pad <= kPadCount; ++pad) {
        // Pads are numbered from 1 and stored at pad-1.
        padStatePrev[pad - 1] = padState[pad - 1];
        padState[pad - 1] = GetPadState(pad);
    }
    for (int k = 0; k < kKeyCount; ++k) keyStatePrev[k] = keyState[k];
    char snapshot[kKeyCount] = {};
    GetKeyboardSnapshot(snapshot);
    // Any nonzero snapshot byte counts as held.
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
        // A read that reaches the end of the file counts as short, even on the last number.
        // SaveKeyData's CR LF after each line keeps its own files from ending there. Bindings read
        // before a failure stay overwritten.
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
    // Either source counts: a pad edge or a key edge. A keyCode of 0 means no key.
    return b.keyCode != 0 && ValidKey(b.keyCode) && keyState[b.keyCode] && !keyStatePrev[b.keyCode];
}

bool C_Input::IsHeld(int binding, int pad) const {
    if (!ValidBinding(binding)) return false;
    const KeyBinding& b = bindings[binding];
    if (b.pad1Mask != 0 && (b.pad1Mask & PadNow(pad))) return true;
    return b.keyCode != 0 && ValidKey(b.keyCode) && keyState[b.keyCode];
}

int C_Input::FirstNewPadButton(int pad) const {
    // Reports a button only when the pad had none held last frame; it then returns the lowest held
    // bit. For example, 0x0C gives 0x04.
    if (PadBefore(pad) != 0) return 0;
    int now = PadNow(pad);
    for (int bit = 0; bit < 16; ++bit)
        if (now & (1 << bit)) return 1 << bit;
    return 0;
}
