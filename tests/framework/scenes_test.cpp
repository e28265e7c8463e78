/*
 * Drives the logo, debug, placeholder and exit scenes one frame at a time and checks the scene id
 * each writes, the fade brightness it shows and the kit calls it logs. The Scenes fixture stands
 * in for the factory: Wire points a scene at the fixture's id, input and fade and only then calls
 * Init. Keys sets one frame's keys and polls the input before each Update. Drawing is checked
 * through kit_test's log, which is cleared and enabled around the calls of interest.
 */
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "screens/C_Debug.h"
#include "screens/C_Exit.h"
#include "screens/C_Logo.h"
#include "tests/framework/Fixture.h"

namespace {

constexpr int kZ = 44, kUp = 200, kDown = 208;

// A scene wired to its own id, input and fade, as the factory would.
class Scenes : public GameFolder {
protected:
    int sceneId = 0;
    C_Input input;
    FadeState fade;

    void SetUp() override {
        GameFolder::SetUp();
        input.SetDefaultBindings();
        input.Poll();
        input.Poll();
    }
    // Init runs last because scenes use these pointers in it: the debug and placeholder scenes set
    // the fade to full brightness there.
    void Wire(C_Scene& s, int id) {
        sceneId = id;
        s.sceneId = &sceneId;
        s.input = &input;
        s.fade = &fade;
        s.Init();
    }
    // One frame of input: the listed keys are down, all others up.
    void Keys(std::initializer_list<int> down) {
        kit_test::ClearKeys();
        for (int k : down) kit_test::SetKey(k, true);
        input.Poll();
    }
};

TEST_F(Scenes, LogoRunsItsTimingWithoutInput) {
    C_Logo logo;
    Wire(logo, SCENE_LOGO);
    // The logo fades in by 5 a frame to 255 at update 51, holds full brightness, and sets the
    // title id at update 200 as it starts fading out. Its Update returns true at 252, and the
    // loop's fade step stays 0 throughout.
    for (int update = 1; update <= 253; ++update) {
        Keys({});
        const bool done = logo.Update();
        SCOPED_TRACE(update);
        if (update <= 51) {
            EXPECT_EQ(fade.brightness, 5 * update);
        } else if (update <= 200) {
            EXPECT_EQ(fade.brightness, 255);
        }
        EXPECT_EQ(sceneId, update < 200 ? SCENE_LOGO : SCENE_TITLE);
        EXPECT_EQ(done, update >= 252);
        EXPECT_EQ(fade.step, 0);
        if (done) break;
    }
    EXPECT_EQ(logo.fadeLevel, 0);
}

TEST_F(Scenes, LogoTakesAOnlyAtFullBrightness) {
    struct Case {
        int pressAt;
        bool accepted;
    } cases[] = {{10, false}, {50, false}, {51, true}, {120, true}};
    for (const Case& c : cases) {
        C_Logo logo;
        Wire(logo, SCENE_LOGO);
        for (int update = 1; update < c.pressAt; ++update) {
            Keys({});
            logo.Update();
        }
        Keys({kZ});
        logo.Update();
        EXPECT_EQ(sceneId == SCENE_TITLE, c.accepted) << c.pressAt;
    }
}

TEST_F(Scenes, LogoIgnoresAWhileFadingOut) {
    C_Logo logo;
    Wire(logo, SCENE_LOGO);
    for (int update = 1; update <= 60; ++update) {
        // Z at update 55 starts the leave; the second press below must neither restart nor speed
        // the fade-out, which still drops by 5.
        Keys(update == 55 ? std::initializer_list<int>{kZ} : std::initializer_list<int>{});
        logo.Update();
    }
    const int level = logo.fadeLevel;
    Keys({kZ});
    logo.Update();
    EXPECT_EQ(logo.fadeLevel, level - 5);
    EXPECT_EQ(sceneId, SCENE_TITLE);
}

TEST_F(Scenes, LogoShowsItsPictureAndReleasesIt) {
    // A small picture at the path the logo loads its image from, while no sound is put beside it.
    ASSERT_EQ(std::system("mkdir -p Material/CG/BG"), 0);
    ASSERT_TRUE(testpng::Write("Material/CG/BG/logo.png", 2, 2, std::vector<uint8_t>(16, 255)));
    kit_test::EnableLog(true);
    int image = -1;
    {
        C_Logo logo;
        Wire(logo, SCENE_LOGO);
        image = logo.logoImage;
        ASSERT_NE(image, -1);
        EXPECT_EQ(logo.logoSound, -1);  // no sound in the folder: the scene runs on
        logo.Draw();
    }
    // Once the scene is destroyed at the end of the block, the log must hold one draw of its image
    // at 0,0 and one delete of that handle.
    int drawn = 0, deleted = 0;
    for (const auto& e : kit_test::Log()) {
        drawn += e.op == "DrawGraphic" && e.handle == image && e.x == 0 && e.y == 0;
        deleted += e.op == "DeleteHandle" && e.handle == image;
    }
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(deleted, 1);
}

TEST_F(Scenes, DebugCursorRepeat) {
    C_Debug debug;
    Wire(debug, SCENE_DEBUG);
    EXPECT_EQ(fade.brightness, 255);
    std::vector<int> cursorAt;
    for (int frame = 1; frame <= 60; ++frame) {
        Keys({kDown});
        debug.Update();
        cursorAt.push_back(debug.cursor);
    }
    struct Expect {
        int frame, cursor;
    } expected[] = {{1, 2}, {20, 2}, {21, 3}, {23, 3}, {24, 4}, {27, 5}, {42, 10}, {45, 11}, {48, 12}, {60, 12}};
    for (const Expect& e : expected) EXPECT_EQ(cursorAt[e.frame - 1], e.cursor) << e.frame;

    Keys({});
    debug.Update();
    Keys({kDown});
    debug.Update();
    EXPECT_EQ(debug.cursor, 1);  // a fresh press at 12 wraps

    Keys({kUp});
    debug.Update();
    EXPECT_EQ(debug.cursor, 12);  // and up wraps back on its first frame
    // Held up again, the first repeat comes on frame 21, moving 12 to 11.
    for (int frame = 2; frame <= 21; ++frame) {
        Keys({kUp});
        debug.Update();
    }
    EXPECT_EQ(debug.cursor, 11);

    Keys({kUp, kDown});
    debug.Update();
    Keys({});
    debug.Update();
    Keys({kUp, kDown});
    debug.Update();
    EXPECT_EQ(debug.cursor, 10);  // up wins when both are held
}

// Every scene from the logo to EXIT on its own line, the entry of id n at
// y 40 + 20n, and the cursor sign on the chosen one.
TEST_F(Scenes, DebugListsEveryScene) {
    C_Debug debug;
    Wire(debug, SCENE_DEBUG);
    debug.cursor = 9;
    // Cleared first so that only this Draw's calls are counted.
    kit_test::ClearLog();
    kit_test::EnableLog(true);
    debug.Draw();
    kit_test::EnableLog(false);
    std::vector<std::tuple<int, int, std::string>> drawn;
    for (const auto& e : kit_test::Log())
        if (e.op == "DrawText") drawn.emplace_back(e.x, e.y, e.text);
    // The sign is at x 30 on the row of id 9, y 40 + 20 * 9 = 220, and the twelve entries run from
    // y 60 to 280.
    const std::vector<std::tuple<int, int, std::string>> expected = {
        {0, 0, "デバッグ画面"},    {30, 30, "シーン選択"},      {60, 60, "ロゴ"},
        {60, 80, "タイトル"},      {60, 100, "メニュー"},       {60, 120, "キャラ選択"},
        {60, 140, "ストーリー"},   {60, 160, "１人プレイ"},     {60, 180, "２人対戦"},
        {60, 200, "結果画面"},     {60, 220, "ゲームオーバー"}, {60, 240, "遊び方"},
        {60, 260, "エンディング"}, {60, 280, "EXIT"},           {30, 220, "◇"},
    };
    EXPECT_EQ(drawn, expected);
}

TEST_F(Scenes, DebugAStartsTheHighlightedScene) {
    C_Debug debug;
    Wire(debug, SCENE_DEBUG);
    // The cursor value is the id that starts: Z with the cursor on 7 sets id 7 and Update returns
    // true, while the empty frame before it must change nothing.
    debug.cursor = 7;
    Keys({});
    EXPECT_FALSE(debug.Update());
    Keys({kZ});
    EXPECT_TRUE(debug.Update());
    EXPECT_EQ(sceneId, 7);
}

TEST_F(Scenes, PlaceholdersLeadBackToTheDebugScene) {
    for (int id : {SCENE_STORY, SCENE_TUTORIAL}) {
        SCOPED_TRACE(id);
        auto scene = CreateScene(id);
        // A dark fade with a step is set before Wire, so Init's reset to 255 and step 0 can be
        // seen.
        fade = {0, 7, 0};
        Wire(*scene, id);
        EXPECT_EQ(fade.brightness, 255);
        EXPECT_EQ(fade.step, 0);
        Keys({});
        EXPECT_FALSE(scene->Update());
        EXPECT_EQ(sceneId, id);
        Keys({kZ});
        EXPECT_TRUE(scene->Update());
        EXPECT_EQ(sceneId, SCENE_DEBUG);
    }
}

TEST_F(Scenes, ExitSceneAsksForNothingKnown) {
    C_Exit exit;
    Wire(exit, SCENE_EXIT);
    // Z does nothing here: Update stays false, the id the scene leaves is -1, and the factory
    // answers that id with the debug scene.
    Keys({kZ});
    EXPECT_FALSE(exit.Update());
    EXPECT_EQ(sceneId, -1);
    EXPECT_EQ(typeid(*CreateScene(sceneId)), typeid(C_Debug));
}

}  // namespace
