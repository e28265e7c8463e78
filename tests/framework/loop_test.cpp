// The frame loop with scenes of the tests' own (every id builds a scene that
// does nothing, IdleScenes.cpp); the loop over the game's scene table is
// tested in tests/program/.
#include <memory>

#include "tests/framework/LoopFixture.h"

namespace {

// Scans the kit's call log for SetDrawBrightness and returns the first value other than 255.
// Failing that, it returns the last value seen, or -1 when there was no call.
int LastBrightness() {
    int b = -1;
    for (const auto& e : kit_test::Log())
        if (e.op == "SetDrawBrightness") {
            b = e.a;
            if (b != 255) return b;  // the first one of a frame is the fade's; the overlay's follows
        }
    return b;
}

// A scene whose update moves the clock, as a slow frame would.
class ClockScene : public C_Scene {
public:
    explicit ClockScene(int updateMs) : updateMs_(updateMs) {}
    void Init() override {}
    bool Update() override {
        // A non-negative jumpTo_ sets the clock to that value outright instead of advancing it, so
        // a frame can move the clock backward.
        if (jumpTo_ >= 0) kit_test::SetClock(jumpTo_);
        else kit_test::AdvanceClock(updateMs_);
        ++updates;
        return false;
    }
    void Draw() override { ++draws; }
    int updates = 0, draws = 0;
    int updateMs_;
    // -1 means no jump.
    int jumpTo_ = -1;
};

// Replaces the scene the way the factory would, with a scene of the test's own.
ClockScene& UseClockScene(C_SceneManager& m, int updateMs) {
    auto scene = std::make_unique<ClockScene>(updateMs);
    ClockScene& ref = *scene;
    // The scene is wired to the manager's own id, input and fade the way the factory does it. m
    // takes ownership; the returned reference stays valid until m replaces or releases the scene.
    scene->sceneId = &m.sceneId;
    scene->input = &m.input;
    scene->fade = &m.fade;
    m.scene = std::move(scene);
    return ref;
}

TEST_F(Loop, MissingKeyFileGivesDefaultsAndWritesNothingUntilQuit) {
    C_SceneManager m;
    // Building the manager loads the bindings; with no key file it keeps the defaults.
    EXPECT_EQ(m.input.bindings[BUTTON_QUIT].keyCode, 1);  // Esc
    EXPECT_EQ(m.input.keyDataPath, kKeyFile);
    EXPECT_FALSE(Exists(kKeyFile));
}

TEST_F(Loop, EscEndsOnlyOnItsNewPressAndSavesTheBindings) {
    kit_test::SetKey(KEY_ESC, true);  // held from before the first frame
    C_SceneManager m;
    // Esc held before the first frame is not a new press, so these frames keep running.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.RunFrame());
    kit_test::SetKey(KEY_ESC, false);
    // Releasing the key first makes the next press new.
    ASSERT_TRUE(m.RunFrame());
    EXPECT_FALSE(Exists(kKeyFile));
    kit_test::SetKey(KEY_ESC, true);
    // The quit frame returns false, releases the scene and saves the bindings; the file starts
    // with the defaults' first line.
    EXPECT_FALSE(m.RunFrame());
    EXPECT_EQ(m.scene, nullptr);
    EXPECT_EQ(Read(kKeyFile).substr(0, 9), "8 8 200\r\n");
}

TEST_F(Loop, QuitBindingOnAPadWorksOnPadOneOnly) {
    kit_test::SetPadCount(2);
    C_SceneManager m;
    // Quit goes to a pad bit in the first player's mask. The same bit on pad 2 does not quit, but
    // on pad 1 it does.
    m.input.bindings[BUTTON_QUIT].pad1Mask = PadButton(4);
    kit_test::SetPad(2, PadButton(4));
    EXPECT_TRUE(m.RunFrame());
    kit_test::SetPad(1, PadButton(4));
    EXPECT_FALSE(m.RunFrame());
}

TEST_F(Loop, FadeStepsStopAtTheEnds) {
    struct Case {
        int brightness, step, after;
    } cases[] = {{250, 20, 255}, {10, -20, 0}, {100, 5, 105}, {255, 0, 255}};
    C_SceneManager m;
    m.sceneId = SCENE_DEBUG;  // its update leaves the fade alone
    m.ChangeScene();
    for (const Case& c : cases) {
        m.fade.brightness = c.brightness;
        m.fade.step = c.step;
        kit_test::ClearLog();
        // A 17 ms interval is short enough for the frame to be drawn, so the fade's
        // SetDrawBrightness reaches the log.
        kit_test::AdvanceClock(17);
        ASSERT_TRUE(m.RunFrame());
        EXPECT_EQ(m.fade.brightness, c.after);
        EXPECT_EQ(m.fade.step, c.after == 0 || c.after == 255 ? 0 : c.step);
        EXPECT_EQ(LastBrightness(), c.after);
    }
}

TEST_F(Loop, SlowFrameIntervalSkipsTheDrawButNotTheUpdate) {
    struct Case {
        int interval;
        bool drawn;
    } cases[] = {{31, true}, {32, false}, {17, true}, {200, false}};
    C_SceneManager m;
    // With updateMs 0 the scene takes no time, so the interval is only what the test adds.
    ClockScene& scene = UseClockScene(m, 0);
    for (const Case& c : cases) {
        const int draws = scene.draws, updates = scene.updates, presents = kit_test::PresentCount();
        kit_test::AdvanceClock(c.interval);
        ASSERT_TRUE(m.RunFrame());
        EXPECT_EQ(scene.updates, updates + 1);
        EXPECT_EQ(scene.draws - draws, c.drawn ? 1 : 0) << c.interval;
        EXPECT_EQ(kit_test::PresentCount(), presents + 1);
    }
}

TEST_F(Loop, LimiterSleepsTo17And17And16AndTheRateShows60) {
    // Each sleep now moves the fake clock, so every frame ends exactly on its target.
    kit_test::SetSleepAdvancesClock(true);
    C_SceneManager m;
    // fps starts at 0, so a value of 60 proves the loop measured it.
    m.fps = 0;
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(m.RunFrame());
    const auto& sleeps = kit_test::Sleeps();
    ASSERT_EQ(sleeps.size(), 32u);
    // The targets rotate 17, 17, 16 as limiterPhase goes 0, 1, 2. That is 50 ms per three frames,
    // which is 60 frames per second.
    for (size_t i = 0; i < sleeps.size(); ++i) EXPECT_EQ(sleeps[i], i % 3 == 2 ? 16u : 17u) << i;
    EXPECT_DOUBLE_EQ(m.fps, 60.0);
}

TEST_F(Loop, RateWindowSpansThirtyIntervals) {
    C_SceneManager m;
    ClockScene& scene = UseClockScene(m, 0);
    (void)scene;
    for (int i = 1; i <= 32; ++i) {
        kit_test::AdvanceClock(i == 1 ? 5 : 20);  // the first interval lies before the window
        ASSERT_TRUE(m.RunFrame());
        if (i < 32) {
            // Until the window closes, fps keeps the value it already had.
            EXPECT_DOUBLE_EQ(m.fps, 60.0) << i;
        }
    }
    // Thirty 20 ms intervals make 600 ms for 30 frames, which is 50 per second. fpsFrameCount back
    // at 1 shows that a new window has opened.
    EXPECT_DOUBLE_EQ(m.fps, 50.0);
    EXPECT_EQ(m.fpsFrameCount, 1);
}

// Each target counts from the frame's start. Phase 0 aims at 17, so a 5 ms update sleeps 12. Phase
// 2 aims at 16, so 3 ms sleeps 13 and 15 ms sleeps 1. A frame at or past its target does not sleep
// and keeps its phase; otherwise the phase goes 0, 1, 2, 0.
TEST_F(Loop, LimiterTargetsAndPhase) {
    struct Case {
        const char* name;
        int phase, updateMs;
        int sleep;  // -1: none
        int phaseAfter;
    } cases[] = {
        {"first target", 0, 5, 12, 1},
        {"second target", 1, 0, 17, 2},
        {"third target", 2, 3, 13, 0},
        {"slow frame keeps the phase", 0, 17, -1, 0},
        {"slow third frame keeps the phase", 2, 16, -1, 2},
        {"third target just met", 2, 15, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_SceneManager m;
        UseClockScene(m, c.updateMs);
        m.limiterPhase = c.phase;
        kit_test::ClearSleeps();
        ASSERT_TRUE(m.RunFrame());
        const auto& sleeps = kit_test::Sleeps();
        if (c.sleep < 0) {
            EXPECT_TRUE(sleeps.empty());
        } else {
            ASSERT_EQ(sleeps.size(), 1u);
            EXPECT_EQ(sleeps[0], unsigned(c.sleep));
        }
        EXPECT_EQ(m.limiterPhase, c.phaseAfter);
    }
}

TEST_F(Loop, ClockWrapNeverSleepsLongerThanOneTarget) {
    for (int phase : {0, 2}) {
        // The clock starts just below the int maximum and the scene sets it to 4, so the elapsed
        // time spans the wrap. The sleep must stay within one target.
        kit_test::SetClock(0x7FFFFFFF - 2);
        C_SceneManager m;
        ClockScene& scene = UseClockScene(m, 0);
        scene.jumpTo_ = 4;  // the clock wraps during the frame
        m.limiterPhase = phase;
        kit_test::ClearSleeps();
        ASSERT_TRUE(m.RunFrame());
        ASSERT_EQ(kit_test::Sleeps().size(), 1u);
        EXPECT_LE(kit_test::Sleeps()[0], 17u);
    }
}

TEST_F(Loop, WindowCloseReleasesTheSceneWithoutSavingBindings) {
    C_SceneManager m;
    ASSERT_TRUE(m.RunFrame());
    // Run sees the close request, ends and releases the scene. Unlike the Esc quit, it writes no
    // key file.
    kit_test::RequestClose();
    m.Run();
    EXPECT_EQ(m.scene, nullptr);
    EXPECT_FALSE(Exists(kKeyFile));
}

TEST_F(Loop, WaitFramesHoldTheUpdates) {
    C_SceneManager m;
    ClockScene& scene = UseClockScene(m, 0);
    // While waitFrames counts down, frames run without Update: two frames are held, so three
    // frames give one update.
    m.fade.waitFrames = 2;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.RunFrame());
    EXPECT_EQ(scene.updates, 1);
    EXPECT_EQ(m.fade.waitFrames, 0);
}

}  // namespace
