// Sound operations of the kit against the null output, read back from the mix.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "sound_files.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using sound_files::Make;

constexpr double kPi = 3.14159265358979323846;

// Left 440 Hz, right 660 Hz, so a swapped or lost channel shows.
float Tone(int c, double t) {
    return c == 0 ? 0.5f * float(std::sin(2 * kPi * 440 * t)) : 0.3f * float(std::sin(2 * kPi * 660 * t));
}
// A tone that grows louder through the second, so where a loop resumes shows.
float Ramp(int, double t) { return float((0.1 + 0.8 * t) * std::sin(2 * kPi * 441 * t)); }

class SoundTest : public support::HeadlessKitTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Root().empty());
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        rate_ = kit_test::SoundMixRate();
    }

    // Loads bytes written to a file of that name with the given load type.
    int Load(const std::string& name, const std::string& bytes, int loadType) {
        EXPECT_TRUE(sound_files::Write(name, bytes));
        SetSoundLoadType(loadType);
        int h = LoadSoundFile(name.c_str(), 3, -1);
        SetSoundLoadType(0);
        return h;
    }
    // The mix of the next ms milliseconds.
    std::vector<float> Run(int ms) {
        kit_test::CaptureSound(true);
        kit_test::AdvanceClock(ms);
        std::vector<float> out = kit_test::CapturedSound();
        kit_test::CaptureSound(false);
        return out;
    }
    // The same, in steps that let the streaming thread refill its voices in between.
    std::vector<float> RunStreamed(int ms) {
        std::vector<float> out;
        for (int done = 0; done < ms; done += 100) {
            kit_test::WaitSoundStreamPass();
            std::vector<float> part = Run(std::min(100, ms - done));
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    // Largest difference between mixed frames [from, to) and fn at source time offset + i/rate.
    double MaxError(const std::vector<float>& mix, size_t from, size_t to, int channels, double offset,
                    float (*fn)(int, double)) {
        double worst = 0;
        for (size_t i = from; i < to && i * 2 + 1 < mix.size(); ++i)
            for (int c = 0; c < 2; ++c) {
                double want = fn(channels == 1 ? 0 : c, offset + double(i) / rate_);
                worst = std::max(worst, std::fabs(mix[i * 2 + size_t(c)] - want));
            }
        return worst;
    }

    TempFolder dir_{"plinoa-sound"};
    int rate_ = 0;
};

struct DecodeCase {
    const char* name;
    bool ogg;
    int rate, channels, bits, loadType;
    double tolerance;
};

TEST_F(SoundTest, PlayedSamplesEqualTheSource) {
    const DecodeCase cases[] = {
        {"wav16 mono", false, 44100, 1, 16, 0, 1e-4},
        {"wav16 stereo", false, 44100, 2, 16, 0, 1e-4},
        {"wav8 stereo", false, 44100, 2, 8, 0, 1.0 / 100},
        {"wav16 22050 Hz", false, 22050, 1, 16, 0, 0.02},
        {"wav16 streamed type", false, 44100, 2, 16, 3, 1e-4},
        {"ogg decoded", true, 44100, 2, 0, 0, 0.03},
        {"ogg compressed", true, 44100, 2, 0, 2, 0.03},
        {"ogg streamed", true, 44100, 2, 0, 3, 0.03},
        {"ogg mono 32000 Hz streamed", true, 32000, 1, 0, 3, 0.04},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> src = Make(0.5, c.rate, c.channels, Tone);
        std::string bytes =
            c.ogg ? sound_files::Ogg(src, c.rate, c.channels) : sound_files::Wav(src, c.rate, c.channels, c.bits);
        int h = Load(std::string(c.name) + (c.ogg ? ".ogg" : ".wav"), bytes, c.loadType);
        ASSERT_NE(h, -1);
        ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
        std::vector<float> mix = Run(600);
        ASSERT_EQ(mix.size(), size_t(rate_) * 6 / 10 * 2);
        // the resampler may soften the very first and last frames
        size_t edge = c.rate == rate_ ? 0 : 64;
        EXPECT_LT(MaxError(mix, edge, size_t(rate_) / 2 - edge, c.channels, 0, Tone), c.tolerance);
        EXPECT_LT(
            MaxError(mix, size_t(rate_) / 2 + edge, mix.size() / 2, c.channels, 1e9, [](int, double) { return 0.0f; }),
            1e-6)
            << "silence after the end";
        EXPECT_EQ(IsSoundHandlePlaying(h), 0);
        DeleteHandle(h);
    }
}

// What a play should sound like: stretches of the source's timeline (seconds)
// played one after the other, compared with the mix frame by frame.
struct Span {
    double from, to;
};
struct Comparison {
    double maxError = 0;
    double rmsError[2] = {0, 0};  // of the difference, relative to the source's level
    double levelDb[2] = {0, 0};   // the mix's level against the source's
    size_t frames = 0;            // mix frames the spans take
};
// Frames within `edge` of a span's ends or of a source time in `cuts` are left
// out: the resampler softens every jump in the signal.
Comparison Compare(const std::vector<float>& mix, int rate, const std::vector<Span>& spans,
                   const std::function<float(int, double)>& source, const std::vector<double>& cuts, size_t edge) {
    Comparison r;
    double err[2] = {0, 0}, want[2] = {0, 0}, got[2] = {0, 0};
    for (const Span& sp : spans) {
        const size_t n = size_t(std::lround((sp.to - sp.from) * rate));
        for (size_t k = 0; k < n; ++k) {
            const size_t at = r.frames + k;
            const double t = sp.from + double(k) / rate;
            bool skip = k < edge || k + edge >= n || at * 2 + 1 >= mix.size();
            for (double c : cuts) skip = skip || std::fabs(t - c) * rate < double(edge);
            if (skip) continue;
            for (int c = 0; c < 2; ++c) {
                const double w = source(c, t), m = mix[at * 2 + size_t(c)];
                r.maxError = std::max(r.maxError, std::fabs(m - w));
                err[c] += (m - w) * (m - w);
                want[c] += w * w;
                got[c] += m * m;
            }
        }
        r.frames += n;
    }
    for (int c = 0; c < 2; ++c) {
        r.rmsError[c] = want[c] > 0 ? std::sqrt(err[c] / want[c]) : 1e9;
        r.levelDb[c] = want[c] > 0 && got[c] > 0 ? 10 * std::log10(got[c] / want[c]) : -1e9;
    }
    return r;
}
double Loudest(const std::vector<float>& mix, size_t fromFrame) {
    double peak = 0;
    for (size_t i = fromFrame * 2; i < mix.size(); ++i) peak = std::max(peak, double(std::fabs(mix[i])));
    return peak;
}

// WAV files of every common kind, written by sox from one 16-bit source: each
// plays as long as the source and at its level, whatever the load type.
TEST_F(SoundTest, EveryKindOfWavPlaysItsLengthAndLevel) {
    ASSERT_TRUE(sound_files::Sox({"--version"})) << "sox makes the files of this test";
    struct Kind {
        const char* name;
        std::vector<std::string> sox;  // sox's options for the file; none: the source cut short
        int rate, channels;            // of the source, which lasts 0.5 s
        double plays;                  // seconds
        double rmsError;               // what the coding itself loses
        int keepBlocks = 0;            // the file ends after this many of its blocks
    } const kinds[] = {
        {"8-bit PCM", {"-b", "8", "-e", "unsigned-integer"}, 44100, 2, 0.5, 0.015},
        {"16-bit PCM", {"-b", "16", "-e", "signed-integer"}, 44100, 2, 0.5, 0.002},
        {"24-bit PCM", {"-b", "24", "-e", "signed-integer"}, 44100, 2, 0.5, 0.002},
        {"32-bit PCM", {"-b", "32", "-e", "signed-integer"}, 44100, 2, 0.5, 0.002},
        {"32-bit float", {"-b", "32", "-e", "floating-point"}, 44100, 2, 0.5, 0.002},
        {"IMA ADPCM", {"-e", "ima-adpcm"}, 44100, 2, 0.5, 0.12},
        {"MS ADPCM", {"-e", "ms-adpcm"}, 44100, 2, 0.5, 0.02},
        {"u-law at 8 kHz", {"-e", "u-law"}, 8000, 1, 0.5, 0.04},
        {"A-law at 22.05 kHz", {"-e", "a-law"}, 22050, 2, 0.5, 0.04},
        // the same sound on every speaker comes out at its own level
        {"6 channels at 48 kHz", {"-b", "16", "-c", "6"}, 48000, 1, 0.5, 0.03},
        // the data chunk claims 0.5 s; the file ends in the middle of a frame
        {"cut-off data chunk", {}, 44100, 2, 0.3, 0.002},
        // plays the blocks it holds, as the format says how many frames each has
        {"cut-off IMA ADPCM", {"-e", "ima-adpcm"}, 44100, 2, 0, 0.12, 30},
    };
    for (const Kind& k : kinds) {
        const auto source = [&](int c, double t) { return Tone(k.channels == 1 ? 0 : c, t); };
        const std::string own = sound_files::Wav(Make(0.5, k.rate, k.channels, Tone), k.rate, k.channels, 16);
        std::string bytes;
        if (k.sox.empty()) {
            bytes = own.substr(0, 44 + size_t(k.plays * k.rate) * size_t(k.channels) * 2 + 3);
        } else {
            ASSERT_TRUE(sound_files::Write("source.wav", own));
            std::vector<std::string> args{"-D", "source.wav"};
            args.insert(args.end(), k.sox.begin(), k.sox.end());
            args.push_back("kind.wav");
            ASSERT_TRUE(sound_files::Sox(args)) << k.name;
            bytes = sound_files::Read("kind.wav");
        }
        double plays = k.plays;
        if (k.keepBlocks) {
            auto le16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
            const size_t blockBytes = le16(32), blockFrames = le16(38);  // in its fmt chunk
            const size_t data = bytes.find("data");
            ASSERT_NE(data, std::string::npos);
            bytes.resize(data + 8 + blockBytes * size_t(k.keepBlocks));
            plays = double(blockFrames) * k.keepBlocks / k.rate;
        }
        const size_t edge = k.rate == rate_ ? 0 : 64;
        const int ms = int(plays * 1000);
        for (int loadType : {0, 2, 3}) {
            SCOPED_TRACE(std::string(k.name) + ", load type " + std::to_string(loadType));
            int h = Load("effect.wav", bytes, loadType);
            ASSERT_NE(h, -1);
            ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
            // decoded in memory whatever the load type: no streaming to wait for
            std::vector<float> mix = Run(ms - 5);
            EXPECT_EQ(IsSoundHandlePlaying(h), 1) << "5 ms before the end";
            std::vector<float> rest = Run(105);
            mix.insert(mix.end(), rest.begin(), rest.end());
            EXPECT_EQ(IsSoundHandlePlaying(h), 0) << "5 ms after the end";
            const Comparison cmp = Compare(mix, rate_, {{0, plays}}, source, {}, edge);
            for (int c = 0; c < 2; ++c) {
                EXPECT_LT(cmp.rmsError[c], k.rmsError) << "channel " << c;
                EXPECT_NEAR(cmp.levelDb[c], 0, 0.3) << "channel " << c;
            }
            EXPECT_LT(Loudest(mix, cmp.frames + edge), 1e-6) << "silence after the end";
            DeleteHandle(h);
        }
    }
    // what SDL's loader refuses stays silent
    ASSERT_TRUE(sound_files::Sox({"-D", "source.wav", "-b", "64", "-e", "floating-point", "double.wav"}));
    for (int loadType : {0, 2, 3}) EXPECT_EQ(Load("double.wav", sound_files::Read("double.wav"), loadType), -1);
}

// The game has no environment settings: SDL's own variables for WAV files
// change nothing in what an effect plays.
TEST_F(SoundTest, WavLoadingIgnoresTheEnvironment) {
    const std::vector<float> src = Make(0.5, 44100, 2, Tone);
    const std::string cut = sound_files::Wav(src, 44100, 2, 16).substr(0, 44 + 4 * 4410 + 1);  // 0.1 s kept
    const char* names[] = {"SDL_WAVE_TRUNCATION", "SDL_WAVE_FACT_CHUNK", "SDL_WAVE_RIFF_CHUNK_SIZE"};
    const char* strict[] = {"verystrict", "strict", "force"};
    for (int i = 0; i < 3; ++i) setenv(names[i], strict[i], 1);
    const int h = Load("cut.wav", cut, 0);
    for (const char* n : names) unsetenv(n);
    ASSERT_NE(h, -1) << "a cut-off file still plays what it holds";
    ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
    kit_test::AdvanceClock(95);
    EXPECT_EQ(IsSoundHandlePlaying(h), 1);
    kit_test::AdvanceClock(10);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
}

// Tones whose level changes through the link and whose pitch is no whole
// number of periods in 0.1 s, so that a link or a loop that starts in the
// wrong place shows.
float Rising(int c, double t) { return float((c ? 0.6 : 1.0) * (0.2 + t) * std::sin(2 * kPi * (c ? 661 : 443) * t)); }
float Falling(int, double t) { return float((0.5 - t) * std::sin(2 * kPi * 553 * t)); }

// Links of one Ogg file with rates and channel counts of their own: each keeps
// its pitch and length, in every load type, played once and looped.
TEST_F(SoundTest, ChainedOggPlaysEveryLinkAtItsOwnRate) {
    struct Link {
        int rate, channels;
        double seconds;
        float (*fn)(int, double);
    };
    struct Chain {
        const char* name;
        std::vector<Link> links;
    } const chains[] = {
        {"stereo 44.1 kHz, then stereo 22.05 kHz", {{44100, 2, 0.3, Rising}, {22050, 2, 0.2, Falling}}},
        {"mono 22.05 kHz, then stereo 48 kHz", {{22050, 1, 0.3, Falling}, {48000, 2, 0.2, Rising}}},
        {"stereo 32 kHz, then mono 32 kHz", {{32000, 2, 0.3, Rising}, {32000, 1, 0.2, Falling}}},
    };
    for (const Chain& ch : chains) {
        std::string bytes;
        std::vector<double> starts;  // of each link, in seconds
        double total = 0;
        int serial = 1;
        for (const Link& l : ch.links) {
            bytes += sound_files::Ogg(Make(l.seconds, l.rate, l.channels, l.fn), l.rate, l.channels, 0.8f, serial++);
            starts.push_back(total);
            total += l.seconds;
        }
        const auto source = [&](int c, double t) {
            size_t i = starts.size() - 1;
            while (i > 0 && t < starts[i]) --i;
            const Link& l = ch.links[i];
            return l.fn(l.channels == 1 ? 0 : c, t - starts[i]);
        };
        const std::vector<double> joins(starts.begin() + 1, starts.end());
        const int totalMs = int(std::lround(total * 1000));
        for (int loadType : {0, 2, 3}) {
            SCOPED_TRACE(std::string(ch.name) + ", load type " + std::to_string(loadType));
            // decoded in memory there is nothing to wait for
            const auto play = [&](int ms) { return loadType == 0 ? Run(ms) : RunStreamed(ms); };
            int h = Load("chain.ogg", bytes, loadType);
            ASSERT_NE(h, -1);
            ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
            std::vector<float> mix = play(totalMs - 5);
            EXPECT_EQ(IsSoundHandlePlaying(h), 1) << "5 ms before the end";
            std::vector<float> rest = play(105);
            mix.insert(mix.end(), rest.begin(), rest.end());
            EXPECT_EQ(IsSoundHandlePlaying(h), 0) << "5 ms after the end";
            Comparison once = Compare(mix, rate_, {{0, total}}, source, joins, 128);
            EXPECT_LT(once.maxError, 0.04) << "played once";
            EXPECT_LT(Loudest(mix, once.frames + 128), 1e-6) << "silence after the end";

            // loop starts: none, inside the first link, inside the second
            for (int loopMs : {-1, 100, int(std::lround(starts[1] * 1000)) + 100}) {
                SCOPED_TRACE(loopMs);
                const double from = loopMs < 0 ? 0 : loopMs / 1000.0;
                ASSERT_EQ(SetSoundHandleLoopStart(loopMs, h), 0);
                ASSERT_EQ(PlaySoundHandle(h, 3, 1), 0);
                mix = play(int(std::lround((total + 2 * (total - from)) * 1000)));
                Comparison looped = Compare(mix, rate_, {{0, total}, {from, total}, {from, total}}, source, joins, 128);
                EXPECT_LT(looped.maxError, 0.04);
                EXPECT_EQ(IsSoundHandlePlaying(h), 1);
                StopSoundHandle(h);
            }
            DeleteHandle(h);
        }
    }
}

TEST_F(SoundTest, LoopResumesAtTheLoopStart) {
    struct Case {
        const char* name;
        bool ogg;
        int loadType, loopMs;
        double resumeAt, tolerance;
    } const cases[] = {
        // clang-format off
        {"wav", false, 0, 500, 0.5, 1e-4},
        {"wav no loop start", false, 0, -1, 0.0, 1e-4},
        {"ogg decoded", true, 0, 500, 0.5, 0.03},
        {"ogg compressed", true, 2, 500, 0.5, 0.03},
        {"ogg streamed", true, 3, 500, 0.5, 0.03},
        {"ogg streamed no loop start", true, 3, -1, 0.0, 0.03},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> src = Make(1.0, 44100, 1, Ramp);
        std::string bytes = c.ogg ? sound_files::Ogg(src, 44100, 1) : sound_files::Wav(src, 44100, 1, 16);
        int h = Load(std::string("loop-") + c.name, bytes, c.loadType);
        ASSERT_NE(h, -1);
        ASSERT_EQ(SetSoundHandleLoopStart(c.loopMs, h), 0);
        ASSERT_EQ(PlaySoundHandle(h, 3, 1), 0);
        std::vector<float> mix = Run(2500);
        const size_t second = size_t(rate_);
        EXPECT_LT(MaxError(mix, 0, second, 1, 0, Ramp), c.tolerance) << "first pass";
        // each later pass plays from the loop start to the end of the file
        const size_t pass = size_t((1.0 - c.resumeAt) * rate_);
        EXPECT_LT(MaxError(mix, second, second + pass, 1, c.resumeAt - 1.0, Ramp), c.tolerance) << "second pass";
        EXPECT_LT(MaxError(mix, second + pass, second + 2 * pass < mix.size() / 2 ? second + 2 * pass : mix.size() / 2,
                           1, c.resumeAt - 1.0 - double(pass) / rate_, Ramp),
                  c.tolerance)
            << "third pass";
        EXPECT_EQ(IsSoundHandlePlaying(h), 1);
        DeleteHandle(h);
    }
}

TEST_F(SoundTest, FourthPlayRestartsTheOldestBuffer) {
    // 442.5 Hz turns a quarter period every 100 ms, so plays started 100 ms
    // apart sum differently for every choice of the buffer that restarts.
    auto tone = [](int, double t) { return 0.3f * float(std::sin(2 * kPi * 442.5 * t)); };
    // Largest difference over the mixed frames from the sum of plays at these source times.
    auto error = [&](const std::vector<float>& mix, std::vector<double> starts) {
        double worst = 0;
        for (size_t i = 0; i * 2 < mix.size(); ++i) {
            double want = 0;
            for (double s : starts) want += tone(0, s + double(i) / rate_);
            worst = std::max(worst, std::fabs(mix[i * 2] - want));
        }
        return worst;
    };
    for (int loadType : {0, 3}) {
        SCOPED_TRACE(loadType);
        std::vector<float> src = Make(1.0, 44100, 1, tone);
        int h = Load(loadType ? "four.ogg" : "four.wav",
                     loadType ? sound_files::Ogg(src, 44100, 1) : sound_files::Wav(src, 44100, 1, 16), loadType);
        ASSERT_NE(h, -1);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
            kit_test::AdvanceClock(100);
        }
        EXPECT_EQ(kit_test::SoundBufferPositionsMs(h), (std::vector<int>{300, 200, 100}));
        ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
        EXPECT_EQ(kit_test::SoundBufferPositionsMs(h), (std::vector<int>{0, 200, 100}));
        kit_test::WaitSoundStreamPass();
        const std::vector<float> mix = Run(20);
        ASSERT_EQ(mix.size(), size_t(rate_) / 50 * 2);
        const double tolerance = loadType ? 0.06 : 1e-3;
        EXPECT_LT(error(mix, {0.0, 0.2, 0.1}), tolerance) << "the oldest play restarted";
        const struct {
            const char* what;
            std::vector<double> starts;
        } wrong[] = {
            {"the newest restarted", {0.3, 0.2, 0.0}},
            {"the middle one restarted", {0.3, 0.0, 0.1}},
            {"a fourth voice", {0.3, 0.2, 0.1, 0.0}},
            {"the play ignored", {0.3, 0.2, 0.1}},
        };
        for (const auto& w : wrong) EXPECT_GT(error(mix, w.starts), 4 * tolerance) << w.what;
        DeleteHandle(h);
    }
}

