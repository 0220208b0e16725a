#pragma once
// Riding, towing and losing vehicles. A riding team keeps its record, but its
// soldiers move into the member slots of the carrier and the riding team
// lists them as its riders away; leaving reverses this. A knocked-out or
// abandoned vehicle gets a team record of its own while its team goes on
// foot. Crewmen are set down beside their vehicle at spots fixed by seat.
#include "battle/units/BattleRecords.h"

// A gun can be towed when its vehicle type's towing value is above 0.
bool CanBeTowed(const BattleVehicle& gun);
// A towed-gun type: a gun (vehicle class 4) that can be towed. Every vehicle
// type has a towing value (it enters the vehicle's point value too), so the
// value alone would make tanks and lorries towed guns.
bool IsTowedGunType(const BattleVehicle& vehicle);

bool CanVehicleCarryRiders(const BattleTeam& team);
BattleTeam* GetCarryingTeam(const BattleTeam& team);
bool CanTeamRideWith(const BattleTeam& rider, const BattleTeam& carrier);
bool BoardTeamOnto(BattleTeam& rider, BattleTeam& carrier);
// Riders and the towed gun leave the team's vehicle; false without a vehicle.
bool DismountTeam(BattleTeam& team);
// The record made for the vehicle, or its team when none was made (null
// without a team).
BattleTeam* DetachLostVehicle(BattleVehicle& vehicle);
// mode 0 takes the soldier off the map (inside), 1 puts it beside the
// vehicle at once, 2 walks it there.
void SetCrewBesideVehicle(BattleVehicle& vehicle, BattleSoldier& soldier, int seat, int mode, int walkArgument);
void DismountVehicleCrew(BattleVehicle& vehicle, int mode, int walkArgument);
