// The options page: screen mode and frame-rate display at once, the music
// test, the staged erase of every record, and the option file on leaving.
#include <cstdio>
#include <cstring>

#include "tests/menu/MenuFixture.h"

namespace {

using namespace menu;

// Paths the tests read back; the option file must not exist until a save writes it.
const char kOptionFile[] = "SaveData/OptionData.dat";
const char kHiScoreFile[] = "SaveData/HiScore.dat";

// Options rows top to bottom; each row's item is drawn at y 12 + 58 * row, so the button row sits
// at 70.
enum { ROW_SIZE = 0, ROW_BUTTON = 1, ROW_FRAME = 2, ROW_MUSIC = 3, ROW_DELETE = 4, ROW_BACK = 5 };

// Expected option file text: fullscreen, showFps, level and OptionCheck(level) joined by single
// spaces, then a trailing space and CRLF.
std::string OptionLine(int fullscreen, int showFps, int level) {
    return std::to_string(fullscreen) + " " + std::to_string(showFps) + " " + std::to_string(level) + " " +
           std::to_string(OptionCheck(level)) + " \r\n";
}

class OptionsPage : public MenuPageTest {
protected:
    void SetUp() override {
        MenuPageTest::SetUp();
        // Custom slots 1 and 4 hold tracks; 2, 3 and 5 are empty.
        WriteBgmConfig({1000, -1, -1, 2000, -1});
    }
    // Starts a fresh menu and returns the options page's C_Menu, which tests keep and inspect
    // across frames.
    C_Menu& Open() {
        StartMenu();
        return OpenPage(MENU_PAGE_OPTIONS);
    }
    // A fresh press: a released frame, then the key.
    void Press(int key) {
        // Assertions after Press read the key's frame, as it is the last one run.
        Frame();
        Frame({key});
    }
    // The argument of each ChangeWindowMode call in log order; in the cases below full screen logs
    // 0 and window 1.
    static std::vector<int> WindowModeCalls() {
        std::vector<int> v;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "ChangeWindowMode") v.push_back(e.a);
        return v;
    }
    static bool Playing(const std::shared_ptr<C_Sound>& s) { return IsSoundHandlePlaying(s->handle) == 1; }
    // Whether the last frame stopped every one of the sixteen tracks.
    static bool StoppedAll(const C_Menu& m) {
        for (const auto& track : m.music)
            if (Ops("StopSoundHandle", track->handle) == 0) return false;
        return true;
    }
    // The panel's lines of the last frame from y 380 down, in drawing order,
    // without their shadows.
    static std::vector<std::string> Panel() {
        std::vector<std::string> v;
        for (const Drawn& d : TextsWithColour())
            if (d.y >= 380 && d.y % 20 == 0) v.push_back(d.text);
        return v;
    }
    void WriteOldHiScoreFile() {
        // A default record with one marked score, so the file differs from both the filled and the
        // reset record.
        HiScoreRecord old{};
        old.endlessScore[0] = 777;
        game.WriteFile(kHiScoreFile, std::string(reinterpret_cast<const char*>(&old), sizeof old));
    }
    static void FillRecords() {
        for (int i = 0; i < kRankRows; ++i) {
            // Every rank row gets non-zero values, scores differing per row, so any value the
            // erase misses would show.
            hiScoreRecord.endlessScore[i] = hiScoreRecord.scoreAttackScore[i] = 1000 - i;
            hiScoreRecord.survivalScore[i] = hiScoreRecord.endlessFrames[i] = 500 + i;
            hiScoreRecord.scoreAttackChain[i] = hiScoreRecord.survivalWins[i] = 3;
            for (auto& table : hiScoreRecord.names) std::memcpy(table[i], "PLAYER    ", kNameBytes);
        }
        // A non-zero lastRank shows whether the erase keeps it; the erase tests expect it kept.
        hiScoreRecord.lastRank = 4;
    }
    // The reset record as the file holds it: zero keys, every name "NO-NAME   ".
    static std::string ResetFileBytes(int lastRank) {
        // 240 zero bytes for the keys, 30 names of kNameBytes bytes cut from "NO-NAME   \0", two
        // zero bytes, then lastRank low byte first: 4 gives 04 00 00 00.
        std::string bytes(240, '\0');
        for (int n = 0; n < 30; ++n) bytes += std::string("NO-NAME   \0", kNameBytes);
        bytes += std::string(2, '\0');
        for (int i = 0; i < 4; ++i) bytes += char((lastRank >> (8 * i)) & 0xFF);
        return bytes;
    }
};

