#include "framework/SceneManager.h"

#include <typeinfo>

#include "board/C_1Player_Play.h"
#include "board/C_2Player_Play.h"
#include "screens/C_CharaSelect.h"
#include "screens/C_Debug.h"
#include "screens/C_Ending.h"
#include "screens/C_Exit.h"
#include "screens/C_GameOver.h"
#include "screens/C_Logo.h"
#include "screens/C_Menu.h"
#include "screens/C_Result.h"
#include "screens/C_Story.h"
#include "screens/C_Title.h"
#include "screens/C_Tutorial.h"
#include "tests/framework/Fixture.h"

namespace {

const char kKeyFile[] = "SaveData/keyData.dat";
constexpr int kEsc = 1, kZ = 44;

int Count(const char* op) {
    int n = 0;
    for (const auto& e : kit_test::Log()) n += e.op == op;
    return n;
}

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
        if (jumpTo_ >= 0) kit_test::SetClock(jumpTo_);
        else kit_test::AdvanceClock(updateMs_);
        ++updates;
        return false;
    }
    void Draw() override { ++draws; }
    int updates = 0, draws = 0;
    int updateMs_;
    int jumpTo_ = -1;
};

class Loop : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        kit_test::SetClock(1000);
        kit_test::EnableLog(true);
    }
    // Replaces the scene the way the factory would, with a scene of the test's own.
    ClockScene& UseClockScene(C_SceneManager& m, int updateMs) {
        auto scene = std::make_unique<ClockScene>(updateMs);
        ClockScene& ref = *scene;
        scene->sceneId = &m.sceneId;
        scene->input = &m.input;
        scene->fade = &m.fade;
        m.scene = std::move(scene);
        return ref;
    }
};

TEST_F(Loop, FactoryBuildsTheClassOfEveryId) {
    C_SceneManager m;
    EXPECT_EQ(typeid(*m.scene), typeid(C_Logo));
    struct Case {
        int id;
        const std::type_info& type;
    } cases[] = {
        {0, typeid(C_Debug)},       {1, typeid(C_Logo)},     {2, typeid(C_Title)},        {3, typeid(C_Menu)},
        {4, typeid(C_CharaSelect)}, {5, typeid(C_Story)},    {6, typeid(C_1Player_Play)}, {7, typeid(C_2Player_Play)},
        {8, typeid(C_Result)},      {9, typeid(C_GameOver)}, {10, typeid(C_Tutorial)},    {11, typeid(C_Ending)},
        {12, typeid(C_Exit)},       {13, typeid(C_Debug)},   {-1, typeid(C_Debug)},
    };
    for (const Case& c : cases) {
        m.sceneId = c.id;
        m.ChangeScene();
        EXPECT_EQ(typeid(*m.scene), c.type) << c.id;
        EXPECT_EQ(m.scene->sceneId, &m.sceneId);
        EXPECT_EQ(m.scene->input, &m.input);
        EXPECT_EQ(m.scene->fade, &m.fade);
    }
}

TEST_F(Loop, MissingKeyFileGivesDefaultsAndWritesNothingUntilQuit) {
    C_SceneManager m;
    EXPECT_EQ(m.input.bindings[BUTTON_QUIT].keyCode, kEsc);
    EXPECT_EQ(m.input.keyDataPath, kKeyFile);
    EXPECT_FALSE(Exists(kKeyFile));
}

TEST_F(Loop, EscEndsOnlyOnItsNewPressAndSavesTheBindings) {
    kit_test::SetKey(kEsc, true);  // held from before the first frame
    C_SceneManager m;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.RunFrame());
    kit_test::SetKey(kEsc, false);
    ASSERT_TRUE(m.RunFrame());
    EXPECT_FALSE(Exists(kKeyFile));
    kit_test::SetKey(kEsc, true);
    EXPECT_FALSE(m.RunFrame());
    EXPECT_EQ(m.scene, nullptr);
    EXPECT_EQ(Read(kKeyFile).substr(0, 9), "8 8 200\r\n");
}

TEST_F(Loop, QuitBindingOnAPadWorksOnPadOneOnly) {
    kit_test::SetPadCount(2);
    C_SceneManager m;
    m.input.bindings[BUTTON_QUIT].pad1Mask = 0x100;
    kit_test::SetPad(2, 0x100);
    EXPECT_TRUE(m.RunFrame());
    kit_test::SetPad(1, 0x100);
    EXPECT_FALSE(m.RunFrame());
}

TEST_F(Loop, SceneWritingExitEndsTheLoopBeforeDrawing) {
    C_SceneManager m;
    m.sceneId = SCENE_DEBUG;
    m.ChangeScene();
    static_cast<C_Debug&>(*m.scene).cursor = SCENE_EXIT;
    kit_test::ClearLog();
    const int presents = kit_test::PresentCount();
    kit_test::SetKey(kZ, true);
    EXPECT_FALSE(m.RunFrame());
    EXPECT_EQ(kit_test::PresentCount(), presents);
    EXPECT_EQ(Count("ClearDrawTarget"), 0);
    EXPECT_EQ(m.scene, nullptr);
    EXPECT_TRUE(Exists(kKeyFile));
}

TEST_F(Loop, FinishedSceneIsReplacedAtTheNextUpdate) {
    C_SceneManager m;
    m.sceneId = SCENE_STORY;
    m.ChangeScene();
    kit_test::SetKey(kZ, true);
    ASSERT_TRUE(m.RunFrame());
    EXPECT_TRUE(m.changePending);
    EXPECT_EQ(typeid(*m.scene), typeid(C_Story));  // drawn once more this frame
    ASSERT_TRUE(m.RunFrame());
    EXPECT_EQ(typeid(*m.scene), typeid(C_Debug));
    EXPECT_FALSE(m.changePending);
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
    kit_test::SetSleepAdvancesClock(true);
    C_SceneManager m;
    m.fps = 0;
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(m.RunFrame());
    const auto& sleeps = kit_test::Sleeps();
    ASSERT_EQ(sleeps.size(), 32u);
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
            EXPECT_DOUBLE_EQ(m.fps, 60.0) << i;
        }
    }
    EXPECT_DOUBLE_EQ(m.fps, 50.0);
    EXPECT_EQ(m.fpsFrameCount, 1);
}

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
    kit_test::RequestClose();
    m.Run();
    EXPECT_EQ(m.scene, nullptr);
    EXPECT_FALSE(Exists(kKeyFile));
}

TEST_F(Loop, WaitFramesHoldTheUpdates) {
    C_SceneManager m;
    ClockScene& scene = UseClockScene(m, 0);
    m.fade.waitFrames = 2;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.RunFrame());
    EXPECT_EQ(scene.updates, 1);
    EXPECT_EQ(m.fade.waitFrames, 0);
}

TEST_F(Loop, OverlayOnlyWhenShowFpsIsOne) {
    auto overlayLit = [] {
        for (int y = 455; y < 480; ++y)
            for (int x = 550; x < 640; ++x)
                if (kit_test::Pixel(x, y) != 0) return true;
        return false;
    };
    C_SceneManager m;
    m.sceneId = SCENE_EXIT;  // a scene that draws nothing
    m.ChangeScene();
    for (int show : {1, 2, 0}) {
        optionData.showFps = show;
        kit_test::AdvanceClock(17);
        m.fade.brightness = 0;  // the overlay is not dimmed by the fade
        m.sceneId = SCENE_EXIT;
        m.scene->Update();  // keeps the id away from 12 for the quit test
        ASSERT_TRUE(m.RunFrame());
        EXPECT_EQ(overlayLit(), show == 1) << show;
    }
}

}  // namespace
