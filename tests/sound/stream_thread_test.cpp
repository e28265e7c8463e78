// A streamed Ogg is read on the kit's streaming thread while the main thread
// keeps opening and closing other files, as a scene load does.
#include "archive/Stream.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "sound_files.h"
#include "tests/support/HeadlessKit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

namespace {

// Channel 0 is a 440 Hz sine at amplitude 0.5 and channel 1 a 660 Hz sine at 0.3. It builds both
// source files and the expected output at time t.
float Tone(int c, double t) { return float((c ? 0.3 : 0.5) * std::sin(2 * 3.14159265358979 * (c ? 660 : 440) * t)); }

TEST(SoundStreamThread, StreamedOggPlaysWhileOtherFilesOpenAndClose) {
    TempFolder dir("plinoa-sound");
    ASSERT_FALSE(dir.Root().empty());
    ASSERT_TRUE(support::StartHeadlessKit());
    const int rate = kit_test::SoundMixRate();
    // 48 kHz, so the voice is resampled as it streams
    std::vector<float> src = sound_files::Make(3.0, 48000, 2, Tone);
    ASSERT_TRUE(sound_files::Write("music.ogg", sound_files::Ogg(src, 48000, 2)));
    ASSERT_TRUE(sound_files::Write("se.wav", sound_files::Wav(sound_files::Make(0.05, 44100, 1, Tone), 44100, 1, 16)));
    ASSERT_TRUE(sound_files::Write("other.bin", std::string(5000, 'x')));

    // The load type is set to 3 only for the music load and reset to 0, so the se.wav loads in the
    // loop do not use it.
    SetSoundLoadType(3);
    int music = LoadSoundFile("music.ogg", 3, -1);
    SetSoundLoadType(0);
    ASSERT_NE(music, -1);
    ASSERT_EQ(PlaySoundHandle(music, 1, 1), 0);
    kit_test::CaptureSound(true);
    const int steps = 250;  // 2.5 s in 10 ms steps
    for (int i = 0; i < steps; ++i) {
        StreamHandle s = StreamOpen("other.bin", 0, 1, 0);
        ASSERT_NE(s, 0);
        char buf[256];
        StreamRead(buf, 1, sizeof buf, s);
        StreamClose(s);
        int se = LoadSoundFile("se.wav", 3, -1);
        ASSERT_NE(se, -1);
        DeleteHandle(se);
        // Waiting for a streaming pass before each clock step keeps the streaming thread in step
        // with the 10 ms of mixing that follows.
        kit_test::WaitSoundStreamPass();
        kit_test::AdvanceClock(10);
    }
    std::vector<float> mix = kit_test::CapturedSound();
    EXPECT_EQ(kit_test::SoundStarvedCount(), 0) << "the streaming thread kept the voice fed";
    // Frames per step are rate/100, taken after multiplying by steps. At 44100, 250*44100/100*2
    // gives 220500 interleaved samples.
    ASSERT_EQ(mix.size(), size_t(steps) * size_t(rate) / 100 * 2);
    double worst = 0;
    for (size_t i = 0; i < mix.size() / 2; ++i)
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, double(std::fabs(mix[i * 2 + size_t(c)] - Tone(c, double(i) / rate))));
    // The small tolerance allows for resampling the 48 kHz source to the mix rate.
    EXPECT_LT(worst, 0.03);
    EXPECT_EQ(IsSoundHandlePlaying(music), 1);
    EXPECT_EQ(DeleteHandle(music), 0);
    support::EndHeadlessKit();
}

}  // namespace
