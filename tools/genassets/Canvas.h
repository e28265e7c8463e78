#pragma once
// A plain RGB picture with its own alpha plane, and the few drawing steps the
// placeholder art needs. Pixels are set, never blended, so results are exact.
#include <cstdint>
#include <string>
#include <vector>

namespace genassets {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb Shade(Rgb c, int percent);  // 100 keeps the colour, below darkens, above lightens

class Canvas {
public:
    // alpha 255 gives an opaque picture, 0 a transparent one to draw on.
    Canvas(int width, int height, Rgb fill, uint8_t alpha = 255);

    int Width() const { return w_; }
    int Height() const { return h_; }
    Rgb At(int x, int y) const { return px_[Index(x, y)]; }
    uint8_t AlphaAt(int x, int y) const { return alpha_[Index(x, y)]; }
    const std::vector<Rgb>& Pixels() const { return px_; }
    const std::vector<uint8_t>& Alpha() const { return alpha_; }
    bool HasAlpha() const;  // any pixel not fully opaque

    void Set(int x, int y, Rgb c, uint8_t a = 255);
    void Fill(int x, int y, int w, int h, Rgb c, uint8_t a = 255);
    void Border(int x, int y, int w, int h, int thickness, Rgb c, uint8_t a = 255);
    // Raised box: lighter top and left edges, darker bottom and right.
    void Bevel(int x, int y, int w, int h, int thickness, Rgb face);
    void Disc(double cx, double cy, double r, Rgb c, uint8_t a = 255);
    void Ring(double cx, double cy, double r, double width, Rgb c, uint8_t a = 255);
    void Star(double cx, double cy, double r, Rgb c, uint8_t a = 255);
    // Vertical gradient from top to bottom colour.
    void Gradient(int x, int y, int w, int h, Rgb top, Rgb bottom);
    void Paste(const Canvas& src, int x, int y);

    // Text in the built-in 5 x 7 font, upper-case letters, digits and a few signs.
    void Text(int x, int y, const std::string& text, int scale, Rgb c, uint8_t a = 255);
    // Text ringed by an edge `edge` pixels wide on every side, corners too, and
    // made bold by drawing it again up to `bold` pixels right and down.
    void Outlined(int x, int y, const std::string& text, int scale, Rgb c, Rgb outline, int edge, int bold = 0);
    // Text with a one-pixel outline, centred on (cx, cy).
    void Label(int cx, int cy, const std::string& text, int scale, Rgb c, Rgb outline);
    static int TextWidth(const std::string& text, int scale);
    static int TextHeight(int scale) { return 7 * scale; }

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    int w_, h_;
    std::vector<Rgb> px_;
    std::vector<uint8_t> alpha_;
};

}  // namespace genassets
