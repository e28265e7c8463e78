#pragma once
// The factory's table: the class of every scene id, one row per id in the
// order of the ids. A scene gets its row in SceneFactory.cpp.

#include <memory>

#include "framework/Scene.h"

struct SceneRow {
    int id;
    std::unique_ptr<C_Scene> (*make)();
};

extern const SceneRow kSceneRows[SCENE_COUNT];
