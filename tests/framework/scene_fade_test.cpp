#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "framework/SceneFade.h"

namespace {

// A scene with nothing of its own: the fade only moves the base's fields.
class Bare : public C_Scene {
public:
    void Init() override {}
    bool Update() override { return false; }
    void Draw() override {}
};

class Fade : public ::testing::Test {
protected:
    void SetUp() override { scene.fade = &loopFade; }
    Bare scene;
    FadeState loopFade;
};

TEST_F(Fade, StepsOfFiveEndAtTheirFrame) {
    struct Case {
        const char* name;
        std::function<bool(C_Scene&)> step;
        int from, calls, to;  // calls: the one that first returns true
    } cases[] = {
        {"in from black", FadeIn, 0, 51, 255},
        {"in from half way", FadeIn, 100, 31, 255},
        {"in at full brightness holds it", FadeIn, 255, 1, 255},
        {"out ends as it reaches black", FadeOut, 255, 51, 0},
        {"out showing black ends a frame later", FadeOutShowingBlack, 255, 52, 0},
        {"out showing black from black ends at once", FadeOutShowingBlack, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.fadeLevel = c.from;
        int calls = 0;
        int last = c.from;
        bool done = false;
        while (!done && calls < 100) {
            done = c.step(scene);
            ++calls;
            EXPECT_LE(std::abs(scene.fadeLevel - last), 5);
            last = scene.fadeLevel;
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(scene.fadeLevel, c.to);
    }
}

TEST_F(Fade, BrightnessReachesTheLoopWithNoStep) {
    loopFade = {40, 7, 3};
    scene.fadeLevel = 120;
    ShowFadeLevel(scene);
    EXPECT_EQ(loopFade.brightness, 120);
    EXPECT_EQ(loopFade.step, 0);
    SetFadeBrightness(scene, 255);
    EXPECT_EQ(loopFade.brightness, 255);
    EXPECT_EQ(loopFade.step, 0);
    EXPECT_EQ(loopFade.waitFrames, 3);  // the loop's own wait is not the scene's
}

// A scene that fades in, runs, and fades out: 51 frames in, then its own
// updates until it leaves, then 51 frames out.
TEST_F(Fade, SceneFadesInRunsAndFadesOut) {
    loopFade = {200, 7, 0};
    scene.fadeLevel = 90;
    scene.state = 6;
    StartFadeIn(scene);
    EXPECT_EQ(scene.fadeLevel, 0);
    EXPECT_EQ(loopFade.brightness, 0);
    EXPECT_EQ(loopFade.step, 0);
    for (int frame = 1; frame <= 51; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(StepFade(scene), FadeStep::Fading);
        EXPECT_EQ(scene.fadeLevel, 5 * frame);
    }
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(StepFade(scene), FadeStep::Running);
    EXPECT_EQ(scene.fadeLevel, 255);

    LeaveByFade(scene);
    for (int frame = 1; frame <= 50; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(StepFade(scene), FadeStep::Fading);
        EXPECT_EQ(scene.fadeLevel, 255 - 5 * frame);
    }
    loopFade.brightness = 5;  // what the scene showed last
    EXPECT_EQ(StepFade(scene), FadeStep::Ended);
    EXPECT_EQ(scene.fadeLevel, 0);
    EXPECT_EQ(loopFade.brightness, 5);  // the last frame is not made black
}

}  // namespace
