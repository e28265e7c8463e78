// The title and its attract demo, driven through the real frame loop with
// scripted keys, pads and clock. Updates are counted from entering the title:
// update n is the n-th frame the title's Update runs in.
#include <algorithm>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "board/MusicTable.h"
#include "screens/C_Menu.h"
#include "screens/C_Title.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/BoardAssets.h"
#include "tools/genassets/AssetSet.h"

namespace {

using namespace play;

// Runs the title through PlayTest's frame loop. update counts title updates since StartTitle.
// keepAlive keeps both boards' hit points topped up so that the demo runs to its time limit,
// unless a test lets a board lose.
class Title : public PlayTest {
protected:
    int update = 0;
    bool keepAlive = true;  // no board loses unless a test makes it

    void SetUp() override {
        PlayTest::SetUp();
        kit_test::SetPadCount(1);
        // The title's music track, written as a short WAV under the name the title loads.
        game.WriteFile("Material/Snd/BGM/MainBgm_14.ogg", TinyWav());
        // Small pictures of their own colours: real handles, cheap to draw.
        const char* pictures[] = {"Material/CG/BG/BackTitle.png",           "Material/CG/Interface/T_Title.png",
                                  "Material/CG/Interface/T_PressStart.png", "Material/CG/BG/Back_Sogen.png",
                                  "Material/CG/BG/BackGround.png",          "Material/CG/InterFace/WatchBoard.png"};
        uint8_t shade = 40;
        // Shades 40, 70, 100 and so on up to 190 give each picture a colour of its own.
        for (const char* p : pictures) game.WriteSolidPng(p, 8, 8, shade, 255 - shade, 128), shade += 30;
    }

    C_Title& T() { return Scene<C_Title>(); }
    // Goes by the dynamic type of the loop's scene. That type stays C_Title after sceneId has
    // changed, until the next scene is built.
    bool OnTitle() const { return typeid(*loop->scene) == typeid(C_Title); }

    void StartTitle() {
        Start(SCENE_TITLE);
        // Counting starts here, so the first Step is update 1.
        update = 0;
    }
    // One update of the title (or of whatever scene follows it).
    void Step(std::initializer_list<int> keys = {}, std::vector<int> pads = {}) {
        Frame(keys, pads);
        ++update;
        // Topping up after every update keeps any board from running out during the long runs.
        // RightBoardLosesNext turns this off.
        if (keepAlive && OnTitle()) T().boardP1.hp = T().boardP2.hp = 10000;
    }
    void StepTo(int last) {
        while (update < last) Step();
    }
    // The right board loses in the coming update: no hit points, launcher idle.
    void RightBoardLosesNext() {
        // Stops Step from refilling hit points, so the zero set below survives into the next
        // update.
        keepAlive = false;
        C_Field& b = T().boardP2;
        b.hp = 0;
        // Launcher, fly height, board state and chain are set to these values so the loss is
        // judged in the next update. The left board keeps its hit points, so only the right board
        // loses.
        b.launcherState = 0;
        b.flyY = -26;
        b.boardState = 0;
        b.chain = 0;
        T().boardP1.hp = 10000;
    }

