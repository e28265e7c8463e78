# Adds a scratch scene to copies of the scene table's two sources, as
# CONTRIBUTING.md's "Adding a scene" says: its class in screens/, its id with
# its name beside it in framework/Scene.h, its row in program/SceneFactory.cpp.
#
#   cmake -DROOT=<source tree> -DOUT=<folder> -P add_scene.cmake
#
# OUT gets framework/Scene.h, program/SceneFactory.cpp and screens/C_Scratch.*.
if(NOT ROOT OR NOT OUT)
  message(FATAL_ERROR "ROOT and OUT must be set")
endif()

# Inserts text before the first "\n};" after the anchor, failing when it is gone.
function(insert_into_table var anchor text what)
  string(FIND "${${var}}" "${anchor}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "add_scene.cmake: ${what}: \"${anchor}\" not found")
  endif()
  string(SUBSTRING "${${var}}" ${_at} -1 _rest)
  string(FIND "${_rest}" "\n};" _end)
  if(_end LESS 0)
    message(FATAL_ERROR "add_scene.cmake: ${what}: the table after \"${anchor}\" does not end")
  endif()
  math(EXPR _end "${_at} + ${_end}")
  string(SUBSTRING "${${var}}" 0 ${_end} _head)
  string(SUBSTRING "${${var}}" ${_end} -1 _tail)
  set(${var} "${_head}\n${text}${_tail}" PARENT_SCOPE)
endfunction()

# Step 1: the class.
file(WRITE ${OUT}/screens/C_Scratch.h [=[
#pragma once
#include "framework/Scene.h"

// A scene added only to check that the steps of adding one keep the tests passing.
class C_Scratch : public C_Scene {
public:
    void Init() override;
    bool Update() override;
    void Draw() override;
};
]=])
file(WRITE ${OUT}/screens/C_Scratch.cpp [=[
#include "screens/C_Scratch.h"

void C_Scratch::Init() {}

bool C_Scratch::Update() {
    if (!input->IsJustPressed(BUTTON_A, 1)) return false;
    *sceneId = SCENE_DEBUG;
    return true;
}

void C_Scratch::Draw() {}
]=])

# Step 2: its id after the last one, its name beside it.
file(READ ${ROOT}/framework/Scene.h _scene)
string(FIND "${_scene}" "\n    SCENE_COUNT," _count)
if(_count LESS 0)
  message(FATAL_ERROR "add_scene.cmake: framework/Scene.h: no SCENE_COUNT after the ids")
endif()
string(REPLACE "\n    SCENE_COUNT," "\n    SCENE_SCRATCH,\n    SCENE_COUNT," _scene "${_scene}")
insert_into_table(_scene "kSceneNames[] = {" "    {SCENE_SCRATCH, \"スクラッチ\", \"scratch\"}," "framework/Scene.h")
file(WRITE ${OUT}/framework/Scene.h "${_scene}")

# Step 3: one row of the factory's table, which includes its header.
file(READ ${ROOT}/program/SceneFactory.cpp _factory)
string(FIND "${_factory}" "\nnamespace {" _ns)
if(_ns LESS 0)
  message(FATAL_ERROR "add_scene.cmake: program/SceneFactory.cpp: no namespace after the includes")
endif()
string(SUBSTRING "${_factory}" 0 ${_ns} _head)
string(SUBSTRING "${_factory}" ${_ns} -1 _tail)
set(_factory "${_head}#include \"screens/C_Scratch.h\"\n${_tail}")
insert_into_table(_factory "kSceneRows[SCENE_COUNT] = {" "    {SCENE_SCRATCH, Make<C_Scratch>}," "program/SceneFactory.cpp")
file(WRITE ${OUT}/program/SceneFactory.cpp "${_factory}")
