// The records page: three tables beside the item column, chosen by moving the
// cursor; the back item leads to the top page.
#include <cstring>

#include "tests/menu/MenuFixture.h"

namespace {

using namespace menu;

class RecordsPage : public MenuPageTest {
protected:
    // SetUp fills hiScoreRecord before StartMenu and OpenPage, so the menu starts with these
    // values and every test opens directly on the records page.
    void SetUp() override {
        MenuPageTest::SetUp();
        // Widths that differ from row to row, so a left-aligned column would show.
        const int endless[kRankRows] = {1234567, 98765, 4321, 210, 99, 8, 7, 6, 5, 0};
        for (int i = 0; i < kRankRows; ++i) {
            hiScoreRecord.endlessScore[i] = endless[i];
            // Row 0 gets 3600 + 420 + 30 = 4050 frames. The endless test expects this drawn as the
            // parts "01:", "07:" and "5", so 3600 frames count as a minute, 60 as a second, and
            // the remaining 30 show as the single digit 5.
            hiScoreRecord.endlessFrames[i] = (i + 1) * 3600 + 7 * 60 + 30;  // 01:07:5 .. 10:07:5
            hiScoreRecord.scoreAttackScore[i] = endless[i] + 1;
            // Row 0's chain is two digits, and every other row's 7 must show as "07".
            hiScoreRecord.scoreAttackChain[i] = i == 0 ? 12 : 7;
            // Row 0 holds a three-digit win count, and rows 1 to 9 hold 8 down to 0.
            hiScoreRecord.survivalWins[i] = i == 0 ? 123 : 9 - i;
            hiScoreRecord.survivalScore[i] = endless[i] * 2;
            // Each name is unique by table and row, such as "T2ROW5", so a name read from the
            // wrong table or row fails the comparison.
            for (int t = 0; t < 3; ++t) std::snprintf(hiScoreRecord.names[t][i], kNameBytes, "T%dROW%d", t, i);
        }
        // A field with no end of its own: the name stops at its tenth byte.
        std::memcpy(hiScoreRecord.names[1][4], "ABCDEFGHIJK", kNameBytes);
        // StartMenu must come before OpenPage, since OpenPage works on the menu that StartMenu
        // creates.
        StartMenu();
        OpenPage(MENU_PAGE_RECORDS);
    }

