#include "program/WinMain.h"

#include "framework/SceneManager.h"
#include "program/StartUp.h"

int WinMain() {
#ifdef PLINOA_VSYNC
    constexpr bool kWaitForVBlank = true;
#else
    constexpr bool kWaitForVBlank = false;
#endif
    if (!StartGame(kWaitForVBlank)) return -1;
    {
        C_SceneManager manager;
        manager.Run();
    }
    EndGame();
    return 0;
}
