// Saves as a player meets them off the main road: files and folders the player
// may not write, things that are not files under the save files' names, and
// leftovers of a save that was cut short. What each file holds afterwards, its
// mode, and whether the game said so. Every save runs in a child process with
// a time limit, as an unprivileged user where the test is the superuser.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/FileLayer.h"
#include "archive/Stream.h"
#include "board/Music.h"
#include "framework/Input.h"
#include "framework/SaveData.h"
#include "framework/TextFile.h"
#include "kit/kit.h"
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

// The sanitizers check the type of a stream the first time it is read, with
// descriptors of their own, which a child left without one cannot give them:
// a file is read through the save files' stream first.
struct StreamReadFirst : ::testing::Environment {
    void SetUp() override {
        TempFolder dir("plinoa-first");
        ASSERT_EQ(mkdir("OreBgm", 0755), 0);
        ASSERT_TRUE(TempFolder::Write("OreBgm/OreBgmConfig.dat", "5000"));
        OreBgmConfig config;
        LoadOreBgmConfig(config);
    }
};
const auto* const kStreamReadFirst = ::testing::AddGlobalTestEnvironment(new StreamReadFirst);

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
    bool onlyCreated;    // the music configuration: made when missing, never rewritten
    Fallback onFailure;  // what the player is left with when it cannot be saved
    std::function<void()> save;
    // The read at the start, and the save of what it left in memory at the end.
    std::function<void()> readAtTheStart, saveAtTheEnd;
    std::string savedAfterARefusedRead;  // "" when nothing is saved then
    std::string errorsOfARefusedRead;
};

// The bindings of the key file's read at the start, kept for its save at the end.
C_Input keysInMemory;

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
         },
         [] { LoadHiScore(); }, [] { SaveHiScore(hiScoreRecord); }, "", kLoadBox},
        {"option file", "SaveData", "SaveData/OptionData.dat", options9, options12, false, Fallback::OPTIONS_IN_MEMORY,
         [] {
             optionData = {1, 0, 12};
             SaveOptionData();
         },
         [] { LoadOptionData(); }, [] { SaveOptionData(); }, options9, ""},
        {"key file", "SaveData", "SaveData/keyData.dat", "0 0 0\r\n", kDefaultKeys, false, Fallback::NONE,
         [] {
             C_Input input;
             input.keyDataPath = "SaveData/keyData.dat";
             input.SetDefaultBindings();
             input.SaveKeyData();
         },
         [] {
             // As the frame loop's start: defaults where the file does not read.
             keysInMemory = C_Input();
             keysInMemory.keyDataPath = "SaveData/keyData.dat";
             if (!keysInMemory.LoadKeyData()) keysInMemory.SetDefaultBindings();
         },
         [] { keysInMemory.SaveKeyData(); }, kDefaultKeys, ""},
        {"music configuration", "OreBgm", "OreBgm/OreBgmConfig.dat", "5000 -1 -1 -1 -1", kDefaultConfig, true,
         Fallback::NONE,
         [] {
             OreBgmConfig config;
             LoadOreBgmConfig(config);
         },
         [] {
             OreBgmConfig config;
             LoadOreBgmConfig(config);
         },
         [] {}, "", ""},
    };
}

