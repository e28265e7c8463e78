#pragma once
// The countdown the play scenes and the title's demo run before play: a beep on
// each whole second left and the start sound when it runs out.

#include <memory>

#include "framework/Owners.h"

// The sound of a count that has just been lowered; true once it has run out.
inline bool CountdownBeat(int countdown, const std::shared_ptr<C_Sound>& countSound,
                          const std::shared_ptr<C_Sound>& countEndSound) {
    if (countdown <= 0) {
        PlaySound(countEndSound, PLAY_ONCE);
        return true;
    }
    if (countdown % 60 == 0) PlaySound(countSound, PLAY_ONCE);
    return false;
}

// One frame of a play scene's countdown; true on the frame play begins.
inline bool StepCountdown(int& countdown, const std::shared_ptr<C_Sound>& countSound,
                          const std::shared_ptr<C_Sound>& countEndSound) {
    if (!CountdownBeat(--countdown, countSound, countEndSound)) return false;
    countdown = 0;
    return true;
}
