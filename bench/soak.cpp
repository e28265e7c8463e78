// soak FRAMES: the whole game headless for FRAMES frames through the real frame
// loop, every frame drawn, with the scripted clock and scripted players: the
// title's attract demo, then the menu into versus-COM and endless games through
// the character select, result and game over, back to the title by the top
// page, and round again.
//
// Prints the frame rate, the resident memory at the start, at every tenth and
// at the end, and the kit's live graphic, sound and font handles (with the
// resident memory) at every scene change. Exits with 1 when the handles at a scene change exceed those
// at the first equal change (same scene left, same scene entered), or when
// handles are left once the last scene is gone.
//
// --leak-handles keeps one graphic more at every scene change and
// --leak-memory loses one heap block: both show that the checks catch a leak.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "bench/HeadlessGame.h"
#include "board/C_1Player_Play.h"
#include "board/C_2Player_Play.h"
#include "framework/GameState.h"
#include "framework/SceneFade.h"
#include "framework/SceneManager.h"
#include "kit/kit.h"
#include "screens/C_CharaSelect.h"
#include "screens/C_GameOver.h"
#include "screens/C_Logo.h"
#include "screens/C_Menu.h"
#include "screens/C_Result.h"
#include "screens/C_Title.h"

namespace {

// The keys of the default bindings, by the action they press.
constexpr int kUp = KEY_UP, kDown = KEY_DOWN, kLeft = KEY_LEFT, kRight = KEY_RIGHT, kDecide = KEY_Z, kCancel = KEY_X,
              kStart = KEY_SPACE;

const char* Named(int scene) { return SceneNameOf(scene).plain; }

long ResidentKb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The keys held in one frame. A tap presses a key only when it was up in the
// frame before, so every tap is a fresh press.
class Keys {
public:
    void Hold(int key) { now_.insert(key); }
    bool Tap(int key) {
        if (before_.count(key)) return false;
        now_.insert(key);
        return true;
    }
    void Apply() {
        kit_test::ClearKeys();
        for (int k : now_) kit_test::SetKey(k, true);
        before_ = std::move(now_);
        now_.clear();
    }

private:
    std::set<int> now_, before_;
};

// Plays the game through its scenes, everything a player does going in as keys.
// A round is four games of one mode, versus COM and endless by turns; their
// ends choose in turn play again, another character, the rules, and quit,
// which leads back through the top page to the title.
class Director {
public:
    explicit Director(C_SceneManager& loop) : loop_(loop) {}

    void Step(Keys& keys) {
        C_Scene* s = loop_.scene.get();
        if (loop_.changePending) {  // the scene has finished; the next one is built this frame
            entering_ = true;
            return;
        }
        if (entering_) {
            entering_ = false;
            Enter();
        }
        if (auto* title = dynamic_cast<C_Title*>(s)) return Title(*title, keys);
        if (auto* menu = dynamic_cast<C_Menu*>(s)) return Menu(*menu, keys);
        if (auto* chara = dynamic_cast<C_CharaSelect*>(s)) return CharaSelect(*chara, keys);
        if (auto* one = dynamic_cast<C_1Player_Play*>(s)) return Play(one->board, one->state, one->countdown, keys);
        if (auto* two = dynamic_cast<C_2Player_Play*>(s)) return Play(two->boardP1, two->state, two->countdown, keys);
        if (auto* result = dynamic_cast<C_Result*>(s)) return End(*result, result->menuCursor, keys);
        if (auto* over = dynamic_cast<C_GameOver*>(s)) {
            if (over->EntryRank() != 0) {
                keys.Tap(kDecide);  // ten letters end the name
                return;
            }
            return End(*over, over->menuCursor, keys);
        }
        // The logo moves on by itself.
    }
    int Games() const { return games_; }
    int Demos() const { return demos_; }

private:
    void Enter() {
        playFrame_ = 0;
        target_ = -1;
        rulesStep_ = 0;
        charaMoves_ = -1;
        chosen_ = false;
    }

    // Visits go in fours: straight on to the menu; a demo cut short; straight
    // on; a demo cut short. From the fifth visit on, the first of each four
    // watches a whole demo game first.
    void Title(C_Title& t, Keys& keys) {
        if (enteredTitle_ != visit_) {
            enteredTitle_ = visit_;
            watchWhole_ = visit_ % 4 == 0 && visit_ > 0;
            cut_ = visit_ % 2 == 1;
            demoPlayed_ = demoCut_ = false;
        }
        if (!FadedIn(t)) return;  // start counts only at full brightness
        if (watchWhole_) {
            if (!demoPlayed_) {
                demoPlayed_ = t.state == C_Title::STATE_PLAYING;
            } else if (t.state == C_Title::STATE_IDLE) {
                ++demos_;
                watchWhole_ = false;
            }
            return;
        }
        if (cut_ && !demoCut_) {
            if (t.state == C_Title::STATE_PLAYING && t.frame >= 300) demoCut_ = keys.Tap(kStart);
            return;
        }
        if (t.state == C_Title::STATE_IDLE) keys.Tap(kDecide);
    }

