// Any bytes as the high-score file: every name that loads ends inside its
// field, results rank into the tables it holds, and the record is saved and
// read back byte for byte.
#include "GameFuzz.h"
#include "framework/GameState.h"
#include "framework/Ranking.h"
#include "framework/SaveData.h"

#include <cstring>

namespace {

void CheckNames(const HiScoreRecord& r) {
    for (const auto& table : r.names)
        for (const auto& name : table)
            if (name[kNameBytes - 1] != '\0') abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterGameFolder();
    // The input as the file, its last bytes also as this run's results.
    WriteHostFile("SaveData/HiScore.dat", AsString(data, size));
    hiScoreRecord = HiScoreRecord{};
    hiScoreFileStatus = HiScoreFileStatus{};
    LoadHiScore();
    CheckNames(hiScoreRecord);
    LastRankRow(hiScoreRecord);

    InputBytes in(data + (size > 24 ? size - 24 : 0), size > 24 ? 24 : size);
    for (int mode = MODE_NONE; mode <= MODE_VS_COM + 1; ++mode) {
        gameState.playMode = mode;
        gameState.scoreP1 = int(in.U32());
        gameState.playFrames = gameState.maxChain = gameState.winsP1 = int(in.U32() % 1000);
        InsertHiScore();
        const int row = LastRankRow(hiScoreRecord);
        if (row < -1 || row >= kRankRows) abort();
        SetHiScoreName(hiScoreRecord, "FUZZ      ");
        CheckNames(hiScoreRecord);
    }
    gameState = GameState{};

    SaveHiScore(hiScoreRecord);
    const HiScoreRecord saved = hiScoreRecord;
    hiScoreRecord = HiScoreRecord{};
    LoadHiScore();
    if (std::memcmp(&saved, &hiScoreRecord, sizeof saved) != 0) abort();
    return 0;
}
