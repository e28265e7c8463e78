// The frame loop over the game's scene table (program/SceneFactory.cpp): the
// class each id builds, and the loop's ends and changes with the game's scenes.
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "board/C_1Player_Play.h"
#include "board/C_2Player_Play.h"
#include "program/SceneFactory.h"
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
#include "tests/framework/LoopFixture.h"

namespace {

TEST_F(Loop, FactoryBuildsTheClassOfEveryId) {
    C_SceneManager m;
    EXPECT_EQ(typeid(*m.scene), typeid(C_Logo));
    // The classes of the game's scenes; a scene added later has its row's.
    const std::map<int, std::type_index> gameScenes = {
        {0, typeid(C_Debug)},       {1, typeid(C_Logo)},     {2, typeid(C_Title)},        {3, typeid(C_Menu)},
        {4, typeid(C_CharaSelect)}, {5, typeid(C_Story)},    {6, typeid(C_1Player_Play)}, {7, typeid(C_2Player_Play)},
        {8, typeid(C_Result)},      {9, typeid(C_GameOver)}, {10, typeid(C_Tutorial)},    {11, typeid(C_Ending)},
        {12, typeid(C_Exit)},
    };
    struct Case {
        int id;
        std::type_index type;
    };
    // Every id of the scene names; past the last one, and below 0, the debug scene.
    std::vector<Case> cases;
    for (const SceneName& s : kSceneNames) {
        const auto known = gameScenes.find(s.id);
        if (known != gameScenes.end()) {
            cases.push_back({s.id, known->second});
        } else {
            const std::unique_ptr<C_Scene> own = kSceneRows[s.id].make();
            cases.push_back({s.id, typeid(*own)});
        }
    }
    cases.push_back({SCENE_COUNT, typeid(C_Debug)});
    cases.push_back({-1, typeid(C_Debug)});
    for (const Case& c : cases) {
        m.sceneId = c.id;
        m.ChangeScene();
        EXPECT_EQ(std::type_index(typeid(*m.scene)), c.type) << c.id;
        EXPECT_EQ(m.scene->sceneId, &m.sceneId);
        EXPECT_EQ(m.scene->input, &m.input);
        EXPECT_EQ(m.scene->fade, &m.fade);
    }
}

TEST_F(Loop, SceneWritingExitEndsTheLoopBeforeDrawing) {
    C_SceneManager m;
    m.sceneId = SCENE_DEBUG;
    m.ChangeScene();
    static_cast<C_Debug&>(*m.scene).cursor = SCENE_EXIT;
    kit_test::ClearLog();
    const int presents = kit_test::PresentCount();
    kit_test::SetKey(KEY_Z, true);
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
    kit_test::SetKey(KEY_Z, true);
    ASSERT_TRUE(m.RunFrame());
    EXPECT_TRUE(m.changePending);
    EXPECT_EQ(typeid(*m.scene), typeid(C_Story));  // drawn once more this frame
    ASSERT_TRUE(m.RunFrame());
    EXPECT_EQ(typeid(*m.scene), typeid(C_Debug));
    EXPECT_FALSE(m.changePending);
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
