#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/genassets/AssetSet.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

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
        {ifc + "FieldBack.png", 192, 445},  {ifc + "FieldFrame.png", 192, 445}, {ifc + "NextBack.png", 66, 166},
        {ifc + "NextFrame.png", 66, 166},   {ifc + "ScoreBoard.png", 192, 34},  {ifc + "FaceBack.png", 98, 126},
        {ifc + "FaceFrame.png", 98, 126},   {ifc + "HP_G.png", 98, 44},         {ifc + "HP_Y.png", 98, 44},
        {ifc + "GuideBar_Y.png", 26, 364},  {ifc + "Text_GameOver.png", 182, 60}, {ifc + "Text_Pause.png", 182, 60},
        {ifc + "WatchBoard.png", 120, 34},  {ifc + "Colon.png", 10, 22},        {ifc + "Counter_S.png", 9, 18},
        {ifc + "Counter_L50.png", 18, 18},  {ifc + "Cursor2P.png", 96, 96},     {ch + "CharaName13_S.png", 88, 24},
        {ch + "D00_Rand.png", 880, 176},    {bg + "logo.png", 640, 480},        {bg + "Back_Sogen.png", 640, 480},
        {bg + "BackTitle.png", 640, 480},   {bg + "CharaSelect.png", 640, 480}, {bg + "Result2P.png", 640, 480},
        {bg + "Back_Menu06.png", 128, 128}, {bg + "RankingBoard.png", 310, 440}, {"Material/CG/Menu/TextBoard.png", 640, 120},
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
        {ifc + "Effect2_W.png", 8, 8, 1, 80, 80}, {ifc + "Num_R.png", 10, 10, 1, 16, 22},
        {ifc + "Num_B.png", 10, 10, 1, 16, 22},   {ifc + "MiniNum.png", 10, 10, 1, 10, 14},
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
        {"top", "Menu_1PPlay", 640},         {"top", "Menu_2PPlay", 640},
        {"top", "Menu_Option", 640},         {"top", "Menu_Record", 640},
        {"top", "Menu_Exit", 640},           {"one player", "Menu_Endress", 640},
        {"one player", "Menu_ScoreAttack", 640}, {"one player", "Menu_Survival", 640},
        {"one player", "Menu_Back_B", 640},  {"two players", "Menu_VSCom", 640},
        {"two players", "Menu_VS2P", 640},   {"two players", "Menu_VS2P_not", 640},
        {"two players", "Menu_Back_R", 640}, {"rules", "Menu_Block", 330},  // pattern name and digits
        {"rules", "Menu_BGM", 330},          {"rules", "Menu_AdvRule", 330},  // OFF / ON
        {"rules", "Menu_Ojama", 330},        // hundreds digit of the attack power
        {"rules", "Menu_Play", 640},         {"rules", "Menu_Back_B", 640},
        {"records", "Menu_Endress", 320},    {"records", "Menu_ScoreAttack", 320},
        {"records", "Menu_Survival", 320},   {"records", "Menu_Back_B", 320},
        {"options", "Menu_Size", 330},       {"options", "Menu_Button", 640},
        {"options", "Menu_Frame", 330},      {"options", "Menu_SoundTest", 330},
        {"options", "Menu_Delete", 640},     {"options", "Menu_Back_Y", 640},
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

    // Each digit drawn alone over black must look unlike every other digit.
    for (const char* strip : {"Num_R", "Num_G", "Num_Y", "Num_B", "MiniNum"}) {
        std::string path = std::string("Material/CG/InterFace/") + strip + ".png";
        bool mini = std::strcmp(strip, "MiniNum") == 0;
        int w = mini ? 10 : 16, h = mini ? 14 : 22;
        int cells[10];
        ASSERT_EQ(LoadGraphicCells(path.c_str(), 10, 10, 1, w, h, cells), 0) << path;
        std::set<std::vector<uint16_t>> looks;
        for (int d = 0; d < 10; ++d) {
            ClearDrawTarget();
            DrawGraphic(0, 0, cells[d], 1);
            std::vector<uint16_t> px;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) px.push_back(kit_test::Pixel(x, y));
            EXPECT_NE(std::count(px.begin(), px.end(), 0), long(px.size())) << path << " digit " << d << " is empty";
            looks.insert(px);
            DeleteHandle(cells[d]);
        }
        EXPECT_EQ(looks.size(), 10u) << path;
    }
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
