/*
 * Keeps the high-score record and options in globals and moves them through their files: the
 * record as raw bytes, the options as one line of four numbers with a check on maxComLevel.
 * Loading fixes each name's end and swaps blank names for kEmptyName; a file that exists but does
 * not open is not overwritten until this run changes the record.
 */
#include "framework/SaveData.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/TextFile.h"
#include "kit/kit.h"

HiScoreRecord hiScoreRecord = {};
OptionData optionData;

const char kEmptyName[kNameBytes] = "NO-NAME   ";
HiScoreFileStatus hiScoreFileStatus;

namespace {

const char kHiScoreTestPath[] = "Savedata/HiScore.dat";
const char kHiScorePath[] = "saveData/HiScore.dat";
const char kOptionPath[] = "SaveData/OptionData.dat";
const char kNoSaveText[] = "セーブデータが開けません。";

void FillBlankNames(HiScoreRecord& record) {
    for (auto& table : record.names)
        for (auto& name : table) {
            bool blank = true;
            // Only the first 10 bytes are tested, so a name of spaces counts as blank whatever its
            // last byte holds.
            for (int i = 0; i < kNameBytes - 1; ++i) blank = blank && name[i] == ' ';
            if (blank) std::memcpy(name, kEmptyName, kNameBytes);
        }
}

}  // namespace

void MarkHiScoreChanged() { hiScoreFileStatus.changed = true; }

int LastRankRow(const HiScoreRecord& record) {
    return record.lastRank >= 1 && record.lastRank <= kRankRows ? record.lastRank - 1 : -1;
}

void ResetHiScore() {
    HiScoreRecord& r = hiScoreRecord;
    for (int i = 0; i < kRankRows; ++i) {
        r.endlessScore[i] = r.scoreAttackScore[i] = r.survivalScore[i] = 0;
        r.endlessFrames[i] = r.scoreAttackChain[i] = r.survivalWins[i] = 0;
    }
    for (auto& table : r.names)
        for (auto& name : table) std::memcpy(name, kEmptyName, kNameBytes);
    MarkHiScoreChanged();
    // Resetting the scores also puts maxComLevel back to 9 and writes the option file at once.
    optionData.maxComLevel = 9;
    SaveOptionData();
}

bool HiScoreFileExists() { return FileExists(kHiScoreTestPath); }

void LoadHiScore() {
    if (!HiScoreFileExists()) {
        ResetHiScore();
        return;
    }
    SaveFileIn in(kHiScorePath);
    if (!in) {
        hiScoreFileStatus.unreadable = true;
        ShowMessageBox(kNoSaveText, "ロードエラー");
        return;
    }
    // A short file fills only the leading bytes; the rest keep what the record held before.
    in.read(reinterpret_cast<char*>(&hiScoreRecord), sizeof hiScoreRecord);
    // A damaged file must not leave a name without its end.
    for (auto& table : hiScoreRecord.names)
        for (auto& name : table) name[kNameBytes - 1] = '\0';
    FillBlankNames(hiScoreRecord);
}

void SaveHiScore(HiScoreRecord& record) {
    FillBlankNames(record);
    // Blank names are filled even when the write is then skipped.
    if (hiScoreFileStatus.unreadable && !hiScoreFileStatus.changed) return;
    std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
    if (!WriteFileReplacing(kHiScorePath, bytes)) ShowMessageBox(kNoSaveText, "セーブエラー");
}

int OptionCheck(int maxComLevel) { return int((unsigned(maxComLevel) * 40503u + 7717u) % 65521u) ^ 0x2D5B; }

void LoadOptionData() {
    SaveFileIn in(kOptionPath);
    if (!in) {
        optionData.fullscreen = 0;
        optionData.showFps = 1;
        optionData.maxComLevel = 9;
        return;
    }
    int* const fields[] = {&optionData.fullscreen, &optionData.showFps, &optionData.maxComLevel};
    for (int* field : fields) {
        int value;
        if (in >> value) *field = value;  // a failed read leaves the field as it was
    }
    int check;
    bool checkRead = static_cast<bool>(in >> check);
    const int level = optionData.maxComLevel;
    // maxComLevel stands only within 9..15 with a check that was read and matches; otherwise it
    // falls back to 9, while the other two fields keep what was read.
    if (!(level >= 9 && level <= 15 && checkRead && check == OptionCheck(level))) optionData.maxComLevel = 9;
}

void SaveOptionData() {
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %d \r\n", optionData.fullscreen, optionData.showFps,
                  optionData.maxComLevel, OptionCheck(optionData.maxComLevel));
    // A failed write puts fullscreen and showFps back to their defaults but keeps maxComLevel.
    if (!WriteFileReplacing(kOptionPath, line)) {
        optionData.fullscreen = 0;
        optionData.showFps = 1;
    }
}
