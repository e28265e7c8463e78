/*
 * Draws into an in-memory raster that holds a colour and an alpha per pixel. It provides filled
 * and bordered rectangles, bevels, discs, rings, stars, vertical gradients, pasting, and text from
 * a built-in 5×7 bitmap font. Every drawing call ends in Set, which drops pixels outside the
 * canvas, so shapes may extend past the edges. Text places glyphs on a fixed six-column advance,
 * Outlined stamps the text several times to thicken and edge it, and Label centres that result on
 * a point.
 */
#include "tools/genassets/Canvas.h"

#include <algorithm>
#include <cmath>

namespace genassets {
namespace {

// Each of the seven rows, top to bottom, uses only the low five bits of its byte.
struct Glyph {
    char ch;
    uint8_t rows[7];  // bit 4 is the leftmost column
};

const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
};

// Linear search of kFont; any character not in the table, lowercase letters included, returns
// nullptr.
const Glyph* Find(char ch) {
    for (const Glyph& g : kFont)
        if (g.ch == ch) return &g;
    return nullptr;
}

// The arithmetic runs in int, so b < a works: a=0, b=255, t=0.5 gives lround(127.5) = 128.
uint8_t Mix(uint8_t a, uint8_t b, double t) { return uint8_t(std::lround(a + (b - a) * t)); }

}  // namespace

// Up to 100 scales toward black, and above 100 moves toward white by the excess share. For v=100,
// 160 gives 100 + 155*60/100 = 193 and 55 gives 55; the clamp covers percentages above 200.
Rgb Shade(Rgb c, int percent) {
    auto one = [percent](uint8_t v) {
        int out = percent <= 100 ? v * percent / 100 : v + (255 - v) * (percent - 100) / 100;
        return uint8_t(std::clamp(out, 0, 255));
    };
    return {one(c.r), one(c.g), one(c.b)};
}

// The size_t products keep large sizes from overflowing int.
Canvas::Canvas(int width, int height, Rgb fill, uint8_t alpha)
    : w_(width), h_(height), px_(size_t(width) * size_t(height), fill), alpha_(size_t(width) * size_t(height), alpha) {}

bool Canvas::HasAlpha() const {
    return std::any_of(alpha_.begin(), alpha_.end(), [](uint8_t a) { return a != 255; });
}

// Colour and alpha are replaced outright, with no blending.
void Canvas::Set(int x, int y, Rgb c, uint8_t a) {
    if (!Inside(x, y)) return;
    px_[Index(x, y)] = c;
    alpha_[Index(x, y)] = a;
}

void Canvas::Fill(int x, int y, int w, int h, Rgb c, uint8_t a) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Set(i, j, c, a);
}

// The side strips run only between the top and bottom strips, so the corners are written once; if
// h < 2t the side heights go negative and draw nothing.
void Canvas::Border(int x, int y, int w, int h, int t, Rgb c, uint8_t a) {
    Fill(x, y, w, t, c, a);
    Fill(x, y + h - t, w, t, c, a);
    Fill(x, y + t, t, h - 2 * t, c, a);
    Fill(x + w - t, y + t, t, h - 2 * t, c, a);
}

// Each inset ring draws its light edges first and its dark edges second, so the bottom-left and
// top-right corner pixels end up dark.
void Canvas::Bevel(int x, int y, int w, int h, int t, Rgb face) {
    Fill(x, y, w, h, face);
    for (int k = 0; k < t; ++k) {
        Fill(x + k, y + k, w - 2 * k, 1, Shade(face, 160));
        Fill(x + k, y + k, 1, h - 2 * k, Shade(face, 160));
        Fill(x + k, y + h - 1 - k, w - 2 * k, 1, Shade(face, 55));
        Fill(x + w - 1 - k, y + k, 1, h - 2 * k, Shade(face, 55));
    }
}

void Canvas::Disc(double cx, double cy, double r, Rgb c, uint8_t a) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            // The pixel centre (x+0.5) is tested against the radius, and the whole canvas is
            // scanned whatever the disc's size.
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r) Set(x, y, c, a);
        }
}

