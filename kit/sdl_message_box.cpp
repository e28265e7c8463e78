// The SDL backend's message box: the box's picture (kit/message_box.h) in a
// small window of its own over the game's, and the line on standard error
// where nobody could see one.
#include "kit/backend.h"
#include "kit/error_output.h"
#include "kit/internal.h"
#include "kit/message_box.h"
#include "kit/sdl_internal.h"
#include "kit/sjis.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit::sdl {
namespace {

// The message box: a small window of its own over the game's, which blocks
// until Enter, Space, Esc, a click on OK or its close button.
class Box {
public:
    Box(const std::string& text, const std::string& caption) : layout_(LayOutBox(text)) {
        const bool textRan = TextRunning();
        if (textRan || TextStart()) pixels_ = PaintBox(layout_);
        if (!textRan) TextEnd();
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (game.window && !(SDL_GetWindowFlags(game.window) & SDL_WINDOW_FULLSCREEN)) {
            int gx, gy, gw, gh;
            SDL_GetWindowPosition(game.window, &gx, &gy);
            SDL_GetWindowSize(game.window, &gw, &gh);
            x = gx + (gw - layout_.width) / 2;
            y = gy + (gh - layout_.height) / 2;
        }
        if (pixels_.empty()) return;
        // Hidden until it is whole: making its renderer may make SDL create the
        // window anew, and a player or another program would meet the first one.
        window_ =
            SDL_CreateWindow(CP932ToUtf8(caption).c_str(), x, y, layout_.width, layout_.height, SDL_WINDOW_HIDDEN);
        if (!window_) return;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STATIC, layout_.width,
                                         layout_.height);
        if (texture_) SDL_UpdateTexture(texture_, nullptr, pixels_.data(), layout_.width * 2);
    }

    ~Box() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    bool Ok() const { return texture_ != nullptr; }

    void Run() {
        SDL_ShowWindow(window_);
        Show();
        TakeFocus(window_);
        const Uint32 id = SDL_GetWindowID(window_);
        const unsigned long xid = XidOf(window_);
        for (bool done = false; !done;) {
            // The wait is short so that a signal to end closes the box at once.
            SDL_Event e;
            if (EndRequested()) break;
            if (!SDL_WaitEventTimeout(&e, 50)) continue;
            if (IsWindowDestroyed(e)) LoseWindow();  // the box still waits for the player
            if (IsDestroyed(e, xid)) break;          // another program closed the box for the player
            switch (e.type) {
            case SDL_KEYDOWN:
                if (e.key.windowID == id && !e.key.repeat) {
                    const SDL_Keycode k = e.key.keysym.sym;
                    done = k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || k == SDLK_ESCAPE;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                done = e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT &&
                       OnBoxButton(layout_, e.button.x, e.button.y);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID == id) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
                    else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show();
                } else if (game.window && e.window.windowID == SDL_GetWindowID(game.window)) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) game.closed = true;
                    else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && game.renderer) {
                        // the game's window keeps its last picture meanwhile
                        ShowFrame(BackBuffer());
                        SDL_RenderPresent(game.renderer);
                    }
                }
                break;
            case SDL_QUIT: game.closed = true; break;
            }
        }
    }

private:
    void Show() {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    BoxLayout layout_;
    std::vector<uint16_t> pixels_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption) {
    // Before the game's window exists, and without a display at all, too.
    const bool videoRan = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!videoRan && !StartVideo()) {
        PrintMessage(text, caption);
        return;
    }
    if (OnScreen()) {
        {
            Box box(text, caption);
            if (box.Ok()) box.Run();
            else PrintMessage(text, caption);
        }
        FocusGameWindow();  // the keyboard went with the box's window
    } else {
        PrintMessage(text, caption);  // nobody could see a box, nor close it
    }
    if (!videoRan) {
        ReleaseLostDisplay();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

}  // namespace kit::sdl
