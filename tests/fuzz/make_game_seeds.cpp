// Seed inputs for the game's file-reading fuzz targets, written by the game's
// own writers (key, option and high-score files, the default custom-track
// configuration) and by the placeholder generator (pictures with and without
// their "_a" companion, WAV effects, Ogg tracks).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/Music.h"
#include "framework/GameState.h"
#include "framework/Input.h"
#include "framework/Ranking.h"
#include "framework/SaveData.h"
#include "kit/kit.h"
#include "tests/support/TestPng.h"
#include "tools/genassets/AssetSet.h"
#include "tools/genassets/Encode.h"
#include "tools/genassets/Synth.h"

namespace {

std::string g_out;
int g_count = 0;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Seed(const std::string& target, const std::string& bytes) {
    std::string path = g_out + "/" + target + "/seed" + std::to_string(g_count++);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void Le32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}

// The PNG target's layout: flags, cell layout, picture length, picture, companion.
void PictureSeed(const std::string& picture, const std::string& companion, uint8_t flags, const uint8_t layout[5]) {
    std::string s(1, char(flags | (companion.empty() ? 0 : 1)));
    s.append(reinterpret_cast<const char*>(layout), 5);
    Le32(s, uint32_t(picture.size()));
    Seed("png", s + picture + companion);
}

void KeySeeds() {
    C_Input input;
    input.keyDataPath = "SaveData/keyData.dat";
    input.SetDefaultBindings();
    input.SaveKeyData();
    const std::string defaults = ReadFile("SaveData/keyData.dat");
    Seed("key", defaults);
    std::swap(input.bindings[BUTTON_A].pad1Mask, input.bindings[BUTTON_B].pad1Mask);
    input.bindings[BUTTON_START].keyCode = KEY_ENTER;
    input.bindings[BUTTON_QUIT].pad1Mask = PadButton(5);
    input.SaveKeyData();
    Seed("key", ReadFile("SaveData/keyData.dat"));
    Seed("key", defaults.substr(0, defaults.rfind("\r\n", defaults.size() - 3) + 2));  // 13 lines
    Seed("key", defaults + "1 2 3\r\n");
}

void OptionSeeds() {
    for (OptionData o : {OptionData{0, 1, 9}, OptionData{1, 0, 15}, OptionData{5, 2, 12}}) {
        optionData = o;
        SaveOptionData();
        Seed("option", ReadFile("SaveData/OptionData.dat"));
    }
}

void HiScoreSeeds() {
    ResetHiScore();
    SaveHiScore(hiScoreRecord);
    Seed("hiscore", ReadFile("SaveData/HiScore.dat"));
    for (int mode : {MODE_ENDLESS, MODE_SCORE_ATTACK, MODE_SURVIVAL}) {
        gameState.playMode = mode;
        gameState.scoreP1 = 12345 * mode;
        gameState.playFrames = gameState.maxChain = gameState.winsP1 = 7;
        InsertHiScore();
        SetHiScoreName(hiScoreRecord, "\xB1\xB2 PLAYER \0");
    }
    SaveHiScore(hiScoreRecord);
    const std::string full = ReadFile("SaveData/HiScore.dat");
    Seed("hiscore", full);
    Seed("hiscore", full.substr(0, 300));
}

void TrackSeeds() {
    OreBgmConfig config;
    LoadOreBgmConfig(config);  // writes the default file
    Seed("track", ReadFile("OreBgm/OreBgmConfig.dat"));
    Seed("track", "-1 -1 5000 -1 -1");
    Seed("track", "1200\r\n3400\r\n");
    Seed("track", "0 +250\t999999 -1 42 17 and more");
}

void PictureSeeds() {
    const uint8_t layouts[][5] = {{3, 1, 15, 15, 0}, {1, 1, 31, 23, 0}, {1, 0, 7, 7, 1}};
    int n = 0;
    // A few of the game's own small pictures, loose and in the archive.
    for (const genassets::Asset& a : genassets::AllAssets()) {
        if (a.kind != genassets::AssetKind::Picture) continue;
        genassets::Canvas c = a.picture();
        if (c.Width() * c.Height() > 48 * 48) continue;
        if (!genassets::WritePicture("pic.png", c)) continue;
        std::string companion = c.HasAlpha() ? ReadFile(genassets::CompanionName("pic.png")) : "";
        PictureSeed(ReadFile("pic.png"), companion, uint8_t(n % 2 * 2), layouts[n % 3]);
        if (++n == 6) break;
    }
    // Pictures with their own alpha, the other form the loader reads.
    std::vector<uint8_t> rgba = testpng::Solid(16, 12, 200, 40, 90, 128);
    for (size_t i = 3; i < rgba.size(); i += 24) rgba[i] = 0;
    testpng::Write("rgba.png", 16, 12, rgba);
    PictureSeed(ReadFile("rgba.png"), "", 0, layouts[0]);
    testpng::Write("rgb.png", 16, 12, rgba, false);
    PictureSeed(ReadFile("rgb.png"), ReadFile("rgba.png"), 2, layouts[1]);
}

void Le16(std::string& s, uint16_t v) {
    s += char(v & 255);
    s += char(v >> 8);
}

// A WAV file around sample bytes: the fmt chunk's fields (blocks of block
// bytes holding blockFrames frames), its extra bytes, and a fact chunk when
// frames is given. dataSize 0: the data's own size.
std::string WavFile(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block, uint32_t blockFrames,
                    const std::string& extra, const std::string& data, uint32_t frames = 0, uint32_t dataSize = 0) {
    std::string fmt;
    Le16(fmt, tag);
    Le16(fmt, channels);
    Le32(fmt, rate);
    Le32(fmt, rate * block / blockFrames);
    Le16(fmt, block);
    Le16(fmt, bits);
    fmt += extra;
    std::string body = "WAVEfmt ";
    Le32(body, uint32_t(fmt.size()));
    body += fmt;
    if (frames) {
        body += "fact";
        Le32(body, 4);
        Le32(body, frames);
    }
    body += "data";
    Le32(body, dataSize ? dataSize : uint32_t(data.size()));
    body += data;
    std::string s = "RIFF";
    Le32(s, uint32_t(body.size()));
    return s + body;
}

// The kinds of WAV file that SDL's loader reads, around one effect's samples;
// the coded kinds take its bytes as they come, which any coding accepts.
void WavKindSeeds(const std::vector<float>& e) {
    auto level = [&](size_t i) { return std::max(-1.0f, std::min(1.0f, e[i % e.size()])); };
    const size_t n = std::min<size_t>(e.size(), 2000);
    std::string pcm24, float2, law, pcm16x6;
    for (size_t i = 0; i < n; ++i) {
        const int32_t v = int32_t(level(i) * 8388607.0f);
        pcm24 += char(v & 255), pcm24 += char((v >> 8) & 255), pcm24 += char((v >> 16) & 255);
        for (float f : {level(i), -level(i)}) {
            uint32_t bitsOf;
            memcpy(&bitsOf, &f, 4);
            Le32(float2, bitsOf);
        }
        law += char(int(level(i) * 127.0f) + 128);
        for (int c = 0; c < 6; ++c) Le16(pcm16x6, uint16_t(int16_t(level(i + size_t(c) * 7) * 32767.0f)));
    }
    Seed("wav", WavFile(1, 1, 22050, 24, 3, 1, "", pcm24));
    Seed("wav", WavFile(3, 2, 22050, 32, 8, 1, "", float2, uint32_t(n)));
    Seed("wav", WavFile(7, 1, 8000, 8, 1, 1, "", law, uint32_t(n)));  // u-law
    Seed("wav", WavFile(6, 1, 8000, 8, 1, 1, "", law, uint32_t(n)));  // A-law
    // extensible: 16-bit PCM on six speakers
    std::string ext;
    Le16(ext, 22);
    Le16(ext, 16);
    Le32(ext, 0x3F);
    ext += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    Seed("wav", WavFile(0xFFFE, 6, 48000, 16, 12, 1, ext, pcm16x6));
    // IMA ADPCM, mono blocks of 256 bytes: sample, step index 0, 505 frames each
    std::string ima, imaExtra;
    Le16(imaExtra, 2);
    Le16(imaExtra, 505);
    for (int b = 0; b < 4; ++b) {
        Le16(ima, uint16_t(int16_t(level(size_t(b) * 505) * 32767.0f)));
        ima += '\0', ima += '\0';
        ima += law.substr(size_t(b) * 252 % law.size(), 252);
        ima.resize(size_t(b + 1) * 256, '\x11');
    }
    Seed("wav", WavFile(0x11, 1, 22050, 4, 256, 505, imaExtra, ima, 4 * 505 - 100));
    // MS ADPCM, mono blocks of 256 bytes with the seven standard coefficient pairs
    std::string ms, msExtra;
    Le16(msExtra, 32);
    Le16(msExtra, 500);
    Le16(msExtra, 7);
    for (int16_t c : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232}) Le16(msExtra, uint16_t(c));
    for (int b = 0; b < 4; ++b) {
        ms += char(b % 7);
        Le16(ms, 16);
        Le16(ms, uint16_t(int16_t(level(size_t(b) * 500) * 32767.0f)));
        Le16(ms, uint16_t(int16_t(level(size_t(b) * 500 + 1) * 32767.0f)));
        ms += law.substr(size_t(b) * 249 % law.size(), 249);
        ms.resize(size_t(b + 1) * 256, '\x22');
    }
    Seed("wav", WavFile(2, 1, 22050, 4, 256, 500, msExtra, ms, 4 * 500));
    // a data chunk that claims twice what the file holds
    std::string pcm16;
    for (size_t i = 0; i < n; ++i) Le16(pcm16, uint16_t(int16_t(level(i) * 32767.0f)));
    Seed("wav", WavFile(1, 1, 22050, 16, 2, 1, "", pcm16, 0, uint32_t(pcm16.size() * 2)));
}

