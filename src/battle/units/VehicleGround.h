#pragma once
// A vehicle on the ground: whether it may enter an element or stand at a
// tile element with a hull octant (its footprint and the distance to other
// vehicles), whether a vehicle team has reached a waypoint, its protection
// from each direction, the nine ground heights around it, and its crew's
// places after it is placed or moved.
#include "battle/units/BattleRecords.h"

// The open-crew value of a team type (its valueW column) that gives the
// seated crewmen other than commander, gunner and loader a standing posture.
inline constexpr int kOpenCrewValue = 16;

bool CanVehicleEnterElement(const BattleVehicle& v, int tile, int element, int lenient);
bool IsElementAheadFlagged(const BattleVehicle& v, int direction, int mode);
// score: the advisory stand score (starts at 100); callers do not read it.
bool CanVehicleStandAt(BattleVehicle& v, int tile, int element, int octant, bool* tooClose, int* score);
// The same test without the answer "yes" for the place the vehicle stands on
// already (the wreck search of a knocked-out vehicle).
bool CanWreckLieAt(BattleVehicle& v, int tile, int element, int octant);
bool CheckVehicleFootprintStep(const BattleVehicle& v, int tile, int element, int direction, int octant, int* score);
bool IsVehicleWaypointDone(BattleVehicle& v, int waypointIndex);
// On elements with the second flag 0x01 protection A moves by +50 when the
// team's own team type has its vehicle flag set, by -50 when it is clear.
void ComputeVehicleProtection(BattleVehicle& v, int tile, int element, int direction, int* outA, int* outB);
void GetNeighbourCoverToward(int elementType, int direction, int tile, int element, int* outA, int* outB);
int GetVehicleGroundHeight(int vehicleType, int tile, int element, int furtherDirection, int firstDirection,
                           bool* raised, bool* sunken);
void UpdateVehicleSlopeHeights(BattleVehicle& v);
void UpdateVehiclePlacement(BattleVehicle& v);

// The vehicle's hull octant.
int HullOctant(const BattleVehicle& v);
