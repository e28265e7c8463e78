#pragma once
// The scene protocol: every screen is one C_Scene, built by the factory from
// the scene id and driven by the frame loop.

#include <memory>

#include "framework/Input.h"

enum {
    SCENE_DEBUG = 0,
    SCENE_LOGO = 1,
    SCENE_TITLE = 2,
    SCENE_MENU = 3,
    SCENE_CHARA_SELECT = 4,
    SCENE_STORY = 5,
    SCENE_1PLAYER_PLAY = 6,
    SCENE_2PLAYER_PLAY = 7,
    SCENE_RESULT = 8,
    SCENE_GAME_OVER = 9,
    SCENE_TUTORIAL = 10,
    SCENE_ENDING = 11,
    SCENE_EXIT = 12,
    SCENE_COUNT,  // one past the last id
};

// The names of the scenes, one row per id in the order of the ids: the line
// the debug lists show (Shift_JIS at run time) and a plain one for logs.
struct SceneName {
    int id;
    const char* shown;
    const char* plain;
};
inline constexpr SceneName kSceneNames[] = {
    {SCENE_DEBUG, "デバッグ", "debug"},
    {SCENE_LOGO, "ロゴ", "logo"},
    {SCENE_TITLE, "タイトル", "title"},
    {SCENE_MENU, "メニュー", "menu"},
    {SCENE_CHARA_SELECT, "キャラ選択", "chara-select"},
    {SCENE_STORY, "ストーリー", "story"},
    {SCENE_1PLAYER_PLAY, "１人プレイ", "1p-play"},
    {SCENE_2PLAYER_PLAY, "２人対戦", "2p-play"},
    {SCENE_RESULT, "結果画面", "result"},
    {SCENE_GAME_OVER, "ゲームオーバー", "game-over"},
    {SCENE_TUTORIAL, "遊び方", "tutorial"},
    {SCENE_ENDING, "エンディング", "ending"},
    {SCENE_EXIT, "EXIT", "exit"},
};

constexpr bool SceneNamesFollowTheIds() {
    for (int i = 0; i < SCENE_COUNT; ++i)
        if (kSceneNames[i].id != i) return false;
    return int(sizeof kSceneNames / sizeof kSceneNames[0]) == SCENE_COUNT;
}
static_assert(SceneNamesFollowTheIds(), "one name per scene id, in the order of the ids");

// The name of a scene id; an id the game does not know builds the debug scene.
constexpr const SceneName& SceneNameOf(int id) {
    return id >= 0 && id < SCENE_COUNT ? kSceneNames[id] : kSceneNames[SCENE_DEBUG];
}

struct FadeState {
    int brightness = 0;  // 0..255, the whole frame's brightness
    int step = 0;        // added once per frame; 0 once brightness reaches 0 or 255
    int waitFrames = 0;  // frames without scene updates
};

enum { PLAYER_1 = 0, PLAYER_2 = 1 };
enum { REPEAT_UP = 0, REPEAT_DOWN = 1, REPEAT_LEFT = 2, REPEAT_RIGHT = 3 };

class C_Scene {
public:
    virtual ~C_Scene() = default;
    virtual void Init() = 0;
    // True when the scene is finished and the next id has been written.
    virtual bool Update() = 0;
    virtual void Draw() = 0;

    int* sceneId = nullptr;
    C_Input* input = nullptr;
    FadeState* fade = nullptr;
    int fadeLevel = 0;
    int state = 0;
    int repeatCount[2][4] = {};  // player, direction
    int fontSmall = -1;          // 16 pixels
    int fontLarge = -1;          // 20 pixels
};

// Builds the scene class of an id; ids the game does not know give the debug scene.
// Defined by the program, the one place that sees every scene.
std::unique_ptr<C_Scene> CreateScene(int sceneId);
