#include "screens/ScreenDrawing.h"

#include <cstdio>

#include "board/Characters.h"
#include "kit/kit.h"

namespace {
constexpr int kTile = 128;
constexpr int kPortraitSize = 88;

bool IsCharacter(int character) { return character >= 0 && character < kRandomCharacter; }
}  // namespace

void DrawChequer(int scroll, const std::shared_ptr<C_Image>& even, const std::shared_ptr<C_Image>& odd) {
    for (int column = 0; column < 7; ++column)
        for (int row = 0; row < 5; ++row)
            DrawImage(kTile * column - scroll, kTile * row, (column + row) % 2 == 0 ? even : odd, 0);
}

void DrawShadowedText(int x, int y, const char* text, unsigned int main, unsigned int shadow, int font) {
    DrawTextWithFont(x + 1, y + 1, text, shadow, font, 0, 0);
    DrawTextWithFont(x, y, text, main, font, 0, 0);
}

std::string FaceSheetPath(int character, const char* kind) {
    if (!IsCharacter(character)) return "./Material/CG/Character/D00_Rand.png";
    char path[96];
    std::snprintf(path, sizeof path, "./Material/CG/Character/D%02d_%s.png",
                  GetCharacterData(character)->sheet, kind);
    return path;
}

std::string NamePlatePath(int character) {
    char path[96];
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

void DrawPlayTime(int frames, int x, int y, unsigned int colour, int font) {
    const int minutes = frames / 3600;
    const int seconds = frames / 60 % 60;
    const int tenths = frames / 6 % 10;
    const char* minuteFormat = minutes < 10 ? "0%d:" : "%d:";
    const char* secondFormat = seconds < 10 ? "0%d:" : "%d:";
    const int w1 = MeasureFormattedTextWithFont(font, minuteFormat, minutes);
    const int w2 = MeasureFormattedTextWithFont(font, secondFormat, seconds);
    DrawFormattedTextWithFont(x, y, colour, font, minuteFormat, minutes);
    DrawFormattedTextWithFont(x + w1, y, colour, font, secondFormat, seconds);
    DrawFormattedTextWithFont(x + w1 + w2, y, colour, font, "%d", tenths);
}
