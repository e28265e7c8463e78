// Fonts and text: faces found through fontconfig, glyphs rendered anti-aliased by
// FreeType once per font and character, then blended as coverage masks.
//
// Texts are CP932. The font is fixed pitch, so a character is as wide as its
// bytes: one byte (ASCII, half-width katakana) is half a cell, two bytes a full
// cell. Measuring counts bytes, and drawing advances the same way, so a measured
// width is always what gets drawn.
#include "kit/leakcheck.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/hooks.h"
#include "kit/internal.h"
#include "kit/kit.h"
#include "kit/sjis.h"

namespace {

constexpr int kDefaultSize = 20;
constexpr int kMaxSize = 256;
// The fixed-pitch Japanese Gothic face every font falls back to.
constexpr const char* kFallbackFamily = "IPAGothic";

struct Mask {
    int left = 0, top = 0, w = 0, h = 0;  // offset from the cell's top-left
    std::vector<uint8_t> cov;
};

struct Glyph {
    Mask body;
    Mask edge;  // built on first use by an edged font
    bool edgeBuilt = false;
};

struct Font {
    FT_Face face = nullptr;  // shared; null when no face could be loaded (draws nothing)
    int size = kDefaultSize;
    int half = kDefaultSize / 2;
    int baseline = 0;
    int edge = 0;  // edge width in pixels, 0 = none
    // Glyphs by code point (CP932 decodes into the BMP): 256 pages of 256, made on use.
    std::unique_ptr<std::unique_ptr<Glyph[]>[]> pages { new std::unique_ptr<Glyph[]>[ 256 ] };
    std::unique_ptr<bool[]> rendered{new bool[65536]()};
};

struct TextState {
    FT_Library ft = nullptr;
    std::map<std::string, FT_Face> faces;  // by file and face index
    std::unordered_map<int, std::unique_ptr<Font>> fonts;
    std::unique_ptr<Font> defaultFont;
    int defaultSize = kDefaultSize;
} g;

// Font ids keep counting across restarts so an old handle never names a new font.
int g_nextFontId = 0;

FT_Face LoadFace(const std::string& familyUtf8) {
    if (!g.ft) return nullptr;
    FcPattern* pat = FcPatternCreate();
    if (!pat) return nullptr;
    if (!familyUtf8.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
    // Names this machine lacks (the game asks for a Windows face) land on the
    // Gothic face rather than on whatever the system's default sans is.
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFallbackFamily));
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    std::string path;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (path.empty()) return nullptr;

    std::string key = path + '#' + std::to_string(index);
    auto it = g.faces.find(key);
    if (it != g.faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(g.ft, path.c_str(), index, &face) != 0) face = nullptr;
    g.faces[key] = face;  // a failure is remembered too: one attempt per file
    return face;
}

std::unique_ptr<Font> MakeFont(const std::string& familyUtf8, int size, int edge) {
    auto f = std::make_unique<Font>();
    f->size = size <= 0 ? kDefaultSize : std::min(size, kMaxSize);
    f->half = std::max(1, f->size / 2);
    f->edge = std::max(0, std::min(edge, 8));
    f->face = LoadFace(familyUtf8);
    f->baseline = f->size;
    if (f->face) {
        long asc = f->face->ascender, desc = f->face->descender;  // font units, desc <= 0
        if (asc - desc > 0) f->baseline = int(std::lround(double(f->size) * asc / double(asc - desc)));
    }
    return f;
}

// Renders one character into a mask cropped to its cell's width, so no pixel
// lands beside the box the text measures.
void RenderGlyph(Font& f, char32_t cp, int cellW, Glyph& out) {
    FT_Face face = f.face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(f.size)) != 0) return;
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    if (index == 0) return;  // missing in the font: a blank, not a box
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return;
    int left = face->glyph->bitmap_left, top = f.baseline - face->glyph->bitmap_top;
    int x0 = std::max(0, left), x1 = std::min(cellW, left + int(bm.width));
    // A little room below the line: the low line and descenders of some
    // characters sit under the face's descent.
    int y0 = std::max(0, top), y1 = std::min(f.size + f.size / 4, top + int(bm.rows));
    if (x0 >= x1 || y0 >= y1) return;
    Mask& m = out.body;
    m.left = x0;
    m.top = y0;
    m.w = x1 - x0;
    m.h = y1 - y0;
    m.cov.resize(size_t(m.w) * size_t(m.h));
    for (int y = 0; y < m.h; ++y) {
        const uint8_t* src = bm.buffer + ptrdiff_t(y0 - top + y) * bm.pitch + (x0 - left);
        memcpy(&m.cov[size_t(y) * size_t(m.w)], src, size_t(m.w));
    }
}

