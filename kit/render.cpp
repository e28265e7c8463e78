// Software renderer into the RGB565 back buffer, graphic handles and PNG loading.
#include "archive/HostPath.h"
#include "archive/Stream.h"
#include "kit/hooks.h"
#include "kit/internal.h"
#include "kit/kit.h"

#include <png.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using kit::kScreenH;
using kit::kScreenW;

// The back buffer that ClearDrawTarget wipes and kit::BackBuffer hands out; draws land here unless
// a DrawTargetScope has pointed g_target elsewhere.
uint16_t g_back[kScreenW * kScreenH];
// Brightness and blend mode, read by every draw. DrawTargetScope saves this state and starts it
// fresh for the redirected target.
kit::DrawState g_state;

// Where drawing goes: the back buffer, or for a while another picture.
struct Target {
    uint16_t* px;
    int w, h;
};
Target g_target = {g_back, kScreenW, kScreenH};

struct Image {
    int w = 0, h = 0;
    std::vector<uint16_t> px;    // RGB565
    // LoadImage empties this vector when every alpha value is 255, so fully opaque pictures take
    // the plain copy paths.
    std::vector<uint8_t> alpha;  // empty: opaque
};

// A window (x0, y0, w, h) into an image that several graphics can share: every cell from
// LoadGraphicCells and every sub-graphic points at the same Image. The image is freed when the
// last graphic holding it lets go.
struct Graphic {
    std::shared_ptr<const Image> img;
    int x0 = 0, y0 = 0, w = 0, h = 0;
    uint8_t generation = 0;
    bool live = false;
};

// Handle = tag | generation << 16 | slot, so a deleted handle never names a later graphic.
std::vector<Graphic> g_graphics;
std::vector<int> g_freeSlots;

// Reuses a freed slot before growing the table; a reused slot keeps the generation that
// FreeGraphic bumped. The slot must fit the low 16 bits of the handle, so the function returns -1
// once 0xFFFF slots exist.
int NewGraphic(std::shared_ptr<const Image> img, int x0, int y0, int w, int h) {
    int slot;
    if (!g_freeSlots.empty()) {
        slot = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        if (g_graphics.size() >= 0xFFFF) return -1;
        slot = int(g_graphics.size());
        g_graphics.emplace_back();
    }
    Graphic& gr = g_graphics[size_t(slot)];
    gr.img = std::move(img);
    gr.x0 = x0;
    gr.y0 = y0;
    gr.w = w;
    gr.h = h;
    gr.live = true;
    return kit::TAG_GRAPHIC | (int(gr.generation) << 16) | slot;
}

// Rejects a handle without the graphic tag, one whose slot is out of range, and one for a dead
// slot. It also rejects a handle whose bits 16-23 differ from the slot's current generation, as an
// old handle does after its slot has been freed and reused.
Graphic* FindGraphic(int handle) {
    if (!kit::HasTag(handle, kit::TAG_GRAPHIC)) return nullptr;
    size_t slot = size_t(handle & 0xFFFF);
    if (slot >= g_graphics.size()) return nullptr;
    Graphic& gr = g_graphics[slot];
    if (!gr.live || gr.generation != uint8_t((handle >> 16) & 0xFF)) return nullptr;
    return &gr;
}

// Releases only this graphic's reference to the image; the pixels survive while other cells or
// sub-graphics still share them. A second delete of the same handle finds no match and does
// nothing.
void FreeGraphic(int handle) {
    Graphic* gr = FindGraphic(handle);
    if (!gr) return;
    gr->img.reset();
    gr->live = false;
    ++gr->generation;
    g_freeSlots.push_back(handle & 0xFFFF);
}

// ---- logging ----
kit::LogSink g_logSink = nullptr;  // none in the game, where a call costs one test of it