// What the child reports: 1 when the options fell back in memory, 0 when they
// stayed as set.
int SaveInChild(const SaveFile& f, mode_t mask = 022) {
    umask(mask);
    f.save();
    const bool fellBack = optionData.fullscreen == 0 && optionData.showFps == 1;
    return f.onFailure == Fallback::OPTIONS_IN_MEMORY && fellBack ? 1 : 0;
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
        bool saved;               // a save that replaces its file writes it
        bool superusers = false;  // the file stays the superuser's, not the saver's
    } const cases[] = {
        {kNoFile, 0755, true},
        {kNoFile, 0555, false},
        {0644, 0755, true},
        {0600, 0755, true},
        {0660, 0755, true},
        {0200, 0755, true},
        {0444, 0755, false},
        {0400, 0755, false},
        {0000, 0755, false},
        // Write bits, but none for the saver: the open for writing refuses it.
        {0464, 0755, false},
        {0446, 0755, false},
        {0644, 0755, false, true},
        // No new file can be made beside it: a writable one is written in place.
        {0644, 0555, true},
        {0600, 0555, true},
        {0200, 0555, true},
        {0444, 0555, false},
        {0000, 0555, false},
        {0464, 0555, false},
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
        // A save kept on a drive that is not mounted.
        {"a link that points nowhere",
         [](const std::string& p) { return symlink("../made-through-link", p.c_str()) == 0; }, S_IFLNK},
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
            EXPECT_EQ(KindAt("made-through-link"), 0u);
        }
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Whatever stands beside a save file, even under the name its new content
// once took ("<name>.new"), is the player's or somebody else's: a save neither
// takes, follows nor removes it.
TEST_F(SavePermissions, NamesBesideTheFileAreNeitherTakenNorRemoved) {
    const std::string victimBytes = "not the game's";
    const std::string playersBytes = "the player's";
    struct Neighbour {
        const char* what;
        std::function<bool(const std::string&)> make;
        mode_t kind;
    } const neighbours[] = {
        {"a half-written file", [](const std::string& p) { return (Write(p, "half"), true); }, S_IFREG},
        {"a link to another file", [](const std::string& p) { return symlink("../victim", p.c_str()) == 0; }, S_IFLNK},
        {"a dangling link", [](const std::string& p) { return symlink("../made-through-link", p.c_str()) == 0; },
         S_IFLNK},
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, S_IFIFO},
        {"a folder with a file in it",
         [&](const std::string& p) { return mkdir(p.c_str(), 0755) == 0 && (Write(p + "/mine", playersBytes), true); },
         S_IFDIR},
    };
    for (const SaveFile& f : SaveFiles())
        for (const Neighbour& l : neighbours)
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
                const std::string beside = std::string(f.path) + ".new";
                ASSERT_TRUE(l.make(beside));
                const child::Result r = child::Run([&] { return SaveInChild(f); });
                ASSERT_FALSE(r.TimedOut()) << "the save waited on it";
                EXPECT_EQ(r.code, 0);
                EXPECT_EQ(r.errors, "");
                EXPECT_EQ(Read(f.path), f.newBytes);
                EXPECT_EQ(KindAt(f.path), mode_t(S_IFREG));
                struct stat st {};
                ASSERT_EQ(stat(f.path, &st), 0);
                EXPECT_EQ(st.st_mode & 07777, oldFile ? 0640u : 0644u);
                EXPECT_EQ(KindAt(beside), l.kind);
                EXPECT_EQ(Entries(f.folder), (std::set<std::string>{BaseName(f.path), BaseName(beside)}));
                if (l.kind == S_IFREG) {
                    EXPECT_EQ(Read(beside), "half");
                }
                if (l.kind == S_IFDIR) {
                    EXPECT_EQ(Entries(beside), std::set<std::string>{"mine"});
                    EXPECT_EQ(Read(beside + "/mine"), playersBytes);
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

// Who owns what below: the player, who saves (nobody when the test is the
// superuser), another user of the machine, and the superuser.
struct Ids {
    int uid, gid;
};
const Ids kPlayer = getuid() == 0 ? Ids{child::kNobody, child::kNobody} : Ids{int(getuid()), int(getgid())};
const Ids kOther = {4242, 4242};
const Ids kOtherInPlayersGroup = {kOther.uid, kPlayer.gid};
const Ids kPlayerInRootsGroup = {kPlayer.uid, 0};
const Ids kRoot = {0, 0};
const Ids kRootInPlayersGroup = {0, kPlayer.gid};

// A folder, file or link and what it holds, as lstat and a read find it.
struct Node {
    std::string path;
    mode_t kind;          // S_IFDIR, S_IFREG or S_IFLNK; 0 for nothing there
    std::string content;  // a file's bytes, the path a link names
    Ids owner;
    int mode;  // permission bits; none for a link
};

// A small tmpfs over a folder in a mount namespace of a process of its own,
// while this lives. The test and the saving child reach it through that
// process's view of the game folder, made their current folder.
class FullDisk {
public:
    FullDisk(const std::string& folder, const char* options) : gameFolder_(std::filesystem::current_path()) {
        int ready[2], stop[2];
        if (pipe(ready) != 0) return;
        if (pipe(stop) != 0) return;
        const std::string at = gameFolder_ + "/" + folder;
        holder_ = fork();
        if (holder_ == 0) {
            close(ready[0]);
            close(stop[1]);
            const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                                 mount("plinoa-full", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
            if (mounted && write(ready[1], "m", 1) == 1) {
                char c;
                while (read(stop[0], &c, 1) < 0 && errno == EINTR) {
                }
            }
            _exit(0);
        }
        close(ready[1]);
        close(stop[0]);
        stop_ = stop[1];
        char c = 0;
        const bool mounted = holder_ > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
        entered_ = mounted && chdir(("/proc/" + std::to_string(holder_) + "/root" + gameFolder_).c_str()) == 0;
    }
    ~FullDisk() {
        if (chdir(gameFolder_.c_str()) != 0) ADD_FAILURE() << "back to " << gameFolder_;
        if (stop_ >= 0) close(stop_);
        if (holder_ > 0) waitpid(holder_, nullptr, 0);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Entered() const { return entered_; }

private:
    std::string gameFolder_;
    pid_t holder_ = -1;
    int stop_ = -1;
    bool entered_ = false;
};

// The situation of one save, made by the superuser (or by the test's own
// user, where nothing in it needs another), and what it must look like after.
class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    void Folder(const std::string& path, Ids owner, int mode) {
        ASSERT_TRUE(mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) << path;
        Own(path, owner);
        nodes_.push_back({path, S_IFDIR, "", owner, mode});
    }
    void File(const std::string& path, Ids owner, int mode, const std::string& bytes) {
        ASSERT_TRUE(TempFolder::Write(path, bytes)) << path;
        ASSERT_EQ(chmod(path.c_str(), mode_t(mode)), 0) << path;
        Own(path, owner);
        nodes_.push_back({path, S_IFREG, bytes, owner, mode});
    }
    void Link(const std::string& path, Ids owner, const std::string& target) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
        Own(path, owner);
        nodes_.push_back({path, S_IFLNK, target, owner, 0});
    }
    // A second name of what the scene made at existing (a link's own, not its target's).
    void SecondName(const std::string& path, const std::string& existing) {
        ASSERT_EQ(link(existing.c_str(), path.c_str()), 0) << path;
        for (const Node& n : nodes_)
            if (n.path == existing) {
                Node copy = n;
                copy.path = path;
                nodes_.push_back(copy);
                return;
            }
        FAIL() << existing << " is not of the scene";
    }
    void Nothing(const std::string& path) { nodes_.push_back({path, 0, "", {}, 0}); }
    // The folder, which must be the one the tmpfs is laid over, left without
    // a free block or a free file.
    void FillUp(const std::string& folder) {
        for (int i = 0;; ++i) {
            const std::string path = folder + "/filler" + std::to_string(i);
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) {
                ASSERT_EQ(errno, ENOSPC) << path;
                break;
            }
            const std::string block(4096, 'f');
            std::string written;
            for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) written.append(block, 0, size_t(n));
            close(fd);
            nodes_.push_back({path, S_IFREG, written, kRoot, 0644});
        }
    }
    void OnFullDisk(const std::string& folder, const char* options) {
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
        disk_ = std::make_unique<FullDisk>(folder, options);
        ASSERT_TRUE(disk_->Entered()) << "no tmpfs over " << folder;
    }
    // The game folder itself, the current one, until the scene ends.
    void GameFolderOf(Ids owner, int mode) {
        struct stat st {};
        ASSERT_EQ(stat(".", &st), 0);
        if (!gameFolderChanged_) gameFolderWas_ = st;
        gameFolderChanged_ = true;
        Own(".", owner);
        ASSERT_EQ(chmod(".", mode_t(mode)), 0);
    }
    // Folders get their modes once everything in them is made.
    void Seal() {
        for (const Node& n : nodes_)
            if (n.kind == S_IFDIR) {
                ASSERT_EQ(chmod(n.path.c_str(), mode_t(n.mode)), 0) << n.path;
            }
    }
    ~Scene() {
        for (const Node& n : nodes_)
            if (n.kind == S_IFDIR) chmod(n.path.c_str(), 0755);
        if (gameFolderChanged_ && (lchown(".", gameFolderWas_.st_uid, gameFolderWas_.st_gid) != 0 ||
                                   chmod(".", gameFolderWas_.st_mode & 07777) != 0))
            ADD_FAILURE() << "the game folder's owner and mode are not back";
    }
    std::vector<Node>& Nodes() { return nodes_; }