// The edge is the body grown by e pixels in every direction.
void BuildEdge(Glyph& gl, int e) {
    gl.edgeBuilt = true;
    const Mask& b = gl.body;
    if (b.cov.empty()) return;
    Mask& m = gl.edge;
    m.left = b.left - e;
    m.top = b.top - e;
    m.w = b.w + 2 * e;
    m.h = b.h + 2 * e;
    m.cov.assign(size_t(m.w) * size_t(m.h), 0);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            uint8_t c = b.cov[size_t(y) * size_t(b.w) + size_t(x)];
            if (!c) continue;
            for (int dy = 0; dy <= 2 * e; ++dy) {
                uint8_t* row = &m.cov[size_t(y + dy) * size_t(m.w) + size_t(x)];
                for (int dx = 0; dx <= 2 * e; ++dx) row[dx] = std::max(row[dx], c);
            }
        }
}

Glyph& GetGlyph(Font& f, char32_t cp, int cellW) {
    cp &= 0xFFFF;
    std::unique_ptr<Glyph[]>& page = f.pages[cp >> 8];
    if (!page) page.reset(new Glyph[256]);
    Glyph& gl = page[cp & 0xFF];
    if (!f.rendered[cp]) {
        f.rendered[cp] = true;
        RenderGlyph(f, cp, cellW, gl);
    }
    return gl;
}

int MeasureBytes(const Font* f, const char* text, size_t length) {
    if (!text) return 0;
    int half = f ? f->half : kDefaultSize / 2;
    int width = 0;
    size_t i = 0;
    while (i < length && text[i] != 0) {
        size_t start = i;
        CP932Next(text, length, i);
        width += int(i - start) * half;
    }
    return width;
}

void BlitMask(const Mask& m, int x, int y, uint8_t r, uint8_t gr, uint8_t b) {
    if (!m.cov.empty()) kit::BlitCoverage(x + m.left, y + m.top, m.cov.data(), m.w, m.h, m.w, r, gr, b);
}

void DrawBytes(Font& f, int x, int y, const char* text, unsigned int color, unsigned int edgeColor) {
    if (!f.face || !text) return;
    size_t length = strlen(text);
    uint8_t r, gr, b;
    // An edge goes under the whole text first, so no edge covers a neighbour's body.
    if (f.edge > 0) {
        kit::Unpack565(edgeColor & 0xFFFF, r, gr, b);
        int pen = x;
        for (size_t i = 0; i < length;) {
            size_t start = i;
            char32_t cp = CP932Next(text, length, i);
            int cellW = int(i - start) * f.half;
            if (cp != 0xFFFD) {
                Glyph& gl = GetGlyph(f, cp, cellW);
                if (!gl.edgeBuilt) BuildEdge(gl, f.edge);
                BlitMask(gl.edge, pen, y, r, gr, b);
            }
            pen += cellW;
        }
    }
    kit::Unpack565(color & 0xFFFF, r, gr, b);
    int pen = x;
    for (size_t i = 0; i < length;) {
        size_t start = i;
        char32_t cp = CP932Next(text, length, i);
        int cellW = int(i - start) * f.half;
        if (cp != 0xFFFD) BlitMask(GetGlyph(f, cp, cellW).body, pen, y, r, gr, b);
        pen += cellW;
    }
}

Font* FindFont(int handle) {
    if (!kit::HasTag(handle, kit::TAG_FONT)) return nullptr;
    auto it = g.fonts.find(handle & kit::SLOT_MASK);
    return it == g.fonts.end() ? nullptr : it->second.get();
}

Font* DefaultFont() {
    if (!g.ft) return nullptr;
    if (!g.defaultFont) g.defaultFont = MakeFont(kFallbackFamily, g.defaultSize, 0);
    return g.defaultFont.get();
}