void SoundSeeds() {
    using genassets::Wave;
    const std::vector<float> effects[] = {
        genassets::Effect({{880, 440, 0.05, Wave::Square, 0.6}}),
        genassets::Effect({{300, 300, 0.03, Wave::Noise, 0.4}, {600, 900, 0.04, Wave::Sine, 0.8}}),
    };
    int serial = 1;
    std::string chained;
    for (const std::vector<float>& e : effects) {
        if (genassets::WriteWav("s.wav", e)) Seed("wav", ReadFile("s.wav"));
        if (genassets::WriteOgg("s.ogg", e, serial++)) {
            Seed("ogg", ReadFile("s.ogg"));
            chained += ReadFile("s.ogg");
        }
    }
    Seed("ogg", chained);  // two links, one after the other
    WavKindSeeds(effects[1]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    g_out = argv[1];
    mkdir(g_out.c_str(), 0755);
    for (const char* d : {"key", "option", "hiscore", "track", "png", "wav", "ogg"})
        mkdir((g_out + "/" + d).c_str(), 0755);
    // The writers work in a game folder of their own.
    const std::string work = g_out + "/work";
    mkdir(work.c_str(), 0755);
    if (chdir(work.c_str()) != 0) return 1;
    mkdir("SaveData", 0755);
    mkdir("OreBgm", 0755);
    KeySeeds();
    OptionSeeds();
    HiScoreSeeds();
    TrackSeeds();
    PictureSeeds();
    SoundSeeds();
    return g_count > 20 ? 0 : 1;
}
