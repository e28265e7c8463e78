// The busiest frame, whole, as the loop runs it: input, update, draw,
// brightness and present into the headless back buffer, with the frame-rate
// overlay on. Two scenes: versus COM with both boards in a chain step (six
// blocks fading with their effects, two of them stars, the chain popup, shake,
// counting score, a blinking gauge, a row of incoming attack icons counting
// up) while the COM plans its next launch, and the title's attract demo in
// the same state with both COM boards planning. Beside each, one recorded
// frame's draws replayed through our renderer alone, and the same draws
// through SDL's software blitter into RGB565.
//
// Medians of nine repetitions; for the time on one core run it pinned, e.g.
// taskset -c 2 build/bench/bench_frame
#include <SDL2/SDL.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCompare.h"
#include "bench/HeadlessGame.h"
#include "board/C_2Player_Play.h"
#include "framework/GameState.h"
#include "framework/SaveData.h"
#include "framework/SceneFade.h"
#include "framework/SceneManager.h"
#include "screens/C_Title.h"
#include "tests/support/BoardText.h"

namespace {

// A mid-game stack twelve rows high.
const std::initializer_list<const char*> kStack = {
    "..Y.R..", "G.YWRB.", "GRBWYBW", "RRBGYGW", "BWGGRYB", "WYBRRGY",
    "YBWRGBR", "GRWBYWB", "BGYWRGY", "RWGYBRW", "WBRGWYG", "YGBRYBR",
};

// What one board's update moves in a frame of a chain step, set again before
// every frame so that each frame is the same busiest one.
struct ChainStep {
    int cells[C_Field::kColumns][C_Field::kRows];
    bool star[C_Field::kColumns][C_Field::kRows];
    int queue[5];

    void Take(C_Field& f) {
        boardtext::Load(f, kStack);
        f.star[2][8] = f.star[5][12] = true;
        std::memcpy(cells, f.cells, sizeof cells);
        std::memcpy(star, f.star, sizeof star);
        std::memcpy(queue, f.queue, sizeof queue);
    }
    void Apply(C_Field& f) const {
        std::memcpy(f.cells, cells, sizeof cells);
        std::memcpy(f.star, star, sizeof star);
        std::memcpy(f.queue, queue, sizeof queue);
        std::memset(f.eraseColour, 0, sizeof f.eraseColour);
        const int erased[6][2] = {{0, 6}, {1, 6}, {2, 6}, {2, 7}, {4, 8}, {4, 9}};
        for (const auto& e : erased) f.eraseColour[e[0]][e[1]] = 1 + (e[0] + e[1]) % 5;
        f.boardState = C_Field::BOARD_ERASE_ANIMATION;
        f.animTimer = 30;
        f.chain = 12;
        f.popupColumn = 0;
        f.popupRow = 8;
        f.popupPoints = 123456;
        f.risePx = 13;
        f.shake = 1;
        f.launcherState = C_Field::LAUNCHER_READY;
        f.flyY = 150;
        f.hp = 4200;
        f.score = 87654321;
        f.shownScore = 87654321 - 4800;  // eight digits, counting
        // Icons of every size in the row, still counting up.
        const int unit = C_Field::AttackUnit();
        f.incomingAttack = 874 * unit;
        f.incomingSettled = 0;
        f.shownIncoming = 869 * unit;
        f.outgoingAttack = 0;
        f.comTimer = 0;  // a COM plans in its coming update
        f.level = 20;
        f.nextLevelFrame = 1 << 30;
    }
};

enum Which { TWO_PLAYER, TITLE_DEMO };

// The game in one busy scene. The kit is one per process, so one scene at a time.
class BusyScene {
public:
    explicit BusyScene(Which which) : game_("bench-frame", false) {
        if (!game_.Ok()) return;
        optionData.showFps = 1;
        loop_ = std::make_unique<C_SceneManager>();
        GameState& g = gameState;
        if (which == TWO_PLAYER) {
            g.playMode = MODE_VS_COM;
            g.characterP1 = 3;
            g.characterP2 = 7;
            g.comLevelP2 = 9;
            g.blockPattern = 1;
            g.bgmChoice = 1;
        }
        loop_->sceneId = which == TWO_PLAYER ? SCENE_2PLAYER_PLAY : SCENE_TITLE;
        loop_->changePending = true;
        // Through the fade and the countdown into play.
        for (int i = 0; i < 3000 && !Playing(); ++i) {
            Frame();
            Between();
        }
        if (!Playing()) return;
        step_[0].Take(Board(0));
        step_[1].Take(Board(1));
        busy_ = true;
        for (int i = 0; i < 30; ++i) {  // glyphs and caches made once
            Frame();
            Between();
        }
        kit_test::EnableLog(true);
        kit_test::ClearLog();
        Frame();
        for (const kit::LogEntry& e : kit_test::Log())
            if (e.op == "ClearDrawTarget" || e.op == "SetDrawBrightness" || e.op == "SetBlendMode" ||
                e.op == "DrawGraphic" || e.op == "DrawRectangle" || e.op == "DrawText")
                draws_.push_back(e);
        kit_test::EnableLog(false);
        kit_test::ClearLog();
        Between();
        ok_ = true;
    }
    bool Ok() const { return ok_; }
    const std::vector<kit::LogEntry>& Draws() const { return draws_; }

