#pragma once
// The command layer's answers for the parts of the battle AI that are not
// built yet: the cell fire marks, spotting and smoke screens, the crowding
// counts of the team plans and the commander's start. Each gives its
// "nothing to do" value and is replaced here, in one place, when its part is
// built.
#include <memory>

#include "battle/ai/CommandOrders.h"
#include "battle/ai/ContactReactions.h"
#include "battle/map/MapPosition.h"

class CommandTeam;

// The battle-wide flag that asks the command tick to rebuild the cell fire
// marks (set by the contact reactions and at battle start).
bool CellThreatRefreshFlag();
void SetCellThreatRefreshFlag(bool value);

// The pace of a move (ChooseMovePace) is the contact reactions'.
// Refreshes every team's placed and placed-by-player bits from what the
// enemy sees, leaving ghost markers; nothing for now.
void UpdateSpottedTeams();
// A team that is not the computer's (controller not 0) gets its placed and
// placed-by-player bits.
void MarkTeamSpotted(CommandTeam* team);
// A smoke screen to lay before the team moves to `intended` (toward
// `reference`); none for now.
std::unique_ptr<CommandOrderRecord> PlanSmokeScreen(CommandTeam* team, const MapPosition& intended,
                                                    const MapPosition& reference);
// Rebuilds the cells' fire marks; for now only clears the refresh flag.
// Always true (one step of the command tick).
bool UpdateCellFireMarks();
// Drops the marker teams that an enemy real team sees in open ground; none for now.
void DropVisibleMarkers();
// Rebuilds the macro cells' crowding counts for the team's plans; nothing for now.
void RebuildCellCrowding(CommandTeam* team);
// The commander's battle-start set-up; nothing for now.
void StartBattleAICommander();