TEST_F(SoundTest, PanAttenuatesTheFarChannel) {
    struct Case {
        int pan;
        float left, right;
    } const cases[] = {
        {-10000, 1.0f, 0.0f}, {10000, 0.0f, 1.0f}, {0, 1.0f, 1.0f},
        {-2000, 1.0f, 0.1f},  {4000, 0.01f, 1.0f}, {-30000, 1.0f, 0.0f},
    };
    std::vector<float> dc = Make(0.2, 44100, 1, [](int, double) { return 0.5f; });
    int h = Load("dc.wav", sound_files::Wav(dc, 44100, 1, 16), 0);
    ASSERT_NE(h, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        ASSERT_EQ(SetSoundHandlePan(c.pan, h), 0);
        ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
        std::vector<float> mix = Run(100);
        EXPECT_NEAR(mix[200], 0.5f * c.left, 1e-4);
        EXPECT_NEAR(mix[201], 0.5f * c.right, 1e-4);
        StopSoundHandle(h);
    }
}

TEST_F(SoundTest, MixIsClippedOnceAtTheEnd) {
    std::vector<float> dc = Make(0.2, 44100, 1, [](int, double) { return 0.6f; });
    int loud = Load("loud.wav", sound_files::Wav(dc, 44100, 1, 16), 0);
    std::vector<float> neg = Make(0.2, 44100, 1, [](int, double) { return -0.5f; });
    int quiet = Load("neg.wav", sound_files::Wav(neg, 44100, 1, 16), 0);
    PlaySoundHandle(loud, 1, 1);
    PlaySoundHandle(loud, 1, 1);
    std::vector<float> mix = Run(10);
    EXPECT_FLOAT_EQ(mix[10], 1.0f);  // 1.2 clipped
    PlaySoundHandle(quiet, 1, 1);
    mix = Run(10);
    EXPECT_NEAR(mix[10], 0.7f, 1e-3);  // 0.6 + 0.6 - 0.5: summed before clipping
}

