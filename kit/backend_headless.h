#pragma once
// The headless backend (backend_headless.cpp) as the test controls set it:
// part of their library, plinoa_kit_test, and never of the game.
#include <vector>

namespace kit {

// Its scripted keyboard, pads and clock.
struct HeadlessState {
    bool wanted = false;
    unsigned char keys[256] = {};
    int pads[16] = {};
    int padCount = 0;

    bool realClock = false;  // the system's clock and real sleeps (the pacing benchmark)
    int clockMs = 0;
    bool sleepAdvances = false;
    std::vector<unsigned int> sleeps;
};
HeadlessState& Headless();
// Moves the scripted clock; the null output plays the time it moved forward by.
void MoveHeadlessClock(int toMs);

// Puts the headless backend into the kit's backend table, on the first call;
// it is chosen while wanted.
void AddHeadlessBackend();

}  // namespace kit
