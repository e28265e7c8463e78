// Pads, keys and taps read through the SDL backend from SDL's own devices and
// events: virtual joysticks that SDL drives like real ones (one that SDL takes
// for a game controller, one plain joystick), events pushed into SDL's queue,
// and real key presses from the X server's test extension.
#include "kit/kit.h"
#include "kit/kit_test.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "tests/support/Processes.h"
#include "tests/support/Xserver.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kControllerButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;  // A .. d-pad right
constexpr int kStickButtons = kPadButtonCount;                            // all the kit reads
constexpr int kStickAxes = 4;
constexpr Sint16 kTriggerRest = -32768;  // a virtual trigger's raw rest: none of its travel

// Until pred holds, for up to two seconds; SDL's events come in as it pumps.
bool WaitUntil(const std::function<bool()>& pred) {
    for (Uint32 start = SDL_GetTicks(); !SDL_TICKS_PASSED(SDL_GetTicks(), start + 2000);) {
        if (pred()) return true;
        SDL_Delay(1);
    }
    return pred();
}

int AttachController(const char* name) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // The standard buttons and axes: SDL builds the controller mapping from the
    // masks, virtual button k being SDL_GameControllerButton k, axis k axis k.
    d.nbuttons = kControllerButtons;
    d.button_mask = (1u << kControllerButtons) - 1;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    d.name = name;
    return SDL_JoystickAttachVirtualEx(&d);
}

int AttachPlainStick(const char* name) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_ARCADE_STICK;  // no mapping: SDL does not take it for a controller
    d.nbuttons = kStickButtons;
    d.naxes = kStickAxes;
    d.nhats = 1;
    d.name = name;
    return SDL_JoystickAttachVirtualEx(&d);
}

// The kit started on its SDL backend with a real window on an X server of the
// test's own, and two virtual pads attached before the start: a game controller and a plain joystick.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        // An X server of the test's own: on a shared one the windows of tests
        // running side by side take the focus and the keyboard's keys from
        // each other, and what SDL reads as held with them.
        if (support::Run({"sh", "-c", "command -v Xvfb"}) != 0) GTEST_SKIP() << "no Xvfb to start";
        ASSERT_TRUE(server_.Ok()) << "Xvfb did not start";
        if (const char* d = getenv("DISPLAY")) oldDisplay_ = d;
        hadDisplay_ = getenv("DISPLAY") != nullptr;
        setenv("DISPLAY", server_.Display().c_str(), 1);
        displaySet_ = true;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // as the kit sets it
        // Without a window manager the window need not have the input focus;
        // SDL drops pad presses while no window of the process has it, unless
        // this hint says otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        sdlInit_ = true;
        baseline_ = SDL_NumJoysticks();  // pads of the machine, if any
        const int ci = AttachController("Plinoa test controller");
        const int si = AttachPlainStick("Plinoa test stick");
        ASSERT_GE(ci, 0) << SDL_GetError();
        ASSERT_GE(si, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(ci));
        ASSERT_FALSE(SDL_IsGameController(si));
        controller_ = SDL_JoystickOpen(ci);
        stick_ = SDL_JoystickOpen(si);
        ASSERT_NE(controller_, nullptr) << SDL_GetError();
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
        controllerId_ = SDL_JoystickInstanceID(controller_);
        stickId_ = SDL_JoystickInstanceID(stick_);
        // The kit numbers pads 1.. in SDL's device order at the start.
        controllerPad_ = ci + 1;
        stickPad_ = si + 1;

        kit_test::Reset();
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        title_ = std::string("Plinoa ") + t->test_suite_name() + "." + t->name() + " " + std::to_string(getpid());
        SetWindowTitle(title_.c_str());  // unique: tests run side by side
        ChangeWindowMode(1);
        ASSERT_EQ(StartLibrary(), 0);
        started_ = true;
        for (Uint32 id = 1; id < 256 && !window_; ++id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w && title_ == SDL_GetWindowTitle(w)) window_ = w;
        }
        ASSERT_NE(window_, nullptr);
        // At rest (triggers included) both pads read nothing.
        ASSERT_EQ(Poll(controllerPad_), 0);
        ASSERT_EQ(GetPadState(stickPad_), 0);
    }

    void TearDown() override {
        if (controller_) SDL_JoystickClose(controller_);
        if (stick_) SDL_JoystickClose(stick_);
        controller_ = stick_ = nullptr;
        if (started_) EndLibrary();  // ends SDL, and the virtual devices with it
        if (sdlInit_) SDL_Quit();
        started_ = sdlInit_ = false;
        kit_test::Reset();
        if (displaySet_) {
            if (hadDisplay_) setenv("DISPLAY", oldDisplay_.c_str(), 1);
            else unsetenv("DISPLAY");
        }
        displaySet_ = false;
    }

    // One poll of the game: PumpMessages, then the pad's state.
    int Poll(int pad) {
        EXPECT_EQ(PumpMessages(), 0);
        return GetPadState(pad);
    }

    // One poll of the game: PumpMessages, then the codes of the keys down.
    std::vector<int> PollKeys() {
        EXPECT_EQ(PumpMessages(), 0);
        char keys[256];
        EXPECT_EQ(GetKeyboardSnapshot(keys), 0);
        std::vector<int> down;
        for (int k = 0; k < 256; ++k)
            if (keys[k]) down.push_back(k);
        return down;
    }

    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void PushKey(Uint32 type, SDL_Scancode sc) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window_);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        Push(e);
    }

    void PushControllerButton(Uint32 type, SDL_JoystickID which, SDL_GameControllerButton button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = which;
        e.cbutton.button = Uint8(button);
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }

    void PushJoyButton(Uint32 type, SDL_JoystickID which, int button) {
        SDL_Event e{};
        e.type = type;
        e.jbutton.which = which;
        e.jbutton.button = Uint8(button);
        e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }

    void PushJoyHat(SDL_JoystickID which, Uint8 value) {
        SDL_Event e{};
        e.type = SDL_JOYHATMOTION;
        e.jhat.which = which;
        e.jhat.hat = 0;
        e.jhat.value = value;
        Push(e);
    }

    // The controller as the kit opened it, to see values on SDL's own scale.
    SDL_GameController* KitController() const { return SDL_GameControllerFromInstanceID(controllerId_); }

    support::Xserver server_{1024, 768};  // outlives the window: destroyed after TearDown
    std::string oldDisplay_;
    bool hadDisplay_ = false, displaySet_ = false;
    std::string title_;
    SDL_Window* window_ = nullptr;
    SDL_Joystick* controller_ = nullptr;  // our handles on the virtual devices, to drive them
    SDL_Joystick* stick_ = nullptr;
    SDL_JoystickID controllerId_ = -1, stickId_ = -1;
    int controllerPad_ = 0, stickPad_ = 0;
    int baseline_ = 0;
    bool sdlInit_ = false, started_ = false;
};