// Builds the entry only when a sink is installed, so the game pays just for the null test.
void Log(const char* op, const std::string& text, int handle, int x, int y, int a, int b, unsigned color, int result) {
    if (!g_logSink) return;
    kit::LogEntry e;
    e.op = op;
    e.text = text;
    e.handle = handle;
    e.x = x;
    e.y = y;
    e.a = a;
    e.b = b;
    e.color = color;
    e.result = result;
    g_logSink(e);
}

// ---- pixel work ----

inline uint32_t Div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

// These tables widen 5- and 6-bit channels to 8 bits by repeating the top bits, so 0 maps to 0 and
// 31 or 63 maps to 255; for example, 5-bit 16 becomes 128 | 4 = 132.
uint8_t g_lut5[32], g_lut6[64];
// The tables are filled when this file's statics are constructed, which happens before any draw
// uses them.
struct LutInit {
    LutInit() {
        for (int i = 0; i < 32; ++i) g_lut5[i] = uint8_t((i << 3) | (i >> 2));
        for (int i = 0; i < 64; ++i) g_lut6[i] = uint8_t((i << 2) | (i >> 4));
    }
} g_lutInit;

// Mixes an 8-bit colour into a 565 pixel with weight a (0..255).
inline uint16_t Mix(uint16_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Widens the destination to 8 bits per channel, takes the weighted average with Div255, and
    // truncates back to 5/6/5 bits.
    uint32_t dr = g_lut5[dst >> 11], dg = g_lut6[(dst >> 5) & 63], db = g_lut5[dst & 31];
    uint32_t ia = 255 - a;
    r = Div255(r * a + dr * ia);
    g = Div255(g * a + dg * ia);
    b = Div255(b * a + db * ia);
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// 565 spread over 64 bits (blue 0-4, green 21-26, red 43-47) so one multiply
// scales all three channels by a factor of 0..256 without carries between them.
constexpr uint64_t kSpreadMask = 0x0000F800'07E0001Full;
// Each field has 8 spare bits above it before the next field: blue needs at most 13 bits below bit
// 21, green reaches bit 34 below 43, and red reaches bit 56. Multiplying by up to 256 therefore
// cannot carry from one channel into the next.
inline uint64_t Spread(uint32_t c) {
    return (c & 0x1Fu) | (uint64_t(c & 0x7E0u) << 16) | (uint64_t(c & 0xF800u) << 32);
}
inline uint16_t Unspread(uint64_t v) { return uint16_t((v & 0x1Fu) | ((v >> 16) & 0x7E0u) | ((v >> 32) & 0xF800u)); }
// src * k / 256 + dst * (256 - a) / 256 with k, a in 0..256.
inline uint16_t Blend(uint16_t src, uint16_t dst, uint32_t k, uint32_t a) {
    // Callers keep k at most a, so the two weights sum to no more than 256 and each field grows by
    // at most 8 bits. After the shift, the mask drops the bits that slid down from the field
    // above. With k = a = 256 the result is src exactly; with k = a = 0 it is dst exactly.
    uint64_t v = (Spread(src) * k + Spread(dst) * (256u - a)) >> 8;
    return Unspread(v & kSpreadMask);
}
// 255 becomes 256 and 128 becomes 129, so a full 8-bit value gives an exact copy in Blend rather
// than 255/256 of one.
inline uint32_t To256(uint32_t v) { return v + (v >> 7); }  // 0..255 -> 0..256

// The part of a w x h box at (x, y) that lies on the screen.
struct Clip {
    int sx, sy, dx, dy, w, h;
};
// Negative coordinates move the start inside the source. For example, x = -3 and w = 10 give sx =
// 3, dx = 0 and w = 7. The function returns false when nothing remains, which also covers a zero
// or negative width or height passed in.
bool ClipBox(int x, int y, int w, int h, Clip& c) {
    c.sx = 0;
    c.sy = 0;
    c.dx = x;
    c.dy = y;
    c.w = w;
    c.h = h;
    if (c.dx < 0) {
        c.sx = -c.dx;
        c.w += c.dx;
        c.dx = 0;
    }
    if (c.dy < 0) {
        c.sy = -c.dy;
        c.h += c.dy;
        c.dy = 0;
    }
    if (c.dx + c.w > g_target.w) c.w = g_target.w - c.dx;
    if (c.dy + c.h > g_target.h) c.h = g_target.h - c.dy;
    return c.w > 0 && c.h > 0;
}

bool FullBright() { return g_state.bright[0] == 255 && g_state.bright[1] == 255 && g_state.bright[2] == 255; }

// Overall weight of a draw from the blend mode: 255 when not blending.
uint32_t BlendWeight() { return g_state.blendMode == 1 ? uint32_t(g_state.blendParam) : 255u; }

// Eight pixels of src over dst by their own alpha at full brightness; the same
// result as Blend() per pixel, a channel per 16-bit lane.
inline void Blend8(uint16_t* dst, const uint16_t* src, const uint8_t* alpha) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha)), zero);
    // This is To256 in every lane: 255 becomes 256, so opaque pixels copy exactly.
    a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));  // 0..256
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(256), a);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    auto mix = [&](__m128i sc, __m128i dc) {
        // Lane products stay within 16 bits: a + ia is 256, so red at most reaches 31 * 256 and
        // green 63 * 256.
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(dc, ia)), 8);
    };
    const __m128i r = mix(_mm_srli_epi16(s, 11), _mm_srli_epi16(d, 11));
    const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(s, 5), m6), _mm_and_si128(_mm_srli_epi16(d, 5), m6));
    const __m128i b = mix(_mm_and_si128(s, m5), _mm_and_si128(d, m5));
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
#else
    for (int i = 0; i < 8; ++i) {
        uint32_t a256 = To256(alpha[i]);
        dst[i] = Blend(src[i], dst[i], a256, a256);
    }