private:
    static void Own(const std::string& path, Ids owner) {
        if (getuid() == 0) {
            ASSERT_EQ(lchown(path.c_str(), uid_t(owner.uid), gid_t(owner.gid)), 0) << path;
        }
    }
    std::vector<Node> nodes_;
    bool gameFolderChanged_ = false;
    struct stat gameFolderWas_ {};
    std::unique_ptr<FullDisk> disk_;  // last, so that it ends after the checks
};

// The node as it stands, in the form of Node.
Node Found(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {path, 0, "", {}, 0};
    Node n{path, mode_t(st.st_mode & S_IFMT), "", {int(st.st_uid), int(st.st_gid)}, int(st.st_mode & 07777)};
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t len = readlink(path.c_str(), target, sizeof target);
        n.content.assign(target, size_t(len > 0 ? len : 0));
        n.mode = 0;
    } else if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        n.content.assign(std::istreambuf_iterator<char>(in), {});
    }
    return n;
}

std::string Describe(const Node& n) {
    if (n.kind == 0) return "nothing";
    char line[96];
    std::snprintf(line, sizeof line, "%s of %d:%d, mode %04o, ",
                  n.kind == S_IFDIR   ? "folder"
                  : n.kind == S_IFLNK ? "link"
                  : n.kind == S_IFREG ? "file"
                                      : "other",
                  n.owner.uid, n.owner.gid, unsigned(n.mode));
    return line + (n.kind == S_IFDIR ? std::string()
                                     : std::to_string(n.content.size()) + " bytes: " + n.content.substr(0, 40));
}

// The superuser's child in a mount namespace of its own with an empty tmpfs
// over /proc, then the player.
bool WithoutProcAsPlayer() {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("plinoa-noproc", "/proc", "tmpfs", MS_NOSUID | MS_NODEV, "size=4k") == 0 &&
           access("/proc/self", F_OK) != 0 && setgroups(0, nullptr) == 0 && setgid(gid_t(kPlayer.gid)) == 0 &&
           setuid(uid_t(kPlayer.uid)) == 0;
}

// The files opened in a folder while this lives, each with its mode at the
// moment it was opened: a process of the superuser's holds every open there
// until it has looked at the file, so no moment between the open and the
// opener's next step goes unseen.
class OpenWatch {
public:
    struct Opened {
        std::string name;  // "#<inode> (deleted)" for an unnamed file
        int mode;
    };
    explicit OpenWatch(const std::string& folder) {
        int ready[2], results[2], stop[2];
        if (pipe(ready) != 0 || pipe(results) != 0 || pipe(stop) != 0) return;
        watcher_ = fork();
        if (watcher_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ready[0]);
            close(results[0]);
            close(stop[1]);
            const int fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
            if (fan < 0 ||
                fanotify_mark(fan, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder.c_str()) != 0 ||
                write(ready[1], "w", 1) != 1)
                _exit(1);
            for (;;) {
                pollfd fds[2] = {{fan, POLLIN, 0}, {stop[0], POLLIN, 0}};
                if (poll(fds, 2, -1) < 0) {
                    if (errno == EINTR) continue;
                    _exit(1);
                }
                if (!(fds[0].revents & POLLIN)) break;  // stopped, and nothing waits
                alignas(fanotify_event_metadata) char buf[4096];
                const ssize_t n = read(fan, buf, sizeof buf);
                if (n <= 0) _exit(1);
                auto* event = reinterpret_cast<fanotify_event_metadata*>(buf);
                for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                    struct stat st {};
                    char path[512];
                    const std::string fd = "/proc/self/fd/" + std::to_string(event->fd);
                    const ssize_t len = readlink(fd.c_str(), path, sizeof path - 1);
                    path[len > 0 ? len : 0] = 0;
                    if (fstat(event->fd, &st) == 0 && S_ISREG(st.st_mode))
                        dprintf(results[1], "%o %s\n", unsigned(st.st_mode & 07777), BaseName(path).c_str());
                    const fanotify_response allow{event->fd, FAN_ALLOW};
                    if (write(fan, &allow, sizeof allow) != ssize_t(sizeof allow)) _exit(1);
                    close(event->fd);
                }
            }
            _exit(0);
        }
        close(ready[1]);
        close(results[1]);
        close(stop[0]);
        results_ = results[0];
        stop_ = stop[1];
        char c = 0;
        ready_ = watcher_ > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
    }
    ~OpenWatch() { Stop(); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Ready() const { return ready_; }

    // What was opened until now; nothing more is watched.
    std::vector<Opened> Stop() {
        std::vector<Opened> opened;
        if (stop_ < 0) return opened;
        close(stop_);
        stop_ = -1;
        std::string lines;
        char buf[4096];
        for (ssize_t n; (n = read(results_, buf, sizeof buf)) != 0;)
            if (n > 0) lines.append(buf, size_t(n));
            else if (errno != EINTR) break;
        close(results_);
        if (watcher_ > 0) waitpid(watcher_, nullptr, 0);
        for (size_t begin = 0, end; (end = lines.find('\n', begin)) != std::string::npos; begin = end + 1) {
            const size_t space = lines.find(' ', begin);
            opened.push_back(
                {lines.substr(space + 1, end - space - 1), int(std::stoi(lines.substr(begin), nullptr, 8))});
        }
        return opened;
    }

private:
    pid_t watcher_ = -1;
    int results_ = -1, stop_ = -1;
    bool ready_ = false;
};

// Other spellings of a folder's name, as another user may make them beside it:
// "saveData", "savedata" and "SAVEDATA" for "SaveData".
std::vector<std::string> CaseTwins(const std::string& folder) {
    std::string first = folder, lower = folder, upper = folder;
    first[0] = char(std::tolower((unsigned char)first[0]));
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    for (char& c : upper) c = char(std::toupper((unsigned char)c));
    return {first, lower, upper};
}

