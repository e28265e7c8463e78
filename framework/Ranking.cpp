/*
 * Ranks a one-player game into its mode's table, then names the new row. TableOf picks the mode's
 * two key columns and name table; InsertHiScore shifts lower rows down and writes a blank name and
 * lastRank, which SetHiScoreName reads back through LastRankRow.
 */
#include "framework/Ranking.h"

#include <cstring>

#include "framework/GameState.h"

namespace {

struct Table {
    int32_t* primary;
    int32_t* secondary;
    int nameTable;
};

bool TableOf(HiScoreRecord& r, int mode, Table& t) {
    switch (mode) {
    case MODE_ENDLESS: t = {r.endlessScore, r.endlessFrames, 0}; return true;
    case MODE_SCORE_ATTACK: t = {r.scoreAttackScore, r.scoreAttackChain, 1}; return true;
    case MODE_SURVIVAL: t = {r.survivalWins, r.survivalScore, 2}; return true;
    default: return false;
    }
}

}  // namespace

void InsertHiScore() {
    HiScoreRecord& r = hiScoreRecord;
    // lastRank is cleared first, so a result that ranks nowhere, or a mode without a table, leaves
    // 0.
    r.lastRank = 0;
    hiScoreFileStatus.lastRankThisRun = true;
    Table t;
    if (!TableOf(r, gameState.playMode, t)) return;
    int primary = 0, secondary = 0;
    switch (gameState.playMode) {
    case MODE_ENDLESS:
        primary = gameState.scoreP1;
        secondary = gameState.playFrames;
        break;
    case MODE_SCORE_ATTACK:
        primary = gameState.scoreP1;
        secondary = gameState.maxChain;
        break;
    default:
        primary = gameState.winsP1;
        secondary = gameState.scoreP1;
        break;
    }
    // The first row the result beats: a higher primary, or an equal primary with a higher
    // secondary; a tie on both stays below. Example: primary 500 against rows 900, 500, 300, with
    // a secondary equal to the second row's, lands at index 2.
    int row = 0;
    while (row < kRankRows &&
           !(primary > t.primary[row] || (primary == t.primary[row] && secondary > t.secondary[row])))
        ++row;
    if (row == kRankRows) return;
    char(*names)[kNameBytes] = r.names[t.nameTable];
    for (int i = kRankRows - 1; i > row; --i) {
        t.primary[i] = t.primary[i - 1];
        t.secondary[i] = t.secondary[i - 1];
        std::memcpy(names[i], names[i - 1], kNameBytes);
    }
    t.primary[row] = primary;
    t.secondary[row] = secondary;
    std::memcpy(names[row], "          ", kNameBytes);
    r.lastRank = row + 1;
    MarkHiScoreChanged();
}

void SetHiScoreName(HiScoreRecord& record, const char* name) {
    Table t;
    const int row = LastRankRow(record);
    if (row < 0 || !name || !TableOf(record, gameState.playMode, t)) return;
    std::memcpy(record.names[t.nameTable][row], name, kNameBytes);
    record.names[t.nameTable][row][kNameBytes - 1] = '\0';
    MarkHiScoreChanged();
}
