#pragma once
// The battle's fires: a table of 500 slots in the current battle map. Each
// fire raises the fire level of its tile (and, for a large open fire, of the
// tile to the north) by amounts the slot records, so that burning down and
// putting out take off exactly what the fire put on.
#include <cstdint>

inline constexpr int kFireSlots = 500;

struct FireSlot {
    int16_t tile = -1;           // -1 free
    uint8_t kind = 255;          // flame effect kind; 255 free
    uint8_t intensity = 0;       // 1..7; 0 marks the slot free
    uint8_t startIntensity = 0;
    int32_t size = -1;           // the starter's size class; -1 free
    uint8_t fuelFlag = 0;
    uint8_t building = 0;        // 1 for a building fire
    int32_t remaining = 0;       // burn time left (battle time)
    int32_t duration = 0;
    // What this fire added to the fire levels: its own tile, and the tile
    // to the north (-1 none).
    uint8_t ownLevel = 0;
    int16_t northTile = -1;
    uint8_t northLevel = 0;
};

// Sizes the current map's fire table to `count` free slots, count 0.
void ResizeFireTable(int count);
// Frees a slot (tile -1, kind 255, size -1, the rest 0); slots past the table are ignored.
void ClearFireSlot(int slot);
// Every slot free and the count 0 (battle start).
void ResetFireTable();

int FireSlotCount();          // the table's size
int FireCount();              // one more than the highest slot used this battle
const FireSlot* GetFireSlot(int slot);  // null past the table

// Starts a fire on a tile. A building fire on a tile without a building
// burns at half intensity; nothing starts (and no level is raised) when the
// intensity is then outside 1..7 or all slots burn. An open fire of a kind
// other than 8, 9, 10, 12, 13 or 14 draws its flame kind (two GameRandom
// numbers). Returns the slot, or -1.
int StartFire(int tile, int kind, int size, int intensity, int fuelFlag, int building);
// One step down: intensity - 1 and 1 off each level amount the fire still
// holds; a fire whose intensity reaches 0 is put out. Nothing for a free slot.
void StepFireDown(int slot);
// Takes what the fire still holds off the fire levels (the building-fire mark
// goes where a level reaches 0), tells the battle AI when it was a building
// fire, and frees the slot. Nothing for a free slot.
void PutOutFire(int slot);

// Takes `amount` off the fire's remaining burn time (the burn-down of the
// status pass). Nothing for a free slot.
void BurnFireTime(int slot, int32_t amount);
// Drops the fire count past trailing free slots.
void TrimFireCount();

// Sets or clears the burning mark of the tile's macro cell (more than two of
// its nine tiles have a burning building) through the battle AI's hook.
void UpdateBurningCell(int tile);
