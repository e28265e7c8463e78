#pragma once
// Shared between the files of the SDL backend: backend_sdl.cpp, which is the
// backend, and its parts in the sdl_*.cpp files beside it. Not for the rest of
// the kit.
#include "kit/backend.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace kit::sdl {

// The game's window as every part of the backend sees it.
struct GameWindow {
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool closed = false;
    bool windowGone = false;  // destroyed by another program
};
extern GameWindow game;

// One copy per window title (sdl_instance.cpp): false, the start's failure
// noted, while another process holds the title.
bool TakeInstanceLock(const std::string& title);
void DropInstanceLock();

// Video and the game's window (sdl_window.cpp). The starts note why they fail (FailStart).
bool StartVideo();
bool OnScreen();  // false while video runs on a driver that shows nothing
bool StartWindow();
void EndWindow();
void FitWindowToMode();  // at the start and after each switch between window and full screen
void FocusGameWindow();  // then, and after every message box
void ApplyVsync();
// Shows the back buffer's picture; also what a redraw of the window shows again.
void ShowFrame(const uint16_t* back);

// What the kit does with the X library under SDL (sdl_x11.cpp).
void CatchXErrors();
void CatchLostDisplay();    // once video runs
void ReleaseLostDisplay();  // before video ends
void NoteWindowXid();       // once the game's window is made
void LoseWindow();          // another program destroyed the game's window
unsigned long XidOf(SDL_Window* window);
bool IsDestroyed(const SDL_Event& e, unsigned long xid);
bool IsWindowDestroyed(const SDL_Event& e);  // the game's window
// Without a window manager: the window put there, false when nothing was to do.
bool PlaceUnmanagedWindow(SDL_Window* window, const SDL_Rect& at);
void TakeFocus(SDL_Window* window);  // asked of a window manager, set where there is none
std::string WhyNoDisplay();

// What the kit asks of the libraries under SDL at the start (sdl_libraries.cpp).
void AskForX11WithoutWayland();  // before video starts
bool OnlyX11Refused();           // video failed on X11 alone, which took no connection
void QuietenSoundLibrary();      // before audio starts: its lines through WriteErrorLine

// The keyboard and the pads (sdl_input.cpp).
void StartInput();
void OpenPads();
void ClosePads();
void NoteInput(const SDL_Event& e);
int PadState(int pad);
int PadCount();
void Keyboard(char* keys);

// The message box (sdl_message_box.cpp).
void ShowMessageBox(const std::string& text, const std::string& caption);

// The audio device, or the silent output without one (sdl_audio.cpp).
bool OpenAudio(int& rate, MixCallback mix);
bool ResumeAudio();
void CloseAudio();

}  // namespace kit::sdl
