# The scratch scene's names: plainly this test's own, so that no scene a
# newcomer adds takes one of them. add_scene.cmake stops when one is taken.
set(SCRATCH_CLASS C_SceneRecipeTest)
set(SCRATCH_ID SCENE_RECIPE_TEST)
set(SCRATCH_SHOWN "手順テスト")
set(SCRATCH_PLAIN "recipe-test")
