// The SDL backend: a real window and devices. Its parts are in the files
// beside it: the video and the game's window (sdl_window.cpp), the X library
// under SDL (sdl_x11.cpp), the keyboard and pads (sdl_input.cpp), the message
// box (sdl_message_box.cpp), the audio device (sdl_audio.cpp) and what the kit
// asks of the libraries under SDL (sdl_libraries.cpp). Its start takes the
// one-copy lock first (sdl_instance.cpp).
#include "kit/backend.h"
#include "kit/error_output.h"
#include "kit/sdl_internal.h"
#include "kit/sjis.h"

#include <SDL2/SDL.h>

#include <string>

namespace kit {
namespace {

using sdl::game;

// What the system sent: the game's window closed, and the input's taps.
void Handle(const SDL_Event& e) {
    if (sdl::IsWindowDestroyed(e)) sdl::LoseWindow();
    switch (e.type) {
    case SDL_QUIT: game.closed = true; break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) game.closed = true;
        break;
    default: sdl::NoteInput(e); break;
    }
}

class SdlBackendImpl final : public Backend {
public:
    bool Start(const WindowSettings& settings) override {
        if (!sdl::TakeInstanceLock(settings.title)) return false;
        // Before SDL and the libraries it loads may write anything.
        StartErrorRelay();
        sdl::StartInput();
        game.settings = settings;
        game.closed = false;
        return sdl::StartWindow();
    }

    void End() override {
        sdl::EndWindow();
        SDL_Quit();
        sdl::DropInstanceLock();
        EndErrorRelay();  // no thread of SDL's is left to write
    }

    bool Pump() override {
        if (!game.window) return false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
        return !game.closed;
    }

    void Present(const uint16_t* back) override {
        if (!game.renderer || game.windowGone) return;  // nobody sees a window that is gone
        sdl::ShowFrame(back);
        SDL_RenderPresent(game.renderer);
    }

    int SetWindowed(bool windowed) override {
        game.settings.windowed = windowed;
        if (!game.window) return 0;
        if (SDL_SetWindowFullscreen(game.window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return -1;
        sdl::FitWindowToMode();
        sdl::FocusGameWindow();
        return 0;
    }

    void SetTitle(const std::string& title) override {
        game.settings.title = title;
        if (game.window) SDL_SetWindowTitle(game.window, CP932ToUtf8(title).c_str());
    }

    void SetVsync(bool vsync) override {
        game.settings.vsync = vsync;
        sdl::ApplyVsync();
    }

    int PadState(int pad) override { return sdl::PadState(pad); }
    int PadCount() override { return sdl::PadCount(); }
    void Keyboard(char* keys) override { sdl::Keyboard(keys); }

    int ClockMs() override { return SystemClockMs(); }
    void Sleep(unsigned int ms) override { SystemSleep(ms); }

    void MessageBox(const std::string& text, const std::string& caption) override {
        sdl::ShowMessageBox(text, caption);
    }

    bool OpenAudio(int& rate, MixCallback mix) override { return sdl::OpenAudio(rate, mix); }
    bool ResumeAudio() override { return sdl::ResumeAudio(); }
    void CloseAudio() override { sdl::CloseAudio(); }
};

}  // namespace

Backend& SdlBackend() {
    static SdlBackendImpl backend;
    return backend;
}

}  // namespace kit
