// Pictures that cannot fit: a header that claims more pixels than its image
// data can unpack to is refused before its pixels are allocated; a real
// picture that the memory cannot hold gives -1 like a broken file, and the kit
// goes on drawing and playing. A real picture of any size that fits still loads.
#include "archive/ArchiveSettings.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/Child.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/LoadLimits.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPng.h"
#include "tools/Packer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kKey[] = "limits-key";
constexpr size_t kMiB = 1024 * 1024;

// CRC-32 as PNG chunks carry it (the reflected polynomial 0xEDB88320).
uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string Be32(uint32_t v) { return {char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)}; }

std::string Chunk(const std::string& type, const std::string& data) {
    return Be32(uint32_t(data.size())) + type + data + Be32(Crc32(type + data));
}

// 69 bytes: a header of 16384 x 16384 RGBA pixels (1 GiB decoded) and image
// data of one byte, stored in a zlib stream of 12 bytes.
std::string HeaderBomb() {
    const std::string header = Be32(16384) + Be32(16384) + std::string("\x08\x06\x00\x00\x00", 5);
    const std::string zlib("\x78\x01\x01\x01\x00\xfe\xff\x00\x00\x01\x00\x01", 12);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) + Chunk("IEND", "");
}

// A real picture of w x h grey pixels of 1 bit, all black: the most pixels
// that a few bytes of image data can hold.
bool WriteBlackBits(const std::string& path, int w, int h) {
    return testpng::WriteRows(path, w, h, 1, PNG_COLOR_TYPE_GRAY, size_t(w + 7) / 8,
                              [](int, uint8_t*) {});  // the rows stay black
}

// The archive of the game's "Material" folder with one picture in CG/.
std::string ArchiveWith(const std::string& name, const std::string& bytes, bool packed) {
    PackNode file, cg, material;
    file.name = name;
    file.data = bytes;
    cg.name = "CG";
    cg.folder = material.folder = true;
    cg.children.push_back(file);
    material.children.push_back(cg);
    PackOptions o;
    o.keyString = kKey;
    o.store = !packed;
    return BuildArchive(material, o);
}

void StartKitWithArchives() {
    support::PrepareHeadlessKit();
    SetUseArchives(1);
    SetArchiveExtension("w58");
    SetArchiveKey(kKey);
}

using Load = std::function<bool()>;  // true when the load gave a handle

bool LoadsPicture(const char* path) { return LoadGraphicFile(path, 0) != -1; }
bool LoadsCells(const char* path) {
    int handles[4] = {0, 0, 0, 0};
    const int result = LoadGraphicCells(path, 4, 2, 2, 8, 8, handles, 0);
    for (int h : handles)
        if ((h == -1) != (result == -1)) std::fprintf(stderr, "cells half loaded\n");
    return result == 0;
}

// Each way a picture is loaded, with the bomb where that way meets it.
struct BombCase {
    const char* name;
    std::function<void(TempFolder&)> write;
    Load load;
};

TEST(HeaderBomb, IsRefusedBeforeItsPixelsAreAllocated) {
    const std::string bomb = HeaderBomb();
    ASSERT_EQ(bomb.size(), 69u);
    auto small = [](TempFolder& dir) {
        ASSERT_TRUE(testpng::Write(dir.Root() + "/Material/CG/Small.png", 16, 16, testpng::Solid(16, 16, 9, 9, 9)));
    };
    const BombCase cases[] = {
        {"picture", [&](TempFolder& dir) { dir.WriteFile("Material/CG/Bomb.png", bomb); },
         [] { return LoadsPicture("Material/CG/Bomb.png"); }},
        {"cells", [&](TempFolder& dir) { dir.WriteFile("Material/CG/Bomb.png", bomb); },
         [] { return LoadsCells("Material/CG/Bomb.png"); }},
        {"alpha companion",
         [&](TempFolder& dir) {
             dir.MakeDir("Material/CG");
             small(dir);
             dir.WriteFile("Material/CG/Small_a.png", bomb);
         },
         [] { return LoadsPicture("Material/CG/Small.png"); }},
        {"stored in the archive",
         [&](TempFolder& dir) { dir.WriteFile("MATERIAL.w58", ArchiveWith("Bomb.png", bomb, false)); },
         [] { return LoadsPicture("Material/CG/Bomb.png"); }},
        // (the zeros after its end, which a reader ignores, make it worth packing)
        {"packed in the archive",
         [&](TempFolder& dir) {
             dir.WriteFile("MATERIAL.w58", ArchiveWith("Bomb.png", bomb + std::string(4096, '\0'), true));
         },
         [] { return LoadsCells("Material/CG/Bomb.png"); }},
    };
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir("plinoa-bomb");
        ASSERT_FALSE(dir.Root().empty());
        c.write(dir);
        const child::Result r = child::Run([&] {
            StartKitWithArchives();
            if (StartLibrary() != 0) return 10;
            bool loaded = true;
            const size_t growth = loadlimits::PeakGrowth([&] { loaded = c.load(); });
            std::fprintf(stderr, "grew by %zu MiB\n", growth / kMiB);
            if (loaded) return 11;
            return growth < 16 * kMiB ? 0 : 12;
        });
        EXPECT_EQ(r.code, 0) << r.errors;
    }
}

// The best deflate can do on a picture of one colour (about 1029 to 1) is
// still within what image data can unpack to.
TEST(HeaderBomb, TheMostCompressedRealPictureLoads) {
    TempFolder dir("plinoa-bomb");
    ASSERT_FALSE(dir.Root().empty());
    const int w = 4096, h = 4096;
    ASSERT_TRUE(testpng::Write(dir.Root() + "/black.png", w, h, testpng::Solid(w, h, 0, 0, 0, 0)));
    const std::string file = dir.ReadFile("black.png");
    ASSERT_GT(uint64_t(h) * (1 + 4 * w), 1020 * uint64_t(file.size())) << "not compressed near the limit";
    ASSERT_TRUE(support::StartHeadlessKit());
    const int handle = LoadGraphicFile("black.png", 0);
    int gw = 0, gh = 0;
    EXPECT_EQ(GetGraphicSize(handle, &gw, &gh), 0);
    EXPECT_EQ(gw, w);
    EXPECT_EQ(gh, h);
    support::EndHeadlessKit();
}

// 16384 x 16384 pixels of 1 bit: 32 KiB of file, 1.5 GiB in memory as the
// kit holds it. Without a limit it loads; held to 64 MiB more than the
// process takes, it gives -1 and the kit goes on.
TEST(MemoryLimit, APictureThatCannotFitGivesMinusOneAndTheKitGoesOn) {
    if (!loadlimits::kAddressLimitWorks) GTEST_SKIP() << loadlimits::kNoAddressLimit;
    TempFolder dir("plinoa-limit");
    ASSERT_FALSE(dir.Root().empty());
    ASSERT_TRUE(WriteBlackBits(dir.Root() + "/huge.png", 16384, 16384));
    ASSERT_TRUE(loadlimits::WriteSmallAssets());
    const struct {
        const char* name;
        Load load;
    } cases[] = {
        {"picture", [] { return LoadsPicture("huge.png"); }},
        {"cells", [] { return LoadsCells("huge.png"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadlimits::ExpectLoadsOnlyWithoutLimit(support::StartHeadlessKit, c.load, 64 * kMiB);
    }
}

}  // namespace
