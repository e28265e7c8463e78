// The SDL backend's video and the game's window: SDL's video started on a
// driver that shows a window, the window with its icon and renderer, and the
// frame shown in it.
#include "kit/internal.h"
#include "kit/leakcheck.h"
#include "kit/sdl_internal.h"
#include "kit/sjis.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kit::sdl {

GameWindow game;

namespace {

bool g_appliedVsync = false;

// The program's icon: a yellow star on deep blue, drawn here so it needs no file.
SDL_Surface* MakeIcon() {
    const int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<uint32_t*>(s->pixels);
    const float cx = 15.5f, cy = 16.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = x - cx, dy = y - cy;
            float a = SDL_atan2f(dy, dx), r = SDL_sqrtf(dx * dx + dy * dy);
            // five-pointed star: radius swings between 6 and 15 around the centre
            float k = SDL_cosf(5.0f * (a + 1.5707963f));
            float edge = 6.0f + 9.0f * (k > 0 ? k * k : 0.0f);
            uint8_t rgba[4] = {20, 30, 110, 255};
            if (r <= edge) {
                rgba[0] = 255;
                rgba[1] = 220;
                rgba[2] = 40;
            }
            memcpy(px + y * (s->pitch / 4) + x, rgba, 4);
        }
    return s;
}

// Video on a driver that shows a window. SDL falls back to one that shows
// nothing when the display refuses its connection, or fails on X11 alone; a
// game nobody can see is no start, but a display that refused one connection
// may take the next.
bool StartVisibleVideo() {
    for (int attempt = 0;; ++attempt) {
        if (!StartVideo()) {
            if (!OnlyX11Refused()) return false;
        } else {
            if (OnScreen()) return true;
            ReleaseLostDisplay();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        if (attempt == 4) {
            FailStart("no display to show the window on", WhyNoDisplay());
            return false;
        }
        SDL_Delay(Uint32(50 << attempt));
    }
}

}  // namespace

bool StartVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The box is a window of its own; closing it must not ask the game to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    AskForX11WithoutWayland();
    DeviceAllocationsScope scope;
    CatchXErrors();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!OnlyX11Refused()) FailStart("the video cannot start", SDL_GetError());  // else: no display, above
        return false;
    }
    CatchLostDisplay();
    return true;
}

// Without a display, video starts on a driver that shows nothing.
bool OnScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

bool StartWindow() {
    if (!StartVisibleVideo()) return false;
    DeviceAllocationsScope scope;
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);  // no pads is fine
    std::string utf8 = CP932ToUtf8(game.settings.title);
    Uint32 flags = SDL_WINDOW_SHOWN | (game.settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    game.window =
        SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenW, kScreenH, flags);
    if (!game.window) {
        FailStart("the window cannot be made", SDL_GetError());
        return false;
    }
    if (game.settings.icon) {
        if (SDL_Surface* icon = MakeIcon()) {
            SDL_SetWindowIcon(game.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    game.renderer = SDL_CreateRenderer(game.window, -1, game.settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!game.renderer) game.renderer = SDL_CreateRenderer(game.window, -1, SDL_RENDERER_SOFTWARE);
    if (!game.renderer) {
        FailStart("the window cannot be drawn on", SDL_GetError());
        return false;
    }
    g_appliedVsync = game.settings.vsync;
    NoteWindowXid();  // after the renderer, which may have made the window anew
    SDL_RenderSetLogicalSize(game.renderer, kScreenW, kScreenH);  // aspect kept, black bars
    FitWindowToMode();
    FocusGameWindow();
    game.texture =
        SDL_CreateTexture(game.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
    if (!game.texture) {
        FailStart("the window cannot be drawn on", SDL_GetError());
        return false;
    }
    OpenPads();
    return true;
}

void EndWindow() {
    ReleaseLostDisplay();
    ClosePads();
    if (game.texture) SDL_DestroyTexture(game.texture);
    if (game.renderer) SDL_DestroyRenderer(game.renderer);
    if (game.window) SDL_DestroyWindow(game.window);
    game.texture = nullptr;
    game.renderer = nullptr;
    game.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

// SDL takes a window that it asked for full screen or back to have the size
// asked for, and scales the picture to that size. Where no window manager
// answers, the window keeps the size it had; the kit then sizes and places it
// itself: full screen at the desktop's size at its origin, a window at the
// kit's size where SDL keeps it. SDL reads the server's notice of the new size
// at once, so the letterbox follows the size the window has.
void FitWindowToMode() {
    if (!game.window || game.windowGone) return;
    SDL_Rect at{0, 0, kScreenW, kScreenH};
    if (game.settings.windowed) SDL_GetWindowPosition(game.window, &at.x, &at.y);
    else if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(game.window), &at) != 0) return;
    if (PlaceUnmanagedWindow(game.window, at)) SDL_PumpEvents();
}

// The keyboard for the game's window, wherever it went meanwhile.
void FocusGameWindow() {
    if (game.window && !game.windowGone) TakeFocus(game.window);
}

void ApplyVsync() {
    if (!game.renderer) return;
    const bool want = game.settings.vsync;
    if (want != g_appliedVsync) {
        SDL_RenderSetVSync(game.renderer, want ? 1 : 0);
        g_appliedVsync = want;
    }
}

// Shows the back buffer's picture; also what a redraw of the window shows again.
void ShowFrame(const uint16_t* back) {
    SDL_UpdateTexture(game.texture, nullptr, back, kScreenW * 2);
    SDL_SetRenderDrawColor(game.renderer, 0, 0, 0, 255);
    SDL_RenderClear(game.renderer);
    SDL_RenderCopy(game.renderer, game.texture, nullptr, nullptr);
}

}  // namespace kit::sdl
