#pragma once
// What each side's command layer knows the enemy knows: every real team's
// placed bit (the enemy knows where it is) and placed-by-player bit, the
// ghost marker teams left at the last known place of a team that dropped out
// of sight, the start-deployed markers the enemy sees in the open, and the
// smoke screens a computer team lays (or asks for) before it moves under fire.
#include <memory>

#include "battle/ai/orders/CommandOrders.h"

class CommandTeam;
class MapPosition;

// Refreshes every real team's placed bits from what the enemy sees, runs one
// re-targeting pass for each team seen anew, leaves a ghost marker where a
// placed team dropped out of sight and marks the direction codes of the
// placed teams' cells.
void UpdateSpottedTeams();
// A team that is not the computer's (controller not 0) gets its placed and
// placed-by-player bits.
void MarkTeamSpotted(CommandTeam* team);
// At battle start: drops every marker team that an enemy real team sees in
// poor cover (terrain score below 58).
void DropVisibleMarkers();
// Frees every team whose mark bit is set (after a walk that marked them).
void FreeMarkedCommandTeams();
// A random friendly real team able to fire long-range smoke, or null (one
// draw, only when there is at least one).
CommandTeam* PickSmokeSupportTeam(CommandTeam* team);
// The order for a computer team about to move to `intended` (from where
// `reference` is) under fire: its own smoke, a support team's smoke with a
// short defend order for the team, an engagement of the enemy, or null.
std::unique_ptr<CommandOrderRecord> PlanSmokeScreen(CommandTeam* team, const MapPosition& intended,
                                                    const MapPosition& reference);
