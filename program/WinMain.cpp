#include "program/WinMain.h"

#include "build_config.h"
#include "archive/ArchiveSettings.h"
#include "framework/SaveData.h"
#include "framework/SceneManager.h"
#include "kit/kit.h"

int WinMain() {
    // No file is touched before the kit has refused or accepted this copy, so
    // a second copy leaves the save folder alone. Only the window mode is
    // needed early; the option file is read for it only when the high-score
    // file exists, since otherwise the reset below rewrites it anyway.
    const bool hiScoreFound = FileExists("Savedata/HiScore.dat");
    SetWindowIconResource(3257);
    SetScreenMode(640, 480, 16, 60);
    if (hiScoreFound) LoadOptionData();
    if (optionData.fullscreen != 0) {
        optionData.fullscreen = 1;
        ChangeWindowMode(0);
    } else {
        ChangeWindowMode(1);
    }
    SetResetGraphicsOnModeChange(0);
    SetRunWhenInactive(1);
    SetWindowTitle("★プリノア★　Ver_1.52");
    SetLogFileOutput(0);
#ifdef PLINOA_VSYNC
    SetFlipWaitForVBlank(1);
#else
    SetFlipWaitForVBlank(0);
#endif
    SetUseArchives(1);
    SetArchiveExtension("w58");
    SetArchiveKey(PLINOA_ARCHIVE_KEY);
    if (StartLibrary() == -1) return -1;

    LoadHiScore();
    if (!hiScoreFound) {
        LoadOptionData();
        if (optionData.fullscreen != 0) {
            optionData.fullscreen = 1;
            ChangeWindowMode(0);
        }
    }

    SetDefaultFontType(18);
    SetDrawTarget(-2);
    SetDefaultFontSize(20);
    SetDefaultFontThickness(0);
    {
        C_SceneManager manager;
        manager.Run();
    }
    SaveHiScore(hiScoreRecord);
    EndLibrary();
    return 0;
}