    bool Versus() const { return visit_ % 2 == 0; }

    void Menu(C_Menu& m, Keys& keys) {
        if (!m.Ready() || m.leaving) return;
        enum { ROW_BLOCK = 0, ROW_BGM = 1, ROW_PLAY = 4 };
        auto moveTo = [&](int row) {
            if (m.cursor < row) keys.Tap(kDown);
            else if (m.cursor > row) keys.Tap(kUp);
            else keys.Tap(kDecide);
        };
        switch (m.page) {
        case MENU_PAGE_TOP:
            if (ends_ < kEndChoices) {
                moveTo(Versus() ? 1 : 0);
            } else if (keys.Tap(kCancel)) {  // the round is over: back to the title
                ends_ = 0;
                ++visit_;
            }
            break;
        case MENU_PAGE_ONE_PLAYER:  // endless is the first item
        case MENU_PAGE_TWO_PLAYER:  // versus COM likewise
            moveTo(0);
            break;
        case MENU_PAGE_RULES:
            // Another block pattern and music each visit, the music previewed once.
            if (rulesStep_ == 0) {
                if (keys.Tap(kRight)) rulesStep_ = 1;
            } else if (rulesStep_ == 1) {
                if (m.cursor < ROW_BGM) keys.Tap(kDown);
                else if (keys.Tap(kRight)) rulesStep_ = 2;
            } else if (rulesStep_ == 2) {
                if (keys.Tap(kDecide)) rulesStep_ = 3;
            } else if (rulesStep_ == 3) {
                moveTo(ROW_PLAY);
            }
            break;
        default: keys.Tap(kCancel); break;
        }
    }

    // A few random steps (character, COM level, handicap), then A, for every
    // choice the mode asks of the first player and, against the COM, for it.
    void CharaSelect(C_CharaSelect& c, Keys& keys) {
        if (!Shown(c)) return;
        if (charaMoves_ < 0) charaMoves_ = int(rng_() % 6);
        if (charaMoves_ > 0) {
            if (keys.Tap(rng_() % 2 ? kRight : kUp)) --charaMoves_;
        } else if (keys.Tap(kDecide)) {
            charaMoves_ = -1;
        }
    }

    // The first player: launches onto a stack top of the same colour most of
    // the time, elsewhere now and then. After a while it stops launching and
    // raises the stack, so that every game ends. One pause per game.
    void Play(C_Field& b, int state, int countdown, Keys& keys) {
        constexpr int kPlayFrames = 3000, kPauseAt = 400, kPauseFrames = 40;
        if (state == PlayStates::STATE_ENDED) {
            if (countdown >= C_1Player_Play::kConfirmDelay) keys.Tap(kDecide);
            if (!counted_) ++games_;
            counted_ = true;
            return;
        }
        counted_ = false;
        if (state == PlayStates::STATE_PAUSED) {
            if (++pausedFrames_ >= kPauseFrames) keys.Tap(kStart);
            return;
        }
        if (state != PlayStates::STATE_PLAYING) return;
        ++playFrame_;
        if (playFrame_ == kPauseAt) {
            pausedFrames_ = 0;
            keys.Tap(kStart);
            return;
        }
        if (playFrame_ > kPlayFrames) {
            keys.Hold(kCancel);
            return;
        }
        if (b.launcherState != C_Field::LAUNCHER_READY) return;
        if (target_ < 0) target_ = PickColumn(b);
        if (b.cursor < target_) keys.Tap(kRight);
        else if (b.cursor > target_) keys.Tap(kLeft);
        else {
            keys.Tap(kDecide);
            target_ = -1;
        }
    }

    int PickColumn(const C_Field& b) {
        int matching[C_Field::kColumns], n = 0;
        for (int c = 0; c < C_Field::kColumns; ++c) {
            const int top = b.TopRow(c);
            if (top >= 2 && b.cells[c][top] == b.queue[0]) matching[n++] = c;
        }
        if (n > 0 && rng_() % 10 < 7) return matching[rng_() % unsigned(n)];
        return int(rng_() % C_Field::kColumns);
    }

    // The menu after a game (result or game over): items 0 to 3 by turns.
    void End(const C_Scene& scene, int cursor, Keys& keys) {
        if (!Shown(scene) || chosen_) return;  // the menu takes keys once faded in
        const int item = ends_ % kEndChoices;
        if (cursor < item) keys.Tap(kDown);
        else if (cursor > item) keys.Tap(kUp);
        else if (keys.Tap(kDecide)) {
            chosen_ = true;
            ++ends_;
        }
    }