#endif
}

// Rows take one of three paths. A row with no alpha, full brightness and no blend weight is a
// plain memcpy. Equal brightness on all channels uses the packed Blend arithmetic with fast runs.
// Unequal brightness tints each channel through the 8-bit tables.
void DrawImageRect(const Graphic& gr, int x, int y, bool useAlpha) {
    const Image& img = *gr.img;
    Clip c;
    if (!ClipBox(x, y, gr.w, gr.h, c)) return;
    const uint32_t weight = BlendWeight();
    if (weight == 0) return;
    const bool hasAlpha = useAlpha && !img.alpha.empty();
    const bool bright = FullBright();
    const int br = g_state.bright[0], bg = g_state.bright[1], bb = g_state.bright[2];
    const bool grey = br == bg && bg == bb;
    const uint32_t w256 = To256(weight), b256 = To256(uint32_t(br));
    for (int row = 0; row < c.h; ++row) {
        // The graphic's window offset plus the clipped start gives the first source pixel; rows
        // step by the shared image's full width, not the graphic's width.
        size_t srcIndex = size_t(gr.y0 + c.sy + row) * size_t(img.w) + size_t(gr.x0 + c.sx);
        const uint16_t* src = img.px.data() + srcIndex;
        const uint8_t* alpha = hasAlpha ? img.alpha.data() + srcIndex : nullptr;
        uint16_t* dst = g_target.px + size_t(c.dy + row) * size_t(g_target.w) + size_t(c.dx);
        if (!alpha && bright && weight == 255) {
            memcpy(dst, src, size_t(c.w) * 2);
            continue;
        }
        if (grey) {
            // Equal brightness on every channel (the game's only case): packed arithmetic.
            for (int i = 0; i < c.w; ++i) {
                // The eight-pixel test runs only while a whole group of eight remains; the tail of
                // a row goes pixel by pixel.
                if (alpha && i + 8 <= c.w) {
                    // Eight at a time: frames and effects are mostly see-through, sprites
                    // mostly opaque, and the rest blends lane by lane.
                    uint64_t eight;
                    memcpy(&eight, alpha + i, 8);
                    if (eight == 0) {
                        // Adding 7 here and 1 from the loop skips the whole group.
                        i += 7;
                        continue;
                    }
                    if (bright && weight == 255) {
                        if (eight == ~uint64_t(0)) memcpy(dst + i, src + i, 16);
                        else Blend8(dst + i, src + i, alpha + i);
                        i += 7;
                        continue;
                    }
                }
                uint32_t a = alpha ? alpha[i] : 255u;
                if (a == 0) continue;
                // Pixel alpha and blend weight combine on the 0..256 scale; for example, alpha 128
                // at weight 255 gives (129 * 256) >> 8 = 129.
                uint32_t a256 = (To256(a) * w256) >> 8;
                // This case is reached only with an alpha mask, since unmasked rows at full
                // brightness and weight were copied whole above; the run stops at the first alpha
                // value below 255.
                if (a256 == 256 && bright) {
                    // Copy the whole opaque run at once: most of a sprite is opaque.
                    int end = i + 1;
                    while (end < c.w && alpha && alpha[end] == 255) ++end;
                    memcpy(dst + i, src + i, size_t(end - i) * 2);
                    i = end - 1;
                    continue;
                }
                // The source is darkened by the brightness through k, while the destination still
                // keeps 256 - a256. For example, brightness 128 on an opaque pixel gives k = (256
                // * 129) >> 8 = 129, which is about half the source and none of the destination.
                dst[i] = Blend(src[i], dst[i], (a256 * b256) >> 8, a256);
            }
            continue;
        }
        for (int i = 0; i < c.w; ++i) {
            uint32_t a = alpha ? alpha[i] : 255u;
            // The blend weight scales the pixel alpha on the 0..255 scale here; an alpha that
            // falls to 0 skips the pixel.
            if (weight != 255) a = Div255(a * weight);
            if (a == 0) continue;
            uint16_t s = src[i];
            uint32_t r = Div255(uint32_t(g_lut5[s >> 11]) * uint32_t(br));
            uint32_t g = Div255(uint32_t(g_lut6[(s >> 5) & 63]) * uint32_t(bg));
            uint32_t b = Div255(uint32_t(g_lut5[s & 31]) * uint32_t(bb));
            // At full weight the tinted colour is written outright; otherwise Mix averages it with
            // the destination.
            dst[i] = a == 255 ? uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)) : Mix(dst[i], r, g, b, a);
        }
    }
}

