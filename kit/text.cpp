// Fonts and text: placeholder until the FreeType renderer lands.
#include "kit/kit.h"
#include "kit/internal.h"

namespace kit {
bool TextStart() { return true; }
void TextEnd() {}
}  // namespace kit

int SetDefaultFontType(int) { return 0; }
int SetDefaultFontSize(int) { return 0; }
int SetDefaultFontThickness(int) { return 0; }
int CreateFontToHandle(const char*, int, int, int, int, int, int, int) { return -1; }
int DeleteFontHandle(int) { return 0; }
int DrawTextWithFont(int, int, const char*, unsigned int, int, unsigned int, int) { return 0; }
int DrawFormattedTextWithFont(int, int, unsigned int, int, const char*, ...) { return 0; }
int MeasureFormattedTextWithFont(int, const char*, ...) { return 0; }
int DrawDefaultText(int, int, const char*, unsigned int, unsigned int) { return 0; }
int DrawFormattedDefaultText(int, int, unsigned int, const char*, ...) { return 0; }
int MeasureDefaultText(const char*, int, int) { return 0; }
