// Any bytes as a sound effect file: it loads in every load type or fails
// cleanly, and a loaded sound plays once, loops and pans through the mixer.
#include "GameFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterGameFolder();
    WriteHostFile("Material/Snd/Fuzz.wav", AsString(data, size));
    for (int loadType : {0, 2, 3}) {
        SetSoundLoadType(loadType);
        const int sound = LoadSoundFile("Material/Snd/Fuzz.wav", 3, -1);
        SetSoundLoadType(0);
        if (sound == -1) continue;
        SetSoundHandlePan(size % 2 ? -2500 : 7000, sound);
        PlaySoundHandle(sound, 1, 1);
        SetSoundHandleLoopStart(int(size * 3), sound);
        PlaySoundHandle(sound, 3, 1);
        kit_test::AdvanceClock(40);
        if (IsSoundHandlePlaying(sound) != 1) abort();  // the looped play never ends by itself
        StopSoundHandle(sound);
        DeleteHandle(sound);
    }
    return 0;
}
