#pragma once
// File writers of the placeholder set: PNG pictures (with the "_a" alpha
// companion the game's loader understands), 16-bit PCM WAV and Ogg Vorbis.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/genassets/Canvas.h"

namespace genassets {

constexpr int kSampleRate = 22050;

// Writes an 8-bit RGB PNG; when the canvas is not fully opaque, also a grey
// PNG of the same size beside it, named with "_a" before the extension, whose
// level is the alpha. Returns false when a file cannot be written.
bool WritePicture(const std::string& path, const Canvas& canvas);
std::string CompanionName(const std::string& path);

// Mono samples in -1..1, at kSampleRate.
bool WriteWav(const std::string& path, const std::vector<float>& samples);
bool WriteOgg(const std::string& path, const std::vector<float>& samples, int serial);

}  // namespace genassets
