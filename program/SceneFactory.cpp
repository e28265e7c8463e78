// The class of every scene id; this is the one place that sees all scenes.
#include "program/SceneFactory.h"

#include "board/C_1Player_Play.h"
#include "board/C_2Player_Play.h"
#include "framework/Scene.h"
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

namespace {

template <class T>
std::unique_ptr<C_Scene> Make() {
    return std::make_unique<T>();
}

}  // namespace

// One row per scene, in the order of the ids.
constexpr SceneRow kSceneRows[SCENE_COUNT] = {
    {SCENE_DEBUG, Make<C_Debug>},
    {SCENE_LOGO, Make<C_Logo>},
    {SCENE_TITLE, Make<C_Title>},
    {SCENE_MENU, Make<C_Menu>},
    {SCENE_CHARA_SELECT, Make<C_CharaSelect>},
    {SCENE_STORY, Make<C_Story>},
    {SCENE_1PLAYER_PLAY, Make<C_1Player_Play>},
    {SCENE_2PLAYER_PLAY, Make<C_2Player_Play>},
    {SCENE_RESULT, Make<C_Result>},
    {SCENE_GAME_OVER, Make<C_GameOver>},
    {SCENE_TUTORIAL, Make<C_Tutorial>},
    {SCENE_ENDING, Make<C_Ending>},
    {SCENE_EXIT, Make<C_Exit>},
};

namespace {

// A missing row reads as id 0, out of its place.
constexpr bool RowsFollowTheIds() {
    for (int i = 0; i < SCENE_COUNT; ++i)
        if (kSceneRows[i].id != i) return false;
    return true;
}
static_assert(RowsFollowTheIds(), "one class per scene id, the rows in the order of the ids");

}  // namespace

std::unique_ptr<C_Scene> CreateScene(int sceneId) {
    if (sceneId < 0 || sceneId >= SCENE_COUNT) return Make<C_Debug>();
    return kSceneRows[sceneId].make();
}