// What a case of the table may leave in the game folder, removed before the next.
std::vector<std::string> Leftovers(const SaveFile& f) {
    std::vector<std::string> names = {f.folder, "Home", "Elsewhere", "Shared"};
    for (const std::string& twin : CaseTwins(f.folder)) names.push_back(twin);
    return names;
}

// Where the new content lands.
enum class Lands { AT_THE_NAME, WHERE_THE_LINK_POINTS, NOWHERE };

// A link removed by its owner while the game runs: between the child's read at
// the start and its save at the end. The child says when it has read and waits
// until the link is gone.
class RemovedBetween {
public:
    explicit RemovedBetween(std::string path) : path_(std::move(path)) {
        if (pipe(read_) != 0 || pipe(removed_) != 0) return;
        remover_ = std::thread([this] {
            char c;
            if (::read(read_[0], &c, 1) != 1) return;
            done_ = unlink(path_.c_str()) == 0;
            if (write(removed_[1], "r", 1) != 1) done_ = false;
        });
    }
    ~RemovedBetween() {
        if (read_[1] >= 0) close(read_[1]);  // a child that never read ends the wait
        if (remover_.joinable()) remover_.join();
        for (int fd : {read_[0], removed_[0], removed_[1]})
            if (fd >= 0) close(fd);
    }
    RemovedBetween(const RemovedBetween&) = delete;
    RemovedBetween& operator=(const RemovedBetween&) = delete;

    // In the child, once it has read.
    bool AfterTheRead() {
        char c = 'r';
        return write(read_[1], &c, 1) == 1 && ::read(removed_[0], &c, 1) == 1;
    }
    // In the test, once the child has ended.
    bool Done() {
        close(read_[1]);
        read_[1] = -1;
        if (remover_.joinable()) remover_.join();
        return done_;
    }

private:
    std::string path_;
    int read_[2] = {-1, -1}, removed_[2] = {-1, -1};
    std::thread remover_;
    bool done_ = false;
};

