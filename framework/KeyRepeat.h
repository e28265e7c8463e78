#pragma once
// The one key-repeat rule of the board and the screens' cursors.

// A held direction acts on the first frame of its press, then on every third
// frame from delay on. count is the hold counter, 1 on the first held frame.
constexpr bool RepeatActs(int count, int delay) { return count == 1 || (count % 3 == 0 && count >= delay); }
