#pragma once
// The kit's own message box: its size, where its lines and its button go, and
// its picture, drawn with the kit's text routine in the game's font face.
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

constexpr int kBoxFontSize = 16;
constexpr int kBoxMargin = 20;
constexpr int kBoxLineHeight = 22;
constexpr int kBoxMaxTextWidth = 480;  // wider lines go on over more lines
constexpr int kBoxMinWidth = 280;
constexpr int kBoxButtonW = 88, kBoxButtonH = 28;
// Colours, red, green and blue.
constexpr uint8_t kBoxBack[3] = {240, 240, 240};
constexpr uint8_t kBoxInk[3] = {0, 0, 0};
constexpr uint8_t kBoxButtonFace[3] = {222, 222, 222};
constexpr uint8_t kBoxButtonEdge[3] = {112, 112, 112};
extern const char kBoxFontFace[];  // CP932
extern const char kBoxButtonText[];

struct BoxLayout {
    int width = 0, height = 0;
    std::vector<std::string> lines;  // CP932; line i is drawn at (kBoxMargin, kBoxMargin + i * kBoxLineHeight)
    int buttonX = 0, buttonY = 0;
};

// Breaks the text at its line ends (CR LF, LF or CR) and wherever a line grows
// wider than kBoxMaxTextWidth, never inside a double-byte character.
BoxLayout LayOutBox(const std::string& textCp932);

// The box's picture, width * height RGB565 pixels. Needs the text part running.
std::vector<uint16_t> PaintBox(const BoxLayout& layout);

inline bool OnBoxButton(const BoxLayout& b, int x, int y) {
    return x >= b.buttonX && x < b.buttonX + kBoxButtonW && y >= b.buttonY && y < b.buttonY + kBoxButtonH;
}

}  // namespace kit