    // A demo was set up in the last update: both boards loaded their panels.
    static bool DemoSetUp() {
        // Each board loads FieldBack.png once when it is set up, so two such loads in the log mark
        // one demo set-up.
        int loads = 0;
        for (const kit::LogEntry& e : kit_test::Log())
            loads += e.op == "LoadGraphicFile" && e.text == "Material/CG/InterFace/FieldBack.png";
        return loads == 2;
    }
    static bool Stopped(int handle) {
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "StopSoundHandle" && e.handle == handle) return true;
        return false;
    }
    static bool Released(const C_Field& b) {
        // Checks index 1 of both block image arrays and the first face of each kind.
        return !b.blockImages[1] && !b.starBlockImages[1] && b.normalFaces[0] == -1 && b.loseFaces[0] == -1;
    }
    // Index in the digit strip drawn at (x, y) in the last frame, -1 for none.
    int DigitAt(int x, int y) {
        // Several handles may be drawn at one place, and the first one found in the digit strip
        // wins. A handle of -1 is skipped, so an unloaded strip entry cannot match an empty draw.
        for (int h : DrawnAt(x, y)) {
            const int* d = std::find(T().digits, T().digits + 10, h);
            if (h != -1 && d != T().digits + 10) return int(d - T().digits);
        }
        return -1;
    }
    // The timer panel as drawn in the last frame, like 01:59:9; '?' where no
    // digit of the strip was drawn.
    std::string TimerShown() {
        std::string s;
        // Minutes are at x 273 and 289, seconds at 315 and 331, and tenths at 357, all at y 6.
        // Each 0 marks a colon rather than a place, and prints ':', as in "01:59:9".
        for (int x : {273, 289, 0, 315, 331, 0, 357}) {
            const int d = x ? DigitAt(x, 6) : -2;
            s += d == -2 ? ':' : d == -1 ? '?' : char('0' + d);
        }
        return s;
    }
    bool SignShown() {
        const std::vector<int> at = DrawnAt(0, 360);
        // The sign counts as shown only if it is drawn exactly once at (0, 360).
        return std::count(at.begin(), at.end(), T().pressStart->handle) == 1;
    }
};

// Runs 9295 updates without input: idle, demo, idle again, and the next demo's set-up. Values are
// gathered for every update and checked against fixed marks afterwards.
TEST_F(Title, TimelineWithoutInput) {
    StartTitle();
    const int last = 9295;
    std::vector<int> brightness(last + 1), states(last + 1);
    std::vector<int> setups, counts, countEnds, musicPlays;
    bool releasedAtEnd = false;
    for (int u = 1; u <= last; ++u) {
        Step();
        brightness[size_t(u)] = loop->fade.brightness;
        states[size_t(u)] = T().state;
        if (DemoSetUp()) setups.push_back(u);
        if (Plays(T().countSound->handle)) counts.push_back(u);
        if (Plays(T().countEndSound->handle)) countEnds.push_back(u);
        if (Plays(T().music->handle)) musicPlays.push_back(u);
        if (u == 1000) {
            // At update 1000 the demo is counting down, and its timer still reads zero.
            EXPECT_EQ(TimerShown(), "00:00:0") << "countdown";
        }
        if (u == 1141) {
            // Play starts at 1141, 240 updates after the set-up at 901, which matches the
            // countdown of 240 set at set-up.
            EXPECT_EQ(T().frame, 1);
        }
        if (u == 8339) {
            // 8339 - 1140 = 7199 play frames. At 60 a second that is 119.98 seconds, which the
            // timer shows as 01:59:9.
            EXPECT_EQ(T().frame, 7199);
            EXPECT_EQ(TimerShown(), "01:59:9");
        }
        // The boards' images are released in the update in which the demo ends.
        if (u == 8395) releasedAtEnd = Released(T().boardP1) && Released(T().boardP2);
    }

    // The fade-in rises by 5 a step from update 1 and is full at 51 (5 x 51 = 255).
    for (int u = 1; u <= 51; ++u) EXPECT_EQ(brightness[size_t(u)], 5 * u) << u;
    for (int u = 51; u <= 849; ++u) ASSERT_EQ(brightness[size_t(u)], 255) << u;
    // Each fade-out starts 10 down at 245 and then falls by 5 a step; for example, 850 to 898
    // gives 245 - 48 x 5 = 5. State 5 runs from the demo's set-up through its countdown, state 1
    // from play frame 1, and state 0 is idle.
    struct At {
        int update, brightness, state;
    } marks[] = {
        {849, 255, 0}, {850, 245, 0},  {851, 240, 0},  {898, 5, 0},    {899, 0, 0},    {901, 0, 5},  {902, 5, 5},
        {952, 255, 5}, {1140, 255, 5}, {1141, 255, 1}, {8342, 255, 1}, {8343, 245, 1}, {8394, 0, 1}, {8395, 0, 0},
        {8396, 5, 0},  {8446, 255, 0}, {9243, 255, 0}, {9244, 245, 0}, {9294, 0, 0},   {9295, 0, 5},
    };
    for (const At& m : marks) {
        EXPECT_EQ(brightness[size_t(m.update)], m.brightness) << "update " << m.update;
        EXPECT_EQ(states[size_t(m.update)], m.state) << "update " << m.update;
    }
    // Demos are set up at 901 and again at 9295, after the first demo ends at 8395.
    EXPECT_EQ(setups, (std::vector<int>{901, 9295}));
    // The count ticks are 60 updates apart, and the end sound plays at 1141 as play begins. The
    // music plays only once, at update 1, and not again after the second idle starts.
    EXPECT_EQ(counts, (std::vector<int>{961, 1021, 1081}));
    EXPECT_EQ(countEnds, (std::vector<int>{1141}));
    EXPECT_EQ(musicPlays, (std::vector<int>{1}));
    EXPECT_TRUE(releasedAtEnd);
}

