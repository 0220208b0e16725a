#pragma once
// Rounds that land on the map: blasts, smoke and delayed explosions.
//
// A blast visits the tiles of rings 0..5 around its centre (the map's
// SquareRings) that lie on the map; each element within the ammunition kind's
// blast radius may be damaged, set on fire or set off, and the soldiers and
// vehicles on it are struck. An explosive element (blast resistance 0) that a
// blast reaches on another tile goes off 5 clock units later through the
// battle's table of delayed explosions (BattleState::delayed), which the
// battle tick fires with FireDueExplosions. Chains end because every
// explosive element turns into one that is not (the element table's load
// checks make sure of it); while the map's damage table has no free slot,
// nothing changes on the map, so a blast then queues nothing.
//
// Every draw comes from GameRandom, in the order marked at each draw site.
#include <cstdint>
#include <vector>

struct BattleSoldier;
struct BattleVehicle;
struct MapElementType;
class StateHasher;

inline constexpr int kDelayedExplosionSlots = 150;
inline constexpr int kSecondaryExplosionDelay = 5;  // clock units from a blast to the explosions it sets off

// One queued explosion (weapon type -1: the entry is free).
struct DelayedExplosion {
    int16_t weaponType = -1;
    int16_t value = 0;       // passed to the blast as its shot range
    uint8_t kind = 0;        // ammunition kind 0..4
    int16_t tile = -1;
    uint8_t element = 0;
    uint8_t direction = 9;   // 9: none
    int32_t due = 0;         // battle clock
};

// The battle's table of delayed explosions; `used` is one past the highest
// entry in use (0..150).
struct DelayedExplosions {
    DelayedExplosion entries[kDelayedExplosionSlots];
    int16_t used = 0;
};

// Fires a round of the weapon instance at a tile element: true when the round
// was handled here (a blast or a smoke cloud). Mode 1 moves the point one
// element on in the direction of fire first (not for mortars). `shooter` may
// be null; `resultCounter` (may be null) gets the casualty results added. A
// tile off the map, an element outside 0..15, an unknown weapon instance or a
// kind outside 0..4 is refused (false); a direction outside 0..9 counts as
// none (9).
bool FireRoundAtTile(int weaponInstance, int range, int kind, int direction, int tile, int element, int mode,
                     BattleSoldier* shooter, int* resultCounter, int32_t time, int extra);

// A blast of the weapon type's kind around a tile element: the sum of the
// casualty results. Refused (0) like FireRoundAtTile's bad input.
int Blast(int weaponType, int range, int kind, int tile, int element, int direction, BattleSoldier* shooter,
          int32_t time, int extra);

// A soldier or team by side and index.
struct BlastUnitRef {
    int8_t side = 0;
    int16_t index = 0;
};

// What a blast knows while it visits its tiles: the centre element's values
// as they stood when the blast began (the blast may change the element), and
// whether the centre element has been destroyed (known once ring 0 is done).
// Blast makes it, with the soldiers and the vehicle teams within the rings'
// reach in side and index order (the order they are struck in).
struct BlastCentre {
    int tile = -1;
    int element = 5;
    int elementType = 0;     // the centre element's type when the blast began
    int buildingCode = 0;    // the centre tile's building code
    bool inside = false;     // flame-thrower class, or an explosive centre whose damage form is not 1
    bool destroyed = false;  // the centre element was destroyed by this blast
    std::vector<BlastUnitRef> soldiers;
    std::vector<BlastUnitRef> teams;  // teams with a vehicle
};

// One tile of a blast (the steps of Blast for the tile): its elements within
// the kind's radius, the soldiers on them, then the first vehicle on it. The
// casualty results summed.
int BlastTile(int tile, BlastCentre& centre, int weaponType, int range, int kind, int direction,
              BattleSoldier* shooter, int32_t time, int extra);

// The blast striking one soldier; its wound level (0 none).
int BlastSoldier(BattleSoldier& soldier, int direction, const BlastCentre& centre, int weaponType, int range,
                 int kind, BattleSoldier* shooter);

// The blast striking one vehicle; the damage result.
int BlastVehicle(BattleVehicle& vehicle, int direction, const BlastCentre& centre, int weaponType, int range,
                 int kind, BattleSoldier* shooter);

// The blast's effect on a victim at a tile element: 0 none, else the effect
// (512 on an explosive element). `protection` on the 512 scale.
int BlastEffect(int victimTile, int victimElement, const BlastCentre& centre, int range, int kind, int weaponType,
                int protection, bool vehicle);

// What a blast must beat to destroy the element type, seen from a direction
// (8 from above).
int ElementHardness(const MapElementType& element, int direction);

// Queues an explosion unless a used entry lies on the same tile within
// distance 3, or farther than 8 away with the same due time, or the table is
// full. The entry's index, or -1 when dropped.
int AddDelayedExplosion(int weaponType, int value, int kind, int tile, int element, int direction, int32_t due);
// Every entry free, count 0 (battle start).
void ClearDelayedExplosions();
// Blasts every entry due at the clock (blast first, then the entry is freed).
// Entries the blasts add are seen in the same walk when they lie below the
// live count and are due. The number of explosions fired.
int FireDueExplosions(int32_t clock);
// The table's used count (0..150).
int DelayedExplosionCount();

void HashDelayedExplosions(StateHasher& hasher, const DelayedExplosions& table);
