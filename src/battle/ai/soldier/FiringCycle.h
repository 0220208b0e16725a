#pragma once
// The firing cycle of a soldier's weapon slot: whether it may fire (the
// hold-fire rules, each leaving a status code), crew role duties, servicing
// the weapon (repair, set-up, load, reload, a vehicle's screening smoke),
// aiming, mortar ranging and firing at the target the weapon choice left in
// the weapon state (WeaponChoice.h).
//
// Random draws, only in their branch: MayFire one GameRandom for a
// suppressed soldier with an enemy soldier within 10; FireCycleStep one
// GameRandom (mod the suppression state) for a loaded, ready weapon, then a
// COM_RollDice for a steady soldier's observed poor shot; every starter
// draws its duration's share (set-up 2, repair 10, load 2, reload 5, aim 2).
#include "battle/units/BattleRecords.h"

struct WeaponTypeRecord;

// Starts the weapon slot's next weapon action; true when the slot holds a
// new action (the caller rests otherwise).
bool ChooseWeaponAction(BattleSoldier& soldier);

// The hold-fire rules: true when the soldier may fire; a refusal leaves its
// code (10..16, 25, 28) in the soldier's status code.
bool MayFire(BattleTeam& team, BattleSoldier& soldier, int moving);
bool HasCrewRoleDuty(const BattleTeam& team, const BattleSoldier& soldier, int moving);
bool StartCrewRoleAction(BattleSoldier& soldier);
// Repair, set-up, load or reload of the soldier's weapons (nothing while
// moving); `state` is the working weapon state.
bool ServiceWeapons(BattleTeam& team, BattleSoldier& soldier, WeaponState& state, int moving);
bool FireCycleStep(BattleSoldier& soldier);
bool AimAtTarget(BattleSoldier& soldier);
bool RangeMortar(BattleTeam& team, BattleSoldier& soldier);

// The starters: each writes the weapon slot (code, duration, elapsed 0,
// change counter + 1) and the status code, or rests instead where noted.
void StartSetUpAction(BattleSoldier& soldier, const WeaponTypeRecord& type);
void StartRepairAction(BattleSoldier& soldier, int slot);
void StartLoadAction(BattleSoldier& soldier, const WeaponTypeRecord& type);
void StartReloadAction(BattleSoldier& soldier, const WeaponTypeRecord& type);
void StartAimAction(BattleSoldier& soldier);
void StartFireAction(BattleSoldier& soldier, const WeaponTypeRecord& type);
// (GameRandom mod 2) + (512 - physical) / 64 + 20 tenths.
int AimDuration(BattleSoldier& soldier);

// Whether the mounted weapon bears on the facing (0..127): the direction is
// in the gun's arc mask turned by the mount's facing octant, or, for a fixed
// gun (mask 0), the mount faces within 3 facing units of it.
bool IsMountPointedAt(const BattleVehicle& vehicle, const WeaponInstance& weapon, int facing);
// The screening smoke's tile: the first tile from the vehicle toward the
// direction (0..7) beyond the distance; -1 when the map ends first.
int ScreeningSmokeTile(const BattleVehicle& vehicle, int direction, int minimumDistance);
