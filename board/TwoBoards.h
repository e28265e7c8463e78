#pragma once
// What every owner of two facing boards does with them each frame.

#include "board/Field.h"

// Both boards outside play: the stack rises only when state is 1.
inline void UpdateBothRoundOver(C_Field& p1, C_Field& p2, int state) {
    p1.UpdateRoundOver(state, p2.chain >= 1, int(p2.hp));
    p2.UpdateRoundOver(state, p1.chain >= 1, int(p1.hp));
}

// Each board's outgoing attack moves to the other; the icons of new attack
// count up again from nothing.
inline void ExchangeAttack(C_Field& p1, C_Field& p2) {
    const int toP1 = p2.outgoingAttack;
    const int toP2 = p1.outgoingAttack;
    p1.outgoingAttack = p2.outgoingAttack = 0;
    if (toP1 > 0) {
        p1.incomingAttack += toP1;
        p1.shownIncoming = 0;
    }
    if (toP2 > 0) {
        p2.incomingAttack += toP2;
        p2.shownIncoming = 0;
    }
}