// ---------------------------------------------------------------------------
// Pads: SDL's state of each input, through GetPadState.

class SdlPads : public SdlInput {};

struct ButtonCase {
    const char* name;
    SDL_GameControllerButton button;
    int mask;
};

// README, "Controls": a recognised controller's buttons in the fixed order.
const ButtonCase kButtonTable[] = {
    {"button 0: right face (B), cancel", SDL_CONTROLLER_BUTTON_B, PadButton(0)},
    {"button 1: top face (Y)", SDL_CONTROLLER_BUTTON_Y, PadButton(1)},
    {"button 2: left face (X)", SDL_CONTROLLER_BUTTON_X, PadButton(2)},
    {"button 3: bottom face (A), decide", SDL_CONTROLLER_BUTTON_A, PadButton(3)},
    {"button 4: left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton(4)},
    {"button 5: right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton(5)},
    {"button 8: Back", SDL_CONTROLLER_BUTTON_BACK, PadButton(8)},
    {"button 9: Start", SDL_CONTROLLER_BUTTON_START, PadButton(9)},
    {"button 10: left stick press", SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton(10)},
    {"button 11: right stick press", SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton(11)},
    {"button 12: Guide", SDL_CONTROLLER_BUTTON_GUIDE, PadButton(12)},
};

const ButtonCase kDpadTable[] = {
    {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
    {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
    {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
    {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
};

// The buttons give the bits of the README's table, the d-pad the four directions.
TEST_F(SdlPads, ControllerButtonsAndDpadGiveTheirBits) {
    auto hold = [this](const ButtonCase& c) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, c.button, SDL_PRESSED), 0);
        EXPECT_EQ(Poll(controllerPad_), c.mask);
        EXPECT_EQ(Poll(controllerPad_), c.mask);  // held: SDL's state alone, the tap was read
        EXPECT_EQ(GetPadState(stickPad_), 0);
        ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, c.button, SDL_RELEASED), 0);
        EXPECT_EQ(Poll(controllerPad_), 0);
    };
    for (const ButtonCase& c : kButtonTable) hold(c);
    for (const ButtonCase& c : kDpadTable) hold(c);
}

TEST_F(SdlPads, ButtonsAndDirectionsHeldTogetherGiveTheirBitsTogether) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_PRESSED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX, -20000), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), 0);
    EXPECT_EQ(Poll(controllerPad_), PadButton(3) | PadButton(4) | PadButton(7) | PAD_UP | PAD_LEFT);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_RELEASED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_RELEASED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX, 0), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerRest), 0);
    EXPECT_EQ(Poll(controllerPad_), 0);
}

