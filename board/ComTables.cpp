#include "board/Field.h"

// Timing of the COM by level 0..16: cursor step waits, the wait before a
// launch, and the timer value a launch leaves behind.
void C_Field::InitComTables() {
    static const int kMoveWait[17] = {25, 20, 18, 16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 3, 2, 2, 1};
    static const int kMoveWaitLowHp[17] = {22, 22, 20, 18, 16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 3, 2, 1};
    static const int kLaunchWait[17] = {100, 80, 64, 51, 41, 32, 24, 18, 13, 10, 8, 6, 3, 1, 1, 1, 1};
    for (int i = 0; i < 17; ++i) {
        comMoveWait[i] = kMoveWait[i];
        comMoveWaitLowHp[i] = kMoveWaitLowHp[i];
        comLaunchWait[i] = kLaunchWait[i];
        comAfterLaunch[i] = i == 16 ? -1 : -30;
    }
}
