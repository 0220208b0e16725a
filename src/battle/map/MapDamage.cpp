/*
 * Damage to a tile's element becomes a new element id, a fire, a filled damage slot and a
 * change-log entry. DamageMapElement reserves a slot, picks the new id, logs it, derives the tile
 * again and passes the slot number to the network hook. The slot then stays in the current map's
 * table until a release function copies it out and frees it. The log lives in the game state
 * instead, so freeing slots leaves it alone. The table needs a size from ResizeMapDamageTable
 * first: without a free slot a request returns -1 and changes nothing.
 */
#include "battle/map/MapDamage.h"

#include <algorithm>
#include <cassert>

#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/TileTerrain.h"
#include "state/GameState.h"
#include "state/MapChangeEntry.h"

namespace {
std::vector<MapDamageSlot>& Table() { return CurrentBattleMap().records.damage; }

bool IsElementId(int id) { return id >= 0 && static_cast<size_t>(id) < CurrentBattleMap().elements.size(); }

// Writes a new element id into the tile when it is one of the table's.
bool ReplaceElement(int tile, int element, int id) {
    // An id outside the table, such as the -1 that stands for no successor, leaves the tile as it
    // was and reports no change.
    if (!IsElementId(id)) return false;
    MapTileAt(tile).elementId[element] = static_cast<int16_t>(id);
    return true;
}

int DamageForm(const MapElementType& t) { return t.damageForm; }

// Step 2: the damage form, with the neighbours' forms for a destroyed element.
int EffectiveForm(int tile, int element, const MapElementType& type, int fire, bool destroy, bool blast, bool crush,
                  bool burn) {
    int form = 0;
    if (crush || destroy || blast || burn) form = DamageForm(type);
    // Neighbours count only for a destroyed or blasted element of form 1 with a nonzero damage
    // class and a fire value above 1; otherwise the element's own form stands.
    if (!((destroy || blast) && fire > 1 && form == 1 && static_cast<int16_t>(type.damageClass) != 0)) return form;
    for (int d = 0; d < 8; ++d) {
        int t = tile, e = element;
        if (StepInDirection(d, &t, &e, 1) != 1) continue;  // no neighbour there
        const MapElementType& n = TileElementType(t, e);
        const int nf = DamageForm(n);
        // Without blast the highest neighbouring form wins, form 2 and neighbours whose rubble is
        // not 11 to 13 left out: own form 1 beside forms 3 and 5 gives 5. With blast one neighbour
        // of a higher form is enough to turn the result into 0.
        if (!blast) {
            if (nf != 2 && nf > form && (n.rubbleElement == 11 || n.rubbleElement == 12 || n.rubbleElement == 13))
                form = nf;
        } else if (nf > form) {
            form = 0;
            break;
        }
    }
    return form;
}

// Scans the whole table, so the count can rise as well as fall. With slots 0 and 4 in use it
// becomes 5 although 1 to 3 are free, so a reader of the counted range must still test for tile
// -1.
void LowerDamageCount() {
    BattleMapRecords& r = CurrentBattleMap().records;
    int highest = -1;
    for (size_t i = 0; i < r.damage.size(); ++i)
        if (r.damage[i].tile != -1) highest = static_cast<int>(i);
    r.damageCount = static_cast<int16_t>(highest + 1);
}
}  // namespace

void ResizeMapDamageTable(int count) {
    BattleMapRecords& r = CurrentBattleMap().records;
    // Damage still pending in the old table is dropped without being handed over. A negative count
    // gives an empty table.
    r.damage.assign(static_cast<size_t>(std::max(count, 0)), MapDamageSlot{});
    r.damageCount = 0;
}

void ResetMapDamageTable() { ResizeMapDamageTable(static_cast<int>(Table().size())); }

int MapDamageSlotCount() { return static_cast<int>(Table().size()); }
int MapDamageCount() { return CurrentBattleMap().records.damageCount; }

