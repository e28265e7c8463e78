/*
 * Loads kit images and sounds into shared owners whose destructors delete the handle, and passes
 * an owner's handle to the kit's draw and play calls.
 */
#include "framework/Owners.h"

#include "kit/kit.h"

C_Image::~C_Image() { DeleteHandle(handle); }
C_Sound::~C_Sound() { DeleteHandle(handle); }

std::shared_ptr<C_Image> MakeImage(const char* path) { return std::make_shared<C_Image>(LoadGraphicFile(path, 0)); }

std::shared_ptr<C_Sound> MakeSound(const char* path) { return std::make_shared<C_Sound>(LoadSoundFile(path, 3, -1)); }

std::shared_ptr<C_Sound> MakeMusic(const char* path, int loadType, int loopStartMs) {
    // The load type is set before MakeSound so that this load uses it; afterwards it is set back
    // to LOAD_DECODED, whatever type was in force before the call.
    SetSoundLoadType(loadType);
    std::shared_ptr<C_Sound> music = path ? MakeSound(path) : std::make_shared<C_Sound>();
    SetSoundHandleLoopStart(loopStartMs, music->handle);
    SetSoundLoadType(LOAD_DECODED);
    return music;
}

namespace {
int HandleOf(const C_Handle* owner) { return owner ? owner->handle : -1; }
}  // namespace

int DrawImage(int x, int y, std::shared_ptr<C_Image> image, int transparent) {
    return DrawGraphic(x, y, HandleOf(image.get()), transparent);
}

int PlaySound(std::shared_ptr<C_Sound> sound, int playType) {
    return PlaySoundHandle(HandleOf(sound.get()), playType, 1);
}

int IsSoundPlaying(std::shared_ptr<C_Sound> sound) { return IsSoundHandlePlaying(HandleOf(sound.get())); }

int StopSound(std::shared_ptr<C_Sound> sound) { return StopSoundHandle(HandleOf(sound.get())); }