struct AxisCase {
    const char* name;
    SDL_GameControllerAxis axis;
    Sint16 raw;
    int sdlValue;  // what SDL_GameControllerGetAxis reads for raw
    int mask;
};

TEST_F(SdlPads, TriggersCountPastHalfTravel) {
    // SDL maps a trigger's raw -32768..32767 onto 0..32767, half travel (16384)
    // lying at raw 0; the kit counts a trigger past 16000 of that.
    const AxisCase cases[] = {
        {"left trigger a quarter in", SDL_CONTROLLER_AXIS_TRIGGERLEFT, -16000, 8383, 0},
        {"left trigger just short of half", SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1000, 15883, 0},
        {"left trigger three quarters in", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16000, 24383, PadButton(6)},
        {"left trigger all the way", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 32767, PadButton(6)},
        {"right trigger a quarter in", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -16000, 8383, 0},
        {"right trigger just short of half", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -1000, 15883, 0},
        {"right trigger three quarters in", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16000, 24383, PadButton(7)},
        {"right trigger all the way", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 32767, PadButton(7)},
    };
    ASSERT_NE(KitController(), nullptr);
    EXPECT_EQ(SDL_GameControllerGetAxis(KitController(), SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0);  // at rest
    EXPECT_EQ(SDL_GameControllerGetAxis(KitController(), SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0);
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, c.axis, c.raw), 0);
        EXPECT_EQ(Poll(controllerPad_), c.mask);
        EXPECT_EQ(SDL_GameControllerGetAxis(KitController(), c.axis), c.sdlValue);
        EXPECT_EQ(Poll(controllerPad_), c.mask);  // axes have no taps: the state alone
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, c.axis, kTriggerRest), 0);
        EXPECT_EQ(Poll(controllerPad_), 0);
    }
}

TEST_F(SdlPads, LeftStickGivesDirectionsPastTheDeadZone) {
    const AxisCase cases[] = {
        {"right, inside the dead zone", SDL_CONTROLLER_AXIS_LEFTX, 7999, 7999, 0},
        {"right, past the dead zone", SDL_CONTROLLER_AXIS_LEFTX, 8001, 8001, PAD_RIGHT},
        {"right, all the way", SDL_CONTROLLER_AXIS_LEFTX, 32767, 32767, PAD_RIGHT},
        {"left, inside the dead zone", SDL_CONTROLLER_AXIS_LEFTX, -7999, -7999, 0},
        {"left, past the dead zone", SDL_CONTROLLER_AXIS_LEFTX, -8001, -8001, PAD_LEFT},
        {"left, all the way", SDL_CONTROLLER_AXIS_LEFTX, -32768, -32768, PAD_LEFT},
        {"down, inside the dead zone", SDL_CONTROLLER_AXIS_LEFTY, 7999, 7999, 0},
        {"down, past the dead zone", SDL_CONTROLLER_AXIS_LEFTY, 8001, 8001, PAD_DOWN},
        {"down, all the way", SDL_CONTROLLER_AXIS_LEFTY, 32767, 32767, PAD_DOWN},
        {"up, inside the dead zone", SDL_CONTROLLER_AXIS_LEFTY, -7999, -7999, 0},
        {"up, past the dead zone", SDL_CONTROLLER_AXIS_LEFTY, -8001, -8001, PAD_UP},
        {"up, all the way", SDL_CONTROLLER_AXIS_LEFTY, -32768, -32768, PAD_UP},
        // the right stick gives no directions
        {"right stick right", SDL_CONTROLLER_AXIS_RIGHTX, 32767, 32767, 0},
        {"right stick left", SDL_CONTROLLER_AXIS_RIGHTX, -32768, -32768, 0},
        {"right stick down", SDL_CONTROLLER_AXIS_RIGHTY, 32767, 32767, 0},
        {"right stick up", SDL_CONTROLLER_AXIS_RIGHTY, -32768, -32768, 0},
    };
    ASSERT_NE(KitController(), nullptr);
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, c.axis, c.raw), 0);
        EXPECT_EQ(Poll(controllerPad_), c.mask);
        EXPECT_EQ(SDL_GameControllerGetAxis(KitController(), c.axis), c.sdlValue);
        EXPECT_EQ(Poll(controllerPad_), c.mask);
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(controller_, c.axis, 0), 0);
        EXPECT_EQ(Poll(controllerPad_), 0);
    }
}