const MapDamageSlot* GetMapDamageSlot(int slot) {
    const auto& table = Table();
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(slot)];
}

namespace {
// Shared loop of both release functions; due decides which used slots go. With a null out the
// slots are freed without being copied.
template <typename Due>
int ReleaseMapDamage(Due due, std::vector<MapDamageSlot>* out) {
    auto& table = Table();
    int released = 0;
    for (MapDamageSlot& s : table) {
        // The free test comes first: a free slot holds value 0 and would otherwise look due at any
        // clock from 0 up.
        if (s.tile == -1 || !due(s)) continue;
        if (out != nullptr) out->push_back(s);
        s = MapDamageSlot{};
        ++released;
    }
    if (released > 0) LowerDamageCount();
    return released;
}
}  // namespace

int ReleaseDueMapDamage(int32_t clock, std::vector<MapDamageSlot>* out) {
    return ReleaseMapDamage([clock](const MapDamageSlot& s) { return s.value <= clock; }, out);
}

int ReleaseAllMapDamage(std::vector<MapDamageSlot>* out) {
    return ReleaseMapDamage([](const MapDamageSlot&) { return true; }, out);
}

// Flags are ranked, not combined: a fire request (kind 3 or burn) comes before a blown bridge,
// then rubble, then crushing. Destroy or blast together with crush therefore takes the crush
// branch.
int DamageMapElement(int tile, int element, int fire, int kind, int value, int destroy, int blast, int crush,
                     int fuelFlag, int burn, int log, int bridge) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return -1;
    // The request flags are read as set or clear.
    destroy = destroy != 0;
    blast = blast != 0;
    crush = crush != 0;
    burn = burn != 0;
    log = log != 0;
    bridge = bridge != 0;
    auto& table = Table();
    int slot = -1;
    // The slot is found before the map is touched, so a full table refuses the request with
    // element, fires and log unchanged.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].tile == -1) {
            slot = static_cast<int>(i);
            break;
        }
    }
    if (slot < 0) return -1;

    // 1. The slot.
    MapDamageSlot& s = table[static_cast<size_t>(slot)];
    s = MapDamageSlot{};
    s.tile = static_cast<int16_t>(tile);
    s.element = static_cast<uint8_t>(element);
    s.fire = fire;
    s.value = value;
    s.destroy = static_cast<uint8_t>(destroy);
    s.blast = static_cast<uint8_t>(blast);
    s.crush = static_cast<uint8_t>(crush);
    s.bridge = static_cast<uint8_t>(bridge);
    // A burn that destroys nothing shows no impact: ImpactType then gives a negative value, even
    // if a fire is started below.
    if (burn == 1 && destroy == 0) s.fire = -1;

    const int oldId = MapTileAt(tile).elementId[element];
    const MapElementType type = MapElementTypeAt(oldId);  // T, the element's type before the change
    const int typeForm = DamageForm(type);
    bool changed = false;

    // 2. The damage form.
    const int form = EffectiveForm(tile, element, type, fire, destroy != 0, blast != 0, crush != 0, burn != 0);

    if (kind == 3 || burn != 0) {
        // 3. A fire request.
        if (burn == 1) {
            // Forms 3 to 5 turn into their next element when burnt, and the form itself becomes
            // the mark kind.
            if (typeForm >= 3 && typeForm <= 5) {
                s.effect = static_cast<uint8_t>(typeForm);
                if (type.nextElement != -1) changed = ReplaceElement(tile, element, type.nextElement);
            }
            // No new fire for form 2, for a request without a fire value, or on a tile already
            // flagged as a burning building. The second value is two above the first, capped at 7:
            // fire 3 gives 5, fire 6 gives 7.
            if (typeForm != 2 && fire != -1 && (MapTileAt(tile).flags & kTileBuildingBurns) == 0) {
                const bool building = HasFlag(type, kElemFlagBuilding);
                StartFire(tile, element, fire, std::min(fire + 2, 7), 0, building ? 1 : 0);
            }
        } else if (typeForm == 2) {
            // A form-2 element gets its fire through the slot alone, as effect 2 with fire value
            // 1; StartFire is not called.
            s.effect = 2;
            s.fire = 1;
        } else {
            s.fire = -1;
            StartFire(tile, element, fire, 4, fuelFlag, 0);
        }
    } else if (destroy != 0 && bridge != 0 && HasFlag(type, kElemFlagBridge)) {
        // 4. A blown bridge.
        s.effect = 0;
        changed = ReplaceElement(tile, element, kElementDestroyedBridge);
    } else if ((destroy != 0 || blast != 0) && crush == 0) {
        // 5. Destroyed: the rubble element of the form.
        if (type.rubbleElement != -1) {
            int id = -1;
            // An unchanged form takes the type's own rubble. A form raised by the neighbours takes
            // 11, 12 or 13 for forms 3, 4 and 5, and a form lowered to 0 by a blast leaves the
            // element standing.
            if (form == typeForm) id = type.rubbleElement;
            else if (form >= 3 && form <= 5) id = 11 + (form - 3);
            if (id != -1) changed = ReplaceElement(tile, element, id);
        }
        s.effect = static_cast<uint8_t>(form);
    } else if (crush == 1) {
        // Crushed by a vehicle.
        if (type.crushElement == -1) {
            s.effect = 0;
        } else {
            int effect = 0;
            // Four element ids have a crush effect of their own; the others, and any request with
            // the bridge flag, show effect 0.
            if (oldId == 9 || oldId == 54) effect = 4;
            else if (oldId == 111 || oldId == 112) effect = 3;
            if (bridge != 0) effect = 0;
            s.effect = static_cast<uint8_t>(effect);
            changed = ReplaceElement(tile, element, type.crushElement);
        }
    }

    // 6. The change log and the tile's values.
    GameState* gs = GameStateHolder::Current();
    // A request with a fire value is logged even when the element stayed the same. The three -1
    // values say that the entry carries neither a wreck nor a fortification.
    if (log == 1 && (fire != -1 || changed) && gs != nullptr)
        AppendMapChange(gs->battle.mapIndex, tile, element, fire, destroy, blast, crush, -1, -1, -1, gs);
    if (changed) DeriveTileData(tile, false, false);

    // 7. A request that did nothing frees its slot; a slot in use goes to the peer.
    int result = slot;
    // This tests the request's fire value, not the slot's, which may have been set to -1 above. A
    // burn with fire 2 thus keeps its slot.
    if (fire == -1 && !changed) {
        table[static_cast<size_t>(slot)] = MapDamageSlot{};
        result = -1;
    } else {
        // The hook receives just the slot number, so the slot's fields must be complete by now.
        MapServiceHooksInForce().net.sendMapDamage(slot);
    }
    // 8. The count: one above the highest slot in use.
    LowerDamageCount();
    return result;
}

