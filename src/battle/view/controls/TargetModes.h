#pragma once
// The target modes of the battle controls: pointing at the map to complete an
// order or a support request. Mode 13 chooses the target of a Move, Move
// fast, Sneak, Fire or Smoke order on the view (with waypoints for the
// movement orders), mode 14 the same on the overview map, mode 15 the facing
// of a Defend or Hide order, modes 18, 19 and 20 the point of an air strike
// (a supply drop at night), a mortar and an artillery barrage. They run in
// the one pointer machine (ui/PointerMode.h): their state is the one
// PointerState record; InstallTargetModes plugs their steps into its
// per-mode table. Main thread only.
#include <cstdint>

#include "ui/PointerMode.h"

struct BattleTeam;
struct OrderNode;
struct ViewPoint;

// Installs the handlers of modes 13, 14, 15, 18, 19 and 20 into the pointer
// machine and the HUD's support starter (start-up, from the layer hooks).
void InstallTargetModes();

// --- order targets (modes 13 and 14) -------------------------------------------------------

// Target kinds of the pointer record.
inline constexpr int kTargetIndirectFire = 1;
inline constexpr int kTargetMove = 2;
inline constexpr int kTargetMoveFast = 3;
inline constexpr int kTargetSneak = 4;
inline constexpr int kTargetDirectFire = 5;  // also the line-of-sight probe without order

// Mode 13 from mode 0 (nothing otherwise): the clip rectangle, the kind, the
// drag-target flag, the team, the order and the callback are stored, the
// chosen target and the pointed enemy cleared; the waypoints of an order
// marker grabbed just before are copied into the order and the grab is
// forgotten. The order stays the caller's: the callback submits or frees it.
void BeginOrderTarget(OrderNode* order, BattleTeam* team, int targetKind, uint8_t dragTarget,
                      PointerCallback callback);
// Mode 14, the same on the overview map (no grabbed route is copied).
void BeginOverviewOrderTarget(OrderNode* order, BattleTeam* team, int targetKind, uint8_t dragTarget,
                              PointerCallback callback);
// One frame of mode 13 / 14 (tests, cancels, lines, texts, cursor); whether
// the choice has finished (the end step then runs).
bool TrackOrderTarget();
bool TrackOverviewOrderTarget();
// The end steps (also the forced end): the chosen target is stored on
// success, cursor 0, mode 0, the callback gets the result. A drop inside the
// square from 5 pixels left of and above the team's centre to 4 pixels right
// of and below it, or a cancelled choice, fails with sound 'L'; a changed
// team class fails without a sound.
void FinishOrderTarget();
void FinishOverviewOrderTarget();
// Selects the cursor for the order being targeted and returns it: Move 1,
// Move fast 2, Sneak 3, Fire 6 for indirect fire else 4 with an enemy
// pointed and 5 without, Smoke 7, anything else 0.
int SelectOrderTargetCursor();
// The cursor SelectOrderTargetCursor chooses for an order (null: 0), the
// target kind and whether an enemy is pointed.
int OrderTargetCursorFor(const OrderNode* order, int targetKind, bool enemyPointed);

// --- waypoints -----------------------------------------------------------------------------

inline constexpr int kMaxOrderTargetWaypoints = 20;
// A Shift press (client pixels) during mode 13 or 14 on a Move, Move fast or
// Sneak order: the point, its y kept 3 pixels above the clip rectangle's
// bottom, appended to the order's waypoints as a map point, and it becomes
// the press point. A full order (20) refuses with 'L'. Whether it was added.
bool AddOrderWaypoint(int x, int y);
// The waypoint lines of the targeted order from the line's origin.
void DrawOrderWaypoints();
// Shift released while the window has the focus: in mode 13 or 14 with a
// movement order holding a waypoint, the choice finishes at once (the last
// Shift press being the target).
void EndWaypointEntry(uint32_t key);

// --- facing drag (mode 15) -----------------------------------------------------------------

// The facing being chosen for a Defend or Hide order; one at a time, owned by
// mode 15 (the pointer record's facing).
struct FacingDrag {
    OrderNode* order = nullptr;
    uint8_t showMarker = 0;  // 1: the marker follows the pointer; 0: applied at once
    int32_t mapX = 0;        // the team's centre, map pixels (a team in play only)
    int32_t mapY = 0;
    int32_t screenX = 0;     // the same point on the screen
    int32_t screenY = 0;
    BattleTeam* team = nullptr;

    // One frame: the direction 0..7 from the team's centre on the screen to
    // the cursor (client pixels); with the show-marker flag the facing marker
    // is drawn there. Returns the direction.
    int Track(int cursorX, int cursorY);
    // Writes the facing into the order (the direction from the team's centre
    // on the screen toward the client point, or with none the team's present
    // facing; a vehicle-only team's vehicle facing) with the team's centre as
    // target; during deployment the team turns at once (a joining machine
    // asks the host; otherwise the team is re-placed and a host sends the
    // placement). Returns the direction.
    int Apply(const ViewPoint* point);
};
// Mode 15 from mode 0: the record made for the team and the order. Without
// the show-marker flag the caller ends it at once (EndFacingDrag).
void BeginFacingDrag(BattleTeam* team, OrderNode* order, uint8_t showMarker);
// With success the facing is applied toward the client point (none: the
// present facing) and the order submitted (a joining machine then plays 'M' and the
// order is copied to the other selected teams); with failure the order is
// freed. The record is freed, mode 0. The pointer machine's re-entry flag is
// held meanwhile.
void EndFacingDrag(uint8_t success, const ViewPoint* point);
// A team just placed turned to the direction (0..7): the team, its men and
// its vehicle's mounts, then their pictures (placing a team turns it toward
// the enemy; the facing drag and the lesson's deploy lines turn it after).
void TurnPlacedTeam(BattleTeam& team, int direction);

// --- support targets (modes 18, 19, 20) ----------------------------------------------------

// From mode 0: the targeted order cleared, the support start time the display
// battle clock. Air by day and the barrages hide the cursor; air at night
// shows cursor 32 (a supply drop).
void BeginAirStrikeTarget();
void BeginMortarTarget();
void BeginArtilleryTarget();
// The acts of a left release at the client point (more than 10 clock units
// after the start; the point kept in the view and on the map); each ends the
// mode with cursor 0 and the cursor shown. The air strike and the barrages go
// through the simulation's player calls (OrderAirStrike, OrderMortarBarrage,
// OrderArtilleryBarrage: the request and the spent availability in one step);
// a joining machine asks the host for a barrage and spends its own flag. A
// host sends its strike to the peer, a joining machine asks the host with the
// point and the heading its own request drew.
void FinishAirStrikeTarget(int x, int y);
void FinishMortarTarget(int x, int y);
void FinishArtilleryTarget(int x, int y);
// Clock units a support target waits before a left release acts (more than).
inline constexpr int kSupportReleaseDelay = 10;