TEST_F(SavePermissions, LinksOwnersAndFullDisks) {
    const std::string mine = "the player's own\n";
    struct Situation {
        const char* what;
        bool needsSuperuser;  // to give files away, or to mount
        std::function<void(const SaveFile&, Scene&)> make;
        std::function<bool(const SaveFile&)> limit;  // in the saving child, before it saves
        Lands lands;
        bool savesAsSuperuser = false;  // the player is the superuser: the scene is all the superuser's
        bool withoutProc = false;       // the save cannot name descriptors, so it makes no unnamed file
        mode_t umask = 022;
        bool watched = false;  // every file opened in the landing's folder is looked at as it is opened
        // The file is read first, as at the start; the link at its name is
        // gone before the save at the end, its owner having removed it.
        bool readFirst = false;
    };
    const auto elsewhere = [](const SaveFile& f) { return "Elsewhere/" + BaseName(f.path); };
    // Another user's link to a file of the player's, in a save folder that user may write.
    const auto othersLink = [&](Ids folderOwner, int folderMode) {
        return [&, folderOwner, folderMode](const SaveFile& f, Scene& s) {
            s.Folder("Home", kPlayer, 0755);
            s.File("Home/mine", kPlayer, 0644, mine);
            s.Folder(f.folder, folderOwner, folderMode);
            s.Link(f.path, kOther, "../Home/mine");
        };
    };
    // A link to the player's save file in a folder of the player's elsewhere.
    const auto linkElsewhere = [&](Ids linkOwner) {
        return [&, linkOwner](const SaveFile& f, Scene& s) {
            s.Folder(f.folder, kPlayer, 0755);
            s.Folder("Elsewhere", kPlayer, 0755);
            s.File(elsewhere(f), kPlayer, 0640, f.oldBytes);
            s.Link(f.path, linkOwner, "../" + elsewhere(f));
        };
    };
    // The save folder as a link to a folder of the player's elsewhere, which
    // holds the save files but for the music configuration.
    const auto folderLink = [&](Ids linkOwner) {
        return [&, linkOwner](const SaveFile& f, Scene& s) {
            s.Folder("Elsewhere", kPlayer, 0755);
            if (f.onlyCreated) s.Nothing(elsewhere(f));
            else s.File(elsewhere(f), kPlayer, 0640, f.oldBytes);
            s.Link(f.folder, linkOwner, "Elsewhere");
        };
    };
    // A file of the player's with a second name elsewhere, in a save folder of this mode.
    const auto secondName = [&](Ids fileOwner, int folderMode) {
        return [&, fileOwner, folderMode](const SaveFile& f, Scene& s) {
            s.Folder(f.folder, kPlayer, folderMode);
            s.File(f.path, fileOwner, 0664, f.oldBytes);
            s.Folder("Home", kPlayer, 0755);
            s.SecondName("Home/second", f.path);
        };
    };
    const auto sealedFolder = [](const SaveFile& f, Scene& s) {
        s.Folder(f.folder, kPlayer, 0555);
        s.File(f.path, kPlayer, 0644, f.oldBytes);
    };
    // A file-size limit this far from the new content's size.
    const auto fileSizeLimit = [](long fromNewSize) {
        return [fromNewSize](const SaveFile& f) {
            PrepareProcess();  // as the game's start: past the limit a write fails instead of ending the game
            const rlim_t bytes = rlim_t(long(f.newBytes.size()) + fromNewSize);
            const rlimit limit{bytes, bytes};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        };
    };
    // The saver's own link, at the save's name or as the save folder, into a
    // folder of a group's (group-writable, no sticky bit) through its folder
    // "area", which another user of the group has swapped for his own link to
    // a private folder of the saver's that holds what the link's text names.
    const std::string gameFolder = std::filesystem::canonical(std::filesystem::current_path()).string();
    // Where the saver's own link is on the way (saversArea), the other user has
    // moved it there from another name of the group's folder: it is the
    // saver's own, but not the saver's choice.
    const auto swappedArea = [&](Ids saver, bool atTheName, bool saversArea = false) {
        return [&, saver, atTheName, saversArea](const SaveFile& f, Scene& s) {
            const Ids other = saver.uid == 0 ? kOther : kOtherInPlayersGroup;
            // The superuser's by a whole path, the player's relative to the link.
            const std::string area = saver.uid == 0 ? gameFolder + "/Shared/area/" : "../Shared/area/";
            s.Folder("Shared", {kRoot.uid, other.gid}, 0775);
            s.Link("Shared/area", saversArea ? saver : other, "../Home/private");
            s.Folder("Home", saver, 0755);
            s.Folder("Home/private", saver, 0700);
            const std::string held = "Home/private/" + std::string(atTheName ? BaseName(f.path) : f.path);
            if (atTheName) {
                s.Folder(f.folder, saver, 0755);
                s.Link(f.path, saver, area + BaseName(f.path));
            } else {
                s.Folder("Home/private/" + std::string(f.folder), saver, 0755);
                s.Link(f.folder, saver, area.substr(saver.uid == 0 ? 0 : 3) + f.folder);
            }
            if (f.onlyCreated) s.Nothing(held);
            else s.File(held, saver, 0600, mine);
        };
    };
    // The player's file of mode 0600 in a folder of the group's that gives
    // new files its group.
    const auto privateInGroupsFolder = [&](const SaveFile& f, Scene& s) {
        s.Folder(f.folder, {kRoot.uid, kPlayer.gid}, 02770);
        if (f.onlyCreated) s.Nothing(f.path);
        else s.File(f.path, kPlayer, 0600, f.oldBytes);
    };
    // The superuser's save folder in a shared game folder (3775), beside
    // another user's folders of the same name but for case, which the
    // player's group may write.
    const auto caseTwins = [&](bool oldFile) {
        return [&, oldFile](const SaveFile& f, Scene& s) {
            ASSERT_NO_FATAL_FAILURE(s.GameFolderOf(kRootInPlayersGroup, 03775));
            s.Folder(f.folder, kRootInPlayersGroup, 02775);
            if (oldFile) s.File(f.path, kPlayer, 0640, f.oldBytes);
            else s.Nothing(f.path);
            for (const std::string& twin : CaseTwins(f.folder)) s.Folder(twin, kOtherInPlayersGroup, 02775);
        };
    };
    // Another user's link at the save's name in a group's folder without the
    // sticky bit, to a private file of the saver's (the player's, or the
    // superuser's) in a private folder: what the game reads there must land
    // nowhere that user can read.
    const auto othersLinkToPrivate = [&](Ids saver) {
        return [&, saver](const SaveFile& f, Scene& s) {
            const Ids other = saver.uid == 0 ? kOther : kOtherInPlayersGroup;
            s.Folder("Home", saver, 0700);
            s.File("Home/private", saver, 0600, std::string(576, 'P'));
            s.Folder(f.folder, {kRoot.uid, other.gid}, 02775);
            s.Link(f.path, other, "../Home/private");
        };
    };
    // In the superuser's shared save folder (sticky), beside the superuser's own
    // file, another user's second name of a file only the superuser may read,
    // under the file's name but for case, first in byte order.
    const auto secondNameAsTwin = [&](const SaveFile& f, Scene& s) {
        s.Folder(f.folder, kRoot, 01777);
        s.File(f.path, kRoot, 0644, f.oldBytes);
        s.Folder("Home", kRoot, 0755);
        s.File("Home/secret", kRoot, 0600, std::string(576, 'S'));
        std::string twin = BaseName(f.path);
        for (char& c : twin) c = char(std::toupper((unsigned char)c));
        s.SecondName(std::string(f.folder) + "/" + twin, "Home/secret");
    };
    const Situation situations[] = {
        // What is read through another user's link is not written where he may read it.
        {"another user's link to the player's private file, read at the start, removed before the end", true,
         othersLinkToPrivate(kPlayer), nullptr, Lands::AT_THE_NAME, false, false, 022, false, true},
        {"another user's link to the superuser's private file, read at the start, removed before the end", true,
         othersLinkToPrivate(kRoot), nullptr, Lands::AT_THE_NAME, true, false, 022, false, true},
        // In a group's folder without the sticky bit, a link of the saver's own may have been moved there.
        {"the player's link into a group's folder whose folder on the way is the player's link, moved there", true,
         swappedArea(kPlayer, true, true), nullptr, Lands::NOWHERE},
        {"the superuser's link into a group's folder whose folder on the way is the superuser's link, moved there",
         true, swappedArea(kRoot, true, true), nullptr, Lands::NOWHERE, true},
        {"another user's second name of the superuser's file beside the superuser's own, as a case twin", true,
         secondNameAsTwin, nullptr, Lands::AT_THE_NAME, true},
        // Links on the way of a link's text are followed as those at the save's name are.
        {"the player's link into a group's folder whose folder on the way is another user's link", true,
         swappedArea(kPlayer, true), nullptr, Lands::NOWHERE},
        {"the superuser's link into a group's folder whose folder on the way is another user's link", true,
         swappedArea(kRoot, true), nullptr, Lands::NOWHERE, true},
        {"the save folder as the player's link through another user's link", true, swappedArea(kPlayer, false), nullptr,
         Lands::NOWHERE},
        {"the save folder as the superuser's link through another user's link", true, swappedArea(kRoot, false),
         nullptr, Lands::NOWHERE, true},
        // ".." after a link is the parent of where it points, as for the kernel.
        {"the save folder as the player's link by a whole path through the player's own link and ..", false,
         [&](const SaveFile& f, Scene& s) {
             s.Folder("Elsewhere", kPlayer, 0755);
             s.Folder("Elsewhere/Deeper", kPlayer, 0755);
             if (f.onlyCreated) s.Nothing(elsewhere(f));
             else s.File(elsewhere(f), kPlayer, 0640, f.oldBytes);
             s.Folder("Shared", kPlayer, 0755);
             s.Link("Shared/area", kPlayer, "../Elsewhere/Deeper");
             s.Link(f.folder, kPlayer, gameFolder + "/Shared/./area/..");
         },
         nullptr, Lands::WHERE_THE_LINK_POINTS},
        // Each link on the way counts towards one bound, however deep in link texts.
        {"the save folder as the player's link through the player's own link that names itself on its way", false,
         [&](const SaveFile& f, Scene& s) {
             s.Folder("Shared", kPlayer, 0755);
             s.Link("Shared/loop", kPlayer, "loop/again");
             s.Link(f.folder, kPlayer, "Shared/loop/x");
         },
         nullptr, Lands::NOWHERE},
        // A new file that takes the old one's mode is nobody else's meanwhile.
        {"no /proc, the player's private file in a group's folder, umask 002", true, privateInGroupsFolder, nullptr,
         Lands::AT_THE_NAME, false, true, 002, true},
        {"no /proc, the player's private file in a group's folder, umask 022", true, privateInGroupsFolder, nullptr,
         Lands::AT_THE_NAME, false, true, 022, true},
        {"the player's private file in a group's folder, umask 002", true, privateInGroupsFolder, nullptr,
         Lands::AT_THE_NAME, false, false, 002, true},
        {"another user's link in a sticky folder that anyone may write", true, othersLink(kRoot, 01777), nullptr,
         Lands::NOWHERE},
        {"another user's link in a folder that the player's group may write", true,
         othersLink(kOtherInPlayersGroup, 0775), nullptr, Lands::NOWHERE},
        {"a link of the player's own", false, linkElsewhere(kPlayer), nullptr, Lands::WHERE_THE_LINK_POINTS},
        // Not the player's: the player cannot change where it points.
        {"a link of the superuser's", true, linkElsewhere(kRoot), nullptr, Lands::NOWHERE},
        // Anyone may link any file, a link too, where hard links are not protected.
        {"a second name of the superuser's link, saved by the superuser", true,
         [&](const SaveFile& f, Scene& s) {
             s.Folder(f.folder, kRoot, 0755);
             s.Folder("Elsewhere", kRoot, 0755);
             s.File(elsewhere(f), kRoot, 0640, f.oldBytes);
             s.Folder("Home", kRoot, 0755);
             s.Link("Home/link", kRoot, "../" + elsewhere(f));
             s.SecondName(f.path, "Home/link");
         },
         nullptr, Lands::NOWHERE, true},
        {"a file of the player's under the old name of the new content, beside the link's target", false,
         [&](const SaveFile& f, Scene& s) {
             linkElsewhere(kPlayer)(f, s);
             s.File(elsewhere(f) + ".new", kPlayer, 0644, mine);
         },
         nullptr, Lands::WHERE_THE_LINK_POINTS},
        {"the save folder as another user's link to a folder of the player's", true,
         [&](const SaveFile& f, Scene& s) { folderLink(kOther)(f, s); }, nullptr, Lands::NOWHERE},
        {"the save folder as the player's own link", false,
         [&](const SaveFile& f, Scene& s) { folderLink(kPlayer)(f, s); }, nullptr, Lands::WHERE_THE_LINK_POINTS},
        {"a link that points nowhere", false,
         [&](const SaveFile& f, Scene& s) {
             s.Folder(f.folder, kPlayer, 0755);
             s.Folder("Elsewhere", kPlayer, 0755);
             s.Link(f.path, kPlayer, "../" + elsewhere(f));
             s.Nothing(elsewhere(f));
         },
         nullptr, Lands::NOWHERE},
        {"another user's file that the player's group may write", true,
         [&](const SaveFile& f, Scene& s) {
             s.Folder(f.folder, kPlayer, 0755);
             s.File(f.path, kOtherInPlayersGroup, 0664, f.oldBytes);
         },
         nullptr, Lands::AT_THE_NAME},
        {"the player's file in a group the player is not in", true,
         [&](const SaveFile& f, Scene& s) {
             s.Folder(f.folder, kPlayer, 0755);
             s.File(f.path, kPlayerInRootsGroup, 0664, f.oldBytes);
         },
         nullptr, Lands::AT_THE_NAME},
        // A second name is never written through: it may be somebody else's.
        {"the player's file with a second name", false, secondName(kPlayer, 0755), nullptr, Lands::AT_THE_NAME},
        {"the player's file with a second name, in a folder that takes no new file", false, secondName(kPlayer, 0555),
         nullptr, Lands::NOWHERE},
        {"another user's file that the player's group may write, with a second name", true,
         secondName(kOtherInPlayersGroup, 0755), nullptr, Lands::NOWHERE},
        {"no /proc", true,
         [&](const SaveFile& f, Scene& s) {
             s.Folder(f.folder, kPlayer, 0755);
             if (f.onlyCreated) s.Nothing(f.path);
             else s.File(f.path, kPlayer, 0640, f.oldBytes);
         },
         nullptr, Lands::AT_THE_NAME, false, true},
        {"no /proc, a link of the player's own", true, linkElsewhere(kPlayer), nullptr, Lands::WHERE_THE_LINK_POINTS,
         false, true},
        {"a full file system", true,
         [&](const SaveFile& f, Scene& s) {
             ASSERT_NO_FATAL_FAILURE(s.OnFullDisk(f.folder, "size=8k,nr_inodes=4,mode=0755"));
             s.Folder(f.folder, kPlayer, 0755);
             if (f.onlyCreated) s.Nothing(f.path);  // only made when missing
             else s.File(f.path, kPlayer, 0644, f.oldBytes);
             s.FillUp(f.folder);
         },
         nullptr, Lands::NOWHERE},
        {"no descriptor left for a new file", false,
         [&](const SaveFile& f, Scene& s) {
             s.Folder(f.folder, kPlayer, 0755);
             s.File(f.path, kPlayer, 0644, f.oldBytes);
         },
         [](const SaveFile&) {
             // One descriptor left: too few for the folder, the old file and a new one.
             const int lowest = dup(0);
             close(lowest);
             rlimit limit{};
             getrlimit(RLIMIT_NOFILE, &limit);
             limit.rlim_cur = rlim_t(lowest + 1);
             return setrlimit(RLIMIT_NOFILE, &limit) == 0;
         },
         Lands::NOWHERE},
        {"a folder that takes no new file, a file-size limit below the new content", false, sealedFolder,
         fileSizeLimit(-1), Lands::NOWHERE},
        {"a folder that takes no new file, a file-size limit of the new content", false, sealedFolder, fileSizeLimit(0),
         Lands::AT_THE_NAME},
        // Spellings of the save folder's name: in a game folder shared by a
        // group, where nobody may move the superuser's save folder, another
        // user of the group makes his own spellings of it. The game spells it
        // three ways; every file still lands in the one save folder.
        {"another user's saveData, savedata and SAVEDATA beside the superuser's SaveData, a first save", true,
         caseTwins(false), nullptr, Lands::AT_THE_NAME},
        {"another user's saveData, savedata and SAVEDATA beside the superuser's SaveData, an old file", true,
         caseTwins(true), nullptr, Lands::AT_THE_NAME},
    };
    for (const SaveFile& f : SaveFiles())
        for (const Situation& situation : situations) {
            if (situation.needsSuperuser && getuid() != 0) continue;
            SCOPED_TRACE(std::string(situation.what) + ", the " + f.name);
            for (const std::string& folder : Leftovers(f)) {
                chmod(folder.c_str(), 0755);
                std::filesystem::remove_all(folder);
            }
            Scene scene;
            ASSERT_NO_FATAL_FAILURE(situation.make(f, scene));
            ASSERT_NO_FATAL_FAILURE(scene.Seal());
            const std::string landing = situation.lands == Lands::AT_THE_NAME             ? f.path
                                        : situation.lands == Lands::WHERE_THE_LINK_POINTS ? elsewhere(f)
                                                                                          : "";
            const std::string landingFolder = landing.substr(0, landing.find_last_of('/'));
            std::unique_ptr<OpenWatch> watch;
            if (situation.watched) {
                watch = std::make_unique<OpenWatch>(landingFolder);
                ASSERT_TRUE(watch->Ready()) << "no watch on " << landingFolder;
            }

            std::unique_ptr<RemovedBetween> removal;
            if (situation.readFirst) removal = std::make_unique<RemovedBetween>(f.path);
            const child::Result r = child::Run(
                [&] {
                    if (situation.withoutProc && !WithoutProcAsPlayer()) return 127;
                    if (situation.limit && !situation.limit(f)) return 126;
                    if (!situation.readFirst) return SaveInChild(f, situation.umask);
                    umask(situation.umask);
                    f.readAtTheStart();
                    if (!removal->AfterTheRead()) return 123;
                    f.saveAtTheEnd();
                    return 0;
                },
                !situation.savesAsSuperuser && !situation.withoutProc);
            if (removal) {
                ASSERT_TRUE(removal->Done()) << "the link was not removed";
            }
            removal.reset();
            const std::vector<OpenWatch::Opened> opened = watch ? watch->Stop() : std::vector<OpenWatch::Opened>{};
            ASSERT_FALSE(r.TimedOut());
            ASSERT_NE(r.code, 125) << "the child could not become an unprivileged user";
            ASSERT_NE(r.code, 126) << "no limit";
            ASSERT_NE(r.code, 127) << "/proc could not be hidden";

            // The music configuration is only ever made where nothing stands.
            const bool failed = situation.lands == Lands::NOWHERE && !f.onlyCreated;
            EXPECT_EQ(r.errors, situation.readFirst                      ? f.errorsOfARefusedRead
                                : f.onFailure == Fallback::BOX && failed ? kSaveBox
                                                                         : "");
            EXPECT_EQ(r.code, !situation.readFirst && f.onFailure == Fallback::OPTIONS_IN_MEMORY && failed ? 1 : 0);
            // A first save's new file is the saver's, with 0666 less the umask,
            // in the folder's group where the folder gives its group.
            const int firstMode = 0666 & ~int(situation.umask);
            Ids firstOwner = situation.savesAsSuperuser ? kRoot : kPlayer;
            for (const Node& n : scene.Nodes())
                if (n.path == landingFolder && n.kind == S_IFDIR && (n.mode & S_ISGID)) firstOwner.gid = n.owner.gid;
            bool firstSave = false;
            for (Node& expected : scene.Nodes())
                if (expected.path == landing && situation.readFirst) {
                    // The link is gone: a save at the end is a first one, of what the refused read left.
                    firstSave = true;
                    expected = f.savedAfterARefusedRead.empty()
                                   ? Node{landing, 0, "", {}, 0}
                                   : Node{landing, S_IFREG, f.savedAfterARefusedRead, firstOwner, firstMode};
                } else if (expected.path == landing) {
                    firstSave = expected.kind == 0;
                    if (firstSave) expected = {landing, S_IFREG, f.newBytes, firstOwner, firstMode};
                    else if (!f.onlyCreated) expected.content = f.newBytes;
                }
            if (situation.watched) {
                // The new file was the player's alone from the moment it was made
                // until it took the old file's mode; a first save's had its own.
                bool sawNewFile = false;
                for (const OpenWatch::Opened& o : opened) {
                    const bool isNew = o.name != BaseName(landing);
                    sawNewFile = sawNewFile || isNew;
                    char mode[8];
                    std::snprintf(mode, sizeof mode, "%04o", unsigned(o.mode));
                    const bool fits = firstSave ? !isNew || o.mode == firstMode : (o.mode & 077) == 0;
                    EXPECT_TRUE(fits) << o.name << " opened with mode " << mode;
                }
                EXPECT_TRUE(sawNewFile) << "no new file was seen opened in " << landingFolder;
            }
            for (const Node& expected : scene.Nodes()) {
                EXPECT_EQ(Describe(Found(expected.path)), Describe(expected)) << expected.path;
                if (expected.kind != S_IFDIR) continue;
                // Nothing else in the folder: no new file left beside the old one.
                std::set<std::string> names;
                for (const Node& n : scene.Nodes())
                    if (n.kind != 0 && n.path.rfind(expected.path + "/", 0) == 0 &&
                        n.path.find('/', expected.path.size() + 1) == std::string::npos)
                        names.insert(BaseName(n.path));
                EXPECT_EQ(Entries(expected.path), names) << expected.path;
            }
        }
}

