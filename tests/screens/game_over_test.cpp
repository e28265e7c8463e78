/*
 * Checks the game-over scene: the high-score name entry that opens when this run's result was
 * ranked, the menu after it, the result panel and the save file. Finish sets the game state as a
 * finished play scene would and calls InsertHiScore, which sets hiScoreRecord.lastRank; Open then
 * starts the scene and waits out its fade-in. The tests watch the scene through text drawn at
 * fixed coordinates, played sounds, the in-memory hiScoreRecord, and the bytes of
 * SaveData/HiScore.dat read at fixed offsets into a HiScoreRecord image. An entry counts as ended
 * once lastRank is back to 0 and the record has been written.
 */
#include <cstring>
#include <functional>
#include <typeinfo>

#include "board/C_1Player_Play.h"
#include "board/C_2Player_Play.h"
#include "screens/C_CharaSelect.h"
#include "screens/C_GameOver.h"
#include "screens/C_Menu.h"
#include "tests/screens/ScreenFixture.h"

namespace {

using namespace screens;
using GO = C_GameOver;

// Byte offsets inside the saved HiScoreRecord image: the first name slot, and the int32 lastRank
// field.
constexpr int kNameOffset = 240;
constexpr int kLastRankOffset = 572;

class GameOver : public ScreenTest {
protected:
    GO& S() { return Scene<GO>(); }