    // One frame of the loop, the busy state set again before it.
    void Frame() {
        if (busy_) {
            for (int p = 0; p < 2; ++p) step_[p].Apply(Board(p));
            if (auto* t = dynamic_cast<C_Title*>(loop_->scene.get())) {
                t->frameCount = 1200;  // far from the demo's end; the caption shows
                t->frame = 1000;
            } else if (auto* v = dynamic_cast<C_2Player_Play*>(loop_->scene.get())) {
                v->frame = 1000;
            }
        }
        loop_->RunFrame();
    }
    // The clock moves on as between frames of the game; the sound it covers is
    // mixed here, as the audio device's thread does in the game.
    static void Between() {
        kit_test::AdvanceClock(17);
        kit_test::ClearSleeps();
    }

private:
    C_Field& Board(int p) {
        if (auto* t = dynamic_cast<C_Title*>(loop_->scene.get())) return p == 0 ? t->boardP1 : t->boardP2;
        auto* v = static_cast<C_2Player_Play*>(loop_->scene.get());
        return p == 0 ? v->boardP1 : v->boardP2;
    }
    bool Playing() const {
        C_Scene* s = loop_->scene.get();
        if (auto* t = dynamic_cast<C_Title*>(s)) return t->state == C_Title::STATE_PLAYING && FadedIn(*t);
        if (auto* v = dynamic_cast<C_2Player_Play*>(s)) return v->state == C_2Player_Play::STATE_PLAYING;
        return false;
    }

