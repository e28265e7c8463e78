#include "framework/Input.h"

#include <cstdio>

#include "framework/TextFile.h"
#include "kit/kit.h"

namespace {

const KeyBinding kDefaultBindings[kBindingCount] = {
    {0x8, 200, 0x8},    {0x4, 205, 0x4},      {0x1, 208, 0x1},    {0x2, 203, 0x2},
    {0x80, 44, 0x80},   {0x10, 45, 0x10},     {0x20, 46, 0x20},   {0x80, 30, 0x80},
    {0x100, 31, 0x100}, {0x200, 32, 0x200},   {0x400, 16, 0x400}, {0x800, 17, 0x800},
    {0, 1, 0},          {0x2000, 57, 0x2000}, {0, 0, 0},          {0, 0, 0},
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
