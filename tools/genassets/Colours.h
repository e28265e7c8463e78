#pragma once
// The placeholder set's colours that the tests find again on the screen: each
// is set here once, for the generator and for them.
#include "tools/genassets/Canvas.h"

namespace genassets {

// Block colours 1..5 in slot order B, R, W, G, Y.
inline constexpr Rgb kBlockColours[5] = {{48, 96, 232}, {224, 48, 48}, {232, 232, 232}, {48, 184, 64}, {240, 208, 32}};

// The boards' frames and panels, and the field behind the blocks.
inline constexpr Rgb kFrame = {144, 152, 216};
inline constexpr Rgb kFrameEdge = {40, 44, 80};  // the outer line of a frame
inline constexpr Rgb kPanel = {24, 28, 56};
inline constexpr Rgb kFieldBack = {16, 20, 40};
// The hit-point gauge's bar while there is plenty ("HP_G.png").
inline constexpr Rgb kHpGreen = {48, 200, 72};
// The colour of the play scenes' timer and countdown digits ("Num_B.png").
inline constexpr Rgb kTimerDigitInk = {96, 160, 255};
// The chain pop-up's points are drawn in this colour.
inline constexpr Rgb kPopupDigitInk = {255, 255, 200};
// The score's and the chain pop-up's count ("Num_R.png").
inline constexpr Rgb kScoreDigitInk = {240, 72, 72};

// The menu items' plates.
inline constexpr Rgb kPlateBlue = {56, 104, 216};
inline constexpr Rgb kPlateRed = {208, 64, 64};
inline constexpr Rgb kPlateYellow = {200, 168, 32};
inline constexpr Rgb kPlateGreen = {56, 160, 72};
inline constexpr Rgb kPlateCyan = {40, 160, 176};
inline constexpr Rgb kPlateGrey = {112, 112, 128};  // an item that cannot be chosen

// The title bar of the full-screen frames (character select, results).
inline constexpr Rgb kScreenTitleBar = {32, 32, 72};
// The logo picture's plain backdrop colour.
inline constexpr Rgb kLogoBackdrop = {64, 128, 192};
// The title picture's lettering.
inline constexpr Rgb kTitleLettering = {255, 240, 160};

// The face sheets: the first character's colour (sheets "D01_..."), every
// face's skin and the ink of its eyes and mouth.
inline constexpr Rgb kFirstCharacterColour = {200, 200, 224};
inline constexpr Rgb kFaceSkin = {250, 222, 190};
inline constexpr Rgb kFaceInk = {48, 32, 32};
// A portrait's number and name are in this colour, and nothing else of it is.
inline constexpr Rgb kPortraitLettering = {255, 255, 255};

}  // namespace genassets