    // The text drawn at y whose right edge, measured in its own font, is at right.
    struct Number {
        // The defaults are what an empty result {} carries: a failed search shows as an empty text
        // with font -2 and colour 0.
        std::string text;
        int font = -2;
        unsigned int colour = 0;
    };
    // The search scans the whole draw log and returns the first DrawText at y whose measured width
    // in its own font handle puts its right edge at right. For example, a text 40 wide that should
    // end at 625 must be drawn at x 585. A width of 0 never matches, so empty texts are skipped.
    static Number RightAligned(int right, int y) {
        for (const kit::LogEntry& e : kit_test::Log()) {
            if (e.op != "DrawText" || e.y != y) continue;
            const int width = MeasureFormattedTextWithFont(e.handle, "%s", e.text.c_str());
            if (width > 0 && e.x + width == right) return {e.text, e.handle, e.color};
        }
        return {};
    }
    // Texts drawn on one line from x0 on, left to right as drawn.
    static std::vector<std::string> LineFrom(int x0, int x1, int y) {
        std::vector<std::string> v;
        for (const Drawn& d : TextsWithColour())
            if (d.y == y && d.x >= x0 && d.x < x1) v.push_back(d.text);
        return v;
    }
};

// The cursor alone picks the table: cursor 0, 1 and 2 show the endless, score attack and survival
// tables.
TEST_F(RecordsPage, EachTableDrawsItsTitleAndTenRows) {
    C_Menu& m = Menu();
    const unsigned int white = Colour(255, 255, 255), lightYellow = Colour(255, 255, 127), cyan = Colour(127, 255, 255);
    const char* const titles[3] = {"エンドレスプレイ", "３分スコアアタック", "勝ち抜きサバイバル"};
    for (int table = 0; table < 3; ++table) {
        SCOPED_TRACE("table " + std::to_string(table));
        m.cursor = table;
        Frame();
        // Each title is drawn shadowed at 440, 47 in dark red under white, and every DrawText of
        // it must use the small font.
        EXPECT_TRUE(DrewShadowed(titles[table], 440, 47, Colour(127, 0, 0), white));
        for (const kit::LogEntry& e : kit_test::Log()) {
            if (e.op == "DrawText" && e.text == titles[table]) {
                EXPECT_EQ(e.handle, m.fontSmall);
            }
        }
        for (int i = 0; i < kRankRows; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            // The rows are 40 pixels apart: row 0 is at y 93 and row 9 at y 453.
            const int y = 93 + 40 * i;
            const HiScoreRecord& r = hiScoreRecord;
            std::string name = r.names[table][i];
            // Table 1, row 4 holds the name copied without an end, so it is expected cut to its
            // first ten bytes.
            if (table == 1 && i == 4) name = "ABCDEFGHIJ";
            EXPECT_EQ(TextAt(365, y), name);
            if (table == 0 || table == 1) {
                const int score = table == 0 ? r.endlessScore[i] : r.scoreAttackScore[i];
                // The large-font score sits 3 pixels above the row's y, with its right edge at
                // 625.
                const Number n = RightAligned(625, y - 3);
                EXPECT_EQ(n.text, std::to_string(score));
                EXPECT_EQ(n.font, m.fontLarge);
                EXPECT_EQ(n.colour, lightYellow);
            }
            if (table == 0) {
                // Minutes are padded to two digits: i = 0 gives "01:" and i = 9 gives "10:". The
                // three time parts must be the only texts from x 478 up to 600.
                const std::string minutes = (i < 9 ? "0" : "") + std::to_string(i + 1) + ":";
                EXPECT_EQ(LineFrom(478, 600, y), (std::vector<std::string>{minutes, "07:", "5"}));
                EXPECT_EQ(TextAt(478, y), minutes);
            } else if (table == 1) {
                // The chain count is drawn in cyan at 484, and its label in white at 505.
                EXPECT_EQ(TextAt(484, y), i == 0 ? "12" : "07");
                EXPECT_EQ(TextAt(505, y), "連鎖");
                for (const Drawn& d : TextsWithColour()) {
                    if (d.y == y && d.x == 484) {
                        EXPECT_EQ(d.colour, cyan);
                    }
                    if (d.y == y && d.x == 505) {
                        EXPECT_EQ(d.colour, white);
                    }
                }
            } else {
                // Survival wins are drawn in the large font ending at 519, 3 pixels up, and the
                // score in the small font ending at 627 on the row's own y.
                const Number wins = RightAligned(519, y - 3);
                EXPECT_EQ(wins.text, std::to_string(r.survivalWins[i]));
                EXPECT_EQ(wins.font, m.fontLarge);
                EXPECT_EQ(wins.colour, lightYellow);
                const Number score = RightAligned(627, y);
                EXPECT_EQ(score.text, std::to_string(r.survivalScore[i]));
                EXPECT_EQ(score.font, m.fontSmall);
                EXPECT_EQ(score.colour, lightYellow);
                EXPECT_EQ(TextAt(521, y), "勝");
            }
        }
        // Nothing else: a title, and per row a name, keys and a label.
        const size_t perRow = table == 0 ? 5 : 4;  // endless: score, three time parts, name
        // For example, the endless table expects 2 + 10 × 5 = 52 coloured texts in the frame, and
        // the other two tables expect 2 + 10 × 4 = 42.
        EXPECT_EQ(TextsWithColour().size(), 2 + kRankRows * perRow);
    }
}

// The cursor runs over all four items, including the back item at 3.
TEST_F(RecordsPage, ItemsAndBoardWithTheBackItemDrawNoRows) {
    C_Menu& m = Menu();
    const int items[4] = {m.menuEndress->handle, m.menuScoreAttack->handle, m.menuSurvival->handle,
                          m.menuBackB->handle};
    for (int cursor = 0; cursor < 4; ++cursor) {
        SCOPED_TRACE("cursor " + std::to_string(cursor));
        m.cursor = cursor;
        Frame();
        // The ranking board is drawn at 320, 30 whatever the cursor is.
        EXPECT_EQ(DrawnAt(320, 30), std::vector<int>{m.rankingBoard->handle});
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(DrawnAt(row == cursor ? 30 : 10, 12 + 58 * row), std::vector<int>{items[row]});
    }
    // This runs after the last frame, where the cursor is on the back item, so that frame must
    // draw no text at all, unlike a table's frame.
    EXPECT_TRUE(TextsWithColour().empty());
}

// Holding down for 20 frames plays the move sound only at frames 1, 12 and 15. These are the first
// press, the first repeat and one more repeat three frames later, taking the cursor 0 to 1 to 2 to
// 3. It then stops at the back item, which plays no further sound.
TEST_F(RecordsPage, HeldDownStepsAndStopsAtTheBackItemAFreshPressWraps) {
    C_Menu& m = Menu();
    const int move = m.moveSound->handle;
    std::vector<int> moves;
    for (int count = 1; count <= 20; ++count) {
        Frame({kDown});
        if (Plays(move)) moves.push_back(count);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 12, 15}));
    EXPECT_EQ(m.cursor, 3);
    // A released frame makes the next down a fresh press, and a fresh press wraps from 3 to 0 with
    // one move sound.
    Frame();
    Frame({kDown});
    EXPECT_EQ(m.cursor, 0);
    EXPECT_EQ(Plays(move), 1);
    Frame();
    // A fresh up on the first table wraps to the back item.
    Frame({kUp});
    EXPECT_EQ(m.cursor, 3);
    Frame({kUp});
    EXPECT_EQ(m.cursor, 3);  // count 2 does not move
    // 30 held frames are enough for the repeats to walk from 3 down to 0 and then stop.
    for (int i = 0; i < 30; ++i) Frame({kUp});
    EXPECT_EQ(m.cursor, 0);  // held up stops at the first table
}

