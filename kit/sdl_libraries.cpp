// What the kit asks of the libraries that SDL loads at the start, so that none
// of their lines can hold it. Standard error may be a pipe that nobody reads,
// and these libraries write their lines there with writes that wait for room.
#include "kit/error_output.h"
#include "kit/sdl_internal.h"

#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace kit::sdl {
namespace {

// Whether the Wayland library could reach a compositor: a connection handed
// down, a socket named by its full path, or a name in the runtime folder.
// Without that folder it only writes that the folder is missing, and fails.
bool WaylandSession() {
    const char* socket = getenv("WAYLAND_SOCKET");
    if (socket && *socket) return true;
    const char* name = getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return false;
    if (name[0] == '/') return true;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/';
}

// The sound library's own error handler, as it declares it, and the one it
// takes for a while where a line would only say what it is trying (whether a
// card is there), which its default handler honours.
using SoundErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SoundLocalHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                   va_list args);
using SetSoundErrorHandler = int (*)(SoundErrorHandler);
using SetSoundLocalHandler = SoundLocalHandler (*)(SoundLocalHandler);
using SoundStrerror = const char* (*)(int);

SetSoundLocalHandler g_setSoundLocal = nullptr;
SoundStrerror g_soundStrerror = nullptr;

// The line that the library's default handler writes, through the kit's
// writer that never waits.
void SoundLibraryLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // Its local handler, per thread: read by setting none, then put back.
    const SoundLocalHandler local = g_setSoundLocal(nullptr);
    g_setSoundLocal(local);
    if (local) {
        local(file, line, function, err, fmt, args);
        va_end(args);
        return;
    }
    char text[1024];
    const int n = vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    if (n < 0) return;
    std::string out = std::string("ALSA lib ") + (file ? file : "") + ":" + std::to_string(line) + ":(" +
                      (function ? function : "") + ") " + text;
    if (err) out += std::string(": ") + g_soundStrerror(err);
    WriteErrorLine(out);
}

}  // namespace

void AskForX11WithoutWayland() {
    // A normal hint: the player's own SDL_VIDEODRIVER still wins over it.
    if (!WaylandSession()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

bool OnlyX11Refused() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver && strcasecmp(driver, "x11") == 0 && strcmp(SDL_GetError(), "x11 not available") == 0;
}

void QuietenSoundLibrary() {
    // The library that SDL opens by this name is this one, loaded once for
    // the process; held for good, as the handler must stand as long as
    // anything in it may call it (SDL's thread that looks for new devices).
    static std::once_flag once;
    std::call_once(once, [] {
        void* const library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return;
        const auto setHandler = reinterpret_cast<SetSoundErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
        g_setSoundLocal = reinterpret_cast<SetSoundLocalHandler>(dlsym(library, "snd_lib_error_set_local"));
        g_soundStrerror = reinterpret_cast<SoundStrerror>(dlsym(library, "snd_strerror"));
        if (setHandler && g_setSoundLocal && g_soundStrerror) setHandler(&SoundLibraryLine);
    });
}

}  // namespace kit::sdl
