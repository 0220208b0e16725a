#pragma once
// Concluding a battle: each side's losses counted into the battle statistics
// (each record counts what its side inflicted), the victory locations scored,
// the score code banded, the battle groups' strength lowered, each soldier's
// deeds turned into experience and decorations, the survivors written back
// into the rosters and the outcome handed to the strategic map; then the
// campaign is saved.
//
// The rosters are written back in a working copy of the game state; the copy
// is what the autosave stores, and the live state keeps its battle records
// for the debriefing. A write-back that fails stops, is reported and nothing
// is saved; a save that fails is reported. Either way the previous saved
// game stays as it was (the save itself replaces the file only when whole).
#include <cstdint>

#include "battle/sim/BattleOutcome.h"

class GameState;
struct BattleSoldier;
struct BattleStatsRecord;
struct MapZone;

// The score code from the two shares (percent): 0 when equal; else by the
// difference d: 1 below 26, 2 below 76, 3 below 100, 4 at 100; positive
// when side 0's share is larger.
int BandScoreCode(int share0, int share1);
// The score code from victory value points; 0 when the total is 0.
int ScoreCodeFromPoints(int points0, int points1, int total);
// A campaign value of a location as victory value points (200: 3, 100: 2,
// 50: 1, otherwise 0).
int VictoryValuePoints(int32_t value);

// The counters, both point values and the score code (victory value points too).
void ClearBattleStatsCounts(BattleStatsRecord* stats);
// Adds the 13 counters of `source` into `target`.
void AddBattleStatsCounts(BattleStatsRecord* target, const BattleStatsRecord& source);

// Both battle records' counters recounted from the battle (side 0, then
// side 1: vehicles, then soldiers), then the battle map's locations scored.
void CountBattleStats(GameState* gs, bool final, bool write);
void CountCasualtiesIntoStats(int side, GameState* gs, bool final);
void CountVehicleLossesIntoStats(int side, GameState* gs, bool final);

// ScoreVictoryLocations (BattleOutcome.h) scores the map's locations of
// positive campaign value with their cell on the grid: the holder (by the
// status, else the battle's control cells when the map is the battle's and
// they exist, else the campaign control grid) earns 10, a contested location
// 5 to each side. With `write` the owner bytes and both battle records'
// current points are set. Side 0's points. It takes the zone cells of the
// battle's description; this form takes the map's zones (a map other than
// the battle's, such as every campaign map at a new game).
int ScoreVictoryLocationsOfZones(GameState* gs, int map, const MapZone* zones, bool write, int* points0,
                                 int* points1);

// The battle score: victory value points of the battle map's locations by
// their owners into both battle records, the banded code into both; outside
// single battles the counters are added into the campaign records and
// ComputeVictoryPoints runs. The code.
int ComputeBattleScore(GameState* gs);
// The same over every campaign map taking part, into the campaign records.
int ComputeVictoryPoints(GameState* gs);

// Whether the side owns none of the battle map's locations of positive value.
bool SideHoldsNoValuedLocation(const GameState* gs, int side);

// Whether the soldier's team saw action (a member, or the rider away in an
// empty slot, with a count in one of the first six battle counters or a
// health other than 1).
bool TeamSawAction(const BattleSoldier& soldier);
// Experience, decorations, morale and career counters of one soldier after
// the battle, with its side's bonus; the soldier's data is then stored in
// the side's after-battle table (flag 2 when captured, else 1).
void AwardSoldierBattleResults(GameState* gs, BattleSoldier& soldier, int sideBonus);

// Writes both sides' units back into the rosters of `target` (the working
// copy): riders back, vehicles, then teams and soldiers, unassigned entries
// purged, teams sorted and their averages recomputed. Stops at the first
// failure (a side's battle group missing): its code (-1), else 1.
int WriteBackSideUnits(GameState* target);

// What a conclusion did.
struct ConclusionResult {
    bool campaignEnded = false;   // always true for a single battle
    int writeBack = 1;            // 1, or the failing write-back's code
    int saved = 0;                // 1 saved, -1 the save failed, 0 no save due
};
// Concludes the battle (see above). saveFileName may be null (no autosave).
ConclusionResult ConcludeBattle(GameState* gs, const char* saveFileName);
