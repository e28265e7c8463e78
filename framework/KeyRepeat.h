#pragma once
// The one key-repeat rule of the board and the screens' cursors.

// A held direction acts on the first frame of its press, then on every third
// frame from delay on. count is the hold counter, 1 on the first held frame.
constexpr bool RepeatActs(int count, int delay) { return count == 1 || (count % 3 == 0 && count >= delay); }

// A wrapping list's cursor on a frame where a held direction acts: one item
// up (step -1) or down (step 1) within first..last; at an end it goes over to
// the other end only on the first frame of a press (count 1), so that a held
// key stops there. Gives the new cursor, the same one when it stays.
constexpr int ListCursorStep(int cursor, int first, int last, int step, int count) {
    if (step < 0) return cursor > first ? cursor - 1 : count == 1 ? last : cursor;
    return cursor < last ? cursor + 1 : count == 1 ? first : cursor;
}