// The colour is tinted by the brightness before filling, so brightness 0 fills black. Blend weight
// 0 draws nothing, and weight 255 overwrites without reading the destination.
void FillBox(int x, int y, int w, int h, uint8_t r8, uint8_t g8, uint8_t b8) {
    Clip c;
    if (!ClipBox(x, y, w, h, c)) return;
    uint32_t weight = BlendWeight();
    if (weight == 0) return;
    uint32_t r = Div255(uint32_t(r8) * uint32_t(g_state.bright[0]));
    uint32_t g = Div255(uint32_t(g8) * uint32_t(g_state.bright[1]));
    uint32_t b = Div255(uint32_t(b8) * uint32_t(g_state.bright[2]));
    uint16_t solid = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    uint32_t a256 = To256(weight);
    for (int row = 0; row < c.h; ++row) {
        uint16_t* dst = g_target.px + size_t(c.dy + row) * size_t(g_target.w) + size_t(c.dx);
        if (weight == 255) std::fill(dst, dst + c.w, solid);
        else
            for (int i = 0; i < c.w; ++i) dst[i] = Blend(solid, dst[i], a256, a256);
    }
}

// ---- PNG ----

struct PngReader {
    StreamHandle stream;
    bool failed;
};

// png_error does not return: it jumps back to the setjmp in ReadPng, which then reports failure.
void PngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (StreamRead(data, 1, length, r->stream) != length) {
        r->failed = true;
        png_error(png, "short read");
    }
}

