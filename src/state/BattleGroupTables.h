#pragma once
// The battle-group tables: bgroups.txt (mobile groups that scenarios bring in
// by row) and staticbgs.txt (garrisons of maps, five strength lines each).
#include <cstdint>
#include <cstdio>
#include <vector>

inline constexpr int kMaxBGEntries = 64;

struct BGTableEntry {
    char name[64] = {};
    int16_t numberA = -1;
    uint8_t side = 255;
    int16_t numberB = -1;
    int16_t forcePool = -1;
    int16_t kind = -1;
    int16_t numberC = 0;
    char secondName[64] = {};
    int8_t values[4] = {};    // the AI profile, each -100..100 (the commander reads them)
    // The strength of the entry's force pool entry on a day; 0 without a valid pool (Forces.cpp).
    int32_t PoolStrength(int ignored, int32_t day) const;
};

class BGTable {
public:
    // 1 when read; -1 on failure (a bad count is reported here, a bad entry by the caller).
    int Read(FILE* file);
    void Clear() { entries.clear(); }
    int Count() const { return static_cast<int>(entries.size()); }
    // The entry of row i; null for a row outside the table.
    const BGTableEntry* Entry(int i) const;

    std::vector<BGTableEntry> entries;  // copying the table copies every entry
};

inline constexpr int kStrengthSettings = 5;
inline constexpr int kStaticCells = 21;
inline constexpr int kStaticCellsRead = 15;

struct StaticBGEntry {
    int32_t id = -1;
    char name[51] = {};
    uint8_t side = 255;
    int16_t garrisonMap = -1;
    int16_t teamTypes[kStrengthSettings][kStaticCells];
    int16_t values[kStrengthSettings][kStaticCells];
    StaticBGEntry();
    // Formation type 0..3 from the number of filled cells of a strength line.
    int FormationType(int32_t strengthSetting) const;
};

class StaticBGTable {
public:
    int Read(FILE* file);  // 1, or -1 after a message
    void Clear() { entries.clear(); }
    int Count() const { return static_cast<int>(entries.size()); }
    const StaticBGEntry* Entry(int i) const;
    int FindBySideAndMap(uint8_t side, int16_t map) const;

    std::vector<StaticBGEntry> entries;
};

extern BGTable gBGTable;
extern StaticBGTable gStaticBGTable;

// Cross-checks of the loaded tables against the others (force pools, team
// types): a data error is fatal. True when every reference is valid.
bool ValidateBattleGroupTables();
