#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/genassets/AssetSet.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace {

using genassets::AllAssets;
using genassets::AssetKind;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The set is written once per test into a scratch folder, which becomes the
// working folder so the kit opens the game's own relative paths.
class AssetSet : public support::HeadlessKitTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Root().empty());
        std::string error;
        ASSERT_TRUE(genassets::WriteAssetSet(dir_.Root(), &error)) << error;
        HeadlessKitTest::SetUp();
    }
    TempFolder dir_{"plinoa-genassets"};
};

TEST_F(AssetSet, PicturesLoadAtTheSizesAndCellsTheGameDrawsThem) {
    for (const auto& a : AllAssets()) {
        if (a.kind != AssetKind::Picture) continue;
        int h = LoadGraphicFile(a.path.c_str());
        EXPECT_NE(h, -1) << a.path;  // also fails when an alpha companion differs in size
        DeleteHandle(h);
    }

    struct Size {
        std::string path;
        int w, h;
    };
    const std::string ifc = "Material/CG/InterFace/", bg = "Material/CG/BG/", ch = "Material/CG/Character/";
    std::vector<Size> sizes = {
        {ifc + "FieldBack.png", 192, 445},
        {ifc + "FieldFrame.png", 192, 445},
        {ifc + "NextBack.png", 66, 166},
        {ifc + "NextFrame.png", 66, 166},
        {ifc + "ScoreBoard.png", 192, 34},
        {ifc + "FaceBack.png", 98, 126},
        {ifc + "FaceFrame.png", 98, 126},
        {ifc + "HP_G.png", 98, 44},
        {ifc + "HP_Y.png", 98, 44},
        {ifc + "GuideBar_Y.png", 26, 364},
        {ifc + "Text_GameOver.png", 182, 60},
        {ifc + "Text_Pause.png", 182, 60},
        {ifc + "WatchBoard.png", 120, 34},
        {ifc + "Colon.png", 10, 22},
        {ifc + "Counter_S.png", 9, 18},
        {ifc + "Counter_L50.png", 18, 18},
        {ifc + "Cursor2P.png", 96, 96},
        {ch + "CharaName13_S.png", 88, 24},
        {ch + "D00_Rand.png", 880, 176},
        {bg + "logo.png", 640, 480},
        {bg + "Back_Sogen.png", 640, 480},
        {bg + "BackTitle.png", 640, 480},
        {bg + "CharaSelect.png", 640, 480},
        {bg + "Result2P.png", 640, 480},
        {bg + "Back_Menu06.png", 128, 128},
        {bg + "RankingBoard.png", 320, 450},
        {"Material/CG/Menu/TextBoard.png", 640, 120},
    };
    for (const char* c : {"B", "R", "W", "G", "Y"})
        for (int p = 1; p <= 6; ++p) {
            sizes.push_back({ifc + "Block_" + c + std::to_string(p) + ".png", 26, 26});
            if (p == 1 || p >= 4) sizes.push_back({ifc + "TevroBlock_" + c + std::to_string(p) + ".png", 26, 26});
        }
    for (const Size& s : sizes) {
        int h = LoadGraphicFile(s.path.c_str()), w = 0, ht = 0;
        ASSERT_NE(h, -1) << s.path;
        GetGraphicSize(h, &w, &ht);
        EXPECT_EQ(w, s.w) << s.path;
        EXPECT_EQ(ht, s.h) << s.path;
        DeleteHandle(h);
    }

    struct Cells {
        std::string path;
        int count, columns, rows, w, h;
    };
    std::vector<Cells> strips = {
        {ifc + "Effect2_W.png", 8, 8, 1, 80, 80},
        {ifc + "Num_R.png", 10, 10, 1, 16, 22},
        {ifc + "Num_B.png", 10, 10, 1, 16, 22},
        {ifc + "MiniNum.png", 10, 10, 1, 10, 14},
    };
    for (const char* n : {"01", "02", "03", "04", "05", "06", "07", "08", "13", "14", "15"})
        for (const char* kind : {"_Normal1", "_Normal2", "_Lose1", "_Lose2"})
            strips.push_back({ch + "D" + n + kind + ".png", 20, 10, 2, 88, 88});
    for (const Cells& c : strips) {
        std::vector<int> handles(size_t(c.count), -1);
        EXPECT_EQ(LoadGraphicCells(c.path.c_str(), c.count, c.columns, c.rows, c.w, c.h, handles.data()), 0) << c.path;
        int w = 0, h = 0;
        GetGraphicSize(handles.back(), &w, &h);
        EXPECT_EQ(w, c.w) << c.path;
        EXPECT_EQ(h, c.h) << c.path;
        for (int handle : handles) DeleteHandle(handle);
    }
}

