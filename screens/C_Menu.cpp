/*
 * Runs the main menu as a set of pages that share one cursor, one fade and the per-direction
 * repeat counters. Update and Draw dispatch on page, and any unknown page is forced to the debug
 * page. Init loads the images, the streamed preview tracks, the block previews and the fonts, then
 * starts the menu music looping. A page acts through Choose, which sets leaving so the fade turns
 * into a fade-out and cursor moves stop; EnterPage resets the cursor, the fade and those flags for
 * the next page. Update ends the scene once the scene id no longer names the menu.
 */
#include "screens/C_Menu.h"

#include <string>

#include "framework/DigitStrip.h"
#include "framework/GameState.h"
#include "framework/KeyRepeat.h"
#include "framework/SceneFade.h"
#include "framework/SceneFonts.h"
#include "kit/kit.h"

namespace {

constexpr int kRepeatDelay = 10;
// The background tile size in pixels; scroll wraps at this value.
constexpr int kTile = 128;

// Rows colour by colour (blue, red, white, green, yellow), patterns 1 to 6;
// one colour of each pattern shows its star block.
const char* const kPreviews[C_Menu::kColourCount][C_Menu::kPatternCount] = {
    {"TevroBlock_B1", "Block_B2", "Block_B3", "Block_B4", "Block_B5", "TevroBlock_B6"},
    {"Block_R1", "TevroBlock_R1", "Block_R3", "Block_R4", "Block_R5", "Block_R6"},
    {"Block_W1", "Block_W2", "TevroBlock_W1", "Block_W4", "Block_W5", "Block_W6"},
    {"Block_G1", "Block_G2", "Block_G3", "TevroBlock_G4", "Block_G5", "Block_G6"},
    {"Block_Y1", "Block_Y2", "Block_Y3", "Block_Y4", "TevroBlock_Y5", "Block_Y6"},
};

// Update uses d both as the REPEAT_ index and to pick the binding here, so this order has to
// follow the REPEAT_ ids.
const int kDirectionBinding[4] = {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT};

}  // namespace

C_Menu::C_Menu() {
    // The handles stay at -1 until LoadDigitStrip fills them during Init.
    for (int& h : digitImages) h = -1;
    fadeLevel = 0;
    gameState.ConstructMenu();
}

C_Menu::~C_Menu() {
    for (int h : digitImages) DeleteHandle(h);
    DeleteFontHandle(fontSmall);
    DeleteFontHandle(fontLarge);
    // The shared owners go with the members; the menu music stops with its handle.
}

void C_Menu::Init() {
    // A play mode still set, as after the game over's rules choice, reopens the menu on the rules
    // page; otherwise it opens on the top page.
    page = gameState.playMode != MODE_NONE ? MENU_PAGE_RULES : MENU_PAGE_TOP;
    eraseState = kEraseIdle;
    scroll = 0;
    fadeLevel = 0;
    LoadResources();
    cursor = 0;
    fadeLevel = 0;
    leaving = goBack = false;
    gameState.InitMenu();
    // The menu starts black so that UpdateFade fades it in.
    SetFadeBrightness(*this, 0);
}

