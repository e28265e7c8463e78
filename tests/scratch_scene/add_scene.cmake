# Adds a scratch scene to copies of the scene table's two sources, as
# CONTRIBUTING.md's "Adding a scene" says: its class in screens/ (a plain scene
# on the bodies of framework/PlainScene.h), its id with its name beside it in
# framework/Scene.h, its row in program/SceneFactory.cpp.
#
#   cmake -DROOT=<source tree> -DOUT=<folder> -P add_scene.cmake
#
# OUT gets framework/Scene.h, program/SceneFactory.cpp and the scene's
# screens/<class>.h and .cpp. The scene's names are in names.cmake; should one
# of them be taken in ROOT all the same, the script stops and says which.
if(NOT ROOT OR NOT OUT)
  message(FATAL_ERROR "ROOT and OUT must be set")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/names.cmake)
set(_class ${SCRATCH_CLASS})
set(_id ${SCRATCH_ID})
set(_shown "${SCRATCH_SHOWN}")
set(_plain "${SCRATCH_PLAIN}")

# Stops when a whole word (a C++ name, or a quoted name) is in the text.
function(fail_if_taken text word where)
  string(REGEX MATCH "(^|[^A-Za-z0-9_])${word}([^A-Za-z0-9_]|$)" _hit "${text}")
  if(NOT _hit STREQUAL "")
    message(FATAL_ERROR "add_scene.cmake: the scratch scene's name ${word} is taken in ${where}; "
                        "give the scratch scene another in tests/scratch_scene/names.cmake")
  endif()
endfunction()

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

file(READ ${ROOT}/framework/Scene.h _scene)
file(READ ${ROOT}/program/SceneFactory.cpp _factory)

# Every name the scene takes, before anything is written: the id and the
# names in the scene names, the class and its header in the game's folders.
fail_if_taken("${_scene}" ${_id} "framework/Scene.h")
fail_if_taken("${_scene}" "\"${_shown}\"" "framework/Scene.h")
fail_if_taken("${_scene}" "\"${_plain}\"" "framework/Scene.h")
file(GLOB_RECURSE _sources RELATIVE ${ROOT} ${ROOT}/framework/* ${ROOT}/board/* ${ROOT}/screens/* ${ROOT}/program/*)
foreach(_source IN LISTS _sources)
  get_filename_component(_file ${_source} NAME_WE)
  if(_file STREQUAL _class)
    message(FATAL_ERROR "add_scene.cmake: the scratch scene's name ${_class} is taken by ${_source}; "
                        "give the scratch scene another in tests/scratch_scene/names.cmake")
  endif()
  file(READ ${ROOT}/${_source} _text)
  fail_if_taken("${_text}" ${_class} ${_source})
endforeach()

# Only what this run writes: an older run's header, under a name since
# changed, would stand on the include path before the game's.
file(REMOVE_RECURSE ${OUT}/framework ${OUT}/program ${OUT}/screens)

# Step 1: the class, a plain scene.
file(WRITE ${OUT}/screens/${_class}.h "#pragma once
#include \"framework/Scene.h\"

// A scene added only to check that the steps of adding one keep the tests passing.
class ${_class} : public C_Scene {
public:
    void Init() override;
    bool Update() override;
    void Draw() override;
};
")
file(WRITE ${OUT}/screens/${_class}.cpp "#include \"screens/${_class}.h\"

#include \"framework/PlainScene.h\"

void ${_class}::Init() { InitPlainScene(*this); }
bool ${_class}::Update() { return UpdateBackToDebug(*this); }
void ${_class}::Draw() { DrawBackHint(\"${_shown}\"); }
")

# Step 2: its id after the last one, its name beside it.
string(FIND "${_scene}" "\n    SCENE_COUNT," _count)
if(_count LESS 0)
  message(FATAL_ERROR "add_scene.cmake: framework/Scene.h: no SCENE_COUNT after the ids")
endif()
string(REPLACE "\n    SCENE_COUNT," "\n    ${_id},\n    SCENE_COUNT," _scene "${_scene}")
insert_into_table(_scene "kSceneNames[] = {" "    {${_id}, \"${_shown}\", \"${_plain}\"}," "framework/Scene.h")
file(WRITE ${OUT}/framework/Scene.h "${_scene}")

# Step 3: one row of the factory's table, which includes its header.
string(FIND "${_factory}" "\nnamespace {" _ns)
if(_ns LESS 0)
  message(FATAL_ERROR "add_scene.cmake: program/SceneFactory.cpp: no namespace after the includes")
endif()
string(SUBSTRING "${_factory}" 0 ${_ns} _head)
string(SUBSTRING "${_factory}" ${_ns} -1 _tail)
set(_factory "${_head}#include \"screens/${_class}.h\"\n${_tail}")
insert_into_table(_factory "kSceneRows[SCENE_COUNT] = {" "    {${_id}, Make<${_class}>}," "program/SceneFactory.cpp")
file(WRITE ${OUT}/program/SceneFactory.cpp "${_factory}")