// A highlighted menu item is drawn at x 30; it must end before whatever the
// page draws to its right in the same row: the value column at x 330 on the
// rules and options pages, the ranking board at x 320 on the records page, the
// screen's edge where nothing else stands.
TEST_F(AssetSet, MenuItemsEndBeforeWhatTheirPagesDrawBesideThem) {
    struct Place {
        const char* page;
        const char* item;
        int limit;  // first x the item must not reach
    };
    const Place places[] = {
        {"top", "Menu_1PPlay", 640},
        {"top", "Menu_2PPlay", 640},
        {"top", "Menu_Option", 640},
        {"top", "Menu_Record", 640},
        {"top", "Menu_Exit", 640},
        {"one player", "Menu_Endress", 640},
        {"one player", "Menu_ScoreAttack", 640},
        {"one player", "Menu_Survival", 640},
        {"one player", "Menu_Back_B", 640},
        {"two players", "Menu_VSCom", 640},
        {"two players", "Menu_VS2P", 640},
        {"two players", "Menu_VS2P_not", 640},
        {"two players", "Menu_Back_R", 640},
        {"rules", "Menu_Block", 330},  // pattern name and digits
        {"rules", "Menu_BGM", 330},
        {"rules", "Menu_AdvRule", 330},  // OFF / ON
        {"rules", "Menu_Ojama", 330},    // hundreds digit of the attack power
        {"rules", "Menu_Play", 640},
        {"rules", "Menu_Back_B", 640},
        {"records", "Menu_Endress", 320},
        {"records", "Menu_ScoreAttack", 320},
        {"records", "Menu_Survival", 320},
        {"records", "Menu_Back_B", 320},
        {"options", "Menu_Size", 330},
        {"options", "Menu_Button", 640},
        {"options", "Menu_Frame", 330},
        {"options", "Menu_SoundTest", 330},
        {"options", "Menu_Delete", 640},
        {"options", "Menu_Back_Y", 640},
        {"remap", "Menu_Button", 640},
    };
    const std::set<std::string> neverDrawn = {"Menu_HowToPlay", "Menu_Story", "Menu_Practice"};

    std::set<std::string> placed;
    for (const Place& p : places) {
        const std::string path = std::string("Material/CG/Menu/") + p.item + ".png";
        placed.insert(p.item);
        int h = LoadGraphicFile(path.c_str()), w = 0, ht = 0;
        ASSERT_NE(h, -1) << path;
        GetGraphicSize(h, &w, &ht);
        EXPECT_LE(30 + w, p.limit) << p.item << " on the " << p.page << " page is " << w << " wide";
        // What shows of it, too: nothing at or past the limit when drawn at x 30.
        ClearDrawTarget();
        DrawGraphic(30, 12, h, 1);
        int rightmost = -1;
        for (int y = 12; y < 12 + ht && y < 480; ++y)
            for (int x = 30; x < 640; ++x)
                if (kit_test::Pixel(x, y) != 0) rightmost = std::max(rightmost, x);
        EXPECT_GT(rightmost, 30) << p.item << " shows nothing";
        EXPECT_LT(rightmost, p.limit) << p.item << " on the " << p.page << " page";
        DeleteHandle(h);
    }
    // Every item picture of the set is either placed above or never drawn.
    const std::string prefix = "Material/CG/Menu/Menu_";
    for (const auto& a : AllAssets()) {
        if (a.path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string item = a.path.substr(prefix.size() - 5, a.path.size() - (prefix.size() - 5) - 4);
        EXPECT_TRUE(placed.count(item) || neverDrawn.count(item)) << item << " has no place in the table";
    }
}

TEST_F(AssetSet, BlocksShowTheirColourAtTheProbeAndDigitCellsDiffer) {
    const char* letters = "BRWGY";
    for (int c = 0; c < 5; ++c)
        for (int p = 1; p <= 6; ++p) {
            std::string path = "Material/CG/InterFace/Block_" + std::string(1, letters[c]) + std::to_string(p) + ".png";
            ClearDrawTarget();
            int h = LoadGraphicFile(path.c_str());
            DrawGraphic(100, 100, h, 1);
            const genassets::Rgb want = genassets::kBlockColours[c];
            for (int dy = -4; dy <= 4; ++dy)
                EXPECT_EQ(kit_test::Pixel(100 + genassets::kBlockProbeX, 100 + genassets::kBlockProbeY + dy),
                          MakeColorCode(want.r, want.g, want.b))
                    << path << " row " << genassets::kBlockProbeY + dy;
            DeleteHandle(h);
        }

    // Each digit drawn alone at 1x, as the screens draw them, over a backdrop
    // that none of them uses, so that its edge shows as well as its ink, must
    // differ from every other digit in at least a stroke of 2 x 4 pixels: the
    // smallest digits' strokes are two thick, and a 0 that differs from an 8 in
    // a dot reads as one.
    constexpr long kTellApart = 8;
    for (const char* strip : {"Num_R", "Num_G", "Num_Y", "Num_B", "MiniNum"}) {
        std::string path = std::string("Material/CG/InterFace/") + strip + ".png";
        bool mini = std::strcmp(strip, "MiniNum") == 0;
        int w = mini ? 10 : 16, h = mini ? 14 : 22;
        int cells[10];
        ASSERT_EQ(LoadGraphicCells(path.c_str(), 10, 10, 1, w, h, cells), 0) << path;
        const unsigned backdrop = MakeColorCode(255, 0, 255);
        std::vector<uint16_t> looks[10];
        for (int d = 0; d < 10; ++d) {
            DrawRectangle(0, 0, w, h, backdrop, 1);
            DrawGraphic(0, 0, cells[d], 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) looks[d].push_back(kit_test::Pixel(x, y));
            EXPECT_NE(std::count(looks[d].begin(), looks[d].end(), backdrop), long(looks[d].size()))
                << path << " digit " << d << " is empty";
            DeleteHandle(cells[d]);
        }
        for (int a = 0; a < 10; ++a)
            for (int b = a + 1; b < 10; ++b) {
                long differ = 0;
                for (size_t i = 0; i < looks[a].size(); ++i) differ += looks[a][i] != looks[b][i];
                EXPECT_GE(differ, kTellApart)
                    << path << ": " << a << " and " << b << " differ in " << differ << " pixels only";
            }
    }
}

// ---- Reading the pictures where the screens draw them.

// Relative luminance of a shown pixel and the contrast ratio of two
// luminances as WCAG 2 defines them; it asks 4.5 : 1 of normal text.
double LuminanceAt(int x, int y) {
    const kit_test::Rgb c = kit_test::PixelRgb(x, y);
    const int rgb[3] = {c.r, c.g, c.b};
    double lin[3];
    for (int i = 0; i < 3; ++i) {
        const double c = rgb[i] / 255.0;
        lin[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
constexpr double kReadableContrast = 4.5;

unsigned Code(genassets::Rgb c) { return MakeColorCode(c.r, c.g, c.b); }

// The records page draws its ranking board at (320, 30), the game-over screen
// its frame at (0, 0). On both the table's title stands at (440, 47) in the
// 16-pixel font with its shadow one pixel right and down (at most nine
// full-width characters), and row i at y = 93 + 40 i: names from x 365, the
// 16-pixel texts from y, the 20-pixel scores from y - 3, the scores
// right-aligned to x 625, survival wins to 519 and survival scores to 627.
// Each of these boxes, two pixels around it included, must lie on the board's
// plain inside: covered by it, and in one colour.
TEST_F(AssetSet, RankingBoardsLeaveRoomForTheTitleAndAllTenRows) {
    struct Board {
        const char* path;
        int x, y;
    };
    const Board boards[] = {{"Material/CG/BG/RankingBoard.png", 320, 30}, {"Material/CG/BG/Result.png", 0, 0}};
    struct Box {
        std::string what;
        int x0, y0, x1, y1;  // x1 and y1 just past the box
    };
    std::vector<Box> boxes = {{"the title", 440, 47, 440 + 9 * 16 + 1, 47 + 16 + 1}};
    for (int i = 0; i < 10; ++i) {
        const int y = 93 + 40 * i;
        boxes.push_back({"row " + std::to_string(i + 1), 365, y - 3, 627, std::max(y - 3 + 20, y + 16)});
    }
    constexpr int kRoom = 2;
    for (const Board& b : boards) {
        int h = LoadGraphicFile(b.path);
        ASSERT_NE(h, -1) << b.path;
        ClearDrawTarget();
        DrawGraphic(b.x, b.y, h, 1);
        for (const Box& box : boxes) {
            const uint16_t inside = kit_test::Pixel(box.x0 - kRoom, box.y0 - kRoom);
            EXPECT_NE(inside, 0) << b.path << ": " << box.what << " lies off the board";
            int other = 0, firstX = -1, firstY = -1;
            for (int y = box.y0 - kRoom; y < box.y1 + kRoom; ++y)
                for (int x = box.x0 - kRoom; x < box.x1 + kRoom; ++x)
                    if (kit_test::Pixel(x, y) != inside && other++ == 0) firstX = x, firstY = y;
            EXPECT_EQ(other, 0) << b.path << ": " << box.what << " meets the frame or a line, first at (" << firstX
                                << ", " << firstY << ")";
        }
        DeleteHandle(h);
    }
}

// The character select draws portrait i (the top-left cell of the first
// player's sheet, for both sides) at (26 + 100 (i mod 6), 61 + 100 (i / 6)),
// and a side's cursor over it 4 pixels up and to the left. The sheets name no
// player, and no pixel of either cursor lands on a portrait's number or name.
TEST_F(AssetSet, PortraitsNameNoPlayerAndTheirLetteringStaysClearOfBothCursors) {
    const char* const sheets[] = {"01", "02", "03", "04", "05", "06", "07", "08", "14", "15", "13"};  // cells 0..10
    const std::string ch = "Material/CG/Character/D";
    int cursors[2] = {LoadGraphicFile("Material/CG/InterFace/Cursor1P.png"),
                      LoadGraphicFile("Material/CG/InterFace/Cursor2P.png")};
    ASSERT_NE(cursors[0], -1);
    ASSERT_NE(cursors[1], -1);
    for (int i = 0; i < 11; ++i) {
        const std::string n = sheets[i];
        for (const char* kind : {"_Normal", "_Lose"})
            EXPECT_EQ(ReadAll(ch + n + kind + "1.png"), ReadAll(ch + n + kind + "2.png"))
                << "D" << n << kind << ": the two players' sheets differ, so one names its player";

        int sheet = LoadGraphicFile((ch + n + "_Normal1.png").c_str());
        int portrait = CreateSubGraphic(0, 0, 88, 88, sheet);
        const int px = 26 + 100 * (i % 6), py = 61 + 100 * (i / 6);
        ClearDrawTarget();
        DrawGraphic(px, py, portrait, 1);
        std::vector<std::pair<int, int>> lettering;
        for (int y = py; y < py + 88; ++y)
            for (int x = px; x < px + 88; ++x)
                if (kit_test::Pixel(x, y) == Code(genassets::kPortraitLettering)) lettering.push_back({x, y});
        EXPECT_GE(lettering.size(), 40u) << "D" << n << ": no number and name to read";

        for (int side = 0; side < 2; ++side) {
            ClearDrawTarget();
            DrawGraphic(px - 4, py - 4, cursors[side], 1);
            int covered = 0;
            for (auto [x, y] : lettering) covered += kit_test::Pixel(x, y) != 0;
            EXPECT_EQ(covered, 0) << "D" << n << ": the " << side + 1 << "P cursor covers " << covered
                                  << " pixels of the lettering";
        }
        DeleteHandle(portrait);
        DeleteHandle(sheet);
    }
    for (int c : cursors) DeleteHandle(c);
}

// Each board's round-end and pause word stands at (X0, 150), X0 = 417 p - 397
// the left edge of player p's field, and the countdown's 3, 2 and 1 stand at
// (103, 160) and (520, 160): in column 3, where the guide bar stands while the
// cursor has not moved. A chain pop-up over the cell (cx, cy) draws its count
// with the ones digit at (cx - 19, cy - 7) and the tens at (cx - 35, cy - 7),
// its points with the ones digit at (cx + 37, cy + 17), each further digit ten
// pixels to the left. Over the empty field with a guide bar of any colour in any column,
// and over a full stack of any block picture at any rise, every letter and
// digit keeps its colour and every pixel within two pixels of it contrasts with
// it enough to read.
TEST_F(AssetSet, BannersCountdownAndChainPopupDigitsReadOverAnyStack) {
    const std::string ifc = "Material/CG/InterFace/";
    struct Lettering {
        std::string what;
        int graphic;
        genassets::Rgb ink;
        int x[2], y;                                         // on player 1's board and on player 2's
        size_t leastInk = 40;                                // pixels of ink it shows at the least
        std::vector<std::pair<int, int>> letters{}, ring{};  // from the top-left corner
        double inkLuminance = 0;
        double worst = 1e9;
        std::string worstOver{};
        int changed = 0;
    };
    std::vector<int> handles;
    auto load = [&](const std::string& file) {
        handles.push_back(LoadGraphicFile((ifc + file).c_str()));
        return handles.back();
    };
    std::vector<Lettering> all;
    for (const genassets::WordPicture& b : genassets::kBanners)
        all.push_back({b.file, load(b.file), b.ink, {20, 437}, 150});
    int digits[10];
    ASSERT_EQ(LoadGraphicCells((ifc + "Num_B.png").c_str(), 10, 10, 1, 16, 22, digits), 0);
    handles.insert(handles.end(), std::begin(digits), std::end(digits));
    for (int d = 1; d <= 3; ++d)
        all.push_back({"countdown " + std::to_string(d), digits[d], genassets::kTimerDigitInk, {103, 520}, 160});
    // Every digit of the pop-up, over column 2, row 4 (cx = X0 + 52, cy = 215):
    // the chain count's at its ones place (cx - 19, cy - 7) or its tens place
    // (cx - 35), the points' at the place d mod 6 from the right, so that the
    // digits fall at several offsets from the block edges.
    int count[10];
    ASSERT_EQ(LoadGraphicCells((ifc + "Num_R.png").c_str(), 10, 10, 1, 16, 22, count), 0);
    handles.insert(handles.end(), std::begin(count), std::end(count));
    for (int d = 0; d <= 9; ++d) {
        const int x = 52 - (d % 2 ? 35 : 19), y = 215 - 7;  // x from X0
        all.push_back(
            {"pop-up count digit " + std::to_string(d), count[d], genassets::kScoreDigitInk, {20 + x, 437 + x}, y});
    }
    int points[10];
    ASSERT_EQ(LoadGraphicCells((ifc + "MiniNum.png").c_str(), 10, 10, 1, 10, 14, points), 0);
    handles.insert(handles.end(), std::begin(points), std::end(points));
    for (int d = 0; d <= 9; ++d) {
        const int x = 52 + 37 - 10 * (d % 6), y = 215 + 17;  // x from X0
        all.push_back(
            {"pop-up digit " + std::to_string(d), points[d], genassets::kPopupDigitInk, {20 + x, 437 + x}, y, 16});
    }

    // The letters: what shows the ink drawn over black; their ring: the rest
    // within two pixels.
    constexpr int kRing = 2;
    for (Lettering& l : all) {
        ASSERT_NE(l.graphic, -1) << l.what;
        int w = 0, h = 0;
        GetGraphicSize(l.graphic, &w, &h);
        ClearDrawTarget();
        DrawGraphic(l.x[0], l.y, l.graphic, 1);
        std::set<std::pair<int, int>> letters, ring;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (kit_test::Pixel(l.x[0] + x, l.y + y) == Code(l.ink)) letters.insert({x, y});
        for (auto [x, y] : letters)
            for (int dy = -kRing; dy <= kRing; ++dy)
                for (int dx = -kRing; dx <= kRing; ++dx)
                    if (!letters.count({x + dx, y + dy})) ring.insert({x + dx, y + dy});
        l.letters.assign(letters.begin(), letters.end());
        l.ring.assign(ring.begin(), ring.end());
        ASSERT_GE(l.letters.size(), l.leastInk) << l.what << " shows no letters";
        l.inkLuminance = LuminanceAt(l.x[0] + l.letters[0].first, l.y + l.letters[0].second);
    }

    // What lies below, on both fields: the field's back, then a guide bar or a
    // stack of one block picture over every cell.
    struct Below {
        std::string what;
        int graphic;
        int column = -1;  // a guide bar's
        int rise = 0;     // a stack's
    };
    std::vector<Below> belows;
    const int fieldBack = load("FieldBack.png");
    for (const char* c : {"B", "R", "W", "G", "Y"}) {
        const int bar = load(std::string("GuideBar_") + c + ".png");
        for (int column = 0; column < 7; ++column)
            belows.push_back({std::string("guide bar ") + c + " in column " + std::to_string(column), bar, column});
        for (int p = 1; p <= 6; ++p)
            for (const char* kind : {"Block_", "TevroBlock_"}) {
                const std::string file = kind + std::string(c) + std::to_string(p) + ".png";
                const int block = load(file);
                if (block == -1) continue;  // star blocks come in some patterns only
                for (int rise : {0, 13}) belows.push_back({file + " rising " + std::to_string(rise), block, -1, rise});
            }
    }
    for (const Below& below : belows) {
        for (Lettering& l : all) {
            for (int p = 1; p <= 2; ++p) {
                const int x0 = 417 * p - 397;
                DrawGraphic(x0 - 5, 35, fieldBack, 1);
                if (below.column >= 0) {
                    DrawGraphic(x0 + 26 * below.column, 111, below.graphic, 1);
                } else {
                    for (int c = 0; c < 7; ++c)
                        for (int r = 0; r < 16; ++r)
                            DrawGraphic(x0 + 26 * c, 111 + 26 * r - below.rise, below.graphic, 1);
                }
                DrawGraphic(l.x[p - 1], l.y, l.graphic, 1);
            }
            for (int p = 0; p < 2; ++p) {
                for (auto [x, y] : l.letters) l.changed += kit_test::Pixel(l.x[p] + x, l.y + y) != Code(l.ink);
                for (auto [x, y] : l.ring) {
                    const double c = Contrast(l.inkLuminance, LuminanceAt(l.x[p] + x, l.y + y));
                    if (c < l.worst) {
                        l.worst = c;
                        l.worstOver =
                            below.what + " at (" + std::to_string(l.x[p] + x) + ", " + std::to_string(l.y + y) + ")";
                    }
                }
            }
        }
    }
    for (const Lettering& l : all) {
        EXPECT_EQ(l.changed, 0) << l.what << ": letters take on what lies below";
        EXPECT_GE(l.worst, kReadableContrast) << l.what << " over " << l.worstOver;
    }
    for (int h : handles) DeleteHandle(h);
}

TEST_F(AssetSet, SoundsAreDistinctWavesAndMusicIsVorbis) {
    std::set<std::string> effects;
    for (const auto& a : AllAssets()) {
        if (a.kind == AssetKind::Picture) continue;
        for (int type : {0, 2, 3}) {  // decoded, compressed and streamed, as the game loads them
            SetSoundLoadType(type);
            int h = LoadSoundFile(a.path.c_str());
            EXPECT_NE(h, -1) << a.path << " load type " << type;
            DeleteHandle(h);
        }
        SetSoundLoadType(0);
        if (a.kind == AssetKind::Sound) {
            std::string wav = ReadAll(a.path);
            ASSERT_GT(wav.size(), 44u) << a.path;
            EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0) << a.path;
            EXPECT_EQ(wav.compare(8, 8, "WAVEfmt "), 0) << a.path;
            EXPECT_EQ(wav.compare(36, 4, "data"), 0) << a.path;
            effects.insert(wav.substr(44));
            double seconds = (wav.size() - 44) / 2.0 / 22050.0;
            EXPECT_GT(seconds, 0.03) << a.path;
            EXPECT_LT(seconds, 1.0) << a.path;
        } else if (a.kind == AssetKind::Music) {
            OggVorbis_File vf;
            ASSERT_EQ(ov_fopen(a.path.c_str(), &vf), 0) << a.path;
            EXPECT_EQ(ov_info(&vf, -1)->channels, 1) << a.path;
            double seconds = ov_time_total(&vf, -1);
            EXPECT_GT(seconds, 4.0) << a.path;
            EXPECT_LT(seconds, 60.0) << a.path;
            ov_clear(&vf);
        }
    }
    EXPECT_EQ(effects.size(), size_t(std::count_if(AllAssets().begin(), AllAssets().end(),
                                                   [](const auto& a) { return a.kind == AssetKind::Sound; })));
}

TEST(AssetSetOutput, IsTheSameOnEveryRunAndFailsOnAnUnwritableFolder) {
    TempFolder folderA("plinoa-genassets-a"), folderB("plinoa-genassets-b");
    const std::string a = folderA.Root(), b = folderB.Root();
    ASSERT_FALSE(a.empty() || b.empty());
    ASSERT_TRUE(genassets::WriteAssetSet(a, nullptr));
    ASSERT_TRUE(genassets::WriteAssetSet(b, nullptr));
    int files = 0;
    for (const auto& asset : AllAssets()) {
        std::string one = ReadAll(a + "/" + asset.path);
        EXPECT_FALSE(one.empty()) << asset.path;
        EXPECT_EQ(one, ReadAll(b + "/" + asset.path)) << asset.path;
        ++files;
    }
    EXPECT_GT(files, 0);

    std::ofstream(a + "/plain-file") << "x";
    std::string error;
    EXPECT_FALSE(genassets::WriteAssetSet(a + "/plain-file", &error));
    EXPECT_NE(error.find("plain-file/Material/"), std::string::npos) << error;
}

}  // namespace
