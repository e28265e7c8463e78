// Saves as a player meets them off the main road: files and folders the player
// may not write, things that are not files under the save files' names, and
// leftovers of a save that was cut short. What each file holds afterwards, its
// mode, and whether the game said so. Every save runs in a child process with
// a time limit, as an unprivileged user where the test is the superuser.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "board/Music.h"
#include "framework/Input.h"
#include "framework/SaveData.h"
#include "kit/sjis.h"
#include "tests/framework/Fixture.h"
#include "tests/support/Child.h"

namespace {

// The kit loads its text conversion on first use, which cannot happen while
// another test of this program holds every file handle: it is done first.
struct TextConversionFirst : ::testing::Environment {
    void SetUp() override { CP932ToUtf8("セーブエラー"); }
};
const auto* const kTextConversionFirst = ::testing::AddGlobalTestEnvironment(new TextConversionFirst);

// As the headless kit writes a message box: one line, "caption: text".
const std::string kSaveBox = u8"セーブエラー: セーブデータが開けません。\n";
const std::string kLoadBox = u8"ロードエラー: セーブデータが開けません。\n";

const char kDefaultKeys[] =
    "8 8 200\r\n4 4 205\r\n1 1 208\r\n2 2 203\r\n128 128 44\r\n16 16 45\r\n32 32 46\r\n"
    "128 128 30\r\n256 256 31\r\n512 512 32\r\n1024 1024 16\r\n2048 2048 17\r\n0 0 1\r\n"
    "8192 8192 57\r\n";
const char kDefaultConfig[] = "-1\r\n-1\r\n-1\r\n-1\r\n-1";

enum class Fallback { NONE, BOX, OPTIONS_IN_MEMORY };

// One save file, and the save that the game makes of it.
struct SaveFile {
    const char* name;
    const char* folder;
    const char* path;
    std::string oldBytes, newBytes;
    bool onlyCreated;   // the music configuration: made when missing, never rewritten
    Fallback onFailure;  // what the player is left with when it cannot be saved
    std::function<void()> save;
};

std::string RecordBytes(const HiScoreRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

HiScoreRecord SavedRecord() {
    HiScoreRecord r = {};
    for (int row = 0; row < kRankRows; ++row) {
        r.endlessScore[row] = 7000 - 100 * row;
        for (auto& table : r.names) std::memcpy(table[row], "SAVED     ", kNameBytes);
    }
    r.lastRank = 3;
    return r;
}

std::vector<SaveFile> SaveFiles() {
    const std::string options12 = "1 0 12 " + std::to_string(OptionCheck(12)) + " \r\n";
    const std::string options9 = "0 1 9 " + std::to_string(OptionCheck(9)) + " \r\n";
    return {
        {"high-score file", "SaveData", "SaveData/HiScore.dat", std::string(576, 'O'), RecordBytes(SavedRecord()),
         false, Fallback::BOX,
         [] {
             hiScoreRecord = SavedRecord();
             SaveHiScore(hiScoreRecord);
         }},
        {"option file", "SaveData", "SaveData/OptionData.dat", options9, options12, false,
         Fallback::OPTIONS_IN_MEMORY,
         [] {
             optionData = {1, 0, 12};
             SaveOptionData();
         }},
        {"key file", "SaveData", "SaveData/keyData.dat", "0 0 0\r\n", kDefaultKeys, false, Fallback::NONE,
         [] {
             C_Input input;
             input.keyDataPath = "SaveData/keyData.dat";
             input.SetDefaultBindings();
             input.SaveKeyData();
         }},
        {"music configuration", "OreBgm", "OreBgm/OreBgmConfig.dat", "5000 -1 -1 -1 -1", kDefaultConfig, true,
         Fallback::NONE,
         [] {
             OreBgmConfig config;
             LoadOreBgmConfig(config);
         }},
    };
}

// What the child reports: 1 when the options fell back in memory, 0 when they
// stayed as set.
int SaveInChild(const SaveFile& f) {
    umask(022);
    f.save();
    const bool fellBack = optionData.fullscreen == 0 && optionData.showFps == 1;
    return f.onFailure == Fallback::OPTIONS_IN_MEMORY && fellBack ? 1 : 0;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class SavePermissions : public GameFolder {
protected:
    // An empty folder of the player's own, ready for one case.
    static void FreshFolder(const std::string& folder) {
        chmod(folder.c_str(), 0755);
        std::filesystem::remove_all(folder);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_TRUE(child::GiveToChild(folder));
    }
};

constexpr int kNoFile = -1;

TEST_F(SavePermissions, FileAndFolderModes) {
    struct Case {
        int fileMode;  // kNoFile: none before the save
        int folderMode;
        bool saved;  // a save that replaces its file writes it
        bool superusers = false;  // the file stays the superuser's, not the saver's
    } const cases[] = {
        {kNoFile, 0755, true}, {kNoFile, 0555, false},
        {0644, 0755, true},    {0600, 0755, true},    {0660, 0755, true},  {0200, 0755, true},
        {0444, 0755, false},   {0400, 0755, false},   {0000, 0755, false},
        // Write bits, but none for the saver: the open for writing refuses it.
        {0464, 0755, false},   {0446, 0755, false},   {0644, 0755, false, true},
        // No new file can be made beside it: a writable one is written in place.
        {0644, 0555, true},    {0600, 0555, true},    {0200, 0555, true},
        {0444, 0555, false},   {0000, 0555, false},   {0464, 0555, false},
    };
    for (const SaveFile& f : SaveFiles())
        for (const Case& c : cases) {
            if (c.superusers && getuid() != 0) continue;  // only the superuser can give a file away
            char trace[112];
            if (c.fileMode == kNoFile)
                std::snprintf(trace, sizeof trace, "%s, no file, folder mode %04o", f.name, unsigned(c.folderMode));
            else
                std::snprintf(trace, sizeof trace, "%s, %sfile mode %04o, folder mode %04o", f.name,
                              c.superusers ? "the superuser's " : "", unsigned(c.fileMode), unsigned(c.folderMode));
            SCOPED_TRACE(trace);
            ASSERT_NO_FATAL_FAILURE(FreshFolder(f.folder));
            if (c.fileMode != kNoFile) {
                Write(f.path, f.oldBytes);
                ASSERT_EQ(chmod(f.path, mode_t(c.fileMode)), 0);
                if (!c.superusers) {
                    ASSERT_TRUE(child::GiveToChild(f.path));
                }
            }
            ASSERT_EQ(chmod(f.folder, mode_t(c.folderMode)), 0);

            const child::Result r = child::Run([&] { return SaveInChild(f); }, true);
            ASSERT_EQ(chmod(f.folder, 0755), 0);
            ASSERT_FALSE(r.TimedOut());
            ASSERT_NE(r.code, 125) << "the child could not become an unprivileged user";

            const bool made = f.onlyCreated ? c.fileMode == kNoFile && (c.folderMode & 0200) : c.saved;
            const bool failed = f.onlyCreated ? false : !c.saved;
            const bool present = c.fileMode != kNoFile || made;
            // Nothing is left beside the file.
            EXPECT_EQ(Entries(f.folder), present ? std::set<std::string>{BaseName(f.path)} : std::set<std::string>{});
            if (present) {
                struct stat st {};
                ASSERT_EQ(stat(f.path, &st), 0);
                EXPECT_EQ(int(st.st_mode & 07777), c.fileMode == kNoFile ? 0644 : c.fileMode);
                ASSERT_EQ(chmod(f.path, 0600), 0);
                EXPECT_EQ(Read(f.path), made ? f.newBytes : f.oldBytes);
            }
            EXPECT_EQ(r.errors, f.onFailure == Fallback::BOX && failed ? kSaveBox : "");
            EXPECT_EQ(r.code, f.onFailure == Fallback::OPTIONS_IN_MEMORY && failed ? 1 : 0);
        }
}

// As a read-only file on Windows: a file without any write bit is not
// replaced even by a player whom the system would let write it.
TEST_F(SavePermissions, AFileWithoutWriteBitsIsLeftAsItIsWhoeverSaves) {
    for (const SaveFile& f : SaveFiles()) {
        if (f.onlyCreated) continue;
        SCOPED_TRACE(f.name);
        ASSERT_NO_FATAL_FAILURE(FreshFolder(f.folder));
        Write(f.path, f.oldBytes);
        ASSERT_EQ(chmod(f.path, 0444), 0);
        const child::Result r = child::Run([&] { return SaveInChild(f); });  // as the test's own user
        EXPECT_EQ(r.errors, f.onFailure == Fallback::BOX ? kSaveBox : "");
        EXPECT_EQ(r.code, f.onFailure == Fallback::OPTIONS_IN_MEMORY ? 1 : 0);
        EXPECT_EQ(Read(f.path), f.oldBytes);
        EXPECT_EQ(Entries(f.folder), std::set<std::string>{BaseName(f.path)});
    }
}

// The kind of thing that stands at a path, as lstat tells it.
mode_t KindAt(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST_F(SavePermissions, ThingsThatAreNotFilesAreNeitherReadNorWrittenNorReplaced) {
    // What a load and then a save of each file must leave the game with.
    struct Check {
        const char* path;
        std::function<int()> loadAndSave;  // 0 when the game went on as the file were unreadable
        std::string errors;
    };
    const Check checks[] = {
        {"SaveData/HiScore.dat",
         [] {
             LoadHiScore();  // there, but it does not open
             if (!hiScoreFileStatus.unreadable) return 2;
             hiScoreRecord = SavedRecord();
             MarkHiScoreChanged();
             SaveHiScore(hiScoreRecord);
             return 0;
         },
         kLoadBox + kSaveBox},
        {"SaveData/OptionData.dat",
         [] {
             optionData = {1, 0, 14};
             LoadOptionData();
             if (optionData.fullscreen != 0 || optionData.showFps != 1 || optionData.maxComLevel != 9) return 2;
             optionData = {1, 0, 12};
             SaveOptionData();
             return optionData.fullscreen == 0 && optionData.showFps == 1 && optionData.maxComLevel == 12 ? 0 : 3;
         },
         ""},
        {"SaveData/keyData.dat",
         [] {
             C_Input input;
             input.keyDataPath = "SaveData/keyData.dat";
             if (input.LoadKeyData()) return 2;
             input.SetDefaultBindings();
             input.SaveKeyData();
             return 0;
         },
         ""},
        {"OreBgm/OreBgmConfig.dat",
         [] {
             OreBgmConfig config = {{7, 7, 7, 7, 7}};
             LoadOreBgmConfig(config);
             for (int ms : config.loopStartMs)
                 if (ms != -1) return 2;
             return 0;
         },
         ""},
    };
    struct Thing {
        const char* what;
        std::function<bool(const std::string&)> make;
        mode_t kind;
    } const things[] = {
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, S_IFIFO},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, S_IFDIR},
        {"a link to a device", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }, S_IFLNK},
    };
    ASSERT_EQ(mkdir("OreBgm", 0755), 0);
    for (const Check& c : checks)
        for (const Thing& t : things) {
            SCOPED_TRACE(std::string(t.what) + " at " + c.path);
            std::filesystem::remove_all(c.path);
            ASSERT_TRUE(t.make(c.path));
            const child::Result r = child::Run(c.loadAndSave);
            EXPECT_FALSE(r.TimedOut()) << "the game waited on it";
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.errors, c.errors);
            EXPECT_EQ(KindAt(c.path), t.kind);
            EXPECT_EQ(KindAt(std::string(c.path) + ".new"), 0u);
        }
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(SavePermissions, LeftoversOfACutShortSaveAreRemovedNotFollowed) {
    const std::string victimBytes = "not the game's";
    const std::string playersBytes = "the player's";
    struct Leftover {
        const char* what;
        std::function<bool(const std::string&)> make;
        // A folder is not removed: beside it no new file can be made, so an
        // old file is written in place and a missing one is not saved.
        bool removable = true;
    } const leftovers[] = {
        {"a half-written file", [](const std::string& p) { return (Write(p, "half"), true); }},
        {"a link to another file", [](const std::string& p) { return symlink("../victim", p.c_str()) == 0; }},
        {"a dangling link", [](const std::string& p) { return symlink("../made-through-link", p.c_str()) == 0; }},
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }},
        {"a folder with a file in it",
         [&](const std::string& p) { return mkdir(p.c_str(), 0755) == 0 && (Write(p + "/mine", playersBytes), true); },
         false},
    };
    for (const SaveFile& f : SaveFiles())
        for (const Leftover& l : leftovers)
            for (const bool oldFile : {true, false}) {
                // The configuration is only made when missing.
                if (f.onlyCreated && oldFile) continue;
                SCOPED_TRACE(std::string(l.what) + " beside the " + f.name + (oldFile ? "" : ", no file before"));
                ASSERT_NO_FATAL_FAILURE(FreshFolder(f.folder));
                Write("victim", victimBytes);
                if (oldFile) {
                    Write(f.path, f.oldBytes);
                    ASSERT_EQ(chmod(f.path, 0640), 0);
                }
                const std::string temp = std::string(f.path) + ".new";
                ASSERT_TRUE(l.make(temp));
                const child::Result r = child::Run([&] { return SaveInChild(f); });
                ASSERT_FALSE(r.TimedOut()) << "the save waited on the leftover";
                const bool saved = l.removable || oldFile;
                const bool failed = !saved && !f.onlyCreated;
                EXPECT_EQ(r.code, f.onFailure == Fallback::OPTIONS_IN_MEMORY && failed ? 1 : 0);
                EXPECT_EQ(r.errors, f.onFailure == Fallback::BOX && failed ? kSaveBox : "");
                if (saved) {
                    EXPECT_EQ(Read(f.path), f.newBytes);
                    EXPECT_EQ(KindAt(f.path), mode_t(S_IFREG));
                    struct stat st {};
                    ASSERT_EQ(stat(f.path, &st), 0);
                    EXPECT_EQ(st.st_mode & 07777, oldFile ? 0640u : 0644u);
                } else {
                    EXPECT_EQ(KindAt(f.path), 0u);
                }
                if (l.removable) {
                    EXPECT_EQ(KindAt(temp), 0u);
                } else {
                    EXPECT_EQ(Entries(temp), std::set<std::string>{"mine"});
                    EXPECT_EQ(Read(temp + "/mine"), playersBytes);
                }
                EXPECT_EQ(Read("victim"), victimBytes);
                EXPECT_EQ(KindAt("made-through-link"), 0u);
            }
}

TEST_F(SavePermissions, ASaveFileThatIsALinkIsSavedWhereItPoints) {
    ASSERT_EQ(mkdir("Elsewhere", 0755), 0);
    for (const SaveFile& f : SaveFiles()) {
        if (f.onlyCreated) continue;
        SCOPED_TRACE(f.name);
        const std::string real = std::string("Elsewhere/") + BaseName(f.path);
        Write(real, f.oldBytes);
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        ASSERT_EQ(symlink(("../" + real).c_str(), f.path), 0);
        const child::Result r = child::Run([&] { return SaveInChild(f); });
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(KindAt(f.path), mode_t(S_IFLNK));
        EXPECT_EQ(Read(real), f.newBytes);
        struct stat st {};
        ASSERT_EQ(stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(KindAt(real + ".new"), 0u);
        EXPECT_EQ(KindAt(std::string(f.path) + ".new"), 0u);
    }
}

}  // namespace
