#pragma once
// Team order supervision: once per pass every team's current order and the
// head of its queued chain are checked, team by team, for an order that has
// run out, must be refused, must follow its moving target or must give way
// to an engagement of a better target. Also here: the engagement order
// against another team, the sub-position to approach a target from, the
// re-check of engagements, the release of an order's route, the copy of a
// move chain into the battle team's waypoints and the small queries on
// orders and team classes.
//
// The contact grid's bytes as these rules read them: "sighted" is the
// entry's line-of-sight byte, "in range" its in-sight byte (a clear line)
// and "known" its spotted byte. A marker target has no entry; it counts as
// neither sighted nor in range.
#include <memory>

#include "battle/ai/orders/CommandOrders.h"

struct Waypoint;

// The walk over the real list (game kind 4: a boot-camp lesson); then the
// commander checks its groups' missions.
void SuperviseTeamOrders(int gameKind);
std::unique_ptr<CommandOrderRecord> ChooseOrderAgainstTeam(CommandTeam* team, CommandTeam* target);
// Sub-position -1..7.
int ChooseApproachSubCell(const CommandTeam* team, const CommandTeam* target);
void RetargetEngagements();
// The order's end reported to its node, the owner's initiative stamp for a
// player's order and its route nodes given back.
void ReleaseOrderRoute(CommandOrder& order, int code);
// Writes waypoints[1..127] from a route chain at the head of the team's
// queue (entry 0 untouched); the number written.
int CopyPlannedRoute(const CommandTeam* team, Waypoint* waypoints);
// The same entries written to out[0..max-1] (max at most 127).
int CopyRouteEntries(const CommandTeam* team, Waypoint* out, int max);

bool IsComputerManaged(const CommandTeam* team);
bool IsCommandOrderType(const CommandOrder* order, int type);
bool IsHeavyClass(int commandClass);
bool IsClass7Or20(int commandClass);
bool IsFixedGunArmour(const CommandTeam* team);
bool ArmourWorthEngaging(const CommandTeam* team);
bool HeavyTargetWorthEngaging(const CommandTeam* team);
bool GroupRecentlyEngaged(int side, int group);
bool GroupHasKnownMember(int side, int group);
bool SameMapPlace(const MapPosition& a, const MapPosition& b);

// The fire effect of team A (class A, at position A) against team B: the
// map's exposure estimate between the two positions; a marker team counts
// as no team and a missing team given class 255 as class 1; a position
// without a tile is taken at its cell's centre. 0..127.
int TeamFireEffect(const CommandTeam* a, int classA, const MapPosition& positionA, const CommandTeam* b, int classB,
                   const MapPosition& positionB);
// A's fire effect on B where they stand, by their classes (TeamFireEffect).
int TeamFireEffectOn(const CommandTeam* a, const CommandTeam* b);
