#pragma once
// The lowest layer of a soldier's body-slot AI: the next step toward the
// soldier's step target (StartMoveStep), a one-step body turn (StartTurn),
// the posture to hold or move in (ChooseSoldierPosture) and the start of a
// posture change (StartPostureChange). Performing the actions belongs to the
// simulation's action slots and movement.
//
// Draws from the game's generator: StartMoveStep draws the search's sense
// only when both side detours are open or neither is (and the step-cost
// service may draw its own); ChooseFacingInMask draws only when its earlier
// choices fail. StartMoveStep does not allocate.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// Postures.
inline constexpr int kPostureProne = 0;
inline constexpr int kPostureCrouch = 1;
inline constexpr int kPostureStand = 2;

// Move codes asking ChooseSoldierPosture for the posture to hold at a place.
inline constexpr int kPostureHoldCode = 1;

// Starts the posture's action (PRONE, CROUCH, STAND) in the body slot; false
// when the slot already holds it or the soldier already has the posture.
// Duration (512 - physical) / 128 + extra + 2 tenths.
bool StartPostureChange(BattleSoldier& soldier, int posture);

// Turns the body one step toward the direction (255: chosen from the weapon
// slot, the team's and the soldier's threat masks, the team's facing); false
// when it faces that way already or is turning there.
bool StartTurn(BattleSoldier& soldier, int direction);

// A direction in the mask: the facing when in it, else the direction to the
// nearest engaged enemy team, else the enemy side's home direction, else that
// direction turned step by step in a random sense. A mask of 0 gives the
// facing.
int ChooseFacingInMask(const BattleTeam& team, int facing, int mask);

// The posture 0..2 the soldier should hold (code 1) or move in (codes 19..21)
// at the tile element.
int ChooseSoldierPosture(const BattleTeam& team, const BattleSoldier& soldier, int code, int tile, int element);

// Whether a foot step one tile aside (clockwise octant + 1, counter-clockwise
// octant - 1) leads on to the target tile.
void ProbeSideDetours(int tile, int element, int targetTile, int targetElement, int direction, bool* clockwiseOpen,
                      bool* counterOpen);

// Starts the next step toward the soldier's step target under the move code
// (19..21): a posture change, a turn or the move; at the target the holding
// posture, a turn to the threat or a rest. False when nothing started.
bool StartMoveStep(BattleSoldier& soldier, int moveCode);

// The body's action code of a posture (PRONE, CROUCH, STAND).
int PostureActionCode(int posture);
