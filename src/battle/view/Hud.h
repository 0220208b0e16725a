#pragma once
// The HUD bar: the battle screen's command strip at the bottom right. Five
// buttons (air support, or the supply drop at night; mortar; artillery; the
// overview-map toggle; deployment done, then end battle), the battle clock,
// and inside the bar the unit info panel that describes the team under the
// pointer or the selected team. The message log's panel is drawn with it.
//
// The bar's gadgets live in the HUD panel's gadget set (the battle screen's
// panel record); they are made at battle load, made again when deployment
// ends (from inside the deployment-done button's own release callback) and
// go with the panels at teardown. Every painted frame draws the bar in full;
// the UI step's refresh without force only updates the button states and the
// info panel's snapshot. Main thread only.
#include <cstdint>
#include <string>

struct BattleSoldier;
struct BattleTeam;
struct Gadget;

// --- the buttons ---------------------------------------------------------------------------

// The buttons by their place in the bar's gadget set.
enum HudButton : int {
    kHudAirButton = 0,
    kHudMortarButton = 1,
    kHudArtilleryButton = 2,
    kHudOverviewButton = 3,
    kHudEndButton = 4,
    kHudButtonCount = 5,
};

// The strings of the end button's label and the banner of the battle start.
inline constexpr int kTextDeploymentDone = 800;
inline constexpr int kTextEndBattle = 801;
inline constexpr int kTextBattleBegins = 19421;

// (Re)makes the bar's gadget set and its five buttons for the current phase:
// a push button "deployment done" during deployment, an end-battle check
// button (on) once the battle runs. The three support buttons start
// disabled; the overview toggle is disabled in a lesson, else on while the
// overview map is closed. Nothing without a HUD panel. The info panel
// starts again with no team.
void BuildHudButtons();
// The bar's button at a place (null without one).
Gadget* GetHudButton(int index);

// The per-frame step, only while the HUD bar is shown: the support buttons
// hidden while the overview map is open (their enabled states untouched) and
// otherwise enabled from the local side's support availability; the info
// panel's team picked again; with `draw`, the bar, the battle clock, the
// bridge demolition panel and the info panel drawn. True when something
// changed (or `force`).
bool DrawHud(bool draw, bool force);
// Picture 9 at the bar's top-left corner, the message log with its panel's
// gadgets, then the bar's own gadgets.
void DrawHudBar();
// The press goes to the bar's gadgets; true (taken) when one was hit.
bool HudBarHit(int x, int y, uint16_t modifiers);
// Pointer mode 8 step: the bar (its panel and gadgets, and the message panel
// inside it) moves by the pointer's movement (dx, dy), kept inside the view.
void DragHudBar(int dx, int dy);
// Enables or disables the end button (the end-of-battle countdown disables it).
void EnableHudEndButton(bool enabled);
// The overview toggle shown and enabled, on while the overview map is closed
// / hidden and disabled (the lessons); an open overview map is closed first,
// since the button is the only way back from it.
void ShowPanelToggle();
void HidePanelToggle();
// Opens or closes the overview map as the toggle does: the support buttons
// hidden while it is open, the roster shown by the Expanded setting once it
// closes, the toggle on exactly while it is closed.
void SetOverviewMapOpen(bool open);

// --- the buttons' release callbacks (a GadgetReleaseCallback each) ---------------------

// Act only when the release lies on the button (`inside`), the button is
// still under the cursor and the overview map is closed: the support target
// mode 18 (air strike by day, supply drop at night), 19 or 20 starts.
void AirSupportButton(Gadget* gadget, int inside);
void MortarButton(Gadget* gadget, int inside);
void ArtilleryButton(Gadget* gadget, int inside);
// Opens or closes the overview map; the support buttons and the roster follow.
void ToggleOverviewMap(Gadget* gadget, int inside);
// In a lesson sound 'L' only; otherwise the local side's end request.
void EndBattleButton(Gadget* gadget, int inside);
// Ends deployment: sounds stop, the battle phase becomes 1, the bar is made
// again (which deletes the pressed button: nothing here touches it after
// that), the banner 19421 is shown and hidden, then the network link starts
// the battle, or outside network games the sound thread hears 0x40D and the
// battle clock resumes.
void StartBattleFromDeployment(Gadget* gadget, int inside);

// Starts the battle controls' support target mode 18 (air strike), 19
// (mortar) or 20 (artillery) (controls/TargetModes); any other mode starts
// nothing.
void StartSupportTargetMode(int mode);

// --- the unit info panel -------------------------------------------------------------------

// The team the panel describes, null for none.
const BattleTeam* GetInfoTeam();
// The team under the pointer (the overview map's marker while it is open)
// when the player may see it and its information; else the selected team
// when shown to the player; else none. True when forced or the panel's
// values changed.
bool PickInfoTeam(bool force);
// The choice itself: the pointed team when the player may see it and its
// information, else the selected team when shown to the player, else null.
const BattleTeam* ChooseInfoTeam(const BattleTeam* pointed, const BattleTeam* selected);
// Takes the team's values; true when they differ from the last ones.
bool UpdateInfoPanel(const BattleTeam& team);
// The panel with its top-left at (x, y); nothing without an info team.
void DrawInfoPanel(int x, int y);
// The six range columns of anti-armour (rising) and anti-personnel (hanging)
// firepower bands with their range labels.
void DrawInfoBars(int x, int y);
// One figure per occupied member slot, then per rider slot.
void DrawInfoMemberIcons(int x, int y);
// Forgets the info team and its snapshot (battle load and teardown).
void ResetInfoPanel();

// --- codes ---------------------------------------------------------------------------------

// The figure picture (gadget set 80..85) of a soldier by its display state
// and health; -1 for values outside the table.
int SoldierFigureIcon(const BattleSoldier& soldier);
// The status text of a code (string 500 + code); code 62 with a team whose
// support-weapon soldier prepares to fire shows the minutes and seconds left.
// Empty for a code outside 0..62.
std::string StatusTextOf(int code, const BattleTeam* team);
// The status text's palette colour; 93 for every other code.
int StatusColourOf(int code);
// The morale band 0..4 of a 512-scale value (bounds 162, 229, 283, 350).
int MoraleBand(int value);
