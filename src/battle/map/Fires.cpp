/*
 * Runs the battle's fires in a table of reusable slots. StartFire fills the first free slot,
 * raises the fire level of one or two tiles and records what it added; StepFireDown and PutOutFire
 * take back only that, so several fires can share a tile. Building fires also refresh their cell's
 * burning mark when they start and end. The fire count is an upper bound for scanning: StartFire
 * raises it, and freeing a slot leaves it for TrimFireCount to lower.
 */
#include "battle/map/Fires.h"

#include <algorithm>
#include <cstdint>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/TileQueries.h"
#include "rules/GameRandom.h"

namespace {
std::vector<FireSlot>& Table() { return CurrentBattleMap().records.fires; }

bool IsFlameKind(int kind) { return kind == 8 || kind == 9 || kind == 10 || kind == 12 || kind == 13 || kind == 14; }

int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Raises a tile's fire level by `amount` and returns what was really added
// (the level stops at 7).
uint8_t RaiseLevel(int tile, int amount, bool building) {
    // Measured before and after because of the cap: adding 4 to a level of 5 gives 7 and returns
    // 2. Recording 4 would later take away levels that belong to another fire.
    const int before = MapTileAt(tile).flags & kTileFireMask;
    AddTileFireLevel(tile, amount, building);
    return static_cast<uint8_t>((MapTileAt(tile).flags & kTileFireMask) - before);
}

// Takes up to `amount` off a tile's fire level (the building mark goes at 0).
void LowerLevel(int tile, int amount) {
    if (amount > 0 && IsTileOnMap(tile)) AddTileFireLevel(tile, -amount, false);
}
}  // namespace

void ResizeFireTable(int count) {
    BattleMapRecords& r = CurrentBattleMap().records;
    // Tile fire levels are not touched, so fires still burning here leave theirs behind.
    r.fires.assign(static_cast<size_t>(std::max(count, 0)), FireSlot{});
    r.fireCount = 0;
}

void ClearFireSlot(int slot) {
    auto& table = Table();
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return;
    // Only the slot is wiped. The levels the fire added must be taken off first, as PutOutFire
    // does.
    table[static_cast<size_t>(slot)] = FireSlot{};
}

void ResetFireTable() { ResizeFireTable(static_cast<int>(Table().size())); }

int FireSlotCount() { return static_cast<int>(Table().size()); }
int FireCount() { return CurrentBattleMap().records.fireCount; }

const FireSlot* GetFireSlot(int slot) {
    const auto& table = Table();
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(slot)];
}

int StartFire(int tile, int kind, int size, int intensity, int fuelFlag, int building) {
    if (!IsTileOnMap(tile)) return -1;
    const MapTile& t = MapTileAt(tile);
    int level = intensity;
    // Integer halving turns 7 into 3 and 1 into 0, and the check below then refuses the 0.
    if (building != 0 && t.buildingCode == 0) level = intensity / 2;
    // Only an open fire of size 2 or more reaches north, and not from the top row, where no such
    // tile exists.
    const int north = (building == 0 && size >= 2 && TileY(tile) > 0) ? tile - CurrentBattleMap().width : -1;
    if (level < 1 || level > 7) return -1;
    if (building == 0 && !IsFlameKind(kind)) {
        // The first number picks the base, the second adds 0 to 2: an odd first and a second of 5
        // give 12 + 2 = 14. Separate statements fix the order of the draws.
        const int first = GameRandom();
        const int second = GameRandom();
        kind = ((first & 1) != 0 ? 12 : 8) + second % 3;
    }
    auto& table = Table();
    int slot = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].intensity == 0) {
            slot = static_cast<int>(i);
            break;
        }
    }
    if (slot < 0) return -1;

    FireSlot& f = table[static_cast<size_t>(slot)];
    f = FireSlot{};
    f.tile = static_cast<int16_t>(tile);
    f.kind = static_cast<uint8_t>(kind);
    f.intensity = static_cast<uint8_t>(level);
    f.startIntensity = static_cast<uint8_t>(level);
    f.size = size;
    f.fuelFlag = static_cast<uint8_t>(fuelFlag);
    f.building = building != 0 ? 1 : 0;
    f.ownLevel = RaiseLevel(tile, intensity, building != 0);
    if (north >= 0) {
        f.northTile = static_cast<int16_t>(north);
        f.northLevel = RaiseLevel(north, intensity, false);
    }
    // Computed in 64 bits so that the product cannot overflow before the clamp. A building fire of
    // level 3 on an obstacle value of 4 lasts 3 * 4 * 500 + 100 = 6100.
    int64_t duration;
    if (building != 0) duration = static_cast<int64_t>(level) * t.obstacleValue * 500 + 100;
    else if (fuelFlag != 0) duration = size >= 3 ? 900 : 600;
    else duration = size == 0 ? 600 : static_cast<int64_t>(size) * 600;
    f.duration = f.remaining = ClampToInt32(duration);
    if (building != 0) UpdateBurningCell(tile);

    BattleMapRecords& r = CurrentBattleMap().records;
    if (slot >= r.fireCount) r.fireCount = static_cast<int16_t>(slot + 1);
    // Called last, when the slot, the tile levels and the count are already in place.
    MapServiceHooksInForce().sim.notifyFireEffect(slot);
    return slot;
}