    // A finished game, ranked as the play scenes rank it.
    static void Finish(int mode, int primary, int secondary) {
        GameState& g = gameState;
        g.playMode = mode;
        // Survival stores wins and score. The other modes store the score, and the secondary value
        // goes to playFrames for endless and to maxChain for any other mode.
        if (mode == MODE_SURVIVAL) {
            g.winsP1 = primary;
            g.scoreP1 = secondary;
        } else {
            g.scoreP1 = primary;
            (mode == MODE_ENDLESS ? g.playFrames : g.maxChain) = secondary;
        }
        InsertHiScore();
    }
    void Open() {
        StartScene(SCENE_GAME_OVER);
        FadeIn();
    }
    void Keys(std::initializer_list<int> presses) {
        for (int k : presses) Press({k});
    }
    // Names are fixed 10-byte fields padded with spaces, so all 10 bytes are compared whole.
    static std::string RowName(int mode, int row) { return std::string(hiScoreRecord.names[mode - 1][row], 10); }
    std::string File() const { return game.ReadFile("SaveData/HiScore.dat"); }
    std::string FileName(int mode, int row) const {
        const std::string f = File();
        // Slots run mode by mode, kRankRows rows each, so mode 1 row 2 sits at 240 + 2 *
        // kNameBytes; a file too short for the slot gives an empty string.
        const size_t at = size_t(kNameOffset + ((mode - 1) * kRankRows + row) * kNameBytes);
        return f.size() >= at + 10 ? f.substr(at, 10) : "";
    }
    int32_t FileLastRank() const {
        const std::string f = File();
        int32_t v = -1;
        // Only a file of exactly the record's size is read; any other size leaves -1, which
        // matches no expected rank, so the check fails.
        if (f.size() == sizeof(HiScoreRecord)) std::memcpy(&v, f.data() + kLastRankOffset, 4);
        return v;
    }
    // The menu counts as shown only while its arrow is on the first item.
    bool MenuShown() { return TextAt(100, 331) == "→" && TextAt(150, 331) == "もう１回する"; }
    bool EntryShown() { return TextAt(30, 330) == "入力："; }
    // Frames out of the next 30 in which row i's name is drawn.
    std::vector<int> RowShownCounts(int mode) {
        std::vector<int> shown(10, 0);
        for (int frame = 0; frame < 30; ++frame) {
            Frame();
            // Row i is drawn at y 93 + 40 * i, and the boolean comparison adds 1 for each frame in
            // which the name matches.
            for (int i = 0; i < 10; ++i) shown[size_t(i)] += TextAt(365, 93 + 40 * i) == RowName(mode, i);
        }
        return shown;
    }
};

TEST_F(GameOver, RankedResultOpensTheEntryWithItsRowBlinking) {
    struct Case {
        int mode, primary, secondary, rank;
    } cases[] = {
        {MODE_ENDLESS, 95, 0, 1},      {MODE_ENDLESS, 55, 0, 5},      {MODE_ENDLESS, 0, 6, 10},
        {MODE_ENDLESS, 0, 5, 0},       {MODE_SCORE_ATTACK, 95, 0, 1}, {MODE_SCORE_ATTACK, 50, 6, 5},
        {MODE_SCORE_ATTACK, 0, 9, 10}, {MODE_SCORE_ATTACK, -4, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rank " << c.rank);
        // The record is reset for each case so that one case's insertion does not shift the next
        // case's table.
        hiScoreRecord = HiScoreRecord{};
        FillTable(c.mode);
        Finish(c.mode, c.primary, c.secondary);
        ASSERT_EQ(hiScoreRecord.lastRank, c.rank);
        Open();
        EXPECT_EQ(MenuShown(), c.rank == 0);
        EXPECT_EQ(EntryShown(), c.rank != 0);
        unsigned int colour = 0;
        // The banner is drawn twice: yellow at (20, 250) and a dark shadow one pixel lower right.
        // An unranked result draws nothing there.
        const std::string banner = c.rank ? std::to_string(c.rank) + "位 ランクイン！" : "";
        EXPECT_EQ(TextAt(20, 250, &colour), banner);
        if (c.rank) {
            EXPECT_EQ(colour, Colour(255, 255, 0));
            EXPECT_EQ(TextAt(21, 251, &colour), banner);
            EXPECT_EQ(colour, Colour(127, 127, 0));
            // The ranked row is blanked and the old row moves down, so row index rank holds
            // ROW(rank-1). Rank 10 pushes nothing onto a following row, hence the guard.
            EXPECT_EQ(RowName(c.mode, c.rank - 1), "          ");
            if (c.rank < 10) {
                EXPECT_EQ(RowName(c.mode, c.rank), "ROW" + std::to_string(c.rank - 1) + "      ");
            }
        }
        const std::vector<int> shown = RowShownCounts(c.mode);
        // The ranked row blinks and is drawn on 15 of 30 frames; every other row is drawn on all
        // 30.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(shown[size_t(i)], i + 1 == c.rank ? 15 : 30) << "row " << i;
    }
}

TEST_F(GameOver, EntriesEndByAtByTenCharactersAndByStart) {
    // The grid starts on cell 0, 'A'. From cell 1, Left, Left wraps to 19, and Down, Down then
    // reaches '@' at 59; from cell 0, Up, Left reaches '@' at 119.
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::string stored;  // the row's name in the file
    } cases[] = {
        {"@ in the symbol row", {kA, kRight, kA, kLeft, kLeft, kDown, kDown, kA}, "AB        "},
        {"@ in the last row", {kA, kUp, kLeft, kA}, "A         "},
        {"@ first keeps no name", {kLeft, kDown, kDown, kA}, "NO-NAME   "},
        {"ten characters",
         {kA, kRight, kA, kRight, kA, kRight, kA, kRight, kA, kRight, kA, kRight, kA, kRight, kA, kRight, kA, kRight,
          kA},
         "ABCDEFGHIJ"},
        {"@ as the tenth drops it", {kA, kA, kA, kA, kA, kA, kA, kA, kA, kLeft, kDown, kDown, kA}, "AAAAAAAAA "},
        {"start after three", {kA, kRight, kA, kRight, kA, kStart}, "ABC       "},
        {"half-width katakana", {kDown, kDown, kDown, kA, kRight, kA, kStart}, "\xB1\xB2        "},
        {"B takes back the last one", {kA, kRight, kA, kB, kB, kB, kRight, kA, kStart}, "C         "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hiScoreRecord = HiScoreRecord{};
        FillTable(MODE_ENDLESS);
        // A score of 75 with 100 frames lands on the third row, index 2, of the filled endless
        // table.
        Finish(MODE_ENDLESS, 75, 100);
        ASSERT_EQ(hiScoreRecord.lastRank, 3);
        // An empty file lets the test see that nothing is written until the entry ends.
        game.WriteFile("SaveData/HiScore.dat", "");
        Open();
        // Every key but the last must leave the entry open and the file untouched.
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) Press({c.keys[i]});
        EXPECT_EQ(hiScoreRecord.lastRank, 3) << "ended too early";
        EXPECT_EQ(File(), "") << "written too early";
        Press({c.keys.back()});
        // The ending key plays Rensa1.wav once, clears lastRank, and writes the full record with
        // the typed name in row 2 and the old row 2 moved to row 3.
        EXPECT_EQ(PressPlays("Rensa1.wav"), 1);
        EXPECT_EQ(hiScoreRecord.lastRank, 0);
        EXPECT_EQ(RowName(MODE_ENDLESS, 2), c.stored);
        ASSERT_EQ(File().size(), sizeof(HiScoreRecord));
        EXPECT_EQ(FileName(MODE_ENDLESS, 2), c.stored);
        EXPECT_EQ(FileName(MODE_ENDLESS, 3), "ROW2      ");
        EXPECT_EQ(FileLastRank(), 0);
        // The byte after the 10 name characters in the slot must be a terminating zero.
        EXPECT_EQ(File()[size_t(kNameOffset + 2 * kNameBytes + 10)], '\0');
        EXPECT_TRUE(MenuShown());
        EXPECT_FALSE(EntryShown());
    }
}

TEST_F(GameOver, TypedCharactersReachTheRankedRowAtOnce) {
    Finish(MODE_SCORE_ATTACK, 10, 3);
    ASSERT_EQ(hiScoreRecord.lastRank, 1);
    // A stale name in the ranked row must be blanked when the scene opens.
    std::snprintf(hiScoreRecord.names[1][0], kNameBytes, "STALE     ");
    Open();
    EXPECT_EQ(RowName(MODE_SCORE_ATTACK, 0), "          ");  // blank while the name is typed
    // Each typed character reaches the ranked row at once and is also drawn beside the entry
    // prompt.
    Press({kA});
    EXPECT_EQ(RowName(MODE_SCORE_ATTACK, 0), "A         ");
    EXPECT_EQ(TextAt(100, 330), "A         ");
    Press({kB});
    EXPECT_EQ(RowName(MODE_SCORE_ATTACK, 0), "          ");
    // B plays Decision.wav only when it has a character to remove. On an empty name it is silent,
    // the length stays 0, and the entry stays open.
    EXPECT_EQ(PressPlays("Decision.wav"), 1);
    Press({kB});
    EXPECT_EQ(PressPlays("Decision.wav"), 0);
    EXPECT_EQ(S().nameLength, 0);
    EXPECT_EQ(hiScoreRecord.lastRank, 1);
}

TEST_F(GameOver, GridCursorWrapsAndShowsTheHalfOfTheGridItIsIn) {
    struct Case {
        int from, key, to;
        unsigned char cell;
    } cases[] = {
        {5, kUp, 105, 0xDD},    {105, kDown, 5, 'F'}, {19, kRight, 0, 'A'}, {39, kRight, 20, 'U'},
        {100, kLeft, 119, '@'}, {20, kLeft, 39, '9'}, {25, kUp, 5, 'F'},    {45, kDown, 65, 0xB6},
        {57, kRight, 58, '_'},  {43, kLeft, 42, '*'},
    };
    // The grid is 6 rows of 20 cells. Up and Down wrap over the rows (5 and 105), and Left and
    // Right wrap within a row (19 to 0, 100 to 119).
    Finish(MODE_ENDLESS, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Open();
        S().gridCursor = c.from;
        // gridCursor is set directly, so the shown character is synced to it by hand before the
        // press.
        S().cellChar[0] = S().nameGrid[c.from][0];
        Press({c.key});
        EXPECT_EQ(S().gridCursor, c.to);
        EXPECT_EQ(static_cast<unsigned char>(S().cellChar[0]), c.cell);
        EXPECT_EQ(PressPlays("CharaSelect.wav"), 1);
        // Cell 1 of the half shown: "B" in rows 0 to 2, "ｲ" in rows 3 to 5.
        EXPECT_EQ(TextAt(43, 355), c.to < 60 ? "B" : "\xB2");
        // Cell c is drawn at x 30 + 13 * column, y 355 + 20 * its row within the shown half; for
        // 105 that is column 5, row 2 of the lower half, at (95, 395).
        EXPECT_EQ(TextAt(30 + 13 * (c.to % 20), 355 + 20 * ((c.to % 60) / 20)), "") << "the cursor cell blinks";
    }
}

TEST_F(GameOver, HeldDirectionRepeatsFromFrame30) {
    Finish(MODE_ENDLESS, 10, 10);
    Open();
    std::vector<int> cell;
    for (int frame = 1; frame <= 36; ++frame) {
        Frame({kRight});
        cell.push_back(S().gridCursor);
    }
    // Holding Right moves once on frame 1, again on frame 30, then every third frame after that:
    // 33, 36.
    const struct { int frame, cell; } expected[] = {{1, 1}, {29, 1}, {30, 2}, {32, 2}, {33, 3}, {36, 4}};
    for (const auto& e : expected) EXPECT_EQ(cell[size_t(e.frame - 1)], e.cell) << e.frame;
}

TEST_F(GameOver, RankLeftInTheFileOpensNoEntryFromTheDebugList) {
    // A run quit during an entry left rank 4 in the file.
    FillTable(MODE_ENDLESS);
    hiScoreRecord.lastRank = 4;
    // The record image is written byte for byte, so lastRank 4 sits in the file as if an entry had
    // been left open.
    const std::string stored(reinterpret_cast<const char*>(&hiScoreRecord), sizeof hiScoreRecord);
    game.WriteFile("SaveData/HiScore.dat", stored);
    // Clearing the memory copy before LoadHiScore makes the 4 come from the file.
    hiScoreRecord = HiScoreRecord{};
    LoadHiScore();
    ASSERT_EQ(hiScoreRecord.lastRank, 4);
    gameState.playMode = MODE_ENDLESS;

    // Eight Downs and then A in the debug list open the game-over scene, as the assertion
    // confirms.
    Start(SCENE_DEBUG);
    for (int i = 0; i < 8; ++i) Press({kDown});
    Press({kA});
    Frame();
    ASSERT_EQ(typeid(*loop->scene), typeid(GO));
    startLog.clear();
    FadeIn();
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(EntryShown());
    // A rank that was not set in this run opens no entry, draws no banner and makes no row blink.
    EXPECT_EQ(TextAt(20, 250), "");
    EXPECT_EQ(RowName(MODE_ENDLESS, 3), "ROW3      ");
    const std::vector<int> shown = RowShownCounts(MODE_ENDLESS);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shown[size_t(i)], 30) << "row " << i;
    // Entry keys here change no row and save nothing, so the file keeps the stored bytes.
    Keys({kA, kStart, kB});
    EXPECT_EQ(RowName(MODE_ENDLESS, 3), "ROW3      ");
    EXPECT_EQ(File(), stored);
}

