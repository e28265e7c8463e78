// Sounds: placeholder until the mixer lands.
#include "kit/kit.h"
#include "kit/internal.h"

namespace kit {
bool SoundStart() { return true; }
void SoundEnd() {}
int SoundDelete(int) { return 0; }
void SoundAdvanceClock(int, int) {}
}  // namespace kit

int SetSoundLoadType(int) { return 0; }
int LoadSoundFile(const char*, int, int) { return -1; }
int PlaySoundHandle(int, int, int) { return -1; }
int StopSoundHandle(int) { return -1; }
int IsSoundHandlePlaying(int) { return -1; }
int SetSoundHandlePan(int, int) { return -1; }
int SetSoundHandleLoopStart(int, int) { return -1; }