// Another user of a save folder shared by a group swaps the player's own link
// with a link of its own, to another file of the player's, as fast as it can
// while the player saves. In a group's folder without the sticky bit, anyone
// of the group may move even the player's own link, so whichever link a save
// meets, neither is followed.
TEST_F(SavePermissions, ALinkSwappedWhileThePlayerSavesIsNeverTheOneFollowed) {
    if (getuid() != 0) GTEST_SKIP() << "needs another user";
    Scene scene;
    scene.Folder("Home", kPlayer, 0755);
    scene.File("Home/keys", kPlayer, 0644, "the old keys\n");
    scene.File("Home/other", kPlayer, 0644, "the player's other file\n");
    scene.Folder("Shared", {kRoot.uid, kPlayer.gid}, 0775);  // no sticky bit
    scene.Link("Shared/keyData.dat", kPlayer, "../Home/keys");
    scene.Link("Shared/swap", kOtherInPlayersGroup, "../Home/other");
    ASSERT_NO_FATAL_FAILURE(scene.Seal());
    struct stat other {
    }, keys{};
    ASSERT_EQ(stat("Home/other", &other), 0);
    ASSERT_EQ(stat("Home/keys", &keys), 0);

    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(60);
        if (setgroups(0, nullptr) != 0 || setgid(gid_t(kOtherInPlayersGroup.gid)) != 0 ||
            setuid(uid_t(kOtherInPlayersGroup.uid)) != 0)
            _exit(125);
        for (;;)
            if (renameat2(AT_FDCWD, "Shared/keyData.dat", AT_FDCWD, "Shared/swap", RENAME_EXCHANGE) != 0) _exit(1);
    }
    const int kSaves = 300;
    const child::Result r = child::Run(
        [] {
            // A pause after each save lets the swapper run even on a core the
            // two share, so that the saves meet both links.
            int saved = 0;
            for (int i = 0; i < kSaves; ++i) {
                saved += WriteFileReplacing("Shared/keyData.dat", "save " + std::to_string(i) + "\n") ? 1 : 0;
                usleep(100);
            }
            return saved == 0 ? 0 : 1;
        },
        true, 60);
    kill(swapper, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(swapper, &status, 0), swapper);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the swapper stopped by itself with " << WEXITSTATUS(status);
    ASSERT_EQ(r.code, 0) << "a save followed a link in the group's folder";

    EXPECT_EQ(Read("Home/other"), "the player's other file\n");
    EXPECT_EQ(Read("Home/keys"), "the old keys\n");
    for (const auto& [path, was] : {std::pair<const char*, struct stat>{"Home/other", other}, {"Home/keys", keys}}) {
        struct stat now {};
        ASSERT_EQ(stat(path, &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << path;
        EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec) << path;
        EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << path;
    }
    EXPECT_EQ(Entries("Home"), (std::set<std::string>{"keys", "other"}));
    EXPECT_EQ(Entries("Shared"), (std::set<std::string>{"keyData.dat", "swap"}));
}