TEST_F(GameOver, ModesWithoutATableDrawNoneAndRankNothing) {
    // A mode without a table draws no rows or title, keeps the rows and writes no file, even when
    // a rank is marked as set this run.
    for (int mode : {MODE_NONE, MODE_VS_2P, MODE_VS_COM}) {
        SCOPED_TRACE(mode);
        FillTable(MODE_ENDLESS);
        hiScoreRecord.lastRank = 3;
        hiScoreFileStatus.lastRankThisRun = true;
        gameState.playMode = mode;
        Open();
        EXPECT_TRUE(MenuShown());
        EXPECT_FALSE(EntryShown());
        for (int i = 0; i < 10; ++i) EXPECT_EQ(TextAt(365, 93 + 40 * i), "") << i;
        EXPECT_EQ(TextAt(440, 47), "");
        Keys({kStart, kB});
        EXPECT_EQ(RowName(MODE_ENDLESS, 2), "ROW2      ");
        EXPECT_FALSE(game.Exists("SaveData/HiScore.dat"));
    }
}

TEST_F(GameOver, MenuItemsLeadOnWithTheirResets) {
    struct Case {
        const char* name;
        int mode, item, nextScene;
        const std::type_info& next;
        std::function<void(const GameState&)> atPress, afterFade;
    };
    // The player's chosen settings, which every item except quit keeps at the moment of the press.
    auto kept = [](const GameState& g) {
        EXPECT_EQ(g.characterP1, 3);
        EXPECT_EQ(g.characterP2, 4);
        EXPECT_EQ(g.handicapP1, 1);
        EXPECT_EQ(g.comLevelP2, 6);
        EXPECT_EQ(g.blockPattern, 2);
        EXPECT_EQ(g.bgmChoice, 4);
        EXPECT_EQ(g.attackUnit, 150);
    };
    // The series counters, which are cleared only once the fade-out has ended.
    auto seriesCleared = [](const GameState& g) {
        EXPECT_EQ(g.winsP1, 0);
        EXPECT_EQ(g.winsP2, 0);
        EXPECT_EQ(g.scoreP1, 0);
    };
    const Case cases[] = {
        {"retry endless", MODE_ENDLESS, 0, SCENE_1PLAYER_PLAY, typeid(C_1Player_Play),
         [&](const GameState& g) {
             kept(g);
             EXPECT_FALSE(g.abilitiesOn);
         },
         [&](const GameState& g) {
             seriesCleared(g);
             EXPECT_EQ(g.playMode, MODE_ENDLESS);
         }},
        {"retry survival: a new run", MODE_SURVIVAL, 0, SCENE_2PLAYER_PLAY, typeid(C_2Player_Play),
         [&](const GameState& g) { kept(g); },
         [&](const GameState& g) {
             seriesCleared(g);
             EXPECT_EQ(g.playMode, MODE_SURVIVAL);
         }},
        {"change the character", MODE_SCORE_ATTACK, 1, SCENE_CHARA_SELECT, typeid(C_CharaSelect),
         [&](const GameState& g) {
             kept(g);
             EXPECT_TRUE(g.abilitiesOn);
         },
         [&](const GameState& g) {
             seriesCleared(g);
             EXPECT_EQ(g.playMode, MODE_SCORE_ATTACK);
         }},
        {"change the rules keeps the mode", MODE_ENDLESS, 2, SCENE_MENU, typeid(C_Menu),
         [&](const GameState& g) {
             kept(g);
             EXPECT_TRUE(g.abilitiesOn);
         },
         [&](const GameState& g) {
             seriesCleared(g);
             EXPECT_EQ(g.playMode, MODE_ENDLESS);
         }},
        {"quit", MODE_SURVIVAL, 3, SCENE_MENU, typeid(C_Menu),
         [](const GameState& g) {
             for (int v : {g.characterP1, g.characterP2, g.handicapP1, g.handicapP2, g.comLevelP1, g.comLevelP2,
                           g.blockPattern, g.bgmChoice})
                 EXPECT_EQ(v, 0);
             EXPECT_TRUE(g.abilitiesOn);
             EXPECT_EQ(g.attackUnit, 100);
             EXPECT_EQ(g.playMode, MODE_SURVIVAL);  // until the fade-out ends
         },
         [&](const GameState& g) {
             seriesCleared(g);
             EXPECT_EQ(g.playMode, MODE_NONE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState& g = gameState;
        g = GameState{};
        g.characterP1 = 3;
        g.characterP2 = 4;
        g.handicapP1 = 1;
        g.handicapP2 = 2;
        g.comLevelP1 = 5;
        g.comLevelP2 = 6;
        g.blockPattern = 2;
        g.bgmChoice = 4;
        g.attackUnit = 150;
        g.abilitiesOn = false;
        g.playMode = c.mode;
        hiScoreRecord = HiScoreRecord{};
        // Tables full of high values keep the 9 / 9 result unranked, so the menu opens at once.
        for (auto& row : hiScoreRecord.survivalWins) row = 100;
        for (auto& row : hiScoreRecord.endlessScore) row = 100000;
        for (auto& row : hiScoreRecord.scoreAttackScore) row = 100000;
        Finish(c.mode, 9, 9);
        // These are set after Finish so the test can see when the scene clears them.
        g.winsP1 = 7;
        g.winsP2 = 1;
        g.scoreP1 = 900;
        Open();
        for (int i = 0; i < c.item; ++i) Press({kDown});
        // A picks the item: the scene id changes on this update, while the scene stays for its
        // fade-out.
        Frame({kA});
        EXPECT_EQ(Plays("Rensa1.wav"), 1);
        EXPECT_EQ(loop->sceneId, c.nextScene);
        c.atPress(g);
        EXPECT_EQ(g.winsP1, 7);
        for (int i = 0; i < 50; ++i) Frame({kUp});  // input is ignored while fading out
        EXPECT_EQ(S().menuCursor, c.item);
        EXPECT_EQ(g.scoreP1, 900);
        // The 51st update after the press ends the fade, clears the series and, for quit, resets
        // the mode; the next scene object exists one update later.
        Frame();
        c.afterFade(g);
        Frame();
        EXPECT_EQ(typeid(*loop->scene), c.next);
    }
}

TEST_F(GameOver, MenuCursorRepeatsFromFrame30AndWrapsOnlyOnAPress) {
    for (auto& row : hiScoreRecord.endlessScore) row = 100000;
    Finish(MODE_ENDLESS, 9, 9);
    Open();
    int moves = 0;
    std::vector<int> item;
    for (int frame = 1; frame <= 40; ++frame) {
        Frame({kDown});
        moves += Plays("CharaSelect.wav");
        item.push_back(S().menuCursor);
    }
    // Held Down moves on frames 1, 30 and 33, then stops on the last item. Repeats never wrap, and
    // the 3 sounds confirm it.
    const struct { int frame, item; } expected[] = {{1, 1}, {29, 1}, {30, 2}, {33, 3}, {36, 3}, {39, 3}};
    for (const auto& e : expected) EXPECT_EQ(item[size_t(e.frame - 1)], e.item) << e.frame;
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(TextAt(100, 331 + 28 * 3), "→");

    // An empty frame releases the key, so the next Down is a fresh press, and a fresh press wraps
    // from the last item to the first.
    Frame();
    Press({kDown});
    EXPECT_EQ(S().menuCursor, 0);
    EXPECT_EQ(PressPlays("CharaSelect.wav"), 1);
    Press({kUp});
    EXPECT_EQ(S().menuCursor, 3);
    Press({kUp});
    ASSERT_EQ(S().menuCursor, 2);
    moves = 0;
    // Held Up from item 2 moves on frames 1 and 30, reaching 0 and staying there: two moves in
    // all.
    for (int frame = 1; frame <= 36; ++frame) {
        Frame({kUp});
        moves += Plays("CharaSelect.wav");
        if (frame == 1) {
            EXPECT_EQ(S().menuCursor, 1);
        }
        if (frame == 30) {
            EXPECT_EQ(S().menuCursor, 0);
        }
    }
    EXPECT_EQ(S().menuCursor, 0);
    EXPECT_EQ(moves, 2);
}

TEST_F(GameOver, SurvivalTextsOnceTheEntryIsOver) {
    const std::vector<std::string> congratulation = {"２０連勝おめでとう！", "あなたはプリノアのプロです！"};
    const std::vector<std::string> hint = {"フリーＣＯＭ戦で、", "キーボードの「３」を押しながら",
                                           "相手のレベルを１５に決定すると…？", "～ひみつのメッセージ～"};
    // 19 wins draw no text and 22 draw the two-line congratulation; 25 and 30 draw the four-line
    // hint. A ranked 30 hides the hint until Start ends the entry.
    struct Case {
        int wins;
        bool ranked;
        std::vector<std::string> lines;
    } cases[] = {{19, false, {}}, {22, false, congratulation}, {25, false, hint}, {30, true, hint}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wins);
        hiScoreRecord = HiScoreRecord{};
        // Unranked cases fill the survival table with 100 wins so that the result stays out of it.
        if (!c.ranked)
            for (auto& row : hiScoreRecord.survivalWins) row = 100;
        Finish(MODE_SURVIVAL, c.wins, 1234);
        ASSERT_EQ(hiScoreRecord.lastRank != 0, c.ranked);
        Open();
        if (c.ranked) {
            for (const std::string& line : c.lines) EXPECT_FALSE(DrewText(line));
            Press({kStart});
        }
        Frame();
        // Two lines take the lower two rows, four lines all of them.
        const size_t first = c.lines.size() == 2 ? 2 : 0;
        for (size_t k = 0; k < 4; ++k) {
            // Rows are 15 pixels apart from y 245 and drawn in cyan. Two lines fill rows 2 and 3,
            // four lines all four.
            const int y = 245 + 15 * int(k);
            unsigned int colour = 0;
            const std::string text = TextAt(15, y, &colour);
            const std::string want = k >= first && k - first < c.lines.size() ? c.lines[k - first] : "";
            EXPECT_EQ(text, want) << y;
            if (!want.empty()) {
                EXPECT_EQ(colour, Colour(127, 255, 255));
            }
        }
    }
}

TEST_F(GameOver, QuittingDuringTheEntryKeepsTheTypedName) {
    Finish(MODE_ENDLESS, 10, 10);
    ASSERT_EQ(hiScoreRecord.lastRank, 1);
    Open();
    Keys({kA, kRight, kA});
    kit_test::ClearKeys();
    kit_test::SetKey(kEsc, true);
    // Esc makes RunFrame return false, while the name typed so far is already in the row.
    EXPECT_FALSE(loop->RunFrame());
    EXPECT_EQ(RowName(MODE_ENDLESS, 0), "AB        ");
    SaveHiScore(hiScoreRecord);  // the program's final save
    EXPECT_EQ(FileName(MODE_ENDLESS, 0), "AB        ");
    // The final save keeps lastRank 1, so the next start finds a rank left in the file.
    EXPECT_EQ(FileLastRank(), 1);
}

TEST_F(GameOver, ResultPanelOfEachMode) {
    GameState& g = gameState;
    // characterP1 and playedCharacterP1 differ, so the sprite check shows which one the panel
    // draws.
    g.characterP1 = 11;
    g.playedCharacterP1 = 4;
    g.playFrames = 4000;
    // Every endless row is at least 100000, which keeps 12345 out of the table; row 0 gets its own
    // score and time.
    for (auto& row : hiScoreRecord.endlessScore) row = 100000;
    hiScoreRecord.endlessScore[0] = 123456;
    hiScoreRecord.endlessFrames[0] = 7385;
    Finish(MODE_ENDLESS, 12345, 4000);
    Open();
    Frame();
    EXPECT_TRUE(PixelIs(26 + 44, 96 + 44, SheetColour(4, NORMAL1)));  // the character actually played
    const int large = S().fontLarge, small = S().fontSmall;
    unsigned int colour = 0;
    // The score is right-aligned to x 287 by its measured width in the large font.
    EXPECT_EQ(TextAt(287 - MeasureFormattedTextWithFont(large, "12345"), 160, &colour), "12345");
    EXPECT_EQ(colour, Colour(255, 255, 127));
    EXPECT_EQ(TextAt(145, 163), "スコア");
    EXPECT_EQ(TextAt(145, 138), "時間");
    // The time is drawn as three pieces, each placed where the previous piece's measured width
    // ends.
    const int w1 = MeasureFormattedTextWithFont(large, "01:"), w2 = MeasureFormattedTextWithFont(large, "06:");
    EXPECT_EQ(TextAt(219, 135, &colour), "01:");
    EXPECT_EQ(colour, Colour(127, 255, 255));
    EXPECT_EQ(TextAt(219 + w1, 135), "06:");
    EXPECT_EQ(TextAt(219 + w1 + w2, 135), "6");
    EXPECT_EQ(TextAt(440, 47, &colour), "エンドレスプレイ");
    EXPECT_EQ(colour, Colour(255, 255, 255));
    EXPECT_EQ(TextAt(441, 48, &colour), "エンドレスプレイ");
    EXPECT_EQ(colour, Colour(127, 0, 0));
    // Row 0's score is right-aligned to x 625, and its time starts at x 478 in the small font.
    EXPECT_EQ(TextAt(625 - MeasureFormattedTextWithFont(large, "123456"), 90), "123456");
    EXPECT_EQ(TextAt(478, 93), "02:");  // the row's time, 7385 frames
    EXPECT_EQ(TextAt(478 + MeasureFormattedTextWithFont(small, "02:"), 93), "03:");

    struct Case {
        int mode, value;
        const char* title;
        std::string label, text;
        int x;
    } cases[] = {
        {MODE_SCORE_ATTACK, 7, "３分スコアアタック", "最高", "07", 230},
        {MODE_SCORE_ATTACK, 12, "３分スコアアタック", "最高", "12", 230},
        {MODE_SURVIVAL, 7, "勝ち抜きサバイバル", "記録", "07", 245},
        {MODE_SURVIVAL, 23, "勝ち抜きサバイバル", "記録", "23", 245},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hiScoreRecord = HiScoreRecord{};
        for (auto& row : hiScoreRecord.survivalWins) row = 100;
        for (auto& row : hiScoreRecord.scoreAttackScore) row = 100000;
        hiScoreRecord.scoreAttackChain[0] = 4;
        hiScoreRecord.survivalScore[0] = 777;
        // Survival passes the value as wins; score attack passes it as the max chain with a score
        // of 500. The panel draws it as two digits, so 7 becomes 07.
        Finish(c.mode, c.mode == MODE_SURVIVAL ? c.value : 500, c.value);
        Open();
        Frame();
        EXPECT_EQ(TextAt(440, 47), c.title);
        EXPECT_EQ(TextAt(145, 138), c.label);
        EXPECT_EQ(TextAt(c.x, 135), c.text);
        // Score attack rows show the chain as two digits before 連鎖. Survival rows right-align wins
        // to 519 in the large font and the score to 627 in the small one.
        if (c.mode == MODE_SCORE_ATTACK) {
            EXPECT_EQ(TextAt(257, 138), "連鎖");
            EXPECT_EQ(TextAt(484, 93), "04");
            EXPECT_EQ(TextAt(505, 93), "連鎖");
            EXPECT_EQ(TextAt(625 - MeasureFormattedTextWithFont(S().fontLarge, "100000"), 90), "100000");
        } else {
            EXPECT_EQ(TextAt(272, 138), "勝");
            EXPECT_EQ(TextAt(519 - MeasureFormattedTextWithFont(S().fontLarge, "100"), 90), "100");
            EXPECT_EQ(TextAt(627 - MeasureFormattedTextWithFont(S().fontSmall, "777"), 93), "777");
            EXPECT_EQ(TextAt(521, 93), "勝");
        }
    }
}

}  // namespace