    HeadlessGame game_;
    std::unique_ptr<C_SceneManager> loop_;
    ChainStep step_[2];
    std::vector<kit::LogEntry> draws_;
    bool busy_ = false;
    bool ok_ = false;
};

BusyScene& Scene(Which which) {
    static std::unique_ptr<BusyScene> scene;
    static Which current;
    if (!scene || current != which) {
        scene.reset();
        scene = std::make_unique<BusyScene>(which);
        current = which;
    }
    return *scene;
}

void WholeFrame(benchmark::State& state, Which which) {
    BusyScene& s = Scene(which);
    if (!s.Ok()) return state.SkipWithError("the scene did not reach play");
    for (auto _ : state) {
        s.Frame();
        state.PauseTiming();
        BusyScene::Between();
        state.ResumeTiming();
    }
    int draws = 0;
    for (const kit::LogEntry& e : s.Draws())
        draws += e.op == "DrawGraphic" || e.op == "DrawText" || e.op == "DrawRectangle";
    state.counters["draws"] = draws;
}

// The recorded frame's draws through our renderer, nothing else.
void OurDraws(benchmark::State& state, Which which) {
    BusyScene& s = Scene(which);
    if (!s.Ok()) return state.SkipWithError("the scene did not reach play");
    for (auto _ : state) {
        for (const kit::LogEntry& e : s.Draws()) {
            if (e.op == "ClearDrawTarget") ClearDrawTarget();
            else if (e.op == "SetDrawBrightness") SetDrawBrightness(e.a, e.b, e.b);
            else if (e.op == "SetBlendMode") SetBlendMode(e.a, e.b);
            else if (e.op == "DrawGraphic") DrawGraphic(e.x, e.y, e.handle, e.a);
            else if (e.op == "DrawRectangle") DrawRectangle(e.x, e.y, e.a, e.b, e.color, e.result);
            else if (e.op == "DrawText" && e.handle == -1) DrawDefaultText(e.x, e.y, e.text.c_str(), e.color);
            else if (e.op == "DrawText") DrawTextWithFont(e.x, e.y, e.text.c_str(), e.color, e.handle);
        }
        benchmark::DoNotOptimize(kit_test::BackBuffer()[1000]);
    }
}

// The same draws through SDL's software blitter: every graphic as a surface of
// its own pixels (RGB565 when opaque, ARGB8888 with its alpha otherwise),
// blended as our renderer blends it; SDL draws no text, so each text is a
// pre-made glyph strip of its measured width and 20 rows.
class SdlFrame {
public:
    explicit SdlFrame(const std::vector<kit::LogEntry>& draws) : draws_(draws) {
        screen_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
        shade_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
        SDL_FillRect(shade_, nullptr, 0);
        for (const kit::LogEntry& e : draws_) {
            if (e.op == "DrawGraphic" && !graphics_.count(e.handle)) graphics_[e.handle] = MakeGraphic(e.handle);
            if (e.op == "DrawText" && !texts_.count(TextKey(e))) texts_[TextKey(e)] = MakeStrip(e);
        }
    }
    ~SdlFrame() {
        for (auto& kv : graphics_) SDL_FreeSurface(kv.second);
        for (auto& kv : texts_) SDL_FreeSurface(kv.second);
        SDL_FreeSurface(shade_);
        SDL_FreeSurface(screen_);
    }
    SdlFrame(const SdlFrame&) = delete;
    SdlFrame& operator=(const SdlFrame&) = delete;

