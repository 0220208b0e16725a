/*
 * Feeds the battle map's tiles, records and change log into a StateHasher, one value after
 * another. The length or count of a table goes in before its entries, so values cannot slide from
 * one table into the next and still give the same stream. The order and width of the calls are
 * part of the result: swapping two of them changes the hash of an unchanged map.
 * BattleMapStateHash runs the same feed on a fresh hasher and returns its value.
 */
#include "battle/map/MapStateHash.h"

#include "battle/map/BattleMap.h"
#include "state/GameState.h"
#include "state/MapChangeEntry.h"
#include "core/StateHasher.h"

void HashBattleMapState(StateHasher& h, const GameState* gs) {
    const BattleMap& m = CurrentBattleMap();
    h.I32(static_cast<int32_t>(m.tiles.size()));
    for (const MapTile& t : m.tiles) {
        h.U8(t.flags);
        for (int16_t id : t.elementId) h.I16(id);
        h.U16(t.soldierCountLow);
        h.U16(t.soldierCountHigh);
        h.U16(t.vehicleMask);
        h.U16(t.sideMask);
    }
    const BattleMapRecords& r = m.records;
    h.I32(static_cast<int32_t>(r.fires.size()));
    for (const FireSlot& f : r.fires) {
        h.I16(f.tile);
        h.U8(f.kind);
        h.U8(f.intensity);
        h.U8(f.startIntensity);
        h.I32(f.size);
        h.U8(f.fuelFlag);
        h.U8(f.building);
        h.I32(f.remaining);
        h.I32(f.duration);
        h.U8(f.ownLevel);
        h.I16(f.northTile);
        h.U8(f.northLevel);
    }
    h.I16(r.fireCount);
    h.I32(static_cast<int32_t>(r.damage.size()));
    for (const MapDamageSlot& d : r.damage) {
        h.I16(d.tile);
        h.U8(d.element);
        h.I32(d.fire);
        h.U8(d.effect);
        h.U8(d.destroy);
        h.U8(d.blast);
        h.U8(d.crush);
        h.I32(d.value);
        h.U8(d.bridge);
    }
    h.I16(r.damageCount);
    const LightSourceList& lights = r.lights;
    h.I32(lights.count);
    // Only the first count slots are fed, and an empty one still puts in a 0. Without the 0 or 1
    // marker, a list with a gap and a list closed up could feed the same bytes.
    for (int i = 0; i < lights.count; ++i) {
        const LightSource* l = lights.items[static_cast<size_t>(i)].get();
        if (l == nullptr) {
            h.U8(0);
            continue;
        }
        h.U8(1);
        h.I32(l->type);
        h.I32(l->x);
        h.I32(l->y);
        // Only the number of the light's tiles goes in, not the tiles themselves.
        h.I32(static_cast<int32_t>(l->tiles.size()));
        h.I32(l->radius);
        h.I32(l->size);
        h.I32(l->startTime);
        h.I32(l->remaining);
    }
    h.I32(lights.lastUpdate);
    h.U32(lights.FlickerState());
    h.I32(static_cast<int32_t>(r.controlCells.size()));
    for (const ControlCell& c : r.controlCells) {
        for (int s = 0; s < 2; ++s) {
            h.I16(c.threat[s]);
            h.U8(c.threatDirections[s]);
            h.U8(c.sideFlag[s]);
            h.U8(c.freshThreat[s]);
            h.I16(c.casualties[s]);
            h.U8(c.presence[s]);
        }
    }
    h.I32(static_cast<int32_t>(r.victoryLocations.size()));
    for (const VictoryLocation& v : r.victoryLocations) {
        h.I8(v.position.cellColumn);
        h.I8(v.position.cellRow);
        h.I8(v.position.subPosition);
        h.I8(v.position.element);
        h.I32(v.value);
        h.U8(v.holder);
    }
    const int map = gs != nullptr ? gs->battle.mapIndex : 255;
    // A null game state arrives here as index 255. The -1 stands in the place of the change count,
    // so a map without a log differs from one whose log is empty, which feeds 0.
    if (map >= kMapSlots) {
        h.I16(-1);
        return;
    }
    const int16_t count = gs->campaign.changeCount[map];
    h.I16(count);
    const auto& log = gs->campaign.changeLog[map];
    // The count has already been fed as it stands; the second test keeps the loop inside the log
    // when the count is larger than the log.
    for (int i = 0; i < count && static_cast<size_t>(i) < log.size(); ++i) {
        const MapChangeEntry& e = log[static_cast<size_t>(i)];
        h.I16(e.Tile());
        h.U8(e.Element());
        h.U8(e.Bits());
        h.I16(e.Value1());
        h.U8(e.Value2());
        h.I32(e.Value3());
    }
}

uint64_t BattleMapStateHash(const GameState* gs) {
    StateHasher h;
    HashBattleMapState(h, gs);
    return h.Value();
}