// Another user swaps what stands under a file's name between a regular file
// and a device (or his links to them) as fast as three processes can, while
// the game reads the file again and again as the superuser: the device is
// never opened, since an open alone may act on one. The kernel reports every
// open of the node (opens that follow each other unread come as one report).
TEST_F(SavePermissions, ADeviceSwappedUnderAReadsNameIsNeverOpened) {
    if (getuid() != 0) GTEST_SKIP() << "needs the superuser, to make a device node";
    ASSERT_EQ(mkdir("Swap", 0755), 0);
    if (mknod("Swap/node", S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device node can be made here";
    const std::string bytes = "the regular file\n";
    ASSERT_TRUE(TempFolder::Write("Swap/file", bytes));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, "Swap/node", IN_OPEN), 0);

    struct Reader {
        const char* what;
        std::function<std::string(const char*)> read;  // what a read of the path gave
    } const readers[] = {
        {"the file layer",
         [](const char* path) {
             std::string got(64, '\0');
             const StreamHandle s = DiskOpen(path, 0, 1, 0);
             got.resize(s ? DiskRead(&got[0], 1, got.size(), s) : 0);
             if (s) DiskClose(s);
             return got;
         }},
        {"a save file's read",
         [](const char* path) {
             SaveFileIn in(path);
             return std::string(std::istreambuf_iterator<char>(in), {});
         }},
    };
    struct Names {
        const char* what;
        std::function<int(const char* target, const char* name)> make;
    } const names[] = {
        {"the device node and the file themselves",
         [](const char* target, const char* name) { return link(("Swap/" + std::string(target)).c_str(), name); }},
        {"links to them", [](const char* target, const char* name) { return symlink(target, name); }},
    };
    constexpr int kReads = 2000;
    for (const Reader& reader : readers)
        for (const Names& n : names) {
            SCOPED_TRACE(std::string(reader.what) + ", " + n.what);
            const std::string name = "Swap/name", other = "Swap/other";
            unlink(name.c_str());
            unlink(other.c_str());
            ASSERT_EQ(n.make("file", name.c_str()), 0);
            ASSERT_EQ(n.make("node", other.c_str()), 0);
            std::vector<pid_t> swappers;
            for (int i = 0; i < 3; ++i) {
                const pid_t pid = fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    prctl(PR_SET_PDEATHSIG, SIGKILL);
                    alarm(60);
                    for (;;)
                        if (renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0) _exit(1);
                }
                swappers.push_back(pid);
            }
            const child::Result r = child::Run(
                [&] {
                    int regular = 0;
                    for (int i = 0; i < kReads; ++i) regular += reader.read("Swap/name") == bytes ? 1 : 0;
                    const std::string line = std::to_string(regular);
                    return write(2, line.data(), line.size()) == ssize_t(line.size()) ? 0 : 1;
                },
                false, 60);
            for (const pid_t pid : swappers) {
                kill(pid, SIGKILL);
                int status = 0;
                ASSERT_EQ(waitpid(pid, &status, 0), pid);
                EXPECT_TRUE(WIFSIGNALED(status)) << "a swapper stopped by itself";
            }
            ASSERT_EQ(r.code, 0);
            EXPECT_GT(std::stoi("0" + r.errors), 0) << "no read met the regular file";
            int opened = 0;
            bool overflowed = false;
            alignas(inotify_event) char buf[4096];
            for (ssize_t got; (got = read(watch, buf, sizeof buf)) > 0;)
                for (ssize_t at = 0; at < got;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                    opened += (e->mask & IN_OPEN) ? 1 : 0;
                    overflowed = overflowed || (e->mask & IN_Q_OVERFLOW);
                    at += ssize_t(sizeof(inotify_event) + e->len);
                }
            EXPECT_FALSE(overflowed);
            EXPECT_EQ(opened, 0) << "the device was opened";
        }
    close(watch);
}

}  // namespace