// The digit changes one update after each tick at 961, 1021 and 1081, and disappears at 1141 when
// play starts. The same digit stands over both boards, at x 103 and 520.
TEST_F(Title, CountdownDigitsStandOverBothBoards) {
    StartTitle();
    struct Case {
        int update, digit;
    } cases[] = {{961, -1}, {962, 3}, {1021, 3}, {1022, 2}, {1081, 2}, {1082, 1}, {1140, 1}, {1141, -1}};
    for (const Case& c : cases) {
        StepTo(c.update);
        EXPECT_EQ(DigitAt(103, 160), c.digit) << "update " << c.update;
        EXPECT_EQ(DigitAt(520, 160), c.digit) << "update " << c.update;
    }
}

TEST_F(Title, ALossEndsTheDemo232UpdatesLater) {
    StartTitle();
    // Play began at 1140, so 999 updates later the play frame is 999.
    StepTo(1140 + 999);
    ASSERT_EQ(T().state, C_Title::STATE_PLAYING);
    ASSERT_EQ(T().frame, 999);
    RightBoardLosesNext();
    // The losing update still counts as play frame 1000; after it, the frame stays at 1000.
    Step();
    const int lossAt = update;
    ASSERT_EQ(T().frame, 1000);
    ASSERT_EQ(T().state, C_Title::STATE_GAME_OVER);
    EXPECT_EQ(T().frameCount, C_Title::kGameOverFrame + 1);
    std::vector<int> brightness;
    // The loop is capped at 400 updates, so a demo that never returns to idle fails rather than
    // hangs.
    while (T().state != C_Title::STATE_IDLE && update < lossAt + 400) {
        Step();
        brightness.push_back(loop->fade.brightness);
        EXPECT_EQ(T().frame, 1000) << "the boards play no further";
    }
    // Counted from the loss: full brightness through loss + 179, the fade-out from loss + 180, and
    // idle at loss + 232.
    EXPECT_EQ(update - lossAt, 232);
    // Index i holds update loss + i + 1.
    ASSERT_GE(brightness.size(), 181u);
    EXPECT_EQ(brightness[178], 255) << "update loss + 179";
    EXPECT_EQ(brightness[179], 245) << "update loss + 180";
    EXPECT_TRUE(Released(T().boardP1) && Released(T().boardP2));
}

