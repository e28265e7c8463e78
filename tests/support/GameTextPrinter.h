#pragma once
// Failure messages show the game's texts as text: a std::string, or a C string
// (which GoogleTest prints as one), that holds Shift_JIS and is no UTF-8 is
// printed converted to UTF-8, "デバッグ画面" instead of "\x83" "f\x83o...".
// Any other string prints as GoogleTest prints it: ASCII, UTF-8 (the fuzz
// build keeps its literals UTF-8, and GoogleTest adds them "As Text"), and
// bytes that are no text.
//
// Linking plinoa_game_text_printer puts this header first into every source of
// a test program, so that all of them print strings alike. Only the printers
// may come before it: the rest of gtest.h already prints a std::string.
#include <gtest/gtest-printers.h>

#include <ostream>
#include <string>

namespace support {

// Writes s quoted and in UTF-8 and returns true when it is a game text: no
// UTF-8, every byte Shift_JIS, no control character but tab, CR and LF.
// Otherwise false, with nothing written.
bool PrintGameText(const std::string& s, std::ostream* os);

}  // namespace support

namespace testing {
namespace internal {

template <>
class UniversalPrinter<std::string> {
public:
    static void Print(const std::string& s, std::ostream* os) {
        if (!support::PrintGameText(s, os)) PrintStringTo(s, os);
    }
};

}  // namespace internal
}  // namespace testing
