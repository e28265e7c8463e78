#pragma once
// A headless kit, a fresh game state and one board, plus helpers that lay out
// a stack from text and read it back.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "board/Field.h"
#include "framework/GameState.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/BoardText.h"
#include "tests/support/KitFixture.h"
#include "tests/support/RefRandom.h"

namespace boardtest {

// Text of one cell: '.' empty, "BRWGY" colours 1..5, lower case a star block.
using boardtext::ColourOf;
using boardtext::Load;
using boardtext::LoadRows;

inline std::string Row(const C_Field& f, int r) {
    static const char kLetters[] = ".BRWGY";
    std::string s;
    for (int c = 0; c < C_Field::kColumns; ++c) {
        int v = f.cells[c][r];
        char ch = (v >= 0 && v <= 5) ? kLetters[v] : '?';
        if (f.star[c][r] && v > 0) ch = char(ch + ('a' - 'A'));
        s += ch;
    }
    return s;
}

inline int CountEmpty(const C_Field& f, int c) {
    int n = 0;
    for (int r = 0; r < C_Field::kRows; ++r) n += f.cells[c][r] == 0;
    return n;
}

// Two bottom rows that never group with anything of colours B, R or Y.
constexpr const char* kFloor14 = "GWGWGWG";
constexpr const char* kFloor15 = "WGWGWGW";

using reftest::RefRandom;

class FieldTest : public support::HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        gameState = GameState();
        field = std::make_unique<C_Field>();
        field->NewGame(0, 1, 1, false, false, 16, MODE_ENDLESS);
        field->SetCharacter(0);
    }
    void TearDown() override {
        field.reset();
        HeadlessKitTest::TearDown();
    }
    C_Field& F() { return *field; }
    std::unique_ptr<C_Field> field;
};

}  // namespace boardtest

#include "framework/Owners.h"
#include "tests/support/TempGame.h"
#include "tests/support/TestWav.h"

namespace boardtest {

// Runs the board in a scratch folder that holds short WAV files for every
// sound effect, so each sound gets its own handle and its plays can be told apart.
class SoundFieldTest : public FieldTest {
protected:
    void SetUp() override {
        const char* names[] = {"launch.wav", "Erase.wav", "Move.wav", "Explosion.wav", "Alert03.wav", "7140-33.wav"};
        for (const char* n : names) game_.WriteFile(std::string("Material/Snd/SE/") + n, Wav());
        for (int i = 1; i <= 10; ++i) game_.WriteFile("Material/Snd/SE/Rensa" + std::to_string(i) + ".wav", Wav());
        FieldTest::SetUp();
        kit_test::EnableLog(true);
    }
    int Plays(const std::shared_ptr<C_Sound>& sound) {
        int n = 0;
        for (const kit::LogEntry& e : kit_test::Log()) n += e.op == "PlaySoundHandle" && e.handle == sound->handle;
        return n;
    }
    static std::string Wav() { return testwav::Bytes(800, 8000, true); }

    TempGame game_;  // the working folder while the test runs
    const std::string dir_ = game_.Root();
};

}  // namespace boardtest
