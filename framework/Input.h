#pragma once
// Key bindings and the pad and keyboard states of this frame and the last.

#include <cstdint>
#include <string>

enum {
    BUTTON_UP = 0,
    BUTTON_RIGHT = 1,
    BUTTON_DOWN = 2,
    BUTTON_LEFT = 3,
    BUTTON_A = 4,
    BUTTON_B = 5,
    BUTTON_QUIT = 12,
    BUTTON_START = 13,
};

constexpr int kBindingCount = 16;
constexpr int kStoredBindingCount = 14;  // bindings 14 and 15 never reach the file
constexpr int kPadCount = 16;
constexpr int kKeyCount = 256;

struct KeyBinding {
    int pad1Mask;  // tested against whichever pad the caller names
    int keyCode;   // DirectInput key code, 0 = none
    int pad2Mask;  // read directly by the scenes that honour the second player's remap
};

class C_Input {
public:
    KeyBinding bindings[kBindingCount] = {};
    int padState[kPadCount] = {};  // index = pad number - 1
    int padStatePrev[kPadCount] = {};
    uint8_t keyState[kKeyCount] = {};
    uint8_t keyStatePrev[kKeyCount] = {};
    std::string keyDataPath;

    void Poll();
    void SetDefaultBindings();
    bool LoadKeyData();
    void SaveKeyData();
    bool IsJustPressed(int binding, int pad) const;
    bool IsHeld(int binding, int pad) const;
    int FirstNewPadButton(int pad) const;

    // Pad state of pad 1..16; any other number reads as a pad that is not there.
    int PadNow(int pad) const;
    int PadBefore(int pad) const;
};
