#pragma once
// The battle's records that live with the map: the control cells, the fire
// and map-damage tables with their counts, the victory locations and the
// night lights. One set per BattleMap; the map's teardown empties the control
// cells with the tiles, the battle start resets the tables.
#include <deque>
#include <vector>

#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapDamage.h"
#include "battle/map/VictoryLocations.h"

struct BattleMapRecords {
    explicit BattleMapRecords(BattleMap* map) : lights(map) {
        fires.resize(kFireSlots);
        damage.resize(kMapDamageSlots);
    }

    std::vector<ControlCell> controlCells;  // tile count / 9 records
    std::vector<FireSlot> fires;
    int16_t fireCount = 0;
    std::vector<MapDamageSlot> damage;
    int16_t damageCount = 0;
    std::deque<VictoryLocation> victoryLocations;  // creation order
    LightSourceList lights;
};