// The demo's boards and the game-wide record, as the menu will read it.
TEST_F(Title, DemoSetsUpTwoComBoardsFromOneSeed) {
    // These values differ from the demo's, so the checks below show that the demo sets its own.
    gameState.abilitiesOn = true;
    gameState.attackUnit = 120;
    gameState.blockPattern = 4;
    StartTitle();
    for (int demo = 0; demo < 2; ++demo) {
        SCOPED_TRACE(demo == 0 ? "set up by Init" : "set up at update 901");
        if (demo == 1) {
            // Moving the clock on gives the second demo a different seed from the first.
            kit_test::AdvanceClock(54321);  // a later demo draws its seed from a later clock
            StepTo(901);
            ASSERT_TRUE(DemoSetUp());
        }
        C_Title& t = T();
        const GameState& g = gameState;
        EXPECT_EQ(g.playMode, MODE_VS_COM);
        EXPECT_FALSE(g.abilitiesOn);
        EXPECT_EQ(g.attackUnit, 80);
        EXPECT_EQ(g.blockPattern, 1);
        EXPECT_EQ(g.characterP1, t.characterP1);
        EXPECT_EQ(g.characterP2, t.characterP2);
        EXPECT_EQ(g.playedCharacterP1, t.characterP1);
        EXPECT_EQ(g.playedCharacterP2, t.characterP2);
        EXPECT_TRUE(t.isComP1 && t.isComP2);
        EXPECT_GE(t.seed, 0);
        // The seed may not exceed the millisecond count at the time of the check.
        EXPECT_LE(t.seed, GetMillisecondCount());
        for (const C_Field* b : {&t.boardP1, &t.boardP2}) {
            EXPECT_EQ(b->comLevel, 9);
            EXPECT_TRUE(b->isCom && b->versus);
            EXPECT_EQ(b->starOffset, 0) << "no abilities";
        }
        EXPECT_EQ(t.boardP1.playerNo, 1);
        EXPECT_EQ(t.boardP2.playerNo, 2);
        EXPECT_EQ(t.countdown, 240);
        EXPECT_EQ(t.frame, 0);
        // One seed: the same stack, queue and star countdown on both sides.
        for (int c = 0; c < C_Field::kColumns; ++c)
            for (int r = 0; r < C_Field::kRows; ++r) ASSERT_EQ(t.boardP1.cells[c][r], t.boardP2.cells[c][r]);
        // The first five queue entries must match on both sides.
        EXPECT_TRUE(std::equal(t.boardP1.queue, t.boardP1.queue + 5, t.boardP2.queue));
        EXPECT_EQ(t.boardP1.starCountdown, t.boardP2.starCountdown);
        // Characters are the first two draws after seeding.
        const int c1 = t.characterP1, c2 = t.characterP2, seed = t.seed;
        // Reseeding the shared random source repeats the demo's first two draws.
        SeedRandom(seed);
        EXPECT_EQ(GetRandomUpTo(10), c1);
        EXPECT_EQ(GetRandomUpTo(10), c2);
        // And the stack is the one a board set up alone with that seed gets.
        C_Field alone;
        // A board set up alone with the demo's seed must end up with the same stack as the demo's
        // boards.
        alone.NewGame(0, 1, seed, true, true, 9, -99);
        for (int c = 0; c < C_Field::kColumns; ++c)
            for (int r = 0; r < C_Field::kRows; ++r) ASSERT_EQ(alone.cells[c][r], t.boardP1.cells[c][r]);
    }
}

// Every block image a demo board loads is of the first pattern.
TEST_F(Title, DemoBoardsUseTheFirstBlockPattern) {
    // Clearing first leaves only the loads made on entering the title in the log, including the
    // first demo's set-up.
    kit_test::ClearLog();
    StartTitle();
    int blocks = 0;
    for (const kit::LogEntry& e : kit_test::Log()) {
        if (e.op != "LoadGraphicFile" || e.text.find("Block_") == std::string::npos) continue;
        ++blocks;
        // The pattern number is the last character before ".png", and the first pattern is 1.
        EXPECT_EQ(e.text.substr(e.text.size() - 5), "1.png") << e.text;
    }
    EXPECT_EQ(blocks, 20) << "five colours, normal and star, on two boards";
}

// What a press leads to: nothing, a move to the menu, or an abort of the running demo.
enum Outcome { NOTHING, MENU, ABORT };

