#pragma once
// What the campaign screens and the battle set-up read of a map: its battle
// data, header, zone holders and control grid; the odds class of a scenario;
// and the entry direction and rectangle of each side at battle start.
#include <cstdint>
#include <string>

#include "state/GameState.h"

struct BattleMapInfo {
    int32_t btdValue = 0;
    uint8_t mapIndex = 255;
    MapZone zones[kMapZones] = {};
    char mapCode[12] = {};
    MapHeaderBlock header;
    std::string text[2];
    uint8_t grid[kControlGridBytes] = {};
    uint8_t holders[kZoneOwnerBytes] = {};
};

// Fills info for campaign map `map`: false when its .btd file cannot be read
// or its tile file is in no folder (or its header cannot be read). Holders
// and grid come from the game state when it has the map's zone-owner block
// (its owner byte not 255), else the local side everywhere (neutral for a
// local side other than 0 or 1).
bool ReadBattleMapInfo(const GameState* gs, BattleMapInfo* info, int map);

// The odds class of two strength sums: 0..7 when side 1 is at least as
// strong, 12..19 when side 0 is stronger (single-precision ratio; the zero
// cases spelled out).
int ForceRatioClassOfSums(int32_t side0, int32_t side1);
// The odds class of a game state's scenario: per side the strengths of its
// arrivals' battle groups on the scenario's start day; 0 when the battle-group
// table is not loaded.
int GetForceRatioClass(const GameState* gs);

// The entry direction (into the campaign rules' entryDirection) and the entry
// rectangles (gs->battle.entryRanges) of both sides. zone0 and zone1 are the
// sides' entry zones (-1 none). Reads the current battle map's size.
void ChooseEntryPoints(GameState* gs, int zone0, int zone1);
