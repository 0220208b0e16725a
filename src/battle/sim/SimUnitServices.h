#pragma once
// The simulation's answers to the unit rules' calls (UnitSimServices,
// UnitHooks.h): the contact grid's entries, the fire threat of the cells
// and the team state code.
// One instance serves every battle (it keeps nothing of its own; the grid is
// the current BattleState's). The game installs it at start-up
// (InstallLayerHooks); tests and tools install it themselves. Further
// simulation services of the unit rules join this class.
#include "battle/units/UnitHooks.h"

class SimUnitServices : public UnitSimServices {
public:
    // The entry of the team's row for an enemy team slot; seen = in sight.
    // False for a bad side or an index outside the grid.
    bool GetContact(int side, int team, int enemy, ContactEntry* out) override;
    // The row's nearest enemy team (-1 none).
    int FacedEnemy(int side, int team) override;
    // Fire pressure at a tile for the side other than `side` (the firing
    // side): one round, no direction, no spread.
    void AddFireThreatToCell(int tile, int side, int amount) override;
    void ClearContactGrid() override;
    // The team's state code for the command layer (GetTeamStateCode).
    int GetTeamStateCode(const CommandTeam& team) override;
    // Every able member's alert level rises to the team's state code (TeamAlert.h).
    void SpreadTeamAlertToMembers(BattleTeam& team) override;
    // The gun the carrier's vehicle tows follows it (Movement.h's MoveHitchedGun).
    void MoveHitchedGun(BattleTeam& carrier, BattleTeam& gun) override;
    // The hit's effect picked and lit (Notifications.h's NotifyVehicleState).
    void NotifyVehicleHit(const BattleVehicle& vehicle, int mount, int effect) override;
};

// The process's instance.
SimUnitServices& TheSimUnitServices();
