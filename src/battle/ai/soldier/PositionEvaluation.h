#pragma once
// Where exactly a soldier should stand, a vehicle halt, or a team fall back
// to. ChooseBestPosition tries every element of a centre tile and its eight
// neighbours, values each with EvaluatePosition (protection toward the
// threatened directions, the ground, buildings, the cell's threat, the cost
// of moving there) and adds crowding, spacing and a random share.
// FindSaferTile picks a tile in rings around a point that gives the most
// height and distance from the nearest threatening enemy without moving
// toward it; FindFallBackTile applies it one macro cell back toward the
// side's entry edge.
//
// None of these allocates. ChooseBestPosition draws from the game's
// generator once per scored element outside the battle's set-up (none while
// setting up and none for an element worth 0); the others never draw.
//
// The element's "cover value" is its obstacle value E (elements.txt column
// 46), and a tile's cover value the tile's obstacle value derived from it.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// The arguments of one position search. The in/out place is *tile, *element.
struct PositionRequest {
    BattleTeam* team = nullptr;
    BattleSoldier* soldier = nullptr;   // exactly one of soldier and vehicle
    BattleVehicle* vehicle = nullptr;
    int centreTile = -1;
    int centreElement = 5;
    bool coverPref = false;
    bool firePref = false;
    int crowdWeight = 0;
    const BattleTeam* enemy = nullptr;  // the enemy team faced, null none
    int enemyTile = -1;                 // an enemy tile without a team, -1 none
    bool keepFlag = false;
    bool deployCheck = false;
    bool close = false;
};

// The best value found (0 when no element scored above 0; *tile and
// *element are then unchanged).
int ChooseBestPosition(const PositionRequest& request, int* tile, int* element);

// The value of standing at (tile, element) for the soldier or the vehicle
// (exactly one set): 0 for an unusable element. posture 0..2 is the posture
// the element must allow (soldiers).
int EvaluatePosition(const BattleSoldier* soldier, BattleVehicle* vehicle, int currentTile, int currentElement,
                     int tile, int element, int threatMask, int sideMask, int moveDistance, bool coverPref,
                     bool firePref, bool sightFlag, bool keepFlag, int posture, bool forcedBuilding);

// The penalty for the soldiers standing on the elements next to the element:
// weight x n x 16 / 512 for n occupied neighbours (one fewer on currentTile).
int ElementCrowding(int tile, int element, int weight, int currentTile);

// A tile within rings 1 .. range - 1 of the tile (range at most 6) that is
// higher, farther from the threatening enemy or an exit, in the directions
// toward the side's entry edge and outside avoidMask. The tile itself when
// none is better or the range is below 2.
int FindSaferTile(const BattleTeam& team, int tile, int avoidMask, int range);

// The safer tile one macro cell back toward the side's entry edge; the
// team's own tile when that cell lies off the cell grid.
int FindFallBackTile(const BattleTeam& team);
