/*
 * Drives the ending scene through the shared screen fixture and checks it by the draw and sound
 * calls it logs. Each test starts the scene and runs updates with Frame or RunFrame. It then reads
 * the scene's frame counter, the loop's scene id and scene object, or the DrawText entries of the
 * last frame. A scene change shows up in two steps: the loop's scene id switches on the leaving
 * update, and the old scene object lives until the next update.
 */
#include <set>
#include <typeinfo>

#include "board/MusicTable.h"
#include "screens/C_Ending.h"
#include "screens/C_Menu.h"
#include "tests/screens/ScreenFixture.h"

namespace {

using namespace screens;

class Ending : public ScreenTest {
protected:
    C_Ending& S() { return Scene<C_Ending>(); }
    // The roll's lines of the last frame, in drawing order.
    static std::vector<kit::LogEntry> Lines() {
        std::vector<kit::LogEntry> v;
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "DrawText" && e.x == 40) v.push_back(e);
        return v;
    }
};

TEST_F(Ending, RollRunsUntilUpdate5942ThenLeadsToTheMenu) {
    StartScene(SCENE_ENDING);
    // Updates 1 to 5941 must all stay in the ending; the assertion message carries the number of
    // any update that left too early.
    for (int update = 1; update <= 5941; ++update) {
        Frame();
        ASSERT_EQ(loop->sceneId, SCENE_ENDING) << update;
    }
    EXPECT_EQ(S().frameCount, 5941);        // update 5941 found 5940 and went on
    EXPECT_EQ(loop->fade.brightness, 255);  // no fade at either end
    // Update 5942 sets the menu id, but the ending object still runs this update; the menu object
    // appears only one update later.
    Frame();
    EXPECT_EQ(loop->sceneId, SCENE_MENU);
    EXPECT_EQ(typeid(*loop->scene), typeid(C_Ending));
    Frame();
    EXPECT_EQ(typeid(*loop->scene), typeid(C_Menu));
}