std::string Format(const char* format, va_list args) {
    if (!format) return std::string();
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    vsnprintf(&out[0], out.size(), format, args);
    out.resize(size_t(n));
    return out;
}

int Draw(int x, int y, const char* text, unsigned int color, int handle, unsigned int edgeColor) {
    Font* f = handle == -1 ? DefaultFont() : FindFont(handle);
    if (kit::LogEnabled()) {
        kit::LogEntry e;
        e.op = "DrawText";
        e.text = text ? text : "";
        e.handle = handle;
        e.x = x;
        e.y = y;
        e.color = color & 0xFFFF;
        e.result = f ? 0 : -1;
        kit::LogCall(e);
    }
    if (!f) return -1;
    DrawBytes(*f, x, y, text, color, edgeColor);
    return 0;
}

}  // namespace

#if defined(KIT_ADDRESS_SANITIZER)
// fontconfig loses a few bytes while it parses the system's configuration; that is
// not ours to free, and it would fail every leak-checked run that draws text. The
// same holds for the session-bus library that SDL's video start-up loads, and for the
// sanitizer runtime's own bookkeeping that the bus library's allocations pull in.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libubsan.so\n";
}
#endif

namespace kit {

bool TextStart() {
    if (g.ft) return true;
    FcInit();  // without fontconfig every face falls through to no face: text is blank
    return FT_Init_FreeType(&g.ft) == 0;
}

bool TextRunning() { return g.ft != nullptr; }

int LiveFontCount() { return int(g.fonts.size()); }

void TextEnd() {
    g.fonts.clear();
    g.defaultFont.reset();
    for (auto& kv : g.faces)
        if (kv.second) FT_Done_Face(kv.second);
    g.faces.clear();
    if (g.ft) FT_Done_FreeType(g.ft);
    g.ft = nullptr;
}

}  // namespace kit

int SetDefaultFontType(int) { return 0; }  // always the anti-aliased type
int SetDefaultFontThickness(int) { return 0; }
int SetDefaultFontSize(int size) {
    int s = size <= 0 ? kDefaultSize : std::min(size, kMaxSize);
    if (s != g.defaultSize) g.defaultFont.reset();
    g.defaultSize = s;
    return 0;
}

int CreateFontToHandle(const char* faceName, int size, int, int, int, int edgeSize, int, int) {
    if (!g.ft) return -1;
    std::string family = faceName ? CP932ToUtf8(faceName) : std::string();
    g_nextFontId = (g_nextFontId + 1) & kit::SLOT_MASK;
    if (g_nextFontId == 0) g_nextFontId = 1;
    int id = g_nextFontId;
    g.fonts[id] = MakeFont(family, size, edgeSize);
    int handle = kit::TAG_FONT | id;
    if (kit::LogEnabled()) {
        kit::LogEntry e;
        e.op = "CreateFontToHandle";
        e.text = faceName ? faceName : "";
        e.handle = handle;
        e.a = size;
        e.b = edgeSize;
        kit::LogCall(e);
    }
    return handle;
}

int DeleteFontHandle(int font) {
    if (FindFont(font)) g.fonts.erase(font & kit::SLOT_MASK);
    return 0;
}

int DrawTextWithFont(int x, int y, const char* text, unsigned int color, int font, unsigned int edgeColor, int) {
    if (font == -1) return -1;  // -1 is a failed font, never the default one
    return Draw(x, y, text, color, font, edgeColor);
}

int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* format, ...) {
    if (font == -1) return -1;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return Draw(x, y, text.c_str(), color, font, 0);
}

int MeasureFormattedTextWithFont(int font, const char* format, ...) {
    Font* f = FindFont(font);
    if (!f) return 0;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return MeasureBytes(f, text.data(), text.size());
}

int DrawDefaultText(int x, int y, const char* text, unsigned int color, unsigned int edgeColor) {
    return Draw(x, y, text, color, -1, edgeColor);
}

int DrawFormattedDefaultText(int x, int y, unsigned int color, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return Draw(x, y, text.c_str(), color, -1, 0);
}

int MeasureDefaultText(const char* text, int lengthInBytes, int) {
    if (!text) return 0;
    size_t length = lengthInBytes < 0 ? strlen(text) : size_t(lengthInBytes);
    Font* f = DefaultFont();
    return MeasureBytes(f, text, length);
}
