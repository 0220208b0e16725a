#pragma once
// The rules of one soldier: its carried load, its protection from each
// direction, its chance to hit, its best firepower, whether it still has a
// usable weapon or smoke, its nerve test, its displayed state, the exit zone,
// dropping and picking up a weapon, surrender and leaving the battle.
// Values are on the 512 scale and combine with COM_ModifyTrait ("modify v by m").
#include <cstdint>

#include "battle/units/BattleRecords.h"

// The index of the battle counter that counts a leader's prisoners.
inline constexpr int kPrisonersCounter = 2;
// The battle counter that surrender raises by 2.
inline constexpr int kSurrenderCounter = 6;
// The casualty tallies among the battle counters: vehicles knocked out or
// damaged by the vehicle type's kind (kind 1 armour, kind 4 guns, any other
// kind), soldiers of other kinds (also soldiers run over) and leaders
// (kinds 1, 3, 4 and 5) hit.
inline constexpr int kArmourTally = 0;
inline constexpr int kOtherVehicleTally = 1;
inline constexpr int kGunTally = 2;
inline constexpr int kInfantryTally = 3;
inline constexpr int kLeaderTally = 4;

// Clears the soldier at an index of the side's vector.
void InitBattleSoldier(int index, int side);
// Clears a roster soldier block: "Unknown", no type, no slot, no rank.
void InitRosterSoldierData(RosterSoldierData* data);
// Copies a roster block into the battle-group screens' per-side table of
// 210 entries with the entry's flag; nothing for a side or index outside it.
void StoreSideSoldierRecord(int side, int index, const RosterSoldierData& data, uint8_t flag);
// The entry of that table (null outside it) and its flag.
const RosterSoldierData* SideSoldierRecord(int side, int index, uint8_t* flag);

// The weapon in a slot, null when the slot is empty.
WeaponInstance* SlotWeapon(const BattleSoldier& s, int slot);
// The weapon class of the weapon in the soldier's current (selected) weapon
// slot; -1 without a current slot, with an empty slot or a weapon without a
// type.
int GetSoldierWeaponClass(const BattleSoldier& s);
// Whether the weapon is mounted on a vehicle.
inline bool IsMounted(const WeaponInstance& w) { return w.vehicle != -1; }
// The stock of a slot and kind: the soldier's, or for a mounted weapon its
// vehicle's rounds for the weapon's mount and gun place.
int SlotStock(const BattleSoldier& s, int slot, int kind);
// Whether the weapon itself holds the kind (loaded kind k with a round chambered or rounds left).
bool WeaponHoldsKind(const WeaponInstance& w, int kind);
// The stock test: the slot's weapon is intact and the slot's stock of the
// kind is above 0 or the weapon holds the kind.
bool SlotHoldsKind(const BattleSoldier& s, int slot, int kind);

void UpdateSoldierLoad(BattleSoldier& s);
void UpdateSoldierProtection(BattleSoldier& s);
void ComputeFootProtection(const BattleSoldier& s, int bodyAction, int tile, int element, int posture, int direction,
                           int mode, int* outA, int* outB);
// Direction 8 (from above): B the mount's top armour (kind 0); A 511 for a
// closed seat, else the mount's lowest opening value. Direction 9 (none) and
// any value outside 0..8: A 511, B 0. Then both are modified by the vehicle's
// own protection toward the direction.
void ComputeCrewProtection(const BattleSoldier& s, int direction, int* outA, int* outB);
int GetSoldierFacingProtection(const BattleSoldier& s);
int ComputeShotAccuracy(BattleSoldier& s, const WeaponState& state);
int GetSoldierBestFirepower(const BattleSoldier& s, int range, int targetKind);
bool SoldierHasUsableWeapon(const BattleSoldier& s, int slot);
bool CanSoldierFireSmoke(const BattleSoldier& s, int slot, int targetTile);
bool PassesNerveTest(const BattleSoldier& s);
int GetHealthStateValue(const BattleSoldier& s);
int GetSoldierDisplayState(const BattleSoldier& s);
bool IsSoldierInExitZone(const BattleSoldier& s, int tile);
BattleSoldier* FindSoldierAt(int tile, int element);
void DropSoldierWeapon(BattleSoldier& s, int weapon, int slot, int keepRounds);
void PickUpWeapon(BattleSoldier& s, int weapon, int slot);
void SurrenderSoldier(BattleSoldier& s, BattleTeam* captor, bool quiet);
int SoldierLeavesBattle(BattleSoldier& s);

// A value moved by a modifier on the 512 scale (both saturated to 16 bits first).
int ModifyTrait(int value, int modifier);
