#pragma once
// The battle screen's frame (screen mode 10): the five panels (the view, the
// HUD bar, the team roster, the soldier monitor and the message panel), the
// selected team and the pointed soldier, the UI step the main loop runs once
// per iteration, the painted frame in its fixed layer order, scrolling by the
// pointer at the screen edge and by keys, the range circles, the two
// break-point warnings, the centring of the view and the panel half of the
// press routing.
//
// The battle tables never reallocate while a battle runs, so the selected
// team and the pointed soldier are plain pointers into them; both are
// forgotten at teardown (FreeBattlePanels). Main thread only.
#include <cstdint>

#include "battle/view/ViewState.h"
#include "core/Rect.h"

struct BattleSoldier;
struct BattleTeam;
struct GadgetSet;
struct GraphicsPort;
struct InputEvent;

// --- panels ---------------------------------------------------------------------------

enum BattlePanelKind : int {
    kPanelUnused = 0,
    kPanelView = 1,
    kPanelHud = 2,
    kPanelRoster = 3,
    kPanelMonitor = 5,
    kPanelOwnPort = 6,  // owns an off-screen port; none is made on the battle screen
    kPanelMessages = 8,
};
inline constexpr int kBattlePanelRecords = 20;
// The width of a panel's close box, at the right end of its inner rectangle.
inline constexpr int kPanelCloseBoxWidth = 14;

struct BattlePanel {
    int kind = kPanelUnused;
    uint8_t visible = 0;
    Rect outer;           // the panel's screen rectangle as placed
    Rect picture;         // the creation picture's rectangle at the panel's origin, inset (when given)
    Rect closeBox;        // when asked for: a 14-pixel strip at the inner right end
    Rect inner;           // outer inset by the frame style (0: none, 1: 2 pixels, 2: 4 pixels)
    Rect innerAtOrigin[3];  // inner moved to (0, 0): drawing rectangles of the panel's owner
    GadgetSet* gadgets = nullptr;       // owned, on the screen port
    GraphicsPort* picturePort = nullptr;  // owned
    GraphicsPort* ownPort = nullptr;    // owned (kind 6 only)
    int inUse = 0;
};

// At battle load: clears the hidden flag, the first-frame flag, the scroll
// state and the selected team and pointed soldier, makes the 20 records and
// builds the five panels from the screen rectangle S and the gadget bank's
// pictures 13 (roster row), 9 (HUD bar) and 12 (message row).
void InitBattlePanels();
// At battle teardown: the order lists emptied, the selected team and pointed
// soldier forgotten, every record's gadget set and ports freed, the view back
// at the map origin keeping its size, the table freed. Tolerates nothing made.
void FreeBattlePanels();

// Fills the next free record (null when all 20 are used): the rectangles by
// the frame style, an optional picture rectangle and close box, a gadget set
// of `gadgetSlots` slots on the screen port; in use and visible.
BattlePanel* CreateBattlePanel(int kind, const Rect& outer, int style, const Rect* picture, bool closeBox,
                               int gadgetSlots);
// The panel of a kind (view, HUD bar, roster, monitor, message panel); null
// when it was not made.
BattlePanel* GetBattlePanel(int kind);
// Record i of the table (0..19) and the number of records in use; null
// outside the table or before InitBattlePanels.
BattlePanel* GetBattlePanelRecord(int index);
int GetBattlePanelCount();
// Shown: made and visible.
bool IsBattlePanelShown(int kind);
void ShowBattlePanel(int kind, bool show);
// All panels hidden by the player (ToggleHudPanels).
bool AreBattlePanelsHidden();

// Menu command 40022: shows the inset map, roster and soldier monitor as
// their settings say and always the HUD bar, or hides all four.
void ToggleHudPanels();
// Empties the current selection, forgets the selected team, then shows or
// hides the roster (a show while the full overview is open is ignored).
void SetRosterExpanded(bool show);
// The set-up's battle-phase flag: 0 when a battle begins, 1 when deployment ends.
void SetBattlePhase(uint8_t flag);

// --- selected team and pointed soldier --------------------------------------------------