TEST_F(Title, StartPresses) {
    struct Case {
        const char* what;
        int pressAt;
        int key, pad;  // one of them
        Outcome outcome;
        // A press while idle builds the menu 52 updates later (52 leads to 104, 400 to 452). A
        // press at 850, with the fade-out already begun, builds it at 868.
        int menuBuiltAt;  // MENU: the update whose frame builds the menu
        int loseAt;       // a board loses at this update first, 0 for none
    } cases[] = {
        {"fading in", 30, kA, 0, NOTHING, 0, 0},
        {"last fade-in step", 51, kStart, 0, NOTHING, 0, 0},
        {"first full update", 52, kA, 0, MENU, 104, 0},
        {"idle, pad", 400, 0, kPadStart, MENU, 452, 0},
        {"before the demo's fade-out", 800, 0, kPadA, MENU, 852, 0},
        {"first frame of the fade-out", 850, kStart, 0, MENU, 868, 0},
        {"fading out", 851, kA, 0, NOTHING, 0, 0},
        {"countdown, fading in", 930, kA, 0, NOTHING, 0, 0},
        {"countdown", 1000, kStart, 0, ABORT, 0, 0},
        {"game", 1200, kA, 0, ABORT, 0, 0},
        {"game over", 1300, 0, kPadA, ABORT, 0, 1240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", update " + std::to_string(c.pressAt));
        // Each case starts from a fresh record. bgmChoice is set to 3 to show that the press
        // resets it to 0.
        gameState = GameState{};
        gameState.bgmChoice = 3;
        // The previous case may have let a board lose, which turned keepAlive off.
        keepAlive = true;
        StartTitle();
        if (c.loseAt) {
            // In the game-over case the loss comes at 1240 and the press 60 updates later.
            StepTo(c.loseAt - 1);
            RightBoardLosesNext();
            Step();
            ASSERT_EQ(T().state, C_Title::STATE_GAME_OVER);
        }
        StepTo(c.pressAt - 1);
        // Read before the press to show two things: a press that does nothing keeps this state,
        // and an abort freezes the boards at this frame.
        const int stateBefore = T().state, frameBefore = T().frame;
        const int music = T().music->handle, decide = T().decideSound->handle;
        // While the title is shown the record holds the demo's settings.
        EXPECT_EQ(gameState.playMode, MODE_VS_COM);
        EXPECT_FALSE(gameState.abilitiesOn);
        EXPECT_EQ(gameState.attackUnit, 80);
        EXPECT_EQ(gameState.blockPattern, 1);
        if (c.key) Step({c.key});
        else Step({}, {c.pad});

        switch (c.outcome) {
        case NOTHING:
            EXPECT_EQ(loop->sceneId, SCENE_TITLE);
            EXPECT_EQ(T().state, stateBefore);
            EXPECT_EQ(Plays(decide), 0);
            EXPECT_EQ(gameState.playMode, MODE_VS_COM);
            break;
        case MENU: {
            // sceneId switches to the menu in the press's own update, while the title object stays
            // the scene until the menu is built.
            EXPECT_EQ(loop->sceneId, SCENE_MENU);
            EXPECT_EQ(Plays(decide), 1);
            EXPECT_TRUE(Stopped(music));
            const GameState& g = gameState;
            EXPECT_EQ(g.playMode, MODE_NONE);
            EXPECT_TRUE(g.abilitiesOn);
            EXPECT_EQ(g.attackUnit, 100);
            EXPECT_EQ(g.blockPattern, 0);
            EXPECT_EQ(g.bgmChoice, 0);
            // The title fades out with no further demo, then the menu opens on its top page.
            while (OnTitle() && update < c.pressAt + 200) {
                Step();
                if (!OnTitle()) break;
                EXPECT_EQ(T().state, C_Title::STATE_IDLE) << "update " << update;
                EXPECT_FALSE(DemoSetUp()) << "update " << update;
                EXPECT_EQ(Plays(music), 0) << "update " << update;
                EXPECT_EQ(gameState.playMode, MODE_NONE) << "update " << update;
            }
            ASSERT_EQ(typeid(*loop->scene), typeid(C_Menu));
            EXPECT_EQ(update, c.menuBuiltAt);
            EXPECT_EQ(Scene<C_Menu>().page, MENU_PAGE_TOP);
            EXPECT_EQ(gameState.playMode, MODE_NONE);
            break;
        }
        case ABORT: {
            EXPECT_EQ(T().state, C_Title::STATE_ABORT);
            EXPECT_EQ(loop->sceneId, SCENE_TITLE);
            EXPECT_EQ(Plays(decide), 0);
            const int p = c.pressAt;
            // The boards stay frozen for the whole abort, which ends in idle at p + 51.
            while (T().state == C_Title::STATE_ABORT && update < p + 100) {
                EXPECT_EQ(T().frame, frameBefore) << "the boards stop";
                Step();
            }
            EXPECT_EQ(update, p + 51);
            EXPECT_EQ(T().state, C_Title::STATE_IDLE);
            EXPECT_EQ(T().frameCount, 1) << "counted again from 0";
            EXPECT_TRUE(Released(T().boardP1) && Released(T().boardP2));
            EXPECT_EQ(gameState.playMode, MODE_VS_COM) << "nothing reset yet";
            // 51 updates after idle begins, the fade-in is full, and a press at that point goes to
            // the menu in the same update.
            StepTo(p + 102);
            EXPECT_EQ(loop->fade.brightness, 255);
            Step({kA});
            EXPECT_EQ(loop->sceneId, SCENE_MENU);
            EXPECT_EQ(gameState.playMode, MODE_NONE);
            EXPECT_EQ(gameState.attackUnit, 100);
            break;
        }
        }
        // Drops this case's loop before the next case's StartTitle.
        loop.reset();
    }
}