TEST_F(SoundTest, PlayingStateFollowsThePlay) {
    std::vector<float> src = Make(0.1, 44100, 1, Tone);
    int h = Load("short.wav", sound_files::Wav(src, 44100, 1, 16), 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
    PlaySoundHandle(h, 1, 1);
    EXPECT_EQ(IsSoundHandlePlaying(h), 1);
    kit_test::AdvanceClock(90);
    EXPECT_EQ(IsSoundHandlePlaying(h), 1);
    kit_test::AdvanceClock(20);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);

    PlaySoundHandle(h, 3, 1);
    kit_test::AdvanceClock(1000);
    EXPECT_EQ(IsSoundHandlePlaying(h), 1);
    EXPECT_EQ(StopSoundHandle(h), 0);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);

    // Sleep drives the null output too when it advances the clock
    kit_test::SetSleepAdvancesClock(true);
    PlaySoundHandle(h, 1, 1);
    Sleep(200);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
}

TEST_F(SoundTest, BadHandlesDoNothing) {
    std::vector<float> src = Make(0.1, 44100, 1, Tone);
    int h = Load("a.wav", sound_files::Wav(src, 44100, 1, 16), 0);
    ASSERT_NE(h, -1);
    ASSERT_EQ(DeleteHandle(h), 0);
    int later = Load("b.wav", sound_files::Wav(src, 44100, 1, 16), 0);
    ASSERT_NE(later, -1);
    EXPECT_NE(later, h) << "a deleted handle never names a later sound";
    int graphic = 0x10000000;
    for (int bad : {-1, 0, 12345, graphic, h}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(IsSoundHandlePlaying(bad), -1);
        EXPECT_EQ(PlaySoundHandle(bad, 1, 1), -1);
        EXPECT_EQ(StopSoundHandle(bad), -1);
        EXPECT_EQ(SetSoundHandlePan(0, bad), -1);
        EXPECT_EQ(SetSoundHandleLoopStart(0, bad), -1);
    }
    EXPECT_EQ(DeleteHandle(h), -1);
    EXPECT_EQ(IsSoundHandlePlaying(later), 0);
    EXPECT_EQ(PlaySoundHandle(later, 2, 1), -1) << "only once and looped plays";
}

