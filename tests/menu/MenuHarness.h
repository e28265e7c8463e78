#pragma once
// The menu scene in a headless game folder: every image it loads, its sounds
// and tracks, driven frame by frame through the real loop.

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "screens/C_Menu.h"
#include "tests/play/PlayFixture.h"

namespace menu {

using play::kA;
using play::kB;
using play::kDown;
using play::kEsc;
using play::kLeft;
using play::kRight;
using play::kStart;
using play::kUp;

class MenuTest : public play::PlayTest {
protected:
    void SetUp() override {
        play::PlayTest::SetUp();
        const char* menuImages[] = {
            "Menu_1PPlay",   "Menu_2PPlay",   "Menu_HowToPlay", "Menu_Option",  "Menu_Record",      "Menu_Back_Y",
            "Menu_Back_B",   "Menu_Back_R",   "Menu_Exit",      "Menu_Endress", "Menu_ScoreAttack", "Menu_Story",
            "Menu_Practice", "Menu_Survival", "Menu_VSCom",     "Menu_VS2P",    "Menu_VS2P_not",    "Menu_SoundTest",
            "Menu_Size",     "Menu_Button",   "Menu_Frame",     "Menu_Delete",  "Menu_AdvRule",     "Menu_BGM",
            "Menu_Ojama",    "Menu_Block",    "Menu_Play",      "TextBoard"};
        for (const char* name : menuImages)
            game.WriteSolidPng(std::string("Material/CG/Menu/") + name + ".png", 200, 50, 90, 90, 200);
        game.WriteSolidPng("Material/CG/BG/RankingBoard.png", 64, 64, 10, 10, 10);
        game.WriteSolidPng("Material/CG/BG/Back_Menu01.png", 128, 128, 0, 0, 255);
        game.WriteSolidPng("Material/CG/BG/Back_Menu02.png", 128, 128, 255, 0, 0);
        game.WriteSolidPng("Material/CG/InterFace/Num_Y.png", 160, 22, 255, 255, 0);
        const char* colours = "BRWGY";
        for (int c = 0; c < 5; ++c) {
            for (int p = 1; p <= 6; ++p) {
                for (const char* kind : {"Block_", "TevroBlock_"}) {
                    game.WriteSolidPng(
                        std::string("Material/CG/InterFace/") + kind + colours[c] + std::to_string(p) + ".png", 26, 26,
                        0, 200, 0);
                }
            }
        }
        for (const char* track : {"mainbgm_01", "mainbgm_02", "mainbgm_04", "mainbgm_05", "mainbgm_06", "mainbgm_07",
                                  "mainbgm_12", "mainbgm_13", "mainbgm_14", "SelectBgm", "menubgm"})
            game.WriteFile(std::string("Material/Snd/BGM/") + track + ".ogg", play::TinyWav());
        for (int i = 1; i <= 5; ++i) game.WriteFile("OreBgm/OreBgm_" + std::to_string(i) + ".ogg", play::TinyWav());
        for (const char* se : {"Explosion", "Decision"})
            game.WriteFile(std::string("Material/Snd/SE/") + se + ".wav", play::TinyWav());
        gameState = GameState{};
    }

    // Loop starts of the five custom slots, -1 for an unused one.
    void WriteBgmConfig(const int (&ms)[5]) {
        std::string text;
        for (int v : ms) text += std::to_string(v) + "\r\n";
        game.WriteFile("OreBgm/OreBgmConfig.dat", text);
    }

    C_Menu& Menu() { return Scene<C_Menu>(); }

    void StartMenu() { Start(SCENE_MENU); }
    // Frames until the page is at full brightness and reads input.
    void FadeIn() {
        for (int i = 0; i < 60 && Menu().fadeLevel < 255; ++i) Frame();
        ASSERT_EQ(Menu().fadeLevel, 255);
    }
    // Frames of an empty keyboard until the choice made acts.
    void FadeOut() {
        for (int i = 0; i < 60 && Menu().leaving && loop->sceneId == SCENE_MENU; ++i) Frame();
    }
    // A fresh press (released the frame before).
    void Press(int key) {
        Frame();
        Frame({key});
    }
    // Shows a page as the shell does on a page change, faded in.
    void ShowPage(int page) {
        Menu().EnterPage(page);
        FadeIn();
    }
    int Handle(const std::shared_ptr<C_Sound>& s) { return s ? s->handle : -1; }
    int Handle(const std::shared_ptr<C_Image>& s) { return s ? s->handle : -1; }
    static int Stops(int handle) {
        int n = 0;
        for (const kit::LogEntry& e : kit_test::Log())
            n += e.op == "StopSoundHandle" && e.handle == handle && handle != -1;
        return n;
    }
};

}  // namespace menu
