#include <typeinfo>

#include "board/C_2Player_Play.h"
#include "screens/C_GameOver.h"
#include "tests/play/PlayFixture.h"

namespace {

using namespace play;
using P2 = C_2Player_Play;

class Survival : public PlayTest {
protected:
    P2& S() { return Scene<P2>(); }
    void StartRun(int comLevel, int winsBefore = 0) {
        gameState.playMode = MODE_SURVIVAL;
        gameState.characterP2 = 11;
        gameState.comLevelP2 = comLevel;
        gameState.winsP1 = winsBefore;
        Start(SCENE_2PLAYER_PLAY);
    }
    void ToPlay() {
        while (S().state == P2::STATE_COUNTDOWN) Frame();
    }
    // Plays the round for some frames, then one board loses and START confirms.
    void FinishRound(bool playerWins, int frames = 30) {
        ToPlay();
        Frames(frames);
        C_Field& loser = playerWins ? S().boardP2 : S().boardP1;
        while (S().state == P2::STATE_PLAYING) {
            loser.hp = 0;  // held down: a chain would give some back
            Frame();
        }
        ASSERT_EQ(S().state, P2::STATE_ENDED);
        Frame({kStart});
        ASSERT_EQ(S().state, P2::STATE_FADE_END);
    }
    // The fade-out after a won round, up to the first update of the next round.
    void FadeToNextRound() {
        const C_Scene* before = loop->scene.get();
        Frames(51);
        ASSERT_EQ(S().state, P2::STATE_FADE_END);
        Frame();
        ASSERT_EQ(loop->scene.get(), before) << "a new round is the same scene";
        ASSERT_EQ(S().state, P2::STATE_COUNTDOWN);
        ASSERT_EQ(loop->sceneId, SCENE_2PLAYER_PLAY);
    }
};

// Below level 10 the COM rises whenever the rounds won pass its level; from 10 to
// 14 it takes two wins a level, and the highest level offered follows it up to 15.
TEST_F(Survival, ComLevelUpAndHighestLevelOffered) {
    struct Case {
        int level, wins, maxBefore;  // wins: rounds won including this one
        int levelAfter, maxAfter;
    } cases[] = {
        {0, 1, 10, 1, 10},    {3, 3, 10, 3, 10},    {3, 4, 10, 4, 10},    {9, 10, 10, 10, 10},  {10, 11, 10, 10, 10},
        {10, 12, 10, 11, 11}, {11, 13, 10, 11, 11}, {12, 15, 12, 12, 12}, {12, 16, 12, 13, 13}, {12, 16, 15, 13, 15},
        {14, 20, 14, 15, 15}, {15, 40, 15, 15, 15}, {14, 20, 15, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " after " + std::to_string(c.wins));
        std::remove("SaveData/OptionData.dat");
        optionData.maxComLevel = c.maxBefore;
        StartRun(c.level, c.wins - 1);
        FinishRound(true);
        ASSERT_EQ(gameState.winsP1, c.wins);
        FadeToNextRound();
        EXPECT_EQ(gameState.comLevelP2, c.levelAfter);
        EXPECT_EQ(S().comLevelP2, c.levelAfter);
        EXPECT_EQ(S().boardP2.comLevel, c.levelAfter);
        EXPECT_EQ(optionData.maxComLevel, c.maxAfter);
        const bool written = c.maxAfter != c.maxBefore;
        EXPECT_EQ(game.Exists("SaveData/OptionData.dat"), written);
        if (written) {
            optionData = OptionData{};
            LoadOptionData();
            EXPECT_EQ(optionData.maxComLevel, c.maxAfter);
        }
        loop.reset();
    }
}

// Round 2 runs on in the same scene: score, character, music and timer carry
// over, the opponent is new and the COM one level up.
TEST_F(Survival, SecondRoundCarriesTheRunOn) {
    gameState.characterP1 = 11;
    StartRun(0);
    const int character = S().characterP1;
    const int opponent = S().characterP2;
    EXPECT_EQ(gameState.playedCharacterP1, character);
    const auto music = S().music;
    ASSERT_NE(music->handle, -1);
    const int digit0 = S().digits[0], font = S().fontLarge;
    Frame();
    EXPECT_TRUE(Drew("ROUND　1", 273, 440));
    ToPlay();
    Frames(100);
    S().boardP1.score = 777;
    while (S().state == P2::STATE_PLAYING) {
        S().boardP2.hp = 0;
        Frame();
    }
    const int round1Frames = S().frame;
    S().boardP1.erasing = true;  // confirmed in the middle of a chain
    Frame({kStart});
    EXPECT_TRUE(Drew("ROUND　1", 273, 440)) << "the round just played while fading";
    EXPECT_EQ(gameState.scoreP1, 777);
    EXPECT_EQ(hiScoreRecord.lastRank, 0);
    FadeToNextRound();
    EXPECT_EQ(Count("LoadSoundFile"), 0);
    EXPECT_EQ(Plays(music->handle), 0);
    EXPECT_EQ(S().music, music);
    EXPECT_EQ(S().digits[0], digit0);
    EXPECT_EQ(S().fontLarge, font);
    EXPECT_TRUE(Drew("ROUND　2", 273, 440));
    EXPECT_EQ(gameState.comLevelP2, 1);
    EXPECT_EQ(S().firstComLevel, 0);
    EXPECT_EQ(S().characterP1, character);
    EXPECT_NE(S().characterP2, opponent);
    EXPECT_EQ(S().lastOpponent, S().characterP2);
    EXPECT_FALSE(S().boardP1.erasing);
    EXPECT_EQ(S().boardP1.score, 777);
    EXPECT_EQ(S().boardP1.shownScore, 777);
    EXPECT_EQ(S().boardP1.scoreDigits, 777);
    EXPECT_EQ(S().pastRoundFrames, round1Frames);
    // The timer goes on from the first round's time.
    ToPlay();
    Frame();
    const int t = (round1Frames + 1) / 6;
    EXPECT_EQ(DrawnAt(357, 6), std::vector<int>{S().digits[t % 10]});
    EXPECT_EQ(DrawnAt(331, 6), std::vector<int>{S().digits[(t / 10) % 10]});
}

TEST_F(Survival, OpponentNeverRepeatsFromRoundToRound) {
    StartRun(0);
    EXPECT_NE(S().characterP2, 8) << "the first round never has character 8";
    int last = S().characterP2;
    for (int round = 2; round <= 6; ++round) {
        FinishRound(true, 1);
        FadeToNextRound();
        EXPECT_NE(S().characterP2, last) << round;
        last = S().characterP2;
    }
}

// A lost round ends the run: it is ranked once by rounds won and score, and
// the COM level chosen at the start comes back.
TEST_F(Survival, LostRoundRanksTheRunAndLeadsToGameOver) {
    StartRun(2);
    for (int round = 1; round <= 4; ++round) {
        FinishRound(true, 1);
        FadeToNextRound();
    }
    EXPECT_EQ(gameState.comLevelP2, 4);
    S().boardP1.score = 9999;
    FinishRound(false);
    const GameState& g = gameState;
    EXPECT_EQ(g.winsP1, 4);
    EXPECT_EQ(g.winsP2, 1);
    EXPECT_TRUE(g.p2Won);
    EXPECT_FALSE(g.p1Won);
    EXPECT_EQ(hiScoreRecord.lastRank, 1);
    EXPECT_EQ(hiScoreRecord.survivalWins[0], 4);
    EXPECT_EQ(hiScoreRecord.survivalScore[0], 9999);
    EXPECT_EQ(hiScoreRecord.survivalWins[1], 0);
    Frame();
    EXPECT_TRUE(Drew("ROUND　5", 273, 440));
    Frames(52);
    EXPECT_EQ(gameState.comLevelP2, 2);
    EXPECT_EQ(typeid(*loop->scene), typeid(C_GameOver));
    EXPECT_EQ(hiScoreRecord.survivalWins[1], 0) << "ranked more than once";
}

// A round that no board wins ends the run without an entry, also when the
// player's hit points went below 0 and a flag of an earlier round says won.
TEST_F(Survival, UnwonRoundEndsTheRunUnranked) {
    for (double hp1 : {0.0, 0.4, -3.0}) {
        SCOPED_TRACE(hp1);
        gameState = GameState{};
        StartRun(0);
        gameState.p1Won = true;
        ToPlay();
        while (S().state == P2::STATE_PLAYING) {
            S().boardP2.hp = 0;
            Frame();
        }
        S().boardP1.hp = hp1;
        Frame({kStart});
        EXPECT_FALSE(gameState.p1Won);
        EXPECT_EQ(gameState.winsP1 + gameState.winsP2, 0);
        Frames(53);
        EXPECT_EQ(typeid(*loop->scene), typeid(C_GameOver));
        EXPECT_EQ(hiScoreRecord.lastRank, 0);
        loop.reset();
    }
}

}  // namespace
