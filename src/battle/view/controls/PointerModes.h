#pragma once
// The battle's own pointer modes, plugged into the interface kit's machine
// (ui/PointerMode.h): the terrain readout (3), the panel drags (5..8), the
// deployment drags on the view (9) and on the overview map (12), and the
// order menu (11); and what a pending press on the battle screen resolves to
// (a left hold: the pressed team's action or a band; a right hold: a panel
// drag or the readout). Main thread only.
#include <cstdint>
#include <string>

#include "ui/PointerMode.h"

struct BattleTeam;
struct SpriteObject;

// Installs the handlers of modes 3, 5, 6, 7, 8, 9, 11 and 12 and the
// machine's pending-press and grab-scroll hooks (start-up).
void InstallBattlePointerModes();

// The clip rectangle of the order and deployment modes: the view on the
// screen (its right and bottom already stop at the map's width and height)
// shrunk by one pixel on every side.
Rect PointerClipRect();

// Grab scrolling's factor by the Scroll setting: 1, 2 or 4 for 0, 1, 2.
int GrabScrollFactor(int scrollSetting);

// --- the terrain readout (mode 3) -----------------------------------------------------

// Mode 3 at the pending press point (from mode 4): the clip rectangle is the
// view, the readout computed there.
void BeginTerrainReadout();
// Per frame: recomputed when the cursor lies in the clip rectangle and moved;
// the text drawn. Never finishes by itself (the release ends it).
bool TrackTerrainReadout();
// The readout of a screen point: format 19593 with the element type's name,
// the height and the protection text; empty off the map.
std::string TerrainReadoutText(int x, int y);
// The protection text of a rating: below 114 19589, below 198 19590, below
// 283 19591, else 19592.
int TerrainProtectionTextId(int rating);
// The sums of the element's two protection values (stance value 1) over the
// eight directions of fire for the side, in full for the approach direction
// and its two neighbours, a quarter (truncated) otherwise, combined (second
// sum first).
int TerrainProtectionRating(int tile, int element, int side, int approach);
// (floor level x 12 + height byte) x 0.5.
double TerrainReadoutHeight(int floorLevel, int heightByte);
// The text last computed (tests).
const std::string& LastTerrainReadout();

// --- the deployment drags (modes 9 and 12) ---------------------------------------------

// Mode 9 (only with a team): sound 'I', the team's sprites highlighted, the
// pressed sprite dragged.
void BeginDeploymentDrag(BattleTeam* team, SpriteObject* sprite, int x, int y, PointerCallback callback);
// Per frame; true when finished (Delete or Escape held, or no button held).
bool TrackDeploymentDrag();
// The drop at the last point (also after a forced end or Escape): 'K' and the
// selection follows on success, 'L' on refusal; mode 0.
void EndDeploymentDrag();
// Mode 12 on the overview map panel.
void BeginOverviewDeployment(BattleTeam* team, int x, int y, PointerCallback callback);
bool TrackOverviewDeployment();
void EndOverviewDeployment();
// Places the team at a map point during deployment: false (refused) for a
// team that may not move (logged, 28758), a macro cell the side does not hold
// (silent), or a place not allowed (logged with the strategic layer's reason
// when there is one).
bool TryPlaceTeam(BattleTeam* team, int x, int y);

// --- the order menu (mode 11) -----------------------------------------------------------

// Mode 11: the menu for the team at the press point. The button of the team
// press (WasTeamPressLeft) decides how it ends: a left-button menu on the
// release, a right-button one on a press.
void BeginOrderMenu(BattleTeam* team, int x, int y, uint8_t dragTarget, PointerCallback callback);
// Per frame; true when finished.
bool TrackOrderMenu();
// The chosen row (-1 for none) stored and handed to the callback; nothing
// when cancelled.
void EndOrderMenu();