TEST_F(SdlPads, PlainJoystickButtonsComeInTheirRawOrder) {
    for (int k = 0; k < kStickButtons; ++k) {
        SCOPED_TRACE("raw button " + std::to_string(k));
        ASSERT_EQ(SDL_JoystickSetVirtualButton(stick_, k, SDL_PRESSED), 0);
        EXPECT_EQ(Poll(stickPad_), PadButton(k));
        EXPECT_EQ(Poll(stickPad_), PadButton(k));
        EXPECT_EQ(GetPadState(controllerPad_), 0);
        ASSERT_EQ(SDL_JoystickSetVirtualButton(stick_, k, SDL_RELEASED), 0);
        EXPECT_EQ(Poll(stickPad_), 0);
    }
}

TEST_F(SdlPads, PlainJoystickHatGivesDirections) {
    const struct {
        const char* name;
        Uint8 hat;
        int mask;
    } cases[] = {
        {"up", SDL_HAT_UP, PAD_UP},
        {"down", SDL_HAT_DOWN, PAD_DOWN},
        {"left", SDL_HAT_LEFT, PAD_LEFT},
        {"right", SDL_HAT_RIGHT, PAD_RIGHT},
        {"up left", SDL_HAT_LEFTUP, PAD_UP | PAD_LEFT},
        {"up right", SDL_HAT_RIGHTUP, PAD_UP | PAD_RIGHT},
        {"down left", SDL_HAT_LEFTDOWN, PAD_DOWN | PAD_LEFT},
        {"down right", SDL_HAT_RIGHTDOWN, PAD_DOWN | PAD_RIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SDL_JoystickSetVirtualHat(stick_, 0, c.hat), 0);
        EXPECT_EQ(Poll(stickPad_), c.mask);
        EXPECT_EQ(Poll(stickPad_), c.mask);
        ASSERT_EQ(SDL_JoystickSetVirtualHat(stick_, 0, SDL_HAT_CENTERED), 0);
        EXPECT_EQ(Poll(stickPad_), 0);
    }
}

TEST_F(SdlPads, PlainJoystickAxesZeroAndOneGiveDirectionsPastTheDeadZone) {
    const struct {
        const char* name;
        int axis;
        Sint16 raw;
        int mask;
    } cases[] = {
        {"axis 0 at 7999", 0, 7999, 0},           {"axis 0 at 8001", 0, 8001, PAD_RIGHT},
        {"axis 0 at -7999", 0, -7999, 0},         {"axis 0 at -8001", 0, -8001, PAD_LEFT},
        {"axis 0 at 32767", 0, 32767, PAD_RIGHT}, {"axis 0 at -32768", 0, -32768, PAD_LEFT},
        {"axis 1 at 7999", 1, 7999, 0},           {"axis 1 at 8001", 1, 8001, PAD_DOWN},
        {"axis 1 at -7999", 1, -7999, 0},         {"axis 1 at -8001", 1, -8001, PAD_UP},
        {"axis 1 at 32767", 1, 32767, PAD_DOWN},  {"axis 1 at -32768", 1, -32768, PAD_UP},
        {"axis 2 at 32767", 2, 32767, 0},         {"axis 3 at -32768", 3, -32768, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick_, c.axis, c.raw), 0);
        EXPECT_EQ(Poll(stickPad_), c.mask);
        EXPECT_EQ(SDL_JoystickGetAxis(stick_, c.axis), c.raw);
        EXPECT_EQ(Poll(stickPad_), c.mask);
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick_, c.axis, 0), 0);
        EXPECT_EQ(Poll(stickPad_), 0);
    }
}

