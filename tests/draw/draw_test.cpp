/*
 * Tests C_Field::Draw through the headless kit's call log and through whole frames compared with
 * reference PNG pictures. SetUp writes the board's image assets into a temporary game, starts the
 * kit and starts two boards with seed 7, one per player. Calls maps each logged image handle back
 * to a name from Names and turns the log of a single Draw into ordered strings, and Only keeps the
 * calls with the wanted prefixes. Most tests set board fields by hand, draw once and compare that
 * list. The frame tests clear the draw target, draw both boards, and compare the back buffer with
 * a reference picture pixel by pixel, checking single pixels as well.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/Field.h"
#include "framework/GameState.h"
#include "framework/Owners.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/BoardAssets.h"
#include "tests/support/BoardText.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempGame.h"

namespace {

enum { B = 1, R = 2, W = 3, G = 4, Y = 5 };

class Draw : public support::HeadlessKitTest {
protected:
    TempGame game;
    C_Field boards[2];

    void SetUp() override {
        // The assets are written before the kit starts and before NewGame and SetCharacter run
        // below. The final assertion fails the setup if the field background did not get a valid
        // handle.
        boardassets::Write(game);
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        gameState = GameState();
        gameState.playMode = MODE_VS_COM;
        gameState.blockPattern = 1;
        gameState.attackUnit = 100;
        for (int p = 1; p <= 2; ++p) {
            C_Field& f = boards[p - 1];
            // Both boards share seed 7, computer level 0 and the versus-computer mode, so their
            // queues and images match at the start.
            f.NewGame(0, p, 7, false, true, 0, MODE_VS_COM);
            f.SetCharacter(0);
        }
        ASSERT_NE(boards[0].fieldBack->handle, -1);
    }
    void TearDown() override {
        // The round images are released before the kit is torn down.
        for (C_Field& f : boards) f.ReleaseRoundImages();
        HeadlessKitTest::TearDown();
    }

    // Players are numbered 1 and 2.
    C_Field& Board(int p) { return boards[p - 1]; }

    // Every drawn image by name, from the board's own handles.
    std::map<int, std::string> Names(const C_Field& f) {
        // Maps each image handle to a readable name. Null images and handle -1 are skipped, and
        // the number, face and effect tables are plain handles entered directly. If two entries
        // share a handle, the later name wins.
        std::map<int, std::string> n;
        auto add = [&](const std::shared_ptr<C_Image>& img, const std::string& name) {
            if (img && img->handle != -1) n[img->handle] = name;
        };
        add(f.fieldBack, "fieldBack");
        add(f.fieldFrame, "fieldFrame");
        add(f.nextBack, "nextBack");
        add(f.nextFrame, "nextFrame");
        add(f.faceBack, "faceBack");
        add(f.faceFrame, "faceFrame");
        add(f.scoreBoard, "scoreBoard");
        add(f.rensaImage, "rensa");
        add(f.plusImage, "plus");
        add(f.namePlate, "namePlate");
        add(f.hpGreen, "hpGreen");
        add(f.hpYellow, "hpYellow");
        for (int i = 1; i <= 5; ++i) {
            add(f.guideBars[i], "guide" + std::to_string(i));
            add(f.blockImages[i], "block" + std::to_string(i));
            add(f.starBlockImages[i], "star" + std::to_string(i));
        }
        for (int i = 0; i < 6; ++i) add(f.counterImages[i], "counter" + std::to_string(i));
        for (int i = 0; i < 4; ++i) add(f.textImages[i], "text" + std::to_string(i));
        for (int i = 0; i < 10; ++i) {
            n[f.numR[i]] = "numR" + std::to_string(i);
            n[f.numG[i]] = "numG" + std::to_string(i);
            n[f.numY[i]] = "numY" + std::to_string(i);
            n[f.miniNum[i]] = "mini" + std::to_string(i);
        }
        for (int i = 0; i < 20; ++i) {
            n[f.normalFaces[i]] = "face" + std::to_string(i);
            n[f.loseFaces[i]] = "lose" + std::to_string(i);
        }
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < 8; ++i)
                n[f.eraseEffects[k][i]] = "effect" + std::to_string(k + 1) + "." + std::to_string(i);
        return n;
    }

    // The kit calls of one Draw, as "name x,y", "blend mode param" and "rect x1,y1,x2,y2".
    std::vector<std::string> Calls(C_Field& f, int sceneState) {
        // Logging is on only around this one Draw, so the list holds that frame's calls in order.
        // A handle missing from Names shows as "?" followed by its number, and kit operations of
        // other kinds are dropped.
        const std::map<int, std::string> names = Names(f);
        kit_test::ClearLog();
        kit_test::EnableLog(true);
        f.Draw(sceneState);
        kit_test::EnableLog(false);
        std::vector<std::string> out;
        for (const kit::LogEntry& e : kit_test::Log()) {
            if (e.op == "DrawGraphic") {
                auto it = names.find(e.handle);
                out.push_back((it == names.end() ? "?" + std::to_string(e.handle) : it->second) + " " +
                              std::to_string(e.x) + "," + std::to_string(e.y));
            } else if (e.op == "SetBlendMode") {
                out.push_back("blend " + std::to_string(e.a) + " " + std::to_string(e.b));
            } else if (e.op == "DrawRectangle") {
                out.push_back("rect " + std::to_string(e.x) + "," + std::to_string(e.y) + "," + std::to_string(e.a) +
                              "," + std::to_string(e.b));
            }
        }
        return out;
    }

    // The calls whose text starts with one of the prefixes.
    std::vector<std::string> Only(const std::vector<std::string>& calls, std::initializer_list<const char*> prefixes) {
        // A call counts as a match when it starts with one of the prefixes; the break keeps each
        // call at most once, in the original order.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            for (const char* p : prefixes)
                if (c.rfind(p, 0) == 0) {
                    out.push_back(c);
                    break;
                }
        return out;
    }

    // Loading no rows leaves the whole board empty.
    void Empty(C_Field& f) { boardtext::Load(f, {}); }
};

std::string At(const std::string& name, int x, int y) {
    return name + " " + std::to_string(x) + "," + std::to_string(y);
}

TEST_F(Draw, ShakeTable) {
    struct Case {
        // Odd shakes from -19 to 19 give offsets that alternate in sign and shrink from 10 to 1.
        // Even values and 20 to 60 give 0, while 61, 79, 121, -61 and -79 repeat the offsets of 1,
        // 19, 1, -1 and -19.
        int shake, offset;
    } cases[] = {
        {-19, 10}, {-17, -10}, {-15, 9}, {-13, -9}, {-11, 8},  {-9, -8}, {-7, 7},  {-5, -7}, {-3, 6},
        {-1, -6},  {1, 5},     {3, -5},  {5, 4},    {7, -4},   {9, 3},   {11, -3}, {13, 2},  {15, -2},
        {17, 1},   {19, -1},   {-20, 0}, {-18, 0},  {0, 0},    {2, 0},   {20, 0},  {21, 0},  {59, 0},
        {60, 0},   {61, 5},    {79, -1}, {-79, 10}, {-61, -6}, {121, 5},
    };
    for (const Case& c : cases) {
        Board(1).shake = c.shake;
        EXPECT_EQ(Board(1).ShakeOffset(), c.offset) << c.shake;
    }
}

TEST_F(Draw, CellPositionsForBothPlayersWithRiseAndShake) {
    struct Case {
        // dx is the horizontal offset that ShakeTable gives for the case's shake, for example 10
        // for -19.
        int player, risePx, shake, dx;
    } cases[] = {{1, 0, 0, 0}, {1, 7, 0, 0}, {2, 0, 0, 0}, {2, 25, -19, 10}, {1, 3, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " " << c.risePx << " " << c.shake);
        C_Field& f = Board(c.player);
        boardtext::Load(f, {"R......", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
                            ".......", ".......", ".......", ".......", ".......", "......w", "...G...", "B.....b"});
        // All-Y queue entries draw only block5 images, which the prefix filter below leaves out,
        // so only the board's cells remain.
        for (int& q : f.queue) q = Y;
        f.risePx = c.risePx;
        f.shake = c.shake;
        // Column 0 of player 1 starts at x 20 and of player 2 at x 437. Columns are 26 px apart,
        // so columns 3 and 6 add 78 and 156.
        const int x0 = 417 * c.player - 397 + c.dx;
        // Row r lies 26 px lower per row, starting at y 111, and the whole stack moves up by
        // risePx.
        auto y = [&](int r) { return 111 + 26 * r - c.risePx; };
        std::vector<std::string> expected = {
            At("block2", x0, y(0)),       At("block1", x0, y(15)),      At("block4", x0 + 78, y(14)),
            At("star3", x0 + 156, y(13)), At("star1", x0 + 156, y(15)),
        };
        // Lowercase cells draw the star image of their colour; empty cells draw nothing.
        std::vector<std::string> got = Only(Calls(f, 1), {"block1", "block2", "block3", "block4", "star"});
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Draw, PanelsGuideLaunchedAndNextBlocks) {
    for (int p : {1, 2}) {
        SCOPED_TRACE(p);
        C_Field& f = Board(p);
        Empty(f);
        f.queue[0] = R;
        f.queue[1] = B;
        f.queue[2] = W;
        f.queue[3] = G;
        f.queue[4] = Y;
        f.cursor = 5;
        f.flyColumn = 2;
        f.flyY = 101;
        f.launcherState = 1;
        // The shake offset of +5 applies to the guide bar and to the launched block, as the
        // expected x positions show. The panels, the NEXT blocks and the gauge do not shake.
        f.shake = 1;  // +5
        f.risePx = 4;
        const int x0 = 417 * p - 397;
        std::vector<std::string> calls = Calls(f, 1);
        // Drop the per-cell blending: the board is empty.
        std::vector<std::string> got;
        // Drops each "blend 1 0" that is directly followed by "blend 0 0", both calls together;
        // every other blend call is kept.
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i] == "blend 1 0" && i + 1 < calls.size() && calls[i + 1] == "blend 0 0") {
                ++i;
                continue;
            }
            got.push_back(calls[i]);
        }
        std::vector<std::string> expected = {
            At("faceBack", 112 * p + 103, 205),
            At("faceFrame", 112 * p + 103, 205),
            At("face0", 112 * p + 108, 210),
            At("namePlate", 112 * p + 108, 298),
            At("fieldBack", x0, 35),
            At("nextBack", 144 * p + 71, 35),
            At("scoreBoard", x0 - 5, 0),
            At("guide2", x0 + 5 + 130, 111),
            At("block2", x0 + 5 + 52, 101),
            At("block1", 144 * p + 91, 55),
            At("block3", 144 * p + 91, 105),
            At("block4", 144 * p + 91, 155),
            "blend 1 128",
            "rect " + std::to_string(x0 + 5) + ",471," + std::to_string(x0 + 182) + ",475",
            "blend 0 0",
            At("numR0", x0 + 121, 6),
            At("hpGreen", 112 * p + 103, 333),
            At("numG0", 112 * p + 177, 344),
            At("numG0", 112 * p + 161, 344),
            At("numG1", 112 * p + 145, 344),
            At("fieldFrame", x0, 35),
            At("nextFrame", 144 * p + 71, 35),
        };
        EXPECT_EQ(got, expected);
        // Idle launcher: the block waits at the cursor, without shake.
        f.launcherState = 0;
        calls = Calls(f, 1);
        // The waiting block of cursor column 5 sits at x0 + 130 (5 × 26) and y 75, and it is drawn
        // last.
        EXPECT_EQ(calls.back(), At("block2", x0 + 130, 75));
    }
}

TEST_F(Draw, PausedBoardHidesThePlayAndFreezesCounters) {
    // Scene state 2 on player 2, with a chain, an erase mark and counters that have not caught up,
    // checks that none of this play shows through.
    C_Field& f = Board(2);
    boardtext::Load(f, {"RGBWYRG", "GBWYRGB"});
    f.eraseColour[3][14] = R;
    f.animTimer = 30;
    f.boardState = 2;
    f.chain = 2;
    f.score = 500;
    f.shownScore = 100;
    f.incomingAttack = 3000;
    f.shownIncoming = 1000;
    f.hp = 7300;
    // The paused frame draws text image 3 instead of blocks and NEXT entries. Score digits come
    // from shownScore (100, not 500), and the hit-point digits for 7300 read 7, 3.
    std::vector<std::string> expected = {
        At("faceBack", 327, 205), At("faceFrame", 327, 205), At("face0", 332, 210),     At("namePlate", 332, 298),
        At("fieldBack", 432, 35), At("nextBack", 359, 35),   At("scoreBoard", 432, 0),  At("text3", 437, 150),
        At("numR0", 558, 6),      At("numR0", 542, 6),       At("numR1", 526, 6),       At("hpGreen", 327, 333),
        At("numG3", 401, 344),    At("numG7", 385, 344),     At("fieldFrame", 432, 35), At("nextFrame", 359, 35),
        At("counter1", 438, 44),  // one row
    };
    EXPECT_EQ(Calls(f, 2), expected);
    // A paused Draw leaves both shown counters where they were.
    EXPECT_EQ(f.shownScore, 100);
    EXPECT_EQ(f.shownIncoming, 1000);
}

TEST_F(Draw, FaceAndResultText) {
    struct Case {
        // face names the image set drawn for the face; text is the result text expected at (20,
        // 150), or nullptr for none. Which of the two is drawn depends on scene state, play mode,
        // hp, a block in row 0 and the chain.
        int sceneState, mode;
        double hp;
        bool topRowBlock;
        int chain;
        const char* face;
        const char* text;
    } cases[] = {
        // clang-format off
        {1, MODE_VS_COM, 8000, false, 0, "face", nullptr},
        {1, MODE_VS_COM, 8000, true, 0, "lose", nullptr},
        {1, MODE_VS_COM, 8000, true, 1, "face", nullptr},
        {3, MODE_VS_2P, 8000, true, 0, "face", "text1"},
        {-1, MODE_SURVIVAL, 0, true, 0, "lose", "text2"},
        {3, MODE_VS_COM, 0, false, 0, "face", "text2"},
        {3, MODE_SCORE_ATTACK, 0, false, 0, "face", nullptr},
        {3, MODE_ENDLESS, 0, true, 0, "lose", "text0"},
        {-1, MODE_NONE, 500, false, 0, "face", "text0"},
        {0, MODE_VS_COM, 0, false, 0, "face", nullptr},
        {-2, MODE_VS_COM, 9000, false, 0, "face", nullptr},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sceneState << " " << c.mode << " " << c.hp);
        gameState.playMode = c.mode;
        C_Field& f = Board(1);
        boardtext::Load(f, {"WYWYWYW"});
        // A block in column 4, row 0 puts the stack in the top row.
        if (c.topRowBlock) f.cells[4][0] = W;
        f.hp = c.hp;
        f.chain = c.chain;
        // Frame 13 of the chosen set is expected. The third logged call, after the face background
        // and frame, is the face image.
        f.faceAnimFrame = 13;
        std::vector<std::string> calls = Calls(f, c.sceneState);
        EXPECT_EQ(calls.at(2), At(std::string(c.face) + "13", 220, 210));
        EXPECT_EQ(f.faceState, std::string(c.face) == "lose" ? 1 : 0);
        std::vector<std::string> texts = Only(calls, {"text"});
        EXPECT_EQ(texts, c.text ? std::vector<std::string>{At(c.text, 20, 150)} : std::vector<std::string>{});
    }
}

TEST_F(Draw, HitPointGauge) {
    struct Case {
        // digits lists the gauge digits from the ones digit leftward, drawn 16 px apart from x
        // 289. Green or yellow digits depend on hp and blinkCounter. hpAfter shows that Draw
        // raises a negative hp to 0.
        double hp;
        int blink;
        bool topRowBlock;
        int chain;
        const char* gauge;
        std::vector<std::string> digits;  // ones digit first
        double hpAfter;
    } cases[] = {
        {10000, 0, false, 0, "hpGreen", {"numG0", "numG0", "numG1"}, 10000},
        {20000, 0, false, 0, "hpGreen", {"numG0", "numG0", "numG2"}, 20000},
        {4999.5, 0, false, 0, "hpGreen", {"numG0", "numG5"}, 4999.5},
        {4990, 0, false, 0, "hpGreen", {"numY9", "numY4"}, 4990},
        {4990, 6, false, 0, "hpGreen", {"numG9", "numG4"}, 4990},
        {4990, 11, false, 0, "hpGreen", {"numG9", "numG4"}, 4990},
        {4990, 12, false, 0, "hpGreen", {"numY9", "numY4"}, 4990},
        {91, 6, false, 0, "hpGreen", {"numG1"}, 91},
        {90, 6, false, 0, "hpGreen", {"numY0"}, 90},
        {0, 0, false, 0, "hpYellow", {"numY0"}, 0},
        {-5, 6, false, 0, "hpYellow", {"numY0"}, 0},
        {-5000, 6, false, 0, "hpYellow", {"numY0"}, 0},
        {-1e9, 0, true, 0, "hpYellow", {"numY0"}, 0},
        {8000, 0, true, 0, "hpYellow", {"numG0", "numG8"}, 8000},
        {8000, 6, true, 0, "hpGreen", {"numG0", "numG8"}, 8000},
        {8000, 0, true, 1, "hpGreen", {"numG0", "numG8"}, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " " << c.blink << " " << c.topRowBlock);
        C_Field& f = Board(1);
        Empty(f);
        // A block in row 0 with chain 0 and no blink turns the gauge yellow even at 8000 hit
        // points.
        if (c.topRowBlock) f.cells[0][0] = W;
        f.hp = c.hp;
        f.blinkCounter = c.blink;
        f.chain = c.chain;
        std::vector<std::string> got = Only(Calls(f, 1), {"hp", "numG", "numY"});
        std::vector<std::string> expected = {At(c.gauge, 215, 333)};
        for (size_t i = 0; i < c.digits.size(); ++i) expected.push_back(At(c.digits[i], 289 - 16 * int(i), 344));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(f.hp, c.hpAfter);
    }
}

TEST_F(Draw, ScoreCountsBy48) {
    struct Case {
        // shownScore moves toward score by at most 48 per Draw in scene 1, in either direction:
        // 200 goes 152, 104, 100. Scene 0 jumps straight to the score and scene 2 leaves it alone,
        // and scoreDigits always follows shownScore.
        int shown, score, sceneState;
        std::vector<int> frames;  // shownScore after each draw
    } cases[] = {
        {0, 100, 1, {48, 96, 100, 100}},
        {200, 100, 1, {152, 104, 100, 100}},
        {0, 30, 0, {30}},
        {100, 500, 2, {100, 100}},
        {123456700, 123456789, 1, {123456748, 123456789}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        C_Field& f = Board(1);
        f.shownScore = c.shown;
        f.score = c.score;
        for (int expected : c.frames) {
            f.Draw(c.sceneState);
            EXPECT_EQ(f.shownScore, expected);
            EXPECT_EQ(f.scoreDigits, expected);
        }
    }
}

TEST_F(Draw, ScoreDigits) {
    struct Case {
        // Scores above 99999999 show as eight nines. Leading zeros are not drawn.
        int score;
        std::string digits;  // drawn from the left
    } cases[] = {
        {0, "0"}, {7, "7"}, {48, "48"}, {99999999, "99999999"}, {123456789, "99999999"}, {10203040, "10203040"}};
    for (const Case& c : cases) {
        C_Field& f = Board(2);
        f.score = f.shownScore = c.score;
        std::vector<std::string> got = Only(Calls(f, 1), {"numR"});
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.digits.size(); ++i)
            expected.push_back(At("numR" + std::string(1, c.digits[c.digits.size() - 1 - i]), 558 - 16 * int(i), 6));
        EXPECT_EQ(got, expected) << c.score;
    }
}

TEST_F(Draw, IncomingAttackIcons) {
    C_Field& f = Board(1);
    const int u = 100;
    f.incomingAttack = f.shownIncoming = 555 * u;
    f.shake = 3;  // -5
    // A shake of 3 moves the icons 5 px left of the field's x 20.
    const int left = 20 - 5;
    std::vector<std::string> expected = {
        At("counter5", left + 1, 44),  At("counter2", left + 19, 44), At("counter0", left + 37, 44),
        At("counter0", left + 46, 44), At("counter0", left + 55, 44), At("counter0", left + 64, 44),
        At("counter0", left + 73, 44),
    };
    // 555 units show as one icon of kind 5, one of kind 2 and five of kind 0. The first three
    // icons are 18 px apart, the rest 9 px.
    EXPECT_EQ(Only(Calls(f, 1), {"counter"}), expected);

    // A full row of the biggest icons ends at the field's right edge.
    f.incomingAttack = f.shownIncoming = 100000 * u;
    f.shake = 0;
    std::vector<std::string> row;
    // Ten icons 18 px apart from x 21; the last one starts at 183.
    for (int i = 0; i < 10; ++i) row.push_back(At("counter5", 21 + 18 * i, 44));
    EXPECT_EQ(Only(Calls(f, 1), {"counter"}), row);
}

TEST_F(Draw, IncomingAttackCountsTowardPending) {
    const int u = 100;
    struct Case {
        // shownIncoming approaches incoming in steps and never goes past it. It also moves down
        // when the shown value is too high, stays put in scene 2 and treats an attack unit of 0 as
        // 100.
        int incoming, shown, sceneState, unit, after;
    } cases[] = {
        {600 * u, 0, 1, u, 500 * u},
        {600 * u, 500 * u, 1, u, 550 * u},
        {201 * u, 0, 1, u, 200 * u},
        {200 * u, 0, 1, u, 100 * u},
        {101 * u, 0, 1, u, 100 * u},
        {100 * u, 0, 1, u, 50 * u},
        {51 * u, 0, 1, u, 50 * u},
        {50 * u, 0, 1, u, 10 * u},
        {11 * u, 0, 1, u, 10 * u},
        {10 * u, 0, 1, u, 1 * u},
        {150, 0, 1, u, 100},
        {50, 0, 1, u, 50},
        {97 * u, 100 * u, 1, u, 97 * u},
        {90 * u, 100 * u, 1, u, 95 * u},
        {600 * u, 0, 2, u, 0},
        {0, 0, 1, u, 0},
        {600 * 80, 0, 3, 80, 500 * 80},
        {700, 0, 1, 0, 100},  // a unit of 0 counts as 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.incoming << " " << c.shown);
        gameState.attackUnit = c.unit;
        C_Field& f = Board(2);
        f.incomingAttack = c.incoming;
        f.shownIncoming = c.shown;
        f.Draw(c.sceneState);
        EXPECT_EQ(f.shownIncoming, c.after);
    }
}

TEST_F(Draw, EraseEffectFramesAndFade) {
    struct Case {
        // frame runs from 0 at animTimer 42 and above to 7 just above 10, with none at 10 or below
        // or at 60. blend equals six times animTimer rounded down and kept within 0 to 255, so
        // 41.9 gives 251 and 60 gives 255.
        double animTimer;
        int frame;  // -1 none
        int blend;
    } cases[] = {
        {45, 0, 255},   {44, 0, 255}, {42, 0, 252},  {41.9, 1, 251}, {38, 1, 228}, {30, 3, 180}, {18, 6, 108},
        {17.9, 7, 107}, {14, 7, 84},  {10.5, 7, 63}, {10, -1, 60},   {2, -1, 12},  {-3, -1, 0},  {60, -1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animTimer);
        C_Field& f = Board(2);
        Empty(f);
        f.eraseColour[4][6] = G;
        f.animTimer = c.animTimer;
        f.risePx = 5;
        // The shake of 5 moves the cell 4 px right; risePx moves it 5 px up.
        f.shake = 5;  // +4
        std::vector<std::string> calls = Calls(f, 1);
        std::vector<std::string> expected;
        // The effect image is drawn 27 px left of and 26 px above the block's cell in column 4,
        // row 6.
        if (c.frame >= 0)
            expected.push_back(At("effect4." + std::to_string(c.frame), 437 + 4 + 104 - 27, 111 + 156 - 5 - 26));
        EXPECT_EQ(Only(calls, {"effect"}), expected);
        // The fading block: blend on, the block, blend off, in its cell.
        auto it = std::find(calls.begin(), calls.end(), At("block4", 437 + 4 + 104, 111 + 156 - 5));
        ASSERT_NE(it, calls.end());
        EXPECT_EQ(*(it - 1), "blend 1 " + std::to_string(c.blend));
        EXPECT_EQ(*(it + 1), "blend 0 0");
    }
}

TEST_F(Draw, ChainPopup) {
    // points is the sum shown after the plus image, drawn from the ones digit leftward 10 px
    // apart. Chains above 99 show as 99, and 5000000 points show as six nines.
    struct Case {
        int chain, column, row, points;
        std::vector<std::string> expected;
    } cases[] = {
        {3,
         2,
         10,
         1234,
         {At("numR3", 72 - 19, 371 - 7), At("rensa", 72 - 4, 371 - 5), At("mini4", 72 + 37, 388),
          At("mini3", 72 + 27, 388), At("mini2", 72 + 17, 388), At("mini1", 72 + 7, 388), At("plus", 72 - 20, 388)}},
        {12,
         0,
         10,
         0,
         {At("numR2", 35 - 19, 364), At("numR1", 35 - 35, 364), At("rensa", 35 - 4, 366), At("mini0", 35 + 37, 388),
          At("plus", 35 - 20, 388)}},
        {12,
         1,
         10,
         5,
         {At("numR2", 46 - 19, 364), At("numR1", 46 - 35, 364), At("rensa", 46 - 4, 366), At("mini5", 46 + 37, 388),
          At("plus", 46 - 20, 388)}},
        {150,
         6,
         10,
         5000000,
         {At("numR9", 176 - 19, 364), At("numR9", 176 - 35, 364), At("rensa", 176 - 4, 366), At("mini9", 213, 388),
          At("mini9", 203, 388), At("mini9", 193, 388), At("mini9", 183, 388), At("mini9", 173, 388),
          At("mini9", 163, 388), At("plus", 176 - 20, 388)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        C_Field& f = Board(1);
        Empty(f);
        f.boardState = 2;
        f.chain = c.chain;
        f.popupColumn = c.column;
        f.popupRow = c.row;
        f.popupPoints = c.points;
        f.risePx = 0;
        // The popup positions in the cases carry no shake offset, although the shake here is 1.
        f.shake = 1;  // the popup does not shake
        f.launcherState = 1;
        std::vector<std::string> calls = Calls(f, 1);
        // The popup calls are the last ones of the frame, so only the tail of the list is
        // compared.
        std::vector<std::string> tail(calls.end() - int(c.expected.size()), calls.end());
        EXPECT_EQ(tail, c.expected);
        // Paused or outside the erase animation there is no popup.
        f.boardState = 3;
        EXPECT_TRUE(Only(Calls(f, 1), {"rensa", "plus", "mini"}).empty());
        f.boardState = 2;
        EXPECT_TRUE(Only(Calls(f, 2), {"rensa", "plus", "mini"}).empty());
    }
}

// ---- whole frames against reference pictures ----

std::vector<uint8_t> ReadPngRgb(const std::string& path, int& w, int& h) {
    // Reads with libpng's simplified API as 8-bit RGB, three bytes per pixel. Width and height are
    // set once the header is read. An empty vector means the read failed, and then the size checks
    // in ExpectFrame fail.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    w = int(image.width);
    h = int(image.height);
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

void ExpectFrame(const std::string& name) {
    const std::string reference = std::string(PLINOA_TEST_DATA) + "/" + name + ".png";
    // With PLINOA_WRITE_REFERENCE set, the current frame first overwrites the reference, so the
    // comparison that follows passes and the picture becomes the new reference.
    if (getenv("PLINOA_WRITE_REFERENCE")) {
        ASSERT_TRUE(kit_test::SaveBackBufferPng(reference));
    }
    // The process id in the name keeps runs in parallel from writing the same file.
    const std::string actual = "/tmp/plinoa-draw-" + std::to_string(getpid()) + "-" + name + ".png";
    ASSERT_TRUE(kit_test::SaveBackBufferPng(actual));
    int rw = 0, rh = 0, aw = 0, ah = 0;
    std::vector<uint8_t> ref = ReadPngRgb(reference, rw, rh);
    std::vector<uint8_t> got = ReadPngRgb(actual, aw, ah);
    // A reference that could not be read leaves a width of 0, so this assertion names the
    // reference path. Equal widths and heights keep the loop below within both buffers.
    ASSERT_EQ(rw, 640) << reference;
    ASSERT_EQ(aw, 640);
    ASSERT_EQ(rh, ah);
    int differing = 0, firstX = -1, firstY = -1;
    for (size_t i = 0; i < ref.size(); i += 3)
        if (ref[i] != got[i] || ref[i + 1] != got[i + 1] || ref[i + 2] != got[i + 2]) {
            // Only the first differing pixel's position is kept, worked out from the byte index
            // over three bytes per pixel and 640 pixels per row.
            if (differing++ == 0) {
                firstX = int(i / 3) % 640;
                firstY = int(i / 3) / 640;
            }
        }
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY << "; see " << actual;
    // The actual frame is kept on disk only when it differs, so the failure message can point to
    // it.
    if (differing == 0) remove(actual.c_str());
}

// Fills of the stand-in assets (boardassets::Write), for single pixels of a frame.
using boardassets::Rgba;
const Rgba kFieldBackFill = {30, 30, 70, 255}, kNextBackFill = {60, 30, 60, 255}, kHpGreenFill = {20, 120, 20, 255},
           kHpYellowFill = {150, 140, 10, 255};
// Colour numbers start at 1, the asset colour table at 0.
Rgba BlockFill(int colour) { return boardassets::kColours[colour - 1]; }

// One screen pixel, as the 16-bit back buffer keeps the colour.
void ExpectPixel(int x, int y, Rgba c, const char* what) {
    // Packs the colour the way a 5-6-5 buffer keeps it. (30, 30, 70) gives (3 << 11) | (7 << 5) |
    // 8 = 6376, so only the top 5, 6 and 5 bits of the channels count.
    const uint16_t want = uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    EXPECT_EQ(kit_test::Pixel(x, y), want) << what << " at " << x << "," << y;
}

// Seed 7 deals both boards the queue G R Y G Y (worked out with the generator's
// model), so the NEXT panels show R, Y, G and player 2's launched block is G.

TEST_F(Draw, FrameOfTwoBoardsInPlay) {
    // Player 1 is in the middle of an erase with a chain popup, risen by 9, with a blinking gauge
    // and an incoming attack. Player 2 is shaken, with a block in flight and a score still
    // counting up. The single pixels below are chosen 13 px into a cell or panel.
    C_Field& a = Board(1);
    boardtext::Load(a, {"....r..", "...GY..", "..RWBGR", "BGYrGBW", "WBRYWRy", "RYGBRGB", "GWBGYWR"});
    a.eraseColour[2][9] = B;
    a.eraseColour[2][10] = B;
    a.eraseColour[3][10] = B;
    a.boardState = 2;
    a.animTimer = 30;
    a.chain = 3;
    a.popupColumn = 2;
    a.popupRow = 10;
    a.popupPoints = 540;
    a.risePx = 9;
    a.score = a.shownScore = 123450;
    a.hp = 4990;
    a.blinkCounter = 2;
    a.incomingAttack = a.shownIncoming = 265 * 100;
    a.cursor = 1;
    a.queue[0] = G;

    C_Field& b = Board(2);
    boardtext::Load(b, {"Y..W...", "GR.BR.Y", "WB.GW.B", "RYRBYGR", "BGWYRBW", "GRBGWRY", "YWGRBGB", "RBYWGWR",
                        "WGRBYRG", "BYGRWBY", "GWBYRGW", "RBYGBRB", "YGRWGYR", "BRGYRWG", "GWYBWBY"});
    b.shake = 3;
    b.launcherState = 1;
    b.flyColumn = 2;
    b.flyY = 205;
    b.cursor = 2;
    b.hp = 12000;
    b.score = 9000;
    b.shownScore = 8000;
    b.incomingAttack = 0;
    b.shownIncoming = 0;

    // Clearing first makes the frame the product of these two Draw calls alone.
    ClearDrawTarget();
    a.Draw(1);
    b.Draw(1);
    ExpectFrame("two_boards_in_play");

    // Cell (0, 13) of player 1 risen by 9: x 20, y 111 + 338 - 9 = 440.
    ExpectPixel(33, 453, BlockFill(W), "player 1 cell 0,13");
    // Cell (0, 1) of player 2 shaken by -5: x 437 - 5 = 432, y 137; left of it the field.
    ExpectPixel(433, 150, BlockFill(Y), "player 2 cell 0,1");
    ExpectPixel(431, 150, kFieldBackFill, "player 2 field left of column 0");
    // The launched block of player 2 in column 2 at flyY 205.
    ExpectPixel(497, 218, BlockFill(G), "player 2 launched block");
    // NEXT entries 1..3 at x 144 + 91 = 235, y 55, 105 and 155.
    ExpectPixel(248, 68, BlockFill(R), "player 1 NEXT 1");
    ExpectPixel(248, 118, BlockFill(Y), "player 1 NEXT 2");
    ExpectPixel(248, 168, BlockFill(G), "player 1 NEXT 3");
    ExpectPixel(392, 68, BlockFill(R), "player 2 NEXT 1");
    ExpectPixel(235, 55, {20, 20, 20, 255}, "player 1 NEXT 1 top-left border");
    ExpectPixel(234, 55, kNextBackFill, "player 1 NEXT panel left of its block");
    // Player 1's gauge at (215, 333), green with 4990 hit points; its 49 blinks
    // yellow (blinkCounter 2), ones digit at x 289.
    ExpectPixel(220, 340, kHpGreenFill, "player 1 gauge");
    ExpectPixel(292, 347, {255, 255, 60, 255}, "player 1 gauge digit 9");
}

TEST_F(Draw, FrameOfPausedAndFinishedBoards) {
    // In two-player mode player 1 draws in scene state 2 and player 2 in scene state 3, with a
    // full board, hp below 0 and the largest shake.
    gameState.playMode = MODE_VS_2P;
    C_Field& a = Board(1);
    boardtext::Load(a, {"RGBWYRG", "GBWYRGB", "BWYRGBW"});
    a.hp = 3000;
    a.incomingAttack = a.shownIncoming = 30 * 100;
    C_Field& b = Board(2);
    boardtext::Load(b, {"RGBWYRG", "GBWYRGB", "BWYRGBW", "WYRGBWY", "YRGBWYR", "RGBWYRG", "GBWYRGB", "BWYRGBW",
                        "WYRGBWY", "YRGBWYR", "RGBWYRG", "GBWYRGB", "BWYRGBW", "WYRGBWY", "YRGBWYR", "RGBWYRG"});
    b.hp = -300;
    b.shake = -19;
    b.faceAnimFrame = 12;

    ClearDrawTarget();
    a.Draw(2);
    b.Draw(3);
    ExpectFrame("paused_and_lost");
    // Drawing the finished board raised its negative hp to 0.
    EXPECT_EQ(b.hp, 0);

    // Paused: no blocks and no NEXT queue, the panels and the gauge stay.
    ExpectPixel(33, 461, kFieldBackFill, "player 1 cell 0,13 while paused");
    ExpectPixel(248, 68, kNextBackFill, "player 1 NEXT 1 while paused");
    ExpectPixel(220, 340, kHpGreenFill, "player 1 gauge");
    // Lost: shaken by +10, so cell (0, 0) at x 447, y 111; yellow gauge at (327, 333).
    ExpectPixel(460, 124, BlockFill(R), "player 2 cell 0,0");
    ExpectPixel(392, 68, BlockFill(R), "player 2 NEXT 1");
    ExpectPixel(332, 340, kHpYellowFill, "player 2 gauge at 0 hit points");
    // The stack in row 0 shows the losing face, frame 12: sheet row 1, red channel inverted.
    ExpectPixel(342, 220, {255 - 200, 10 * 2 + 40, 60, 255}, "player 2 losing face 12");
}

}  // namespace