TEST_F(SoundTest, BrokenFilesGiveMinusOne) {
    std::vector<float> src = Make(0.3, 44100, 2, Tone);
    const std::string wav = sound_files::Wav(src, 44100, 2, 16);
    const std::string ogg = sound_files::Ogg(src, 44100, 2);
    std::string badFormat = wav;
    badFormat[34] = 24;  // 24-bit samples in frames the size of 16-bit ones
    std::string notPcm = wav;
    notPcm[20] = 3;  // float samples of 16 bits, which no float format has
    std::string badOgg = ogg;
    for (size_t i = 30; i < 60 && i < badOgg.size(); ++i) badOgg[i] = char(0x5A);
    struct Case {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"empty", ""},
        {"text", "this is not a sound file at all, but it is long enough to look at"},
        {"riff header only", wav.substr(0, 12)},
        {"wav cut before its first whole frame", wav.substr(0, 44 + 3)},
        {"wav cut in its format", wav.substr(0, 30)},
        {"wav 24 bit in 16-bit frames", badFormat},
        {"wav float of 16 bits", notPcm},
        {"wav of 9 channels", sound_files::Wav(Make(0.1, 44100, 9, Tone), 44100, 9, 16)},
        {"wav at 500 Hz", sound_files::Wav(Make(0.1, 500, 1, Tone), 500, 1, 16)},
        {"ogg cut in its headers", ogg.substr(0, 200)},
        {"ogg with a broken header", badOgg},
        {"ogg page marker then junk", "OggS" + std::string(4000, '\x11')},
    };
    for (int loadType : {0, 2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(loadType));
            EXPECT_EQ(Load("broken.bin", c.bytes, loadType), -1);
        }
    }
    SetSoundLoadType(3);
    EXPECT_EQ(LoadSoundFile("missing.ogg", 3, -1), -1);
    SetSoundLoadType(0);
    EXPECT_EQ(LoadSoundFile("missing.wav", 3, -1), -1);
    EXPECT_EQ(LoadSoundFile(nullptr, 3, -1), -1);
    EXPECT_NE(Load("fine.ogg", ogg, 3), -1) << "the load type is still usable after failures";
}

