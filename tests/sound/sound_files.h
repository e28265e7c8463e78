#pragma once
// Sound files made at run time for the sound tests and benchmarks.

#include <functional>
#include <string>
#include <vector>

namespace sound_files {

// Interleaved samples of fn(channel, seconds) for `seconds` at `rate`.
std::vector<float> Make(double seconds, int rate, int channels, const std::function<float(int, double)>& fn);

// PCM WAV bytes, 8 or 16 bit.
std::string Wav(const std::vector<float>& samples, int rate, int channels, int bits);
// Ogg Vorbis bytes at a VBR quality (-0.1 .. 1). Links of a chained file are
// such files one after the other, each with a serial number of its own.
std::string Ogg(const std::vector<float>& samples, int rate, int channels, float quality = 0.8f, int serial = 1);

// The same Ogg file with the serial number of every page set anew: a link of a
// chained file with the same sound, made without encoding it again.
std::string WithSerial(const std::string& ogg, int serial);

bool Write(const std::string& path, const std::string& bytes);
std::string Read(const std::string& path);

// Runs sox with these arguments; true when it ran and succeeded.
bool Sox(const std::vector<std::string>& args);

}  // namespace sound_files
