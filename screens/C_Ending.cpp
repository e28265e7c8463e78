/*
 * Builds the credit roll as a fixed list of mostly blank lines, filled from a sparse table of
 * indexed entries. While the opening track plays once, each update scrolls the roll up one half
 * pixel. The scene leaves for the menu on A or once the frame count passes kLastFrame, and Draw
 * colours each line by its style.
 */
#include "screens/C_Ending.h"

#include "board/Music.h"
#include "framework/SceneFade.h"
#include "kit/kit.h"

namespace {

// Every index in kRoll must stay below this count, because the constructor writes lines[index]
// directly.
constexpr int kLineCount = 97;

struct Entry {
    int index;
    int style;
    const char* text;
};

// Every line of the roll that is not blank, by its index.
const Entry kRoll[] = {
    {0, 2, "★プリノア　制作スタッフ★"},
    {4, 1, "★プロデューサー"},
    {6, 0, "森野 ユウキ"},
    {10, 1, "★キャラクターデザイン"},
    {12, 0, "葉月 あおい"},
    {14, 0, "白石 コウ"},
    {16, 0, "雪村 ミナト"},
    {20, 1, "★インターフェースデザイン"},
    {22, 0, "桐谷 ハルカ"},
    {24, 0, "朝霧 ソウタ　　（スペシャルサンクス）"},
    {26, 0, "水瀬 リョウ"},
    {27, 0, "　　　（スペシャルサンクス）"},
    {30, 1, "★ＢＧＭ"},
    {32, 0, "風見 トオル"},
    {34, 0, "七瀬 カナデ"},
    {36, 0, "柊 ケイ"},
    {40, 1, "★効果音"},
    {42, 0, "真白 ツバサ"},
    {44, 0, "東雲 レン"},
    {46, 0, "青葉 ナツキ"},
    {47, 0, "　　　（スペシャルサンクス）"},
    {50, 1, "★基本ルール考案"},
    {52, 0, "森野 ユウキ"},
    {56, 1, "★プログラミング"},
    {58, 0, "白石 コウ"},
    {60, 0, "霧島 タクミ"},
    {64, 1, "★協力"},
    {66, 0, "ブロック遊び研究会"},
    {67, 0, "  　　　　　　企画のみなさん"},
    {69, 0, "ゆうやけ創作部"},
    {70, 0, "　　　　　　　　　のみなさん"},
    {74, 1, "★制作著作"},
    {76, 0, "ゆうやけ創作部"},
    {78, 0, "チーム・ほしくず"},
    {84, 2, "★THANK YOU FOR PLAYING!!★"},
    {94, 0, "・・・それにしても、"},
    {95, 0, "  霧島 タクミは何でも"},
    {96, 0, "　　やりすぎな気がする・・・"},
};

}  // namespace

C_Ending::C_Ending() {
    // Every row starts blank with style 0, so indices missing from kRoll become empty rows that
    // still take up space.
    lines.assign(kLineCount, CreditLine{0, std::string()});
    for (const Entry& e : kRoll) lines[size_t(e.index)] = {e.style, e.text};
    scroll = 480;
    frameCount = 0;
}

void C_Ending::Init() {
    SetFadeBrightness(*this, 255);
    const MusicTrack& opening = MusicOf(BGM_OPENING);
    music = MakeSound(opening.file);
    SetSoundHandleLoopStart(opening.loopStartMs, music->handle);
    PlaySound(music, PLAY_ONCE);  // once: the loop start never comes into play
}

bool C_Ending::Update() {
    if (input->IsJustPressed(BUTTON_A, 1) || frameCount > kLastFrame) {
        // No fade-out; the music ends when the scene goes.
        *sceneId = SCENE_MENU;
        return true;
    }
    // Both values start in the constructor and move together, so scroll always equals 480 minus
    // frameCount.
    --scroll;
    ++frameCount;
    return false;
}

void C_Ending::Draw() {
    const unsigned int colours[3] = {MakeColorCode(255, 255, 255), MakeColorCode(0, 255, 255),
                                     MakeColorCode(255, 255, 0)};
    for (size_t i = 0; i < lines.size(); ++i) {
        // Any style outside 0..2 falls back to white, which keeps the colours index in range.
        const int style = lines[i].style >= 0 && lines[i].style <= 2 ? lines[i].style : 0;
        DrawDefaultText(40, 250 + 25 * int(i) + scroll / 2, lines[i].text.c_str(), colours[style], 0);
    }
}
