#pragma once
// Loads that cannot fit, each tried in a child process (Child.h) that starts
// the headless kit itself (a forked copy of a running kit would hold its
// threads' locks without the threads): the child's address space held to what
// it takes and a little more, the peak of its resident memory over a load, and
// whether the kit still draws and plays afterwards. Link libpng.
#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_test.h"
#include "kit/leakcheck.h"
#include "tests/support/Child.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPng.h"
#include "tests/support/TestWav.h"

namespace loadlimits {

// AddressSanitizer reserves terabytes of address space for its shadow at the
// start, so a limit on the address space would refuse everything or nothing.
#if defined(KIT_ADDRESS_SANITIZER)
constexpr bool kAddressLimitWorks = false;
#else
constexpr bool kAddressLimitWorks = true;
#endif
constexpr const char* kNoAddressLimit = "an address-space limit cannot work under AddressSanitizer";

// A field of /proc/self/status in bytes ("VmSize", "VmRSS", "VmHWM"); 0 when missing.
inline size_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return size_t(std::strtoull(line.c_str() + key.size(), nullptr, 10)) * 1024;
    return 0;
}

// The address space held to what the process takes now and `headroom` bytes
// more. What the allocator holds free for reuse (a test's files made before
// the fork) counts as part of the headroom.
inline bool HoldAddressSpace(size_t headroom) {
    malloc_trim(0);
    const size_t mapped = StatusBytes("VmSize"), free = mallinfo2().fordblks;
    if (mapped == 0 || free >= mapped) return false;
    const rlimit limit{rlim_t(mapped - free + headroom), rlim_t(mapped - free + headroom)};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// How far the resident memory rose above what it was while work ran: its peak,
// counted afresh from now on.
inline size_t PeakGrowth(const std::function<void()>& work) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak back to what is resident now
    const size_t before = StatusBytes("VmRSS");
    work();
    const size_t peak = StatusBytes("VmHWM");
    return peak > before ? peak - before : 0;
}

// A small red picture and a short sound in the current folder, for StillDrawsAndPlays.
inline bool WriteSmallAssets() {
    return testpng::Write("red.png", 4, 4, testpng::Solid(4, 4, 255, 0, 0)) &&
           TempFolder::Write("beep.wav", testwav::Bytes(2205, 22050, true));
}

// With the kit started: the red picture loads and draws at the top left of the
// screen, the sound loads, plays and is heard. 0, or a step that failed.
inline int StillDrawsAndPlays() {
    const int image = LoadGraphicFile("red.png", 0);
    if (image == -1) return 40;
    ClearDrawTarget();
    if (DrawGraphic(0, 0, image, 1) != 0 || kit_test::Pixel(0, 0) != 0xF800) return 41;
    SetSoundLoadType(0);
    const int beep = LoadSoundFile("beep.wav", 3, -1);
    if (beep == -1) return 42;
    kit_test::CaptureSound(true);
    if (PlaySoundHandle(beep, 1, 1) != 0 || IsSoundHandlePlaying(beep) != 1) return 43;
    kit_test::AdvanceClock(20);
    const std::vector<float> mix = kit_test::CapturedSound();
    kit_test::CaptureSound(false);
    for (float f : mix)
        if (std::fabs(f) > 0.01f) return 0;
    return 44;
}

// The load, true when it gave a handle, in two children that start the kit
// with start (true when it started), with WriteSmallAssets' files in the
// current folder: without a limit it loads; held to headroom more than the
// child takes, it gives -1 and the kit goes on drawing and playing.
inline void ExpectLoadsOnlyWithoutLimit(const std::function<bool()>& start, const std::function<bool()>& load,
                                        size_t headroom) {
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "unlimited");
        const child::Result r = child::Run(
            [&] {
                if (!start()) return 10;
                if (limited && !HoldAddressSpace(headroom)) return 11;
                if (load() == limited) return 12;
                return StillDrawsAndPlays();
            },
            false, 120);
        EXPECT_EQ(r.code, 0) << r.errors;
    }
}

}  // namespace loadlimits