// The most that a PNG file's image data can unpack to: deflate gives at best
// 258 bytes for every 2 bits of its IDAT chunks (about 1032 times their size).
// The stream is back at its start afterwards.
uint64_t MostImageBytes(StreamHandle s) {
    // 258 output bytes for every 2 input bits is 1032 per input byte.
    constexpr uint64_t kMostPerByte = 258 * 4;
    // If the end of the stream cannot be found, no limit is applied: the size check in ReadPng can
    // never fail.
    if (StreamSeek(s, 0, 2) != 0) return UINT64_MAX;
    const int64_t size = StreamTell(s);
    uint64_t idat = 0;
    // Chunks start after the 8-byte signature, and each one takes its length plus 12 bytes
    // (length, type and CRC).
    for (int64_t at = 8; at + 8 <= size;) {
        unsigned char head[8];
        if (StreamSeek(s, int32_t(at), 0) != 0 || StreamRead(head, 1, 8, s) != 8) break;
        const uint64_t length = uint64_t(head[0]) << 24 | uint64_t(head[1]) << 16 | uint64_t(head[2]) << 8 | head[3];
        // A chunk that claims more bytes than the file still holds counts only what is left after
        // its header.
        if (memcmp(head + 4, "IDAT", 4) == 0) idat += std::min(length, uint64_t(size - at - 8));
        if (memcmp(head + 4, "IEND", 4) == 0) break;
        at += int64_t(length) + 12;
    }
    // If rewinding fails, the result is 0, so the size check in ReadPng rejects every image, since
    // each row is at least one byte.
    if (StreamSeek(s, 0, 0) != 0) return 0;
    return idat * kMostPerByte;
}

// Warnings are dropped; errors jump to ReadPng's setjmp with value 1, leaving ok false.
void PngQuiet(png_structp, png_const_charp) {}
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct DecodedPng {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool hasAlpha = false;
};

// Decodes to RGBA; false on any failure, also when the image data cannot hold
// the pixels that the header claims or the memory for them is refused. Kept
// free of objects with destructors between setjmp and the decoding calls; what
// is set after setjmp and read after an error jump is volatile, or the jump
// may bring back its old value. The pixels go to the caller's object, which
// the jump leaves as it was written.
bool ReadPng(const char* path, DecodedPng* out) {
    StreamHandle s = StreamOpen(path, 0, 1, 0);
    if (!s) return false;
    const uint64_t mostImageBytes = MostImageBytes(s);
    PngReader reader{s, false};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_bytep* volatile rows = nullptr;
    volatile bool ok = false;
    if (png && info) {
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_set_read_fn(png, &reader, PngRead);
            // libpng itself rejects any image wider or taller than 16384 during png_read_info.
            png_set_user_limits(png, 16384, 16384);
            png_read_info(png, info);
            png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
            // As stored: every row with its filter byte, before any expansion.
            if (uint64_t(h) * (uint64_t(png_get_rowbytes(png, info)) + 1) > mostImageBytes) png_longjmp(png, 1);
            int colorType = png_get_color_type(png, info);
            // Alpha is recorded before the transforms, because the filler added below gives every
            // decoded image an alpha channel.
            bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
            // Together these calls turn every colour type into 8-bit RGBA. Palettes and low-bit
            // grey are expanded, tRNS becomes alpha, 16-bit samples are stripped, grey becomes
            // RGB, and an opaque 0xFF alpha is added where none exists. Interlaced images are read
            // with all their passes.
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            // The row size check confirms four bytes per pixel after the transforms before rows
            // are pointed into the buffer.
            if (png_get_rowbytes(png, info) == size_t(w) * 4 && kit::TryResize(out->rgba, size_t(w) * size_t(h) * 4)) {
                rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * h));
                if (rows) {
                    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out->rgba.data() + size_t(y) * w * 4;
                    png_read_image(png, rows);
                    out->width = int(w);
                    out->height = int(h);
                    out->hasAlpha = alpha;
                    ok = true;
                }
            }
        }
    }
    free(rows);
    // Passing null for a missing struct lets one call clean up after any of the earlier failures.
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    StreamClose(s);
    return ok;
}

