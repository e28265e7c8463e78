#pragma once
// The main menu through the real frame loop, in a game folder of small
// stand-in pictures and sounds: every file the menu loads exists, so every
// image and sound has a handle of its own that the call log can tell apart.

#include <string>
#include <vector>

#include "screens/C_Menu.h"
#include "tests/play/PlayFixture.h"

namespace menu {

using play::kA;
using play::kB;
using play::kDown;
using play::kLeft;
using play::kRight;
using play::kUp;
constexpr int kEsc = 1;

class MenuTest : public play::PlayTest {
protected:
    void SetUp() override {
        play::PlayTest::SetUp();
        WriteMenuAssets();
        gameState = GameState{};
        hiScoreFileStatus = HiScoreFileStatus{};
    }

    void WriteMenuAssets() {
        const std::string menu = "Material/CG/Menu/";
        for (const char* name :
             {"Menu_1PPlay", "Menu_2PPlay", "Menu_HowToPlay", "Menu_Option", "Menu_Record", "Menu_Back_Y",
              "Menu_Back_B", "Menu_Back_R", "Menu_Exit", "Menu_Endress", "Menu_ScoreAttack", "Menu_Story",
              "Menu_Practice", "Menu_Survival", "Menu_VSCom", "Menu_VS2P", "Menu_VS2P_not", "Menu_SoundTest",
              "Menu_Size", "Menu_Button", "Menu_Frame", "Menu_Delete", "Menu_AdvRule", "Menu_BGM", "Menu_Ojama",
              "Menu_Block", "Menu_Play"})
            game.WriteSolidPng(menu + name + ".png", 8, 8, 200, 160, 40);
        game.WriteSolidPng(menu + "TextBoard.png", 640, 120, 0, 0, 0, 128);
        game.WriteSolidPng("Material/CG/BG/RankingBoard.png", 8, 8, 40, 40, 80);
        game.WriteSolidPng("Material/CG/BG/Back_Menu01.png", 128, 128, 64, 96, 176);
        game.WriteSolidPng("Material/CG/BG/Back_Menu02.png", 128, 128, 48, 72, 144);
        game.WriteSolidPng("Material/CG/InterFace/Num_Y.png", 160, 22, 248, 224, 64);
        for (const char* colour : {"B", "R", "W", "G", "Y"})
            for (int pattern = 1; pattern <= 6; ++pattern) {
                const std::string n = std::string(colour) + std::to_string(pattern) + ".png";
                game.WriteSolidPng("Material/CG/InterFace/Block_" + n, 8, 8, 90, 90, 90);
                game.WriteSolidPng("Material/CG/InterFace/TevroBlock_" + n, 8, 8, 90, 90, 90);
            }
        const std::string bgm = "Material/Snd/BGM/";
        for (const char* name : {"menubgm", "SelectBgm", "mainbgm_01", "mainbgm_02", "mainbgm_03", "mainbgm_04",
                                 "mainbgm_05", "mainbgm_06", "mainbgm_07", "mainbgm_12", "mainbgm_13", "mainbgm_14"})
            game.WriteFile(bgm + name + ".ogg", play::TinyWav());
        for (int i = 1; i <= 5; ++i) game.WriteFile("OreBgm/OreBgm_" + std::to_string(i) + ".ogg", play::TinyWav());
        for (const char* name : {"Rensa1", "Move", "Explosion", "Decision"})
            game.WriteFile("Material/Snd/SE/" + std::string(name) + ".wav", play::TinyWav());
    }

    // The menu as the factory builds it; it opens on the top page.
    C_Menu& StartMenu() {
        Start(SCENE_MENU);
        return Menu();
    }
    C_Menu& Menu() { return Scene<C_Menu>(); }

    // Shows a page the way the top page's items do, then lets it fade in.
    C_Menu& OpenPage(int page) {
        C_Menu& m = Menu();
        m.EnterPage(page);
        if (page == MENU_PAGE_OPTIONS) {
            m.eraseState = -1;
            gameState.bgmChoice = 0;
        }
        Frames(51);
        EXPECT_EQ(m.fadeLevel, 255);
        return m;
    }

    // Texts of the last frame in a font of the scene's, with their colours; the
    // frame-rate overlay, in the default font, is not among them.
    struct Drawn {
        std::string text;
        int x, y;
        unsigned int colour;
    };
    static std::vector<Drawn> TextsWithColour() {
        std::vector<Drawn> v;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "DrawText" && e.handle != -1) v.push_back({e.text, e.x, e.y, e.color});
        return v;
    }
    // The frame-rate overlay's texts of the last frame.
    static int OverlayTexts() {
        int n = 0;
        for (const kit::LogEntry& e : kit_test::Log())
            n += e.op == "DrawText" && e.handle == -1 && e.text.compare(0, 4, "FPS ") == 0;
        return n;
    }
    static unsigned int Colour(int r, int g, int b) { return MakeColorCode(r, g, b) & 0xFFFF; }
    // The text drawn at (x, y) in the last frame, "" when none.
    static std::string TextAt(int x, int y) {
        for (const Drawn& d : TextsWithColour())
            if (d.x == x && d.y == y) return d.text;
        return "";
    }
    // A text drawn over its shadow, one pixel right and down, in these colours.
    static bool DrewShadowed(const std::string& text, int x, int y, unsigned int shadow, unsigned int main) {
        bool shadowSeen = false, mainSeen = false;
        for (const Drawn& d : TextsWithColour()) {
            if (d.text != text) continue;
            shadowSeen = shadowSeen || (d.x == x + 1 && d.y == y + 1 && d.colour == shadow);
            mainSeen = mainSeen || (d.x == x && d.y == y && d.colour == main);
        }
        return shadowSeen && mainSeen;
    }
    static int Ops(const char* op, int handle) {
        int n = 0;
        for (const kit::LogEntry& e : kit_test::Log()) n += e.op == op && e.handle == handle;
        return n;
    }
};

}  // namespace menu
