// A save made while the process ends: from the destructor of a static object
// that was made before the file layer was first used (so the file layer's own
// holders were made after it, and would go before it), and from a thread that
// still saves while the process exits. Each runs in a child that ends with
// exit(), as a program does after main; this program uses the file layer
// nowhere else, so that the child's use is the first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "framework/TextFile.h"
#include "tests/support/TempFolder.h"

namespace {

const char kPath[] = "SaveData/HiScore.dat";

// Saves once more as it goes, and leaves with a code of its own when that fails.
struct SavesAsItGoes {
    ~SavesAsItGoes() {
        if (!WriteFileReplacing(kPath, "saved at the end")) _exit(3);
    }
};

std::atomic<bool> g_saving{false};

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SaveAtExit, TheFileLayerIsWholeUntilTheLastSave) {
    struct Case {
        const char* what;
        std::function<void()> beforeExit;  // in the child
        std::string saved;
    } const cases[] = {
        {"a static object's destructor",
         [] {
             static SavesAsItGoes saver;  // made before the file layer's first use
             if (!WriteFileReplacing(kPath, "saved during play")) _exit(2);
         },
         "saved at the end"},
        {"a thread that saves while the process exits",
         [] {
             std::thread([] {
                 for (;;) {
                     WriteFileReplacing(kPath, "saved by the thread");
                     g_saving = true;
                 }
             }).detach();
             while (!g_saving) std::this_thread::yield();
         },
         "saved by the thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir("plinoa-exit");
        ASSERT_EQ(mkdir("SaveData", 0755), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(20);
            c.beforeExit();
            exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Read(kPath), c.saved);
    }
}

}  // namespace
