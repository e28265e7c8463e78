#pragma once
// The countdown both play scenes run before play: the fade-in, a beep on each
// whole second left and the start sound when it runs out.

#include <memory>

#include "framework/Owners.h"

// One frame of the countdown; true on the frame play begins.
inline bool StepCountdown(int& countdown, int& fadeLevel, const std::shared_ptr<C_Sound>& countSound,
                          const std::shared_ptr<C_Sound>& countEndSound) {
    fadeLevel = fadeLevel < 255 ? fadeLevel + 5 : 255;
    if (--countdown <= 0) {
        countdown = 0;
        PlaySound(countEndSound, 1);
        return true;
    }
    if (countdown % 60 == 0) PlaySound(countSound, 1);
    return false;
}
