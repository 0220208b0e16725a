#pragma once
// Map damage: the battle's 512 damage slots in the current battle map, the
// change log of the battle's campaign map (in the game state, carried into
// later battles and saved games), and the units on a destroyed tile.
#include <cstdint>
#include <vector>

class GameState;
struct MapChangeEntry;

inline constexpr int kMapDamageSlots = 512;

struct MapDamageSlot {
    int16_t tile = -1;      // -1 free
    uint8_t element = 255;  // 0..15
    int32_t fire = 0;       // fire or damage value of the request; -1 no fire started
    uint8_t effect = 0;     // damage form, crush effect, or 2 for a fire on a form-2 element
    uint8_t destroy = 0;
    uint8_t blast = 0;
    uint8_t crush = 0;
    int32_t value = 0;      // the caller's value
    uint8_t bridge = 0;

    // The slot as the battle view reads it: the request's fire value is the
    // impact type (0..5, negative for none), the effect the mark kind, the
    // destroy flag a terrain change, the blast flag the impact group's mark,
    // the caller's value the time the damage is due and the crush flag a
    // loud impact.
    int32_t ImpactType() const { return fire; }
    int MarkKind() const { return effect; }
    bool TerrainChange() const { return destroy != 0; }
    bool ImpactGroupMark() const { return blast != 0; }
    int32_t DueTime() const { return value; }
    bool Loud() const { return crush != 0; }
};

// Sizes the current map's damage table to `count` free slots, count 0.
void ResizeMapDamageTable(int count);
// Every slot free and the count 0 (battle start).
void ResetMapDamageTable();
int MapDamageSlotCount();
int MapDamageCount();  // one more than the highest slot in use
const MapDamageSlot* GetMapDamageSlot(int slot);  // null past the table

// Hands pending damage over to whoever shows it: in slot order, each slot in
// use whose due time (the caller's value) is at or before `clock` is copied
// to the end of `out` and freed, then the count is lowered to one above the
// highest slot still in use. Returns the number of copies added.
int ReleaseDueMapDamage(int32_t clock, std::vector<MapDamageSlot>* out);
// The same for every slot in use, whatever its due time.
int ReleaseAllMapDamage(std::vector<MapDamageSlot>* out);

// Turns one element of a tile into its damaged form (element table: damage
// form, rubble, crush and next elements), may start a fire, records the
// change in a damage slot and (log 1) in the change log, and derives the tile
// again when the element changed. Returns the slot used, or -1 when none was
// free, the tile or element is not on the map, or the request changed nothing
// and started no fire (its slot is freed again).
int DamageMapElement(int tile, int element, int fire, int kind, int value, int destroy, int blast, int crush,
                     int fuelFlag, int burn, int log, int bridge);

// The id of a tile's element, -1 when the tile or element is not the map's.
int MapElementIdAt(int tile, int element);
// A damage the host carried out, on the joiner's map (which runs no damage
// rules): the element takes the id the host's map gave it and the tile is
// derived again when that changed it. False, and nothing changed, when the
// tile, the element or the id is not the map's.
bool ApplyMapElementChange(int tile, int element, int id);

// Appends an entry to the change log of the game state's battle map (a null
// game state means the current one); at 2000 entries the oldest is dropped.
// `map` names the battle's map (checked in debug builds). Only bits & 7 are
// stored as the low bits. Returns the new entry's index, or -1 when the
// battle has no map.
int AppendMapChange(int map, int tile, int element, int bits, int destroy, int blast, int crush, int value1,
                    int value2, int value3, GameState* gs);
// Removes every entry of map's log at the tile and element (null: the
// current game state); nothing when the map has no log.
void RemoveMapChange(int map, int tile, int element, GameState* gs);

// Whether a change-log entry can be replayed on the loaded map: tile below
// the tile count, element 0..15, the element's id below the element count,
// and for wreck entries a vehicle type inside its table (vehicleTypes rows)
// and direction 0..7, for fortification entries kind 0..2 and direction 0..7.
bool IsMapChangeReplayable(const MapChangeEntry& entry, int vehicleTypes);

// Takes the units off a destroyed tile: soldiers on foot are killed and gone,
// vehicles destroyed and their teams given status 4 (battle units' hooks).
void KillUnitsOnTile(int tile);
