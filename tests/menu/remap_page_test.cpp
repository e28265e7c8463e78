// The button-remap page: a cell per player and action, a wait for the new pad
// button, the exchange with the action that held it, and the key file.
#include <cstdio>

#include "tests/menu/MenuFixture.h"

namespace {

using namespace menu;

// Open deletes this file after the page is reached, so a test can tell whether the remap page
// wrote it.
const char kKeyFile[] = "SaveData/keyData.dat";

// The page counts buttons from 1: PadButton(k) shows as k + 1.

// The bindings as they start: pad 1 mask, key code, pad 2 mask.
struct Row {
    // The field order here (pad 1, key, pad 2) differs from the file's order (pad 1, pad 2, key),
    // and KeyFile takes care of that.
    int pad1, key, pad2;
    bool operator==(const Row& o) const { return pad1 == o.pad1 && key == o.key && pad2 == o.pad2; }
};
// PrintTo lets gtest print a failing Row as its three numbers instead of raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << "{" << r.pad1 << ", " << r.key << ", " << r.pad2 << "}"; }
using Table = std::vector<Row>;
// There are 14 rows, so the comparisons against Bindings() hold only if kStoredBindingCount is 14.
// PadButton(3) appears twice, so a move onto that button changes both rows that hold it. Row 12
// has no pad mask on either pad.
const Table kDefaults = {
    {PAD_UP, 200, PAD_UP},
    {PAD_RIGHT, 205, PAD_RIGHT},
    {PAD_DOWN, 208, PAD_DOWN},
    {PAD_LEFT, 203, PAD_LEFT},
    {PadButton(3), 44, PadButton(3)},
    {PadButton(0), 45, PadButton(0)},
    {PadButton(1), 46, PadButton(1)},
    {PadButton(3), 30, PadButton(3)},
    {PadButton(4), 31, PadButton(4)},
    {PadButton(5), 32, PadButton(5)},
    {PadButton(6), 16, PadButton(6)},
    {PadButton(7), 17, PadButton(7)},
    {0, 1, 0},
    {PadButton(9), 57, PadButton(9)},
};

// The key file of a table: pad 1 mask, pad 2 mask, key code per line.
std::string KeyFile(const Table& t) {
    std::string s;
    for (const Row& r : t)
        s += std::to_string(r.pad1) + " " + std::to_string(r.pad2) + " " + std::to_string(r.key) + "\r\n";
    return s;
}

class RemapPage : public MenuPageTest {
protected:
    // From the options page's button item, as a player gets there.
    C_Menu& Open(int pads) {
        // The pad count must be set before StartMenu so that the menu is built knowing how many
        // pads there are.
        kit_test::SetPadCount(pads);
        // Bindings are loaded during StartMenu, before the remove below, so a key file written
        // before Open still takes effect.
        StartMenu();
        C_Menu& m = OpenPage(MENU_PAGE_OPTIONS);
        // Cursor 1 on the options page is the button item, which A opens.
        m.cursor = 1;
        Press({kA});
        EXPECT_EQ(m.page, MENU_PAGE_REMAP);
        std::remove(kKeyFile);
        return m;
    }
    // A released frame, then these keys and pads.
    void Press(std::initializer_list<int> keys, std::vector<int> pads = {}) {
        // The released frame makes the following keys count as fresh presses.
        Frame();
        Frame(keys, pads);
    }
    // The pad of a player presses these bits after a released frame.
    void PadPress(int pad, int bits) {
        // The vector has one entry per pad up to pad, and only the pad's own entry is set: pad 2
        // with bits b gives {0, b}.
        std::vector<int> pads(size_t(pad), 0);
        pads[size_t(pad - 1)] = bits;
        Press({}, pads);
    }
    // Waits on a cell: the cursor there, then A on the keyboard.
    void WaitOn(int cell) {
        Menu().cursor = cell;
        Press({kA});
        // While waiting, the cursor holds 10 + cell, and after a change it holds 20 + cell (see
        // ExpectShowing).
        ASSERT_EQ(Menu().cursor, 10 + cell);
    }
    Table Bindings() const {
        Table t;
        for (int i = 0; i < kStoredBindingCount; ++i) {
            const KeyBinding& b = loop->input.bindings[i];
            // Rows are read in binding order into the same shape as kDefaults, so a whole table
            // can be compared at once.
            t.push_back({b.pad1Mask, b.keyCode, b.pad2Mask});
        }
        return t;
    }
    void ExpectShowing(int cell, const std::string& message, const std::string& backLine) {
        EXPECT_EQ(Menu().cursor, 20 + cell);
        // The result message is on y 380, and the line that tells which buttons go back is on y
        // 440.
        EXPECT_EQ(TextAt(20, 380), message);
        EXPECT_EQ(TextAt(20, 440), backLine);
    }
};

// 1P A is moved onto the button that B held. The two actions trade, so B gets A's old
// PadButton(3), and the rensa sound plays both on the wait and on the change.
TEST_F(RemapPage, AToTheButtonOfBExchangesTheTwo) {
    C_Menu& m = Open(1);
    WaitOn(0);
    EXPECT_EQ(Plays(m.rensaSound->handle), 1);
    PadPress(1, PadButton(0));
    EXPECT_EQ(m.remapMask, PadButton(0));
    EXPECT_EQ(Plays(m.rensaSound->handle), 1);
    Table want = kDefaults;
    want[BUTTON_A].pad1 = PadButton(0);
    want[BUTTON_B].pad1 = PadButton(3);
    EXPECT_EQ(Bindings(), want);
    EXPECT_EQ(game.ReadFile(kKeyFile), KeyFile(want));
    ExpectShowing(0, "１ＰのＡボタンの位置を( 1 )に変更しました。", "Ａボタン(1)かＢボタン(4)で戻る");
    EXPECT_EQ(TextAt(20, 400), "他のボタンとかぶった場合は、位置が入れ替わります。");
    EXPECT_EQ(TextAt(20, 420), "ご注意下さい。");
    // The new A button closes the message.
    PadPress(1, PadButton(0));
    // The cursor returns to cell 0, and the cells now show A as 1 and B as 4.
    EXPECT_EQ(m.cursor, 0);
    EXPECT_EQ(Plays(m.rensaSound->handle), 1);
    EXPECT_EQ(TextAt(100, 400), "Ａ(1)");
    EXPECT_EQ(TextAt(240, 400), "Ｂ(4)");
}

// PadButton(3) is held by both A and row 7, so both receive Start's old PadButton(9), shown as 10.
TEST_F(RemapPage, StartToButtonFourTakesItFromAAndTheSpareBinding) {
    C_Menu& m = Open(1);
    WaitOn(2);
    PadPress(1, PadButton(3));
    Table want = kDefaults;
    want[BUTTON_START].pad1 = PadButton(3);
    want[BUTTON_A].pad1 = PadButton(9);
    want[7].pad1 = PadButton(9);
    EXPECT_EQ(Bindings(), want);
    EXPECT_EQ(game.ReadFile(kKeyFile), KeyFile(want));
    // The back line names A's button, which is now 10.
    ExpectShowing(2, "１Ｐのスタートボタンの位置を( 4 )に変更しました。", "Ａボタン(10)かＢボタン(1)で戻る");
    // B on the keyboard also closes the message, back to cell 2, with the decision sound.
    Press({kB});
    EXPECT_EQ(m.cursor, 2);
    EXPECT_EQ(Plays(m.decisionSound->handle), 1);
}

// Cells 3 to 5 are the second player's. Only pad 2 can finish their wait, and only pad 2 masks
// change.
TEST_F(RemapPage, TheSecondPlayerTradesOnlyOnTheSecondPadsSide) {
    C_Menu& m = Open(2);
    WaitOn(3);
    PadPress(1, PadButton(1));  // the first pad plays no part in the second player's wait
    EXPECT_EQ(m.cursor, 13);
    Press({kB, kA});  // nor do the keys
    EXPECT_EQ(m.cursor, 13);
    PadPress(2, PadButton(2));  // 2P A to button 3, which no action holds
    Table want = kDefaults;
    want[BUTTON_A].pad2 = PadButton(2);
    EXPECT_EQ(Bindings(), want);
    ExpectShowing(3, "２ＰのＡボタンの位置を( 3 )に変更しました。", "Ａボタン(4)かＢボタン(1)で戻る");
    Press({kA});

    WaitOn(4);
    EXPECT_EQ(TextAt(20, 380), "２Ｐ");
    EXPECT_TRUE(DrewShadowed("２Ｐ", 20, 380, Colour(95, 95, 127), Colour(191, 191, 255)));
    EXPECT_EQ(TextAt(60, 380), "のゲームパッドで変更後のボタンを押してください。");
    // 2P A holds button 3 by now, so it takes B's old PadButton(0) in exchange.
    PadPress(2, PadButton(2));  // 2P B to 2P A's button
    want[BUTTON_B].pad2 = PadButton(2);
    want[BUTTON_A].pad2 = PadButton(0);  // B's old button
    EXPECT_EQ(Bindings(), want);
    EXPECT_EQ(game.ReadFile(kKeyFile), KeyFile(want));
    ExpectShowing(4, "２ＰのＢボタンの位置を( 3 )に変更しました。", "Ａボタン(4)かＢボタン(1)で戻る");
}

// The wait takes the lowest set bit. A direction is refused and leaves the bindings as they were,
// but the key file is still written, here with the defaults.
TEST_F(RemapPage, DirectionIsRefusedAndTheKeyFileIsStillWritten) {
    C_Menu& m = Open(1);
    WaitOn(1);
    EXPECT_EQ(TextAt(20, 380), "１Ｐ");
    EXPECT_TRUE(DrewShadowed("１Ｐ", 20, 380, Colour(127, 95, 95), Colour(255, 191, 191)));
    ASSERT_FALSE(game.Exists(kKeyFile));
    PadPress(1, PadButton(12));  // button 13 and up: not seen by the wait
    EXPECT_EQ(m.cursor, 11);
    PadPress(1, PAD_DOWN | PadButton(1));  // down and button 2 at once: the lowest bit counts
    EXPECT_EQ(m.remapMask, PAD_DOWN);
    EXPECT_EQ(Bindings(), kDefaults);
    EXPECT_EQ(game.ReadFile(kKeyFile), KeyFile(kDefaults));
    ExpectShowing(1, "矢印ボタンに設定することはできません。", "Ａボタン(4)かＢボタン(1)で戻る");
    // A refusal draws nothing on the second message line.
    EXPECT_EQ(TextAt(20, 400), "");
    // A and B in one frame both play their sounds but step back only once, to cell 1.
    Press({kA, kB});  // both sounds, one step back
    EXPECT_EQ(m.cursor, 1);
    EXPECT_EQ(Plays(m.rensaSound->handle), 1);
    EXPECT_EQ(Plays(m.decisionSound->handle), 1);
}

// PadButton(3) is 1P A's default button. While it stays held after confirming, even a new button
// pressed alongside it is ignored, and only a press after a released frame sets the binding.
TEST_F(RemapPage, TheConfirmingButtonHeldIntoTheWaitIsNotTheNewOne) {
    C_Menu& m = Open(1);
    Frame();
    Frame({}, {PadButton(3)});  // the pad's A confirms the cell
    ASSERT_EQ(m.cursor, 10);
    for (int i = 0; i < 5; ++i) Frame({}, {PadButton(3)});
    Frame({}, {PadButton(3) | PadButton(4)});  // another button while A is still held
    EXPECT_EQ(m.cursor, 10);
    Frame({}, {0});
    Frame({}, {PadButton(5)});
    EXPECT_EQ(m.cursor, 20);
    EXPECT_EQ(m.remapMask, PadButton(5));
    EXPECT_EQ(loop->input.bindings[BUTTON_A].pad1Mask, PadButton(5));
    // Binding 9 held PadButton(5) by default, so it takes A's old PadButton(3).
    EXPECT_EQ(loop->input.bindings[9].pad1Mask, PadButton(3));  // the spare that held button 6
}

// With two pads the cells form two rows of three, 0 to 2 and 3 to 5: left and right wrap within a
// row, and up and down swap rows (2 to 5, 4 to 1). One pad keeps only the first row, so a
// second-player cell leads back. No pad leaves only A or B to go back.
TEST_F(RemapPage, NavigationByPadCount) {
    struct Case {
        const char* what;
        int pads, from, key, to;
        int page;  // where the press leads
        const char* sound;
    };
    const Case cases[] = {
        {"left wraps in the first row", 2, 0, kLeft, 2, MENU_PAGE_REMAP, "move"},
        {"left", 2, 1, kLeft, 0, MENU_PAGE_REMAP, "move"},
        {"left wraps in the second row", 2, 3, kLeft, 5, MENU_PAGE_REMAP, "move"},
        {"right wraps", 2, 5, kRight, 3, MENU_PAGE_REMAP, "move"},
        {"right", 2, 4, kRight, 5, MENU_PAGE_REMAP, "move"},
        {"down to the second row", 2, 1, kDown, 4, MENU_PAGE_REMAP, "move"},
        {"down back to the first", 2, 4, kDown, 1, MENU_PAGE_REMAP, "move"},
        {"up does the same", 2, 2, kUp, 5, MENU_PAGE_REMAP, "move"},
        {"A on a second-player cell waits", 2, 5, kA, 15, MENU_PAGE_REMAP, "rensa"},
        {"one pad: right", 1, 2, kRight, 0, MENU_PAGE_REMAP, "move"},
        {"one pad: no second row", 1, 1, kDown, 1, MENU_PAGE_REMAP, ""},
        {"one pad: up neither", 1, 0, kUp, 0, MENU_PAGE_REMAP, ""},
        {"one pad: A on a first-player cell waits", 1, 2, kA, 12, MENU_PAGE_REMAP, "rensa"},
        {"one pad: a second-player cell goes back", 1, 3, kA, 1, MENU_PAGE_OPTIONS, "rensa"},
        {"no pad: left does nothing", 0, 0, kLeft, 0, MENU_PAGE_REMAP, ""},
        {"no pad: right does nothing", 0, 0, kRight, 0, MENU_PAGE_REMAP, ""},
        {"no pad: A goes back", 0, 0, kA, 1, MENU_PAGE_OPTIONS, "rensa"},
        {"B goes back", 2, 4, kB, 1, MENU_PAGE_OPTIONS, "decision"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C_Menu& m = Open(c.pads);
        m.cursor = c.from;
        // eraseState is set to 4 so that a return to the options page can be seen resetting it to
        // -1.
        m.eraseState = 4;
        Press({c.key});
        EXPECT_EQ(m.page, c.page);
        EXPECT_EQ(m.cursor, c.to);
        const std::string sound = c.sound;
        EXPECT_EQ(Plays(m.moveSound->handle), sound == "move" ? 1 : 0);
        EXPECT_EQ(Plays(m.rensaSound->handle), sound == "rensa" ? 1 : 0);
        EXPECT_EQ(Plays(m.decisionSound->handle), sound == "decision" ? 1 : 0);
        if (c.page == MENU_PAGE_OPTIONS) {
            EXPECT_EQ(m.eraseState, -1);
            EXPECT_EQ(loop->fade.brightness, 255) << "no fade either way";
            // Back on the options page, the button item is drawn indented, so the cursor is on it
            // there.
            EXPECT_EQ(DrawnAt(30, 70), std::vector<int>{m.menuButton->handle});
        }
        // Held on, a direction moves no further: only presses count here.
        const int now = m.cursor;
        // After 15 more held frames a direction must not have moved the cursor past where the
        // first press left it.
        for (int i = 0; i < 15; ++i) Frame({c.key});
        if (c.page == MENU_PAGE_REMAP && c.key != kA) {
            EXPECT_EQ(m.cursor, now);
        }
        // The loop is torn down so the next case's Open builds a fresh menu.
        loop.reset();
    }
}

TEST_F(RemapPage, LooksLikeTheOptionsPageWithTheButtonItemIndented) {
    C_Menu& m = Open(2);
    // These values make the options column visible: fullscreen is lit, and music choice 16 is
    // drawn as the digits 9 and 9.
    optionData.fullscreen = 1;
    gameState.bgmChoice = 16;
    m.cursor = 4;
    Frame();
    const int items[6] = {m.menuSize->handle,      m.menuButton->handle, m.menuFrame->handle,
                          m.menuSoundTest->handle, m.menuDelete->handle, m.menuBackY->handle};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(DrawnAt(row == 1 ? 30 : 10, 12 + 58 * row), std::vector<int>{items[row]});
    EXPECT_EQ(DrawnAt(0, 360), std::vector<int>{m.textBoard->handle});
    const unsigned grey = Colour(127, 127, 127), white = Colour(255, 255, 255);
    const unsigned darkYellow = Colour(127, 127, 0), yellow = Colour(255, 255, 0);
    EXPECT_TRUE(DrewShadowed("フルスクリーン", 330, 22, darkYellow, yellow));
    EXPECT_TRUE(DrewShadowed("ウィンドウ", 500, 22, grey, white));
    EXPECT_TRUE(DrewShadowed("表示する", 330, 138, darkYellow, yellow));
    EXPECT_EQ(DrawnAt(430, 194), std::vector<int>{m.digitImages[9]});
    EXPECT_EQ(DrawnAt(446, 194), std::vector<int>{m.digitImages[9]});

    struct Cell {
        const char* text;
        int x, y;
        bool lit;
    };
    // The 1P cells are on y 400 and the 2P cells on y 420. Cursor 4 lights 2P B, and every other
    // cell is grey and white.
    const Cell cells[] = {
        {"Ａ(4)", 100, 400, false}, {"Ｂ(1)", 240, 400, false}, {"スタート(10)", 380, 400, false},
        {"Ａ(4)", 100, 420, false}, {"Ｂ(1)", 240, 420, true},  {"スタート(10)", 380, 420, false},
    };
    for (const Cell& c : cells)
        EXPECT_TRUE(DrewShadowed(c.text, c.x, c.y, c.lit ? darkYellow : grey, c.lit ? yellow : white)) << c.text;
    EXPECT_EQ(TextAt(20, 380), "変更するボタンを選んでＡボタンを押してください。");
    EXPECT_EQ(TextAt(20, 400), "１Ｐ：");
    EXPECT_EQ(TextAt(20, 420), "２Ｐ：");
    EXPECT_EQ(TextAt(20, 440), "Ｂボタンで戻る");

    loop.reset();
    // With one pad, the 2P row and its label are not drawn, and cell 0 is lit because Open leaves
    // the cursor at 0.
    Open(1);
    EXPECT_EQ(TextAt(20, 400), "１Ｐ：");
    EXPECT_EQ(TextAt(20, 420), "");
    EXPECT_EQ(TextAt(100, 420), "");
    EXPECT_TRUE(DrewShadowed("Ａ(4)", 100, 400, darkYellow, yellow));

    loop.reset();
    // With no pad, only the message on y 380 and the back line, moved up to y 400, are drawn.
    Open(0);
    EXPECT_EQ(TextAt(20, 380), "ボタン設定はゲームパッドがある場合のみ行えます。");
    EXPECT_EQ(TextAt(20, 400), "Ｂボタンで戻る");
    EXPECT_EQ(TextAt(100, 400), "");
}

TEST_F(RemapPage, AMaskOfZeroShowsNoButton) {
    Table edited = kDefaults;
    edited[BUTTON_A].pad1 = 0;  // only a hand-edited file holds this
    edited[BUTTON_START].pad2 = 0;
    // The file is written before Open, so StartMenu loads it, and then Open deletes it.
    game.WriteFile(kKeyFile, KeyFile(edited));
    C_Menu& m = Open(2);
    ASSERT_EQ(Bindings(), edited);
    Frame();
    // A mask of 0 is shown as "－" in the cell's button number.
    EXPECT_TRUE(DrewShadowed("Ａ(－)", 100, 400, Colour(127, 127, 0), Colour(255, 255, 0)));
    EXPECT_EQ(TextAt(380, 420), "スタート(－)");
    // A button taken from an action without one leaves it without one.
    WaitOn(1);
    // 1P B takes PadButton(3) from row 7. A's mask of 0 does not match, so A keeps no button, and
    // row 7 gets B's old PadButton(0).
    PadPress(1, PadButton(3));
    Table want = edited;
    want[BUTTON_B].pad1 = PadButton(3);
    want[7].pad1 = PadButton(0);
    EXPECT_EQ(Bindings(), want);
    // The back line shows "－" for A's button because A has none.
    ExpectShowing(1, "１ＰのＢボタンの位置を( 4 )に変更しました。", "Ａボタン(－)かＢボタン(4)で戻る");
    EXPECT_EQ(m.remapMask, PadButton(3));
}

TEST_F(RemapPage, ACursorOutsideItsBandsStartsAgainOnTheFirstCell) {
    C_Menu& m = Open(2);
    // 6 is past the last cell, 19 and 37 fall outside the wait band (10 to 15) and the result band
    // (20 to 25), and -4 is below 0. Each one resets the cursor to cell 0 within a single frame.
    for (int bad : {6, 19, 37, -4}) {
        SCOPED_TRACE(bad);
        m.cursor = bad;
        Frame();
        EXPECT_EQ(m.cursor, 0);
        EXPECT_EQ(TextAt(20, 380), "変更するボタンを選んでＡボタンを押してください。");
    }
}

}  // namespace
