#pragma once
// A game folder's save files as the end-to-end tests lay them out before a run
// and judge them after: what an earlier run saved, and the save folder's names.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/SaveData.h"
#include "tests/e2e/Screens.h"

namespace e2e {

// The names in the folder's "SaveData", sorted.
inline std::vector<std::string> SaveFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir((folder + "/SaveData").c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The high-score file of tables with every record erased.
inline std::string ErasedTables(int lastRank) {
    HiScoreRecord r = {};
    for (auto& table : r.names)
        for (auto& name : table) std::memcpy(name, "NO-NAME   ", kNameBytes);
    r.lastRank = lastRank;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// What an earlier run saved: ranked records, a key file and an option file.
struct EarlierSaves {
    std::string hiScore = TenRankedRows(), keys = "8 8 200\r\n", options = "0 1 9 0 \r\n";

    void Write(const std::string& folder) const {
        std::ofstream(folder + "/SaveData/HiScore.dat", std::ios::binary) << hiScore;
        std::ofstream(folder + "/SaveData/keyData.dat", std::ios::binary) << keys;
        std::ofstream(folder + "/SaveData/OptionData.dat", std::ios::binary) << options;
    }
    // The folder holds them still, byte for byte.
    void Expect(const std::string& folder) const {
        EXPECT_EQ(ReadAll(folder + "/SaveData/HiScore.dat"), hiScore);
        EXPECT_EQ(ReadAll(folder + "/SaveData/keyData.dat"), keys);
        EXPECT_EQ(ReadAll(folder + "/SaveData/OptionData.dat"), options);
    }
};

}  // namespace e2e
