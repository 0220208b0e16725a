#pragma once
// A concluded battle's records written back into the roster of the battle
// group that fought: riders go back to their teams, survivors keep their
// slots, the fallen and captured leave, teams without survivors disappear,
// usable vehicles are kept with their gun damage, and knocked-out vehicles
// leave a wreck in the campaign map's change log.
class Roster;
class GameState;

void RestoreTeamsAfterBattle(int side);
// Copies every battle soldier's roster block (with its health) back into the
// roster, then rebuilds the roster's teams from the battle teams. 1, or -1
// without a roster.
int WriteBackBattleTeams(int side, Roster* roster);
// Rebuilds the roster's vehicle list in battle order (the air-support vehicle
// left out; every vehicle not kept is added with type -1 so that indices keep
// their meaning) and records the wrecks in the map's change log (a null game
// state means the current one). 1, or -1 without a roster.
int WriteBackBattleVehicles(int side, Roster* roster, int map, GameState* log);