std::optional<DecodedPng> DecodePng(const char* path) {
    DecodedPng decoded;
    if (!ReadPng(path, &decoded)) return std::nullopt;
    return decoded;
}

// For example, "img/a.png" becomes "img/a_a.png". A dot only counts after the last separator, so
// "dir.v/file" becomes "dir.v/file_a".
std::string CompanionPath(const std::string& path) {
    size_t sep = path.find_last_of("\\/");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + "_a";
    return path.substr(0, dot) + "_a" + path.substr(dot);
}

std::shared_ptr<Image> LoadImage(const char* path) {
    if (!path) return nullptr;
    std::optional<DecodedPng> picture = DecodePng(path);
    if (!picture) return nullptr;
    const std::vector<uint8_t>& rgba = picture->rgba;
    const int w = picture->width, h = picture->height;
    auto img = std::make_shared<Image>();
    img->w = w;
    img->h = h;
    if (!kit::TryResize(img->px, size_t(w) * size_t(h))) return nullptr;
    for (size_t i = 0; i < img->px.size(); ++i)
        img->px[i] = kit::Pack565(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);

    std::string companion = CompanionPath(path);
    // The probe separates a missing mask from a broken one. A mask that exists but fails to
    // decode, or differs in size, fails the whole load; with no mask, the picture's own alpha is
    // used if it has any.
    StreamHandle probe = StreamOpen(companion.c_str(), 0, 1, 0);
    if (probe) {
        StreamClose(probe);
        std::optional<DecodedPng> mask = DecodePng(companion.c_str());
        if (!mask || mask->width != w || mask->height != h || !kit::TryResize(img->alpha, img->px.size()))
            return nullptr;
        // The mask's red channel is used, which for a grey mask is its grey value.
        for (size_t i = 0; i < img->alpha.size(); ++i) img->alpha[i] = mask->rgba[i * 4];
    } else if (picture->hasAlpha) {
        if (!kit::TryResize(img->alpha, img->px.size())) return nullptr;
        for (size_t i = 0; i < img->alpha.size(); ++i) img->alpha[i] = rgba[i * 4 + 3];
    }
    // An alpha that is fully opaque everywhere is dropped, so the image draws as opaque.
    if (!img->alpha.empty() && std::all_of(img->alpha.begin(), img->alpha.end(), [](uint8_t a) { return a == 255; }))
        img->alpha.clear();
    return img;
}

}  // namespace

namespace kit {
uint16_t* BackBuffer() { return g_back; }

// Scopes nest: each destructor restores what its constructor saw, so they must end in the reverse
// order they began.
DrawTargetScope::DrawTargetScope(uint16_t* pixels, int width, int height)
    : savedPixels_(g_target.px), savedW_(g_target.w), savedH_(g_target.h), savedState_(g_state) {
    g_target = {pixels, width, height};
    g_state = DrawState();
}

DrawTargetScope::~DrawTargetScope() {
    g_target = {savedPixels_, savedW_, savedH_};
    g_state = savedState_;
}

DrawState& State() { return g_state; }
bool LogEnabled() { return g_logSink != nullptr; }
void LogCall(const LogEntry& e) {
    if (g_logSink) g_logSink(e);
}
void SetLogSink(LogSink sink) { g_logSink = sink; }

// Fills with one colour, weighting each pixel by an 8-bit coverage value; pitch is the coverage
// row stride in bytes. Clipping skips sx and sy into the coverage the same way it does into an
// image, and brightness and blend weight apply as in FillBox.
void BlitCoverage(int x, int y, const uint8_t* coverage, int w, int h, int pitch, uint8_t r8, uint8_t g8, uint8_t b8) {
    Clip c;
    if (!coverage || !ClipBox(x, y, w, h, c)) return;
    uint32_t weight = BlendWeight();
    if (weight == 0) return;
    uint32_t r = Div255(uint32_t(r8) * uint32_t(g_state.bright[0]));
    uint32_t g = Div255(uint32_t(g8) * uint32_t(g_state.bright[1]));
    uint32_t b = Div255(uint32_t(b8) * uint32_t(g_state.bright[2]));
    const uint16_t solid = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    const uint32_t w256 = To256(weight);
    for (int row = 0; row < c.h; ++row) {
        const uint8_t* cov = coverage + size_t(c.sy + row) * size_t(pitch) + size_t(c.sx);
        uint16_t* dst = g_target.px + size_t(c.dy + row) * size_t(g_target.w) + size_t(c.dx);
        for (int i = 0; i < c.w; ++i) {
            uint32_t a = cov[i];
            if (a == 0) continue;
            uint32_t a256 = (To256(a) * w256) >> 8;
            dst[i] = a256 == 256 ? solid : Blend(solid, dst[i], a256, a256);
        }
    }
}

// Counts only live slots; freed slots waiting for reuse are not counted.
int LiveGraphicCount() {
    return int(std::count_if(g_graphics.begin(), g_graphics.end(), [](const Graphic& gr) { return gr.live; }));
}

// Empties the table and the free list. Each image goes when nothing else still shares it.
void ReleaseGraphics() {
    g_graphics.clear();
    g_freeSlots.clear();
}
}  // namespace kit

