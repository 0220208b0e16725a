#pragma once
// The data parts of a roster's three record kinds. The battle units copy these
// blocks whole into their battle records and back, so their layout is fixed
// (sizes and offsets are checked below). Saved forms are still written field
// by field (RosterRecordsIO.h), never as whole structs.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Soldier data, 68 bytes.
struct RosterSoldierData {
    char name[32];            // at most 31 characters, NUL-terminated
    int16_t soldierType;      // row of the soldier-type table; -1 none
    uint8_t teamSlot;         // member slot 0..9 in its team; 255 none
    uint8_t rank;             // 255 none; compared as signed 8-bit
    int16_t combinedRating;   // 512 scale (the battle side calls it leadership)
    int16_t attributeA;       // 512 scale (condition)
    int16_t attributeB;       // 512 scale
    int16_t experience;
    int16_t morale;
    int16_t role;             // role code of the team-type slot; 6 surrendered
    int16_t servicePoints;
    uint8_t awards[5];
    uint8_t wounds;
    uint8_t health;           // 1 fit, 2 wounded, 3 or more out of action
    uint8_t battleCounters[7];
    int32_t roleCode;         // the crew job derived from the role
};
static_assert(sizeof(RosterSoldierData) == 68);
static_assert(offsetof(RosterSoldierData, soldierType) == 32);
static_assert(offsetof(RosterSoldierData, combinedRating) == 36);
static_assert(offsetof(RosterSoldierData, attributeA) == 38);
static_assert(offsetof(RosterSoldierData, attributeB) == 40);
static_assert(offsetof(RosterSoldierData, role) == 46);
static_assert(offsetof(RosterSoldierData, awards) == 50);
static_assert(offsetof(RosterSoldierData, health) == 56);
static_assert(offsetof(RosterSoldierData, roleCode) == 64);

// Vehicle data, 10 bytes.
struct RosterVehicleData {
    int16_t vehicleType;      // row of the vehicle-type table; -1 none
    uint8_t gunDamage[6];     // mount-major: mount 0 guns 0..2, then mount 1
    uint8_t hullDamage;       // immobilised
    uint8_t stateDamage;      // damaged in service (stuck)
};
static_assert(sizeof(RosterVehicleData) == 10);
static_assert(offsetof(RosterVehicleData, hullDamage) == 8);

inline constexpr int kRosterMemberSlots = 16;  // stored
inline constexpr int kRosterActiveSlots = 10;  // used by every roster operation
inline constexpr uint8_t kNoVehicle = 255;
// Vehicle references are compared as signed bytes: indices 0..127 only.
inline constexpr int kMaxRosterVehicles = 128;

// Team data, 84 bytes.
struct RosterTeamData {
    char name[28];            // at most 27 characters, NUL-terminated
    int16_t teamType;         // row of the side's team-type table; -1 none
    int16_t members[kRosterMemberSlots];  // soldier indices, -1 empty
    uint8_t vehicle;          // vehicle index, 255 none (compared as signed 8-bit)
    uint8_t unused;
    int16_t averageAdjustedMorale;
    int16_t averageExperience;
    int16_t pointValue;
    int16_t averageMorale;
    int32_t formationId;      // node id in the upper 24 bits, team id 1..255 in the low 8; -1 none
    int32_t value;            // carried for the battle units
    int32_t slot;             // 0..20 battle-group place, 22 held back, -1 none
};
static_assert(sizeof(RosterTeamData) == 84);
static_assert(offsetof(RosterTeamData, teamType) == 28);
static_assert(offsetof(RosterTeamData, members) == 30);
static_assert(offsetof(RosterTeamData, vehicle) == 62);
static_assert(offsetof(RosterTeamData, averageAdjustedMorale) == 64);
static_assert(offsetof(RosterTeamData, pointValue) == 68);
static_assert(offsetof(RosterTeamData, averageMorale) == 70);
static_assert(offsetof(RosterTeamData, formationId) == 72);
static_assert(offsetof(RosterTeamData, value) == 76);
static_assert(offsetof(RosterTeamData, slot) == 80);

// The records as a roster holds them.
struct RosterSoldier {
    uint16_t index = 0;
    uint8_t side = 255;
    RosterSoldierData data{};
};
struct RosterVehicle {
    uint8_t index = 0;
    uint8_t side = 255;
    RosterVehicleData data{};
};
struct RosterTeam {
    uint16_t index = 0;
    uint8_t side = 255;
    RosterTeamData data{};
};

// A soldier made without data: "Unknown", no type, no slot, no rank.
RosterSoldierData MakeBlankSoldierData();
// A vehicle of the given type with all eight damage flags clear.
RosterVehicleData MakeVehicleData(int16_t vehicleType);

// Stored sizes of the three records in a roster block.
inline constexpr int kSavedSoldierBytes = 72;
inline constexpr int kSavedVehicleBytes = 12;
inline constexpr int kSavedTeamBytes = 88;

// Field-by-field forms of the three records (index and side first, then the data).
bool WriteSoldierRecord(FILE* f, const RosterSoldier& s);
bool ReadSoldierRecord(FILE* f, RosterSoldier* s);
bool WriteVehicleRecord(FILE* f, const RosterVehicle& v);
bool ReadVehicleRecord(FILE* f, RosterVehicle* v);
bool WriteTeamRecord(FILE* f, const RosterTeam& t);
bool ReadTeamRecord(FILE* f, RosterTeam* t);
