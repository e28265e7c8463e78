#pragma once
// Lays out a board's stack from text: '.' empty, "BRWGY" colours 1..5, lower
// case a star block. Rows are given top to bottom and end at row 15.

#include <cstring>
#include <initializer_list>

#include "board/Field.h"

namespace boardtext {

inline int ColourOf(char ch) {
    static const char kLetters[] = "BRWGY";
    for (int i = 0; i < 5; ++i)
        if (ch == kLetters[i] || ch == kLetters[i] + ('a' - 'A')) return i + 1;
    return 0;
}

template <class Rows>
inline void LoadRows(C_Field& f, const Rows& rows) {
    for (int c = 0; c < C_Field::kColumns; ++c)
        for (int r = 0; r < C_Field::kRows; ++r) {
            f.cells[c][r] = 0;
            f.star[c][r] = false;
            f.eraseColour[c][r] = 0;
        }
    int r = C_Field::kRows - int(rows.size());
    for (const char* text : rows) {
        const size_t n = strlen(text);  // short rows end in empty cells
        for (int c = 0; c < C_Field::kColumns; ++c) {
            const char ch = size_t(c) < n ? text[c] : '.';
            f.cells[c][r] = ColourOf(ch);
            f.star[c][r] = ch >= 'a' && ch <= 'z';
        }
        ++r;
    }
    for (int c = 0; c < C_Field::kColumns; ++c) {
        f.freeCells[c] = 0;
        for (int rr = 0; rr < C_Field::kRows; ++rr) f.freeCells[c] += f.cells[c][rr] == 0;
    }
    f.FindGroups(13, f.cells, f.groupSize);
}

inline void Load(C_Field& f, std::initializer_list<const char*> rows) { LoadRows(f, rows); }

}  // namespace boardtext