// The load type a sound got shows once its file is rewritten in place: a
// streamed sound goes on reading the file and falls silent, one held in
// memory plays to its end.
TEST_F(SoundTest, LoadTypeAppliesUntilSetAgain) {
    auto silence = [](int, double) { return 0.0f; };
    // A streamed play is mixed like any other.
    std::vector<float> shortSrc = Make(0.5, 44100, 2, Tone);
    int streamedTone = Load("tone.ogg", sound_files::Ogg(shortSrc, 44100, 2), 3);
    ASSERT_NE(streamedTone, -1);
    ASSERT_EQ(PlaySoundHandle(streamedTone, 1, 1), 0);
    std::vector<float> mix = RunStreamed(600);
    EXPECT_LT(MaxError(mix, 0, size_t(rate_) / 2, 2, 0, Tone), 0.03) << "streamed play";
    EXPECT_LT(MaxError(mix, size_t(rate_) / 2, mix.size() / 2, 2, 0, silence), 1e-6);

    const int kNotSet = -100;
    struct Case {
        const char* what;
        int type, result;
        bool streamed;
        int handle;
    } cases[] = {
        {"set to streamed", 3, 0, true, -1},
        {"not set again", kNotSet, 0, true, -1},
        {"after a type that is refused", 7, -1, true, -1},
        {"set to compressed", 2, 0, false, -1},
        {"set to decoded", 0, 0, false, -1},
    };
    std::vector<float> src = Make(3.0, 44100, 2, Tone);
    ASSERT_TRUE(sound_files::Write("m.ogg", sound_files::Ogg(src, 44100, 2)));
    for (Case& c : cases) {
        if (c.type != kNotSet) {
            EXPECT_EQ(SetSoundLoadType(c.type), c.result) << c.what;
        }
        c.handle = LoadSoundFile("m.ogg", 3, -1);
        ASSERT_NE(c.handle, -1) << c.what;
    }
    ASSERT_TRUE(sound_files::Write("m.ogg", "gone"));
    EXPECT_EQ(LoadSoundFile("m.ogg", 3, -1), -1) << "a new load reads the file afresh";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(PlaySoundHandle(c.handle, 1, 1), 0);
        mix = RunStreamed(3000);
        if (c.streamed) {
            EXPECT_LT(MaxError(mix, size_t(rate_) * 2, mix.size() / 2, 2, 0, silence), 1e-6)
                << "the last second of a rewritten file still sounds";
        } else {
            EXPECT_LT(MaxError(mix, 0, mix.size() / 2, 2, 0, Tone), 0.03);
        }
        StopSoundHandle(c.handle);
    }
}

