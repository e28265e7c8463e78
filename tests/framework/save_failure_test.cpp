// Saves under a crash or a failing disk: the high-score, option and key files
// always hold a whole content, the old one or the new one, and a save that
// cannot complete leaves the old file and the game running.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>
#include <random>
#include <regex>
#include <set>
#include <string>

#include "framework/Input.h"
#include "framework/SaveData.h"
#include "kit/kit.h"
#include "tests/framework/Fixture.h"

namespace {

const char* const kFiles[] = {"SaveData/HiScore.dat", "SaveData/OptionData.dat", "SaveData/keyData.dat"};
const std::set<std::string> kNames = {"HiScore.dat", "OptionData.dat", "keyData.dat"};

// Two different contents for every file, picked by variant 0 or 1.
void SaveAll(int variant, C_Input& input) {
    for (int i = 0; i < kRankRows; ++i) hiScoreRecord.endlessScore[i] = variant * 1000 + i;
    std::memcpy(hiScoreRecord.names[0][0], variant ? "SECOND    " : "FIRST     ", kNameBytes);
    SaveHiScore(hiScoreRecord);
    optionData = variant ? OptionData{1, 0, 14} : OptionData{0, 1, 9};
    SaveOptionData();
    input.SetDefaultBindings();
    if (variant) std::swap(input.bindings[BUTTON_A], input.bindings[BUTTON_B]);
    input.SaveKeyData();
}

class SaveFiles : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        ResetHiScore();
        input_.keyDataPath = "SaveData/keyData.dat";
        for (int variant : {1, 0}) {  // variant 0 stays on disk as the old content
            SaveAll(variant, input_);
            for (int f = 0; f < 3; ++f) contents_[f][variant] = Read(kFiles[f]);
        }
        for (int f = 0; f < 3; ++f) ASSERT_NE(contents_[f][0], contents_[f][1]) << kFiles[f];
    }

    // Runs body in a child process and returns its exit code (-signal when killed).
    static int InChild(const std::function<int()>& body) {
        const pid_t child = fork();
        if (child == 0) _exit(body());
        int status = 0;
        if (waitpid(child, &status, 0) != child) return -1000;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    C_Input input_;
    std::string contents_[3][2];
};

TEST_F(SaveFiles, AKillAtAnyMomentLeavesTheOldOrTheNewContent) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 80; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (int variant = 1;; variant ^= 1) SaveAll(variant, input_);
        usleep(std::uniform_int_distribution<int>(0, 30000)(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (int f = 0; f < 3; ++f) {
            const std::string now = Read(kFiles[f]);
            EXPECT_TRUE(now == contents_[f][0] || now == contents_[f][1])
                << kFiles[f] << " after round " << round << " holds " << now.size() << " bytes";
        }
    }
    // A killed save is no obstacle to the next one. One killed between naming
    // its new file and renaming it leaves that file under its fresh name, for
    // no later save removes a name it did not make; nothing else is left.
    SaveAll(1, input_);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(Read(kFiles[f]), contents_[f][1]) << kFiles[f];
    const std::regex fresh(R"((HiScore|OptionData|keyData)\.dat\.[0-9a-f]{16}\.new)");
    for (const std::string& name : Entries("SaveData"))
        EXPECT_TRUE(kNames.count(name) || std::regex_match(name, fresh)) << name;
}

TEST_F(SaveFiles, ASaveThatCannotCompleteKeepsTheOldFileAndTheGameRuns) {
    struct Case {
        const char* what;
        std::function<bool()> fail;  // in the child, before it saves
    } const cases[] = {
        {"a full disk (file-size limit)",
         [] {
             PrepareProcess();  // as the game's start: past the limit a write fails instead of ending the game
             rlimit small{8, 8};
             return setrlimit(RLIMIT_FSIZE, &small) == 0;
         }},
        {"a save folder and save files that cannot be written",
         // The superuser writes anywhere: the child then goes on as nobody.
         [] {
             for (const char* f : kFiles)
                 if (chmod(f, 0444) != 0) return false;
             return chmod("SaveData", 0555) == 0 && (getuid() != 0 || setuid(65534) == 0);
         }},
    };
    for (const Case& c : cases) {
        const int code = InChild([&] {
            if (!c.fail()) return 10;
            SaveAll(1, input_);
            return 0;  // still running after every save failed
        });
        ASSERT_EQ(chmod("SaveData", 0755), 0);
        EXPECT_EQ(code, 0) << c.what;
        for (int f = 0; f < 3; ++f) EXPECT_EQ(Read(kFiles[f]), contents_[f][0]) << c.what << ": " << kFiles[f];
        EXPECT_EQ(Entries("SaveData"), kNames) << c.what;
    }
}

}  // namespace
