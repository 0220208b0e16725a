#pragma once
// A hit effect carried out on a vehicle: guns destroyed, the vehicle
// immobilised, set on fire or knocked out, crewmen hit at random, the view
// and the network told, and a knocked-out vehicle handed on as a lost
// vehicle. Random numbers come from GameRandom; their number and order are
// part of the behaviour.
#include "battle/units/BattleRecords.h"

// The map damage request of a knocked-out vehicle: the fire value of the
// element under it, written to the change log.
inline constexpr int kKnockOutFireValue = 1;
inline constexpr int kKnockOutDamageKind = 3;

// Effects: 1 a gun damaged, 2 a gun destroyed, 4 immobilised, 16 knocked
// out, 32 knocked out and burning; others as given. The effect is OR-ed into
// the damage bits (they are flags). True when this call knocked the vehicle
// out. Nothing (false) for a vehicle without an owner team.
bool ApplyVehicleDamage(BattleVehicle& vehicle, int mount, int effect, bool quiet);