// Cases run in order on one menu, each from the state the previous left, beginning at window with
// the frame rate shown; choosing what is already set calls nothing and plays nothing.
TEST_F(OptionsPage, ScreenModeAndFrameRateSwitchAtOnceAndOnlyOnce) {
    C_Menu& m = Open();
    const unsigned grey = Colour(127, 127, 127), white = Colour(255, 255, 255);
    const unsigned darkYellow = Colour(127, 127, 0), yellow = Colour(255, 255, 0);
    const int rensa = m.rensaSound->handle;
    struct Case {
        const char* what;
        int row, key;
        OptionData after;
        std::vector<int> windowModeCalls;
        bool sound;
    };
    const Case cases[] = {
        {"left: full screen", ROW_SIZE, kLeft, {1, 1, 10}, {0}, true},
        {"left again: already", ROW_SIZE, kLeft, {1, 1, 10}, {}, false},
        {"right: window", ROW_SIZE, kRight, {0, 1, 10}, {1}, true},
        {"right again: already", ROW_SIZE, kRight, {0, 1, 10}, {}, false},
        {"left on the frame row: already shown", ROW_FRAME, kLeft, {0, 1, 10}, {}, false},
        {"right: frame rate hidden", ROW_FRAME, kRight, {0, 0, 10}, {}, true},
        {"right again: already", ROW_FRAME, kRight, {0, 0, 10}, {}, false},
        {"left: shown again", ROW_FRAME, kLeft, {0, 1, 10}, {}, true},
        {"left on the button row", ROW_BUTTON, kLeft, {0, 1, 10}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.cursor = c.row;
        Press(c.key);
        EXPECT_EQ(optionData.fullscreen, c.after.fullscreen);
        EXPECT_EQ(optionData.showFps, c.after.showFps);
        EXPECT_EQ(WindowModeCalls(), c.windowModeCalls);
        EXPECT_EQ(Plays(rensa), c.sound ? 1 : 0);
        // The overlay follows on the same frame; the highlight shows the choice.
        EXPECT_EQ(OverlayTexts(), c.after.showFps == 1 ? 2 : 0);
        const bool full = c.after.fullscreen == 1, fps = c.after.showFps == 1;
        // The chosen side is dark yellow over yellow, the other grey over white; left choices at x
        // 330, right at 500, each at its item's y plus 10: 22 for row 0, 138 for row 2.
        EXPECT_TRUE(DrewShadowed("フルスクリーン", 330, 22, full ? darkYellow : grey, full ? yellow : white));
        EXPECT_TRUE(DrewShadowed("ウィンドウ", 500, 22, full ? grey : darkYellow, full ? white : yellow));
        EXPECT_TRUE(DrewShadowed("表示する", 330, 138, fps ? darkYellow : grey, fps ? yellow : white));
        EXPECT_TRUE(DrewShadowed("表示しない", 500, 138, fps ? grey : darkYellow, fps ? white : yellow));
    }
    // Held, a switch acts once: the repeat frames find the choice made.
    m.cursor = ROW_SIZE;
    // The previous case already held left, so all these frames are repeats; the switch to full
    // screen still happens once.
    int calls = 0;
    for (int i = 0; i < 30; ++i) {
        Frame({kLeft});
        calls += int(WindowModeCalls().size());
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(game.Exists(kOptionFile)) << "switches are saved when the page is left";
}

TEST_F(OptionsPage, ItemsPanelAndDescriptionsOfEachRow) {
    C_Menu& m = Open();
    const int items[6] = {m.menuSize->handle,      m.menuButton->handle, m.menuFrame->handle,
                          m.menuSoundTest->handle, m.menuDelete->handle, m.menuBackY->handle};
    struct Case {
        int row;
        std::vector<std::string> panel;
    };
    const Case cases[] = {
        {ROW_SIZE, {"ゲーム画面をフルスクリーンにするか、ウィンドウにするかを設定", "します。"}},
        {ROW_BUTTON, {"ゲームパッドのボタン位置を変更します。"}},
        {ROW_FRAME, {"画面左下に１秒間あたりのフレーム数（ＦＰＳ）を表示するかどう", "かの設定をします。"}},
        {ROW_MUSIC, {"ゲーム中に流れるＢＧＭがきけます。", "ＢＧＭナンバー 00：", "メニュー画面"}},
        {ROW_DELETE, {"全ての記録を消去します。", "消してしまうと復元は不可能なので注意。"}},
        {ROW_BACK, {"前の画面に戻ります。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        m.cursor = c.row;
        Frame();
        // Only the cursor row moves right to x 30; every row keeps y 12 + 58 * row.
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(DrawnAt(row == c.row ? 30 : 10, 12 + 58 * row), std::vector<int>{items[row]});
        EXPECT_EQ(DrawnAt(0, 360), std::vector<int>{m.textBoard->handle});
        // The music row's number label, at its item's y plus 10, is drawn whichever row is lit.
        EXPECT_TRUE(DrewShadowed("Ｎｏ．", 330, 196, Colour(127, 127, 127), Colour(255, 255, 255)));
        // Every panel line over its grey shadow; all shadows come first.
        std::vector<std::string> shadows, mains;
        // Texts are split by the grey shadow colour; both lists matching the panel means each line
        // is drawn once as shadow and once over it.
        for (const Drawn& d : TextsWithColour()) {
            if (d.y < 380) continue;
            (d.colour == Colour(127, 127, 127) ? shadows : mains).push_back(d.text);
        }
        EXPECT_EQ(mains, c.panel);
        EXPECT_EQ(shadows, c.panel);
        EXPECT_EQ(TextAt(20, 380), c.panel[0]);
        if (c.panel.size() > 1) {
            EXPECT_EQ(TextAt(20, 400), c.panel[1]);
        }
        if (c.row == ROW_MUSIC) {
            // On the music row the track name sits beside the number line, at x 220.
            EXPECT_EQ(TextAt(220, 400), "メニュー画面");
        }
    }
}

TEST_F(OptionsPage, MusicChoiceStepsOverEmptySlotsAndWrapsOnlyOnAFreshPress) {
    C_Menu& m = Open();
    m.cursor = ROW_MUSIC;
    // Held right from 0: counts 1, 12, 15, ...; slots 12, 13 and 15 are empty.
    const std::vector<int> rightward = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16};
    std::vector<int> seen, counts;
    for (int count = 1; count <= 60; ++count) {
        const int before = gameState.bgmChoice;
        Frame({kRight});
        if (gameState.bgmChoice != before) {
            seen.push_back(gameState.bgmChoice);
            counts.push_back(count);
            // The move sound plays on exactly the frames where the choice changes.
            EXPECT_EQ(Plays(m.moveSound->handle), 1);
        } else {
            EXPECT_EQ(Plays(m.moveSound->handle), 0);
        }
    }
    EXPECT_EQ(seen, rightward);
    // The first step comes at count 1, the repeat at 12, then every third frame; once 16 is
    // reached at count 45 the held key moves nothing more.
    EXPECT_EQ(counts, (std::vector<int>{1, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45}));
    // A fresh right at 16 wraps to 0 and a fresh left at 0 wraps to 16.
    Press(kRight);
    EXPECT_EQ(gameState.bgmChoice, 0);
    Press(kLeft);
    EXPECT_EQ(gameState.bgmChoice, 16);
    seen.clear();
    for (int i = 0; i < 60; ++i) {
        const int before = gameState.bgmChoice;
        Frame({kLeft});
        if (gameState.bgmChoice != before) seen.push_back(gameState.bgmChoice);
    }
    // Held left from 16 skips 15, 13 and 12 the same way and stops at 0.
    EXPECT_EQ(seen, (std::vector<int>{14, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    struct Shown {
        int choice;
        const char* number;
        const char* name;
        int tens, units;
    };
    // Choice 16 is shown as number 99 with digits 9 and 9; the others show the choice in two
    // digits.
    const Shown shown[] = {
        // clang-format off
        {0, "ＢＧＭナンバー 00：", "メニュー画面", 0, 0},
        {4, "ＢＧＭナンバー 04：", "トラ・べるのテーマ", 0, 4},
        {10, "ＢＧＭナンバー 10：", "タツマキ兄弟テーマ", 1, 0},
        {14, "ＢＧＭナンバー 14：", "俺ＢＧＭその４", 1, 4},
        {16, "ＢＧＭナンバー 99：", "キャラ選択", 9, 9},
        // clang-format on
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.choice);
        gameState.bgmChoice = s.choice;
        Frame();
        EXPECT_EQ(TextAt(20, 400), s.number);
        EXPECT_EQ(TextAt(220, 400), s.name);
        // The tens digit image is at x 430, units at 446, both at y 194, indexed by digit.
        EXPECT_EQ(DrawnAt(430, 194), std::vector<int>{m.digitImages[s.tens]});
        EXPECT_EQ(DrawnAt(446, 194), std::vector<int>{m.digitImages[s.units]});
    }
}

TEST_F(OptionsPage, MusicTestStopsEveryTrackAndPlaysTheChoiceLooped) {
    // A file that is not a sound, written before the menu loads; the choice-5 case below expects
    // only the confirm sound.
    game.WriteFile("Material/Snd/BGM/mainbgm_05.ogg", "not a sound");
    C_Menu& m = Open();
    m.cursor = ROW_MUSIC;
    ASSERT_TRUE(Playing(m.menuMusic));
    const int rensa = m.rensaSound->handle;

    // 0 while the menu music plays: tracks stopped, the menu music left alone.
    Press(kA);
    EXPECT_TRUE(StoppedAll(m));
    EXPECT_EQ(Ops("StopSoundHandle", m.menuMusic->handle), 0);
    EXPECT_EQ(Plays(m.menuMusic->handle), 0);
    EXPECT_EQ(Plays(rensa), 1);

    struct Case {
        int choice;
        int entry;  // -1: the menu music keeps playing
    };
    // The track entry is the choice minus one; choice 1 comes twice to show a second A stops and
    // restarts the same track.
    for (const Case& c : {Case{1, 0}, Case{1, 0}, Case{8, 7}, Case{11, 10}, Case{16, 15}, Case{5, -1}}) {
        SCOPED_TRACE(c.choice);
        gameState.bgmChoice = c.choice;
        Press(kA);
        EXPECT_TRUE(StoppedAll(m));
        EXPECT_EQ(Plays(rensa), 1);
        if (c.entry < 0) {
            EXPECT_EQ(Count("PlaySoundHandle"), 1);  // the confirm sound only
            continue;
        }
        const auto& track = m.music[c.entry];
        // The menu music is stopped on each choice that starts a track.
        EXPECT_EQ(Ops("StopSoundHandle", m.menuMusic->handle), 1);
        ASSERT_EQ(Plays(track->handle), 1);  // a second A restarts it
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "PlaySoundHandle" && e.handle == track->handle) {
                EXPECT_EQ(e.a, 3);  // looped
            }
        EXPECT_TRUE(Playing(track));
        EXPECT_FALSE(Playing(m.menuMusic));
    }
    // The unloaded track plays nothing; the one before it was stopped all the same.
    EXPECT_FALSE(Playing(m.music[15]));
    EXPECT_FALSE(Playing(m.menuMusic));

    gameState.bgmChoice = 16;
    // Choosing 16 then 0 shows 0 restarting the menu music once and leaving the last track
    // stopped.
    Press(kA);
    gameState.bgmChoice = 0;
    Press(kA);
    EXPECT_EQ(Plays(m.menuMusic->handle), 1);
    EXPECT_TRUE(Playing(m.menuMusic));
    EXPECT_FALSE(Playing(m.music[15]));
}

// Both ways out save at once: leaving set, goBack not, cursor on the back row, decision sound, and
// the option file written that frame with this test's switches and level 10.
TEST_F(OptionsPage, LeavingSavesAtOnceAndTheTopPageGetsTheMenuMusicBack) {
    struct Case {
        const char* what;
        int row, key;
        bool testTrack;  // a test track plays when the page is left
    };
    for (const Case& c :
         {Case{"A on the back row", ROW_BACK, kA, true}, Case{"B on the music row", ROW_MUSIC, kB, false}}) {
        SCOPED_TRACE(c.what);
        C_Menu& m = Open();
        gameState.abilitiesOn = false;
        m.cursor = ROW_SIZE;
        Press(kLeft);  // full screen
        m.cursor = ROW_FRAME;
        Press(kRight);  // no frame rate
        m.cursor = ROW_MUSIC;
        Press(kRight);
        // Only the A case starts a test track, choice 1 from the right press above.
        if (c.testTrack) Press(kA);
        EXPECT_EQ(Playing(m.music[0]), c.testTrack);
        m.cursor = c.row;
        Press(c.key);
        EXPECT_TRUE(m.leaving);
        EXPECT_FALSE(m.goBack);
        EXPECT_EQ(m.cursor, ROW_BACK);
        EXPECT_EQ(Plays(m.decisionSound->handle), 1);
        EXPECT_EQ(game.ReadFile(kOptionFile), OptionLine(1, 0, 10)) << "written on the frame it is left";
        // The fade-out takes 50 more frames on the options page; the 51st shows the top page.
        Frames(50);
        EXPECT_EQ(m.page, MENU_PAGE_OPTIONS);
        Frame();
        EXPECT_EQ(m.page, MENU_PAGE_TOP);
        EXPECT_EQ(m.cursor, 0);
        EXPECT_FALSE(m.leaving);
        EXPECT_TRUE(gameState.abilitiesOn);
        EXPECT_EQ(gameState.bgmChoice, 1) << "the choice stays for the rules page";
        // The top page stops the tracks and restarts the menu music only if a test track played;
        // otherwise the menu music, never stopped, plays on.
        EXPECT_EQ(Plays(m.menuMusic->handle), c.testTrack ? 1 : 0);
        EXPECT_EQ(StoppedAll(m), c.testTrack);
        EXPECT_TRUE(Playing(m.menuMusic));
        EXPECT_FALSE(Playing(m.music[0]));
        // Each case removes the option file and drops the loop, so the next Open starts a new menu
        // and the file check cannot be met by the earlier save.
        std::remove(kOptionFile);
        loop.reset();
    }
}

// eraseState goes from -1 idle to 4 asking, then 10 once lit, rising by one each frame to 120,
// where it waits for A or B; the explosion and erase come at 60.
TEST_F(OptionsPage, EraseTimelineFrameByFrame) {
    FillRecords();
    C_Menu& m = Open();
    m.cursor = ROW_DELETE;
    const int rensa = m.rensaSound->handle, decision = m.decisionSound->handle;
    const int explosion = m.explosionSound->handle;
    const unsigned rose = Colour(127, 95, 95), pink = Colour(255, 191, 191);
    const std::vector<std::string> asking = {"本当に消してもいいですか！？", "跡形もなく、消してしまうぞ～？",
                                             "Ａボタン：消す　Ｂボタン：やっぱりやめる"};

    Press(kA);
    EXPECT_EQ(m.eraseState, 4);
    EXPECT_EQ(Plays(rensa), 1);
    EXPECT_EQ(Panel(), asking);
    // The three question lines, rose over pink, at y 380, 400 and 440.
    EXPECT_TRUE(DrewShadowed(asking[0], 20, 380, rose, pink));
    EXPECT_TRUE(DrewShadowed(asking[1], 20, 400, rose, pink));
    EXPECT_TRUE(DrewShadowed(asking[2], 20, 440, rose, pink));
    Press(kB);  // cancels, stays on the page
    EXPECT_EQ(m.eraseState, -1);
    EXPECT_FALSE(m.leaving);
    EXPECT_EQ(Plays(decision), 1);
    Press(kA);
    Press(kUp);  // the cursor is held while asking
    EXPECT_EQ(m.cursor, ROW_DELETE);
    Press(kA);  // lit
    EXPECT_EQ(m.eraseState, 10);
    EXPECT_EQ(Plays(rensa), 1);

    // The fuse as the player sees it: nine links below 15, one fewer every 5
    // frames down to "●～*" from 50 and "●*" from 55 to 59.
    auto fuse = [](int state) {
        if (state >= 60) return std::string("≪どか～ん≫");
        std::string s = "●";
        const int links = state < 55 ? 9 - (state - 10) / 5 : 0;
        for (int i = 0; i < links; ++i) s += "～";
        return s + "*";
    };
    EXPECT_EQ(fuse(10), "●～～～～～～～～～*");
    EXPECT_EQ(fuse(50), "●～*");
    EXPECT_EQ(Panel(), std::vector<std::string>{fuse(10)});

    const int keys[] = {kA, kB, kUp, kDown, kLeft};
    // Frames 1 to 110 after lighting take eraseState from 11 to 120.
    for (int after = 1; after <= 110; ++after) {
        SCOPED_TRACE("frame " + std::to_string(after) + " after the second A");
        // Presses and releases all along: nothing moves while the fuse burns.
        if (after % 2) Frame({keys[(after / 2) % 5]});
        else Frame();
        const int state = 10 + after;
        ASSERT_EQ(m.eraseState, state);
        EXPECT_EQ(m.cursor, ROW_DELETE);
        EXPECT_FALSE(m.leaving);
        // The explosion plays only at 60, and no other sound plays in any of these frames,
        // whatever key is pressed.
        EXPECT_EQ(Plays(explosion), state == 60 ? 1 : 0);
        EXPECT_EQ(Count("PlaySoundHandle"), state == 60 ? 1 : 0);
        if (state < 120) {
            EXPECT_EQ(Panel(), std::vector<std::string>{fuse(state)});
            EXPECT_TRUE(DrewShadowed(fuse(state), 20, 380, rose, pink));
        }
        // One frame before the explosion nothing is erased and nothing is saved.
        if (state == 59) {
            EXPECT_EQ(hiScoreRecord.endlessScore[0], 1000);
            EXPECT_FALSE(game.Exists(kOptionFile));
        }
        if (state == 60) {
            // Erased in memory, the option file written with level 9; the
            // high-score file waits for the next save.
            for (int i = 0; i < kRankRows; ++i) {
                EXPECT_EQ(hiScoreRecord.endlessScore[i] | hiScoreRecord.scoreAttackScore[i] |
                              hiScoreRecord.survivalScore[i] | hiScoreRecord.endlessFrames[i] |
                              hiScoreRecord.scoreAttackChain[i] | hiScoreRecord.survivalWins[i],
                          0);
                for (const auto& table : hiScoreRecord.names) EXPECT_STREQ(table[i], "NO-NAME   ");
            }
            EXPECT_EQ(hiScoreRecord.lastRank, 4);
            // maxComLevel drops to 9 and the option file is rewritten with it and the unchanged
            // screen and frame-rate switches.
            EXPECT_EQ(optionData.maxComLevel, 9);
            EXPECT_EQ(game.ReadFile(kOptionFile), OptionLine(0, 1, 9));
            EXPECT_FALSE(game.Exists(kHiScoreFile));
        }
    }
    // The state stays at 120 while no key is pressed; the done lines are at y 380 and 440.
    Frame();
    EXPECT_EQ(m.eraseState, 120);
    EXPECT_EQ(Panel(), (std::vector<std::string>{"跡形もなく、消しました。", "ＡボタンかＢボタンでもどる"}));
    EXPECT_EQ(TextAt(20, 380), "跡形もなく、消しました。");
    EXPECT_EQ(TextAt(20, 440), "ＡボタンかＢボタンでもどる");
    // The A follows a released frame, so it is fresh; it closes the message with rensa and keeps
    // the page.
    Frame({kA});
    EXPECT_EQ(m.eraseState, -1);
    EXPECT_EQ(Plays(rensa), 1);
    EXPECT_FALSE(m.leaving);
}

// B closes the question or the done message with the decision sound, A closes the done message
// with rensa; only a B with nothing showing leaves the page.
TEST_F(OptionsPage, QuestionAndDoneMessageCloseWithoutLeaving) {
    C_Menu& m = Open();
    m.cursor = ROW_DELETE;
    struct Case {
        int state, key;
        int sound;  // 0 rensa, 1 decision
    };
    for (const Case& c : {Case{4, kB, 1}, Case{120, kB, 1}, Case{120, kA, 0}}) {
        SCOPED_TRACE(std::to_string(c.state) + (c.key == kA ? " A" : " B"));
        m.eraseState = c.state;
        Press(c.key);
        EXPECT_EQ(m.eraseState, -1);
        EXPECT_FALSE(m.leaving);
        EXPECT_EQ(Plays((c.sound ? m.decisionSound : m.rensaSound)->handle), 1);
        EXPECT_EQ(m.page, MENU_PAGE_OPTIONS);
    }
    Press(kB);
    EXPECT_TRUE(m.leaving);
}

TEST_F(OptionsPage, ErasedRecordsReachTheHighScoreFileAtTheExitSave) {
    // The reset bytes reach the file at exit whether or not the file was unreadable at start.
    for (bool unreadableAtStart : {false, true}) {
        SCOPED_TRACE(unreadableAtStart ? "file unreadable at start" : "file read at start");
        WriteOldHiScoreFile();
        const std::string old = game.ReadFile(kHiScoreFile);
        FillRecords();
        hiScoreFileStatus = HiScoreFileStatus{};
        hiScoreFileStatus.unreadable = unreadableAtStart;
        C_Menu& m = Open();
        m.cursor = ROW_DELETE;
        // Ask, light, then 110 frames reach the done message at 120.
        Press(kA);
        Press(kA);
        Frames(110);
        ASSERT_EQ(m.eraseState, 120);
        // The first B closes the done message, the second leaves the page.
        Press(kB);
        Press(kB);
        EXPECT_TRUE(m.leaving);
        EXPECT_EQ(game.ReadFile(kHiScoreFile), old) << "only the exit save writes it";
        kit_test::ClearKeys();
        // With only Esc held, RunFrame returns false and the loop ends.
        kit_test::SetKey(kEsc, true);
        EXPECT_FALSE(loop->RunFrame());
        loop.reset();
        SaveHiScore(hiScoreRecord);  // as the program does when its loop has ended
        EXPECT_EQ(game.ReadFile(kHiScoreFile), ResetFileBytes(4));
    }
}

// Held down from row 0 steps to row 5 and stops; a fresh press wraps both ways between 0 and 5.
TEST_F(OptionsPage, CursorWrapsOnAFreshPressAndStopsWhenHeld) {
    C_Menu& m = Open();
    std::vector<int> seen;
    for (int i = 0; i < 40; ++i) {
        const int before = m.cursor;
        Frame({kDown});
        if (m.cursor != before) seen.push_back(m.cursor);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    Press(kDown);
    EXPECT_EQ(m.cursor, 0);
    Press(kUp);
    EXPECT_EQ(m.cursor, 5);
    // Leaving keeps the back row lit through the fade-out.
    m.cursor = ROW_SIZE;
    Frame();
    // B and Up in one frame leave with the back row lit; no move sound plays, so the Up was
    // dropped.
    Frame({kB, kUp});
    EXPECT_TRUE(m.leaving);
    EXPECT_EQ(m.cursor, ROW_BACK);
    EXPECT_EQ(Plays(m.moveSound->handle), 0);
}

TEST_F(OptionsPage, ButtonRowOpensTheRemapPageAtOnceAndTheFrameEndsThere) {
    C_Menu& m = Open();
    m.cursor = ROW_BUTTON;
    // A mask bit set beforehand shows entering the remap page clears it.
    m.remapMask = PadButton(2);
    Frame();
    // B and a held direction in the same frame belong to the options page no more.
    Frame({kA, kB, kDown});
    EXPECT_EQ(m.page, MENU_PAGE_REMAP);
    EXPECT_EQ(m.cursor, 0);
    EXPECT_EQ(m.remapMask, 0);
    EXPECT_FALSE(m.leaving);
    EXPECT_EQ(Plays(m.rensaSound->handle), 1);
    EXPECT_EQ(Plays(m.decisionSound->handle), 0);
    // The button item, at row 1's y of 70, is highlighted on the remap page in the same frame.
    EXPECT_EQ(DrawnAt(30, 70), std::vector<int>{m.menuButton->handle});
    EXPECT_EQ(TextAt(20, 380), "ボタン設定はゲームパッドがある場合のみ行えます。");
    // Holding down for 60 frames keeps brightness at 255, so no fade starts and nothing saves the
    // option file.
    for (int i = 0; i < 60; ++i) {
        Frame({kDown});
        ASSERT_EQ(loop->fade.brightness, 255);
    }
    EXPECT_EQ(m.page, MENU_PAGE_REMAP);
    EXPECT_FALSE(game.Exists(kOptionFile));
}

TEST_F(OptionsPage, AMusicChoiceOutsideTheTableShowsNoTrackAndPlaysNothing) {
    C_Menu& m = Open();
    m.cursor = ROW_MUSIC;
    for (int choice : {17, 120, -3}) {
        SCOPED_TRACE(choice);
        gameState.bgmChoice = choice;
        Press(kA);
        // Tracks are still stopped and the confirm sound plays, but no track starts and the name
        // shows as question marks; only 17 gets two digits drawn.
        EXPECT_TRUE(StoppedAll(m));
        EXPECT_EQ(Count("PlaySoundHandle"), 1);  // the confirm sound only
        EXPECT_EQ(TextAt(220, 400), "？？？？");
        const size_t digits = DrawnAt(430, 194).size() + DrawnAt(446, 194).size();
        EXPECT_EQ(digits, choice >= 0 && choice <= 99 ? 2u : 0u);
    }
    EXPECT_TRUE(Playing(m.menuMusic));
}

}  // namespace
