#pragma once
// The play fixture's headless game folder with small stand-ins for every file
// the character select, game-over, result and ending scenes load. Each face
// sheet is one colour of its own, so a pixel of a portrait tells which sheet
// it was cut from.

#include <cstdint>
#include <string>
#include <vector>

#include "board/Characters.h"
#include "framework/Ranking.h"
#include "tests/play/PlayFixture.h"

namespace screens {

using namespace play;

constexpr int kFramesToFadeIn = 51;  // 0 to 255 in steps of 5

struct Rgb {
    int r, g, b;
};

// Sheet kinds in the order SheetColour counts them.
enum SheetKind { NORMAL1 = 0, LOSE1 = 1, NORMAL2 = 2, LOSE2 = 3 };
inline const char* const kKindNames[4] = {"_Normal1", "_Lose1", "_Normal2", "_Lose2"};

inline Rgb SheetColour(int character, int kind) { return {16 + 8 * character, 40 + 40 * kind, 200}; }
inline const Rgb kRandomSheet = {248, 248, 0};

constexpr int kPadRight = PAD_RIGHT, kPadB = PadButton(0);

class ScreenTest : public PlayTest {
protected:
    using PlayTest::Plays;

    void SetUp() override {
        PlayTest::SetUp();
        hiScoreFileStatus = HiScoreFileStatus{};
        optionData.maxComLevel = 9;
        for (const char* se : {"CharaSelect", "Decision"})
            game.WriteFile("Material/Snd/SE/" + std::string(se) + ".wav", TinyWav());
        for (const char* bgm : {"SelectBgm", "mainbgm_14"})
            game.WriteFile("Material/Snd/BGM/" + std::string(bgm) + ".ogg", TinyWav());
        const std::string ch = "Material/CG/Character/";
        for (int c = 0; c < 11; ++c) {
            char number[3];
            std::snprintf(number, sizeof number, "%02d", GetCharacterData(c)->sheet);
            for (int kind = 0; kind < 4; ++kind) {
                const Rgb colour = SheetColour(c, kind);
                game.WriteSolidPng(ch + "D" + number + kKindNames[kind] + ".png", 88, 88, uint8_t(colour.r),
                                   uint8_t(colour.g), uint8_t(colour.b));
            }
            game.WriteSolidPng(ch + "CharaName" + number + "_S.png", 8, 8, 1, 2, 3);
        }
        game.WriteSolidPng(ch + "D00_Rand.png", 88, 88, kRandomSheet.r, kRandomSheet.g, kRandomSheet.b);
        game.WriteSolidPng(ch + "CharaName00_S.png", 8, 8, 1, 2, 3);
        for (const char* bg :
             {"CharaSelect", "Result", "Result2P", "Back_Menu03", "Back_Menu04", "Back_Menu05", "Back_Menu06"})
            game.WriteSolidPng("Material/CG/BG/" + std::string(bg) + ".png", 4, 4, 9, 9, 9);
        for (const char* cursor : {"Cursor1P", "Cursor2P"})
            game.WriteSolidPng("Material/CG/InterFace/" + std::string(cursor) + ".png", 4, 4, 250, 0, 0);
        game.WriteSolidPng("Material/CG/InterFace/Num_Y.png", 160, 22, 255, 255, 0);
    }

    // Builds the scene as the loop does on a scene change; the loads it made
    // stay readable through Loaded.
    void StartScene(int sceneId) {
        kit_test::ClearLog();
        Start(sceneId);
        startLog = kit_test::Log();
    }
    void FadeIn() { Frames(kFramesToFadeIn); }

    // The handle that the scene's start loaded from the file whose path ends so.
    int Loaded(const std::string& pathEnd) const {
        for (const kit::LogEntry& e : startLog)
            if ((e.op == "LoadSoundFile" || e.op == "LoadGraphicFile" || e.op == "LoadGraphicCells") &&
                e.text.size() >= pathEnd.size() &&
                e.text.compare(e.text.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                return e.handle;
        return -1;
    }
    int Plays(const std::string& pathEnd) const { return PlayTest::Plays(Loaded(pathEnd)); }

    // A press: one frame with the keys down, then one with everything up.
    void Press(std::initializer_list<int> keys, std::vector<int> pads = {}) {
        Frame(keys, pads);
        pressSounds = kit_test::Log();
        Frame();
    }
    // Plays of a sound in the pressed frame of the last Press.
    int PressPlays(const std::string& pathEnd) const {
        const int handle = Loaded(pathEnd);
        int n = 0;
        for (const kit::LogEntry& e : pressSounds) n += e.op == "PlaySoundHandle" && e.handle == handle && handle != -1;
        return n;
    }

    // The text drawn last at (x, y) in the last frame, or "" when none.
    static std::string TextAt(int x, int y, unsigned int* colour = nullptr) {
        std::string text;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "DrawText" && e.x == x && e.y == y) {
                text = e.text;
                if (colour) *colour = e.color;
            }
        return text;
    }
    static bool DrewText(const std::string& text) {
        for (const Text& t : Texts())
            if (t.text == text) return true;
        return false;
    }
    static unsigned int Colour(int r, int g, int b) { return MakeColorCode(r, g, b) & 0xFFFF; }
    static bool PixelIs(int x, int y, Rgb c) {
        return kit_test::Pixel(x, y) == (MakeColorCode(c.r, c.g, c.b) & 0xFFFF);
    }

    // Ten rows of a table: primary 90, 80, ..., 0, secondary 5, names "ROWn".
    static void FillTable(int mode) {
        HiScoreRecord& r = hiScoreRecord;
        int32_t* primary = mode == MODE_ENDLESS        ? r.endlessScore
                           : mode == MODE_SCORE_ATTACK ? r.scoreAttackScore
                                                       : r.survivalWins;
        int32_t* secondary = mode == MODE_ENDLESS        ? r.endlessFrames
                             : mode == MODE_SCORE_ATTACK ? r.scoreAttackChain
                                                         : r.survivalScore;
        for (int i = 0; i < kRankRows; ++i) {
            primary[i] = 90 - 10 * i;
            secondary[i] = 5;
            std::snprintf(r.names[mode - 1][i], kNameBytes, "ROW%d      ", i);
        }
    }

    std::vector<kit::LogEntry> startLog;
    std::vector<kit::LogEntry> pressSounds;
};

}  // namespace screens
