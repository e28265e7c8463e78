/*
 * Provides the drawing helpers that several screens share, built on the kit's image and text
 * calls. A character number is checked against kRandomCharacter before GetCharacterData is asked
 * for its sheet, and any other number falls back to the random sheet or plate 00. A record row
 * pulls scores, times, chains, wins and names from a HiScoreRecord. It places them with
 * DrawRightAligned, DrawRecordTime and DrawPlayTime.
 */
#include "screens/ScreenDrawing.h"

#include <cstdio>

#include "board/Characters.h"
#include "kit/kit.h"

namespace {
// Edge of a chequer square in pixels.
constexpr int kTile = 128;
// Edge of the portrait cut from a face sheet.
constexpr int kPortraitSize = 88;

// Only characters 0..kRandomCharacter-1 have sheets of their own.
bool IsCharacter(int character) { return character >= 0 && character < kRandomCharacter; }

// A name ends inside its field even when a damaged record holds none.
struct Name {
    // Copies at most kNameBytes - 1 bytes and always writes the terminator, so text is a C string
    // even when field has no zero byte.
    explicit Name(const char* field) {
        int n = 0;
        while (n < kNameBytes - 1 && field[n] != '\0') {
            text[n] = field[n];
            ++n;
        }
        text[n] = '\0';
    }
    char text[kNameBytes];
};
}  // namespace

void DrawChequer(int scroll, const std::shared_ptr<C_Image>& even, const std::shared_ptr<C_Image>& odd) {
    // The parity of column plus row picks the image, so neighbouring squares always differ.
    for (int column = 0; column < 7; ++column)
        for (int row = 0; row < 5; ++row)
            DrawImage(kTile * column - scroll, kTile * row, (column + row) % 2 == 0 ? even : odd, 0);
}

void DrawShadowedText(int x, int y, const char* text, unsigned int main, unsigned int shadow, int font) {
    // The shadow is drawn first so that the main text lies over it.
    DrawTextWithFont(x + 1, y + 1, text, shadow, font, 0, 0);
    DrawTextWithFont(x, y, text, main, font, 0, 0);
}

std::string FaceSheetPath(int character, const char* kind) {
    if (!IsCharacter(character)) return "./Material/CG/Character/D00_Rand.png";
    char path[96];
    // The file number is the character's sheet field, not its index.
    std::snprintf(path, sizeof path, "./Material/CG/Character/D%02d_%s.png", GetCharacterData(character)->sheet, kind);
    return path;
}

std::string NamePlatePath(int character) {
    char path[96];
    // A number that is not a character uses plate 00.
    std::snprintf(path, sizeof path, "./Material/CG/Character/CharaName%02d_S.png",
                  IsCharacter(character) ? GetCharacterData(character)->sheet : 0);
    return path;
}

int LoadPortrait(const std::string& sheetPath) {
    const int sheet = LoadGraphicFile(sheetPath.c_str(), 0);
    const int portrait = CreateSubGraphic(0, 0, kPortraitSize, kPortraitSize, sheet);
    DeleteHandle(sheet);
    return portrait;
}

void DrawRecordTime(int frames, const C_Scene* scene, int y) {
    DrawPlayTime(frames, 478, y, MakeColorCode(127, 255, 255), scene->fontSmall);
}

void DrawRecordTableTitle(int table, int font) {
    static const char* const kTitles[3] = {"エンドレスプレイ", "３分スコアアタック", "勝ち抜きサバイバル"};
    // A table number out of range picks the empty string instead of reading past kTitles.
    const char* title = table >= 0 && table < 3 ? kTitles[table] : "";
    DrawShadowedText(440, 47, title, MakeColorCode(255, 255, 255), MakeColorCode(127, 0, 0), font);
}

