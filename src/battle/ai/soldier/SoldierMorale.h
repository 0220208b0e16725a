#pragma once
// The behaviours that override a soldier's orders: captivity (surrendered
// soldiers led off by their captor, or freed and running home) and the
// morale states (withdrawing, panicking, fleeing, charging), stunned and
// burning soldiers, and the flight to the own deployment area.
//
// The captor of a surrendered soldier is its lastTargetTeam (-1 none). The
// team's flag bit 7 marks a flight route planned; its reaction state is the
// four-bit level in flag bits 24..27 (TeamSuppressionLevel).
#include <cstdint>

#include "battle/units/BattleRecords.h"

// Team flag bit 7: the flight to the own deployment area is planned.
inline constexpr uint32_t kTeamFlightPlanned = 0x80;
// Ordered command kinds read and set here.
inline constexpr int kCommandFlee = 2;
inline constexpr int kCommandWithdraw = 3;
inline constexpr int kCommandLedOff = 17;
// Distances (half-element units) of captivity and flight.
inline constexpr int kCaptorReach = 40;      // a captor keeps or takes prisoners within this
inline constexpr int kRescueReach = 20;      // an own team frees prisoners within this
inline constexpr int kWaypointReachPrisoner = 4;
inline constexpr int kWaypointReachFleeing = 6;
inline constexpr int kSurrenderEnemyNear = 20;  // the nearest known enemy closer than this ...
inline constexpr int kSurrenderCaptorNear = 15; // ... makes the fleer surrender to a team within this

// The tile at the centre of the side's deployment rectangle: row
// (r1 + (r2 - r1) / 2), column (c1 + (c2 - c1) / 2), truncating, clamped into
// the map. -1 without a game state, for a side other than 0 and 1 or
// without a map.
int DeploymentCentreTile(int side);

// A surrendered soldier (kind 6) or a prisoner being led off (kind 8): the
// weapon slot rests (showing SURRENDER under ordered command 17); the body
// slot is freed by an own team, taken by an enemy captor, led off toward the
// captor's deployment area or runs home. True when it acted (always for
// kinds 6 and 8).
bool RunCaptiveBehaviour(BattleSoldier& soldier, int slot);

// A soldier whose morale or suppression overrides its orders: withdrawing
// (3), panicking (2), fleeing (1), charging (7), cowering (suppression 4),
// stunned (suppression 5), in a burning building, or on an element that
// does not allow its posture. True when it started an action.
bool RunMoraleBehaviour(BattleSoldier& soldier, int slot);

// The fleeing soldier's run to its own deployment area: it splits off from a
// team that does not flee as a whole, drops weapons it cannot carry, may
// surrender to a near enemy, and steps on along the flight route at
// MOVE_FAST. Always starts an action (true).
bool RetreatToOwnEdge(BattleSoldier& soldier);

// Whether the team's route leads back toward its own side (its home
// direction east or west) or is done.
bool IsRouteWithdrawing(const BattleTeam& team);

// Writes the captor (a team index of the other side, -1 none) into every
// member of the team.
void SetTeamMembersCaptor(BattleTeam& team, int captorIndex);