void StepFireDown(int slot) {
    auto& table = Table();
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return;
    FireSlot& f = table[static_cast<size_t>(slot)];
    if (f.intensity == 0) return;
    --f.intensity;
    if (f.ownLevel > 0) {
        LowerLevel(f.tile, 1);
        --f.ownLevel;
    }
    if (f.northLevel > 0) {
        LowerLevel(f.northTile, 1);
        --f.northLevel;
    }
    // PutOutFire also takes off any recorded levels that are still left when the intensity runs
    // out.
    if (f.intensity == 0) PutOutFire(slot);
}

void PutOutFire(int slot) {
    auto& table = Table();
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return;
    // A copy, because the tile and the building mark are still needed after the slot is cleared.
    const FireSlot f = table[static_cast<size_t>(slot)];
    // Tests the tile, not the intensity: StepFireDown calls this with the intensity already at 0.
    if (f.tile < 0) return;
    LowerLevel(f.tile, f.ownLevel);
    LowerLevel(f.northTile, f.northLevel);
    ClearFireSlot(slot);
    // Must follow the lowering, since it recounts the building marks on the tiles.
    if (f.building != 0) UpdateBurningCell(f.tile);
}

void BurnFireTime(int slot, int32_t amount) {
    auto& table = Table();
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return;
    FireSlot& f = table[static_cast<size_t>(slot)];
    if (f.tile < 0) return;
    // Only the clock moves; reaching 0 or less does not put the fire out here.
    f.remaining = ClampToInt32(static_cast<int64_t>(f.remaining) - amount);
}

void TrimFireCount() {
    BattleMapRecords& r = CurrentBattleMap().records;
    // Free slots below a used one still count: with slots 0 and 3 burning the count is 4, and it
    // drops to 1 only once slot 3 is free.
    int count = std::min<int>(r.fireCount, static_cast<int>(r.fires.size()));
    while (count > 0 && r.fires[static_cast<size_t>(count - 1)].tile < 0) --count;
    r.fireCount = static_cast<int16_t>(count);
}

void UpdateBurningCell(int tile) {
    if (!IsTileOnMap(tile)) return;
    const int column = TileX(tile) / 3, row = TileY(tile) / 3;
    // Tiles of a partial last column or row belong to no cell.
    if (column >= CurrentBattleMap().width / 3 || row >= CurrentBattleMap().height / 3) return;
    int burning = 0;
    // Sub-index -1 to 7 covers all nine tiles; two burning ones clear the mark, three set it.
    for (int sub = -1; sub <= 7; ++sub)
        if ((MapTileAt(CellSubTileIndex(column, row, sub)).flags & kTileBuildingBurns) != 0) ++burning;
    MapServiceHooksInForce().ai.setCellBurningFlag(column, row, burning > 2);
}
