#pragma once
// The game started by the program's own start-up, but headless: a scratch game
// folder with the placeholder asset set, the kit without window or audio
// device, and the scripted clock. Plinoa's pacing, by the frame loop's sleeps.
//
// With the real window title the game's one-copy lock (per network namespace)
// would meet every copy of the game on the machine, so the process takes a
// network namespace of its own before main. Where none can be made, a start
// that another copy refuses is tried again for minutes, as the real-program
// tests do.
#include <errno.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "kit/kit.h"
#include "kit/kit_test.h"
#include "program/StartUp.h"
#include "tests/support/OwnNetwork.h"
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
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(support::kRefusedStartsMs);
        for (;;) {
            started_ = StartGame(false);
            if (started_ || network != support::Network::kShared || std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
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
    // Before main, while the process has one thread.
    static inline const support::Network network = support::EnterOwnNetwork(program_invocation_short_name);

    TempFolder folder_;  // the working folder while the game lives
    std::string error_;
    bool started_ = false;
};
