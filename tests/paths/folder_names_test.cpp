// The game run from folders of every kind of name: what comes from the current
// folder must lead back to the host's own folder, whatever its bytes, while the
// game's own asset paths resolve as always (letter case ignored).
#include "archive/ArchiveSettings.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "sound_files.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempGame.h"
#include "tools/Packer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr char kKey[] = "Folder#Key1";
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// The archive's copy and the loose copy of every asset differ, so a load shows
// which of them it read: red or blue pictures, loud or quiet sounds.
struct Source {
    uint8_t r, g, b;
    float level;
};
constexpr Source kArchived = {255, 0, 0, 0.6f};
constexpr Source kLoose = {0, 0, 255, 0.25f};

enum class Kind { Image, Sound };
struct KindCase {
    const char* label;
    Kind kind;
    int loadType;
    const char* gamePath;    // as the game names it
    const char* memberPath;  // inside MATERIAL.w58
    const char* loosePath;   // on the host, spelt in other letter case
};
const KindCase kKinds[] = {
    {"image", Kind::Image, 0, "Material/CG/BG/pic.png", "CG/BG/pic.png", "material/CG/bg/PIC.png"},
    {"WAV", Kind::Sound, 0, "Material/Snd/SE/se.wav", "Snd/SE/se.wav", "material/SND/se/SE.wav"},
    {"decoded Ogg", Kind::Sound, 0, "Material/Snd/BGM/track.ogg", "Snd/BGM/track.ogg", "material/SND/bgm/Track.OGG"},
    {"streamed Ogg", Kind::Sound, 3, "Material/Snd/BGM/track.ogg", "Snd/BGM/track.ogg", "material/SND/bgm/Track.OGG"},
};

struct Layout {
    const char* label;
    char folder;  // each layout has a tree of its own, so no archive is met twice
    bool archive, loose;
};
const Layout kLayouts[] = {
    {"archive alone", 'a', true, false},
    {"loose alone", 'l', false, true},
    {"both", 'b', true, true},
};

struct FolderCase {
    const char* label;
    std::string name;  // host bytes, below the layout's tree
    // Whether MATERIAL.w58 there has a path within the archive limit (255
    // characters); past it no archive can stand for the folder's files.
    bool archiveFits;
};

std::vector<FolderCase> Folders(size_t treeLength) {
    std::vector<FolderCase> folders = {
        {"plain", "Plinoa", true},
        {"katakana", u8"ダウンロード", true},
        {"accents", u8"Téléchargements", true},
        {"dash, digits and wave dash", u8"Música — 2024〜", true},
        {"kana and wave dash", u8"ゲーム〜", true},
        {"minus sign", u8"Plinoa − 2", true},
        {"spaces", "My Games  1 ", true},
        {"bytes that are not UTF-8", "caf\xe9 \xff\xfe", true},
        {"backslash", "back\\slash", true},
        {"user-defined area", u8"\uE000\uE03F", true},
        {"nested", u8"Téléchargements/Música — 2024〜", true},
    };
    // A folder path of 300 characters, in two parts (a name holds at most 255).
    size_t rest = 300 - treeLength - 1;
    folders.push_back(
        {"300 characters", std::string(rest / 2, 'x') + "/" + std::string(rest - rest / 2 - 1, 'y'), false});
    return folders;
}

