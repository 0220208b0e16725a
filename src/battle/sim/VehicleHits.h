#pragma once
// Hits on vehicles: which mount and facet a round strikes, the armour it
// meets, the damage roll, the damage bits it causes, the credit to the
// shooter and the one crewman it may wound. The damage bits themselves are
// carried out by the units' ApplyVehicleDamage. Every draw comes from
// GameRandom in the order given at each site.
#include <cstdint>

struct BattleSoldier;
struct BattleVehicle;

// The owner team's damage state (two bits of its flags; 3 badly hit).
inline constexpr int kTeamDamageStateShift = 18;

// One graded round (of `rounds` that land) on the shooter's target vehicle;
// rise is the rise of the line of fire (GetSlopeModifier). The damage result
// (0 none).
int HitVehicle(int weapon, int grade, int rounds, int rise, BattleSoldier& shooter);

// One hit on a vehicle: mount 0 hull or 1 turret, facet 0..4 turning steps,
// 5 from above, 6 no direction; height class 0..2; weaponType -1 for none.
// The shooter may be null (a blast of the map). The result is 1 when the
// hit knocked the vehicle out (the answer of ApplyVehicleDamage), else 0; a
// destroyed gun or an immobilised vehicle gives 0 and earns no credit.
int DamageVehicle(BattleVehicle& vehicle, BattleSoldier* shooter, int kind, int16_t effect, int16_t armour,
                  int direction, int grade, int mount, int facet, int heightClass, int weaponType);

// The steps of a hit that tests pin on their own.
// Grade 4 stays 4 when one draw in 5 keeps it (drawn first) or the shooter is
// within the weapon type's close range for the kind; else 3. Other grades
// are kept without a draw.
int SettleVehicleHitGrade(int grade, const BattleSoldier* shooter, int weaponType, int kind);
// e x 100 / armour reaches 90; armour 0 always does.
bool EffectReachesArmour(int effect, int armour);
// The mount a graded round strikes: the turret without a draw when the
// element two steps toward the shot is flagged, the type has two mounts and
// the grade is above 2; else one COM_Roll128 against the mounts' hit chances
// (the hull when neither takes it, or when the type has one mount).
int ChooseHitMount(const BattleVehicle& vehicle, int direction, int grade);
// The seat whose able occupant the hit reaches (-1 none): seats 0..6 in
// order; on a turret hit the turret seats (0, 2, 3) count only on a type with
// two mounts, on a hull hit only on a type with one; a counted seat is hit
// when exposed, or from above (facet 5, height class 2) when the mount has
// no roof.
int CrewSeatStruck(const BattleVehicle& vehicle, int mount, int facet, int heightClass);
