#include <algorithm>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "screens/C_Debug.h"
#include "screens/C_Exit.h"
#include "screens/C_Logo.h"
#include "tests/framework/Fixture.h"

namespace {

// The debug list runs from the logo to the last id of the scene names.
constexpr int kLastScene = int(sizeof kSceneNames / sizeof kSceneNames[0]) - 1;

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
        Keys({KEY_Z});
        logo.Update();
        EXPECT_EQ(sceneId == SCENE_TITLE, c.accepted) << c.pressAt;
    }
}

TEST_F(Scenes, LogoIgnoresAWhileFadingOut) {
    C_Logo logo;
    Wire(logo, SCENE_LOGO);
    for (int update = 1; update <= 60; ++update) {
        Keys(update == 55 ? std::initializer_list<int>{KEY_Z} : std::initializer_list<int>{});
        logo.Update();
    }
    const int level = logo.fadeLevel;
    Keys({KEY_Z});
    logo.Update();
    EXPECT_EQ(logo.fadeLevel, level - 5);
    EXPECT_EQ(sceneId, SCENE_TITLE);
}

TEST_F(Scenes, LogoShowsItsPictureAndReleasesIt) {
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
    // Held long enough to reach the last scene: a step at frames 1, 21, 24, 27 ...
    const int hold = std::max(60, 21 + 3 * (kLastScene - 3) + 12);
    std::vector<int> cursorAt;
    for (int frame = 1; frame <= hold; ++frame) {
        Keys({KEY_DOWN});
        debug.Update();
        cursorAt.push_back(debug.cursor);
    }
    struct Expect {
        int frame, cursor;  // where the cursor would be without an end to the list
    } expected[] = {{1, 2},  {20, 2},  {21, 3},  {23, 3},  {24, 4},
                    {27, 5}, {42, 10}, {45, 11}, {48, 12}, {hold, 3 + (hold - 21) / 3}};
    for (const Expect& e : expected) EXPECT_EQ(cursorAt[e.frame - 1], std::min(e.cursor, kLastScene)) << e.frame;

    Keys({});
    debug.Update();
    Keys({KEY_DOWN});
    debug.Update();
    EXPECT_EQ(debug.cursor, 1);  // a fresh press at the last wraps

    Keys({KEY_UP});
    debug.Update();
    EXPECT_EQ(debug.cursor, kLastScene);  // and up wraps back on its first frame
    for (int frame = 2; frame <= 21; ++frame) {
        Keys({KEY_UP});
        debug.Update();
    }
    EXPECT_EQ(debug.cursor, kLastScene - 1);

    Keys({KEY_UP, KEY_DOWN});
    debug.Update();
    Keys({});
    debug.Update();
    Keys({KEY_UP, KEY_DOWN});
    debug.Update();
    EXPECT_EQ(debug.cursor, kLastScene - 2);  // up wins when both are held
}

// Every scene from the logo to the last of the scene names on its own line,
// the entry of id n at y 40 + 20n, and the cursor sign on the chosen one.
TEST_F(Scenes, DebugListsEveryScene) {
    C_Debug debug;
    Wire(debug, SCENE_DEBUG);
    debug.cursor = 9;
    kit_test::ClearLog();
    kit_test::EnableLog(true);
    debug.Draw();
    kit_test::EnableLog(false);
    std::vector<std::tuple<int, int, std::string>> drawn;
    for (const auto& e : kit_test::Log())
        if (e.op == "DrawText") drawn.emplace_back(e.x, e.y, e.text);
    std::vector<std::tuple<int, int, std::string>> expected = {{0, 0, "デバッグ画面"}, {30, 30, "シーン選択"}};
    for (const SceneName& s : kSceneNames)
        if (s.id != SCENE_DEBUG) expected.emplace_back(60, 40 + 20 * s.id, s.shown);
    expected.emplace_back(30, 220, "◇");
    EXPECT_EQ(drawn, expected);

    // The game's scenes go by these names.
    const char* const names[] = {"ロゴ",     "タイトル", "メニュー",       "キャラ選択", "ストーリー",   "１人プレイ",
                                 "２人対戦", "結果画面", "ゲームオーバー", "遊び方",     "エンディング", "EXIT"};
    for (int id = SCENE_LOGO; id <= SCENE_EXIT; ++id)
        EXPECT_EQ(std::string(kSceneNames[id].shown), names[id - 1]) << id;
}

TEST_F(Scenes, DebugAStartsTheHighlightedScene) {
    C_Debug debug;
    Wire(debug, SCENE_DEBUG);
    debug.cursor = 7;
    Keys({});
    EXPECT_FALSE(debug.Update());
    Keys({KEY_Z});
    EXPECT_TRUE(debug.Update());
    EXPECT_EQ(sceneId, 7);
}

TEST_F(Scenes, PlaceholdersLeadBackToTheDebugScene) {
    for (int id : {SCENE_STORY, SCENE_TUTORIAL}) {
        SCOPED_TRACE(id);
        auto scene = CreateScene(id);
        fade = {0, 7, 0};
        Wire(*scene, id);
        EXPECT_EQ(fade.brightness, 255);
        EXPECT_EQ(fade.step, 0);
        Keys({});
        EXPECT_FALSE(scene->Update());
        EXPECT_EQ(sceneId, id);
        Keys({KEY_Z});
        EXPECT_TRUE(scene->Update());
        EXPECT_EQ(sceneId, SCENE_DEBUG);
    }
}

TEST_F(Scenes, ExitSceneAsksForNothingKnown) {
    C_Exit exit;
    Wire(exit, SCENE_EXIT);
    Keys({KEY_Z});
    EXPECT_FALSE(exit.Update());
    EXPECT_EQ(sceneId, -1);
    EXPECT_EQ(typeid(*CreateScene(sceneId)), typeid(C_Debug));
}

}  // namespace
