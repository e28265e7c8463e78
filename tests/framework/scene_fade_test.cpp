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

// A step of the scene's own may go below black once; the next frame ends on black.
TEST_F(Fade, OutShowingBlackByItsOwnStep) {
    scene.fadeLevel = 255;
    for (int call = 1; call <= 26; ++call) {
        SCOPED_TRACE(call);
        ASSERT_FALSE(FadeOutShowingBlackBy(scene, 10));
        EXPECT_EQ(scene.fadeLevel, 255 - 10 * call);
    }
    EXPECT_TRUE(FadeOutShowingBlackBy(scene, 10));
    EXPECT_EQ(scene.fadeLevel, 0);
}

// Full brightness and black tell the fade's ends; shown is only the stretch
// between the fade-in and the leave.
TEST_F(Fade, QueriesTellWhereTheFadeStands) {
    auto expect = [this](bool in, bool out, bool shown) {
        EXPECT_EQ(FadedIn(scene), in);
        EXPECT_EQ(FadedOut(scene), out);
        EXPECT_EQ(Shown(scene), shown);
    };
    StartFadeIn(scene);
    expect(false, true, false);
    StepFade(scene);
    expect(false, false, false);
    while (StepFade(scene) == FadeStep::Fading) {
    }
    expect(true, false, true);
    LeaveByFade(scene);
    expect(true, false, false);  // still bright, but no longer taking keys
    while (StepFade(scene) == FadeStep::Fading) {
    }
    expect(false, true, false);
}

}  // namespace
