#pragma once
// A soldier's choice of weapon slot, ammunition kind and target: a team, one
// soldier of it, a vehicle or a map tile. The choice is written into a weapon
// state (the soldier's own, or a trial copy: a weapon state is a plain
// struct, so a trial is a copy and a choice is a copy back), together with
// the soldier's status code, which says why it fires or holds fire. The
// firing cycle (FiringCycle.h) turns the state into actions.
//
// Random draws, only in their branch and in this order: ChooseWeaponAndTarget
// draws one GameRandom (the slot's margin) only for a slot whose code is not
// 26 while the best value so far is at least the slot's; ComputeTargetValue
// one COM_RollDice for a poor shot at a soldier or vehicle outside a fire
// order with a kind other than 1; ReadyToFire a COM_RollDice beyond the band
// of its last bursts, a GameRandom for a weapon of flag 4 at a non-vehicle
// and one for the grenade entry; ChooseHandToHand one GameRandom (the kind).
#include <cstdint>

#include "battle/units/BattleRecords.h"

struct WeaponTypeRecord;

// Status codes the weapon choice and the firing cycle leave in the soldier's
// status code (the texts are those of the unit status codes).
enum WeaponStatus : int {
    kStatusAiming = 1,
    kStatusLoading = 2,
    kStatusServing = 3,
    kStatusFiringAtTeam = 4,
    kStatusFiringObserved = 5,
    kStatusFiringUnobserved = 6,
    kStatusNoLineOfFire = 8,
    kStatusTooClose = 9,
    kStatusNoTarget = 10,
    kStatusCrawling = 11,
    kStatusFleeing = 12,
    kStatusSuppressed = 13,
    kStatusHoldingFire = 14,
    kStatusTakingCover = 15,
    kStatusNoSuitableAmmo = 16,
    kStatusNotReady = 17,
    kStatusIndoorsIndirect = 18,
    kStatusNothingToDo = 19,
    kStatusRepairing = 20,
    kStatusArmourPiercingWasted = 21,
    kStatusLayingGun = 22,
    kStatusSavingAmmo = 23,
    kStatusInsideMinimumRange = 24,
    kStatusOutOfAction = 25,
    kStatusOutOfAmmo = 26,
    kStatusSettingUp = 27,
    kStatusTilted = 28,
};

// The hand-to-hand and grenade slots of every soldier.
inline constexpr int kGrenadeSlot = 3;
inline constexpr int kHandToHandSlot = 4;

// Chooses slot, kind and target into `state` (the caller's working copy,
// normally a trial copy of the soldier's weapon state); the soldier's status
// code says why. moving: 0 halted, 1 moving, 2 moving fast. True when a
// weapon and target were chosen; otherwise `state` is unchanged except that
// a pending slot (a damaged weapon, or one that must turn first) may be
// selected with its kind.
bool ChooseWeaponAndTarget(BattleTeam& team, BattleSoldier& soldier, int moving, WeaponState& state);

// The target for the state's selected slot: 4 (a team or soldier) or 5 (a
// tile) keep it; any other code is a refusal and the target fields are
// cleared.
int ChooseTarget(BattleTeam& team, BattleSoldier& soldier, WeaponState& state);

// Picks a soldier of the state's target team by weight (one GameRandom when
// the weights sum above 0); false when none.
bool ChooseTargetSoldier(BattleSoldier& soldier, WeaponState& state);

// A line of fire from the soldier (a vehicle team: from its vehicle) to the
// tile element; the obstruction goes into the state. posture is the target's
// (ignored for a vehicle target and a bare tile).
bool CheckLineOfFire(BattleTeam& team, BattleSoldier& soldier, WeaponState& state, int tile, int element, int posture,
                     bool tileTrace);

void ComputeTargetGeometry(BattleSoldier& soldier, WeaponState& state);
void ComputeShotOdds(BattleSoldier& soldier, const WeaponTypeRecord& type, WeaponState& state);
// 0..512.
int ComputeTargetValue(BattleTeam& team, BattleSoldier& soldier, const WeaponTypeRecord& type, WeaponState& state);
// The kind for the state's selected slot: the code (0 when a kind was taken;
// any other code clears the target); *statusOut takes the code.
int ChooseAmmoKind(BattleTeam& team, BattleSoldier& soldier, WeaponState& state, int* statusOut);
// The final kind for the chosen target (loaded kind kept, smoke orders); the
// code as ChooseAmmoKind's, 4 for the hand-to-hand slot.
int AdjustAmmoForTarget(BattleTeam& team, BattleSoldier& soldier, WeaponState& state);
// The rounds of a kind for the state's selected slot (its stock times the
// rounds per load, plus the loaded rounds of that kind); the hand-to-hand
// entry always 1; 0 without a weapon.
int CountRounds(const WeaponInstance* weapon, const BattleSoldier& soldier, const WeaponState& state, int kind);
// 1 fire, 0 hold (status 23, or another that it set), -1 no rounds (status 26).
int ReadyToFire(BattleSoldier& soldier, WeaponInstance& weapon, const WeaponTypeRecord& type, WeaponState& state,
                int* statusOut);
// A loaded weapon gives its chambered round back to the stock as one load.
void UnloadWeapon(BattleSoldier& soldier, WeaponInstance& weapon);
// A short-range fight: hand to hand with the nearest enemy soldier, or a
// grenade or charge at an enemy vehicle to assault.
bool ChooseHandToHand(BattleTeam& team, BattleSoldier& soldier, WeaponState& state);
// Slot and kind of a grenade or charge for a vehicle; with commit the state
// targets the soldier's vehicle to assault.
bool PrepareGrenadeAtVehicle(BattleSoldier& soldier, WeaponState& state, bool commit);

// Whether soldiers of the side stand on some element of the tile (either of
// the tile's two soldier masks, with the side bit of that side).
bool TileHoldsSideSoldiers(int tile, int side);
// The weapon type of a weapon instance, null without one.
const WeaponTypeRecord* WeaponTypeOfInstance(const WeaponInstance* weapon);