TEST_F(SdlPads, PadsAreCountedOnceAtTheStart) {
    EXPECT_EQ(GetPadCount(), baseline_ + 2);
    const int late = AttachController("Plinoa late controller");
    ASSERT_GE(late, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(late);
    ASSERT_NE(j, nullptr) << SDL_GetError();
    EXPECT_EQ(Poll(controllerPad_), 0);
    EXPECT_EQ(SDL_NumJoysticks(), baseline_ + 3);  // SDL sees it
    EXPECT_EQ(GetPadCount(), baseline_ + 2);       // the kit does not
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED), 0);
    EXPECT_EQ(Poll(late + 1), 0);
    EXPECT_EQ(Poll(late + 1), 0);
    EXPECT_EQ(GetPadState(controllerPad_), 0);
    EXPECT_EQ(GetPadState(stickPad_), 0);
    EXPECT_EQ(GetPadCount(), baseline_ + 2);
    EXPECT_EQ(GetPadState(0), 0);
    EXPECT_EQ(GetPadState(17), 0);
    SDL_JoystickClose(j);
}

// ---------------------------------------------------------------------------
// Taps: a press that went down and up again between two polls counts once.

class SdlTaps : public SdlInput {};

TEST_F(SdlTaps, KeyTapsBetweenTwoPollsAreSeenOnce) {
    const struct {
        const char* name;
        std::vector<SDL_Scancode> keys;
        int taps;  // of each key
        std::vector<int> seen;
    } cases[] = {
        {"one tap of Z", {SDL_SCANCODE_Z}, 1, {0x2C}},
        {"two taps of Space", {SDL_SCANCODE_SPACE}, 2, {57}},
        {"taps of several keys, seen together",
         {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_X, SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
          SDL_SCANCODE_DOWN},
         1,
         {1, 45, 200, 203, 205, 208}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.taps; ++i)
            for (SDL_Scancode k : c.keys) {
                PushKey(SDL_KEYDOWN, k);
                PushKey(SDL_KEYUP, k);
            }
        EXPECT_EQ(PollKeys(), c.seen);
        EXPECT_EQ(PollKeys(), std::vector<int>{});
    }
}

TEST_F(SdlTaps, ControllerTapsOfEveryTableButtonAndDirectionAreSeenOnce) {
    auto tap = [this](const ButtonCase& c) {
        SCOPED_TRACE(c.name);
        PushControllerButton(SDL_CONTROLLERBUTTONDOWN, controllerId_, c.button);
        PushControllerButton(SDL_CONTROLLERBUTTONUP, controllerId_, c.button);
        EXPECT_EQ(Poll(controllerPad_), c.mask);
        EXPECT_EQ(Poll(controllerPad_), 0);
    };
    for (const ButtonCase& c : kButtonTable) tap(c);
    for (const ButtonCase& c : kDpadTable) tap(c);
}

TEST_F(SdlTaps, VirtualControllerPressAndReleaseBetweenTwoPollsIsSeenOnce) {
    // Through SDL's own device path: SDL's state is up again at the poll.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED), 0);
    SDL_JoystickUpdate();
    ASSERT_EQ(SDL_JoystickSetVirtualButton(controller_, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED), 0);
    SDL_JoystickUpdate();
    ASSERT_NE(KitController(), nullptr);
    EXPECT_EQ(SDL_GameControllerGetButton(KitController(), SDL_CONTROLLER_BUTTON_B), 0);
    EXPECT_EQ(Poll(controllerPad_), PadButton(0));
    EXPECT_EQ(Poll(controllerPad_), 0);
}

TEST_F(SdlTaps, PlainJoystickButtonAndHatTapsAreSeenOnce) {
    const struct {
        const char* name;
        bool hat;   // else a raw button
        int value;  // the button's number or the hat's position
        int mask;
    } cases[] = {
        {"raw button 5", false, 5, PadButton(5)},
        {"hat left", true, SDL_HAT_LEFT, PAD_LEFT},
        {"hat down right", true, SDL_HAT_RIGHTDOWN, PAD_RIGHT | PAD_DOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hat) {
            PushJoyHat(stickId_, Uint8(c.value));
            PushJoyHat(stickId_, SDL_HAT_CENTERED);
        } else {
            PushJoyButton(SDL_JOYBUTTONDOWN, stickId_, c.value);
            PushJoyButton(SDL_JOYBUTTONUP, stickId_, c.value);
        }
        EXPECT_EQ(Poll(stickPad_), c.mask);
        EXPECT_EQ(Poll(stickPad_), 0);
    }
}

