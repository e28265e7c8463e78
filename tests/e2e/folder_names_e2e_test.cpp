// The real program run from a game folder whose path has names with no exact
// Shift_JIS form, as a player's download folder often does.
#include "tests/e2e/Harness.h"
#include "tests/e2e/Screens.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace e2e;

class ProgramFolders : public OneGameTest {
protected:
    void TearDown() override {
        SetProgramEnvironment({});
        OneGameTest::TearDown();
    }
    // The prepared folders copied to <scratch>/Téléchargements/Música — 2024〜.
    std::string GameFolder(const std::vector<std::string>& prepared) {
        const std::string inside = u8"Téléchargements/Música — 2024〜";
        folder_ = support::CopyGameFolders(prepared, "folder-names", inside);
        return folder_.empty() ? "" : folder_ + "/" + inside;
    }
};

TEST_F(ProgramFolders, TheLogoShowsFromTheArchiveAlone) {
    const std::string game = GameFolder({PLINOA_E2E_PACKED});
    ASSERT_FALSE(game.empty());
    ASSERT_EQ(access((game + "/MATERIAL.w58").c_str(), F_OK), 0) << "the packed folder";
    ASSERT_NE(access((game + "/Material").c_str(), F_OK), 0) << "no loose pictures";
    Game g(x_, game);
    ASSERT_TRUE(g.WaitWindow());
    EXPECT_TRUE(g.WaitFor(ShowsLogo, kSlowMs)) << "the logo picture at full brightness";
    EXPECT_EQ(Quit(g), 0);
}

// The logo's sound, read through the archive by its full path, reaches the
// audio device (SDL's disk driver writes what it is given to a file).
TEST_F(ProgramFolders, TheLogoSoundPlaysWithArchiveAndLooseFiles) {
    const std::string game = GameFolder({PLINOA_E2E_PACKED, PLINOA_E2E_LOOSE});
    ASSERT_FALSE(game.empty());
    const std::string audio = folder_ + "/audio.raw";
    SetProgramEnvironment({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
    const std::string errors = folder_ + "/stderr.txt";  // the disk driver announces itself there
    Game g(x_, game, errors);
    ASSERT_TRUE(g.WaitWindow());
    // The device gets stereo 32-bit floats; the logo's sound is a tone that
    // peaks near 0.15, far above silence. Before the title (which has music of
    // its own) it must have played.
    auto loudest = [&audio] {
        std::string raw = ReadAll(audio);
        float peak = 0;
        for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
            float v;
            memcpy(&v, raw.data() + i, 4);
            if (std::isfinite(v)) peak = std::fmax(peak, std::fabs(v));
        }
        return peak;
    };
    bool titled = false;
    EXPECT_TRUE(g.WaitFor(
        [&](const Screen& s) {
            titled = titled || ShowsTitle(s);
            return titled || loudest() > 0.05f;
        },
        kSlowMs));
    EXPECT_FALSE(titled) << "the title came before any sound; loudest sample " << loudest() << "\n" << ReadAll(errors);
    EXPECT_GT(loudest(), 0.05f);
    EXPECT_EQ(Quit(g), 0);
}

}  // namespace