    static constexpr int kEndChoices = 4;  // play again, character, rules, quit

    C_SceneManager& loop_;
    std::mt19937 rng_{20250601};
    bool entering_ = false;
    int visit_ = 0;  // rounds through the title so far
    int enteredTitle_ = -1;
    bool watchWhole_ = false, cut_ = false, demoPlayed_ = false, demoCut_ = false;
    int rulesStep_ = 0, charaMoves_ = -1;
    int playFrame_ = 0, pausedFrames_ = 0, target_ = -1;
    bool counted_ = false, chosen_ = false;
    int ends_ = 0;  // game ends chosen in this round
    int games_ = 0, demos_ = 0;
};

struct Counts {
    int graphics, sounds, fonts;
};

// The block's only pointer is overwritten at once.
void* volatile lostBlock = nullptr;
__attribute__((noinline)) void LoseHeapBlock() {
    lostBlock = std::malloc(64);
    lostBlock = nullptr;
}

Counts Live() {
    const kit_test::LiveHandleCounts n = kit_test::LiveHandles();
    return {n.graphics, n.sounds, n.fonts};
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const long frames = argc >= 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    bool leakHandles = false, leakMemory = false, usage = frames <= 0;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--leak-handles") leakHandles = true;
        else if (a == "--leak-memory") leakMemory = true;
        else usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: soak FRAMES [--leak-handles] [--leak-memory]\n");
        return 2;
    }
    HeadlessGame game("soak");
    if (!game.Ok()) {
        std::fprintf(stderr, "soak: %s\n", game.Error().c_str());
        return 2;
    }
    std::printf("soak: %ld frames in %s\n", frames, game.Root().c_str());
    std::printf("resident at start: %ld kB\n", ResidentKb());
    if (leakMemory) LoseHeapBlock();

    bool grew = false;
    int changes = 0, compared = 0;
    {
        C_SceneManager loop;
        Director director(loop);
        Keys keys;
        std::map<std::pair<int, int>, Counts> firstSeen;
        int current = SCENE_LOGO;
        Counts c = Live();
        std::printf("frame 0: start in %s: graphics %d sounds %d fonts %d\n", Named(current), c.graphics, c.sounds,
                    c.fonts);

        const auto start = std::chrono::steady_clock::now();
        auto tenthStart = start;
        long tenthFrame = 0;
        for (long f = 1; f <= frames; ++f) {
            director.Step(keys);
            keys.Apply();
            const bool changing = loop.changePending && loop.fade.waitFrames < 1;
            const int next = loop.sceneId;
            if (!loop.RunFrame()) {
                std::printf("frame %ld: the loop ended\n", f);
                return 1;
            }
            kit_test::ClearSleeps();
            if (changing) {
                ++changes;
                if (leakHandles) LoadGraphicFile("Material/CG/BG/logo.png");
                c = Live();
                std::printf("frame %ld: %s -> %s: graphics %d sounds %d fonts %d, resident %ld kB\n", f, Named(current),
                            Named(next), c.graphics, c.sounds, c.fonts, ResidentKb());
                const auto key = std::make_pair(current, next);
                auto seen = firstSeen.find(key);
                if (seen == firstSeen.end()) {
                    firstSeen.emplace(key, c);
                } else {
                    ++compared;
                    const Counts& was = seen->second;
                    if (c.graphics > was.graphics || c.sounds > was.sounds || c.fonts > was.fonts) {
                        grew = true;
                        std::printf("GROWTH: %s -> %s held graphics %d sounds %d fonts %d the first time\n",
                                    Named(current), Named(next), was.graphics, was.sounds, was.fonts);
                    }
                }
                current = next;
            }
            if (f * 10 / frames != (f - 1) * 10 / frames) {
                const auto now = std::chrono::steady_clock::now();
                const double s = std::chrono::duration<double>(now - tenthStart).count();
                std::printf("tenth %ld: frame %ld, resident %ld kB, %.0f frames per second\n", f * 10 / frames, f,
                            ResidentKb(), double(f - tenthFrame) / (s > 0 ? s : 1e-9));
                tenthStart = now;
                tenthFrame = f;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("end: %ld frames in %.1f s, %.0f frames per second; games played %d, whole demo games %d\n", frames,
                    seconds, double(frames) / (seconds > 0 ? seconds : 1e-9), director.Games(), director.Demos());
        std::printf("resident at end: %ld kB\n", ResidentKb());
    }
    const Counts left = Live();
    std::printf("after the last scene: graphics %d sounds %d fonts %d\n", left.graphics, left.sounds, left.fonts);
    std::printf("scene changes: %d, compared with an equal earlier change: %d, handle growth: %s\n", changes, compared,
                grew ? "yes" : "none");
    const bool leftOver = left.graphics != 0 || left.sounds != 0 || left.fonts != 0;
    return grew || leftOver ? 1 : 0;
}
