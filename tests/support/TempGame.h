#pragma once
// A throw-away game folder (TempFolder) with PNG files written in it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/support/TestPng.h"

class TempGame : public TempFolder {
public:
    TempGame() : TempFolder("plinoa_game") {}

    // A w x h PNG of one colour.
    void WriteSolidPng(const std::string& rel, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        WritePng(rel, w, h, testpng::Solid(w, h, r, g, b, a));
    }

    // rgba: w * h * 4 bytes.
    void WritePng(const std::string& rel, int w, int h, const std::vector<uint8_t>& rgba) {
        if (Root().empty()) return;
        auto path = std::filesystem::path(Root()) / rel;
        std::filesystem::create_directories(path.parent_path());
        testpng::Write(path.string(), w, h, rgba);
    }
};
