// FIFOs under the names that the game reads and writes: the save files, the
// music configuration, a custom track, assets and the archive. Each one is a
// file that cannot be opened, and none holds the game: its window opens, the
// menu is reached, Esc ends it with 0, and every FIFO is still there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/Harness.h"
#include "tests/e2e/Screens.h"

namespace {

using namespace e2e;

const std::string kGameTitle = u8"★プリノア★　Ver_1.52";
const std::string kLoadCaption = u8"ロードエラー";

bool IsFifo(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

using Fifos = OneGameTest;

TEST_F(Fifos, NoneHoldsTheGame) {
    struct Case {
        const char* what;
        std::vector<std::string> fifos;
        bool hiScoreFifo;         // then it is there but does not open: the load box comes first
        std::string config = "";  // a music configuration written before the start, when not empty
    } const cases[] = {
        {"every file the way to the menu reads or writes",
         {"SaveData/HiScore.dat", "SaveData/OptionData.dat", "SaveData/keyData.dat", "OreBgm/OreBgmConfig.dat",
          "OreBgm/OreBgm_1.ogg", "MATERIAL.w58", "Material/CG/Menu/Menu_Delete.png", "Material/CG/BG/BackTitle_a.png",
          "Material/Snd/SE/Move.wav", "Material/Snd/BGM/menubgm.ogg"},
         true},
        // Without a high-score file the records are reset, which writes the
        // option file at once, before it is read.
        {"the option file of a first start", {"SaveData/OptionData.dat"}, false},
        // A readable configuration that puts the first custom slot in use:
        // only its track, which the menu loads for its preview, is a FIFO.
        {"a custom track the configuration names", {"OreBgm/OreBgm_1.ogg"}, false, "0\r\n-1\r\n-1\r\n-1\r\n-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_ = CopyGameFolder(PLINOA_E2E_LOOSE, "fifo");
        ASSERT_FALSE(folder_.empty());
        for (const std::string& f : c.fifos) {
            const std::string path = folder_ + "/" + f;
            unlink(path.c_str());
            ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << f;
        }
        const std::string config = folder_ + "/OreBgm/OreBgmConfig.dat";
        if (!c.config.empty()) std::ofstream(config, std::ios::binary) << c.config;
        const std::string errors = folder_ + "/stderr.txt";
        {
            Game game(x_, folder_, errors);
            if (c.hiScoreFifo) {
                const std::string box = game.WaitWindowTitled(kLoadCaption, kSlowMs);
                ASSERT_FALSE(box.empty()) << ReadAll(errors);
                ASSERT_TRUE(game.Tap("Return", box));
            }
            ASSERT_TRUE(game.WaitWindow(kSlowMs, kGameTitle)) << ReadAll(errors);
            ASSERT_TRUE(ReachMenu(game)) << ReadAll(errors);
            EXPECT_EQ(Quit(game), 0) << ReadAll(errors);
        }
        for (const std::string& f : c.fifos) EXPECT_TRUE(IsFifo(folder_ + "/" + f)) << f;
        if (!c.hiScoreFifo) {
            EXPECT_EQ(ReadAll(folder_ + "/SaveData/HiScore.dat").size(), 576u);
        }
        if (!c.config.empty()) {
            EXPECT_EQ(ReadAll(config), c.config);
        }
        e2e::Run({"rm", "-rf", folder_});
        folder_.clear();
    }
}

}  // namespace
