// The SDL backend's keyboard and pads: DirectInput key codes for SDL's
// scancodes, the pads in the kit's bit order, and the taps that come in as
// events between two reads of the state.
#include "kit/kit.h"
#include "kit/sdl_internal.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

namespace {

// One opened device: a game controller has both controller and joystick set, and a plain joystick
// has controller null. The id is the instance id that SDL's events carry; FindPad matches on it,
// and it stays -1 until the device opens.
struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    int taps = 0;  // bits that went down since the state was last read
};

// Holds at most 16 pads, in the order OpenPads opened them. PadState counts pads from 1, so pad n
// is g_pads[n - 1].
std::vector<Pad> g_pads;
// Indexed by DirectInput code. Keyboard merges it into its snapshot and then clears it.
unsigned char g_keyTaps[256] = {};  // keys that went down since the last snapshot

// DirectInput key code for each SDL scancode.
unsigned char g_dik[SDL_NUM_SCANCODES];

// Zero-fills the table first, so any scancode left out maps to code 0. Keyboard never reports code
// 0.
void BuildKeyTable() {
    memset(g_dik, 0, sizeof g_dik);
    struct {
        SDL_Scancode sc;
        unsigned char dik;
    } const table[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_2, 0x03},
        {SDL_SCANCODE_3, 0x04},
        {SDL_SCANCODE_4, 0x05},
        {SDL_SCANCODE_5, 0x06},
        {SDL_SCANCODE_6, 0x07},
        {SDL_SCANCODE_7, 0x08},
        {SDL_SCANCODE_8, 0x09},
        {SDL_SCANCODE_9, 0x0A},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D},
        {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_W, 0x11},
        {SDL_SCANCODE_E, 0x12},
        {SDL_SCANCODE_R, 0x13},
        {SDL_SCANCODE_T, 0x14},
        {SDL_SCANCODE_Y, 0x15},
        {SDL_SCANCODE_U, 0x16},
        {SDL_SCANCODE_I, 0x17},
        {SDL_SCANCODE_O, 0x18},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_D, 0x20},
        {SDL_SCANCODE_F, 0x21},
        {SDL_SCANCODE_G, 0x22},
        {SDL_SCANCODE_H, 0x23},
        {SDL_SCANCODE_J, 0x24},
        {SDL_SCANCODE_K, 0x25},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_X, 0x2D},
        {SDL_SCANCODE_C, 0x2E},
        {SDL_SCANCODE_V, 0x2F},
        {SDL_SCANCODE_B, 0x30},
        {SDL_SCANCODE_N, 0x31},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_COMMA, 0x33},
        {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F2, 0x3C},
        {SDL_SCANCODE_F3, 0x3D},
        {SDL_SCANCODE_F4, 0x3E},
        {SDL_SCANCODE_F5, 0x3F},
        {SDL_SCANCODE_F6, 0x40},
        {SDL_SCANCODE_F7, 0x41},
        {SDL_SCANCODE_F8, 0x42},
        {SDL_SCANCODE_F9, 0x43},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        {SDL_SCANCODE_SCROLLLOCK, 0x46},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_1, 0x4F},
        {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_F13, 0x64},
        {SDL_SCANCODE_F14, 0x65},
        {SDL_SCANCODE_F15, 0x66},
        {SDL_SCANCODE_LANG2, 0x70},
        {SDL_SCANCODE_INTERNATIONAL1, 0x73},
        {SDL_SCANCODE_LANG1, 0x79},
        {SDL_SCANCODE_INTERNATIONAL4, 0x79},
        {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
        {SDL_SCANCODE_KP_EQUALS, 0x8D},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_COMMA, 0xB3},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_APPLICATION, 0xDD},
    };
    // Two scancodes may share a code, as LANG1 and INTERNATIONAL4 do. Both then press the same
    // key.
    for (const auto& t : table) g_dik[t.sc] = t.dik;
}

// A stick axis must pass ±8000 to count as a direction. For example, ay = 9000 sets PAD_DOWN,
// while ay = -5000 sets nothing.
constexpr int kDeadZone = 8000;  // of 32767

