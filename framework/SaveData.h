#pragma once
// The high-score record and the saved options, with their files.

#include <cstddef>
#include <cstdint>

constexpr int kRankRows = 10;
constexpr int kNameBytes = 11;  // 10 characters and a NUL

// Also the exact bytes of the high-score file (little-endian, 576 bytes).
struct HiScoreRecord {
    int32_t endlessScore[kRankRows];
    int32_t scoreAttackScore[kRankRows];
    int32_t survivalScore[kRankRows];
    int32_t endlessFrames[kRankRows];
    int32_t scoreAttackChain[kRankRows];
    int32_t survivalWins[kRankRows];
    char names[3][kRankRows][kNameBytes];  // endless, score attack, survival
    uint8_t padding[2];
    int32_t lastRank;  // 1-based row of the last insertion, 0 = not ranked
};
static_assert(sizeof(HiScoreRecord) == 576, "the high-score file is 576 bytes");
static_assert(offsetof(HiScoreRecord, names) == 240, "names follow the six key tables");
static_assert(offsetof(HiScoreRecord, lastRank) == 572, "lastRank closes the file");

struct OptionData {
    int fullscreen = 0;
    int showFps = 1;
    int maxComLevel = 10;
};

extern HiScoreRecord hiScoreRecord;
extern OptionData optionData;

extern const char kEmptyName[kNameBytes];  // "NO-NAME   "

// Whether anything stands under the high-score file's name (any kind of entry);
// without it LoadHiScore starts the records afresh.
bool HiScoreFileExists();
void LoadHiScore();
void SaveHiScore(HiScoreRecord& record);
void ResetHiScore();
void LoadOptionData();
void SaveOptionData();

// The check the option file stores beside maxComLevel.
int OptionCheck(int maxComLevel);

// lastRank as a row index 0..9, or -1 when the last result was not ranked
// (a value outside 1..10 counts as not ranked).
int LastRankRow(const HiScoreRecord& record);

// What this run knows of the high-score file: a file that exists but could not
// be read is written again only once this run has changed the record.
struct HiScoreFileStatus {
    bool unreadable = false;
    bool changed = false;
    // lastRank was set by this run's ranking, not read from the file (where a
    // program quit during a name entry leaves it).
    bool lastRankThisRun = false;
};
extern HiScoreFileStatus hiScoreFileStatus;

void MarkHiScoreChanged();
