#pragma once
// Setting a battle up: choosing the map, the battle groups and the defending
// side; rolling each side's off-map support; reading the map and preparing
// map control and the entry zones; building the battle units; damaging the
// map; deploying the teams with their command teams; and the events of the
// first pass (breakdowns, the defenders' fortifications).
//
// Draws come from GameRandom in the order written at each site, except the
// random map damage of a single battle, which uses the battle's own small
// generator (SetupRandom) seeded from the game generator's seed without a draw.
#include <cstdint>
#include <vector>

#include "battle/map/MapControl.h"

class GameState;
class StateHasher;
struct BattleDescription;
struct BattleSupportState;
struct BattleTeam;
struct MapZone;
struct BattleStatsRecord;

// Off-map support flag bits handed to the support roll.
enum BattleSupportFlag : int {
    kSupportMortar0 = 1,
    kSupportMortar1 = 2,
    kSupportAir0 = 4,
    kSupportAir1 = 8,
    kSupportArtillery0 = 16,
    kSupportArtillery1 = 32,
};

// The lesson's fixed support time and mortar rounds.
inline constexpr int32_t kLessonSupportTime = 36000;
inline constexpr int32_t kLessonMortarRounds = 4;

// The set-up's small generator (the run-time library's kind: a linear
// congruence giving 0..32767). Owned by the battle; it never touches the game
// generator.
struct SetupRandom {
    uint32_t state = 1;
    explicit SetupRandom(uint32_t seed = 1) : state(seed) {}
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// What set-up keeps for one battle (in BattleState; reset at preparation).
struct BattleWreck {
    int16_t tile = -1;
    uint8_t element = 0;
    int16_t vehicleType = -1;
    uint8_t direction = 0;
};
inline constexpr int kMaxReplayedWrecks = 16;
struct BattleSetupState {
    // Wrecks laid at set-up (random damage or the campaign's change log), in order.
    BattleWreck wrecks[kMaxReplayedWrecks + 6] = {};
    int wreckCount = 0;
    // Breakdowns of the first pass, per side.
    int breakdowns[2] = {0, 0};
    // Map-damage rounds that changed an element (random damage).
    int damagedElements = 0;
    // The chosen entry-zone record.
    CampaignBattleSetup entry;
    // Per side and team: the least command layer's start stood the team on
    // the map (deployment only; empty once the teams are placed).
    std::vector<uint8_t> placedAtStart[2];
};

// The set-up record's fields for the battle state hash, in a fixed order.
void HashBattleSetupState(StateHasher& hasher, const BattleSetupState& state);

// --- support -------------------------------------------------------------------------

// Every support field of both sides back to "none" (arrival flags 0, times 0,
// targets -1, salvo stamps 0, rounds 0, aircraft index 255) and the lesson's
// repeat time 0. Nothing of a saved game's support block survives it.
void ResetBattleSupport(BattleDescription& battle);
// The support roll: flags from BattleSupportFlag, the battle's weather code,
// and whether the battle is a boot-camp lesson. Each value takes a fresh
// GameRandom draw in this order: side 0 mortar (time, rounds), side 0
// artillery rounds, side 1 artillery rounds, side 1 mortar (time, rounds),
// then the air slots (side 0, side 1). A value a lesson fixes takes no draw.
void RollBattleSupport(BattleSupportState& support, int flags, int weather, bool lesson);
// The flag bits from per-kind sides (0, 1, 2 both, anything else none).
int SupportFlagsOfSides(int mortar, int air, int artillery);

// The battle's map file read and the support reset and rolled; the defending
// side stored. False when the map's battle data cannot be read; a missing map
// file is the fatal data error 28465 with the name.
bool LoadBattleMapAndTimers(GameState* gs, int map, int flags, int defendingSide);

// --- choosing the battle -------------------------------------------------------------

// Chooses the battle (map, groups, support, defending side), reads its map,
// prepares map control and the entry zones. 1; 0 when no battle can be set up
// (no map or battle group, or the map cannot be read).
int ChooseNextBattle(GameState* gs);

// The entry zone of a side (a zone index 0..15; -1 when the map has none).
// May draw one GameRandom number (a choice between several candidates).
int ChooseEntryZone(const GameState& gs, int side);
// The same over a map's 16 zones and its size in cell columns and rows (the
// loaded battle map's above; a strategic node's own map's for an arrival).
int ChooseEntryZone(const MapZone* zones, int columns, int rows, int side);
// Fills the record (single battle: from the scenario's entry bytes; else the
// strategic map's) and hands the strategic map a copy.
void ChooseEntryZones(GameState* gs, CampaignBattleSetup* record);

// Control grid over the map's cell columns and rows (40 wide, column x 40 + row).
bool GridHasBothSides(const uint8_t* grid, int columns, int rows);
void SplitControlGrid(uint8_t* grid, int columns, int rows);
// The set-up's check: a grid lacking either side's cells is split in thirds.
void CheckSideCells(GameState* gs);

// The macro-cell analysis of the map whose tile file is at mapFileName (the
// path the file layer found; its last four characters, the extension, are
// dropped, and the sight cache is read from beside it). 1, or -1 when no
// sight sets could be had (the cells are made all the same).
int InitBattleMapAnalysis(GameState* gs, const char* mapFileName);

// --- beginning the battle -------------------------------------------------------------

// Builds the units, resets the statistics and the status pass's marks, runs
// a status pass and the tick's first call (budget 0), damages the map, sets
// the starting morale baselines and deploys; clears the tick's first-call
// flag. 1, or -1 when the battle units were not created.
int BeginBattleSimulation(GameState* gs);
// Each side's starting morale baseline (the game state's startStrength) is
// its current one; the tick's half (x 0.5) and 0.33 fraction (x 0.33, both
// truncated) of it are the morale end's marks; every team's morale is then
// lowered by ApplySideMoraleLoss(side, the battle group's strength, half).
void SetStartingMoraleBaselines(GameState* gs);
// 1, or 0 when a side's roster was refused. Soldiers and vehicles that
// ended up without a team are reset (ResetUnitsWithoutTeam).
int CreateBattleUnits(GameState* gs);
// Every able soldier without a valid team becomes not in play, and every
// vehicle its owning team does not hold becomes empty (the side's aircraft
// excepted: it belongs to no team). The records reset.
int ResetUnitsWithoutTeam();
// Single battles only (not network games or lessons): 24 rounds of damage and
// six wreck attempts. Nothing on a map whose playable area is degenerate.
void RandomMapDamage(GameState* gs);
// Campaign and operation battles: the bridge state, then the map's change log
// replayed newest first; entries that do not fit the loaded map are skipped,
// at most 16 wrecks are laid. The entries replayed.
int ApplyCampaignMapChanges(GameState* gs);
void StartBattleTimers(GameState* gs);
// The command teams made (a frame yielded after each team), the command
// layer started (SimOrders().StartCommandLayer), then every team in play
// placed (PlaceDeployedTeam) or dissolved, a frame yielded after each.
void CreateCommandTeamsAndDeploy(GameState* gs);
// A team in play onto the map: at its command team's tile (element 5); while
// that fails, up to 6 cells of SimOrders().FindBestCellForTeam for its
// command class and then 6 for class 1 (no group plan, spread 2). A team
// whose command team has no position but that the least command layer's
// start stood on the map itself (MarkPlacedAtCommandStart) keeps its place.
// False: the team could not be placed.
bool PlaceDeployedTeam(BattleTeam& team);
// The least command layer's start stood the team on the map (SimHooks).
void MarkPlacedAtCommandStart(const BattleTeam& team);
bool IsPlacedAtCommandStart(const BattleTeam& team);
void SetStaticTeamPosition(GameState* gs, BattleTeam& team);
// The first pass: breakdowns, then the defending side's fortifications.
void StartOfBattleEvents(GameState* gs);
// The fortification side's list (the game state names the side; 255 none),
// its teams moved in: part of the start events, and a joiner's begin.
void SetUpBattleFortifications(GameState* gs);
// The fortification entries of the battle map's change log (kinds 0..2,
// checked against the loaded map) dug again as known ones: each is made and
// let go at once, its elements and picture stay. The entries placed.
int PlaceMapFortifications(GameState* gs);
int FortificationPictureIndex(int kind, int variantA, int variantB);

// Clears both records, scores the victory locations with "write" and sets
// both records' start and current points to the sums: when the game state
// has no battle map (a new game), every campaign map taking part with its
// own zones (its battle data file), then the campaign records' victory
// points (ComputeVictoryPoints); else the battle's map. Installed as the
// campaign's resetBattleStats (a new game) and run at every battle's start.
void ResetBattleStats(GameState* gs, BattleStatsRecord* side0, BattleStatsRecord* side1);

// The side's start byte of the current game state (0 outside 0..1).
int GetSideStartFlag(int side);

// Where --ai-both of the runner reaches: every real team of both sides gets
// controller 0 and reporting 0, and both computer flags are set, in
// CreateCommandTeamsAndDeploy. A test option only.
void SetSetupAIBoth(bool on);
bool SetupAIBoth();
