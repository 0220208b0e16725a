#pragma once
// Map control at battle start: the battle's control grid built from the
// map's zones (flood fills around held zones, zone choices and random draws,
// influence fields, the bridge corridor), the cells' side flags, who holds a
// whole map, and the battle's victory locations made from the zones.
#include <array>
#include <cstdint>

#include "battle/map/MapServiceHooks.h"

class GameState;
struct BattleDescription;

// The battle set-up record the strategic layer makes (20 bytes; the host
// sends it to the joiner, which takes over its first 18 bytes).
struct CampaignBattleSetup {
    int16_t choiceCount[2] = {0, 0};  // 0..2
    uint8_t openFlag[2] = {0, 0};     // nonzero: an open choice of the side
    int8_t heldZones[2][2] = {{-1, -1}, {-1, -1}};  // held zones that strengthen the influence
    int8_t choices[2][2] = {{-1, -1}, {-1, -1}};    // zone, -1 none, -5 draw one at random
    int8_t extras[2][2] = {{-1, -1}, {-1, -1}};
    uint8_t tail[2] = {0, 0};  // not used by map control

    // The record's bytes (little-endian, in the field order above).
    CampaignBattleSetupBytes ToBytes() const;
    // The record from its bytes, checked as outside input: counts clamped to
    // 0..2, zone bytes other than -1 and 0..15 become -1 (-5 as well when
    // fromPeer: a draw is the host's own; locally -5 stays a draw request).
    // The peer's two tail bytes are not taken over.
    static CampaignBattleSetup FromBytes(const uint8_t* bytes, bool fromPeer);
    // Every choice byte -1 (no zone choices on either side).
    bool HasNoChoices() const;
};

inline constexpr int kZoneDraw = -5;

// Whether one of the battle's zones with a value above 0 lies at the cell.
bool HasZoneAtCell(const BattleDescription& battle, int column, int row);
// The same question as the battle asks it of a game state (its battle's zones).
bool FindVictoryLocationAtCell(int column, int row, const GameState& gs);

// Whether a unit of at least one of the six class columns can leave macro
// cell (column, row) toward direction d (the cell analysis's closed bytes);
// for d = -1 whether one of the six mean own costs is below 18000. False off
// the cell grid or without an analysis.
bool IsCellCrossable(int column, int row, int d);

// Euclidean distance between two cell centres, truncated.
int CellCentreDistance(int c1, int r1, int c2, int r2);

// Claims cells for `side` around (c, r): the cell, then square rings of
// cells, each claiming its crossable neighbours within `radius` of the
// centre, until `budget` cells or a ring that claimed nothing. A neighbour
// holding another zone becomes neutral instead. Returns the cells claimed.
int FloodFillControl(uint8_t* grid, const BattleDescription& battle, int c, int r, int columns, int rows, int side,
                     int altSide, int budget, int radius);
int ClaimCellRing(uint8_t* grid, const BattleDescription& battle, int side, int altSide, int c, int r, int centreC,
                  int centreR, int radius, int count);

// For each zone with a nonzero value held by 0 or 1: a 9-cell flood fill.
void FillControlGrid(uint8_t* grid, const BattleDescription& battle, const uint8_t* holders);
// Zone allocation and grid for battles with zone choices; may draw GameRandom
// numbers and writes the choices, extras and the battle's objective zones.
void AllocateVictoryLocations(uint8_t* grid, BattleDescription& battle, const uint8_t* holders,
                              CampaignBattleSetup& setup);
void BuildControlFromInfluence(uint8_t* grid, const BattleDescription& battle, const CampaignBattleSetup& setup);
// influence: 40 x 40 values (column-major, as the grid); visited: 40 x 40 bytes.
void SpreadInfluence(int* influence, uint8_t* visited, const BattleDescription& battle, int c, int r, int columns,
                     int rows, int side, int budget, int strength);
int SpreadInfluenceStep(int* influence, uint8_t* visited, int side, int c, int r, int centreC, int centreR,
                        int strength, int count);
// The deployment corridor on bridge maps (strategic layer's hooks).
void OpenBridgeCorridor(uint8_t* grid, const BattleDescription& battle, const uint8_t* holders, const GameState& gs);

// Every cell of the map's control grid becomes `side`, and every zone of the
// map with a positive value gets `side` as its holder (when the map has a
// zone-owner block). Nothing for a map outside 0..63 or a side outside 0..2.
void SetMapOwner(GameState* gs, int map, int side);
// 0 or 1 when every zone of the map with a positive value is held by that
// side; 2 when one is neutral or the holders differ; 255 without such a zone.
int GetMapOwner(const GameState* gs, int map);

// The battle-start steps after the map and its cell analysis are loaded, in
// their order: fill or allocate (the battle grid copied back into the map's
// grid after an allocation), the bridge corridor for operations and
// campaigns, the set-up's check of the sides' cells (hook), the cells' flags.
// The battle grid is gs.campaign.params.battleGrid; the battle's map is
// gs.battle.mapIndex.
struct BattleControlStartHooks {
    // The battle set-up's check of the sides' cells. Least: nothing.
    void (*checkSideCells)(GameState* gs) = nullptr;
};
void StartBattleControl(GameState& gs, CampaignBattleSetup& setup, const BattleControlStartHooks& hooks = {});
