#pragma once
// The complete placeholder asset set of the game: every picture, sound effect
// and music track it loads, at the sizes and cell layouts it draws them with.
#include <functional>
#include <string>
#include <vector>

#include "tools/genassets/Canvas.h"
#include "tools/genassets/Colours.h"

namespace genassets {

enum class AssetKind { Picture, Sound, Music };

struct Asset {
    std::string path;  // relative to the game folder, '/' separated
    AssetKind kind;
    std::function<Canvas()> picture;              // Picture
    std::function<std::vector<float>()> samples;  // Sound and Music
};

// Every normal block picture shows its plain colour at this pixel and the four
// rows above and below it, whatever its pattern, so a screenshot can tell the
// colour of a board cell while the stack rises a little.
constexpr int kBlockProbeX = 4, kBlockProbeY = 13;
// A picture that shows a word, and the one colour of its letters.
struct WordPicture {
    const char* file;
    const char* word;
    Rgb ink;
};
// The boards' round-end and pause words, in "Material/CG/InterFace/".
inline constexpr WordPicture kBanners[] = {
    {"Text_GameOver.png", "GAME OVER", {255, 96, 96}}, {"Text_Win.png", "WIN", {255, 224, 64}},
    {"Text_Lose.png", "LOSE", {128, 160, 255}},        {"Text_Pause.png", "PAUSE", {255, 255, 255}},
    {"Text_TimeUp.png", "TIME UP", {255, 160, 64}},
};

// Loop starts of the placeholder tracks "OreBgm/OreBgm_1.ogg" to "_5.ogg", in
// ms; each track plays an intro of that length once, then loops the rest.
inline constexpr int kCustomLoopStartsMs[5] = {1000, 2000, 3000, 4000, 5000};

const std::vector<Asset>& AllAssets();

// Writes every asset below folder, creating the sub-folders. Returns false and
// sets error (the failing path) when something cannot be written.
bool WriteAssetSet(const std::string& folder, std::string* error);

}  // namespace genassets