void C_Menu::LoadResources() {
    LoadOreBgmConfig(bgmConfig);

    // Each entry pairs a member with the file loaded into it, so the loop below fills every image
    // in one pass.
    struct Entry {
        std::shared_ptr<C_Image>* field;
        const char* file;
    };
    const Entry images[] = {
        {&menu1PPlay, "Material/CG/Menu/Menu_1PPlay.png"},
        {&menu2PPlay, "Material/CG/Menu/Menu_2PPlay.png"},
        {&menuHowToPlay, "Material/CG/Menu/Menu_HowToPlay.png"},
        {&menuOption, "Material/CG/Menu/Menu_Option.png"},
        {&menuRecord, "Material/CG/Menu/Menu_Record.png"},
        {&menuBackY, "Material/CG/Menu/Menu_Back_Y.png"},
        {&menuBackB, "Material/CG/Menu/Menu_Back_B.png"},
        {&menuBackR, "Material/CG/Menu/Menu_Back_R.png"},
        {&menuExit, "Material/CG/Menu/Menu_Exit.png"},
        {&menuEndress, "Material/CG/Menu/Menu_Endress.png"},
        {&menuScoreAttack, "Material/CG/Menu/Menu_ScoreAttack.png"},
        {&menuStory, "Material/CG/Menu/Menu_Story.png"},
        {&menuPractice, "Material/CG/Menu/Menu_Practice.png"},
        {&menuSurvival, "Material/CG/Menu/Menu_Survival.png"},
        {&menuVSCom, "Material/CG/Menu/Menu_VSCom.png"},
        {&rankingBoard, "Material/CG/BG/RankingBoard.png"},
        {&menuVS2P, nullptr},
        {&menuSoundTest, "Material/CG/Menu/Menu_SoundTest.png"},
        {&menuSize, "Material/CG/Menu/Menu_Size.png"},
        {&menuButton, "Material/CG/Menu/Menu_Button.png"},
        {&menuFrame, "Material/CG/Menu/Menu_Frame.png"},
        {&menuDelete, "Material/CG/Menu/Menu_Delete.png"},
        {&menuAdvRule, "Material/CG/Menu/Menu_AdvRule.png"},
        {&menuBGM, "Material/CG/Menu/Menu_BGM.png"},
        {&menuOjama, "Material/CG/Menu/Menu_Ojama.png"},
        {&menuBlock, "Material/CG/Menu/Menu_Block.png"},
        {&menuPlay, "Material/CG/Menu/Menu_Play.png"},
        {&textBoard, "Material/CG/Menu/TextBoard.png"},
        {&backMenu01, "Material/CG/BG/Back_Menu01.png"},
        {&backMenu02, "Material/CG/BG/Back_Menu02.png"},
    };
    for (const Entry& e : images) {
        const char* file = e.file;
        // A null file marks the two-player image, whose file depends on whether at least one pad
        // is connected when the menu loads.
        if (!file) {
            file = GetPadCount() >= 1 ? "Material/CG/Menu/Menu_VS2P.png" : "Material/CG/Menu/Menu_VS2P_not.png";
        }
        *e.field = MakeImage(file);
    }
    for (int colour = 0; colour < kColourCount; ++colour) {
        for (int pattern = 0; pattern < kPatternCount; ++pattern) {
            // The path comes from the colour row and the pattern column, so the table above fixes
            // which preview each slot gets.
            const std::string path = std::string("Material/CG/InterFace/") + kPreviews[colour][pattern] + ".png";
            blockPreviews[colour][pattern] = MakeImage(path.c_str());
        }
    }

    // The previews stream from their files: none is decoded until it plays.
    SetSoundLoadType(LOAD_STREAMED);
    for (int i = 0; i < kTrackCount; ++i) {
        // Track slot i takes file and loop point number i + 1; a negative loop start leaves the
        // handle's loop point unset.
        const int number = i + 1;
        music[i] = MakeSound(MenuBgmFile(number));
        const int loopStart = MenuBgmLoopStart(number, bgmConfig);
        if (loopStart >= 0) SetSoundHandleLoopStart(loopStart, music[i]->handle);  // none for an unused slot
    }
    // Switching back means the effects and menu music loaded below are not streamed.
    SetSoundLoadType(LOAD_DECODED);

    CreateSceneFonts(*this);
    LoadDigitStrip('Y', digitImages);

    menuMusic = MakeSound("Material/Snd/BGM/menubgm.ogg");
    rensaSound = MakeSound("Material/Snd/SE/Rensa1.wav");
    moveSound = MakeSound("Material/Snd/SE/Move.wav");
    explosionSound = MakeSound("Material/Snd/SE/Explosion.wav");
    decisionSound = MakeSound("Material/Snd/SE/Decision.wav");
    PlaySound(menuMusic, PLAY_LOOP);
}

bool C_Menu::Update() {
    // scroll wraps at one tile, which the background relies on.
    if (++scroll >= kTile) scroll = 0;
    switch (page) {
    case MENU_PAGE_DEBUG: UpdateDebugPage(); break;
    case MENU_PAGE_TOP: UpdateTopPage(); break;
    case MENU_PAGE_ONE_PLAYER: UpdateOnePlayerPage(); break;
    case MENU_PAGE_TWO_PLAYER: UpdateTwoPlayerPage(); break;
    case MENU_PAGE_RULES: UpdateRulesPage(); break;
    case MENU_PAGE_RECORDS: UpdateRecordsPage(); break;
    case MENU_PAGE_OPTIONS: UpdateOptionsPage(); break;
    case MENU_PAGE_REMAP: UpdateRemapPage(); break;
    default:
        // An unknown page is forced to the debug page, so Draw sees the same page afterwards.
        page = MENU_PAGE_DEBUG;
        UpdateDebugPage();
        break;
    }
    UpdateFade();
    // Once a page writes another scene id, the scene ends at once, before the repeat counters are
    // reset.
    if (*sceneId != SCENE_MENU) return true;
    // The pages only count up; a released direction starts again from 0 here.
    for (int d = 0; d < 4; ++d) {
        if (!Held(kDirectionBinding[d])) repeatCount[PLAYER_1][d] = 0;
    }
    return false;
}

