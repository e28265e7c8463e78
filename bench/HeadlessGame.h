#pragma once
// The game started by the program's own start-up, but headless: a scratch game
// folder with the placeholder asset set, the kit without window or audio
// device, and the scripted clock. Plinoa's pacing, by the frame loop's sleeps.
// The headless kit takes no one-copy lock, so the game's real window title
// meets no other copy of the game on the machine.
#include <sys/stat.h>

#include <string>

#include "kit/kit.h"
#include "kit/kit_test.h"
#include "program/StartUp.h"
#include "tests/support/TempFolder.h"
#include "tools/genassets/AssetSet.h"

class HeadlessGame {
public:
    // sleepAdvancesClock: the frame limiter's sleeps move the scripted clock
    // (and mix the sound they cover), so frames run 17, 17, 16 ms apart as in
    // the game; without it the clock stands and sleeps return at once.
    explicit HeadlessGame(const char* name, bool sleepAdvancesClock = true) : folder_(std::string("plinoa-") + name) {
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
        kit_test::Reset();
        kit_test::UseHeadless(true);
        kit_test::SetClock(1000);
        kit_test::SetSleepAdvancesClock(sleepAdvancesClock);
        started_ = StartGame(false);
        if (!started_) error_ = "the kit did not start";
    }
    ~HeadlessGame() {
        if (started_) EndGame();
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