void DrawRecordRow(const HiScoreRecord& records, int table, int row, const C_Scene& scene) {
    const unsigned int white = MakeColorCode(255, 255, 255);
    const unsigned int yellow = MakeColorCode(255, 255, 127);
    const unsigned int cyan = MakeColorCode(127, 255, 255);
    const int small = scene.fontSmall, large = scene.fontLarge;
    // Row 0 sits at 93 and row 9 at 453.
    const int y = 93 + 40 * row;
    switch (table) {
    case 0:
        // Scores use the large font and are drawn 3 pixels above the row's small texts.
        DrawRightAligned(625, y - 3, records.endlessScore[row], yellow, large);
        DrawRecordTime(records.endlessFrames[row], &scene, y);
        break;
    case 1: {
        const int chain = records.scoreAttackChain[row];
        DrawRightAligned(625, y - 3, records.scoreAttackScore[row], yellow, large);
        // Chains below 10 get a leading 0, so 7 reads 07, before 連鎖 at x 505.
        DrawFormattedTextWithFont(484, y, cyan, small, chain < 10 ? "0%d" : "%d", chain);
        DrawTextWithFont(505, y, "連鎖", white, small, 0, 0);
        break;
    }
    default:
        // The wins end at x 519 with 勝 just after at 521, and the survival score ends at 627 in
        // the small font.
        DrawRightAligned(519, y - 3, records.survivalWins[row], yellow, large);
        DrawRightAligned(627, y, records.survivalScore[row], yellow, small);
        DrawTextWithFont(521, y, "勝", white, small, 0, 0);
        break;
    }
    // Every table ends with the name at x 365.
    DrawFormattedTextWithFont(365, y, white, small, "%s", Name(records.names[table][row]).text);
}

void DrawRightAligned(int right, int y, int value, unsigned int colour, int font) {
    // The width is measured with the same format and font, so the drawn number ends exactly at
    // right.
    const int width = MeasureFormattedTextWithFont(font, "%d", value);
    DrawFormattedTextWithFont(right - width, y, colour, font, "%d", value);
}

void DrawComLevel(int x, int y, int level, int font) {
    if (level <= 9) DrawFormattedTextWithFont(x, y, MakeColorCode(255, 191, 127), font, "COM:　%d", level);
    else DrawFormattedTextWithFont(x, y, MakeColorCode(255, 127, 127), font, "COM: %d", level);
}

void DrawHandicap(int x, int y, int value, int font) {
    const unsigned int colour = MakeColorCode(127, 255, 255);
    // Positive values get an explicit +, negatives carry the minus from %d, and zero is a fixed
    // string.
    if (value > 0) DrawFormattedTextWithFont(x, y, colour, font, "ﾊﾝﾃﾞ: +%d", value);
    else if (value < 0) DrawFormattedTextWithFont(x, y, colour, font, "ﾊﾝﾃﾞ: %d", value);
    else DrawTextWithFont(x, y, "ﾊﾝﾃﾞ:  0", colour, font, 0, 0);
}

void DrawPlayTime(int frames, int x, int y, unsigned int colour, int font) {
    // At 60 frames a second, 11265 frames give 3 minutes, 187 % 60 = 7 seconds and 1877 % 10 = 7
    // tenths, drawn as 03:07:7.
    const int minutes = frames / 3600;
    const int seconds = frames / 60 % 60;
    const int tenths = frames / 6 % 10;
    const char* minuteFormat = minutes < 10 ? "0%d:" : "%d:";
    const char* secondFormat = seconds < 10 ? "0%d:" : "%d:";
    // Each piece starts where the measured width of the one before it ends.
    const int w1 = MeasureFormattedTextWithFont(font, minuteFormat, minutes);
    const int w2 = MeasureFormattedTextWithFont(font, secondFormat, seconds);
    DrawFormattedTextWithFont(x, y, colour, font, minuteFormat, minutes);
    DrawFormattedTextWithFont(x + w1, y, colour, font, secondFormat, seconds);
    DrawFormattedTextWithFont(x + w1 + w2, y, colour, font, "%d", tenths);
}
