#include "program/StartUp.h"

#include "archive/ArchiveSettings.h"
#include "build_config.h"
#include "framework/SaveData.h"
#include "kit/kit.h"

namespace {

// Any value but 0 asks for full screen, and is kept as 1.
bool OptionsAskFullScreen() {
    if (optionData.fullscreen == 0) return false;
    optionData.fullscreen = 1;
    return true;
}

}  // namespace

bool StartGame(bool waitForVBlank) {
    // No file is touched before the kit has refused or accepted this copy, so
    // a second copy leaves the save folder alone. Only the window mode is
    // needed early; the option file is read for it only when the high-score
    // file exists, since otherwise the reset below rewrites it anyway.
    const bool hiScoreFound = HiScoreFileExists();
    SetWindowIconResource(3257);
    SetScreenMode(640, 480, 16, 60);
    if (hiScoreFound) LoadOptionData();
    ChangeWindowMode(OptionsAskFullScreen() ? 0 : 1);
    SetResetGraphicsOnModeChange(0);
    SetRunWhenInactive(1);
    SetWindowTitle("★プリノア★　Ver_1.52");
    SetLogFileOutput(0);
    SetFlipWaitForVBlank(waitForVBlank ? 1 : 0);
    SetUseArchives(1);
    SetArchiveExtension("w58");
    SetArchiveKey(PLINOA_ARCHIVE_KEY);
    if (StartLibrary() == -1) return false;

    LoadHiScore();
    if (!hiScoreFound) {
        LoadOptionData();
        if (OptionsAskFullScreen()) ChangeWindowMode(0);
    }

    SetDefaultFontType(18);
    SetDrawTarget(-2);
    SetDefaultFontSize(20);
    SetDefaultFontThickness(0);
    return true;
}

void EndGame() {
    SaveHiScore(hiScoreRecord);
    EndLibrary();
}