TEST_F(RecordsPage, AOnATableDoesNothingBackLeadsToTheTopPage) {
    C_Menu& m = Menu();
    // abilitiesOn is cleared so the test can see it set again when the top page is reached.
    gameState.abilitiesOn = false;
    m.cursor = 1;
    Frame({kA});
    EXPECT_FALSE(m.leaving);
    EXPECT_EQ(Count("PlaySoundHandle"), 0);

    struct Case {
        const char* what;
        int cursor;
        int key;
    };
    // Both ways out, A on the back item and B anywhere, must take the same path to the top page.
    for (const Case& c : {Case{"A on the back item", 3, kA}, Case{"B on a table", 1, kB}}) {
        SCOPED_TRACE(c.what);
        OpenPage(MENU_PAGE_RECORDS);
        m.cursor = c.cursor;
        gameState.abilitiesOn = false;
        Frame({c.key});
        EXPECT_TRUE(m.leaving);
        EXPECT_TRUE(m.goBack);
        // Leaving moves the cursor onto the back item.
        EXPECT_EQ(m.cursor, 3);
        EXPECT_EQ(Plays(m.decisionSound->handle), 1);
        // The page still shows after 50 frames, and the 51st frame switches to the top page with
        // the cursor, leaving and goBack reset.
        Frames(50);
        EXPECT_EQ(m.page, MENU_PAGE_RECORDS);
        Frame();
        EXPECT_EQ(m.page, MENU_PAGE_TOP);
        EXPECT_EQ(m.cursor, 0);
        EXPECT_FALSE(m.leaving);
        EXPECT_FALSE(m.goBack);
        EXPECT_TRUE(gameState.abilitiesOn);
    }
}

// EnterPage starts the fade-in directly. Pressed frames alternate with released ones, so every
// pressed frame is a fresh press that the page would act on if it took input.
TEST_F(RecordsPage, KeysDuringTheFadeInDoNothing) {
    C_Menu& m = Menu();
    m.EnterPage(MENU_PAGE_RECORDS);
    for (int i = 0; i < 51; ++i) {  // the 51st update still sees 250
        if (i % 2) Frame();
        else Frame({kDown, kB});
        ASSERT_EQ(m.cursor, 0);
        ASSERT_FALSE(m.leaving);
    }
    // Only once fadeLevel reaches 255 does down move the cursor.
    EXPECT_EQ(m.fadeLevel, 255);
    Frame({kDown});
    EXPECT_EQ(m.cursor, 1);
}

}  // namespace
