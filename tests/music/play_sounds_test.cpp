/*
 * Checks the order of kit calls made by LoadPlaySounds. The music is loaded first, under load type
 * 2 with its loop start. The effects follow under load type 0, with the time-over sound only when
 * asked for, and last the music is played. The music choice is resolved before anything loads, and
 * Calls hands the resolved choice back to the caller.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <string>
#include <vector>

#include "board/Music.h"
#include "framework/Owners.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"
#include "tests/support/RefRandom.h"
#include "tests/support/TempGame.h"

namespace {

// Path of the custom-music loop-start file, relative to the game folder.
const char kConfig[] = "OreBgm/OreBgmConfig.dat";

// The kit calls of loading a play scene's sounds, in order.
class PlaySounds : public support::HeadlessKitTest {
protected:
    TempGame game;

    // The choice is both input and output: on return it holds the scene's bgmChoice. Every sound
    // handle must be present, except timeOverSound, which exists only with withTimeOver.
    std::vector<std::string> Calls(int& choice, bool withTimeOver) {
        kit_test::ClearLog();
        kit_test::EnableLog(true);
        const PlaySceneSounds s = LoadPlaySounds(choice, withTimeOver);
        kit_test::EnableLog(false);
        choice = s.bgmChoice;
        const std::shared_ptr<C_Sound>& music = s.music;
        EXPECT_TRUE(music && s.countSound && s.countEndSound && s.pauseSound && s.moveSound && s.decideSound);
        EXPECT_EQ(bool(s.timeOverSound), withTimeOver);
        std::vector<std::string> calls;
        for (const kit::LogEntry& e : kit_test::Log()) {
            if (e.op == "SetSoundLoadType") calls.push_back("type " + std::to_string(e.a));
            else if (e.op == "LoadSoundFile") calls.push_back("load " + e.text);
            else if (e.op == "SetSoundHandleLoopStart") calls.push_back("loop " + std::to_string(e.a));
            else if (e.op == "PlaySoundHandle")
                calls.push_back("play " + std::to_string(e.a) + (e.handle == music->handle ? " music" : ""));
        }
        return calls;
    }
};

// A built-in track's loop start as the music table gives it.
std::string LoopOf(int number) { return "loop " + std::to_string(kMusicTracks[number - 1].loopStartMs); }

// The time-over sound, when wanted, loads between the pause and the move sounds.
std::vector<std::string> Effects(bool withTimeOver) {
    std::vector<std::string> v = {"type 0", "load Material/Snd/SE/Count321.wav", "load Material/Snd/SE/Count0.wav",
                                  "load Material/Snd/SE/Pause.wav"};
    if (withTimeOver) v.push_back("load Material/Snd/SE/TimeOver.wav");
    v.push_back("load Material/Snd/SE/Move.wav");
    v.push_back("load Material/Snd/SE/Rensa1.wav");
    return v;
}

// The config gives slot 3 a start of 5000, so choice 13 loads the third custom file. Choice 16
// loads no file but still sets a loop start of 0. Choice 20 plays track 1 while the returned
// choice stays 20.
TEST_F(PlaySounds, CallOrder) {
    game.WriteFile(kConfig, "-1 -1 5000 -1 -1");
    struct Case {
        int choice;
        bool withTimeOver;
        std::vector<std::string> music;
    } cases[] = {
        {13, true, {"type 2", "load OreBgm/OreBgm_3.ogg", "loop 5000"}},
        {8, false, {"type 2", "load Material/Snd/BGM/mainbgm_12.ogg", LoopOf(8)}},
        {20, true, {"type 2", "load Material/Snd/BGM/mainbgm_01.ogg", LoopOf(1)}},  // any other number plays 1
        {16, false, {"type 2", "loop 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        int choice = c.choice;
        std::vector<std::string> expected = c.music;
        for (const std::string& s : Effects(c.withTimeOver)) expected.push_back(s);
        // The music's play call is logged with an argument of 3.
        expected.push_back("play 3 music");
        EXPECT_EQ(Calls(choice, c.withTimeOver), expected);
        EXPECT_EQ(choice, c.choice);
    }
}

// A folder without the file makes the config be created with every slot unused, so the draws must
// land on 1 to 10.
TEST_F(PlaySounds, RandomChoiceIsResolvedBeforeLoading) {
    game.MakeDir("OreBgm");  // no used custom slot: the draws repeat until one lands on 1..10
    reftest::RefRandom model(5u);
    int expected;
    do expected = model.UpTo(14) + 1;
    while (expected > 10);
    SeedRandom(5);
    int choice = 0;
    std::vector<std::string> calls = Calls(choice, false);
    ASSERT_EQ(choice, expected);
    // Entry 0 is the "type 2" line, so entry 1 is the music load and must be the resolved choice's
    // file.
    EXPECT_EQ(calls.at(1), std::string("load ") + PlayBgmFile(choice));
    EXPECT_TRUE(game.Exists(kConfig));
}

}  // namespace
