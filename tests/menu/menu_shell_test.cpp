// The menu shell: first page, resources, fade, repeat counters, background and
// the record-time helper.
#include "board/MusicTable.h"
#include "tests/menu/MenuHarness.h"

namespace menu {
namespace {

// Each case sets the play mode and abilities inside Start's callback and sets both characters to
// 7. Mode none is expected to open the top page and turn abilities on, endless the rules page with
// abilities off, and versus-com the rules page with abilities kept on. In every case the
// characters come back as 0 and 1 and the loop's fade starts at brightness 0.
TEST_F(MenuTest, FirstPageFollowsThePlayMode) {
    struct Case {
        int mode;
        bool abilitiesBefore;
        int page;
        bool abilitiesAfter;
    } cases[] = {
        {MODE_NONE, false, MENU_PAGE_TOP, true},
        {MODE_ENDLESS, false, MENU_PAGE_RULES, false},
        {MODE_VS_COM, true, MENU_PAGE_RULES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Start(SCENE_MENU, [&] {
            gameState.playMode = c.mode;
            gameState.abilitiesOn = c.abilitiesBefore;
            gameState.characterP1 = 7;
            gameState.characterP2 = 7;
        });
        EXPECT_EQ(Menu().page, c.page);
        EXPECT_EQ(gameState.abilitiesOn, c.abilitiesAfter);
        EXPECT_EQ(gameState.characterP1, 0);
        EXPECT_EQ(gameState.characterP2, 1);
        EXPECT_EQ(loop->fade.brightness, 0);
    }
}

TEST_F(MenuTest, TracksStreamAndTheRestIsDecoded) {
    // Only custom slots 1 and 3 get loop starts, of 1000 and 3000 ms; slots 2, 4 and 5 hold -1,
    // the unused mark.
    WriteBgmConfig({1000, -1, 3000, -1, -1});
    Start(SCENE_MENU, [] { kit_test::ClearLog(); });
    // Holds the last SetSoundLoadType value so each LoadSoundFile is paired with the type in force
    // when it was logged.
    int loadType = -1;
    std::vector<std::pair<std::string, int>> sounds;  // path, load type
    std::vector<std::pair<int, int>> loopStarts;      // handle, ms
    for (const kit::LogEntry& e : kit_test::Log()) {
        if (e.op == "SetSoundLoadType") loadType = e.a;
        if (e.op == "LoadSoundFile") sounds.push_back({e.text, loadType});
        if (e.op == "SetSoundHandleLoopStart") loopStarts.push_back({e.handle, e.a});
    }
    // The first 16 loads are the music table with type 3: built-ins, then the custom slots from
    // index 10, then SelectBgm at 15. The five after it use type 0, menubgm first.
    ASSERT_EQ(sounds.size(), 21u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sounds[size_t(i)].second, 3) << sounds[size_t(i)].first;
    EXPECT_EQ(sounds[7].first, "Material/Snd/BGM/mainbgm_12.ogg");
    EXPECT_EQ(sounds[10].first, "OreBgm/Orebgm_1.ogg");
    EXPECT_EQ(sounds[15].first, "Material/Snd/BGM/SelectBgm.ogg");
    for (size_t i = 16; i < sounds.size(); ++i) EXPECT_EQ(sounds[i].second, 0) << sounds[i].first;
    EXPECT_EQ(sounds[16].first, "Material/Snd/BGM/menubgm.ogg");

    // The built-in tracks loop where the music table has the menu loop them;
    // unused custom slots get no loop start.
    const C_Menu& m = Menu();
    // Order matters because the vectors are compared element by element: ten built-ins first, then
    // custom slots 10 and 12 with their config values, then entry 15. Slots 11, 13 and 14 are
    // absent because their config value is -1.
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 10; ++i) expected.push_back({m.music[i]->handle, MenuLoopStartOf(kMusicTracks[i])});
    expected.push_back({m.music[10]->handle, 1000});
    expected.push_back({m.music[12]->handle, 3000});
    expected.push_back({m.music[15]->handle, MenuLoopStartOf(kMusicTracks[15])});
    EXPECT_EQ(loopStarts, expected);
    // Every slot still gets a handle, since SetUp writes all five custom files even when their
    // slot is unused.
    for (const auto& track : m.music) EXPECT_NE(track->handle, -1);
    // The menu music loops from the first frame.
    EXPECT_EQ(IsSoundHandlePlaying(m.menuMusic->handle), 1);
}

TEST_F(MenuTest, VersusTwoPlayerImageDependsOnThePadsAtLoad) {
    // The pad count in force when the menu loads picks one of the two versus images: none loads
    // only the _not image and one pad loads only the plain one. The log is cleared first so only
    // this start's loads are seen.
    for (int pads : {0, 1}) {
        kit_test::SetPadCount(pads);
        kit_test::ClearLog();
        StartMenu();
        bool plain = false, refused = false;
        for (const kit::LogEntry& e : kit_test::Log()) {
            plain |= e.text == "Material/CG/Menu/Menu_VS2P.png";
            refused |= e.text == "Material/CG/Menu/Menu_VS2P_not.png";
        }
        EXPECT_EQ(plain, pads == 1);
        EXPECT_EQ(refused, pads == 0);
    }
}

TEST_F(MenuTest, OutOfRangePageShowsTheDebugList) {
    // Pages 8 and -1 are both outside the page range, and one frame is enough for either to become
    // the debug page with its title at (120, 0).
    for (int page : {8, -1}) {
        StartMenu();
        Menu().page = page;
        Frame();
        EXPECT_EQ(Menu().page, MENU_PAGE_DEBUG);
        EXPECT_TRUE(Drew("デバッグ", 120, 0));
    }
}

TEST_F(MenuTest, FadeTakesFiftyOneFramesEachWay) {
    StartMenu();
    // Brightness rises 5 per frame, so 51 frames reach 255 (5 × 51).
    for (int i = 1; i <= 51; ++i) {
        Frame();
        ASSERT_EQ(loop->fade.brightness, 5 * i);
    }
    Frame();
    EXPECT_EQ(Menu().fadeLevel, 255);
    // The press starts the fade down at 250, and 50 more frames at 5 each reach 0. The page
    // changes only on the frame after that.
    Frame({kA});  // one player
    EXPECT_EQ(Menu().fadeLevel, 250);
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(Menu().fadeLevel, 0);
    EXPECT_EQ(Menu().page, MENU_PAGE_TOP);
    Frame();  // the page acts at the fade end and the next page starts fading in
    EXPECT_EQ(Menu().page, MENU_PAGE_ONE_PLAYER);
    EXPECT_EQ(Menu().fadeLevel, 5);
}

TEST_F(MenuTest, HeldDirectionMovesAtTheRepeatCountsAndStopsAtTheEnd) {
    // Versus rules page: rows 0..5 all reachable.
    Start(SCENE_MENU, [] { gameState.playMode = MODE_VS_COM; });
    FadeIn();
    std::vector<int> movedAt;
    // With down held the cursor moves at count 1, then at 12, then every 3 counts (15, 18, 21).
    // Row 5 is reached at 21 and held counts 24, 27 and 30 do not move it, so holding stops at the
    // end while a fresh press wraps.
    for (int count = 1; count <= 30; ++count) {
        const int before = Menu().cursor;
        Frame({kDown});
        if (Menu().cursor != before) movedAt.push_back(count);
    }
    EXPECT_EQ(movedAt, (std::vector<int>{1, 12, 15, 18, 21}));
    EXPECT_EQ(Menu().cursor, 5);
    Frame();  // released: the shell clears the counter
    EXPECT_EQ(Menu().repeatCount[PLAYER_1][REPEAT_DOWN], 0);
    Frame({kDown});
    EXPECT_EQ(Menu().cursor, 0);  // a fresh press wraps
}

TEST_F(MenuTest, DirectionsDuringTheFadeDoNotCount) {
    StartMenu();
    // 51 frames is exactly the fade-in length measured above, so every press here falls inside the
    // fade.
    for (int i = 0; i < 51; ++i) Frame({kDown});
    EXPECT_EQ(Menu().cursor, 0);
    EXPECT_EQ(Menu().repeatCount[PLAYER_1][REPEAT_DOWN], 0);
    Frame({kDown});  // first frame at full brightness: count 1
    EXPECT_EQ(Menu().cursor, 1);
}

TEST_F(MenuTest, ChequerScrollsAndWrapsSeamlessly) {
    StartMenu();
    // Tile draws are the logged DrawGraphic entries with a == 0, in draw order.
    auto tiles = [&] {
        std::vector<std::tuple<int, int, int>> v;  // x, y, handle
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "DrawGraphic" && e.a == 0) v.push_back({e.x, e.y, e.handle});
        return v;
    };
    const int even = Handle(Menu().backMenu01), odd = Handle(Menu().backMenu02);
    Frame();
    EXPECT_EQ(Menu().scroll, 1);
    auto first = tiles();
    // With scroll 1 the grid starts at (-1, -127): x moves left and y down by the scroll. The
    // tiles run down each column, six per column, and the two images alternate by row plus column,
    // so (-1, 1) and (127, -127) get the odd one.
    ASSERT_EQ(first.size(), 36u);
    EXPECT_EQ(first[0], std::make_tuple(-1, -127, even));
    EXPECT_EQ(first[1], std::make_tuple(-1, 1, odd));
    EXPECT_EQ(first[6], std::make_tuple(127, -127, odd));
    for (int i = 2; i <= 127; ++i) Frame();
    EXPECT_EQ(Menu().scroll, 127);
    const std::vector<uint16_t> before(kit_test::BackBuffer(), kit_test::BackBuffer() + 640 * 480);
    // Going from 127 to 0 moves the grid one whole tile left and one down. That keeps every tile's
    // row-plus-column parity, so the seam cannot be seen.
    Frame();
    EXPECT_EQ(Menu().scroll, 0);
    auto wrapped = tiles();
    EXPECT_EQ(wrapped[1], std::make_tuple(0, 0, odd));
    EXPECT_EQ(wrapped[7], std::make_tuple(128, 0, even));
    // The wrap is one more pixel left and down, like every other frame.
    for (auto [x, y] : {std::pair{400, 100}, {511, 127}, {300, 200}, {383, 255}, {638, 300}})
        EXPECT_EQ(kit_test::Pixel(x, y), before[size_t((y - 1) * 640 + x + 1)]) << x << "," << y;
}

TEST_F(MenuTest, RecordTimeColumns) {
    StartMenu();
    C_Menu& m = Menu();
    // At 60 frames a second, 3599 gives 59 s with 59 frames left, so 9 tenths (59 / 6). 7385 gives
    // 123 s, that is 2 min 3 s, with 5 frames left, so 0 tenths. 360000 gives 100 minutes, which
    // widens the minutes column to three digits.
    struct Case {
        int frames;
        const char* minutes;
        const char* seconds;
        const char* tenths;
    } cases[] = {
        {0, "00:", "00:", "0"},     {3599, "00:", "59:", "9"},    {3600, "01:", "00:", "0"},
        {36000, "10:", "00:", "0"}, {360000, "100:", "00:", "0"}, {7385, "02:", "03:", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        kit_test::ClearLog();
        DrawRecordTime(c.frames, &m, 77);
        std::vector<play::PlayTest::Text> texts = Texts();
        ASSERT_EQ(texts.size(), 3u);
        const int w1 = MeasureFormattedTextWithFont(m.fontSmall, "%s", c.minutes);
        const int w2 = MeasureFormattedTextWithFont(m.fontSmall, "%s", c.seconds);
        EXPECT_GT(w1, 0);
        // The columns chain from x 478: seconds start at the measured width of the minutes text
        // and tenths after both widths, all on the y passed in (77).
        EXPECT_EQ(texts[0], (Text{c.minutes, 478, 77}));
        EXPECT_EQ(texts[1], (Text{c.seconds, 478 + w1, 77}));
        EXPECT_EQ(texts[2], (Text{c.tenths, 478 + w1 + w2, 77}));
        for (const kit::LogEntry& e : kit_test::Log()) {
            EXPECT_EQ(e.handle, m.fontSmall);
            EXPECT_EQ(e.color, MakeColorCode(127, 255, 255) & 0xFFFF);
        }
    }
}

TEST_F(MenuTest, PanelDrawsEveryGreyCopyBeforeTheWhiteOnes) {
    StartMenu();
    Frame();  // top page, one-player item: three lines
    std::vector<kit::LogEntry> texts;
    int board = -1, index = 0;
    for (const kit::LogEntry& e : kit_test::Log()) {
        // Records where the text board is drawn at (0, 360) in the log, only to show that it was
        // drawn in this frame.
        if (e.op == "DrawGraphic" && e.handle == Handle(Menu().textBoard) && e.x == 0 && e.y == 360) board = index;
        if (e.op == "DrawText" && e.handle == Menu().fontLarge) texts.push_back(e);
        ++index;
    }
    EXPECT_GE(board, 0);
    ASSERT_EQ(texts.size(), 6u);
    const unsigned grey = MakeColorCode(127, 127, 127) & 0xFFFF;
    const unsigned white = MakeColorCode(255, 255, 255) & 0xFFFF;
    const int ys[3] = {380, 400, 420};
    // All three grey shadows at (21, y + 1) come first, then the three white lines at (20, y), on
    // rows 20 pixels apart from 380.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[size_t(i)].color, grey);
        EXPECT_EQ(texts[size_t(i)].x, 21);
        EXPECT_EQ(texts[size_t(i)].y, ys[i] + 1);
        EXPECT_EQ(texts[size_t(i + 3)].color, white);
        EXPECT_EQ(texts[size_t(i + 3)].x, 20);
        EXPECT_EQ(texts[size_t(i + 3)].y, ys[i]);
        EXPECT_EQ(texts[size_t(i + 3)].handle, Menu().fontLarge);
    }
    EXPECT_EQ(texts[5].text, "ください。");
}

}  // namespace
}  // namespace menu
