/*
 * Writes the generator's canvases and sample buffers to disk: pictures as 8-bit RGB PNG through
 * libpng plus a grey alpha companion, WAV as 16-bit mono PCM assembled byte by byte in memory, and
 * Ogg Vorbis through libvorbis and libogg. Each writer opens its file through a unique_ptr whose
 * deleter closes it when the function returns. A writer reports success only when its writes and
 * the final flush succeeded.
 */
#include "tools/genassets/Encode.h"

#include <png.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace genassets {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A failed fopen gives an empty pointer, which every caller tests before use.
File Open(const std::string& path) { return File(std::fopen(path.c_str(), "wb"), &std::fclose); }

// channels 3: RGB rows from the canvas colours; 1: grey rows from its alpha.
bool WritePng(const std::string& path, const Canvas& c, int channels) {
    File f = Open(path);
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One scanline: width times channels bytes, so a 64-pixel-wide RGB canvas needs 192 bytes.
    std::vector<png_byte> row(size_t(c.Width()) * channels);
    volatile bool ok = false;  // survives the error jump
    // setjmp returns 0 on entry; a libpng error jumps back here with a nonzero value, skipping the
    // block so ok stays false while the cleanup below still runs.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f.get());
        png_set_IHDR(png, info, c.Width(), c.Height(), 8, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < c.Height(); ++y) {
            for (int x = 0; x < c.Width(); ++x) {
                if (channels == 1) {
                    row[size_t(x)] = c.AlphaAt(x, y);
                } else {
                    Rgb p = c.At(x, y);
                    row[size_t(x) * 3] = p.r;
                    row[size_t(x) * 3 + 1] = p.g;
                    row[size_t(x) * 3 + 2] = p.b;
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    // Only the structs that were actually created are handed over for destruction.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Flushing pushes the stdio buffer out now, so a failed disk write shows up in the result.
    return ok && std::fflush(f.get()) == 0;
}

// Clamps, then scales and rounds: 1.0 gives 32767, -1.0 gives -32767, 0.5 gives 16384.
int16_t Pcm(float s) { return int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); }

// Little-endian as RIFF requires: 0x1234 is written as 0x34, then 0x12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Low half first: kSampleRate 22050 (0x5622) becomes 22 56 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A page is its header followed by its body; a short write of either returns false.
bool WritePage(FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

}  // namespace

// "a/b.png" gives "a/b_a.png", "noext" gives "noext_a", and "dir.v/file" gives "dir.v/file_a"
// because that dot lies before the last '/'.
std::string CompanionName(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t sep = path.find_last_of('/');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + "_a";
    return path.substr(0, dot) + "_a" + path.substr(dot);
}

bool WritePicture(const std::string& path, const Canvas& canvas) {
    if (!WritePng(path, canvas, 3)) return false;
    // The grey companion stores each pixel's alpha as its level.
    return !canvas.HasAlpha() || WritePng(CompanionName(path), canvas, 1);
}

bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    for (char ch : std::string("RIFF")) out.push_back(uint8_t(ch));
    // Counts everything after this field: "WAVE" (4), the fmt chunk with its header (24) and the
    // data header (8), giving 36 plus the samples.
    Put32(out, 36 + dataBytes);
    for (char ch : std::string("WAVEfmt ")) out.push_back(uint8_t(ch));
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kSampleRate);
    // Byte rate is the sample rate times 2 bytes per mono frame, 44100.
    Put32(out, kSampleRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    for (char ch : std::string("data")) out.push_back(uint8_t(ch));
    Put32(out, dataBytes);
    // The uint16 cast keeps the two's-complement bits, so negative samples come out correctly.
    for (float s : samples) Put16(out, uint16_t(Pcm(s)));
    File f = Open(path);
    return f && std::fwrite(out.data(), 1, out.size(), f.get()) == out.size() && std::fflush(f.get()) == 0;
}

bool WriteOgg(const std::string& path, const std::vector<float>& samples, int serial) {
    File f = Open(path);
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, 0.2f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);  // a fixed serial keeps the file the same on every run

    bool ok = true;
    ogg_packet header, comments, codebooks;
    // The three header packets are flushed onto their own pages before any audio, so audio starts
    // on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) ok = ok && WritePage(f.get(), page);

    const size_t kChunk = 1024;
    for (size_t pos = 0;; pos += kChunk) {
        // Feeds 1024 samples per pass; once pos passes the end, n is 0, and that pass signals end
        // of stream and drains the last blocks.
        size_t n = pos < samples.size() ? std::min(kChunk, samples.size() - pos) : 0;
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            std::copy(samples.begin() + long(pos), samples.begin() + long(pos + n), buf[0]);
            vorbis_analysis_wrote(&vd, int(n));
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) ok = ok && WritePage(f.get(), page);
            }
        }
        // Stopping only after the end-of-stream pass ensures the final blocks were encoded and
        // paged out.
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page)) ok = ok && WritePage(f.get(), page);

    // Tears down the encoder state in reverse order of its setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok && std::fflush(f.get()) == 0;
}

}  // namespace genassets
