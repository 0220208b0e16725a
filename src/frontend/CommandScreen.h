#pragma once
// The game setup screen (mode 8, GUI.TXT block "Command"): six lists of
// scenario files and saved games, the local side, both sides' strength
// sliders and options, the end conditions and the time limit, a preview of
// the chosen scenario's first map and a balance bar, and the buttons to
// start, delete, import, go back or quit. Starting builds the game state
// through the game state's safe forms and moves on to the screen that
// follows (battle groups, strategic map or debriefing).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "frontend/SetupState.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

class GameFileList;
struct Gadget;
struct GraphicsPort;

inline constexpr int kCommandLayoutCount = 59;
inline constexpr int kCommandTextCount = 10;
inline constexpr int kSetupVisibleRows = 17;
inline constexpr int kSetupBackgroundPicture = 2;
inline constexpr int kLoadingBannerString = 31225;
// Time limits in minutes; stored as minutes x 600 tenths of a second.
inline constexpr int kTimeLimitMinutes[5] = {15, 20, 30, 45, 60};

// Gadget ids of the layout.
enum CommandGadget : int {
    kCmdSidePicture = 0,
    kCmdQuit = 1,
    kCmdBack = 2,
    kCmdStart = 3,
    kCmdFirstTab = 4,  // 4..9: list kinds 0..5
    kCmdBootCampTab = 9,
    kCmdDelete = 10,
    kCmdImport = 11,
    kCmdSideName = 12,
    kCmdSwapSide = 13,
    kCmdLeftEmblem = 14,
    kCmdRightEmblem = 15,
    kCmdBalance = 16,
    kCmdPreview = 17,
    kCmdDescription = 18,
    kCmdPanelSwitch = 19,
    kCmdLeftSlider = 23,
    kCmdRightSlider = 29,
    kCmdEndMorale = 46,
    kCmdEndTimer = 48,
    kCmdSuddenDeath = 50,
    kCmdSuddenDeathWarn = 52,
    kCmdSuddenDeathWarnLabel = 53,
    kCmdTimeButton = 54,
    kCmdTimeList = 55,
    kCmdScrollUp = 56,
    kCmdList = 57,
    kCmdScrollDown = 58,
};

class CommandScreen : public QVScreen {
public:
    CommandScreen();
    ~CommandScreen() override;

    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void OnWheel(InputEvent* event) override;
    void Idle() override;

    void SelectListKind(int kind);
    void FillList();
    void UpdateSelection();
    bool PrepareSelection();
    bool AskSaveName();
    // Builds the game from the prepared selection; false when nothing was
    // started (the player was told, the current game kept).
    bool StartGame();
    void GoToGame();
    void RefreshOptionGadgets();
    // One row toward later (+1) or earlier (-1) entries, within 0..rowCount - 17.
    void ScrollList(int step);

    Gadget* Get(int id) const;
    const ScreenLayout& Layout() const { return layout_; }
    bool IsEntered() const { return entered_; }

private:
    void Start();
    void MakeGadgets();
    void RefreshScrollButtons();
    void ShowPreviewPanel(bool preview);
    void DrawPreview();
    void DrawBalanceBar();

    LayoutEntry entries_[kCommandLayoutCount];
    ScreenLayout layout_;
    char** background_ = nullptr;
    GraphicsPort* preview_ = nullptr;
    int previewMap_ = -1;
    bool previewLoaded_ = false;
    int previewX_ = 0, previewY_ = 0;
    float previewScale_ = 1.0f;
    bool entered_ = false;
};

// Draws the balance bar picture (image set 9) at `place` in two parts: level/20
// of its width from the left edge, the rest from the right, each in its
// side's frame (the mirror flag exchanges them).
void DrawBalanceBarAt(const Rect& place, int level);
// The time-limit row shown for a time limit: the first whose value reaches
// it, else the last.
int TimeLimitRow(int32_t timerValue);

// When the setup screen is current: the lists are rebuilt and the list kind
// selected again (the application was re-activated).
void RefreshSetupListsOnActivate();
// Rebuilds the lists and restores the selection remembered when a host went
// to the lobby (also called by the lobby screen).
void RestoreSetupListSelection();

// Makes mode 8 build a CommandScreen on its first entry.
void RegisterCommandScreen();
