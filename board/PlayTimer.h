#pragma once
// The timer panel of the play scenes and the title's demo, drawn with the blue
// digit strip: minutes, colon, seconds, colon, tenths.

#include <memory>

#include "framework/Owners.h"
#include "kit/kit.h"

// t in tenths of a second.
inline void DrawTimerDigits(int t, const int (&digits)[10], const std::shared_ptr<C_Image>& colon) {
    DrawGraphic(273, 6, digits[(t / 6000) % 10], 1);
    DrawGraphic(289, 6, digits[(t / 600) % 10], 1);
    DrawImage(305, 6, colon, 1);
    DrawGraphic(315, 6, digits[(t / 100) % 6], 1);
    DrawGraphic(331, 6, digits[(t / 10) % 10], 1);
    DrawImage(347, 6, colon, 1);
    DrawGraphic(357, 6, digits[t % 10], 1);
}

// The 3, 2, 1 of the last three seconds of a countdown, over a board at x.
inline void DrawCountdownDigit(int x, int countdown, const int (&digits)[10]) {
    if (countdown > 0 && countdown < 180) DrawGraphic(x, 160, digits[(countdown / 60) % 10 + 1], 1);
}