TEST_F(SoundTest, DeleteStopsAStreamedSoundWhilePlaying) {
    std::vector<float> src = Make(2.0, 44100, 2, Tone);
    int h = Load("music.ogg", sound_files::Ogg(src, 44100, 2), 3);
    ASSERT_NE(h, -1);
    PlaySoundHandle(h, 3, 1);
    PlaySoundHandle(h, 3, 1);
    kit_test::AdvanceClock(50);
    kit_test::WaitSoundStreamPass();
    EXPECT_EQ(DeleteHandle(h), 0);
    EXPECT_EQ(IsSoundHandlePlaying(h), -1);
    kit_test::WaitSoundStreamPass();
    std::vector<float> mix = Run(100);
    for (float f : mix) ASSERT_EQ(f, 0.0f);
}

TEST_F(SoundTest, CallsAreLogged) {
    std::vector<float> src = Make(0.1, 44100, 1, Tone);
    ASSERT_TRUE(sound_files::Write("Se.wav", sound_files::Wav(src, 44100, 1, 16)));
    kit_test::EnableLog(true);
    SetSoundLoadType(0);
    int h = LoadSoundFile("Se.wav", 3, -1);
    SetSoundHandleLoopStart(250, h);
    SetSoundHandlePan(-300, h);
    PlaySoundHandle(h, 3, 1);
    StopSoundHandle(h);
    struct Want {
        const char* op;
        int a;
    } const want[] = {{"SetSoundLoadType", 0},     {"LoadSoundFile", 0},   {"SetSoundHandleLoopStart", 250},
                      {"SetSoundHandlePan", -300}, {"PlaySoundHandle", 3}, {"StopSoundHandle", 0}};
    const auto& log = kit_test::Log();
    ASSERT_EQ(log.size(), std::size(want));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].op, want[i].op);
        EXPECT_EQ(log[i].a, want[i].a);
        if (i > 0) {
            EXPECT_EQ(log[i].handle, h);
        }
    }
    EXPECT_EQ(log[1].text, "Se.wav");
    EXPECT_EQ(log[1].result, h);
}

}  // namespace

