#pragma once
// fpools.txt: the force pools from which campaign forces are built, with their
// daily availability factors, unit lines and scheduled changes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "state/CampaignRules.h"

class CampaignForce;

struct ForcePoolUnitLine {
    char name[64] = {};
    int16_t templateNumber = -1;
};

struct ForcePoolChange {
    int16_t done = 0;
    int16_t turn = 0;
    int16_t threshold = 0;
    uint8_t optional = 0;
    uint8_t add = 0;
    char name[65] = {};  // 64 characters and the terminator
    int16_t templateNumber = -1;
};

struct ForcePoolEntry {
    char name[64] = {};
    int16_t id = -1;
    uint8_t side = 255;
    float factorA[kCampaignMaxDays];
    float factorB[kCampaignMaxDays];
    std::vector<ForcePoolUnitLine> unitLines;
    std::vector<ForcePoolChange> changes;
    ForcePoolEntry();

    // A new force built from this entry (Forces.cpp); null when memory runs out.
    CampaignForce* CreateForce(int32_t strengthSetting, int32_t turn);
    // The cost of the unit lines with the availability factors of the day
    // (a day outside the calendar counts as day 0).
    int32_t Strength(int ignored, int32_t day) const;
};

class ForcePoolTable {
public:
    ForcePoolTable();
    // 1 when read, -1 after a message (or without a file). The campaign day
    // count comes from gCampaignRules.
    int Read(FILE* file);
    // Entry i. Precondition: 0 <= i < Count().
    const ForcePoolEntry& Entry(int i) const;
    ForcePoolEntry& Entry(int i);
    int Count() const { return static_cast<int>(entries.size()); }
    // Deletes the entries; the modifiers and rates stay.
    void Clear() { entries.clear(); }
    // Modifier i over modifier 2 for i in 0..4 (a modifier 2 of zero or a
    // result that is not finite gives 1.0); 1.0 for any other i.
    float DifficultyFactor(int i) const;
    // The factor of the side's strength setting in the current game state;
    // 1.0 without a game state or for a setting outside 0..4.
    float DifficultyFactorForSide(int side) const;

    std::vector<ForcePoolEntry> entries;  // copying the table copies every record
    float difficultyModifiers[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float repairRate[2] = {0.4f, 0.4f};
    float replacementRate[2] = {0.005f, 0.005f};
};

extern ForcePoolTable gForcePoolTable;

// Warns about unit lines and changes whose template numbers are not templates
// of the loaded unit structures. True when all are known.
bool CheckForcePoolTemplates(const ForcePoolTable& table);
