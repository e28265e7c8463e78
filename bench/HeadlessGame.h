#pragma once
// The game started as WinMain starts it, but headless: a scratch game folder
// with the placeholder asset set, the kit without window or audio device, the
// scripted clock, and the start-up settings and save files of the real program.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/ArchiveSettings.h"
#include "build_config.h"
#include "framework/SaveData.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/HeadlessKit.h"
#include "tools/genassets/AssetSet.h"

class HeadlessGame {
public:
    // sleepAdvancesClock: the frame limiter's sleeps move the scripted clock
    // (and mix the sound they cover), so frames run 17, 17, 16 ms apart as in
    // the game; without it the clock stands and sleeps return at once.
    explicit HeadlessGame(const char* name, bool sleepAdvancesClock = true) {
        char pattern[64];
        std::snprintf(pattern, sizeof pattern, "/tmp/plinoa-%s-XXXXXX", name);
        if (!mkdtemp(pattern)) {
            error_ = "no scratch folder";
            return;
        }
        root_ = pattern;
        std::string failed;
        if (!genassets::WriteAssetSet(root_, &failed)) {
            error_ = "cannot write " + failed;
            return;
        }
        if (chdir(root_.c_str()) != 0 || mkdir("SaveData", 0755) != 0) {
            error_ = "cannot enter " + root_;
            return;
        }
        support::PrepareHeadlessKit();
        kit_test::SetClock(1000);
        kit_test::SetSleepAdvancesClock(sleepAdvancesClock);
        SetWindowIconResource(3257);
        SetScreenMode(640, 480, 16, 60);
        ChangeWindowMode(1);
        SetResetGraphicsOnModeChange(0);
        SetRunWhenInactive(1);
        SetLogFileOutput(0);
        SetFlipWaitForVBlank(0);
        SetUseArchives(1);
        SetArchiveExtension("w58");
        SetArchiveKey(PLINOA_ARCHIVE_KEY);
        if (StartLibrary() != 0) {
            error_ = "the kit did not start";
            return;
        }
        started_ = true;
        LoadHiScore();
        LoadOptionData();
        SetDefaultFontType(18);
        SetDrawTarget(-2);
        SetDefaultFontSize(20);
        SetDefaultFontThickness(0);
    }
    ~HeadlessGame() {
        if (started_) {
            SaveHiScore(hiScoreRecord);
            EndLibrary();
        }
        kit_test::Reset();
        if (!root_.empty()) {
            if (chdir("/") != 0) return;
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
        }
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool Ok() const { return started_; }
    const std::string& Error() const { return error_; }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::string error_;
    bool started_ = false;
};