void C_Menu::Draw() {
    switch (page) {
    case MENU_PAGE_DEBUG: DrawDebugPage(); break;
    case MENU_PAGE_TOP: DrawTopPage(); break;
    case MENU_PAGE_ONE_PLAYER: DrawOnePlayerPage(); break;
    case MENU_PAGE_TWO_PLAYER: DrawTwoPlayerPage(); break;
    case MENU_PAGE_RULES: DrawRulesPage(); break;
    case MENU_PAGE_RECORDS: DrawRecordsPage(); break;
    case MENU_PAGE_OPTIONS: DrawOptionsPage(); break;
    case MENU_PAGE_REMAP: DrawRemapPage(); break;
    default:
        page = MENU_PAGE_DEBUG;
        DrawDebugPage();
        break;
    }
}

void C_Menu::UpdateFade() {
    // The fade runs in until a page sets leaving, then turns to black.
    if (!leaving) FadeIn(*this);
    else FadeOutShowingBlack(*this);
    ShowFadeLevel(*this);
}

void C_Menu::DrawBackground() {
    // A shift of one tile left and down keeps every square's colour, so the
    // wrap of scroll at 128 shows no jump.
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const auto& tile = (i + j) % 2 == 0 ? backMenu01 : backMenu02;
            // x starts at -scroll and y at scroll - 128, so at scroll 0 the 6 by 6 grid starts at
            // (0, -128) and at scroll 127 at (-127, -1).
            DrawImage(kTile * i - scroll, kTile * j + scroll - kTile, tile, 0);
        }
    }
}

bool C_Menu::Pressed(int binding) const { return input->IsJustPressed(binding, 1); }
bool C_Menu::Held(int binding) const { return input->IsHeld(binding, 1); }

// Counts the frames the direction has been held and asks RepeatActs whether this one acts; Update
// clears the count on release.
bool C_Menu::Step(int direction, int binding) {
    if (!Held(binding)) return false;
    return RepeatActs(++repeatCount[PLAYER_1][direction], kRepeatDelay);
}

// Either kind of choice sets leaving, but only a back choice sets goBack, and the sound played
// tells the two apart.
void C_Menu::Choose(bool back) {
    leaving = true;
    if (back) goBack = true;
    PlaySound(back ? decisionSound : rensaSound, PLAY_ONCE);
}

void C_Menu::MoveCursor(int to) {
    // A move to the same row plays no sound.
    if (to == cursor) return;
    cursor = to;
    PlaySound(moveSound, PLAY_ONCE);
}

void C_Menu::StepColumn(int last) {
    // Once leaving is set, the counters still count but the cursor no longer moves.
    if (Step(REPEAT_UP, BUTTON_UP) && !leaving) MoveCursor(ListCursorStep(cursor, 0, last, -1, Count(REPEAT_UP)));
    if (Step(REPEAT_DOWN, BUTTON_DOWN) && !leaving) MoveCursor(ListCursorStep(cursor, 0, last, 1, Count(REPEAT_DOWN)));
}

void C_Menu::EnterPage(int newPage) {
    // The cursor, the fade and both flags are reset, so the new page starts at its first row and
    // fades in afresh.
    page = newPage;
    cursor = 0;
    fadeLevel = 0;
    leaving = goBack = false;
}

void C_Menu::DrawItem(int row, int value, const std::shared_ptr<C_Image>& image) {
    // The selected item is drawn 20 px further right; rows are 58 px apart, starting at y 12.
    DrawImage(cursor == value ? 30 : 10, 12 + 58 * row, image, 1);
}

void C_Menu::DrawPanelTexts(const PanelText* texts, int count) {
    DrawImage(0, 360, textBoard, 1);
    const unsigned int grey = MakeColorCode(127, 127, 127);
    const unsigned int white = MakeColorCode(255, 255, 255);
    // All the grey copies, offset one pixel down and right, are drawn before the white text, so
    // the white always sits on top.
    for (int i = 0; i < count; ++i)
        DrawTextWithFont(texts[i].x + 1, texts[i].y + 1, texts[i].text, grey, fontLarge, 0, 0);
    for (int i = 0; i < count; ++i) DrawTextWithFont(texts[i].x, texts[i].y, texts[i].text, white, fontLarge, 0, 0);
}

void C_Menu::DrawPanel(const char* line1, const char* line2, const char* line3) {
    PanelText texts[3];
    int count = 0;
    const char* lines[3] = {line1, line2, line3};
    for (int i = 0; i < 3; ++i) {
        // A null line is skipped but keeps its own y, so line3 given alone is still drawn at y 380
        // + 40 = 420.
        if (lines[i]) texts[count++] = {20, 380 + 20 * i, lines[i]};
    }
    DrawPanelTexts(texts, count);
}

void C_Menu::ResumeMenuMusic() {
    // While the menu music plays, nothing changes; otherwise every preview track is stopped and
    // the menu music loops again.
    if (IsSoundPlaying(menuMusic) != 0) return;
    for (auto& track : music) StopSound(track);
    PlaySound(menuMusic, PLAY_LOOP);
}