TEST_F(Ending, AOnTheFirstUpdateLeadsToTheMenuAndTheMusicStopsWithTheScene) {
    struct Case {
        const char* name;
        std::vector<int> keys, pads;
    } cases[] = {{"keyboard", {kA}, {}}, {"pad 1", {}, {kPadA}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pad count follows the case, so the keyboard case runs with no pad connected.
        kit_test::SetPadCount(c.pads.empty() ? 0 : 1);
        StartScene(SCENE_ENDING);
        const int music = Loaded("mainbgm_14.ogg");
        ASSERT_NE(music, -1);
        int plays = 0, loopStart = -1;
        // The music's play and loop-start calls happen while the scene starts, so they are read
        // from startLog rather than from a frame's log.
        for (const kit::LogEntry& e : startLog) {
            if (e.op == "PlaySoundHandle" && e.handle == music) {
                ++plays;
                EXPECT_EQ(e.a, 1);  // once, not looped
            }
            if (e.op == "SetSoundHandleLoopStart" && e.handle == music) loopStart = e.a;
        }
        EXPECT_EQ(plays, 1);
        // The ending plays its own file but takes its loop start from the opening theme's entry;
        // kMusicTracks is indexed from zero, hence the minus one.
        EXPECT_EQ(loopStart, kMusicTracks[BGM_OPENING - 1].loopStartMs);  // the opening theme's
        kit_test::ClearKeys();
        for (int k : c.keys) kit_test::SetKey(k, true);
        kit_test::SetPad(1, c.pads.empty() ? 0 : c.pads[0]);
        // A is held on the very first update: the scene id goes to the menu before the frame
        // counter moves, so the counter stays 0.
        ASSERT_TRUE(loop->RunFrame());
        EXPECT_EQ(loop->sceneId, SCENE_MENU);
        EXPECT_EQ(S().frameCount, 0);
        // The music still plays on the leaving update; one update later the ending object is gone
        // and the handle reports -1.
        EXPECT_EQ(IsSoundHandlePlaying(music), 1);
        Frame();
        EXPECT_EQ(typeid(*loop->scene), typeid(C_Menu));
        EXPECT_EQ(IsSoundHandlePlaying(music), -1);  // deleted with the ending
    }
}

TEST_F(Ending, LinesRiseHalfAPixelPerUpdate) {
    StartScene(SCENE_ENDING);
    struct Step {
        int updates;  // in total so far
        int offset;   // scroll / 2, truncated toward zero
    } steps[] = {{1, 239}, {2, 239}, {3, 238}, {480, 0}, {481, 0}, {482, -1}, {483, -1}, {484, -2}};
    int done = 0;
    for (const Step& s : steps) {
        while (done < s.updates) {
            Frame();
            ++done;
        }
        SCOPED_TRACE(s.updates);
        const std::vector<kit::LogEntry> lines = Lines();
        ASSERT_EQ(lines.size(), 97u);
        // Lines sit 25 pixels apart from a base of 250, and all of them move by the same offset.
        for (int i = 0; i < 97; ++i) EXPECT_EQ(lines[size_t(i)].y, 250 + 25 * i + s.offset) << i;
    }
}

TEST_F(Ending, RollTextsAndColours) {
    StartScene(SCENE_ENDING);
    Frame();
    const std::vector<kit::LogEntry> lines = Lines();
    ASSERT_EQ(lines.size(), 97u);
    const unsigned int white = Colour(255, 255, 255), cyan = Colour(0, 255, 255), yellow = Colour(255, 255, 0);
    struct Fixed {
        int index;
        const char* text;
        unsigned int colour;
    } fixed[] = {
        {0, "★プリノア　制作スタッフ★", yellow},
        {4, "★プロデューサー", cyan},
        {10, "★キャラクターデザイン", cyan},
        {20, "★インターフェースデザイン", cyan},
        {27, "　　　（スペシャルサンクス）", white},
        {30, "★ＢＧＭ", cyan},
        {40, "★効果音", cyan},
        {47, "　　　（スペシャルサンクス）", white},
        {50, "★基本ルール考案", cyan},
        {56, "★プログラミング", cyan},
        {64, "★協力", cyan},
        {67, "  　　　　　　企画のみなさん", white},
        {70, "　　　　　　　　　のみなさん", white},
        {74, "★制作著作", cyan},
        {84, "★THANK YOU FOR PLAYING!!★", yellow},
        {94, "・・・それにしても、", white},
        {96, "　　やりすぎな気がする・・・", white},
    };
    for (const Fixed& f : fixed) {
        EXPECT_EQ(lines[size_t(f.index)].text, f.text) << f.index;
        EXPECT_EQ(lines[size_t(f.index)].color, f.colour) << f.index;
    }
    // Name lines are only checked to be non-empty and white; every index in neither set must be an
    // empty string.
    const std::set<int> names = {6, 12, 14, 16, 22, 24, 26, 32, 34, 36, 42, 44, 46, 52, 58, 60, 66, 69, 76, 78, 95};
    std::set<int> filled;
    for (const Fixed& f : fixed) filled.insert(f.index);
    for (int i = 0; i < 97; ++i) {
        const kit::LogEntry& line = lines[size_t(i)];
        if (names.count(i)) {
            EXPECT_FALSE(line.text.empty()) << i;
            EXPECT_EQ(line.color, white) << i;
        } else if (!filled.count(i)) {
            EXPECT_EQ(line.text, "") << i << " should be blank";
        }
    }
    const std::string sw = "（スペシャルサンクス）";
    const std::string& line24 = lines[24].text;
    EXPECT_EQ(line24.substr(line24.size() - sw.size() - 4), "　　" + sw);
    const std::string& line95 = lines[95].text;
    EXPECT_EQ(line95.substr(0, 2), "  ");
    EXPECT_EQ(line95.substr(line95.size() - std::string("は何でも").size()), "は何でも");
}

}  // namespace
