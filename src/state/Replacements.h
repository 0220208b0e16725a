#pragma once
// What a force's formations lack (the replacement pool) and how it is turned
// into new soldiers and vehicles at a resupply.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "state/Roster.h"

// One soldier need (12 bytes in the saved form).
struct SoldierNeed {
    int16_t soldierType = -1;
    int32_t teamClass = -1;  // the class of the team type that needs the soldier
    int16_t role = -1;       // -1 any
    uint8_t nation = 0;
};

// Bound of the needs of one saved pool (each count is 16-bit in the file).
inline constexpr int kMaxSavedNeeds = 4096;

class ReplacementPool {
public:
    ReplacementPool() = default;
    ReplacementPool(const ReplacementPool&) = delete;
    ReplacementPool& operator=(const ReplacementPool&) = delete;

    // False for type -1; the same need again raises its count.
    bool AddSoldierNeed(int16_t soldierType, int32_t teamClass, int16_t role, uint8_t nation);
    bool AddVehicleNeed(int16_t vehicleType);

    void Clear();
    void Assign(const ReplacementPool& other);
    bool IsEmpty() const { return soldierNeeds.empty() && vehicleNeeds.empty(); }
    // Turns every need into a recruit or a vehicle with the given chances
    // (0..1); the pool is empty afterwards whatever was drawn.
    bool Deliver(Roster& roster, float soldierChance, float vehicleChance);

    bool Write(FILE* file) const;
    // False on a short block, a count above kMaxSavedNeeds or a need of type
    // -1 (the pool is then empty).
    bool Read(FILE* file);

    std::vector<SoldierNeed> soldierNeeds;
    std::vector<uint16_t> soldierNeedCounts;
    std::vector<int16_t> vehicleNeeds;
    std::vector<uint16_t> vehicleNeedCounts;
};

// The pool as the sink of Roster::CollectNeeds.
class ReplacementPoolSink : public RosterNeedsSink {
public:
    explicit ReplacementPoolSink(ReplacementPool& pool) : pool_(pool) {}
    void AddVehicleNeed(int16_t vehicleType) override { pool_.AddVehicleNeed(vehicleType); }
    void AddSoldierNeed(int16_t soldierType, int16_t role, int32_t teamClass, int nation) override {
        pool_.AddSoldierNeed(soldierType, teamClass, role, static_cast<uint8_t>(nation));
    }

private:
    ReplacementPool& pool_;
};

// The first team type of the side whose vehicle variants include the type; -1.
int FindTeamTypeForVehicle(int side, int16_t vehicleType);

// A chance 0..1 as the bound that GameRandom() % 1000 must stay below:
// chance x 1000 truncated, in single precision (0.005 gives 5).
int32_t ChanceInThousand(float chance);

// The chances of a resupply of the side's force: the side's replacement rate
// (soldiers) and repair rate (vehicles), times the side's difficulty factor,
// times 1.2 with the bonus, halved at supply level 1. All in single precision.
struct ResupplyChances {
    float soldier = 0.0f;
    float vehicle = 0.0f;
};
ResupplyChances GetResupplyChances(uint8_t side, int32_t level, bool bonus);
