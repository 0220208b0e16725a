#pragma once
// Team morale reactions, vehicle threat and cell presence.
struct BattleTeam;

// Updates the team's presence in its macro cell and its hold on a victory
// location. Pending: nothing is updated yet.
void UpdateCellPresence(BattleTeam& team);
