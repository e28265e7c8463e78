// Unpacking members (PNG and WAV bytes packed by our packer) side by side with
// zlib's inflate of the same bytes and with memcpy; and opening a member of a
// 50 MB archive side by side with opening a loose file.
#include "BenchCompare.h"

#include "archive/ArchiveSettings.h"
#include "archive/Stream.h"
#include "archive/Unpack.h"
#include "tests/support/TempFolder.h"
#include "tools/Packer.h"

#include <png.h>
#include <stdlib.h>
#include <zlib.h>

#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// libpng write callback that appends each chunk to the Bytes vector passed as the io pointer.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// There is nothing to flush, because the output goes to memory.
void PngFlush(png_structp) {}

// A game-like picture: flat panels, gradients, outlines and some dithering.
Bytes MakePng(int w, int h, int seed) {
    Bytes rgba(size_t(w) * h * 4);
    uint32_t r = uint32_t(seed) * 2654435761u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // Panels cover every third cell of a 32 by 24 grid, shifted by the seed; the other
            // pixels get horizontal, vertical and xor gradients.
            bool panel = ((x / 32 + y / 24 + seed) % 3) == 0;
            r = r * 1103515245 + 12345;
            p[0] = uint8_t(panel ? 40 + seed * 20 : x * 255 / w);
            p[1] = uint8_t(panel ? 90 : y * 255 / h);
            // The top bits of the running random value add 0 to 3 to blue.
            p[2] = uint8_t(panel ? 200 : ((x ^ y) & 0x3F) + ((r >> 28) & 3));
            // Grid lines are opaque, and the rest is slightly transparent.
            p[3] = uint8_t(x % 32 == 0 || y % 24 == 0 ? 255 : 230);
        }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Writes one row at a time from the RGBA buffer, at 4 bytes per pixel.
    for (int y = 0; y < h; ++y) png_write_row(png, &rgba[size_t(y) * w * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A sound effect: 16-bit stereo PCM of decaying tones with a little noise.
Bytes MakeWav(double seconds, double tone) {
    const int rate = 44100;
    // The file is 44 header bytes, then 4 bytes per frame for two 16-bit channels.
    size_t frames = size_t(seconds * rate);
    Bytes out(44 + frames * 4);
    memcpy(out.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
    uint8_t fmt[20] = {16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    memcpy(out.data() + 16, fmt, 20);
    memcpy(out.data() + 36, "data", 4);
    // These are the data chunk's size and the RIFF size, which counts the 36 header bytes after
    // its own field plus the data. Both are copied in host byte order.
    uint32_t dataSize = uint32_t(frames * 4), riff = dataSize + 36;
    memcpy(out.data() + 40, &dataSize, 4);
    memcpy(out.data() + 4, &riff, 4);
    uint32_t r = 7;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / rate, env = std::exp(-3.0 * t);
        r = r * 1103515245 + 12345;
        // Two tones, the second just above double the frequency, under an exponential decay, plus
        // a little noise.
        double v = env * (0.6 * std::sin(2 * M_PI * tone * t) + 0.2 * std::sin(2 * M_PI * tone * 2.01 * t)) +
                   0.01 * (double(r >> 16) / 32768.0 - 1.0);
        // The peak is at most 0.81 times 30000, which stays inside the 16-bit range. The same
        // sample goes to both channels.
        int16_t s = int16_t(std::lround(v * 30000));
        memcpy(&out[44 + i * 4], &s, 2);
        memcpy(&out[46 + i * 4], &s, 2);
    }
    return out;
}

// Each test file in three forms, plain, packed by PackLz and deflated by zlib, so every benchmark
// decodes the same content.
struct Member {
    Bytes plain, packed, deflated;
};

std::vector<Member>& Members() {
    // Built once, on the first call, and shared by every benchmark.
    static std::vector<Member> members = [] {
        std::vector<Bytes> set = {MakePng(640, 480, 1), MakePng(640, 480, 2), MakePng(448, 416, 3),
                                  MakePng(286, 260, 4), MakePng(128, 128, 5), MakeWav(1.5, 440),
                                  MakeWav(0.6, 880),    MakeWav(3.0, 220)};
        std::vector<Member> m;
        for (Bytes& b : set) {
            Member x;
            x.plain = b;
            x.packed = PackLz(b.data(), b.size());
            // compressBound gives room for the worst case, and the vector is then trimmed to the
            // size compress2 wrote.
            uLongf n = compressBound(uLong(b.size()));
            x.deflated.resize(n);
            compress2(x.deflated.data(), &n, b.data(), uLong(b.size()), Z_DEFAULT_COMPRESSION);
            x.deflated.resize(n);
            m.push_back(std::move(x));
        }
        return m;
    }();
    return members;
}

size_t TotalPlain() {
    size_t n = 0;
    for (const Member& m : Members()) n += m.plain.size();
    return n;
}

// Each iteration unpacks all members into one output buffer, and 16 MiB exceeds every member's
// plain size.
void BM_Unpack(benchmark::State& state) {
    Bytes out(16 << 20);
    for (auto _ : state)
        for (const Member& m : Members())
            benchmark::DoNotOptimize(UnpackLz(m.packed.data(), m.packed.size(), out.data(), m.plain.size()));
    // All three benchmarks count plain bytes, so their rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations() * TotalPlain()));
}
BENCHMARK(BM_Unpack);

void BM_ZlibInflate(benchmark::State& state) {
    Bytes out(16 << 20);
    for (auto _ : state)
        for (const Member& m : Members()) {
            uLongf n = uLongf(out.size());
            // The decoded size is passed to DoNotOptimize so the call is not dropped.
            uncompress(out.data(), &n, m.deflated.data(), uLong(m.deflated.size()));
            benchmark::DoNotOptimize(n);
        }
    state.SetBytesProcessed(int64_t(state.iterations() * TotalPlain()));
}
BENCHMARK(BM_ZlibInflate);

void BM_Memcpy(benchmark::State& state) {
    Bytes out(16 << 20);
    for (auto _ : state)
        for (const Member& m : Members()) {
            memcpy(out.data(), m.plain.data(), m.plain.size());
            // Makes the copied bytes count as observed so the copy is not removed.
            benchmark::ClobberMemory();
        }
    state.SetBytesProcessed(int64_t(state.iterations() * TotalPlain()));
}
BENCHMARK(BM_Memcpy);

// A scratch game folder with a 50 MB archive and a loose folder.
struct Folder {
    TempFolder dir{"bench-archive"};  // the current folder while the benchmarks run
    Folder() {
        if (dir.Root().empty()) abort();
        PackNode root;
        root.folder = true;
        // A 1 MiB filler of varied bytes, stored fifty times to make about 50 MB.
        std::string filler(1 << 20, '\0');
        for (size_t i = 0; i < filler.size(); ++i) filler[i] = char(i * 2654435761u >> 24);
        for (int i = 0; i < 50; ++i) {
            PackNode f;
            f.name = "Filler" + std::to_string(i) + ".bin";
            f.data = filler;
            root.children.push_back(f);
        }
        PackNode small;
        small.name = "Small.png";
        small.data = std::string(2000, 'p');
        root.children.push_back(small);
        PackOptions o;
        o.store = true;
        o.keyString = "bench";
        // Writes the archive, then a loose copy of the same small file, so both benchmarks open
        // identical contents.
        std::ofstream("MATERIAL.w58", std::ios::binary) << BuildArchive(root, o);
        mkdir("Loose", 0755);
        std::ofstream("Loose/Small.png", std::ios::binary) << small.data;
        // The extension and key are set before InitArchiveTable, and the default table is
        // installed last, so opens go through the routed set unless NoArchive() holds.
        SetArchiveExtension("w58");
        SetArchiveKey("bench");
        InitArchiveTable();
        ChangeStreamFunctions(nullptr);
    }
    // The archive table is released when the static Folder is destroyed at exit.
    ~Folder() { TermArchiveTable(); }
};

// Built on first use by the open benchmarks, not by the unpack ones.
Folder& GameFolder() {
    static Folder f;
    return f;
}

// Each iteration opens and closes one file with useCache 0, blockRead 1 and async 0. A failed open
// ends the run with an error instead of timing failures.
void OpenClose(benchmark::State& state, const char* path) {
    GameFolder();
    for (auto _ : state) {
        StreamHandle s = StreamOpen(path, 0, 1, 0);
        if (!s) {
            state.SkipWithError("open failed");
            break;
        }
        StreamClose(s);
    }
}
// No Material folder is made on disk; the file exists only inside MATERIAL.w58.
void BM_OpenMemberOf50MbArchive(benchmark::State& state) { OpenClose(state, "Material/Small.png"); }
void BM_OpenLooseFile(benchmark::State& state) { OpenClose(state, "Loose/Small.png"); }
BENCHMARK(BM_OpenMemberOf50MbArchive);
BENCHMARK(BM_OpenLooseFile);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Members();  // made before any timing
    benchcompare::Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    // Megabytes per second, from all members' plain bytes over the seconds per iteration:
    // 10,000,000 bytes in 0.005 s gives 2000. A benchmark that did not run gives 0.
    auto mbps = [&](const char* name) {
        auto it = rec.perIteration.find(name);
        return it == rec.perIteration.end() ? 0.0 : double(TotalPlain()) / it->second / 1e6;
    };
    double unpack = mbps("BM_Unpack"), inflate = mbps("BM_ZlibInflate"), copy = mbps("BM_Memcpy");
    size_t packed = 0, deflated = 0;
    for (const Member& m : Members()) {
        packed += m.packed.size();
        deflated += m.deflated.size();
    }
    printf("members: %zu bytes; packed %zu bytes, zlib %zu bytes\n", TotalPlain(), packed, deflated);
    printf("unpack %.0f MB/s, zlib inflate %.0f MB/s, memcpy %.0f MB/s\n", unpack, inflate, copy);
    // The ratios are printed only when both divisors are positive.
    if (inflate > 0 && copy > 0)
        printf("unpack / inflate %.2f (aim: 2 or more), unpack / memcpy %.2f\n", unpack / inflate, unpack / copy);
    // Seconds per open are shown in microseconds; a ratio of 1 or less means a member opens no
    // slower than a loose file.
    auto a = rec.perIteration.find("BM_OpenMemberOf50MbArchive"), b = rec.perIteration.find("BM_OpenLooseFile");
    if (a != rec.perIteration.end() && b != rec.perIteration.end())
        printf("open member %.2f us, open loose file %.2f us, member / loose %.2f (aim: 1 or less)\n", a->second * 1e6,
               b->second * 1e6, a->second / b->second);
    benchmark::Shutdown();
    return 0;
}