int MapElementIdAt(int tile, int element) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return -1;
    return MapTileAt(tile).elementId[element];
}

// Returns true also when the element already has the id, so applying the same change twice does no
// harm. It uses no slot and writes no log entry.
bool ApplyMapElementChange(int tile, int element, int id) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15 || !IsElementId(id)) return false;
    if (MapTileAt(tile).elementId[element] != id) {
        ReplaceElement(tile, element, id);
        DeriveTileData(tile, false, false);
    }
    return true;
}

int AppendMapChange(int map, int tile, int element, int bits, int destroy, int blast, int crush, int value1,
                    int value2, int value3, GameState* gs) {
    if (gs == nullptr) gs = GameStateHolder::Current();
    if (gs == nullptr) return -1;
    const int battleMap = gs->battle.mapIndex;
    if (battleMap >= kMapSlots) return -1;  // the battle has no map
    assert(map == battleMap);
    (void)map;
    CampaignState& c = gs->campaign;
    auto& log = c.changeLog[battleMap];
    int16_t& count = c.changeCount[battleMap];
    // A negative count means that the map has no log yet; the first entry starts one.
    if (count < 0) {
        log.clear();
        log.reserve(kMaxMapChanges);
        count = 0;
    }
    // The count decides how long the log is: entries beyond it are cut off before the new one is
    // added.
    log.resize(static_cast<size_t>(std::min<int>(count, kMaxMapChanges)));
    if (log.size() >= static_cast<size_t>(kMaxMapChanges)) {
        // Dropping the oldest moves the rest down by one, so indices returned earlier no longer
        // match. The new entry then gets index 1999.
        log.erase(log.begin());  // the oldest goes
    }
    MapChangeEntry e;
    // Narrowing changes some values: a fire value of -1 is stored as 7 in the low bits, and a
    // value2 of -1 as 255.
    e.Set(static_cast<int16_t>(tile), static_cast<uint8_t>(element), bits & 7, destroy != 0, blast != 0, crush != 0,
          static_cast<int16_t>(value1), static_cast<uint8_t>(value2), value3);
    log.push_back(e);
    count = static_cast<int16_t>(log.size());
    return count - 1;
}