TEST_F(Title, PressStartSignBlinksSlowlyThenFastAfterStart) {
    StartTitle();
    struct Case {
        int update;
        bool shown;
        std::initializer_list<int> keys;
    } cases[] = {
        {60, true, {}},    {89, true, {}},   {90, false, {}},  {119, false, {}},
        {120, true, {kA}},  // start: frameCount 120 after the update
        {122, true, {}},   {123, false, {}}, {125, false, {}}, {126, true, {}},
    };
    // Before the press the sign shows at 60 and 89 and hides at 90 and 119. After the press at 120
    // it shows at 122, hides at 123 and 125, and shows again at 126. The title stays the scene
    // long enough for these checks.
    for (const Case& c : cases) {
        StepTo(c.update - 1);
        Step(c.keys);
        EXPECT_EQ(SignShown(), c.shown) << "update " << c.update;
    }
}

TEST_F(Title, DemoCoversTheTitleWithItsBackdropBoardsTimerAndCaption) {
    // Writes the board pictures so that the demo boards' images and field backs get real handles.
    boardassets::Write(game);
    StartTitle();
    // Index in the last frame's log of a graphic drawn at (x, y) with the flag; -1 for none.
    auto drawIndex = [](int handle, int x, int y, int flag) {
        const auto& log = kit_test::Log();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].op == "DrawGraphic" && log[i].handle == handle && log[i].x == x && log[i].y == y &&
                log[i].a == flag)
                return int(i);
        return -1;
    };
    // A board's field back, wherever its shake puts it.
    auto fieldIndex = [](const C_Field& b) {
        const auto& log = kit_test::Log();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].op == "DrawGraphic" && log[i].handle == b.fieldBack->handle && log[i].y == 35) return int(i);
        return -1;
    };
    auto textIndex = [](const std::string& text, int x, int y) {
        const auto& log = kit_test::Log();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].op == "DrawText" && log[i].text == text && log[i].x == x && log[i].y == y) return int(i);
        return -1;
    };
    // At update 100 no demo is set up and no timer digit is drawn. The caption shows from 960 to
    // 989 but not at 990, and at 1200, play frame 60, the timer reads one second.
    struct Case {
        int update;
        bool demo, caption;
        const char* timer;
    } cases[] = {
        // clang-format off
        {100, false, false, "??:??:?"},
        {960, true, true, "00:00:0"},
        {989, true, true, "00:00:0"},
        {990, true, false, "00:00:0"},
        {1200, true, true, "00:01:0"},  // play frame 60
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        StepTo(c.update);
        C_Title& t = T();
        const int back = drawIndex(t.backGround->handle, 0, 0, 1);
        const int title = drawIndex(t.backTitle->handle, 0, 0, 1);
        const int logo = drawIndex(t.titleLogo->handle, 0, 40, 1);
        EXPECT_NE(back, -1);
        // The title's own pictures are drawn back to front in every frame, whether the demo is
        // running or not.
        EXPECT_GT(title, back);
        EXPECT_GT(logo, title);
        const int cover = drawIndex(t.background->handle, 0, 0, 0);  // opaque
        const int watch = drawIndex(t.watchBoard->handle, 260, 0, 1);
        const int field1 = fieldIndex(t.boardP1), field2 = fieldIndex(t.boardP2);
        const int shadow = textIndex("Press Start!!", 256, 391);
        const int caption = textIndex("Press Start!!", 255, 390);
        EXPECT_EQ(TimerShown(), c.timer);
        if (!c.demo) {
            EXPECT_EQ(cover, -1);
            EXPECT_EQ(field1, -1);
            EXPECT_EQ(field2, -1);
            EXPECT_EQ(caption, -1);
            continue;
        }
        // The demo's opaque cover goes over the logo, followed by the watch board, then the left
        // field and the right field.
        EXPECT_GT(cover, logo);
        EXPECT_GT(watch, cover);
        EXPECT_GT(field1, watch);
        EXPECT_GT(field2, field1);
        if (c.caption) {
            EXPECT_GT(shadow, field2);
            // The grey shadow is drawn one pixel right and down, immediately before the white
            // caption.
            EXPECT_EQ(caption, shadow + 1);
        } else {
            EXPECT_EQ(shadow, -1);
            EXPECT_EQ(caption, -1);
        }
    }
}

