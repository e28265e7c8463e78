#pragma once
// A throw-away game folder: the test runs inside it and it is removed after.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestPng.h"

class TempGame {
public:
    TempGame() {
        char pattern[] = "/tmp/plinoa_game_XXXXXX";
        root_ = mkdtemp(pattern);
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    ~TempGame() {
        std::filesystem::current_path(oldDir_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempGame(const TempGame&) = delete;
    TempGame& operator=(const TempGame&) = delete;

    const std::string& Root() const { return root_; }

    void MakeDir(const std::string& rel) { std::filesystem::create_directories(root_ + "/" + rel); }

    void WriteFile(const std::string& rel, const std::string& bytes) {
        auto path = std::filesystem::path(root_) / rel;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    bool Exists(const std::string& rel) const {
        return std::filesystem::exists(std::filesystem::path(root_) / rel);
    }

    std::string ReadFile(const std::string& rel) const {
        std::string out;
        FILE* f = fopen((std::filesystem::path(root_) / rel).c_str(), "rb");
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        fclose(f);
        return out;
    }

    // A w x h PNG of one colour.
    void WriteSolidPng(const std::string& rel, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                       uint8_t a = 255) {
        WritePng(rel, w, h, testpng::Solid(w, h, r, g, b, a));
    }

    // rgba: w * h * 4 bytes.
    void WritePng(const std::string& rel, int w, int h, const std::vector<uint8_t>& rgba) {
        auto path = std::filesystem::path(root_) / rel;
        std::filesystem::create_directories(path.parent_path());
        testpng::Write(path.string(), w, h, rgba);
    }

private:
    std::string root_;
    std::filesystem::path oldDir_;
};
