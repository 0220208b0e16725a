#pragma once
// The soldier monitor: a panel listing the selected team's vehicle (a header
// row) and soldiers (one row each: rank, weapon picture, ammunition, status,
// state, name and rounds left). It docks at the view's bottom edge, above the
// inset map or above the HUD bar, or lies free after a drag.
//
// Rows of a soldier of the other side stay empty unless the local side's
// full-info option is set. Every value read from the records (codes copied
// from a host included) is clamped before it picks a text, a picture frame or
// a colour: a code outside its table draws no text.
// Main thread only.
#include <cstdint>
#include <vector>

#include "battle/units/SoldierRounds.h"  // GetSoldierRoundsLeft
#include "battle/view/ViewState.h"
#include "core/Rect.h"

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;

// Gadget bank pictures of the monitor.
inline constexpr int kMonitorSoldierRow = 14;
inline constexpr int kMonitorHeaderMeasured = 19;  // the layout measures this one
inline constexpr int kMonitorHeaderDrawn = 20;     // and draws this one
inline constexpr int kVehicleDamagePicture = 21;
inline constexpr int kWeaponPictures = 39;

enum MonitorDock : int {
    kDockFree = 0,
    kDockViewBottom = 1,
    kDockAboveInset = 2,
    kDockAboveHud = 3,
};

// One row of the monitor: the vehicle header (frame 20) or a soldier (frame 14).
struct MonitorItem {
    int frame = kMonitorSoldierRow;
    BattleVehicle* vehicle = nullptr;
    BattleSoldier* soldier = nullptr;
    Rect rect;                  // screen pixels, set when drawn
};

struct SoldierMonitor {
    int side = -1;              // the side it was made for (the local side)
    int dock = kDockAboveHud;
    int height = 0;             // 16 x (frame 14's height + 1) + frame 20's height + 1
    Rect rect;                  // the monitor as placed
    Rect dragRect;              // its size centred on (0, 0)
    ViewPoint lastPointer{-1, -1};
    Rect lastDrawn;             // the list area drawn last (empty: none)
    bool shown = false;
    std::vector<MonitorItem> items;
};
SoldierMonitor& GetSoldierMonitor();

// Battle load: the monitor for the local side, docked above the HUD bar.
void InitSoldierMonitor();
// Battle teardown: the items dropped (no record pointers kept).
void FreeSoldierMonitor();
// Forgets the rectangle last drawn.
void ClearSoldierMonitorArea();

// Nothing without a selected team: sizes, places and shows the monitor for
// it, or hides it when the team has no soldier rows.
void LayoutSoldierMonitor();
// Places a monitor of the size by the dock mode.
void PlaceSoldierMonitor(int width, int height);
void CentreSoldierMonitorDrag();

// The items for the team (only for the monitor's side).
void FillSoldierMonitor(BattleTeam* team);
// Fills for the selected team and, while the overview is closed, draws forced.
void RefreshSoldierMonitor();
void DrawSoldierMonitor(bool force);

// A right press on the shown monitor with a team selected and SoldierMon on:
// true when taken (the controls then start the monitor drag, mode 6).
bool OnSoldierMonitorPress(int x, int y, uint16_t modifiers);
// Mode 6 step: the monitor becomes free and follows the pointer inside the view.
void DragSoldierMonitor(int x, int y);

// A soldier row is drawn for a soldier of the local side, or for any with the
// local side's full-info option; other rows stay empty.
bool IsMonitorRowShown(const BattleSoldier& soldier);
// The rows (x, y: the row's top-left).
void DrawVehicleHeaderRow(const BattleVehicle& vehicle, int x, int y, bool force);
void DrawSoldierRow(const BattleSoldier& soldier, int x, int y, bool force);
void DrawSoldierNameRow(const BattleSoldier& soldier, int x, int y, bool force);

// --- values ---------------------------------------------------------------------------

struct WeaponDisplay {
    int picture = -1;           // frame of picture 39
    bool jammed = false;
    int ammoCode = -1;          // text 410 + code; -1 none
};
// The weapon in the soldier's selected slot; false when there is none.
bool GetSoldierWeaponDisplay(const BattleTeam* team, const BattleSoldier& soldier, WeaponDisplay* out);
// The main gun's state (0 intact, 1 damaged, 2 lost, 3 none); `classStates`
// (when given) gets the state of the last weapon of class 1, 2 and 3.
int GetVehicleWeaponStates(const BattleVehicle& vehicle, int classStates[3]);
// Style + 4 x nation + 48 of the soldier's team type; -1 without one.
int SoldierPortraitFrame(const BattleSoldier& soldier);
// Display state colours: 2, 3, 6, 8, 10 24; 4, 5, 16 56; 11 93; other 1..16 40;
// 0 and others 93.
int StateColourOf(int state);
// The rank's text id: 600 + rank, 612 for a side-1 soldier of rank 0; -1 for
// a negative rank or one beyond the table.
int RankStringId(const BattleSoldier& soldier);
