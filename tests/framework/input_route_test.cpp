/*
 * Checks InputRoute, which answers JustPressed and Held for one binding by reading only the part
 * of C_Input that its InputSource names. Bindings reads the binding's key and the first player's
 * mask on the route's pad. Pad1Mask and Pad2Mask read one pad's own mask with no keyboard. None
 * and Com read nothing at all. Each case fills a fresh C_Input's pad and key state, then asks both
 * questions. A second test passes binding indices outside the table while every pad bit is set.
 */
#include <gtest/gtest.h>

#include "framework/InputRoute.h"
#include "kit/kit.h"

namespace {

// What each route reads of the first player's A (pad1Mask button 3, Z) when
// the second player has moved A to two other buttons (pad2Mask buttons 1 and 2).
constexpr int kA1 = PadButton(3), kA2Low = PadButton(1), kA2High = PadButton(2), kA2 = kA2Low | kA2High;

// The binding table is the same in every case, so a case that changes one input isolates one read
// by the route.
TEST(InputRoute, EachSourceReadsOnlyItsPadMaskOrKeys) {
    struct Case {
        const char* name;
        InputRoute route;
        // Now and Before are the current and previous frames' pad words. Held needs a mask bit in
        // Now. Just also needs, as the kA2 case shows, no bit of the mask in Before.
        int pad1Now, pad1Before, pad2Now, pad2Before;
        bool keyZ;
        bool just, held;
    } cases[] = {
        {"bindings of pad 1: the key", {InputSource::Bindings, 1}, 0, 0, 0, 0, true, true, true},
        {"bindings of pad 1: its button", {InputSource::Bindings, 1}, kA1, 0, 0, 0, false, true, true},
        {"bindings of pad 2: the first player's mask on pad 2",
         {InputSource::Bindings, 2},
         0,
         0,
         kA1,
         0,
         false,
         true,
         true},
        {"bindings of pad 2: the second player's mask is not read",
         {InputSource::Bindings, 2},
         0,
         0,
         kA2High,
         0,
         false,
         false,
         false},
        {"pad 1 mask: no keyboard", {InputSource::Pad1Mask, 1}, 0, 0, 0, 0, true, false, false},
        {"pad 1 mask: a new press", {InputSource::Pad1Mask, 1}, kA1, 0, 0, 0, false, true, true},
        {"pad 1 mask: still held", {InputSource::Pad1Mask, 1}, kA1, kA1, 0, 0, false, false, true},
        {"pad 1 mask: pad 2 does not count", {InputSource::Pad1Mask, 1}, 0, 0, kA1, 0, false, false, false},
        {"pad 2 mask: a new press", {InputSource::Pad2Mask, 2}, 0, 0, kA2High, 0, false, true, true},
        {"pad 2 mask: a bit of the mask held before",
         {InputSource::Pad2Mask, 2},
         0,
         0,
         kA2,
         kA2Low,
         false,
         false,
         true},
        {"pad 2 mask: the first player's mask on pad 2", {InputSource::Pad2Mask, 2}, 0, 0, kA1, 0, false, false, false},
        {"pad 2 mask: pad 1 and the keyboard do not count",
         {InputSource::Pad2Mask, 2},
         kA2,
         0,
         0,
         0,
         true,
         false,
         false},
        {"nobody", {InputSource::None, 1}, kA1 | kA2, 0, kA1 | kA2, 0, true, false, false},
        {"the COM", {InputSource::Com, 2}, kA1 | kA2, 0, kA1 | kA2, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh C_Input for each case keeps one case's pad and key state from leaking into the
        // next.
        C_Input in;
        // The cases read this as pad1Mask kA1, key Z and the two-bit kA2 as the second player's
        // mask.
        in.bindings[BUTTON_A] = {kA1, KEY_Z, kA2};
        in.padState[0] = c.pad1Now;
        in.padStatePrev[0] = c.pad1Before;
        in.padState[1] = c.pad2Now;
        in.padStatePrev[1] = c.pad2Before;
        // keyState is indexed by key code; only KEY_Z matters here, because it is A's key.
        in.keyState[KEY_Z] = c.keyZ;
        EXPECT_EQ(c.route.JustPressed(in, BUTTON_A), c.just);
        EXPECT_EQ(c.route.Held(in, BUTTON_A), c.held);
    }
}

TEST(InputRoute, BindingsOutsideTheTableAreNeverPressed) {
    C_Input in;
    // Every pad bit is set (-1), so a false answer can only come from the binding index being
    // refused, not from an idle pad.
    for (int& p : in.padState) p = -1;
    for (const InputSource source : {InputSource::Bindings, InputSource::Pad1Mask, InputSource::Pad2Mask}) {
        const InputRoute route = {source, 1};
        // One index below the table, one just past its end and one far past it; none of them may
        // reach the bindings.
        for (const int binding : {-1, kBindingCount, 1 << 20}) {
            EXPECT_FALSE(route.JustPressed(in, binding));
            EXPECT_FALSE(route.Held(in, binding));
        }
    }
}

}  // namespace
