#pragma once
// Writes small PNG files for tests (RGBA or RGB).
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testpng {

// A w x h PNG of that bit depth and colour type; row(y, bytes) fills row y.
template <class Row>
inline bool WriteRows(const std::string& path, int w, int h, int bitDepth, int colourType, size_t rowBytes, Row row) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> bytes(rowBytes);
    for (int y = 0; y < h; ++y) {
        row(y, bytes.data());
        png_write_row(png, bytes.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

// pixels: w * h * 4 bytes RGBA; alpha=false writes RGB and drops the alpha bytes.
inline bool Write(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, bool alpha = true) {
    const int channels = alpha ? 4 : 3;
    return WriteRows(path, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, size_t(w) * 4,
                     [&](int y, uint8_t* row) {
                         for (int x = 0; x < w; ++x)
                             for (int c = 0; c < channels; ++c)
                                 row[size_t(x) * size_t(channels) + size_t(c)] =
                                     rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)];
                     });
}

// A solid image of one colour.
inline std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

}  // namespace testpng
