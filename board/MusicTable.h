#pragma once
// The music table, plain data that needs no library: the game loads its
// tracks by it, and the placeholder generator builds its tracks to loop where
// the table says. A track's file or loop start is changed in its row here.

// Music numbers: 0 random, 1..10 built in, 11..15 custom, 16 none. The
// opening theme is also the title's and the ending's music.
enum { BGM_RANDOM = 0, BGM_OPENING = 9, BGM_CUSTOM_FIRST = 11, BGM_CUSTOM_LAST = 15, BGM_NONE = 16 };

// The track of a music number 1..16 as the play scenes load it, and the
// menu's preview of the same number where that differs: the menu spells the
// player's files "Orebgm_N", loops track 8 ten milliseconds later and
// previews the character select's music as 16.
struct MusicTrack {
    static constexpr int kOwnLoopStart = -1;  // the player's, from OreBgmConfig
    static constexpr int kSameLoopStart = -2;

    const char* name;  // as the rules page and the music test name it; nullptr for 16
    const char* file;  // nullptr: no music
    int loopStartMs;
    const char* menuFile = nullptr;  // nullptr: file
    int menuLoopStartMs = kSameLoopStart;
};

// One row per music number, 1..16 in order.
inline constexpr MusicTrack kMusicTracks[] = {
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
    {"俺ＢＧＭその１", "OreBgm/OreBgm_1.ogg", MusicTrack::kOwnLoopStart, "OreBgm/Orebgm_1.ogg"},
    {"俺ＢＧＭその２", "OreBgm/OreBgm_2.ogg", MusicTrack::kOwnLoopStart, "OreBgm/Orebgm_2.ogg"},
    {"俺ＢＧＭその３", "OreBgm/OreBgm_3.ogg", MusicTrack::kOwnLoopStart, "OreBgm/Orebgm_3.ogg"},
    {"俺ＢＧＭその４", "OreBgm/OreBgm_4.ogg", MusicTrack::kOwnLoopStart, "OreBgm/Orebgm_4.ogg"},
    {"俺ＢＧＭその５", "OreBgm/OreBgm_5.ogg", MusicTrack::kOwnLoopStart, "OreBgm/Orebgm_5.ogg"},  // 15
    {nullptr, nullptr, 0, "Material/Snd/BGM/SelectBgm.ogg", 0},                                   // 16: no music
};
static_assert(sizeof kMusicTracks / sizeof kMusicTracks[0] == BGM_NONE, "one row per music number 1..16");

// The file the menu previews for a row, and the loop start it gives it
// (kOwnLoopStart for a custom row).
constexpr const char* MenuFileOf(const MusicTrack& track) { return track.menuFile ? track.menuFile : track.file; }
constexpr int MenuLoopStartOf(const MusicTrack& track) {
    return track.menuLoopStartMs != MusicTrack::kSameLoopStart ? track.menuLoopStartMs : track.loopStartMs;
}
