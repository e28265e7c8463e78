/*
 * Checks that the generated placeholder asset set holds every file that the character select, game
 * over, result and ending scenes load. Each scene is opened over the set, and its graphic and
 * sound load calls are read from the log.
 */
#include "tests/screens/ScreenFixture.h"
#include "tools/genassets/AssetSet.h"

namespace {

using namespace screens;

// The placeholder set that ./run.sh draws holds every file these scenes load.
class PlaceholderSet : public PlayTest {};

TEST_F(PlaceholderSet, HoldsEveryFileTheScreensLoad) {
    ASSERT_TRUE(genassets::WriteAssetSet(game.Root(), nullptr));
    std::vector<std::string> missing;
    int loads = 0;
    auto open = [&](int scene) {
        kit_test::ClearLog();
        Start(scene);
        for (const kit::LogEntry& e : kit_test::Log()) {
            const bool file = e.op == "LoadGraphicFile" || e.op == "LoadSoundFile" || e.op == "LoadGraphicCells";
            if (!file) continue;
            ++loads;
            // A cell load reports failure by a nonzero result, the other loads by a handle of -1;
            // the name of each failing file is collected.
            const bool failed = e.op == "LoadGraphicCells" ? e.result != 0 : e.handle == -1;
            if (failed) missing.push_back(e.text);
        }
        Frame();
        // Destroying the loop frees the scene before the next one is opened.
        loop.reset();
    };
    gameState.playMode = MODE_VS_COM;
    open(SCENE_CHARA_SELECT);
    // Characters 0 to 10 are each opened in game over and in both result outcomes, so every
    // character's files and both winner paths get loaded.
    for (int character = 0; character <= 10; ++character) {
        gameState.characterP1 = gameState.characterP2 = character;
        gameState.playMode = MODE_ENDLESS;
        open(SCENE_GAME_OVER);
        for (bool p1Won : {true, false}) {
            gameState.playMode = MODE_VS_2P;
            gameState.p1Won = p1Won;
            gameState.p2Won = !p1Won;
            open(SCENE_RESULT);
        }
    }
    open(SCENE_ENDING);
    // More than 100 loads shows that the scenes actually ran over the set.
    EXPECT_GT(loads, 100);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