void Canvas::Ring(double cx, double cy, double r, double width, Rgb c, uint8_t a) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            // Keeps pixels whose centre distance lies in [r - width, r].
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r && d >= r - width) Set(x, y, c, a);
        }
}

void Canvas::Star(double cx, double cy, double r, Rgb c, uint8_t a) {
    // Five-pointed star: a point lies inside when it is inside the polygon of
    // alternating outer and inner corners (even-odd rule).
    const double kPi = 3.14159265358979323846;
    // Even k is an outer point at radius r and odd k an inner one at 0.42r, 36° apart. Starting at
    // -π/2 puts the first point straight up, since y grows downward.
    double vx[10], vy[10];
    for (int k = 0; k < 10; ++k) {
        double rad = (k % 2 == 0) ? r : r * 0.42;
        double ang = -kPi / 2 + k * kPi / 5;
        vx[k] = cx + rad * std::cos(ang);
        vy[k] = cy + rad * std::sin(ang);
    }
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool in = false;
            // j trails i, so the first pass tests the closing edge from vertex 9 to vertex 0. Each
            // crossing of a rightward ray flips the result.
            for (int i = 0, j = 9; i < 10; j = i++)
                if ((vy[i] > py) != (vy[j] > py) && px < (vx[j] - vx[i]) * (py - vy[i]) / (vy[j] - vy[i]) + vx[i])
                    in = !in;
            if (in) Set(x, y, c, a);
        }
}

void Canvas::Gradient(int x, int y, int w, int h, Rgb top, Rgb bottom) {
    for (int j = 0; j < h; ++j) {
        // t runs from 0 on the first row to 1 on the last, so h=3 gives 0, 0.5, 1. With h=1 the
        // top colour is used and the division by zero is avoided.
        double t = h > 1 ? double(j) / (h - 1) : 0.0;
        Fill(x, y + j, w, 1, {Mix(top.r, bottom.r, t), Mix(top.g, bottom.g, t), Mix(top.b, bottom.b, t)});
    }
}

// Source alpha is copied too, so transparent source pixels overwrite the destination rather than
// showing it.
void Canvas::Paste(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) Set(x + i, y + j, src.At(i, j), src.AlphaAt(i, j));
}

int Canvas::TextWidth(const std::string& text, int scale) {
    // Each glyph is 5 columns plus a 1-column gap, and the trailing gap is dropped: "WIN" at scale
    // 2 gives 3*6*2 - 2 = 34.
    return text.empty() ? 0 : int(text.size()) * 6 * scale - scale;
}

void Canvas::Text(int x, int y, const std::string& text, int scale, Rgb c, uint8_t a) {
    for (size_t n = 0; n < text.size(); ++n) {
        const Glyph* g = Find(text[n]);
        if (!g) continue;
        // The advance uses n, so a skipped unknown character still leaves its cell blank, which
        // matches TextWidth.
        int gx = x + int(n) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row] & (0x10 >> col)) Fill(gx + col * scale, y + row * scale, scale, scale, c, a);
    }
}

void Canvas::Outlined(int x, int y, const std::string& text, int scale, Rgb c, Rgb outline, int edge, int bold) {
    // The outline pass covers offsets from -edge to bold+edge on both axes. The fill pass that
    // follows, at offsets 0 to bold, thickens strokes by bold pixels and leaves an edge-wide rim
    // in the outline colour.
    for (int dy = -edge; dy <= bold + edge; ++dy)
        for (int dx = -edge; dx <= bold + edge; ++dx) Text(x + dx, y + dy, text, scale, outline);
    for (int dy = 0; dy <= bold; ++dy)
        for (int dx = 0; dx <= bold; ++dx) Text(x + dx, y + dy, text, scale, c);
}

void Canvas::Label(int cx, int cy, const std::string& text, int scale, Rgb c, Rgb outline) {
    // Integer halving rounds the offsets toward zero, so odd widths sit half a pixel left of
    // centre.
    Outlined(cx - TextWidth(text, scale) / 2, cy - TextHeight(scale) / 2, text, scale, c, outline, 1);
}

}  // namespace genassets
