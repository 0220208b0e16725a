#pragma once
// Soldier sprites: the per-battle table that links every soldier (at most 300
// a side) to his sprite object of the soldier set (sprite bank slot 0), the
// choice of his animation from his stance, his two action slots and his
// weapon (the animation rules), the body queue of animations played against
// the battle clock (a walk carries the sprite across the map), the fall and
// lying animations of a hit, and the muzzle flash, tracer and sound of a shot.
//
// The simulation, the unit rules and the network joiner call the refresh
// operations whenever a soldier's state changes; the view never polls unit
// state to choose an animation. The scene update steps every sprite once per
// frame (StepAllSoldierSprites). Sprite objects and animation records come
// from the scene pools: nothing is allocated per frame.
//
// Every entry point takes values that may come from a network peer: side and
// soldier index are checked against the side's records and the 300 slots, a
// slot other than 0 and 1 does nothing, a negative duration counts as 0, an
// animation id the rules cannot give (-1) or beyond the soldier set adds no
// record (the sprite keeps its animation), and a refused pool record does the
// same. Random draws are the view's (ViewRandom), never the game's.
#include <cstdint>

#include "battle/view/ScenePools.h"

struct BattleSoldier;
struct BattleTeam;

inline constexpr int kSoldierSpriteSet = 0;

// Animation ids of the soldier set that the hit animations name.
inline constexpr int kFallBackward = 85;        // hit kind 1
inline constexpr int kFallDown = 86;            // hit kinds 0, 3, 4, 5 and any other
inline constexpr int kFallTwist = 87;           // hit kinds 0 and 3, odd draw
inline constexpr int kFallBlown = 88;           // hit kind 2
inline constexpr int kLieAfterBlown = 89;
inline constexpr int kLieKilledFirst = 90;      // killed: 85 -> 90, 86 -> 91, 87 -> 92
inline constexpr int kLieWoundedFirst = 93;     // incapacitated: 85 -> 93, 86 -> 94, 87 -> 95
inline constexpr int kFallTenths = 10;
inline constexpr int kLieTenths = 99999;
// Sounds: the hurt sound 55 + (draw mod 18); every tenth fall a voice cue
// 82 + (draw mod 6) in the voice of the soldier's nation instead.
inline constexpr int kHurtSoundFirst = 55;
inline constexpr int kHurtSoundCount = 18;
inline constexpr int kVoiceCueFirst = 82;
inline constexpr int kVoiceCueCount = 6;
inline constexpr int kVoiceCueEvery = 10;
// Tracer colours (palette) of sides 0 and 1.
inline constexpr int kTracerColour[2] = {225, 226};

struct SoldierSpritePool {
    uint16_t made[kSides] = {0, 0};                         // sprites made at battle start
    SpriteObject* sprites[kSides][kSpritesPerSide] = {};    // null for an empty slot
};

// --- the table ------------------------------------------------------------------------

// At battle load: the table with null entries and zero counts; the hit
// counter back to 0. A table still standing first gives its objects and
// records back to the scene pools.
void CreateSoldierSpritePool();
// At battle teardown: every sprite object and its records back to the scene
// pools, the animation rules freed, the table gone.
void FreeSoldierSprites();
bool IsSoldierSpritePoolMade();
const SoldierSpritePool* GetSoldierSpritePool();

// At battle start: a sprite for every soldier with a status other than -1
// (index below 300), facing his direction at depth 2 on his tile element,
// with the rule animation of his state from now to now + 1, stepped once.
// Made again, the old sprites go back and each side's count starts at 0.
// Without a table (no view), nothing.
void CreateSoldierSprites();
// The sprite of a soldier; null for a bad side, an index not below the side's
// soldier count or 300, or an empty slot.
SpriteObject* GetSoldierSprite(int soldierIndex, int side);

// --- refreshes from the simulation ----------------------------------------------------

// A soldier whose record the joiner took from the host: his sprite made when
// he has none (the joiner's tables are rebuilt empty after the battle's
// sprites were made, and filled record by record), else pointed at his record
// again and, unless a walk is under way, put on his tile element.
void SyncSoldierSprite(int soldierIndex, int side);
// After one of the soldier's action slots changed (0 body, 1 weapon) at
// battle-clock time `time`.
void UpdateSoldierSprite(int soldierIndex, int side, int32_t time, int slot);
// After the soldier's health state worsened from `previousHealth` (any byte)
// by a hit of kind `hitKind` (any value).
void PlaySoldierHitAnimation(const BattleSoldier& soldier, int previousHealth, int32_t time, int hitKind);
// For every member with a sprite and a health state of 2 or less: the sprite
// on his tile element, its body queue emptied and the rule animation of his
// state from now to now + 1 started and stepped once.
void RefreshTeamSoldierSprites(const BattleTeam& team);

// The muzzle flash, tracer or flame jet and the fire sound of a soldier
// whose weapon slot starts a FIRE, shown at `at` (his own sprite, or his
// vehicle's when the vehicle's crew animation shows a soldier's shot).
void ShowSoldierFireEffects(const SpriteObject& at, const BattleSoldier& soldier);

// --- per frame ------------------------------------------------------------------------

// AdvanceSoldierSprite for every sprite of a soldier whose status is neither
// -1 nor above 6.
void StepAllSoldierSprites();
// The per-frame step of one sprite: done head dropped (a continuing walk
// inherits the frame index), expired turns dropped, the head stepped.
void AdvanceSoldierSprite(SpriteObject* sprite);
// Plays the head record at the battle clock (moving step or frame step).
void StepSoldierAnimation(SpriteObject* sprite);

// The local side knows the other side's team (side, team index): on a joiner
// through the flag the host sends, elsewhere when the team's row of its
// side's contact grid is in use. Both the soldiers' and the vehicles' shots
// ask it before they show a flash.
bool IsTeamKnownToLocalSide(int side, int team);

// --- drawing ----------------------------------------------------------------------------

// The uniform remap index of the soldier's picture: (nation x 4 + uniform
// variant of his team type) x 3, plus the uniform table's winter offset in
// snow (weather 3 or 4) when it has winter sets, plus the weapon group of
// his current weapon (1 for classes 2, 3, 7, 8 and 13, 2 for 4 and 5, else 0).
// 0 for a soldier without a team type.
int GetSoldierUniformIndex(const BattleSoldier& soldier);

// --- outputs and inspection ---------------------------------------------------------

// Where the soldier sounds go. Least forms: the sound thread (a point sound;
// a unit sound in the nation's voice, which a host relays).
struct SoldierSoundOutputs {
    void (*playSoundAt)(int id, int x, int y) = nullptr;
    void (*playUnitSoundAt)(int id, int side, int nation, int x, int y) = nullptr;
};
void SetSoldierSoundOutputs(const SoldierSoundOutputs& outputs);

// Falls of able soldiers since the last voice cue (1..10 once any fell).
int SoldierFallCounter();

// The vehicle graphics' crew animation, run for a soldier of a vehicle team
// (class 1, 2 or 13..38 with a vehicle) whose changed slot holds an action
// other than REST: (his sprite, the soldier, his team, time, slot). The
// vehicle sprites install it when their table is made; none: nothing runs.
using VehicleCrewAnimation = void (*)(SpriteObject* sprite, BattleSoldier& soldier, const BattleTeam& team,
                                      int32_t time, int slot);
// Installs it (null: none); answers the previous one.
VehicleCrewAnimation SetVehicleCrewAnimation(VehicleCrewAnimation animation);
