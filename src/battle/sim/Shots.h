#pragma once
// Shots: what a performed FIRE does. The shot is aimed at the soldier's
// target (a soldier, a vehicle or a point), a hit grade 0..4 is rolled from
// the shooter's accuracy against the target's cover, one graded round is
// applied to the target and every other round is flown to a landing point
// and resolved there (Impacts.h, Explosions.h). Every draw comes from
// GameRandom in the order given at each site.
#include <functional>
#include <string>

struct BattleSoldier;

// Resolves one performed FIRE of the soldier's action slot (0 body, 1
// weapon) with the rounds fired; called only by PerformAction. The slot's
// target tile takes the tile the shot was aimed at (-1 none).
void ResolveFireAction(BattleSoldier& soldier, int slot, int rounds);

// The hit grade 0 (miss) .. 4 of one round: two COM_RollDice rolls in this
// order, x = roll1 / (accuracy + 1), y = roll2 / max(cover + 1, 128).
int HitGrade(int accuracy, int cover);
// The grade of two rolls (real arithmetic): x >= 1 misses (0); x <= y / 32
// gives 4; x < y / 4 gives 3; x < y gives 2; else 1.
int GradeFromRolls(int roll1, int roll2, int accuracy, int cover);
// The grade of a shot at a soldier after its adjustments, in order: below
// distance 9 a grade of 1..3 rises by 1; from above (direction 8) any hit is
// 1; otherwise a target holding fire for reason 12, 13 or 15 turns a grade of
// 2 or 3 up (hand to hand) or down, and a target on a building tile (code
// other than 0, 256 and 512) takes a grade of 2 or more down by 1 unless hand
// to hand.
int AdjustSoldierHitGrade(int grade, int distance, int direction, int targetStatus, int buildingCode, bool handToHand);

// The shots at the soldier's target soldier, target vehicle or a point; each
// returns the tile aimed at (-1 when there is no target). weapon is a weapon
// instance; shooterHeight the height code of ResolveFireAction.
int ShootAtSoldier(BattleSoldier& soldier, int weapon, int rounds, int accuracy, int shooterHeight);
int ShootAtVehicle(BattleSoldier& soldier, int weapon, int rounds, int accuracy, int shooterHeight);
int ShootAtPoint(BattleSoldier& soldier, int weapon, int rounds, int accuracy, int tile, int element);

// Moves (tile, element) to where a round lands; may set hits (the rounds
// left of this landing) to 0, and the tile to -1 when the round is lost.
void PlaceRoundLanding(BattleSoldier& soldier, int grade, int* tile, int* element, int weapon, int accuracy, int* hits);

// The tile dx / 8 columns and dy / 8 rows from a tile (truncated toward
// zero); -1 when either clamps at the map edge or the tile is off the map.
int OffsetTile(int dx, int dy, int tile);

// The fire resolution's diagnostic channel ("IM: ..." lines of indirect
// scatter). Off by default: nothing is formatted or written. A tool or test
// installs a sink to switch it on; an empty function switches it off.
void SetFireDiagnosticSink(std::function<void(const std::string&)> sink);
