#pragma once
// The main menu: one scene that shows its eight pages in turn without being
// rebuilt. The shell (C_Menu.cpp) loads everything once, runs the fade between
// pages and dispatches each frame to the page shown; every page has a source
// of its own.

#include <memory>
#include <string>
#include <vector>

#include "board/Music.h"
#include "framework/Owners.h"
#include "framework/Scene.h"
#include "framework/SceneFade.h"
#include "screens/ScreenDrawing.h"

enum {
    MENU_PAGE_DEBUG = 0,
    MENU_PAGE_TOP = 1,
    MENU_PAGE_ONE_PLAYER = 2,
    MENU_PAGE_TWO_PLAYER = 3,
    MENU_PAGE_RULES = 4,
    MENU_PAGE_RECORDS = 5,
    MENU_PAGE_OPTIONS = 6,
    MENU_PAGE_REMAP = 7,
};

class C_Menu : public C_Scene {
public:
    static constexpr int kTrackCount = BGM_NONE;  // entry i is music number i + 1
    static constexpr int kPatternCount = 6;
    static constexpr int kColourCount = 5;
    static constexpr int kEraseIdle = -1;  // eraseState with no erase of the records under way

    C_Menu();
    ~C_Menu() override;
    void Init() override;
    bool Update() override;
    void Draw() override;

    void LoadResources();
    void UpdateFade();
    void DrawBackground();

    // Pages, one source each.
    void UpdateDebugPage();
    void DrawDebugPage();
    void UpdateTopPage();
    void DrawTopPage();
    void UpdateOnePlayerPage();
    void DrawOnePlayerPage();
    void UpdateTwoPlayerPage();
    void DrawTwoPlayerPage();
    void UpdateRulesPage();
    void DrawRulesPage();
    void DrawRulesPanel();
    void PreviewMusic();
    void UpdateRecordsPage();
    void DrawRecordsPage();
    void UpdateOptionsPage();
    void DrawOptionsPage();
    void UpdateRemapPage();
    void DrawRemapPage();

    // Conventions the pages share.
    bool Ready() const { return FadedIn(*this); }
    bool AtFadeEnd() const { return FadedOut(*this) && leaving; }
    bool Pressed(int binding) const;
    bool Held(int binding) const;
    // Counts a held direction (REPEAT_UP .. REPEAT_RIGHT) and tells whether this
    // frame moves: counts 1, 12, 15, 18 ...
    bool Step(int direction, int binding);
    int Count(int direction) const { return repeatCount[PLAYER_1][direction]; }
    // A choice: A on an item, or back (B or a back item), with its sound.
    void Choose(bool back);
    // Moves the cursor, with the move sound when it changes.
    void MoveCursor(int to);
    // Up and down over items 0..last, the ends wrapping on a fresh press only.
    // Nothing moves once a choice was made in this frame.
    void StepColumn(int last);
    // Shows another page, faded in from black.
    void EnterPage(int newPage);
    // The item column: x 30 when the cursor is on the item's value, else 10.
    void DrawItem(int row, int value, const std::shared_ptr<C_Image>& image);
    // The description panel: its board, then the texts, grey copies of every
    // text first. DrawPanel gives lines at x 20 and y 380, 400, 420.
    struct PanelText {
        int x, y;
        const char* text;
    };
    void DrawPanelTexts(const PanelText* texts, int count);
    void DrawPanel(const char* line1, const char* line2 = nullptr, const char* line3 = nullptr);
    // Stops the preview tracks and loops the menu music, unless it still plays.
    void ResumeMenuMusic();

    // The options page's look, which the button-remap page keeps.
    struct PanelLine {
        int x, y;
        std::string text;
        unsigned int shadow, main;
    };
    // Panel lines at places and colours of their own; every shadow first.
    void DrawPanelLines(const std::vector<PanelLine>& lines);
    // Screen mode, frame-rate display and music number beside the item column.
    void DrawOptionValues();

    int page = MENU_PAGE_TOP;
    int cursor = 0;
    bool leaving = false;
    bool goBack = false;
    int eraseState = kEraseIdle;
    int scroll = 0;

    std::shared_ptr<C_Image> menu1PPlay, menu2PPlay, menuHowToPlay, menuOption, menuRecord, menuBackY, menuBackB,
        menuBackR, menuExit, menuEndress, menuScoreAttack, menuStory, menuPractice, menuSurvival, menuVSCom,
        rankingBoard, menuVS2P, menuSoundTest, menuSize, menuButton, menuFrame, menuDelete, menuAdvRule, menuBGM,
        menuOjama, menuBlock, menuPlay;
    std::shared_ptr<C_Image> blockPreviews[kColourCount][kPatternCount];
    int digitImages[10];
    std::shared_ptr<C_Image> textBoard, backMenu01, backMenu02;
    std::shared_ptr<C_Sound> menuMusic, rensaSound, moveSound, explosionSound, decisionSound;
    std::shared_ptr<C_Sound> music[kTrackCount];
    OreBgmConfig bgmConfig = {{-1, -1, -1, -1, -1}};
    int remapMask = 0;
};
