#pragma once
// Carrying out a finished step: a soldier's move action of the body slot and
// a driver's DRIVE (occupancy, progress toward the step target, stragglers and
// rejoining, leaving the map; soldiers pushed aside or run over, crushing,
// bogging, breakdowns, speed), the towed gun following its vehicle, and what
// entering an element does on hazard ground. The step times come from
// StepCosts.h; PerformAction calls the two step functions when a move or
// DRIVE action ends.
//
// Random draws, in order: bogging 0, 1 or 2 (GameRandom mod 128), breakdown
// one (mod 128); PushSoldierAside a COM_RollDice when nothing else decides,
// one (mod 8) for a direction outside 0..7, and its SoldierStepCost's draw;
// one (mod 3) per hazard tested, and one more (mod 3) for the kind when
// CrushElement sets off the element under a vehicle.
#include <cstdint>

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;

// Performs a finished move action (MOVE_SLOW, MOVE_AVG, MOVE_FAST) of the
// soldier's body slot.
void SoldierMoveStep(BattleSoldier& soldier);

// Performs a finished DRIVE of the driver's weapon slot for the vehicle.
void VehicleMoveStep(BattleSoldier& driver, BattleVehicle& vehicle);

// The soldier at the tile element gets out of the vehicle's way or is run
// over: 1 when it was run over and newly became a casualty, else 0.
int PushSoldierAside(BattleVehicle& vehicle, int tile, int element);

// Brings the gun the vehicle tows (its carried team, when that team has a
// vehicle of its own) one element behind it, facing away.
void MoveHitchedGun(BattleTeam& team, BattleVehicle& vehicle);

// What entering the tile element does for the team: flag 1 is a prone
// soldier or a vehicle driving forward; direction 0..7 the mover's heading.
void EnterElementEffects(BattleTeam& team, int flag, int direction, int tile, int element);

// A vehicle team's effect on hazard ground: a clearing team with flag 1 looks
// two element steps ahead in the direction, otherwise the element itself is
// taken. A hazard element there is set off one time in three, else cleared
// (looking ahead) or crushed (the element itself), logged in the change log.
// Any other element is left alone (the drive step crushes ordinary ground).
void CrushElement(BattleTeam& team, int flag, int direction, int tile, int element);
