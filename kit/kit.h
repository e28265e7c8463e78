#pragma once
// Our multimedia kit: window, drawing, text, images, sounds, input, clock and
// random numbers, under the operation names the game calls.
//
// Handles are signed 32-bit integers, -1 on failure; every operation on -1 or
// on a deleted handle does nothing. Texts are Shift_JIS (CP932) bytes.

#include <cstdint>

// ---- start-up and window ----
int SetWindowIconResource(int resourceId);
int SetScreenMode(int width, int height, int colorBits, int refreshRate);
int ChangeWindowMode(int windowed);  // 1 window, 0 full screen
int SetResetGraphicsOnModeChange(int flag);
int SetRunWhenInactive(int flag);
int SetWindowTitle(const char* title);
int SetLogFileOutput(int flag);
int SetFlipWaitForVBlank(int flag);
int StartLibrary();  // 0, or -1 (also when another copy with the same title runs)
// Exit code of a program whose display connection broke: the kit ends it then.
constexpr int kDisplayLostExitCode = 1;
int EndLibrary();
int SetDefaultFontType(int type);
int SetDefaultFontSize(int size);
int SetDefaultFontThickness(int thickness);
int SetDrawTarget(int screen);  // -2: the back buffer

// ---- frame ----
int PumpMessages();  // 0, or -1 once the window has been closed
int SetDrawBrightness(int red, int green, int blue);
int ClearDrawTarget();
int PresentFrame();

// ---- drawing ----
// Colour codes are RGB565 in their low 16 bits.
unsigned int MakeColorCode(int red, int green, int blue);
int DrawGraphic(int x, int y, int graphic, int transparent);
int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int fill);
int SetBlendMode(int mode, int param);  // 0 none, 1 alpha

// ---- images ----
int LoadGraphicFile(const char* path, int reverse = 0);
int LoadGraphicCells(const char* path, int cellCount, int columns, int rows, int cellWidth, int cellHeight,
                     int* handles, int reverse = 0);
int CreateSubGraphic(int x, int y, int width, int height, int sourceGraphic);
int GetGraphicSize(int graphic, int* width, int* height);
int DeleteHandle(int handle);  // graphic or sound

// ---- text ----
int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSet = -1, int edgeSize = -1,
                       int italic = 0, int handle = -1);
int DeleteFontHandle(int font);
int DrawTextWithFont(int x, int y, const char* text, unsigned int color, int font, unsigned int edgeColor = 0,
                     int vertical = 0);
int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* format, ...);
int MeasureFormattedTextWithFont(int font, const char* format, ...);
int DrawDefaultText(int x, int y, const char* text, unsigned int color, unsigned int edgeColor = 0);
int DrawFormattedDefaultText(int x, int y, unsigned int color, const char* format, ...);
int MeasureDefaultText(const char* text, int lengthInBytes, int vertical = 0);

// ---- sounds ----
// Load types: how the loads that follow hold their sound, until it is set again.
enum { LOAD_DECODED = 0, LOAD_COMPRESSED = 2, LOAD_STREAMED = 3 };
// Play types: once in the background, or looped (back to the loop start at the end).
enum { PLAY_ONCE = 1, PLAY_LOOP = 3 };
int SetSoundLoadType(int type);
int LoadSoundFile(const char* path, int bufferCount = 3, int unionHandle = -1);
int PlaySoundHandle(int sound, int playType, int fromTop = 1);
int StopSoundHandle(int sound);
int IsSoundHandlePlaying(int sound);                       // 1, 0, -1 bad handle
int SetSoundHandlePan(int pan, int sound);                 // -10000 left .. 10000 right
int SetSoundHandleLoopStart(int milliseconds, int sound);  // -1 none

// ---- input ----
// Pad state bits: the four directions, then button k (counted from 0) at bit 4 + k.
enum { PAD_DOWN = 0x1, PAD_LEFT = 0x2, PAD_RIGHT = 0x4, PAD_UP = 0x8 };
constexpr int kPadButtonCount = 24;
constexpr int PadButton(int k) { return 1 << (4 + k); }
// Keyboard key codes (DirectInput's), the index of a key in the snapshot: the
// keys the game and its default bindings name.
enum {
    KEY_ESC = 1,
    KEY_3 = 4,  // the digit key 3 of the main block
    KEY_Q = 16,
    KEY_W = 17,
    KEY_ENTER = 28,
    KEY_A = 30,
    KEY_S = 31,
    KEY_D = 32,
    KEY_Z = 44,
    KEY_X = 45,
    KEY_C = 46,
    KEY_SPACE = 57,
    KEY_UP = 200,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_DOWN = 208,
};
int GetPadState(int pad);  // pads 1..16
int GetPadCount();
int GetKeyboardSnapshot(char* keys256);

// ---- time and random numbers ----
int GetMillisecondCount();
int SeedRandom(int seed);
int GetRandomUpTo(int max);

// ---- services of the system ----
// First of all, before any file or socket is opened: standard streams that are
// closed are opened on /dev/null, and a write past the file-size limit or to
// a connection whose other end has gone fails (SIGXFSZ and SIGPIPE ignored),
// and until the kit has made the window TERM, INT and HUP end the program at
// once with -1 (those ignored when it started stay ignored).
void PrepareProcess();
// Until the clock has moved on by milliseconds from its reading now; sleeps, never spins.
void Sleep(unsigned int milliseconds);
void ShowMessageBox(const char* text, const char* caption);
bool FileExists(const char* path);  // the game's path, resolved like the disk layer; any kind of entry
