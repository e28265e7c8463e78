// Entry point: starts the kit and shows black frames until Esc or close.
#include "kit/kit.h"

int main() {
    SetWindowTitle("★プリノア★　Ver_1.52");
#ifdef PLINOA_VSYNC
    SetFlipWaitForVBlank(1);
#else
    SetFlipWaitForVBlank(0);
#endif
    SetWindowIconResource(3257);
    if (StartLibrary() == -1) return -1;
    char keys[256];
    while (PumpMessages() == 0) {
        GetKeyboardSnapshot(keys);
        if (keys[1]) break;
        ClearDrawTarget();
        PresentFrame();
#ifndef PLINOA_VSYNC
        Sleep(16);
#endif
    }
    EndLibrary();
    return 0;
}