void RemoveMapChange(int map, int tile, int element, GameState* gs) {
    if (gs == nullptr) gs = GameStateHolder::Current();
    if (gs == nullptr || map < 0 || map >= kMapSlots) return;
    CampaignState& c = gs->campaign;
    // A map without a log keeps its negative count instead of gaining an empty log.
    if (c.changeCount[map] < 0) return;
    auto& log = c.changeLog[map];
    log.resize(static_cast<size_t>(std::min<int>(c.changeCount[map], static_cast<int>(log.size()))));
    log.erase(std::remove_if(log.begin(), log.end(),
                             [&](const MapChangeEntry& e) { return e.Tile() == tile && e.Element() == element; }),
              log.end());
    c.changeCount[map] = static_cast<int16_t>(log.size());
}

bool IsMapChangeReplayable(const MapChangeEntry& entry, int vehicleTypes) {
    const int tile = entry.Tile(), element = entry.Element();
    if (!IsTileOnMap(tile) || element > 15) return false;
    if (!IsElementId(MapTileAt(tile).elementId[element])) return false;
    const int vehicle = entry.Value1();
    const int direction = entry.Value2();
    const int32_t fortification = entry.Value3();
    // -1 means no wreck, and the same holds for the fortification below. The direction is checked
    // only when one of them is present, because plain damage entries store 255 there.
    if (vehicle != -1 && (vehicle < 0 || vehicle >= vehicleTypes || direction > 7)) return false;
    if (fortification != -1 && (fortification < 0 || fortification > 2 || direction > 7)) return false;
    return true;
}

void KillUnitsOnTile(int tile) {
    if (!IsTileOnMap(tile)) return;
    const MapTile& t = MapTileAt(tile);
    // The tile's own soldier counts and vehicle mask decide whether the unit hooks are asked at
    // all.
    const bool soldiers = (t.soldierCountLow | t.soldierCountHigh) != 0;
    const bool vehicles = t.vehicleMask != 0;
    if (!soldiers && !vehicles) return;
    const BattleUnitHooks& units = MapServiceHooksInForce().units;
    for (int side = 0; side < 2; ++side) {
        if (soldiers) {
            for (const SoldierOnTile& s : units.soldiersOnTile(side, tile)) {
                // Soldiers with a vehicle slot are passed over here; this loop handles those on
                // foot.
                if (s.teamVehicleSlot != -1) continue;
                units.setSoldierCasualtyState(side, s.team, s.soldier, 4, 0);
                units.setSoldierState(side, s.soldier, 7);
            }
        }
        if (vehicles) {
            for (const VehicleOnTile& v : units.vehiclesOnTile(side, tile)) {
                const int team = v.team;  // the team that owned it when it was hit
                units.applyVehicleDamage(side, v.vehicle, 0, 0x40, 0);
                units.setTeamStatus(side, team, 4);
            }
        }
    }
}
