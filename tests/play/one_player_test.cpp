/*
 * Drives C_1Player_Play (and, for the countdown, C_2Player_Play) frame by frame through PlayTest's
 * real scene loop. It checks the countdown, the timer and speed level, the score-attack limit, the
 * end-state confirmation, the pause menu and the order of random draws. StartMode sets the mode
 * and builds the scene, ToPlay runs out the countdown, and ToEnd forces a loss, so tests call them
 * in that order. Timer reads the timer back from the digit graphics drawn in the last frame.
 */
#include <typeinfo>

#include "board/C_1Player_Play.h"
#include "board/C_2Player_Play.h"
#include "screens/C_CharaSelect.h"
#include "screens/C_GameOver.h"
#include "screens/C_Menu.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/RefRandom.h"

namespace {

using namespace play;
using P1 = C_1Player_Play;

class OnePlayer : public PlayTest {
protected:
    P1& S() { return Scene<P1>(); }
    // The mode is written before Start because the scene is built during Start.
    void StartMode(int mode) {
        gameState.playMode = mode;
        Start(SCENE_1PLAYER_PLAY);
    }
    void ToPlay() {
        while (S().state == P1::STATE_COUNTDOWN) Frame();
    }
    // The board cannot lose while this holds it up.
    void Immortal() { S().board.hp = C_Field::kMaxHp; }
    // Makes the board lose; the next update is the first of the end state.
    void ToEnd() {
        // The health is pinned at 0 on every frame until the scene leaves its playing state, and
        // that state must then be the ended state.
        while (S().state == P1::STATE_PLAYING) {
            S().board.hp = 0;  // held down: a chain would give some back
            Frame();
        }
        ASSERT_EQ(S().state, P1::STATE_ENDED);
    }
    // Digits drawn by the timer, left to right, as digit values.
    std::string Timer() {
        std::string s;
        // The five timer digit positions along y 6, from the minutes' tens to the tenths of a
        // second.
        for (int x : {273, 289, 315, 331, 357}) {
            const std::vector<int> drawn = DrawnAt(x, 6);
            int digit = -1;
            // A position yields digit d only when exactly one graphic is drawn there and it is the
            // scene's digit d. Otherwise it shows '?'.
            for (int d = 0; d < 10; ++d)
                if (drawn.size() == 1 && drawn[0] == S().digits[d]) digit = d;
            s += digit < 0 ? '?' : char('0' + digit);
        }
        // Digits 1, 2, 3, 4 and 5 read as "12:34:5": minutes, seconds and tenths.
        return s.substr(0, 2) + ":" + s.substr(2, 2) + ":" + s.substr(4);
    }
};

// Both scenes count down alike: beats on updates 60, 120, 180, the end on 240,
// the first play frame on 241, and the digit of each second under it.
TEST_F(OnePlayer, CountdownTimelineOfBothScenes) {
    struct Case {
        int sceneId;
        std::vector<int> digitXs;
    } cases[] = {{SCENE_1PLAYER_PLAY, {103}}, {SCENE_2PLAYER_PLAY, {103, 520}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneId);
        gameState.playMode = c.sceneId == SCENE_1PLAYER_PLAY ? MODE_ENDLESS : MODE_VS_2P;
        Start(c.sceneId);
        C_Scene& scene = *loop->scene;
        // Both casts are made, but only the one matching the case's scene is used.
        auto& one = static_cast<P1&>(scene);
        auto& two = static_cast<C_2Player_Play&>(scene);
        const bool isOne = c.sceneId == SCENE_1PLAYER_PLAY;
        const int* digits = isOne ? one.digits : two.digits;
        const int count = (isOne ? one.countSound : two.countSound)->handle;
        const int end = (isOne ? one.countEndSound : two.countEndSound)->handle;
        ASSERT_NE(count, -1);
        for (int update = 1; update <= 245; ++update) {
            SCOPED_TRACE(update);
            Frame();
            EXPECT_EQ(Plays(count), update == 60 || update == 120 || update == 180 ? 1 : 0);
            EXPECT_EQ(Plays(end), update == 240 ? 1 : 0);
            EXPECT_EQ(isOne ? one.frame : two.frame, update <= 240 ? 0 : update - 240);
            // The fade-in adds 5 per update from 0, reaching 255 at update 52.
            EXPECT_EQ(loop->fade.brightness, std::min(255, 5 * (update - 1)));
            const int left = 240 - update;
            // The second's digit is drawn at y 160 on updates 61 to 239 only, and -2 stands for
            // nothing drawn. Update 61 leaves 179, giving digits[3]; update 180 leaves 60, giving
            // digits[2]; update 239 leaves 1, giving digits[1].
            const int expected = update > 60 && update < 240 ? digits[left / 60 + 1] : -2;
            for (int x : c.digitXs) {
                const std::vector<int> drawn = DrawnAt(x, 160);
                EXPECT_EQ(drawn.empty() ? -2 : drawn[0], expected);
            }
        }
        // Resetting the loop lets the next case build its scene from scratch.
        loop.reset();
    }
}

// Endless mode shows the time played, one tenth per 6 frames: 45270 frames are 754.5 s, shown as
// "12:34:5". At 360000 frames (100 minutes) it reads "00:00:0". Score attack shows the time left
// of 10800 frames: frame 601 leaves 10199 frames, 1699 tenths, shown as "02:49:9".
TEST_F(OnePlayer, TimerShowsPlayedTimeOrTimeLeft) {
    struct Case {
        int mode, frame;
        const char* shown;
    } cases[] = {
        {MODE_ENDLESS, 0, "00:00:0"},          {MODE_ENDLESS, 5, "00:00:0"},
        {MODE_ENDLESS, 6, "00:00:1"},          {MODE_ENDLESS, 45270, "12:34:5"},
        {MODE_ENDLESS, 360000, "00:00:0"},     {MODE_SCORE_ATTACK, 0, "03:00:0"},
        {MODE_SCORE_ATTACK, 601, "02:49:9"},   {MODE_SCORE_ATTACK, 10794, "00:00:1"},
        {MODE_SCORE_ATTACK, 10795, "00:00:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        StartMode(c.mode);
        ToPlay();
        // Pausing keeps the frame where the test sets it for the next drawn frame.
        Frame({kStart});  // paused: the frame stands where the test puts it
        S().frame = c.frame;
        Frame();
        EXPECT_EQ(Timer(), c.shown);
        EXPECT_TRUE(Drew("スピードレベル", 360, 390));
        // The speed level is frame / 500. It is drawn right-aligned to end at x 600, with a second
        // copy one pixel right and down.
        const int level = c.frame / 500;
        const int width = MeasureFormattedTextWithFont(S().fontLarge, "%d", level);
        EXPECT_TRUE(Drew(std::to_string(level), 600 - width, 390));
        EXPECT_TRUE(Drew(std::to_string(level), 601 - width, 391));
        loop.reset();
    }
}

// Score attack runs out at play frame 10800, with ten beeps over its last ten
// seconds; the endless mode has neither.
TEST_F(OnePlayer, ScoreAttackTimeLimit) {
    for (int mode : {MODE_SCORE_ATTACK, MODE_ENDLESS}) {
        SCOPED_TRACE(mode);
        const bool attack = mode == MODE_SCORE_ATTACK;
        StartMode(mode);
        ToPlay();
        std::vector<int> beeps;
        int timeOvers = 0;
        // The frame limit of 10850 stops endless mode, which has no time limit.
        while (S().state == P1::STATE_PLAYING && S().frame < 10850) {
            Immortal();
            Frame();
            if (Plays(S().countSound->handle)) beeps.push_back(S().frame);
            timeOvers += Plays(S().timeOverSound->handle);
        }
        std::vector<int> expected;
        // Ten beeps, one every 60 frames from 10200 to 10740.
        if (attack)
            for (int f = 10200; f < 10800; f += 60) expected.push_back(f);
        EXPECT_EQ(beeps, expected);
        EXPECT_EQ(timeOvers, attack ? 1 : 0);
        if (!attack) {
            EXPECT_EQ(S().state, P1::STATE_PLAYING);
            loop.reset();
            continue;
        }
        EXPECT_EQ(S().frame, 10800);
        EXPECT_EQ(S().state, P1::STATE_ENDED);
        EXPECT_EQ(Timer(), "00:00:0");
        EXPECT_EQ(DrawnAt(20, 150), std::vector<int>{S().timeUpText->handle});
        // The score and chain are set before the START that confirms the result. The score-attack
        // record is empty, so they rank first, at index 0.
        S().board.score = 4321;
        gameState.maxChain = 6;
        Frame({kStart});
        EXPECT_EQ(gameState.playFrames, 10800);
        EXPECT_EQ(hiScoreRecord.scoreAttackScore[0], 4321);
        EXPECT_EQ(hiScoreRecord.scoreAttackChain[0], 6);
        EXPECT_EQ(hiScoreRecord.lastRank, 1);
        loop.reset();
    }
}

TEST_F(OnePlayer, LossBeforeTheTimeIsUpShowsGameOverAndTheTimeLeft) {
    StartMode(MODE_SCORE_ATTACK);
    ToPlay();
    // At 598 frames the health is dropped. The board notices in its next update and reports one
    // frame later, so play stops at frame 600 with no time-over sound.
    Frames(598);
    // The board notices the loss in its next update and reports it one frame later.
    S().board.hp = 0;
    int timeOvers = 0;
    while (S().state == P1::STATE_PLAYING) {
        Frame();
        timeOvers += Plays(S().timeOverSound->handle);
    }
    EXPECT_EQ(timeOvers, 0);
    EXPECT_EQ(S().frame, 600);
    Frame();
    EXPECT_EQ(DrawnAt(20, 150), std::vector<int>{S().gameOverText->handle});
    // 10800 - 600 = 10200 frames left are 170 s, shown as "02:50:0".
    EXPECT_EQ(Timer(), "02:50:0");
}

// START confirms at once, even during a chain; A only from the 60th end-state
// frame and while no chain runs, on the keyboard, pad 1 or the first player's
// mask on pad 2.
TEST_F(OnePlayer, EndStateConfirmation) {
    struct Case {
        const char* what;
        std::vector<int> keys, pads;
        int endFrame;
        bool erasing, confirms;
    } cases[] = {
        // clang-format off
        {"START at once", {kStart}, {}, 1, false, true},
        {"START during a chain", {kStart}, {}, 1, true, true},
        {"A too early", {kA}, {}, 59, false, false},
        {"A on time", {kA}, {}, 60, false, true},
        {"A during a chain", {kA}, {}, 80, true, false},
        {"A on pad 1", {}, {kPadA}, 60, false, true},
        {"A on pad 2", {}, {0, kPadA}, 60, false, true},
        {"B", {kB}, {}, 60, false, false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit_test::SetPadCount(2);
        StartMode(MODE_ENDLESS);
        ToPlay();
        ToEnd();
        // The end state's countdown counts its own frames, so the confirming frame is exactly
        // endFrame, which the countdown check confirms.
        for (int f = 1; f < c.endFrame; ++f) Frame();
        S().board.erasing = c.erasing;
        kit_test::ClearKeys();
        for (int k : c.keys) kit_test::SetKey(k, true);
        // Only the two connected pads are set. In the "A on pad 2" case, pad 2 carries the first
        // player's A bit.
        for (int p = 0; p < 2; ++p) kit_test::SetPad(p + 1, p < int(c.pads.size()) ? c.pads[size_t(p)] : 0);
        ASSERT_TRUE(loop->RunFrame());
        EXPECT_EQ(S().countdown, c.endFrame);
        EXPECT_EQ(S().state, c.confirms ? P1::STATE_FADE_END : P1::STATE_ENDED);
        EXPECT_EQ(loop->sceneId, c.confirms ? SCENE_GAME_OVER : SCENE_1PLAYER_PLAY);
        loop.reset();
    }
}

TEST_F(OnePlayer, SecondPadDoesNotPlay) {
    kit_test::SetPadCount(2);
    StartMode(MODE_ENDLESS);
    ToPlay();
    // In play, pad 2 is ignored even with A, left and START. Pad 1's A and left start the launcher
    // and move the cursor from 3 to 2.
    Frame({}, {0, kPadA | kPadLeft | kPadStart});
    EXPECT_EQ(S().board.launcherState, 0);
    EXPECT_EQ(S().board.cursor, 3);
    EXPECT_EQ(S().state, P1::STATE_PLAYING);
    Frame({}, {kPadA | kPadLeft});
    EXPECT_NE(S().board.launcherState, 0);
    EXPECT_EQ(S().board.cursor, 2);
}

TEST_F(OnePlayer, EndlessResultIsRankedOnceAndLeadsToGameOver) {
    // A score of 5000 already holds first place, so 2500 ranks second, and slot 2 must stay empty.
    hiScoreRecord.endlessScore[0] = 5000;
    StartMode(MODE_ENDLESS);
    ToPlay();
    Frames(300);
    S().board.score = 2500;
    ToEnd();
    const int frames = S().frame;
    Frame({kStart});
    EXPECT_EQ(gameState.scoreP1, 2500);
    EXPECT_EQ(gameState.playFrames, frames);
    const HiScoreRecord& r = hiScoreRecord;
    EXPECT_EQ(r.lastRank, 2);
    EXPECT_EQ(r.endlessScore[1], 2500);
    EXPECT_EQ(r.endlessFrames[1], frames);
    EXPECT_EQ(r.endlessScore[2], 0);
    // START held through the 52 fade-out frames darkens the screen by 5 per frame, and the result
    // is not ranked again. The frame after them shows the game-over scene.
    for (int f = 1; f <= 52; ++f) {
        Frame({kStart});
        EXPECT_EQ(loop->fade.brightness, 255 - 5 * (f - 1)) << f;
    }
    EXPECT_EQ(r.endlessScore[2], 0) << "ranked more than once";
    Frame();
    EXPECT_EQ(typeid(*loop->scene), typeid(C_GameOver));
}

// Pause items: 0 resumes play, 1 goes to character select, 2 goes to the menu, and 3 goes to the
// menu and resets the settings. Every quit turns the abilities on and leaves the rank at 0.
TEST_F(OnePlayer, PauseMenuItems) {
    struct Case {
        int item;
        int sceneId;  // -1: back to play
        bool reset;
        const std::type_info& next;
    } cases[] = {
        {0, -1, false, typeid(P1)},
        {1, SCENE_CHARA_SELECT, false, typeid(C_CharaSelect)},
        {2, SCENE_MENU, false, typeid(C_Menu)},
        {3, SCENE_MENU, true, typeid(C_Menu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        gameState = GameState{};
        gameState.characterP1 = 4;
        gameState.characterP2 = 6;
        gameState.handicapP1 = 2;
        gameState.comLevelP2 = 7;
        gameState.blockPattern = 3;
        gameState.bgmChoice = 3;
        gameState.attackUnit = 120;
        StartMode(MODE_SCORE_ATTACK);
        EXPECT_FALSE(gameState.abilitiesOn);
        ToPlay();
        Frames(20);
        Frame({kStart});
        ASSERT_EQ(S().state, P1::STATE_PAUSED);
        EXPECT_EQ(Plays(S().pauseSound->handle), 1);
        const int frame = S().frame, shown = S().shownErased;
        // The erased count is raised while paused, so the shownErased check shows the display does
        // not follow it during the pause.
        S().board.erasedBlocks = shown + 5;
        Frame({kUp});
        EXPECT_EQ(Plays(S().moveSound->handle), 0) << "up on the first item";
        for (int i = 0; i < c.item; ++i) {
            Frame({kDown});
            EXPECT_EQ(Plays(S().moveSound->handle), 1);
            // A frame with nothing held between DOWNs makes each DOWN fresh, so each one plays the
            // move sound.
            Frame();
        }
        EXPECT_EQ(S().pauseCursor, c.item);
        // The arrow sits at x 27, 30 pixels lower for each item, starting at y 250.
        EXPECT_TRUE(Drew("→", 27, 250 + 30 * c.item));
        EXPECT_TRUE(Drew("やめる", 50, 340));
        EXPECT_EQ(S().frame, frame);
        EXPECT_EQ(S().shownErased, shown);
        Frame({kA});
        if (c.sceneId < 0) {
            EXPECT_EQ(S().state, P1::STATE_PLAYING);
            EXPECT_EQ(Plays(S().pauseSound->handle), 1);
            loop.reset();
            continue;
        }
        EXPECT_EQ(S().state, P1::STATE_FADE_QUIT);
        EXPECT_EQ(Plays(S().decideSound->handle), 1);
        EXPECT_EQ(loop->sceneId, c.sceneId);
        const GameState& g = gameState;
        EXPECT_TRUE(g.abilitiesOn);
        // Only item 3 clears the mode, characters, handicap, level, pattern and music, and it sets
        // attackUnit to 80.
        EXPECT_EQ(g.playMode, c.reset ? MODE_NONE : MODE_SCORE_ATTACK);
        EXPECT_EQ(g.characterP1, c.reset ? 0 : 4);
        EXPECT_EQ(g.characterP2, c.reset ? 0 : 6);
        EXPECT_EQ(g.handicapP1, c.reset ? 0 : 2);
        EXPECT_EQ(g.comLevelP2, c.reset ? 0 : 7);
        EXPECT_EQ(g.blockPattern, c.reset ? 0 : 3);
        EXPECT_EQ(g.bgmChoice, c.reset ? 0 : 3);
        // Quitting leaves 80, where the other quits of the game leave 100.
        EXPECT_EQ(g.attackUnit, c.reset ? 80 : 120);
        EXPECT_EQ(hiScoreRecord.lastRank, 0);
        // The next scene is built 53 frames after the choice.
        Frames(53);
        EXPECT_EQ(typeid(*loop->scene), c.next);
        loop.reset();
    }
}

TEST_F(OnePlayer, PauseCursorStopsAtTheLastItemAndReopensOnTheFirst) {
    StartMode(MODE_ENDLESS);
    ToPlay();
    Frame({kStart});
    // Only the first three DOWNs move the cursor and play the sound, and it stops at item 3
    // without wrapping.
    for (int i = 0; i < 5; ++i) {
        Frame({kDown});
        EXPECT_EQ(Plays(S().moveSound->handle), i < 3 ? 1 : 0);
        Frame();
    }
    EXPECT_EQ(S().pauseCursor, 3);
    Frame({kStart});
    EXPECT_EQ(S().state, P1::STATE_PLAYING);
    // A frame with nothing held makes the second START fresh, and the reopened pause menu starts
    // on item 0.
    Frame();
    Frame({kStart});
    EXPECT_EQ(S().state, P1::STATE_PAUSED);
    EXPECT_EQ(S().pauseCursor, 0);
}

// The random choice is drawn before the game's seed, and the seed from the clock.
TEST_F(OnePlayer, RandomCharacterThenSeed) {
    gameState.characterP1 = 11;
    StartMode(MODE_ENDLESS);
    // The scene is rebuilt so the generator can be seeded just before the play scene is. The
    // character is drawn first, below 10, then the seed, below the fixture's clock of 123456.
    loop.reset();
    Start(SCENE_1PLAYER_PLAY, [] { SeedRandom(777); });
    reftest::RefRandom model(777u);
    const int character = model.UpTo(10);
    const int seed = model.UpTo(123456);
    EXPECT_EQ(S().character, character);
    EXPECT_EQ(S().seed, seed);
    EXPECT_EQ(S().board.character, character);
}

}  // namespace
