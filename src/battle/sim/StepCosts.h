#pragma once
// How long one step of a soldier or a vehicle to a neighbouring tile element
// takes, whether it can be taken at all, the element-to-element cost by
// mobility class that the path planner shares, and the crossing of a bridge
// in one step. Pure queries over the map and the unit records: nothing is
// allocated. SoldierStepCost draws once (GameRandom mod 2) when it reaches
// its time formula, so only the rules and the AI may call it.
//
// Every answer of 0 means "cannot step there". A tile off the map, an element
// outside 0..15 or a direction outside 0..7 gives 0, never an index outside a
// table.
#include <cstdint>

struct BattleSoldier;
struct BattleVehicle;

// The element-to-element cost for a mobility class 0..4 (0 impassable). The
// element one step beyond the target and the two flank elements one step from
// the source (one octant either side of the direction) must exist. The flanks
// and the target are averaged as (u + 2m + v) / 4 in real arithmetic, + 0.5
// (or + 0.99 with roundUp) and truncated; climbing onto a higher element adds
// the height difference unless the target has no climbing cost.
int32_t ElementStepCost(int mobilityClass, int fromTile, int fromElement, int toTile, int toElement, int direction,
                        bool roundUp);

// The cost of crossing a bridge in one step for the soldier or the vehicle
// (exactly one of them non-null) in the direction; 0 when this is no bridge
// crossing. On a crossing *tile, *element become the span's far end.
int32_t BridgeStepCost(const BattleSoldier* soldier, const BattleVehicle* vehicle, int direction, int* tile,
                       int* element);

// The soldier's step time to the tile element under the move code (0: it
// cannot step there). *stepTile, *stepElement: the element given, or a
// bridge's far end; *postureHint: 255, or a posture that could enter when the
// soldier's posture cannot. Draws once (mod 2) only when the time formula is
// reached.
int32_t SoldierStepCost(BattleSoldier& soldier, int moveCode, int tile, int element, int* postureHint,
                        int* stepTile, int* stepElement);

// The vehicle's step time to the tile element with the hull octant (0: it
// cannot stand there). *tooClose as CanVehicleStandAt sets it; *stepTile,
// *stepElement: the element given, or a bridge's far end.
int32_t VehicleStepCost(BattleVehicle& vehicle, int tile, int element, int octant, bool* tooClose, int* stepTile,
                        int* stepElement);
