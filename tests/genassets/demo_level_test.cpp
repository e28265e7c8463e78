// The loudest moment a new player meets: the title's attract demo with the
// placeholder set, its music under both COM boards' effects, mixed by the kit
// as the game plays it and captured after the mixer's clipping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/GameState.h"
#include "framework/SceneManager.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "screens/C_Title.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempGame.h"
#include "tools/genassets/AssetSet.h"

namespace {

struct Loudest {
    float peak = 0.0f;
    int frame = -1;                    // frame of the loudest sample
    std::vector<std::string> started;  // sounds started in the frames just before it
};

double Dbfs(float peak) { return 20.0 * std::log10(std::max(peak, 1e-9f)); }

// One whole title cycle from entering the title: the idle title with its music,
// the demo's countdown, the demo game to its end, and the way back to the idle
// title. clockStart decides the demo's seed and so its game.
class DemoRun {
public:
    explicit DemoRun(int clockStart) {
        std::string error;
        if (!genassets::WriteAssetSet(game_.Root(), &error)) {
            error_ = "cannot write " + error;
            return;
        }
        game_.MakeDir("SaveData");
        support::PrepareHeadlessKit();
        kit_test::SetClock(clockStart);
        if (StartLibrary() != 0) {
            error_ = "the kit did not start";
            return;
        }
        started_ = true;
        gameState = GameState{};
        SetDefaultFontSize(20);
        SetDrawTarget(-2);
    }
    ~DemoRun() {
        loop_.reset();
        if (started_) EndLibrary();
        kit_test::Reset();
    }

    const std::string& Error() const { return error_; }
    bool Ok() const { return started_; }
    int Chains() const { return chains_; }
    int MusicStarts() const { return musicStarts_; }
    bool DemoPlayed() const { return demoPlayed_; }

    Loudest Run() {
        Loudest loud;
        loop_ = std::make_unique<C_SceneManager>();
        loop_->sceneId = SCENE_TITLE;
        loop_->changePending = true;
        kit_test::EnableLog(true);
        kit_test::CaptureSound(true);
        std::map<int, std::string> names;              // sound handle -> file
        std::vector<std::vector<std::string>> starts;  // per frame
        bool backToIdle = false;
        const int pacing[3] = {17, 17, 16};
        for (int f = 0; f < 12000 && !backToIdle; ++f) {
            kit_test::ClearLog();
            if (!loop_->RunFrame()) break;
            kit_test::AdvanceClock(pacing[f % 3]);  // mixes the sound of that time
            kit_test::ClearSleeps();

            std::vector<std::string> now;
            for (const kit::LogEntry& e : kit_test::Log()) {
                if (e.op == "LoadSoundFile") names[e.handle] = e.text;
                if (e.op != "PlaySoundHandle") continue;
                const std::string& n = names[e.handle];
                now.push_back(n);
                chains_ += n.find("/Rensa") != std::string::npos && n != "Material/Snd/SE/Rensa1.wav";
                musicStarts_ += n.find("/BGM/") != std::string::npos;
            }
            starts.push_back(now);

            const std::vector<float> mixed = kit_test::CapturedSound();
            kit_test::CaptureSound(true);  // clears what was kept
            for (float s : mixed)
                if (std::fabs(s) > loud.peak) {
                    loud.peak = std::fabs(s);
                    loud.frame = f;
                }

            if (auto* t = dynamic_cast<C_Title*>(loop_->scene.get())) {
                demoPlayed_ = demoPlayed_ || t->state == C_Title::STATE_PLAYING;
                backToIdle = demoPlayed_ && t->state == C_Title::STATE_IDLE && t->fadeLevel == 255;
            }
        }
        kit_test::CaptureSound(false);
        kit_test::EnableLog(false);
        if (loud.frame >= 0)
            for (int f = std::max(0, loud.frame - 20); f <= loud.frame; ++f)
                for (const std::string& n : starts[size_t(f)]) loud.started.push_back(n);
        return loud;
    }

private:
    TempGame game_;
    std::unique_ptr<C_SceneManager> loop_;
    std::string error_;
    bool started_ = false;
    int chains_ = 0, musicStarts_ = 0;
    bool demoPlayed_ = false;
};

// Peak below -1 dBFS on every seed; each capture must be a real, busy demo
// (music and chains heard) and not silence, so a set that failed to load or a
// demo that never started cannot pass.
TEST(DemoLevel, TheWholeDemoStaysBelowMinusOneDbfsOnSeveralSeeds) {
    const float limit = std::pow(10.0f, -1.0f / 20.0f);  // -1 dBFS: 0.891
    int chains = 0;
    for (int clockStart : {1000, 424242, 987654}) {
        SCOPED_TRACE("clock start " + std::to_string(clockStart));
        DemoRun run(clockStart);
        ASSERT_TRUE(run.Ok()) << run.Error();
        const Loudest loud = run.Run();
        EXPECT_TRUE(run.DemoPlayed());
        EXPECT_GE(run.MusicStarts(), 1);
        chains += run.Chains();
        EXPECT_LT(loud.peak, limit) << "peak " << Dbfs(loud.peak) << " dBFS at frame " << loud.frame << " after "
                                    << ::testing::PrintToString(loud.started);
        EXPECT_GT(loud.peak, std::pow(10.0f, -20.0f / 20.0f)) << "peak " << Dbfs(loud.peak) << " dBFS";
        std::printf("clock start %d: peak %.2f dBFS at frame %d, %d chain sounds\n", clockStart, Dbfs(loud.peak),
                    loud.frame, run.Chains());
    }
    EXPECT_GT(chains, 0) << "no demo chained: the busiest moments were never heard";
}

}  // namespace
