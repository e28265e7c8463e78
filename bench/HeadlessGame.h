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
#include "tests/support/TempFolder.h"
#include "tools/genassets/AssetSet.h"

class HeadlessGame {
public:
    // sleepAdvancesClock: the frame limiter's sleeps move the scripted clock
    // (and mix the sound they cover), so frames run 17, 17, 16 ms apart as in
    // the game; without it the clock stands and sleeps return at once.
    explicit HeadlessGame(const char* name, bool sleepAdvancesClock = true)
        : folder_(std::string("plinoa-") + name) {
        if (folder_.Root().empty()) {
            error_ = "no scratch folder";
            return;
        }
        std::string failed;
        if (!genassets::WriteAssetSet(folder_.Root(), &failed)) {
            error_ = "cannot write " + failed;
            return;
        }
        if (mkdir("SaveData", 0755) != 0) {
            error_ = "cannot make SaveData in " + folder_.Root();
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
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool Ok() const { return started_; }
    const std::string& Error() const { return error_; }
    const std::string& Root() const { return folder_.Root(); }

private:
    TempFolder folder_;  // the working folder while the game lives
    std::string error_;
    bool started_ = false;
};