TEST_F(SdlTaps, TapsCountOnlyForTheirOwnPad) {
    // A controller's presses come as controller events, a plain joystick's as
    // joystick ones. (Raw joystick events pushed for a controller are not
    // tried: SDL's controller layer turns them into controller events itself,
    // and a hat event for a controller without hats crashes SDL 2.26.)
    PushControllerButton(SDL_CONTROLLERBUTTONDOWN, stickId_, SDL_CONTROLLER_BUTTON_A);
    PushControllerButton(SDL_CONTROLLERBUTTONUP, stickId_, SDL_CONTROLLER_BUTTON_A);
    PushControllerButton(SDL_CONTROLLERBUTTONDOWN, 12345, SDL_CONTROLLER_BUTTON_A);  // no such pad
    PushJoyButton(SDL_JOYBUTTONDOWN, 12345, 0);
    PushJoyHat(12345, SDL_HAT_UP);
    EXPECT_EQ(Poll(controllerPad_), 0);
    EXPECT_EQ(GetPadState(stickPad_), 0);
    // a tap of one pad is not seen on the other
    PushJoyButton(SDL_JOYBUTTONDOWN, stickId_, 2);
    PushJoyButton(SDL_JOYBUTTONUP, stickId_, 2);
    EXPECT_EQ(Poll(controllerPad_), 0);
    EXPECT_EQ(GetPadState(stickPad_), PadButton(2));
    PushControllerButton(SDL_CONTROLLERBUTTONDOWN, controllerId_, SDL_CONTROLLER_BUTTON_Y);
    PushControllerButton(SDL_CONTROLLERBUTTONUP, controllerId_, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(Poll(stickPad_), 0);
    EXPECT_EQ(GetPadState(controllerPad_), PadButton(1));
}

TEST_F(SdlTaps, HeldPadButtonReadsDownAtEveryPollUntilReleased) {
    // Pushed key events leave SDL's keyboard state alone (see SdlKeys for a key
    // really held); a virtual pad's button is held in SDL's own state.
    const struct {
        const char* name;
        SDL_Joystick* device;
        int button;
        int pad;
        int mask;
    } cases[] = {
        {"controller A", controller_, SDL_CONTROLLER_BUTTON_A, controllerPad_, PadButton(3)},
        {"plain joystick button 7", stick_, 7, stickPad_, PadButton(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SDL_JoystickSetVirtualButton(c.device, c.button, SDL_PRESSED), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Poll(c.pad), c.mask) << "poll " << i;
        ASSERT_EQ(SDL_JoystickSetVirtualButton(c.device, c.button, SDL_RELEASED), 0);
        EXPECT_EQ(Poll(c.pad), 0);
        EXPECT_EQ(Poll(c.pad), 0);
    }
}

// ---------------------------------------------------------------------------
// Keys really pressed: through the X server's XTEST extension, on an X server
// of the test's own (keys go to the window with the input focus, and the
// windows of tests running side by side take it from each other). SDL's
// keyboard state follows only the key events its video driver reads;
// SDL_PushEvent leaves it alone.

// libX11 and libXtst, opened at run time: the build needs no X headers.
class XTest {
public:
    bool Open() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return false;
        openDisplay_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        closeDisplay_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        keysymToKeycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
        sync_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
        query_ = reinterpret_cast<int (*)(void*, int*, int*, int*, int*)>(dlsym(xtst_, "XTestQueryExtension"));
        fakeKey_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
        if (!openDisplay_ || !closeDisplay_ || !keysymToKeycode_ || !sync_ || !query_ || !fakeKey_) return false;
        display_ = openDisplay_(nullptr);
        int a, b, c, d;
        return display_ && query_(display_, &a, &b, &c, &d);
    }

    bool Key(unsigned long keysym, bool down) {
        const unsigned char code = keysymToKeycode_(display_, keysym);
        if (!code || !fakeKey_(display_, code, down ? 1 : 0, 0)) return false;
        if (down) held_.push_back(code);
        else held_.erase(std::remove(held_.begin(), held_.end(), code), held_.end());
        sync_(display_, 0);
        return true;
    }

    ~XTest() {
        if (display_) {
            for (unsigned char code : held_) fakeKey_(display_, code, 0, 0);
            sync_(display_, 0);
            closeDisplay_(display_);
        }
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }

private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    std::vector<unsigned char> held_;
    void* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(void*) = nullptr;
    unsigned char (*keysymToKeycode_)(void*, unsigned long) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    int (*query_)(void*, int*, int*, int*, int*) = nullptr;
    int (*fakeKey_)(void*, unsigned, int, unsigned long) = nullptr;
};

class SdlKeys : public SdlInput {
protected:
    void SetUp() override {
        SdlInput::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (!xtest_.Open()) GTEST_SKIP() << "no XTEST (libXtst.so.6) on " << server_.Display();
        // Alone on its server, the window has the input focus once SDL has heard of it.
        SDL_SetWindowInputFocus(window_);
        ASSERT_TRUE(WaitUntil([this] {
            SDL_PumpEvents();
            return SDL_GetKeyboardFocus() == window_;
        }));
    }

    static int KeysDownInSdl() {
        int n = 0;
        const Uint8* st = SDL_GetKeyboardState(&n);
        int down = 0;
        for (int i = 0; i < n; ++i) down += st[i] ? 1 : 0;
        return down;
    }

    // SDL_PumpEvents reads what the server sent and queues SDL's events; the
    // kit's next PumpMessages takes them.
    static bool WaitForKeysDownInSdl(int n) {
        return WaitUntil([n] {
            SDL_PumpEvents();
            return KeysDownInSdl() == n;
        });
    }

    XTest xtest_;
};

constexpr unsigned long kXkZ = 0x7a, kXkX = 0x78, kXkSpace = 0x20, kXkEscape = 0xff1b;
constexpr unsigned long kXkLeft = 0xff51, kXkUp = 0xff52, kXkRight = 0xff53, kXkDown = 0xff54;

TEST_F(SdlKeys, HeldKeyReadsDownAtEveryPollUntilReleased) {
    ASSERT_TRUE(xtest_.Key(kXkZ, true));
    ASSERT_TRUE(WaitForKeysDownInSdl(1));
    ASSERT_EQ(SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_Z], 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PollKeys(), std::vector<int>{0x2C}) << "poll " << i;
    ASSERT_TRUE(xtest_.Key(kXkZ, false));
    ASSERT_TRUE(WaitForKeysDownInSdl(0));
    EXPECT_EQ(PollKeys(), std::vector<int>{});
    EXPECT_EQ(PollKeys(), std::vector<int>{});
}

