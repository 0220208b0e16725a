/*
 * Rates weapons, guns, vehicles, soldiers and teams in points from the type tables.
 * GetWeaponBandEffect scales a weapon row's stored rating by the ammunition carried, and the gun,
 * vehicle and soldier cost calculations build on it. Team values use the stored soldier costs and
 * vehicle point values instead of working them out again, so those fields must be filled before
 * GetTeamTypeValue is called. Sums are mostly made in wider types and limited to 16 bits at the
 * end.
 */
#include "data/PointValues.h"

#include <cmath>

#include "rules/RulesArithmetic.h"
#include "data/WeaponQueries.h"

namespace {
bool IsWeaponRow(int row) { return row >= 0 && row < WeaponTypeCount(); }
bool IsSoldierTypeRow(int row) { return row >= 0 && row < SoldierTypeCount(); }
bool IsVehicleRow(int row) { return row >= 0 && row < VehicleTypeCount(); }
// The side is tested first because TeamTypeCount is then asked only about side 0 or 1.
bool IsTeamTypeRow(int side, int row) { return (side == 0 || side == 1) && row >= 0 && row < TeamTypeCount(side); }

// sqrt of a value that valid data keep at 0 or above.
float SafeSqrt(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

// Caps the count at the two mounts the loops here visit; a negative count passes through and makes
// those loops skip every mount.
int MountsOf(const VehicleTypeRecord& v) { return v.mountCount < 2 ? v.mountCount : 2; }

bool IsMainGun(const VehicleTypeRecord& v, int m, int g) {
    return VehicleHasMainGun(v) && v.bestMount == m && v.bestGun == g;
}

// The ammunition class of kind 1 (high explosive) of a gun's weapon is 1.
bool FiresHighExplosive(int weapon) { return IsWeaponRow(weapon) && WeaponTypeAt(weapon).ammoClass[1] == 1; }
}  // namespace

// Combines the rounds of a burst as independent chances and multiplies the result p by a figure
// taken from the weapon's value at range d. Two rounds with a = 64 bring p to 0.5 and then 0.75. A
// burst of no rounds gives 0.
float KindEffectAtRange(const WeaponTypeRecord& w, int kind, int d, int mode) {
    float p = 0.0f;
    for (int i = 0; i < w.roundsPerBurst; ++i) {
        float a = TraitValueTo128(static_cast<int16_t>(GetWeaponAccuracyAtRange(w, kind, d) / 2));
        p = p + (a / 128.0f) * (1.0f - p);
    }
    float v = GetWeaponValueAtRange(w, kind, d);
    // A positive mode is itself the amount subtracted, so the result can be negative: p 0.5, value
    // 20 and mode 25 give -2.5.
    if (mode > 0) return p * (v - static_cast<float>(mode));
    // Mode 0 grows with the root of the value, with a step above 14 and another from 20: a value
    // of 16 gives 4 + 1 + 1 = 6, and 25 gives 5 + 1 + 1 + 1 = 8.
    float h = SafeSqrt(v) + 1.0f;
    if (v > 14) h += 1.0f;
    if (v >= 20) h += 1.0f;
    return p * h;
}

// Kind 3 is scored from area effect and blast value alone, the same for both targets. Other kinds
// are a weighted sum of KindEffectAtRange at sample distances, except that against soldiers a
// blast radius of 1 or more switches to a blast formula.
float RateWeaponKind(const WeaponTypeRecord& w, int kind, bool againstSoldiers) {
    if (kind < 0 || kind >= kAmmoKinds) return 0.0f;
    if (kind == 3) {
        // Widened before the additions so that extreme table values cannot overflow. An area
        // effect of 4 and a blast value of 6 give 5 x 8 = 40, and a reach of 150 raises that to
        // 44.
        float smoke = static_cast<float>((static_cast<int64_t>(w.areaEffect[1][3]) + 1) *
                                         (static_cast<int64_t>(w.blastValue[3]) + 2));
        int reach = w.bandLimit[3][3];
        if (reach > 200) return smoke * 1.2f;
        if (reach <= 80) return smoke;
        return smoke * 1.1f;
    }
    int radius = w.blastRadius[kind];
    if (againstSoldiers) {
        if (radius < 1) {
            auto k = [&](int d) { return KindEffectAtRange(w, kind, d, 0); };
            return (k(w.bandLimit[0][kind]) + k(30) + k(60) + k(120) + 0.5f * k(240)) * 0.5f;
        }
        // Radii 1 to 3 all give r = 1. With radius 2 and e0 = 16, h is 4 + 16 = 20; for ammunition
        // class 0 an accuracy of 128 at minimum range cuts it to 5, and a reach of 100 then leaves
        // 3.5.
        float r = radius > 2 ? static_cast<float>(radius - 2) : 1.0f;
        float e0 = static_cast<float>(w.areaEffect[0][kind]);
        float h = std::pow(r, 1.2f) * SafeSqrt(e0) + e0;
        if (w.ammoClass[kind] == 0) h = static_cast<float>(GetWeaponAccuracyAtRange(w, kind, w.minRange[kind])) * h / 512.0f;
        int reach = w.bandLimit[3][kind];
        if (reach < 80) return h * 0.5f;
        if (reach < 130) return h * 0.7f;
        if (reach >= 200) return h;
        return h * 0.9f;
    }
    if (w.ammoClass[kind] != 0) {
        auto k1 = [&](int d) { return KindEffectAtRange(w, kind, d, 1); };
        return (k1(w.bandLimit[0][kind]) + 2.0f * k1(75) + k1(175) + 0.5f * k1(350)) * 3.0f;
    }
    // Class 0 ammunition must exceed 25 in its first band to score at all, since the terms below
    // count only the part above 25.
    if (w.bandValue[0][kind] <= 25) return 0.0f;
    auto k25 = [&](int d) { return KindEffectAtRange(w, kind, d, 25); };
    return (k25(w.bandLimit[0][kind]) + k25(45) + k25(75) + 0.75f * k25(175) + 0.25f * k25(350)) * 1.5f;
}

// The type must be a valid row; it is not checked here. A kind the weapon lacks leaves both parts
// at 0. At a fire rate of 1, s = 40, a = 20 and reliability 256 give 60 x 256 / 512 = 30. A higher
// rate lifts the soldier part more, by its power 0.9 against the square root.
int16_t RateWeaponType(int type, int kind) {
    const WeaponTypeRecord& w = WeaponTypeAt(type);
    float rate = GetWeaponFireRate(w);
    float s = 0.0f, a = 0.0f;
    if (WeaponHasKind(w, kind)) {
        s = RateWeaponKind(w, kind, true) * 0.5f;
        if (w.flagByte & 0x01) s *= 1.1f;
        if (w.fireMode == 1) s *= 0.7f;
        a = RateWeaponKind(w, kind, false);
    }
    float raw = (std::pow(rate, 0.9f) * s + std::sqrt(rate) * a) * static_cast<float>(w.reliability) / 512.0f;
    // The quarters are taken in 64 bits: a damaged row can rate at the 32-bit
    // limit, and a quarter more must not wrap it.
    int64_t rating = SaturateToInt32(raw);
    // The adjustments compound in this order on whole numbers: 100 becomes 125, then 94, then 71
    // when all three apply.
    if (w.ammoClass[1] == 1) rating += rating / 4;
    if (w.flagByte & 0x04) rating -= rating / 4;
    if (w.flagByte & 0x20) rating -= rating / 4;
    return SaturateToInt16(static_cast<double>(rating));
}

// Scales the stored rating by the root of how far the ammunition lasts. With 5 rounds, 1 per load,
// a fire rate of 4 and a burst of 2, the root of 5 / 20 is 0.5, so a rating of 60 counts as 30.
int16_t GetWeaponBandEffect(int type, int kind, int rounds) {
    if (!IsWeaponRow(type) || kind < 0 || kind >= kAmmoKinds || rounds <= 0) return 0;
    const WeaponTypeRecord& w = WeaponTypeAt(type);
    int g = w.rating[kind];
    int f = w.roundsPerBurst / 2;
    if (f < 1) f = 1;
    float rate = GetWeaponFireRate(w);
    float h = SafeSqrt(static_cast<float>(rounds) * static_cast<float>(w.roundsPerLoad) / (rate * 5.0f) /
                       static_cast<float>(f));
    // Ammunition beyond the full amount adds nothing: the stored rating is the ceiling.
    if (h > 1.0f) return static_cast<int16_t>(g);
    return SaturateToInt16(h * static_cast<float>(g));
}

// Rates a gun by its strongest ammunition kind, not by their sum, and then applies the reductions.
// A gun with no effect gives 0, but one with any effect gives at least 10. The vehicle row must be
// valid; only mount, gun and weapon are checked.
int16_t RateGunAgainstArmour(int vehicleType, int m, int g) {
    const VehicleTypeRecord& v = VehicleTypeAt(vehicleType);
    if (m < 0 || m > 1 || g < 0 || g > 2) return 0;
    const VehicleMount& mount = v.mount[m];
    int weapon = mount.gun[g];
    if (!IsWeaponRow(weapon)) return 0;
    int best = 0;
    for (int k = 0; k < kAmmoKinds; ++k) {
        int e = GetWeaponBandEffect(weapon, k, mount.ammo[g][k]);
        if (e > best) best = e;
    }
    if (best <= 0) return 0;
    float e = static_cast<float>(best);
    bool main = IsMainGun(v, m, g);
    if (!FiresHighExplosive(weapon)) {
        if ((v.valueQ & 0xFF) != 0 && main) e *= 0.8f;
        if (mount.gunFlag[g] == 1) {
            // The test for a main gun comes first because bestMount and bestGun are used as
            // indexes after it. A flagged gun loses more (0.6) when the vehicle has an unflagged
            // main gun.
            bool mainFlagged = !VehicleHasMainGun(v) || v.mount[v.bestMount].gunFlag[v.bestGun] != 0;
            e *= mainFlagged ? 0.8f : 0.6f;
        }
    }
    if (!main) e *= 0.9f;
    int32_t r = SaturateToInt32(e + 0.5f);
    return SaturateToInt16(r < 10 ? 10 : r);
}

// Adds the gun ratings, the armour raised to the power 1.2 with its extras, and a mobility term.
// The vehicle row must be valid.
int16_t ComputeVehicleValue(int vehicleType) {
    const VehicleTypeRecord& v = VehicleTypeAt(vehicleType);
    int mounts = MountsOf(v);
    float gunSum = 0.0f;
    float armour[2] = {0.0f, 0.0f};
    // Runs over both mounts whatever the count, because armour[0] is used below even for a vehicle
    // without mounts; guns are rated only on mounts that exist.
    for (int m = 0; m < 2; ++m) {
        const VehicleMount& mount = v.mount[m];
        // A mount stays open only if its first gun slot is flagged and no fitted gun clears it
        // below.
        bool open = mount.gunFlag[0] != 0;
        if (m < mounts) {
            for (int g = 0; g < 3; ++g) {
                if (mount.gun[g] == -1) continue;
                if (mount.gunFlag[g] == 0) open = false;
                float r = RateGunAgainstArmour(vehicleType, m, g);
                // The factor runs from 2 at valueV 0 down toward 1 at 20; a valueV of 5 gives
                // 1.75.
                if (mount.traverseMode == 2 && mount.valueV < 20 && mount.arcMask[g] == 0)
                    r *= 2.0f - static_cast<float>(mount.valueV) / 20.0f;
                // Comes on top of the reduction RateGunAgainstArmour has already made for a flag
                // of 1, so 0.8 there becomes 0.64 in all.
                if (mount.gunFlag[g] != 0 && !FiresHighExplosive(mount.gun[g])) r *= 0.8f;
                gunSum += r;
            }
        }
        float a0 = mount.armour[0][0], a1 = mount.armour[1][0], a2 = mount.armour[2][0], a4 = mount.armour[4][0];
        float a5 = mount.topArmour[0];
        if (open) {
            // On an open mount each side's armour counts by its crew protection in 128ths, so 64
            // halves it. The top armour is not scaled.
            auto t = [&](int step) { return static_cast<float>(TraitValueTo128(mount.crewProtection[step])); };
            armour[m] = t(0) * a0 / 128.0f + 0.8f * t(1) * a1 / 128.0f + 0.3f * t(2) * a2 / 128.0f +
                        0.1f * t(4) * a4 / 128.0f + 0.1f * a5;
        } else {
            armour[m] = a0 + 0.8f * a1 + 0.3f * a2 + 0.1f * a4 + 0.1f * a5;
        }
    }
    // The hit shares are in 128ths: shares 96 and 32 with armour 40 and 80 give (3840 + 2560) /
    // 128 = 50. Shares that do not add up to 128 would scale the armour as well as average it.
    float e = mounts < 2 ? armour[0]
                         : (static_cast<float>(v.hitShare[1]) * armour[1] + static_cast<float>(v.hitShare[0]) * armour[0]) /
                               128.0f;
    // The test keeps a negative base out of pow, which would return NaN for a fractional exponent.
    float o = e > 0.0f ? std::pow(e, 1.2f) : 0.0f;
    if (v.valueP != 0) o *= 1.05f;
    o += static_cast<float>(v.valueN / 5);
    // Each division truncates by itself: speed 45, towing value 25 and valueM 3 give 2 + 12 + 15 =
    // 29. A towing value above 50 lowers the sum.
    int32_t mobility = v.speed / 20 + (50 - v.towingValue) / 2 + v.valueM * 5;
    return SaturateToInt16(gunSum + o + static_cast<float>(mobility));
}

// Only the single best weapon and ammunition kind over the four slots counts, so a second weapon
// adds nothing unless it is stronger. A base of 80 and a best effect of 20 give 200.
int16_t ComputeSoldierTypeCost(int row) {
    if (row < 0 || row >= SoldierTypeCount()) return 10;
    const SoldierTypeRecord& s = GameTypeTables().soldiers[row];
    int best = 0;
    for (int slot = 0; slot < 4; ++slot) {
        if (s.weapon[slot] == -1) continue;
        for (int j = 0; j < kAmmoKinds; ++j) {
            int e = GetWeaponBandEffect(s.weapon[slot], j, s.ammo[slot][j]);
            if (e > best) best = e;
        }
    }
    // Each product divided with truncation toward zero; in 64 bits, since the
    // factors are any 32-bit numbers of the file. (base + best) x 2 + 0.5
    // truncated is (base + best) x 2 for whole numbers.
    const int64_t base = (int64_t{s.baseValueB} * s.factorB) / 128 + (int64_t{s.baseValueA} * s.factorA) / 128;
    const int64_t cost = (base + best) * 2;
    if (cost < 10) return 10;
    return static_cast<int16_t>(cost > 32767 ? 32767 : cost);
}

// Returns the value with the bonus already added, not the bonus alone.
int16_t GetRoleValueBonus(int16_t value, int16_t role) {
    switch (role) {
        case 1: return static_cast<int16_t>(value + 10);
        case 2: return static_cast<int16_t>(value + 3);
        case 3: return static_cast<int16_t>(value + 5);
        case 4: return static_cast<int16_t>(value + 30);
        case 5: return static_cast<int16_t>(value + 20);
        default: return value;
    }
}

// Cost, team addition and role bonus are summed, then scaled by (level + 10) / 15, so level 5 is
// neutral. A cost of 100 with command class 8 and role 3 becomes 125; at level 2 that is 12 x 125
// / 15 = 100.
int16_t ComputeSoldierValue(int side, int teamType, int soldierType, int16_t role, int16_t levelValueA,
                            int16_t levelValueB) {
    if (soldierType == -1 || !IsSoldierTypeRow(soldierType) || !IsTeamTypeRow(side, teamType)) return 0;
    const TeamTypeRecord& t = TeamTypeAt(side, teamType);
    int32_t v = SoldierTypeAt(soldierType).cost;
    int cc = t.commandClass;
    // Command classes take precedence: the team class factors apply only when no command class
    // above them matches.
    if ((cc >= 11 && cc <= 13) || cc == 19) v += 50;
    else if (cc >= 14 && cc <= 16) v += 30;
    else if (cc == 8) v += 20;
    else if (cc == 9) v += 45;
    else if (cc == 10 || cc == 18 || cc == 20) v += 40;
    else if (t.teamClass == 4) v = v * 5 / 3;
    else if (t.teamClass == 6) v = v * 5 / 4;
    int level = TraitValueToLevel(static_cast<int16_t>((levelValueA + levelValueB) / 2));
    int32_t bonus = GetRoleValueBonus(SaturateToInt16(v), role);
    return SaturateToInt16((level + 10) * bonus / 15);
}

// Takes a tenth of the combined sum, weights it by team class and then by 0.8. Soldiers worth 400
// and a vehicle worth 600 give x = 100; class 1 makes it 133, or 106.4 after the 0.8 when
// vehicleFlag is set.
int16_t ComputeTeamValue(int side, int teamType, int32_t soldierSum, int32_t vehicleValue) {
    if (!IsTeamTypeRow(side, teamType)) return 0;
    const TeamTypeRecord& t = TeamTypeAt(side, teamType);
    float x = static_cast<float>(soldierSum + vehicleValue) / 10.0f;
    switch (t.teamClass) {
        case 0:
        case 40: x = 1.5f * x + 5.0f; break;
        case 1: x = 1.25f * x + 8.0f; break;
        case 2: x = 1.1f * x + 10.0f; break;
        default:
            switch (t.memberRole[0]) {
                case 1:
                // The two limits meet at 100: below it the gain is 10 percent, above it a flat 10.
                case 5: x = std::min(x + 10.0f, 1.1f * x); break;
                case 3:
                case 4: break;
                default: x = 0.9f * x; break;
            }
    }
    if (t.vehicleFlag == 0) x *= 0.85f;
    return SaturateToInt16(0.8f * x + 0.5f);
}

int16_t GetTeamTypeValue(int side, int teamType) {
    if (!IsTeamTypeRow(side, teamType)) return 0;
    const TeamTypeRecord& t = TeamTypeAt(side, teamType);
    int16_t a = TraitLevelToValue(t.experienceLevel);
    int16_t b = TraitLevelToValue(static_cast<int8_t>(t.moraleLevel));
    int32_t sum = 0;
    for (int k = 0; k < kTeamMemberSlots; ++k) {
        // Empty slots are skipped rather than ending the loop, so members after a gap still count.
        if (t.memberSoldierType[k] == -1) continue;
        sum += ComputeSoldierValue(side, teamType, t.memberSoldierType[k], t.memberRole[k], a, b);
    }
    // Only the first variant contributes; a row outside the vehicle table adds 0.
    int32_t vehicle = IsVehicleRow(t.variant[0]) ? VehicleTypeAt(t.variant[0]).pointValue : 0;
    return ComputeTeamValue(side, teamType, sum, vehicle);
}

int32_t GetTeamTypeCategory(int side, int teamType) {
    if (side < 0 || side > 1 || teamType < 0 || teamType > 250 || !IsTeamTypeRow(side, teamType)) return -1;
    const TeamTypeRecord& t = TeamTypeAt(side, teamType);
    // Tested before the variant, so a team of these classes is in category 0 with or without a
    // vehicle.
    if ((t.teamClass >= 0 && t.teamClass <= 2) || t.teamClass == 40) return 0;
    if (t.variant[0] == -1) return 1;
    if (t.teamClass >= 13 && t.teamClass <= 21) return 3;
    return 2;
}

int16_t ComputeTeamTypeReferenceFirepower(int side, int teamType) {
    if (!IsTeamTypeRow(side, teamType)) return 1;
    const TeamTypeRecord& t = TeamTypeAt(side, teamType);
    // Starts at 1, so a team that adds nothing still returns 1. The 64-bit sum reaches the range
    // test below without wrapping.
    int64_t total = 1;
    if (t.variant[0] == -1) {
        // Unlike GetTeamTypeValue, this stops at the first empty slot.
        for (int k = 0; k < kTeamMemberSlots && t.memberSoldierType[k] != -1; ++k) {
            if (IsSoldierTypeRow(t.memberSoldierType[k])) total += SoldierTypeAt(t.memberSoldierType[k]).ammoValue;
        }
    } else if (IsVehicleRow(t.variant[0])) {
        const VehicleTypeRecord& v = VehicleTypeAt(t.variant[0]);
        if (v.mountCount == 0) return 1;
        for (int m = 0; m < MountsOf(v); ++m) {
            for (int g = 0; g < 3; ++g) {
                int weapon = v.mount[m].gun[g];
                if (!IsWeaponRow(weapon)) continue;
                const WeaponTypeRecord& w = WeaponTypeAt(weapon);
                for (int k = 0; k < kAmmoKinds; ++k) {
                    if (k == 3) continue;
                    // Counts bursts: 10 loads of 6 rounds in bursts of 3 make 20, and the main
                    // gun's weight turns that into 1000. A burst below 1 is taken as 1 to avoid
                    // dividing by zero.
                    int64_t term = static_cast<int64_t>(v.mount[m].ammo[g][k]) * w.roundsPerLoad /
                                   (w.roundsPerBurst < 1 ? 1 : w.roundsPerBurst);
                    if (IsMainGun(v, m, g)) term *= 50;
                    total += term;
                }
            }
        }
    }
    // Out-of-range sums (and the 0 a sum of -1 would give) stand for a team
    // too strong to measure, never for one without firepower.
    if (total < 1 || total > 15000) return 15000;
    return static_cast<int16_t>(total);
}

// Finds the soldier type held by the most members. The strict comparison gives ties to the earlier
// member, so 4, 7, 7, 4 returns 4. When no type occurs twice the last member decides, so 3, 5, 9
// returns 9.
int16_t GetTeamTypeMainSoldierType(int side, int teamType) {
    if (!IsTeamTypeRow(side, teamType)) return -1;
    const TeamTypeRecord& t = TeamTypeAt(side, teamType);
    int members = t.memberCount < kTeamMemberSlots ? t.memberCount : kTeamMemberSlots;
    if (members <= 0) return -1;
    int best = -1, bestCount = 0;
    for (int i = 0; i < members; ++i) {
        int count = 0;
        for (int j = 0; j < members; ++j) count += t.memberSoldierType[j] == t.memberSoldierType[i];
        if (count > bestCount) {
            best = t.memberSoldierType[i];
            bestCount = count;
        }
    }
    if (bestCount >= 2) return static_cast<int16_t>(best);
    return t.memberSoldierType[members - 1];
}
