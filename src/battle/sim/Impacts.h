#pragma once
// Rounds that land: what they strike on their landing tile, and the damage a
// graded hit does to a soldier (a wound, incapacitation or death, or only
// shock), with the credit to the shooter and its crew. The same damage
// routine serves blast victims, vehicle crews and the delayed hits of
// off-map support. Every draw comes from GameRandom in the order given at
// each site.
#include <cstdint>

struct BattleSoldier;

// Casualty causes passed on to SetSoldierCasualtyState.
enum CasualtyCause : int {
    kCauseSmallArms = 0,
    kCauseOtherRound = 1,
    kCauseFlame = 2,
    kCauseRunOver = 3,
    kCauseSmallArmsProne = 4,
};

// Resolves `rounds` rounds of the weapon instance at a landing point (a
// sweep: the lane of a machine gun, where only a standing soldier can be hit
// and nothing blasts). The casualty result of the last hit (0 none). The
// shooter may be null (a round of the map or of off-map support); only a
// shooter's rounds strike units through its target block. struck, when
// given, tells whether any round struck a soldier or vehicle.
int ResolveImpact(int weapon, int rounds, BattleSoldier* shooter, int tile, int element, bool sweep,
                  bool* struck = nullptr);

// A soldier that a stray round or a blast on its element may strike: able,
// or surrendered and still on its feet, in a team without a vehicle (not of
// classes 1, 2 or 13..38 with one: gun crews stay with their gun).
bool CanRoundStrikeSoldier(const BattleSoldier& soldier);

// One graded round on the shooter's target soldier; the wound level caused
// (0 none).
int HitSoldier(int weapon, int grade, BattleSoldier& shooter);

// One hit on a soldier. effect and armour are in/out values; the armour
// passed in is replaced by the soldier's own second protection toward the
// direction (0..9). The wound level applied (2, 3, 4) or 0.
int DamageSoldier(BattleSoldier& soldier, BattleSoldier* shooter, int16_t* effect, int16_t* armour, int direction,
                  int grade, int cause);

// The grade's effect on effect and armour: grades 0 and 1 take half the
// armour off the effect (nothing left when the armour reaches it), 2 changes
// nothing, 3 strips the armour, 4 strips it and adds half the effect.
void ApplyHitGrade(int grade, int16_t* effect, int16_t* armour);

// The wound roll: 0 nothing, for a soldier 2 wounded, 3 incapacitated,
// 4 killed; for a vehicle 1..4 by severity.
int WoundRoll(int16_t effect, int16_t armour, int16_t toughness, bool vehicleMode, int grade);

// The credit to a second member of the shooter's team after a casualty (the
// shooter again, its loader, third role, spotter or leader by one draw).
void CreditSecondMember(BattleSoldier& shooter, int result, int tally);

// The shooter team's casualties-caused counter (two bits of the second flags
// word) and its vehicle-casualties mark (three bits).
inline constexpr int kCasualtiesCausedShift = 6;
inline constexpr uint32_t kCasualtiesCausedBits = 0xC0;
inline constexpr uint32_t kVehicleCasualtiesCausedBits = 0x38;
