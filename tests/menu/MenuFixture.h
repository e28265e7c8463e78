#pragma once
// The menu harness with what the records, options and remap pages' tests
// read from the call log: texts with their colours and shadows.

#include <string>
#include <vector>

#include "tests/menu/MenuHarness.h"

namespace menu {

// Helpers of the records, options and remap pages' tests.
class MenuPageTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        hiScoreFileStatus = HiScoreFileStatus{};
    }

    // Shows a page the way the top page's items do, faded in.
    C_Menu& OpenPage(int page) {
        C_Menu& m = Menu();
        if (page == MENU_PAGE_OPTIONS) {
            m.eraseState = -1;
            gameState.bgmChoice = 0;
        }
        ShowPage(page);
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