TEST_F(SdlKeys, KeyPressedAndReleasedBetweenTwoPollsIsSeenOnce) {
    ASSERT_TRUE(xtest_.Key(kXkZ, true));
    ASSERT_TRUE(xtest_.Key(kXkZ, false));
    // Both events read by SDL: its state is up again before the poll.
    ASSERT_TRUE(WaitUntil([] {
        SDL_PumpEvents();
        SDL_Event e;
        return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP) > 0;
    }));
    EXPECT_EQ(KeysDownInSdl(), 0);
    EXPECT_EQ(PollKeys(), std::vector<int>{0x2C});
    EXPECT_EQ(PollKeys(), std::vector<int>{});
}

TEST_F(SdlKeys, GameKeysReadUnderTheirDirectInputCodes) {
    const struct {
        const char* name;
        unsigned long keysym;
        int dik;
    } cases[] = {
        {"Esc", kXkEscape, 1}, {"Z", kXkZ, 44},        {"X", kXkX, 45},          {"Space", kXkSpace, 57},
        {"Up", kXkUp, 200},    {"Left", kXkLeft, 203}, {"Right", kXkRight, 205}, {"Down", kXkDown, 208},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(xtest_.Key(c.keysym, true));
        ASSERT_TRUE(WaitForKeysDownInSdl(1));
        EXPECT_EQ(PollKeys(), std::vector<int>{c.dik});
        EXPECT_EQ(PollKeys(), std::vector<int>{c.dik});
        ASSERT_TRUE(xtest_.Key(c.keysym, false));
        ASSERT_TRUE(WaitForKeysDownInSdl(0));
        EXPECT_EQ(PollKeys(), std::vector<int>{});
    }
}

}  // namespace
