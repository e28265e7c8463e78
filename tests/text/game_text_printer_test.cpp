// Failure messages print the game's Shift_JIS texts as UTF-8 and every other
// string as GoogleTest does (tests/support/GameTextPrinter.h).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// What GoogleTest itself prints for a string.
std::string AsGoogleTestPrintsIt(const std::string& s) {
    std::ostringstream out;
    testing::internal::PrintStringTo(s, &out);
    return out.str();
}

TEST(GameTextPrinter, ShiftJisTextsPrintAsUtf8) {
    if (sizeof("あ") != 3) GTEST_SKIP() << "the literals are not Shift_JIS in this build";
    const std::pair<std::string, std::string> cases[] = {
        {"デバッグ画面", u8"\"デバッグ画面\""},
        {"ﾊﾝﾃﾞ: +3", u8"\"ﾊﾝﾃﾞ: +3\""},  // half-width, one byte each
        {"１行目\r\n\"２\"\t\\", u8"\"１行目\\r\\n\\\"２\\\"\\t\\\\\""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(testing::PrintToString(text), shown);
    // As a C string and inside containers too.
    const char* const logo = "ロゴ";
    EXPECT_EQ(testing::PrintToString(logo), u8"\"ロゴ\"");
    EXPECT_EQ(testing::PrintToString(std::vector<std::string>{"ロゴ", "EXIT"}), u8"{ \"ロゴ\", \"EXIT\" }");
}

TEST(GameTextPrinter, OtherStringsPrintAsGoogleTestPrintsThem) {
    const std::string cases[] = {
        "EXIT",
        "-1\r\n-1",
        u8"セーブエラー: セーブデータが開けません。",  // UTF-8, as the game writes to standard error
        std::string("\x83", 1),                        // a lead byte without its second byte
        std::string("A\0B\x82\xA0", 5),                // a control character among Shift_JIS
        "\xFD\xFE\xFF",                                // bytes no Shift_JIS character starts with
    };
    for (const std::string& s : cases) EXPECT_EQ(testing::PrintToString(s), AsGoogleTestPrintsIt(s)) << s.size();
}

}  // namespace
