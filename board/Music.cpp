#include "board/Music.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "archive/HostFile.h"
#include "archive/HostPath.h"
#include "framework/Owners.h"
#include "framework/TextFile.h"
#include "kit/kit.h"

namespace {

const char kConfigPath[] = "OreBgm/OreBgmConfig.dat";

using Track = MusicTrack;
constexpr int kOwn = Track::kOwnLoopStart;

// Music numbers 1..16.
const Track kTracks[] = {
    {"プレイＢＧＭその１", "Material/Snd/BGM/mainbgm_01.ogg", 34050},  // 1
    {"プレイＢＧＭその２", "Material/Snd/BGM/mainbgm_02.ogg", 13333},
    {"プレイＢＧＭその３", "Material/Snd/BGM/mainbgm_03.ogg", 3075},
    {"トラ・べるのテーマ", "Material/Snd/BGM/mainbgm_04.ogg", 2770},
    {"プレイＢＧＭその５", "Material/Snd/BGM/mainbgm_05.ogg", 4350},
    {"プレイＢＧＭその６", "Material/Snd/BGM/mainbgm_06.ogg", 5045},
    {"ホラークのテーマ", "Material/Snd/BGM/mainbgm_07.ogg", 24757},
    {"プレイＢＧＭその８", "Material/Snd/BGM/mainbgm_12.ogg", 14140, nullptr, 14150},
    {"プリノアオープニング", "Material/Snd/BGM/mainbgm_14.ogg", 9580},  // BGM_OPENING
    {"タツマキ兄弟テーマ", "Material/Snd/BGM/mainbgm_13.ogg", 37300},   // 10
    {"俺ＢＧＭその１", "OreBgm/OreBgm_1.ogg", kOwn, "OreBgm/Orebgm_1.ogg"},
    {"俺ＢＧＭその２", "OreBgm/OreBgm_2.ogg", kOwn, "OreBgm/Orebgm_2.ogg"},
    {"俺ＢＧＭその３", "OreBgm/OreBgm_3.ogg", kOwn, "OreBgm/Orebgm_3.ogg"},
    {"俺ＢＧＭその４", "OreBgm/OreBgm_4.ogg", kOwn, "OreBgm/Orebgm_4.ogg"},
    {"俺ＢＧＭその５", "OreBgm/OreBgm_5.ogg", kOwn, "OreBgm/Orebgm_5.ogg"},  // 15
    {nullptr, nullptr, 0, "Material/Snd/BGM/SelectBgm.ogg", 0},              // 16: no music
};
static_assert(sizeof kTracks / sizeof kTracks[0] == BGM_NONE, "one row per music number 1..16");

bool IsCustom(int choice) { return choice >= BGM_CUSTOM_FIRST && choice <= BGM_CUSTOM_LAST; }

int OwnLoopStart(int choice, const OreBgmConfig& config) { return config.loopStartMs[choice - BGM_CUSTOM_FIRST]; }

enum ReadResult { READ_NUMBER, READ_NONE };

// One integer the way a text stream reads it: white space, an optional sign,
// then digits up to the first other character. A value that does not fit an
// int counts as no number. atEnd tells that the read ran into the file's end.
ReadResult ReadInt(FILE* f, int& out, bool& atEnd) {
    int ch;
    do ch = fgetc(f);
    while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f');
    bool negative = false;
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ch = fgetc(f);
    }
    long long value = 0;
    int digits = 0;
    bool tooBig = false;
    while (ch >= '0' && ch <= '9') {
        value = value * 10 + (ch - '0');
        if (value > 2147483648LL) {
            tooBig = true;
            value = 2147483648LL;
        }
        ++digits;
        ch = fgetc(f);
    }
    atEnd = ch == EOF;
    if (!atEnd) ungetc(ch, f);
    if (negative) value = -value;
    if (digits == 0 || tooBig || value > 2147483647LL) return READ_NONE;
    out = int(value);
    return READ_NUMBER;
}

// Five "-1" lines, CR LF between them and none after the last.
const char kDefaultConfig[] = "-1\r\n-1\r\n-1\r\n-1\r\n-1";

}  // namespace

void LoadOreBgmConfig(OreBgmConfig& config) {
    for (int& ms : config.loopStartMs) ms = -1;
    const int fd = OpenRegularFile(ToHostPath(kConfigPath));
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!f) {
        if (fd >= 0) close(fd);
        // Only made where nothing stands: a file the game cannot read is the player's.
        CreateFileOnce(kConfigPath, std::string(kDefaultConfig, sizeof kDefaultConfig - 1));
        return;
    }
    for (int& ms : config.loopStartMs) {
        bool atEnd = false;
        int value = 0;
        if (ReadInt(f, value, atEnd) != READ_NUMBER) break;
        ms = value;
        if (atEnd) break;
    }
    fclose(f);
}

const MusicTrack& MusicOf(int number) {
    if (number < 1 || number > BGM_NONE) return kTracks[0];
    return kTracks[number - 1];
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

const char* MenuBgmFile(int number) {
    const MusicTrack& track = MusicOf(number);
    return track.menuFile ? track.menuFile : track.file;
}

int MenuBgmLoopStart(int number, const OreBgmConfig& config) {
    if (IsCustom(number)) return OwnLoopStart(number, config) >= 0 ? OwnLoopStart(number, config) : -1;
    const MusicTrack& track = MusicOf(number);
    return track.menuLoopStartMs != MusicTrack::kSameLoopStart ? track.menuLoopStartMs : track.loopStartMs;
}

int ResolveBgmChoice(int choice, const OreBgmConfig& config) {
    while (choice == BGM_RANDOM || IsUnusedCustom(choice, config)) choice = GetRandomUpTo(14) + 1;
    return choice;
}

void LoadPlaySounds(int& bgmChoice, std::shared_ptr<C_Sound>& music, std::shared_ptr<C_Sound>& countSound,
                    std::shared_ptr<C_Sound>& countEndSound, std::shared_ptr<C_Sound>& pauseSound,
                    std::shared_ptr<C_Sound>* timeOverSound, std::shared_ptr<C_Sound>& moveSound,
                    std::shared_ptr<C_Sound>& decideSound) {
    OreBgmConfig config;
    LoadOreBgmConfig(config);
    bgmChoice = ResolveBgmChoice(bgmChoice, config);

    // Music stays compressed in memory and is decoded while it plays.
    music = MakeMusic(PlayBgmFile(bgmChoice), LOAD_COMPRESSED, PlayBgmLoopStart(bgmChoice, config));

    countSound = MakeSound("Material/Snd/SE/Count321.wav");
    countEndSound = MakeSound("Material/Snd/SE/Count0.wav");
    pauseSound = MakeSound("Material/Snd/SE/Pause.wav");
    if (timeOverSound) *timeOverSound = MakeSound("Material/Snd/SE/TimeOver.wav");
    moveSound = MakeSound("Material/Snd/SE/Move.wav");
    decideSound = MakeSound("Material/Snd/SE/Rensa1.wav");

    PlaySoundHandle(music->handle, PLAY_LOOP, 1);
}
