#pragma once
// The crew of a vehicle or gun. A vehicle has no AI of its own: its crewmen
// work it from their weapon slots by the duty of their seats. The driver
// steers toward the team's route (a step search of seven probes swinging
// round the direction to the drive target, with detours, reversing and the
// stuck and give-up counters), the gunner, loader and commander lay the
// turret (or the hull of a one-mount vehicle), and each crewman's hatch is
// opened or closed for the situation. Performing a turn (action 18) or a
// drive step (SOL_ACT_DRIVE) belongs to the soldier actions.
//
// Vehicle values read and written by their record names: the wanted facing
// of a mount is desiredFacing, its requested facing aimTarget (for the
// turret also the turret's target facing); the next step nextTile /
// nextElement / nextSubX / nextSubY, its cost stepCost, the ordered-command
// serial it was planned for plannedSerial, the counters stuckCounter and
// giveUp, the drive target driveTile / driveElement, the last step lastTile /
// lastElement, the took-an-alternative flag alternative. The team's second
// mask is spottedDirections, its threat mask threatenedDirections, its
// reaction state TeamSuppressionLevel.
//
// Random draws: none of its own. A driver that stops rests its weapon slot
// (StartRestAction, one draw).
#include <cstdint>

#include "battle/units/BattleRecords.h"

// Starts the crewman's next crew action (drive, turn a mount); true when the
// crewman started one. Nothing for a vehicle out of action.
bool ChooseCrewAction(BattleSoldier& soldier);

// Opens (1) or closes (0) the crewman's seat for the situation.
void UpdateCrewExposure(BattleSoldier& soldier);
// Whether the soldier's seat in its team's vehicle is exposed; false without
// a vehicle or a seat.
bool IsCrewSeatExposed(const BattleSoldier& soldier);

// Points a mount (0 hull, 1 turret) of kind 2 where the situation wants it
// and starts the turn; true when a turn started.
bool LayGun(BattleTeam& team, BattleSoldier& soldier, BattleVehicle& vehicle, int mount);
// Starts action 18 on a mount toward its wanted facing; true when started.
bool StartRotateAction(BattleSoldier& soldier, BattleVehicle& vehicle, int mount);

// Drives toward the planned step in the mode (1 reverse, 2 stop and turn,
// 3..5 forward); true when the driver's slot holds a new action.
bool DriveVehicle(BattleSoldier& soldier, BattleVehicle& vehicle, int mode);
// Starts SOL_ACT_DRIVE to the vehicle's next step; false when the next step
// is where the vehicle stands.
bool StartDriveAction(BattleSoldier& soldier, BattleVehicle& vehicle, int mode);
// The step search toward the facing (0..127, the facing to the drive
// target): sets the next step, its cost, the planned facing (-1 when nothing
// was found), the took-an-alternative and blocked flags, and may raise the
// stuck counter. Allocates nothing.
void ChooseDriveStep(BattleVehicle& vehicle, int facing);
// Whether the tiles beside the drive direction (octant + 1, then octant - 1)
// are open detours; at most one stays open.
void ProbeVehicleDetours(BattleVehicle& vehicle, int octant, bool clockwise, bool* clockwiseOpen,
                         bool* counterOpen);
// Whether the vehicle backs up to a step of the facing rather than turning.
bool CanReverseToStep(const BattleVehicle& vehicle, int mode, int distance, int facing);
// The drive mode 3..5 of the team for a distance (half-element units).
int VehicleDriveMode(const BattleTeam& team, int distance);
