#pragma once
// The contact grid: per side, one row for every team slot of the side, and
// in each row one entry for every team slot of the enemy side (what the team
// knows of that enemy team: distance, direction, line of sight, spotted).
// The status pass refreshes one row at a time (UpdateContactRow); the
// command layer and the AI read it. Also here: the fire threat that rounds
// add to the macro cells and the two sides' armour balance.
//
// The grid lives in the battle's state (BattleState::contact) and is sized
// from the battle records only (ResetContactGrid), never from a received
// count. Nothing here draws from the game generator.
#include <cstdint>
#include <vector>

class StateHasher;

// What a team knows of one enemy team (a new entry is all zero).
struct ContactGridEntry {
    int16_t distance = 0;     // element units (half elements)
    uint8_t direction = 0;    // octant toward the enemy (8: same element, 255: off the map)
    uint8_t aiByteA = 0;      // kept by the battle AI and the soldier AI; not written here
    int16_t sightValue = 0;   // blocking value of the kept trace; 300 or less is clear
    uint8_t inSight = 0;      // line of sight exists and is clear
    uint8_t lineOfSight = 0;  // the trace reached the enemy
    uint8_t spotted = 0;      // in sight and the enemy visible to the side
    uint8_t aiByteB = 0;      // kept by the battle AI and the soldier AI; not written here
};

// The nearest-team fields of a row (-1 none).
struct ContactRowHead {
    int16_t nearest = -1;
    int16_t nearestInSight = -1;
    int16_t nearestSpotted = -1;
};

struct SideContacts {
    std::vector<ContactRowHead> rows;       // one per team slot of the side
    std::vector<ContactGridEntry> entries;  // rows x columns, row-major
    int32_t columns = 0;                    // the enemy side's team slots
    uint8_t contactFlag = 0;                // set at the side's first contact of the battle
    int16_t armourPressure = 0;             // +50, +20, 0, -20 or -50
};

struct ContactGrid {
    SideContacts sides[2];
};

// --- the grid ---------------------------------------------------------------------------

// Sizes both sides' rows from the current battle records (rows = the side's
// team slots, entries per row = the enemy side's team slots), every entry
// zero and every nearest field -1; both armour pressures 0 (the contact
// flags stay). 1 when either side has team slots, else -1.
int ResetContactGrid();
// Empties both sides' rows (battle teardown).
void ClearContactGrid();

// Refreshes the row of team `teamIndex` of `side`. All rows of side 0 must be
// refreshed before any row of side 1 in the same pass (side 1 reuses side
// 0's measurements by day). 1 when the side has an enemy team in play (also
// for a team out of play); else 3 for side 0 and 2 for side 1 (the result
// codes of the other side having lost); 255 for a bad side or a team
// outside the grid, with nothing changed.
int UpdateContactRow(int teamIndex, int side);

// The team's entry for an enemy team slot; null for a bad side or an index
// outside the grid.
const ContactGridEntry* GetContactEntry(int side, int team, int enemy);
// The row's nearest-team fields; null outside the grid.
const ContactRowHead* GetContactRow(int side, int team);

// --- fire threat and armour balance ---------------------------------------------------

// Raises the fire threat of the macro cell holding `tile` for the side other
// than `firingSide`: h = min(threat, 512), compounded with COM_ModifyTrait by
// threat / (spread + 1) for every round beyond the second, then the cell's
// threat = COM_ModifyTrait(threat, h), passed on to the sector marks; the
// slot's fresh flag is set and a direction 0..7 sets its incoming bit. A tile
// off the map or without a cell (a partial last column or row), or a firing
// side other than 0 and 1, adds nothing.
void AddFireThreatToCell(int tile, int threat, int rounds, int direction, int spread, int firingSide);

// Sums each side's armour and sets both armour pressures; a side whose
// pressure rose while it has no armour itself is told by its first team's
// radio (outside the battle tick's first call).
void UpdateArmourBalance();

// The armour sum of a side (vehicles with a type, damage below 8, not lost,
// type class other than 4 and 5).
int SideArmourSum(int side);

// --- state hash -------------------------------------------------------------------------

void HashContactGrid(StateHasher& hasher, const ContactGrid& grid);
