#pragma once
// Writes small WAV files for tests: mono 16-bit PCM, enough for a real sound handle.
#include <string>

namespace testwav {

// The 44-byte header and `samples` samples at `rate`: silent, or with
// `saw` a saw tooth of 20 samples a tooth.
inline std::string Bytes(unsigned samples, unsigned rate = 22050, bool saw = false) {
    std::string s = "RIFF";
    auto put32 = [&s](unsigned v) {
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&s](unsigned v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    put32(36 + samples * 2);
    s += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    s += "data";
    put32(samples * 2);
    for (unsigned i = 0; i < samples; ++i) put16(saw ? (i % 20) * 1000 : 0);
    return s;
}

}  // namespace testwav