// Fixed order: 0 right face, 1 top face, 2 left face, 3 bottom face,
// 4/5 shoulders, 6/7 triggers, 8 back, 9 start, 10/11 stick clicks, 12 guide.
// Decide (button 3) is the bottom face and cancel (button 0) the right one,
// where the controller's own button names put them.
const SDL_GameControllerButton kButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};
// Counts the 13 slots of kButtonOrder, including the two trigger slots that have no button.
constexpr int kOrderedButtons = int(sizeof kButtonOrder / sizeof kButtonOrder[0]);

// The kit's bit of a controller button: a direction for the d-pad.
int ControllerButtonBit(int button) {
    // The d-pad is checked first because it gives directions, not numbered buttons. Any other
    // button maps by its slot: BUTTON_A sits at slot 3, so it gives PadButton(3). An event's
    // button is never INVALID, so slots 6 and 7 never match here.
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PAD_UP;
    }
    for (int k = 0; k < kOrderedButtons; ++k)
        if (kButtonOrder[k] == button) return PadButton(k);
    // A button outside both the switch and the order gives 0, so its press adds no tap.
    return 0;
}

// A diagonal sets two bits. For example, SDL_HAT_RIGHTUP gives PAD_RIGHT | PAD_UP.
int HatBits(Uint8 hat) {
    return (hat & SDL_HAT_DOWN ? PAD_DOWN : 0) | (hat & SDL_HAT_LEFT ? PAD_LEFT : 0) |
           (hat & SDL_HAT_RIGHT ? PAD_RIGHT : 0) | (hat & SDL_HAT_UP ? PAD_UP : 0);
}

// The left stick and the d-pad are OR'd, so either one gives a direction.
int ControllerState(SDL_GameController* c) {
    int m = 0;
    int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    if (ay > kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) m |= PAD_DOWN;
    if (ax < -kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) m |= PAD_LEFT;
    if (ax > kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) m |= PAD_RIGHT;
    if (ay < -kDeadZone || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) m |= PAD_UP;
    for (int k = 0; k < kOrderedButtons; ++k) {
        bool down;
        // Slots 6 and 7 read the triggers as axes, which count as down past 16000.
        if (k == 6) down = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16000;
        else if (k == 7) down = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16000;
        else down = SDL_GameControllerGetButton(c, kButtonOrder[k]) != 0;
        if (down) m |= PadButton(k);
    }
    return m;
}

// Treats axes 0 and 1 as the stick and hat 0 as the d-pad. Buttons map by raw index, up to
// kPadButtonCount. Each count is checked first, so a device without axes or hats reads them as 0.
int JoystickState(SDL_Joystick* j) {
    int ax = SDL_JoystickNumAxes(j) > 0 ? SDL_JoystickGetAxis(j, 0) : 0;
    int ay = SDL_JoystickNumAxes(j) > 1 ? SDL_JoystickGetAxis(j, 1) : 0;
    Uint8 hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : 0;
    int m = HatBits(hat);
    if (ay > kDeadZone) m |= PAD_DOWN;
    if (ax < -kDeadZone) m |= PAD_LEFT;
    if (ax > kDeadZone) m |= PAD_RIGHT;
    if (ay < -kDeadZone) m |= PAD_UP;
    int nb = SDL_JoystickNumButtons(j);
    for (int k = 0; k < nb && k < kPadButtonCount; ++k)
        if (SDL_JoystickGetButton(j, k)) m |= PadButton(k);
    return m;
}

