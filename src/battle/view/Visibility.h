#pragma once
// What the local player may see of the battle's units: four predicates that
// the view, the panels and the label share, and the label drawn over the
// team under the pointer once per scene drawing.
//
// Inputs: the battle's local side and battle-phase flag, the local side's
// see-enemy option (it counts only while the battle runs) and full-info
// option, the DrawKIA setting, and per team and soldier the fields named
// below. A sighting value is a signed byte: -1 counts as none.
// Main thread only.
#include <cstdint>

struct BattleTeam;
struct BattleSoldier;

// --- the predicates (a null unit is never shown) -----------------------------------------

// The team: not for status 4 or a gone team without a vehicle; then a team
// of the local side, a surrendered team (status 2), any team while the
// see-enemy option counts, or a team the other side sights (value above 0).
bool IsTeamShownToPlayer(const BattleTeam* team);
// The soldier: not for kinds 7 and 8. Able (health below 3): of the other
// side while see-enemy counts or when sighted; of the local side unless he
// surrendered to a captor. Incapacitated or killed: only while his sprite's
// body animation is one of the fall animations 84..95 and DrawKIA is on.
bool IsSoldierShownToPlayer(const BattleSoldier* soldier);
// The name label: never for a gone team; a team of the local side or while
// see-enemy counts; during deployment no other; in battle from sighting 3.
bool IsTeamLabelShown(const BattleTeam* team);
// The info panel and monitor rows: a team of the local side or with the
// local side's full-info option; in battle from sighting 4.
bool IsTeamInfoShown(const BattleTeam* team);
// Side 0 or 1.
bool IsPlayableSide(int side);
// The team has members and every one of them has left the map (kinds 7, 8).
bool IsTeamGone(const BattleTeam& team);

// The see-enemy option of the local side counts (set and the battle runs).
bool LocalSideSeesEnemy();
// The local side's full-info option.
bool LocalSideFullInfo();
// A sighting byte read signed (255 is -1, none).
inline int SightingValue(uint8_t stored) { return static_cast<int8_t>(stored); }

// --- the pointed-team label --------------------------------------------------------------

// Adds the label of the team under the pointer to the frame's overlay items:
// the team's name (the generic name for the other side's team) in size 10,
// blinking between colours 3 and 212 every 16 calls, in a box 20 pixels
// above the team's centre (10 below when the view's top edge is close), the
// box fitted into the view; during deployment only own teams, with the
// not-movable notice; then the home-team names of an own team's riders.
void PointedTeamLabel();
// The label's frame counter (advanced by each call); tests set it.
void SetPointedLabelCounter(int counter);

// --- hooks -------------------------------------------------------------------------------

// Installs the real predicates and picking into the view's hooks (the team
// under the pointer, the roof-cover pass, the vehicle marks' visibility).
// The game calls it once at start; tests that draw through those hooks call it.
void InstallVisibilityAndPickingHooks();