// ---- drawing ----

unsigned int MakeColorCode(int red, int green, int blue) {
    // Each channel is clamped to 0..255 before packing.
    auto c = [](int v) { return std::min(255, std::max(0, v)); };
    return kit::Pack565(c(red), c(green), c(blue));
}

int SetDrawBrightness(int red, int green, int blue) {
    auto c = [](int v) { return std::min(255, std::max(0, v)); };
    g_state.bright[0] = c(red);
    g_state.bright[1] = c(green);
    g_state.bright[2] = c(blue);
    Log("SetDrawBrightness", "", -1, 0, 0, g_state.bright[0], g_state.bright[1], 0, 0);
    return 0;
}

int SetBlendMode(int mode, int param) {
    // Any mode other than 1 turns blending off; param is clamped to 0..255 but counts only in mode
    // 1.
    g_state.blendMode = mode == 1 ? 1 : 0;
    g_state.blendParam = std::min(255, std::max(0, param));
    Log("SetBlendMode", "", -1, 0, 0, mode, param, 0, 0);
    return 0;
}

int ClearDrawTarget() {
    // Only the back buffer is cleared, even while a DrawTargetScope points drawing at another
    // picture.
    memset(g_back, 0, sizeof g_back);
    Log("ClearDrawTarget", "", -1, 0, 0, 0, 0, 0, 0);
    return 0;
}

int DrawGraphic(int x, int y, int graphic, int transparent) {
    Graphic* gr = FindGraphic(graphic);
    // The call is logged before the lookup, with result -1 for a handle that names no live
    // graphic.
    Log("DrawGraphic", "", graphic, x, y, transparent, 0, 0, gr ? 0 : -1);
    if (!gr) return -1;
    DrawImageRect(*gr, x, y, transparent != 0);
    return 0;
}

int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int fill) {
    Log("DrawRectangle", "", -1, x1, y1, x2, y2, color & 0xFFFF, fill);
    // Corners may come in any order; the far edge is exclusive. For example, (10, 10, 20, 15)
    // filled covers x 10..19 and y 10..14.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    uint8_t r, g, b;
    kit::Unpack565(color & 0xFFFF, r, g, b);
    int w = x2 - x1, h = y2 - y1;
    if (fill) {
        FillBox(x1, y1, w, h, r, g, b);
    } else if (w > 0 && h > 0) {
        FillBox(x1, y1, w, 1, r, g, b);
        if (h > 1) FillBox(x1, y2 - 1, w, 1, r, g, b);
        if (h > 2) {
            FillBox(x1, y1 + 1, 1, h - 2, r, g, b);
            if (w > 1) FillBox(x2 - 1, y1 + 1, 1, h - 2, r, g, b);
        }
    }
    return 0;
}

