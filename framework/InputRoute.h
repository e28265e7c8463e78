#pragma once
// Where one player's controls come from in a frame, for the scenes in which
// two players act at once.

#include "framework/Input.h"

enum class InputSource {
    None,      // nobody
    Bindings,  // the bindings' tests with the pad given: its pad1Mask, or the keyboard
    Pad1Mask,  // pad 1 by pad1Mask alone
    Pad2Mask,  // pad 2 by pad2Mask alone
    Com,       // the COM plays; no controls
};

struct InputRoute {
    InputSource source;
    int pad;  // for Bindings

    bool JustPressed(const C_Input& input, int binding) const;
    bool Held(const C_Input& input, int binding) const;
};
