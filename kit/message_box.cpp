/*
 * Measures and paints the kit's message box. LayOutBox walks CP932 text one character at a time,
 * breaking lines at line ends and before a character that would push a line past kBoxMaxTextWidth,
 * then derives the box size and button position from the line count and the widest line. PaintBox
 * takes that layout and draws it into a fresh pixel buffer: it redirects drawing with
 * DrawTargetScope, so the ordinary rectangle and text calls land in the box rather than on the
 * back buffer.
 */
#include "kit/message_box.h"

#include <algorithm>

#include "kit/internal.h"
#include "kit/kit.h"
#include "kit/sjis.h"

namespace kit {

const char kBoxFontFace[] = "ＭＳ ゴシック";
const char kBoxButtonText[] = "OK";

namespace {

// The face is fixed pitch: a character is as wide as its bytes, half a cell each.
constexpr int kHalfCell = kBoxFontSize / 2;

unsigned int Colour(const uint8_t (&c)[3]) { return MakeColorCode(c[0], c[1], c[2]); }

}  // namespace

BoxLayout LayOutBox(const std::string& text) {
    BoxLayout b;
    std::string line;
    int lineWidth = 0, widest = 0;
    auto endLine = [&] {
        b.lines.push_back(line);
        widest = std::max(widest, lineWidth);
        line.clear();
        lineWidth = 0;
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CR LF counts as a single break, but a lone CR or LF each ends a line, so "a\n\nb"
            // gives three lines with an empty one in the middle.
            i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
            endLine();
            continue;
        }
        const size_t start = i;
        CP932Next(text.data(), text.size(), i);
        const int w = int(i - start) * kHalfCell;
        // A character at the start of a line is never moved down, so a character wider than the
        // limit stays on its own line instead of producing empty lines.
        if (lineWidth > 0 && lineWidth + w > kBoxMaxTextWidth) endLine();
        line.append(text, start, i - start);
        lineWidth += w;
    }
    // Text that ends in a line break adds no empty last line. Empty text still gets one empty
    // line, so the box keeps the height of a line.
    if (!line.empty() || b.lines.empty()) endLine();
    // For example, a widest line of 400 gives 440, while short text keeps the 280 minimum.
    b.width = std::max(kBoxMinWidth, widest + 2 * kBoxMargin);
    const int textBottom = kBoxMargin + int(b.lines.size()) * kBoxLineHeight;
    b.buttonX = (b.width - kBoxButtonW) / 2;
    b.buttonY = textBottom + kBoxMargin / 2;
    // With one line: textBottom = 20 + 22 = 42, buttonY = 42 + 10 = 52, height = 52 + 28 + 10 + 4
    // = 94.
    b.height = b.buttonY + kBoxButtonH + kBoxMargin / 2 + 4;
    return b;
}

std::vector<uint16_t> PaintBox(const BoxLayout& b) {
    std::vector<uint16_t> px(size_t(b.width) * size_t(b.height));
    // The scope stays alive until the return, so the previous target and draw state come back only
    // after the font has been deleted.
    DrawTargetScope target(px.data(), b.width, b.height);
    DrawRectangle(0, 0, b.width, b.height, Colour(kBoxBack), 1);
    const int font = CreateFontToHandle(kBoxFontFace, kBoxFontSize, 0, 18);
    for (size_t i = 0; i < b.lines.size(); ++i)
        DrawTextWithFont(kBoxMargin, kBoxMargin + int(i) * kBoxLineHeight, b.lines[i].c_str(), Colour(kBoxInk), font);
    DrawRectangle(b.buttonX, b.buttonY, b.buttonX + kBoxButtonW, b.buttonY + kBoxButtonH, Colour(kBoxButtonEdge), 1);
    DrawRectangle(b.buttonX + 1, b.buttonY + 1, b.buttonX + kBoxButtonW - 1, b.buttonY + kBoxButtonH - 1,
                  Colour(kBoxButtonFace), 1);
    // The label is centred across the button's width, and vertically by the font size.
    const int labelW = MeasureFormattedTextWithFont(font, "%s", kBoxButtonText);
    DrawTextWithFont(b.buttonX + (kBoxButtonW - labelW) / 2, b.buttonY + (kBoxButtonH - kBoxFontSize) / 2,
                     kBoxButtonText, Colour(kBoxInk), font);
    DeleteFontHandle(font);
    return px;
}

}  // namespace kit