namespace {

// With a window the mixer feeds the audio device (SDL's dummy driver in CI)
// from its own thread, and a play ends there as it does against the null output.
// Plays 0.1 s of a constant level panned right and checks what was mixed.
void PlayToTheEnd() {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no display: the kit starts only with a window";
    TempFolder dir("plinoa-sound");
    ASSERT_FALSE(dir.Root().empty());
    kit_test::Reset();
    SetWindowTitle(support::OwnTitle().c_str());
    ASSERT_EQ(StartLibrary(), 0);
    ASSERT_TRUE(sound_files::Write(
        "dc.wav", sound_files::Wav(Make(0.1, 22050, 1, [](int, double) { return 0.25f; }), 22050, 1, 16)));
    int h = LoadSoundFile("dc.wav", 3, -1);
    ASSERT_NE(h, -1);
    SetSoundHandlePan(10000, h);
    kit_test::CaptureSound(true);
    ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
    for (int i = 0; i < 1000 && IsSoundHandlePlaying(h) == 1; ++i) Sleep(10);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
    std::vector<float> mix = kit_test::CapturedSound();
    size_t loud = 0;
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
        EXPECT_EQ(mix[i], 0.0f);
        if (std::fabs(mix[i + 1] - 0.25f) < 1e-3f) ++loud;
    }
    EXPECT_NEAR(double(loud), 0.1 * kit_test::SoundMixRate(), 0.01 * kit_test::SoundMixRate());
    EndLibrary();
}

TEST(SoundDevice, PlayReachesTheOutputAndEnds) { PlayToTheEnd(); }

TEST(SoundDevice, WithoutAnAudioDeviceAPlayStillEndsInRealTime) {
    const char* was = getenv("SDL_AUDIODRIVER");
    const std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // the audio part of SDL cannot start
    PlayToTheEnd();
    if (was) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
