#pragma once
// The game setup screen's state, below the screen (frontend/CommandScreen)
// and what reads it: the file lists' rows, the game setup record's paths, the
// lesson start and the lobby room. It holds which list is shown, the selected
// entry and the first row shown, the place remembered when a host went to
// the lobby, and the balance level both screens' balance bars show.
#include <cstdint>

class GameFileList;
class QVScreen;

// The screen's state (one screen at a time).
struct SetupState {
    QVScreen* screen = nullptr;
    GameFileList* shownList = nullptr;
    int listKind = 0;
    int16_t selected = -1;
    int16_t firstRow = 0;
    int rowCount = 0;
    int wheelRest = 0;
    bool pendingLoad = false;
    int overviewMap = -1;  // the map the last press on the preview opened
    struct Remembered {
        bool valid = false;
        int listKind = 0;
        int16_t selected = -1;
        int16_t firstRow = 0;
    } remembered;
};
// The one state; the screen sets it up and clears it.
SetupState& TheSetupState();

// The balance level 1..19 for the odds class and both strengths: with the
// side layout flag 23 - odds - s0 - s1, else s0 - s1 + 10.
int SetupBalanceLevel(int oddsClass, int strength0, int strength1);
int SetupBalanceLevelWithFlag(bool sideLayoutFlag, int oddsClass, int strength0, int strength1);
// The first value of StratMap.txt's scenario editor section.
bool SetupSideLayoutFlag();

// What the file lists' rows read of the screen.
bool SetupScreenExists();
bool IsSetupScreenCurrent();
int SetupListKind();
int SetupSelectedEntry();
void SetSetupSelectedEntry(int entry);
int SetupFirstRow();
GameFileList* SetupShownList();
// The saved-games row's second click: the screen loads the selected save
// once the click has been handled.
void UseSelectedSave();
// The map of the scenario whose preview was pressed last (the map screen's
// map when entered from here); -1 before any.
int SetupOverviewMap();
