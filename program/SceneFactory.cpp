// The class of every scene id; this is the one place that sees all scenes.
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

using Maker = std::unique_ptr<C_Scene> (*)();

const Maker kMakers[] = {
    Make<C_Debug>,        Make<C_Logo>,         Make<C_Title>,  Make<C_Menu>,
    Make<C_CharaSelect>,  Make<C_Story>,        Make<C_1Player_Play>, Make<C_2Player_Play>,
    Make<C_Result>,       Make<C_GameOver>,     Make<C_Tutorial>, Make<C_Ending>,
    Make<C_Exit>,
};
static_assert(sizeof kMakers / sizeof kMakers[0] == SCENE_EXIT + 1, "one class per scene id");

}  // namespace

std::unique_ptr<C_Scene> CreateScene(int sceneId) {
    if (sceneId < 0 || sceneId > SCENE_EXIT) return Make<C_Debug>();
    return kMakers[sceneId]();
}
