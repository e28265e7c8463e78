#include "board/Music.h"

#include <string>

#include "framework/Owners.h"
#include "framework/TextFile.h"
#include "kit/kit.h"

namespace {

const char kConfigPath[] = "OreBgm/OreBgmConfig.dat";

bool IsCustom(int choice) { return choice >= BGM_CUSTOM_FIRST && choice <= BGM_CUSTOM_LAST; }

int OwnLoopStart(int choice, const OreBgmConfig& config) { return config.loopStartMs[choice - BGM_CUSTOM_FIRST]; }

// Five "-1" lines, CR LF between them and none after the last.
const char kDefaultConfig[] = "-1\r\n-1\r\n-1\r\n-1\r\n-1";

}  // namespace

void LoadOreBgmConfig(OreBgmConfig& config) {
    for (int& ms : config.loopStartMs) ms = -1;
    SaveFileIn in(kConfigPath);
    if (!in) {
        // Only made where nothing stands: a file the game cannot read is the player's.
        CreateFileOnce(kConfigPath, std::string(kDefaultConfig, sizeof kDefaultConfig - 1));
        return;
    }
    // The first read that finds no number (or one beyond an int, or the end)
    // leaves it and every later slot unused.
    for (int& ms : config.loopStartMs) {
        int value;
        if (!(in >> value)) break;
        ms = value;
    }
}

const MusicTrack& MusicOf(int number) {
    if (number < 1 || number > BGM_NONE) return kMusicTracks[0];
    return kMusicTracks[number - 1];
}

const char* MusicName(int number) { return number >= 1 && number < BGM_NONE ? MusicOf(number).name : nullptr; }

bool IsUnusedCustom(int choice, const OreBgmConfig& config) {
    return IsCustom(choice) && OwnLoopStart(choice, config) == -1;
}

const char* PlayBgmFile(int choice) { return MusicOf(choice).file; }

int PlayBgmLoopStart(int choice, const OreBgmConfig& config) {
    if (IsCustom(choice)) return OwnLoopStart(choice, config);
    return MusicOf(choice).loopStartMs;
}

const char* MenuBgmFile(int number) { return MenuFileOf(MusicOf(number)); }

int MenuBgmLoopStart(int number, const OreBgmConfig& config) {
    if (IsCustom(number)) return OwnLoopStart(number, config) >= 0 ? OwnLoopStart(number, config) : -1;
    return MenuLoopStartOf(MusicOf(number));
}

int ResolveBgmChoice(int choice, const OreBgmConfig& config) {
    while (choice == BGM_RANDOM || IsUnusedCustom(choice, config)) choice = GetRandomUpTo(14) + 1;
    return choice;
}

PlaySceneSounds LoadPlaySounds(int bgmChoice, bool withTimeOver) {
    OreBgmConfig config;
    LoadOreBgmConfig(config);
    PlaySceneSounds s;
    s.bgmChoice = ResolveBgmChoice(bgmChoice, config);

    // Music stays compressed in memory and is decoded while it plays.
    s.music = MakeMusic(PlayBgmFile(s.bgmChoice), LOAD_COMPRESSED, PlayBgmLoopStart(s.bgmChoice, config));

    s.countSound = MakeSound("Material/Snd/SE/Count321.wav");
    s.countEndSound = MakeSound("Material/Snd/SE/Count0.wav");
    s.pauseSound = MakeSound("Material/Snd/SE/Pause.wav");
    if (withTimeOver) s.timeOverSound = MakeSound("Material/Snd/SE/TimeOver.wav");
    s.moveSound = MakeSound("Material/Snd/SE/Move.wav");
    s.decideSound = MakeSound("Material/Snd/SE/Rensa1.wav");

    PlaySoundHandle(s.music->handle, PLAY_LOOP, 1);
    return s;
}
