#pragma once
// The nations of Nations.txt: read at start-up by the campaign readers, before
// the type tables, whose vehicle and team rows refer to a nation by its row.
#include <cstdint>

inline constexpr int kMaxNations = 8;
inline constexpr int kNationUnitNames = 20;

struct NationRecord {
    uint8_t side = 0;
    char code[4] = {};                            // three characters
    uint8_t rankTable[6] = {};                    // NationRankTable r0..r5
    char unitNames[kNationUnitNames][9] = {};     // unit-numbering words
};

struct NationTable {
    int count = 0;
    NationRecord nations[kMaxNations];
};
extern NationTable gNations;

// The 8-character unit-numbering word `index` (0..19) of a nation; null for a
// nation outside the table or an index of 20 or more.
const char* NationNameField(int nation, int index);

// The side (0 or 1) of a nation; 255 for a nation outside the table.
int SideOfNation(int nation);
