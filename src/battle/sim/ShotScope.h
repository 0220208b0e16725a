#pragma once
// Points a shooter's target block at the unit a round strikes for the length
// of the hit, and puts the block back however the scope is left.
#include <cstdint>

#include "battle/units/BattleRecords.h"

class ShotTargetScope {
public:
    explicit ShotTargetScope(BattleSoldier& shooter)
        : state_(shooter.weaponState),
          soldier_(state_.targetSoldier),
          vehicle_(state_.targetVehicle),
          team_(state_.targetTeam),
          side_(state_.targetSide) {}
    ~ShotTargetScope() {
        state_.targetSoldier = soldier_;
        state_.targetVehicle = vehicle_;
        state_.targetTeam = team_;
        state_.targetSide = side_;
    }
    ShotTargetScope(const ShotTargetScope&) = delete;
    ShotTargetScope& operator=(const ShotTargetScope&) = delete;

    void PointAtSoldier(const BattleSoldier& s) {
        state_.targetSoldier = s.id;
        state_.targetVehicle = -1;
        state_.targetTeam = s.team;
        state_.targetSide = s.side;
    }
    void PointAtVehicle(const BattleVehicle& v) {
        state_.targetSoldier = -1;
        state_.targetVehicle = v.index;
        state_.targetTeam = v.ownerTeam;
        state_.targetSide = v.side;
    }

private:
    WeaponState& state_;
    int16_t soldier_, vehicle_, team_;
    int8_t side_;
};