    void Draw() {
        int blendMode = 0, blendParam = 255;
        Uint8 bright[3] = {255, 255, 255};
        for (const kit::LogEntry& e : draws_) {
            if (e.op == "ClearDrawTarget") {
                SDL_FillRect(screen_, nullptr, 0);
            } else if (e.op == "SetDrawBrightness") {
                bright[0] = Uint8(e.a);
                bright[1] = bright[2] = Uint8(e.b);
            } else if (e.op == "SetBlendMode") {
                blendMode = e.a;
                blendParam = e.b;
            } else if (e.op == "DrawGraphic") {
                SDL_Surface* s = graphics_[e.handle];
                if (!s) continue;
                const bool alpha = e.a != 0 && SDL_ISPIXELFORMAT_ALPHA(s->format->format);
                const Uint8 weight = Uint8(blendMode == 1 ? blendParam : 255);
                SDL_SetSurfaceBlendMode(s, alpha || weight < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetSurfaceAlphaMod(s, weight);
                SDL_SetSurfaceColorMod(s, bright[0], bright[1], bright[2]);
                SDL_Rect at{e.x, e.y, s->w, s->h};
                SDL_BlitSurface(s, nullptr, screen_, &at);
            } else if (e.op == "DrawRectangle") {
                SDL_Rect r{e.x, e.y, e.a - e.x, e.b - e.y};
                if (blendMode == 1 && blendParam < 255) {
                    // A blended fill is a blit of a plain surface with a surface alpha.
                    SDL_SetSurfaceBlendMode(shade_, SDL_BLENDMODE_BLEND);
                    SDL_SetSurfaceAlphaMod(shade_, Uint8(blendParam));
                    SDL_Rect src{0, 0, r.w, r.h};
                    SDL_BlitSurface(shade_, &src, screen_, &r);
                } else {
                    SDL_FillRect(screen_, &r, e.color);
                }
            } else if (e.op == "DrawText") {
                SDL_Surface* s = texts_[TextKey(e)];
                SDL_Rect at{e.x, e.y, s->w, s->h};
                SDL_BlitSurface(s, nullptr, screen_, &at);
            }
        }
        benchmark::DoNotOptimize(static_cast<uint16_t*>(screen_->pixels)[1000]);
    }

private:
    static std::string TextKey(const kit::LogEntry& e) { return std::to_string(e.handle) + ":" + e.text; }

    static SDL_Surface* MakeGraphic(int handle) {
        kit_test::GraphicPixels px;
        if (!kit_test::CopyGraphicPixels(handle, px)) return nullptr;
        if (px.alpha.empty()) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px.w, px.h, 16, SDL_PIXELFORMAT_RGB565);
            for (int y = 0; y < px.h; ++y)
                std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &px.rgb565[size_t(y) * size_t(px.w)],
                            size_t(px.w) * 2);
            return s;
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px.w, px.h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < px.h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < px.w; ++x) {
                const size_t i = size_t(y) * size_t(px.w) + size_t(x);
                const uint32_t c = px.rgb565[i];
                const uint32_t r = (c >> 11) << 3, g = ((c >> 5) & 63) << 2, b = (c & 31) << 3;
                row[x] = uint32_t(px.alpha[i]) << 24 | r << 16 | g << 8 | b;
            }
        }
        return s;
    }

    static SDL_Surface* MakeStrip(const kit::LogEntry& e) {
        const int w = e.handle == -1 ? MeasureDefaultText(e.text.c_str(), int(e.text.size()))
                                     : MeasureFormattedTextWithFont(e.handle, "%s", e.text.c_str());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w > 0 ? w : 1, 20, 32, SDL_PIXELFORMAT_ARGB8888);
        // Strokes, their anti-aliased edges and the space between, as a glyph has.
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const int k = (x + y / 3) % 5;
                const uint32_t a = k == 0 ? 255 : k == 1 ? 128 : 0;
                row[x] = a << 24 | 0xFFFFFF;
            }
        }
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        return s;
    }

    const std::vector<kit::LogEntry> draws_;
    SDL_Surface* screen_ = nullptr;
    SDL_Surface* shade_ = nullptr;
    std::map<int, SDL_Surface*> graphics_;
    std::map<std::string, SDL_Surface*> texts_;
};

void SdlDraws(benchmark::State& state, Which which) {
    BusyScene& s = Scene(which);
    if (!s.Ok()) return state.SkipWithError("the scene did not reach play");
    SdlFrame sdl(s.Draws());
    for (auto _ : state) sdl.Draw();
}

void BM_TwoPlayerFrame(benchmark::State& state) { WholeFrame(state, TWO_PLAYER); }
void BM_TwoPlayerOurDraws(benchmark::State& state) { OurDraws(state, TWO_PLAYER); }
void BM_TwoPlayerSdlDraws(benchmark::State& state) { SdlDraws(state, TWO_PLAYER); }
void BM_TitleDemoFrame(benchmark::State& state) { WholeFrame(state, TITLE_DEMO); }
void BM_TitleDemoOurDraws(benchmark::State& state) { OurDraws(state, TITLE_DEMO); }
void BM_TitleDemoSdlDraws(benchmark::State& state) { SdlDraws(state, TITLE_DEMO); }

#define FRAME_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)
FRAME_BENCH(BM_TwoPlayerFrame);
FRAME_BENCH(BM_TwoPlayerOurDraws);
FRAME_BENCH(BM_TwoPlayerSdlDraws);
FRAME_BENCH(BM_TitleDemoFrame);
FRAME_BENCH(BM_TitleDemoOurDraws);
FRAME_BENCH(BM_TitleDemoSdlDraws);

}  // namespace

int main(int argc, char** argv) {
    return benchcompare::Main(argc, argv,
                              {{"BM_TwoPlayerFrame", "BM_TwoPlayerSdlDraws"},
                               {"BM_TwoPlayerOurDraws", "BM_TwoPlayerSdlDraws"},
                               {"BM_TitleDemoFrame", "BM_TitleDemoSdlDraws"},
                               {"BM_TitleDemoOurDraws", "BM_TitleDemoSdlDraws"}});
}