// Returns null for an event from a device that OpenPads did not open.
Pad* FindPad(SDL_JoystickID id) {
    for (Pad& p : g_pads)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

namespace kit::sdl {

// Must run before NoteInput or Keyboard, since both read g_dik.
void StartInput() {
    BuildKeyTable();
    memset(g_keyTaps, 0, sizeof g_keyTaps);
}

void OpenPads() {
    g_pads.clear();
    int n = SDL_NumJoysticks();
    // Stops at 16 pads, which matches the bound that g_pads keeps.
    for (int i = 0; i < n && g_pads.size() < 16; ++i) {
        Pad p;
        // A device that SDL maps as a controller is read through the controller's named buttons.
        // Its joystick belongs to the controller, which is why ClosePads closes only the
        // controller.
        if (SDL_IsGameController(i)) {
            p.controller = SDL_GameControllerOpen(i);
            if (p.controller) p.joystick = SDL_GameControllerGetJoystick(p.controller);
        } else {
            p.joystick = SDL_JoystickOpen(i);
        }
        // A device that fails to open is skipped. Because of this, pad numbers need not match
        // SDL's device indices.
        if (!p.joystick) continue;
        p.id = SDL_JoystickInstanceID(p.joystick);
        g_pads.push_back(p);
    }
}

void ClosePads() {
    for (auto& p : g_pads) {
        if (p.controller) SDL_GameControllerClose(p.controller);
        else if (p.joystick) SDL_JoystickClose(p.joystick);
    }
    g_pads.clear();
}

// A press counts at the next read of the state even when it is released
// before then, so no tap is lost between two frames. Axes have no taps.
void NoteInput(const SDL_Event& e) {
    Pad* p = nullptr;
    switch (e.type) {
    case SDL_KEYDOWN:
        // The bound check keeps the index inside g_dik. An unmapped key lands in g_keyTaps[0],
        // which Keyboard never reports.
        if (e.key.keysym.scancode < SDL_NUM_SCANCODES) g_keyTaps[g_dik[e.key.keysym.scancode]] = 1;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        // A controller pad takes taps only from controller events. SDL also sends joystick events
        // for it, and the !p->controller tests below drop those, so each press counts once and in
        // the kit's order.
        if ((p = FindPad(e.cbutton.which)) && p->controller) p->taps |= ControllerButtonBit(e.cbutton.button);
        break;
    case SDL_JOYBUTTONDOWN:
        if ((p = FindPad(e.jbutton.which)) && !p->controller && e.jbutton.button < kPadButtonCount)
            p->taps |= PadButton(e.jbutton.button);
        break;
    case SDL_JOYHATMOTION:
        // Only hat 0 counts, as in JoystickState.
        if ((p = FindPad(e.jhat.which)) && !p->controller && e.jhat.hat == 0) p->taps |= HatBits(e.jhat.value);
        break;
    }
}

int PadState(int pad) {
    // Any number past PadCount() gives 0.
    if (size_t(pad) > g_pads.size()) return 0;
    Pad& p = g_pads[size_t(pad - 1)];
    // Taps are taken and cleared before the attach check. A tap is therefore reported at most
    // once, even by a pad that has gone.
    const int taps = p.taps;
    p.taps = 0;
    if (!SDL_JoystickGetAttached(p.joystick)) return 0;  // states come in with PumpMessages
    // A button pressed and released between two reads is missing from the live state but still set
    // in taps, so the result has it.
    return taps | (p.controller ? ControllerState(p.controller) : JoystickState(p.joystick));
}

int PadCount() { return int(g_pads.size()); }

// keys must hold 256 bytes, indexed by DirectInput code, with 1 for down. The live state is taken
// first, then the taps are merged in.
void Keyboard(char* keys) {
    memset(keys, 0, 256);
    int n = 0;
    const Uint8* st = SDL_GetKeyboardState(&n);
    // Scancodes with code 0 are skipped, so unmapped keys stay out.
    for (int sc = 0; sc < n && sc < SDL_NUM_SCANCODES; ++sc)
        if (st[sc] && g_dik[sc]) keys[g_dik[sc]] = 1;
    // Starts at 1 so that slot 0, where unmapped taps land, stays 0. The taps are cleared
    // afterwards, so each one shows in one snapshot only.
    for (int k = 1; k < 256; ++k) keys[k] = char(keys[k] | g_keyTaps[k]);
    memset(g_keyTaps, 0, sizeof g_keyTaps);
}

}  // namespace kit::sdl
