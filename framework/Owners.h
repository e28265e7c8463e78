#pragma once
// Shared owners of kit image and sound handles: the handle goes when the last
// holder lets go, so copies never free a handle still in use.

#include <memory>

#include "kit/kit.h"  // the play and load types

class C_Handle {
public:
    explicit C_Handle(int h = -1) : handle(h) {}
    virtual ~C_Handle() = default;
    C_Handle(const C_Handle&) = delete;
    C_Handle& operator=(const C_Handle&) = delete;

    int handle;
};

class C_Image : public C_Handle {
public:
    using C_Handle::C_Handle;
    ~C_Image() override;
};

class C_Sound : public C_Handle {
public:
    using C_Handle::C_Handle;
    ~C_Sound() override;
};

std::shared_ptr<C_Image> MakeImage(const char* path);
std::shared_ptr<C_Sound> MakeSound(const char* path);
// A track loaded in the load type given (the kit's LOAD_...), then its loop
// start; the load type goes back to decoded for the loads that follow. A null
// path loads nothing: the owner is empty and its loop start does nothing.
std::shared_ptr<C_Sound> MakeMusic(const char* path, int loadType, int loopStartMs);

// The pointers come by value so the owner outlives the call even when the
// caller's member is replaced meanwhile. An empty pointer acts as handle -1.
int DrawImage(int x, int y, std::shared_ptr<C_Image> image, int transparent);
int PlaySound(std::shared_ptr<C_Sound> sound, int playType);
int IsSoundPlaying(std::shared_ptr<C_Sound> sound);
int StopSound(std::shared_ptr<C_Sound> sound);
