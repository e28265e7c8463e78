// scripts/layout-game.sh as ./run.sh uses it: a game folder laid out from a
// build folder whose tools hold the real genassets (and no packer, so
// "Material" stays loose), in folders made the way players leave them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "board/Music.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Names in folder equal to name when case is ignored, as the game sees them.
std::vector<std::string> Named(const fs::path& folder, const std::string& name) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (Lower(e.path().filename().string()) == Lower(name)) found.push_back(e.path().filename().string());
    return found;
}

class LayoutScript : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.Root().empty());
        build_ = fs::path(root_.Root()) / "build";
        game_ = fs::path(root_.Root()) / "game";
        fs::create_directories(build_ / "tools");
        fs::create_symlink(GENASSETS_TOOL, build_ / "tools" / "genassets");
    }
    int Layout() {
        const std::string cmd = "bash '" PLINOA_SOURCE_DIR "/scripts/layout-game.sh' '" + build_.string() + "' '" +
                                game_.string() + "' >/dev/null";
        return std::system(cmd.c_str());
    }
    TempFolder root_{"plinoa-layout"};
    fs::path build_, game_;
};

// The placeholder tracks' loop starts, one number a line with CR LF between and
// none after the fifth, as the game lays out the file it makes itself.
const char kPlaceholderConfig[] = "1000\r\n2000\r\n3000\r\n4000\r\n5000";

TEST_F(LayoutScript, WritesTheTrackConfigOnlyWhereNoneExistsAndKeepsThePlayersFiles) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> before;  // files there before the layout
        std::string configFile;                                   // where the configuration is afterwards, "" for none
        std::string config;                                       // its bytes
        bool tracks = true;                                       // every slot holds a track afterwards
    };
    const Case cases[] = {
        {"a new folder", {}, "OreBgm/OreBgmConfig.dat", kPlaceholderConfig},
        {"the player's own configuration",
         {{"OreBgm/OreBgmConfig.dat", "-1 -1 2500 -1 -1\n"}},
         "OreBgm/OreBgmConfig.dat",
         "-1 -1 2500 -1 -1\n"},
        {"the player's configuration in other letter case",
         {{"orebgm/OREBGMCONFIG.DAT", "7\r\n"}},
         "orebgm/OREBGMCONFIG.DAT",
         "7\r\n"},
        {"the player's own second track",
         {{"OreBgm/orebgm_2.ogg", "own track"}},
         "OreBgm/OreBgmConfig.dat",
         "1000\r\n-1\r\n3000\r\n4000\r\n5000"},
        {"every track the player's own",
         {{"OreBgm/OreBgm_1.ogg", "1"},
          {"OreBgm/OreBgm_2.ogg", "2"},
          {"OreBgm/OreBgm_3.ogg", "3"},
          {"OreBgm/OreBgm_4.ogg", "4"},
          {"OreBgm/OreBgm_5.ogg", "5"}},
         "",
         ""},
        {"real assets already in place", {{"Material/CG/BG/logo.png", "real"}}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + game_.string() + "'").c_str());
        for (const auto& f : c.before) Write(game_ / f.first, f.second);
        ASSERT_EQ(Layout(), 0);

        // One music folder and at most one configuration, whatever their case.
        ASSERT_EQ(Named(game_, "OreBgm").size(), 1u);
        const fs::path ore = game_ / Named(game_, "OreBgm")[0];
        const std::vector<std::string> configs = Named(ore, "OreBgmConfig.dat");
        if (c.configFile.empty()) {
            EXPECT_TRUE(configs.empty());
        } else {
            ASSERT_EQ(configs.size(), 1u);
            EXPECT_EQ(ore / configs[0], game_ / c.configFile);
            EXPECT_EQ(ReadAll(game_ / c.configFile), c.config);
        }
        for (const auto& f : c.before) EXPECT_EQ(ReadAll(game_ / f.first), f.second) << f.first;
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(Named(ore, "OreBgm_" + std::to_string(i) + ".ogg").size(), c.tracks ? 1u : 0u) << i;
        // Nothing left of the files written aside.
        for (const auto& e : fs::recursive_directory_iterator(game_))
            EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
        EXPECT_FALSE(fs::exists(game_ / ".placeholder.tmp"));
    }
}

// What the game itself reads from the configuration of a new folder: the
// placeholder tracks as used slots, each looping from a point inside its file.
TEST_F(LayoutScript, TheGameReadsTheNewConfigAsFiveUsedSlotsInsideTheirTracks) {
    ASSERT_EQ(Layout(), 0);
    ASSERT_EQ(chdir(game_.c_str()), 0);
    OreBgmConfig config;
    LoadOreBgmConfig(config);
    const int want[5] = {1000, 2000, 3000, 4000, 5000};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(config.loopStartMs[i], want[i]) << "slot " << i + 1;
        const std::string track = "OreBgm/OreBgm_" + std::to_string(i + 1) + ".ogg";
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(track.c_str(), &vf), 0) << track;
        EXPECT_GT(ov_time_total(&vf, -1) * 1000.0, want[i] + 1000.0) << track;
        ov_clear(&vf);
    }
    // A choice of the third track is kept, no longer drawn again at random.
    EXPECT_EQ(ResolveBgmChoice(13, config), 13);
}

}  // namespace
