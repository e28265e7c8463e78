#pragma once
// A headless kit in a scratch game folder with an empty save folder, and the
// game's global records at their start values.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPng.h"

class GameFolder : public support::HeadlessKitTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Root().empty());
        ASSERT_EQ(mkdir("SaveData", 0755), 0);
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        gameState = GameState{};
        hiScoreRecord = HiScoreRecord{};
        optionData = OptionData{};
        hiScoreFileStatus = HiScoreFileStatus{};
    }

    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
    // The names in a folder, so that a test sees what a save left beside its file.
    static std::set<std::string> Entries(const std::string& folder) {
        std::set<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    TempFolder dir_{"plinoa-fw"};
};
