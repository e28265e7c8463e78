/*
 * Answers one player's press and hold tests through the route's source: the bindings' own tests on
 * the route's pad, or one pad's mask taken from the binding. None, Com and any binding outside
 * 0..15 always read as not pressed.
 */
#include "framework/InputRoute.h"

namespace {
bool Known(int binding) { return binding >= 0 && binding < kBindingCount; }
}  // namespace

bool InputRoute::JustPressed(const C_Input& input, int binding) const {
    if (!Known(binding)) return false;
    const KeyBinding& b = input.bindings[binding];
    switch (source) {
    case InputSource::Bindings: return input.IsJustPressed(binding, pad);
    // A new press needs a masked bit down now and no masked bit down last frame, so holding one
    // masked button while pressing another gives false.
    case InputSource::Pad1Mask: return (b.pad1Mask & input.PadNow(1)) && !(b.pad1Mask & input.PadBefore(1));
    case InputSource::Pad2Mask: return (b.pad2Mask & input.PadNow(2)) && !(b.pad2Mask & input.PadBefore(2));
    default: return false;
    }
}

bool InputRoute::Held(const C_Input& input, int binding) const {
    if (!Known(binding)) return false;
    const KeyBinding& b = input.bindings[binding];
    switch (source) {
    case InputSource::Bindings: return input.IsHeld(binding, pad);
    case InputSource::Pad1Mask: return (b.pad1Mask & input.PadNow(1)) != 0;
    case InputSource::Pad2Mask: return (b.pad2Mask & input.PadNow(2)) != 0;
    default: return false;
    }
}