// ---- images ----

int LoadGraphicFile(const char* path, int) {
    auto img = LoadImage(path);
    int h = -1;
    if (img) {
        int w = img->w, ht = img->h;
        h = NewGraphic(std::move(img), 0, 0, w, ht);
    }
    Log("LoadGraphicFile", path ? path : "", h, 0, 0, 0, 0, 0, h);
    return h;
}

int LoadGraphicCells(const char* path, int cellCount, int columns, int rows, int cellWidth, int cellHeight,
                     int* handles, int) {
    std::shared_ptr<Image> img;
    // The grid must have a place for every cell; the product is taken in 64 bits so large counts
    // cannot overflow.
    bool shapeOk = cellCount > 0 && columns > 0 && rows > 0 && cellWidth > 0 && cellHeight > 0 &&
                   int64_t(columns) * rows >= cellCount;
    if (shapeOk) img = LoadImage(path);
    // The whole grid must fit inside the picture; otherwise no cells are made.
    if (img && (int64_t(columns) * cellWidth > img->w || int64_t(rows) * cellHeight > img->h)) img.reset();
    int result = img && handles ? 0 : -1;
    if (handles && cellCount > 0) {
        // Every entry is set to -1 first, so the caller's array is filled even when loading fails.
        for (int i = 0; i < cellCount; ++i) handles[i] = -1;
        if (img)
            for (int i = 0; i < cellCount; ++i)
                handles[i] =
                    NewGraphic(img, (i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
    }
    Log("LoadGraphicCells", path ? path : "", handles && cellCount > 0 ? handles[0] : -1, columns, rows, cellCount,
        cellWidth, 0, result);
    return result;
}

int CreateSubGraphic(int x, int y, int width, int height, int sourceGraphic) {
    Graphic* src = FindGraphic(sourceGraphic);
    // Bounds are checked against the source graphic's own window, and the offsets add to its
    // origin, so a sub-graphic of a cell stays inside that cell.
    if (!src || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > src->w || y + height > src->h) return -1;
    return NewGraphic(src->img, src->x0 + x, src->y0 + y, width, height);
}

int GetGraphicSize(int graphic, int* width, int* height) {
    Graphic* gr = FindGraphic(graphic);
    if (!gr) return -1;
    if (width) *width = gr->w;
    if (height) *height = gr->h;
    return 0;
}

int DeleteHandle(int handle) {
    Log("DeleteHandle", "", handle, 0, 0, 0, 0, 0, 0);
    // Any handle with the graphic tag returns 0, even a stale one that FreeGraphic ignores.
    if (kit::HasTag(handle, kit::TAG_GRAPHIC)) {
        FreeGraphic(handle);
        return 0;
    }
    if (kit::HasTag(handle, kit::TAG_SOUND)) return kit::SoundDelete(handle);
    return -1;
}

// ---- what the test controls read ----

namespace kit {
bool CopyGraphicPixels(int graphic, GraphicPixels& out) {
    const Graphic* gr = FindGraphic(graphic);
    if (!gr) return false;
    const Image& img = *gr->img;
    out.w = gr->w;
    out.h = gr->h;
    // Only the graphic's window is copied, row by row out of the shared image. The alpha stays
    // empty when the image is opaque.
    out.rgb565.resize(size_t(gr->w) * size_t(gr->h));
    out.alpha.assign(img.alpha.empty() ? 0 : out.rgb565.size(), 0);
    for (int y = 0; y < gr->h; ++y) {
        const size_t from = size_t(gr->y0 + y) * size_t(img.w) + size_t(gr->x0);
        const size_t to = size_t(y) * size_t(gr->w);
        std::copy_n(img.px.data() + from, gr->w, out.rgb565.data() + to);
        if (!img.alpha.empty()) std::copy_n(img.alpha.data() + from, gr->w, out.alpha.data() + to);
    }
    return true;
}
}  // namespace kit