TEST_F(Title, CaptionIsCentredOnTheScreen) {
    struct Case {
        const char* text;
        int fontSize;
        int x;
    } cases[] = {
        {"Press Start!!", 20, 255},  // 13 half-width characters of 10 pixels
        {"Press Start!!", 22, 249},  // 143 pixels: the half is cut to 71
        {"デモ", 20, 300},           // two full-width characters of 20 pixels
        {"", 20, 320},
    };
    // The logged colours are compared with the low 16 bits of each colour code.
    const unsigned grey = MakeColorCode(127, 127, 127) & 0xFFFF, white = MakeColorCode(255, 255, 255) & 0xFFFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at size " + std::to_string(c.fontSize));
        SetDefaultFontSize(c.fontSize);
        kit_test::ClearLog();
        DrawCaption(c.text);
        std::vector<kit::LogEntry> texts;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "DrawText") texts.push_back(e);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].x, c.x + 1);
        EXPECT_EQ(texts[0].y, 391);
        EXPECT_EQ(texts[0].color, grey);
        EXPECT_EQ(texts[1].x, c.x);
        EXPECT_EQ(texts[1].y, 390);
        EXPECT_EQ(texts[1].color, white);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(texts[1].text, c.text);
        EXPECT_EQ(texts[0].handle, -1) << "the default font";
    }
    // Puts the default size back to 20.
    SetDefaultFontSize(20);
}

// The placeholder set holds every file the title and its demo boards load.
TEST_F(Title, PlaceholderSetHoldsEveryFileTheTitleLoads) {
    std::string error;
    // Writes the placeholder asset set into the game folder. Every load below must succeed from
    // it.
    ASSERT_TRUE(genassets::WriteAssetSet(game.Root(), &error)) << error;
    kit_test::ClearLog();
    StartTitle();
    int loads = 0, music = -1;
    std::set<std::string> files;
    for (const kit::LogEntry& e : kit_test::Log()) {
        if (e.op == "LoadGraphicFile" || e.op == "LoadGraphicCells" || e.op == "LoadSoundFile") {
            ++loads;
            files.insert(e.text);
            EXPECT_NE(e.result, -1) << e.text;
        }
        if (e.op == "LoadSoundFile" && e.text == "Material/Snd/BGM/MainBgm_14.ogg") {
            music = e.handle;
            EXPECT_EQ(e.a, 2) << "compressed in memory";
        } else if (e.op == "LoadSoundFile") {
            EXPECT_EQ(e.a, 0) << e.text;
        }
        if (e.op == "SetSoundHandleLoopStart" && e.handle == music) {
            EXPECT_EQ(e.a, kMusicTracks[BGM_OPENING - 1].loopStartMs);  // the opening theme's
        }
    }
    EXPECT_NE(music, -1);
    for (const char* f :
         {"Material/CG/BG/BackTitle.png", "Material/CG/Interface/T_Title.png", "Material/CG/Interface/T_PressStart.png",
          "Material/CG/BG/Back_Sogen.png", "Material/CG/BG/BackGround.png", "Material/CG/InterFace/WatchBoard.png",
          "Material/CG/InterFace/Colon.png", "Material/CG/InterFace/Num_B.png", "Material/Snd/SE/Rensa1.wav",
          "Material/Snd/SE/Count321.wav", "Material/Snd/SE/Count0.wav"})
        EXPECT_EQ(files.count(f), 1u) << f;
    // More than 60 loads in all, counting the demo boards' images.
    EXPECT_GT(loads, 60);
}

}  // namespace
