// Sounds that cannot fit in memory, in each load type where the load takes
// memory by the file: an Ogg decoded whole, one kept whole in memory, a WAV
// (always decoded) and a member unpacked whole from the archive. Held to a
// little more address space than it takes, the child's load gives -1 like a
// broken file, and the kit goes on drawing and playing; without the limit the
// same load gives a sound.
#include "archive/ArchiveSettings.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "sound_files.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/LoadLimits.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWav.h"
#include "tools/Packer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kHeadroom = 24 * kMiB;
const char kKey[] = "limits-key";

using sound_files::Make;

// White noise from a fixed generator: what a coder cannot make small.
float Noise(int, double) {
    static uint32_t state = 12345;
    state = state * 1664525u + 1013904223u;
    return float(int32_t(state)) / 4294967296.0f;
}

std::string PackedMaterial(const std::string& name, const std::string& bytes) {
    PackNode file, se, snd, material;
    file.name = name;
    file.data = bytes;
    se.name = "SE";
    snd.name = "Snd";
    se.folder = snd.folder = material.folder = true;
    se.children.push_back(file);
    snd.children.push_back(se);
    material.children.push_back(snd);
    PackOptions o;
    o.keyString = kKey;
    return BuildArchive(material, o);
}

struct LimitCase {
    const char* name;
    const char* path;
    int loadType;
};

TEST(MemoryLimit, ASoundThatCannotFitGivesMinusOneAndTheKitGoesOn) {
    if (!loadlimits::kAddressLimitWorks) GTEST_SKIP() << loadlimits::kNoAddressLimit;
    TempFolder dir("plinoa-limit");
    ASSERT_FALSE(dir.Root().empty());
    // Two minutes of quiet: a small file, 42 MB decoded at the mix rate.
    const std::string quiet = sound_files::Ogg(Make(120, 8000, 1, [](int, double) { return 0.0f; }), 8000, 1, 0.0f);
    ASSERT_LT(quiet.size(), kHeadroom / 8);
    ASSERT_TRUE(sound_files::Write("quiet.ogg", quiet));
    // Five seconds of noise as the links of a chained file larger than the headroom.
    const std::string link = sound_files::Ogg(Make(5, 44100, 2, Noise), 44100, 2, 1.0f);
    std::string chain;
    for (int serial = 1; chain.size() < kHeadroom * 3 / 2; ++serial) chain += sound_files::WithSerial(link, serial);
    ASSERT_TRUE(sound_files::Write("chain.ogg", chain));
    // Six minutes of a saw tooth: 32 MB of file.
    dir.WriteFile("saw.wav", testwav::Bytes(6 * 60 * 44100, 44100, true));
    // Five minutes of quiet: 26 MB unpacked from a member that the archive packs to next to nothing.
    dir.WriteFile("MATERIAL.w58", PackedMaterial("long.wav", testwav::Bytes(5 * 60 * 44100, 44100)));
    ASSERT_TRUE(loadlimits::WriteSmallAssets());

    const LimitCase cases[] = {
        {"an Ogg decoded whole", "quiet.ogg", 0},
        {"an Ogg kept in memory", "chain.ogg", 2},
        {"a WAV", "saw.wav", 0},
        {"a member of the archive unpacked whole", "Material/Snd/SE/long.wav", 3},
    };
    auto start = [] {
        support::PrepareHeadlessKit();
        SetUseArchives(1);
        SetArchiveExtension("w58");
        SetArchiveKey(kKey);
        return StartLibrary() == 0;
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadlimits::ExpectLoadsOnlyWithoutLimit(
            start,
            [&] {
                SetSoundLoadType(c.loadType);
                const int sound = LoadSoundFile(c.path, 3, -1);
                SetSoundLoadType(0);
                return sound != -1;
            },
            kHeadroom);
    }
}

}  // namespace