class FolderNames : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts the kit once its folder is laid out.
        support::PrepareHeadlessKit();
        SetUseArchives(1);
        SetArchiveExtension("w58");
        SetArchiveKey(kKey);
    }
    void TearDown() override {
        support::EndHeadlessKit();
        SetArchiveKey(nullptr);
        SetArchiveExtension(nullptr);
    }

    // The asset bytes of one source, keyed by member path.
    std::vector<std::pair<std::string, std::string>> Assets(const Source& s) {
        std::string png = game_.Root() + "/staging.png";
        EXPECT_TRUE(testpng::Write(png, 8, 8, testpng::Solid(8, 8, s.r, s.g, s.b)));
        auto tone = [&s](int, double t) { return s.level * float(std::sin(2 * kPi * 441 * t)); };
        std::vector<float> samples = sound_files::Make(0.2, kRate, 1, tone);
        return {{"CG/BG/pic.png", game_.ReadFile("staging.png")},
                {"Snd/SE/se.wav", sound_files::Wav(samples, kRate, 1, 16)},
                {"Snd/BGM/track.ogg", sound_files::Ogg(samples, kRate, 1)}};
    }

    std::string Archive(const Source& s) {
        PackNode root, cg, bg, snd, se, bgm;
        root.folder = cg.folder = bg.folder = snd.folder = se.folder = bgm.folder = true;
        cg.name = "CG", bg.name = "BG", snd.name = "Snd", se.name = "SE", bgm.name = "BGM";
        for (auto& a : Assets(s)) {
            PackNode f;
            f.name = a.first.substr(a.first.rfind('/') + 1);
            f.data = a.second;
            (a.first.find("CG/") == 0                    ? bg
             : a.first.find("/SE/") != std::string::npos ? se
                                                         : bgm)
                .children.push_back(f);
        }
        cg.children = {bg};
        snd.children = {se, bgm};
        root.children = {cg, snd};
        PackOptions o;
        o.keyString = kKey;
        return BuildArchive(root, o);
    }

    // Peak level of what the mixer plays over ms milliseconds, letting the
    // streaming thread refill between steps.
    double PlayedPeak(int handle, int ms, bool streamed) {
        EXPECT_EQ(PlaySoundHandle(handle, 1, 1), 0);
        double peak = 0;
        for (int done = 0; done < ms; done += 50) {
            if (streamed) kit_test::WaitSoundStreamPass();
            kit_test::CaptureSound(true);
            kit_test::AdvanceClock(50);
            for (float v : kit_test::CapturedSound()) peak = std::max(peak, double(std::fabs(v)));
            kit_test::CaptureSound(false);
        }
        return peak;
    }

    // Loads the asset as the game does; where from shows in its colour or level.
    void ExpectLoads(const KindCase& k, const Source* from) {
        SCOPED_TRACE(k.label);
        if (k.kind == Kind::Image) {
            int h = LoadGraphicFile(k.gamePath);
            if (!from) {
                EXPECT_EQ(h, -1);
                return;
            }
            ASSERT_NE(h, -1);
            ClearDrawTarget();
            DrawGraphic(0, 0, h, 1);
            const kit_test::Rgb c = kit_test::PixelRgb(3, 3);
            EXPECT_NEAR(c.r, from->r, 8);
            EXPECT_NEAR(c.g, from->g, 8);
            EXPECT_NEAR(c.b, from->b, 8);
            DeleteHandle(h);
            return;
        }
        SetSoundLoadType(k.loadType);
        int h = LoadSoundFile(k.gamePath, 3, -1);
        SetSoundLoadType(0);
        if (!from) {
            EXPECT_EQ(h, -1);
            return;
        }
        ASSERT_NE(h, -1);
        EXPECT_NEAR(PlayedPeak(h, 250, k.loadType == 3), from->level, 0.08);
        DeleteHandle(h);
    }

    TempGame game_;
};

TEST_F(FolderNames, EveryAssetLoadsFromEveryFolderTheSystemCanName) {
    ASSERT_EQ(StartLibrary(), 0);
    const std::string archived = Archive(kArchived);
    const auto loose = Assets(kLoose);
    const size_t treeLength = game_.Root().size() + 2;  // "<root>/a"
    for (const FolderCase& f : Folders(treeLength)) {
        for (const Layout& l : kLayouts) {
            SCOPED_TRACE(std::string(f.label) + ", " + l.label);
            const std::string folder = game_.Root() + "/" + l.folder + "/" + f.name;
            game_.MakeDir(std::string(1, l.folder) + "/" + f.name);
            if (!f.archiveFits) {
                ASSERT_EQ(folder.size(), 300u);
            }
            ASSERT_EQ(chdir(folder.c_str()), 0);
            if (l.archive) game_.WriteFile(folder.substr(game_.Root().size() + 1) + "/MATERIAL.w58", archived);
            if (l.loose)
                for (const KindCase& k : kKinds)
                    for (const auto& a : loose)
                        if (a.first == k.memberPath)
                            game_.WriteFile(folder.substr(game_.Root().size() + 1) + "/" + k.loosePath, a.second);
            const Source* from = l.archive && f.archiveFits ? &kArchived : l.loose ? &kLoose : nullptr;
            for (const KindCase& k : kKinds) ExpectLoads(k, from);
            ASSERT_EQ(chdir(game_.Root().c_str()), 0);
        }
    }
}

// The kit goes back at its end to the folder it started in, when its folder
// buffer could hold that folder.
TEST_F(FolderNames, TheKitEndsInTheFolderItStartedIn) {
    const std::string root = game_.Root();
    struct Case {
        const char* label;
        std::string folder;
        bool restored;
    } cases[] = {
        {"wave dash and accents", root + u8"/Música — 2024〜", true},
        {"not UTF-8", root + "/caf\xe9", true},
        {"longer than the buffer", root + "/" + std::string(250, 'z'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        game_.MakeDir(c.folder.substr(root.size() + 1));
        ASSERT_EQ(chdir(c.folder.c_str()), 0);
        ASSERT_EQ(StartLibrary(), 0);
        ASSERT_EQ(chdir(root.c_str()), 0);
        EndLibrary();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(std::string(cwd), c.restored ? c.folder : root);
    }
}

}  // namespace
