#include <typeinfo>

#include "board/C_2Player_Play.h"
#include "screens/C_Result.h"
#include "tests/play/PlayFixture.h"

namespace {

using play::PlayTest;
using namespace play;

class TwoPlayer : public PlayTest {
protected:
    C_2Player_Play& S() { return Scene<C_2Player_Play>(); }
    void ToPlay() {
        while (S().state == C_2Player_Play::STATE_COUNTDOWN) Frame();
    }
};

// The first player's scripted hands: a move or a launch now and then, from the frame count alone.
void ScriptedKeys(int frame, std::vector<int>& keys) {
    keys.clear();
    const int phase = frame % 40;
    if (phase < 4) keys.push_back((frame / 40) % 3 == 0 ? kLeft : kRight);
    if (phase == 10 || phase == 25) keys.push_back(kA);
}

struct Outcome {
    int frames, scoreP1, scoreP2, winsP1, winsP2;
    bool p1Won, p2Won;
    int maxIncoming;
    bool operator==(const Outcome& o) const {
        return frames == o.frames && scoreP1 == o.scoreP1 && scoreP2 == o.scoreP2 &&
               winsP1 == o.winsP1 && winsP2 == o.winsP2 && p1Won == o.p1Won && p2Won == o.p2Won &&
               maxIncoming == o.maxIncoming;
    }
};

TEST_F(TwoPlayer, WholeGameAgainstTheComIsPlayedToItsEndTheSameWayEachTime) {
    Outcome outcomes[2];
    for (Outcome& out : outcomes) {
        kit_test::SetClock(98765);
        gameState = GameState{};
        gameState.playMode = MODE_VS_COM;
        gameState.characterP1 = 2;
        gameState.characterP2 = 5;
        gameState.comLevelP2 = 9;
        gameState.bgmChoice = 3;
        // As a fresh start of the program: the generator as the kit leaves it.
        Start(SCENE_2PLAYER_PLAY, [] { SeedRandom(4357); });
        ToPlay();
        out.maxIncoming = 0;
        std::vector<int> keys;
        while (S().state == C_2Player_Play::STATE_PLAYING && S().frame < 60000) {
            ScriptedKeys(S().frame, keys);
            kit_test::ClearKeys();
            for (int k : keys) kit_test::SetKey(k, true);
            kit_test::ClearLog();
            ASSERT_TRUE(loop->RunFrame());
            out.maxIncoming = std::max(out.maxIncoming, S().boardP1.incomingAttack);
        }
        ASSERT_EQ(S().state, C_2Player_Play::STATE_ENDED) << "nobody lost in " << S().frame;
        Frame({kStart});
        EXPECT_EQ(S().state, C_2Player_Play::STATE_FADE_END);
        EXPECT_EQ(loop->sceneId, SCENE_RESULT);
        out = {gameState.playFrames, gameState.scoreP1, gameState.scoreP2, gameState.winsP1,
               gameState.winsP2, gameState.p1Won, gameState.p2Won, out.maxIncoming};
        EXPECT_EQ(out.frames, S().frame);
        EXPECT_EQ(out.scoreP2, S().boardP2.score);
        EXPECT_NE(out.p1Won, out.p2Won);
        EXPECT_EQ(out.winsP1 + out.winsP2, 1);
        EXPECT_GT(out.maxIncoming, 0) << "the COM's attack never reached the player";
        Frames(53);
        EXPECT_EQ(typeid(*loop->scene), typeid(C_Result));
        loop.reset();
    }
    EXPECT_TRUE(outcomes[0] == outcomes[1]) << outcomes[0].frames << " " << outcomes[1].frames;
}

}  // namespace