BattleTeam* GetSelectedTeam();
BattleSoldier* GetPointedSoldier();
// The soldier whose sprite a selecting click hit (null: a vehicle or the ground).
void SetPointedSoldier(BattleSoldier* soldier);
// Only a team of the local side; null is ignored. The previous selection's
// marks are cleared, the team's soldiers (or, for a vehicle-only team, its
// vehicle) marked, the roster refreshed and the monitor laid out.
void SelectTeam(BattleTeam* team);
void DeselectTeam();
// Teams of class 12, 38 or 39, index 0..2: the fixed marker tile of that
// index, element 5 (the tile centre), result 87; -1 otherwise (no team, a
// bad index, another class, an entry of -1).
int GetTeamMarkerTile(const BattleTeam* team, int* tile, int* element, int index);

// --- the frame ----------------------------------------------------------------------------

// UI step: the scene's update (the UI step's scene call).
void UpdateBattleScene();
// The render callback of screen mode 10.
void DrawBattleScreen();
void DrawScene();
// The pointer and cursor, the roster's and HUD's refresh, the warnings, and
// the first-frame flag set.
void BattleUiFrameStep();
// Forgets the pointed soldier when his health state is above 2.
void ForgetFallenPointedSoldier();

// The two break-point warnings: flags cleared at InitBattlePanels, set at
// most once each per battle.
struct BattleWarnings {
    uint8_t first = 0;
    uint8_t second = 0;
};
BattleWarnings& GetBattleWarnings();
bool IsFirstUiFrameDone();

// --- scrolling ----------------------------------------------------------------------------

struct ScrollState {
    int step = 0;               // speed step 0..9
    int lastDirection = 0;      // edge direction code of the last call with one
    uint32_t lastTime = 0;      // ms of that call
    uint32_t lastIncrease = 0;  // ms of the last step increase
    uint32_t lastKey = 0;       // last scroll key
};
ScrollState& GetScrollState();
// The scroll speed of a "Scroll" setting row (0..2, others 2) and step (0..9, clamped).
int ScrollSpeed(int row, int step);
// The pointer against S inset by 8: 'a' down-left, 'b' down, 'c' down-right,
// 'd' left, 'f' right, 'g' up-left, 'h' up, 'i' up-right; 0 inside.
int GetEdgeScrollDirection();
// A direction letter or key code 33..40; moves by the current speed.
void ScrollViewInDirection(int code);
void ScrollViewAtScreenEdge();
void ScrollViewByKey(uint32_t key);

// --- drawing helpers ----------------------------------------------------------------------

// While the window has focus, Space is held, the chat line is closed, no
// popup is open and the banner is hidden: a circle of radius 8 x the command
// range of the rank around every own team in play.
void DrawTeamRangeCircles();
// The pen colour of a rank's circle: 0 or 1 255, 2 24, 3 56, others 88.
int RangeCircleColour(int rank);
// The "HideFog" setting.
bool IsHideFogOn();

// --- colour helpers -----------------------------------------------------------------------

// 0..1 255, 2..3 24, 4..6 56, 7..10 88, else 6; written to `colour` too when given.
int StatusLevelColourIndex(int level, int* colour);
// A 0..512 value as a trait level.
int TraitLevel(int value);
// The sum of the first n values (n clamped to 0).
int RowChecksum(const int32_t* values, int n);

// --- centring -----------------------------------------------------------------------------

// Snaps the view to whole tiles around the element's centre, kept inside the map.
void CentreViewOnPoint(int tile, int element);
void CentreViewOnTeam(const BattleTeam* team);
// A vehicle team's vehicle sprite point, else the mean point of its active
// shown members' sprites, else of its inactive ones; false for none.
bool GetTeamCentre(const BattleTeam* team, ViewPoint* out);

// --- presses ------------------------------------------------------------------------------

// Modifier bits as in core/InputState.h (kModAlt, kModShift, kModRightButton, ...).
// Banner, blocking popup, the panels by kind, then a press inside the view.
bool RouteBattleMouseDown(const InputEvent& event);
void OnBattleMouseDown(InputEvent* event);
void OnBattleMouseUp(InputEvent* event);
// A press inside the view (client pixels): the overview, the inset map, units.
bool OnMapClick(int x, int y, uint16_t modifiers);
