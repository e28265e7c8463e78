#pragma once
// A headless game folder with small stand-in assets, the real frame loop, and
// scripted keys, pads and clock. Every frame goes through RunFrame, so each
// update is followed by the scene's Draw as in the game.

#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "framework/SceneManager.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/KitFixture.h"
#include "tests/support/TempGame.h"
#include "tests/support/TestWav.h"

namespace play {

// The keys of the default bindings, by the action they press.
constexpr int kUp = KEY_UP, kDown = KEY_DOWN, kLeft = KEY_LEFT, kRight = KEY_RIGHT, kA = KEY_Z, kB = KEY_X,
              kStart = KEY_SPACE, kEsc = KEY_ESC;
// Pad bits of the default bindings (pad1Mask and pad2Mask alike).
constexpr int kPadUp = PAD_UP, kPadDown = PAD_DOWN, kPadLeft = PAD_LEFT, kPadA = PadButton(3), kPadStart = PadButton(9);

// A few silent samples: enough for a real sound handle.
inline std::string TinyWav() { return testwav::Bytes(64); }

class PlayTest : public support::HeadlessKitTest {
protected:
    TempGame game;

    void SetUp() override {
        game.MakeDir("SaveData");
        const std::string se = "Material/Snd/SE/";
        for (const char* name : {"Count321", "Count0", "Pause", "TimeOver", "Move", "Rensa1"})
            game.WriteFile(se + name + ".wav", TinyWav());
        game.WriteFile("Material/Snd/BGM/mainbgm_03.ogg", TinyWav());
        const std::string ui = "Material/CG/InterFace/";
        game.WriteSolidPng(ui + "Num_B.png", 160, 22, 200, 200, 255);
        game.WriteSolidPng(ui + "Colon.png", 8, 22, 200, 200, 255);
        game.WriteSolidPng(ui + "Text_TimeUp.png", 64, 16, 255, 0, 0);
        game.WriteSolidPng(ui + "Text_GameOver.png", 64, 16, 0, 255, 0);
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        gameState = GameState{};
        hiScoreRecord = HiScoreRecord{};
        optionData = OptionData{};
        gameState.bgmChoice = 3;
        kit_test::EnableLog(true);
    }
    void BeforeStart() override { kit_test::SetClock(123456); }
    void TearDown() override {
        loop.reset();
        HeadlessKitTest::TearDown();
    }

    // Builds the scene through the factory the way the loop does on a scene change.
    // beforeInit runs after the logo was built, just before the play scene is.
    template <class F>
    void Start(int sceneId, F beforeInit) {
        loop = std::make_unique<C_SceneManager>();
        beforeInit();
        loop->sceneId = sceneId;
        loop->ChangeScene();
    }
    void Start(int sceneId) {
        Start(sceneId, [] {});
    }
    template <class T>
    T& Scene() {
        return static_cast<T&>(*loop->scene);
    }

    // One frame with exactly these keys and pad states down; the log then holds
    // only this frame's kit calls.
    void Frame(std::initializer_list<int> keys = {}, std::vector<int> pads = {}) {
        kit_test::ClearKeys();
        for (int k : keys) kit_test::SetKey(k, true);
        for (int p = 1; p <= 16; ++p) kit_test::SetPad(p, p <= int(pads.size()) ? pads[size_t(p - 1)] : 0);
        kit_test::ClearLog();
        ASSERT_TRUE(loop->RunFrame());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Plays of a sound handle in the last frame.
    static int Plays(int handle) {
        int n = 0;
        for (const kit::LogEntry& e : kit_test::Log())
            n += e.op == "PlaySoundHandle" && e.handle == handle && handle != -1;
        return n;
    }
    static int Count(const char* op) {
        int n = 0;
        for (const kit::LogEntry& e : kit_test::Log()) n += e.op == op;
        return n;
    }
    // Graphics drawn at (x, y) in the last frame.
    static std::vector<int> DrawnAt(int x, int y) {
        std::vector<int> v;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "DrawGraphic" && e.x == x && e.y == y) v.push_back(e.handle);
        return v;
    }
    // Texts drawn in the last frame, with their places.
    struct Text {
        std::string text;
        int x, y;
        bool operator==(const Text& o) const { return text == o.text && x == o.x && y == o.y; }
    };
    static std::vector<Text> Texts() {
        std::vector<Text> v;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "DrawText") v.push_back({e.text, e.x, e.y});
        return v;
    }
    static bool Drew(const std::string& text, int x, int y) {
        for (const Text& t : Texts())
            if (t == Text{text, x, y}) return true;
        return false;
    }

    std::unique_ptr<C_SceneManager> loop;
};

}  // namespace play
