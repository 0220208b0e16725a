/*
 * Judges what one team or soldier can do to another: how hard it can hit, which enemy to take on,
 * which weapon and range suit a request, and whether it can fire or is firing. GetTeamAttackValue
 * is the centre: it classes the target with GetTargetKind, takes the best rating
 * GetSoldierAttackValue finds, and can set it against the vehicle's armour. The firepower estimate
 * and the search for an enemy build on it. The queries leave the teams unchanged;
 * SetTeamUnderFireFlags records fire on both teams, and its kTeamExposed flag is later cleared by
 * UpdateTeamAggregates.
 */
#include "battle/units/TeamEngagement.h"

#include <algorithm>
#include <climits>

#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/RulesArithmetic.h"

namespace {
int16_t Sat16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// Accepts a null weapon and an index outside the table, so a non-null result also proves that the
// weapon itself can be used.
const WeaponTypeRecord* TypeOf(const WeaponInstance* w) {
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

// Ground height of an element: what stands on it, the element's own height
// and the floor level.
int GroundHeight(int tile, int element) {
    if (!IsTileOnMap(tile)) return 0;
    element = ElementOrCentre(element);
    const MapTile& t = MapTileAt(tile);
    return ElementTopHeight(tile, element) + t.elementHeight[element] + MapElementTypeAt(t.elementId[element]).floorLevel * 12;
}

int FloorLevel(int tile, int element) {
    if (!IsTileOnMap(tile)) return 0;
    return TileElementType(tile, ElementOrCentre(element)).floorLevel;
}
}  // namespace

// A team off the map gives 0, the same as two teams on one spot, so a caller to whom that matters
// must check the tiles first.
int TeamElementDistance(const BattleTeam& a, const BattleTeam& b) {
    if (!IsTileOnMap(a.tile) || !IsTileOnMap(b.tile)) return 0;
    return GetElementDistance(a.tile, ElementOrCentre(a.element), b.tile, ElementOrCentre(b.element), false);
}

// Returns the best direct rating over the soldier's weapons and kinds, and writes the best lofted
// one to outLofted. A slotFilter of 255 and a kindFilter of -1 admit everything. Smoke is never
// rated.
int GetSoldierAttackValue(const BattleSoldier& s, int distance, const BattleTeam* target, int targetKind,
                          int slotFilter, int kindFilter, int* outLofted) {
    // Whether the line to the target rises so steeply that every weapon
    // lobs (worked out on first need: only a rated direct kind asks).
    int loftedLine = -1;
    auto lofted = [&]() {
        if (loftedLine == -1) {
            loftedLine = 0;
            if (target != nullptr && IsTileOnMap(s.tile) && IsTileOnMap(target->tile)) {
                // The firing height adds 12 per floor level and 2 per posture step to the ground;
                // a rise above 4 toward the target makes the line steep.
                const int height = ElementGroundHeight(s.tile, ElementOrCentre(s.element)) +
                                   (FloorLevel(s.tile, s.element) * 6 + s.posture) * 2;
                int rise = 0;
                GetSlopeModifier(height, target->tile, target->postureClass, target->element, distance, &rise);
                loftedLine = rise > 4 ? 1 : 0;
            }
        }
        return loftedLine == 1;
    };
    int direct = 0, loftedBest = 0;
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        if (slotFilter != 255 && slotFilter != slot) continue;
        const WeaponInstance* w = SlotWeapon(s, slot);
        const WeaponTypeRecord* type = TypeOf(w);
        if (type == nullptr || (w->state & kWeaponDestroyed)) continue;
        for (int k = 0; k < kKinds; ++k) {
            if (k == kSmokeKind || (kindFilter != -1 && kindFilter != k)) continue;
            // A kind the weapon does not fire rates 0 at every range.
            if (!WeaponHasKind(*type, k)) continue;
            bool counts;
            // A mounted weapon draws on its vehicle's rounds through SlotStock, a carried one on
            // the soldier's own stock. A carried weapon in slot 4 counts with no stock at all.
            if (IsMounted(*w)) counts = SlotStock(s, slot, k) > 0 || WeaponHoldsKind(*w, k);
            else counts = s.stock[slot][k] > 0 || WeaponHoldsKind(*w, k) || slot == 4;
            if (!counts) continue;
            const int value = GetWeaponTargetRating(w->weaponType, k, targetKind, distance);
            // Ammo class 1 is always lofted; other kinds become lofted on a steep line. The slope
            // is asked for only when the rating beats direct, which loses nothing: on a steep line
            // every positive rating goes to loftedBest and direct stays 0, so a direct above 0
            // already shows that the line is not steep.
            if (type->ammoClass[k] == 1 || (value > direct && lofted())) loftedBest = std::max(loftedBest, value);
            else direct = std::max(direct, value);
        }
    }
    if (outLofted != nullptr) *outLofted = loftedBest;
    return direct;
}

// Decides which column of the weapon ratings applies. Foot teams are soft, and an attacker of
// class 5 treats every vehicle team as armour. For the others it depends on the vehicle's class
// and armour, and then on the attacker's own gun.
int GetTargetKind(const BattleTeam& attacker, const BattleTeam* target) {
    if (target == nullptr) return kTargetNone;
    if (!IsVehicleTeam(*target)) return kTargetSoft;
    if (attacker.teamClass == 5) return kTargetArmour;
    const BattleVehicle* v = TeamVehicle(*target);
    const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
    if (type == nullptr) return kTargetSoft;
    // Clamped at both ends, so a type with no mounts reads entry 0 and one with too large a count
    // stays inside the array.
    const int lastMount = std::max(0, std::min<int>(type->mountCount, kMounts) - 1);
    if (type->vehicleClass != 4 && type->vehicleClass != 5 && type->mount[lastMount].topArmour[1] != 0) return kTargetArmour;
    if (IsVehicleTeam(attacker)) {
        const BattleVehicle* own = TeamVehicle(attacker);
        // A vehicle that fails the test above still counts as armour for a vehicle attacker whose
        // gun value at this distance exceeds its armour.
        if (own != nullptr && GetVehicleArmour(*v, 255, 1) < GetVehicleGunValueAtRange(*own, TeamElementDistance(attacker, *target)))
            return kTargetArmour;
    }
    return kTargetSoft;
}

// With a soldier it rates him alone; with null it takes the best able member, not a sum. Direct
// and lofted fire are kept apart to the end, because each meets different armour, and the higher
// one is returned. With net set the armour is taken off; outRatio, when given, gets the strength
// ratio.
int GetTeamAttackValue(const BattleTeam& attacker, const BattleSoldier* soldier, const BattleTeam& target, int distance,
                       bool net, int slotFilter, bool towardAttacker, int* outRatio, int kindFilter) {
    const int kind = GetTargetKind(attacker, &target);
    int armourToward = 0, armourAbove = 0;
    if (kind == kTargetArmour && net) {
        if (const BattleVehicle* v = TeamVehicle(target)) {
            int d = 255;
            if (towardAttacker) {
                // The direction runs from the target to the attacker, which picks the side the
                // shot would strike. A result above 7 is no compass direction and falls back to
                // 255, the value also used when towardAttacker is false.
                d = DirectionBetween(target.tile, target.element, attacker.tile, attacker.element);
                if (d > 7) d = 255;
            }
            armourToward = GetVehicleArmour(*v, d, 1);
            armourAbove = GetVehicleArmour(*v, 8, 1);
        }
    }
    int direct = 0, lofted = 0;
    if (soldier != nullptr) {
        direct = GetSoldierAttackValue(*soldier, distance, &target, kind, slotFilter, kindFilter, &lofted);
    } else {
        for (int k = 0; k < kMemberSlots; ++k) {
            const BattleSoldier* s = MemberAt(attacker, k);
            if (s == nullptr || !IsSoldierAble(*s)) continue;
            int l = 0;
            direct = std::max(direct, GetSoldierAttackValue(*s, distance, &target, kind, slotFilter, kindFilter, &l));
            lofted = std::max(lofted, l);
        }
    }
    int ratio = 0;
    if (outRatio != nullptr) {
        // The ratios are taken here, before the net step below overwrites direct and lofted with
        // what is left after armour.
        const int rd = StrengthRatioModifier(Sat16(direct), Sat16(armourToward));
        const int rl = StrengthRatioModifier(Sat16(lofted), Sat16(armourAbove));
        ratio = rl > rd ? rl : rd;
    }
    if (net) {
        // A rating gets through while it is more than ten elevenths of the armour: 100 against 105
        // leaves (1100 - 1050) / 10 = 5, and 100 against 115 leaves 0. Under order kind 14 the
        // second case still gives 1, as 115 is below twice the rating. For a soft target the
        // armour is 0, so 100 becomes 110.
        if (10L * armourToward < 11L * direct) direct = std::max(1, (11 * direct - 10 * armourToward) / 10);
        else direct = (attacker.currentOrder.kind == 14 && armourToward < 2 * direct) ? 1 : 0;
        if (10L * armourAbove < 11L * lofted) lofted = std::max(1, (11 * lofted - 10 * armourAbove) / 10);
        else lofted = 0;
    }
    int result = direct;
    if (lofted > direct) {
        result = lofted;
        // Against armour, a win by lofted fire halves the ratio, even if that ratio came from the
        // direct rating.
        if (kind == kTargetArmour) ratio /= 2;
    }
    if (outRatio != nullptr) *outRatio = ratio;
    // A team already assaulting this target never rates it as hopeless, so callers that drop
    // targets at 0 or below keep it.
    if (result < 1 && IsTeamAssaultingTarget(attacker, soldier, &target, distance)) result = 1;
    return result;
}

// Estimates the effect, 0 to 512, of the team firing from one tile into another. Distance, and for
// soft targets the direction, come from the tiles passed in, so places the teams do not occupy can
// be compared. Either tile off the map gives 0.
int GetTeamFirepowerAgainst(const BattleTeam& team, int fromTile, const BattleTeam& target, int toTile) {
    if (!IsTileOnMap(fromTile) || !IsTileOnMap(toTile)) return 0;
    const int kind = GetTargetKind(team, &target);
    const int e = GetElementDistance(fromTile, 5, toTile, 5, false);
    long result = 0;
    if (kind == kTargetSoft) {
        int dir = DirectionBetween(toTile, 5, fromTile, 5);
        if (dir > 9) dir = 9;
        long f = 0;
        for (int k = 0; k < kMemberSlots; ++k) {
            const BattleSoldier* s = MemberAt(team, k);
            if (s != nullptr && IsSoldierAble(*s)) f += GetSoldierBestFirepower(*s, e, 0);
        }
        const int g = GetTeamAttackValue(team, nullptr, target, e, false, 255, false, nullptr, -1);
        // Protection B decides how much of A counts. With f = 100 and a = 256, a rating g below b
        // gives 256 * 200 / 512 = 100; from b to b + 10 only half of A counts, giving 150; above
        // that A is ignored, giving 200. Any firepower at all gives at least 1.
        const int a = target.protectionA[dir], b = target.protectionB[dir];
        if (g < b) result = (512 - a) * f * 2 / 512;
        else if (b < g - 10) result = f * 2;
        else result = (512 - a / 2) * f * 2 / 512;
        if (f > 0 && result < 1) result = 1;
    } else if (kind == kTargetArmour) {
        int ratio = 0;
        // Called for the ratio alone; the returned value is not used. A positive ratio that
        // converts to 0 is raised to 1, so a slight chance differs from none.
        GetTeamAttackValue(team, nullptr, target, e, true, 255, true, &ratio, -1);
        result = Trait128ToValue(Sat16(ratio));
        if (ratio > 0 && result == 0) result = 1;
    } else {
        for (int k = 0; k < kMemberSlots; ++k) {
            const BattleSoldier* s = MemberAt(team, k);
            if (s != nullptr && IsSoldierAble(*s)) result += GetSoldierBestFirepower(*s, e, 2);
        }
    }
    return static_cast<int>(std::clamp<long>(result, 0, 512));
}

// Picks an enemy close to the soldier, with vehicle teams taking precedence over foot teams. Foot
// members must be nearer than 30, the starting value of best. With no soldier or no match it
// returns null and outDistance is 30.
BattleTeam* FindNearestEngageableEnemy(const BattleTeam& team, const BattleSoldier* soldier, int* outDistance) {
    int best = 30;
    if (outDistance != nullptr) *outDistance = best;
    if (soldier == nullptr) return nullptr;
    const int enemySide = OpposingSide(team.side);
    BattleTeam* pick = nullptr;
    bool pickIsVehicle = false;
    const int n = TeamsInUse(enemySide);
    for (int i = 0; i < n; ++i) {
        ContactEntry c;
        if (!SimServices().GetContact(team.side, team.id, i, &c) || !c.seen || c.distance >= 40) continue;
        BattleTeam& enemy = TeamAt(enemySide, i);
        if (!IsTeamActive(enemy)) continue;
        // The danger must run both ways: this soldier can affect the enemy, and some member of the
        // enemy can affect this team. Enemies that fail either test are passed over.
        if (GetTeamAttackValue(team, soldier, enemy, c.distance, true, 255, true, nullptr, -1) <= 0) continue;
        if (GetTeamAttackValue(enemy, nullptr, team, c.distance, true, 255, true, nullptr, -1) <= 0) continue;
        if (IsVehicleTeam(enemy)) {
            // An unplaced vehicle gets INT_MAX, so any placed vehicle team found later replaces
            // it.
            const int d = IsTileOnMap(enemy.tile) && IsTileOnMap(soldier->tile)
                              ? GetElementDistance(enemy.tile, ElementOrCentre(enemy.element), soldier->tile,
                                                   ElementOrCentre(soldier->element), false)
                              : INT_MAX;
            // The first vehicle team replaces a foot pick whatever its
            // distance, and the best distance becomes its own, so a later and
            // nearer vehicle team still wins.
            if (d < best || !pickIsVehicle) {
                pick = &enemy;
                pickIsVehicle = true;
                best = d;
            }
        } else if (!pickIsVehicle) {
            // A foot team is measured by its nearest able member, not by the team's own position.
            // Once a vehicle team is picked, foot teams are no longer considered.
            for (int k = 0; k < kMemberSlots; ++k) {
                const BattleSoldier* m = MemberAt(enemy, k);
                if (m == nullptr || !IsSoldierAble(*m) || !IsTileOnMap(m->tile) || !IsTileOnMap(soldier->tile)) continue;
                const int d = GetElementDistance(m->tile, ElementOrCentre(m->element), soldier->tile,
                                                 ElementOrCentre(soldier->element), false);
                if (d < best) {
                    best = d;
                    pick = &enemy;
                }
            }
        }
    }
    if (outDistance != nullptr) *outDistance = best;
    return pick;
}

// Returns the weapon with the longest reach (band 3) for the kind among the able members' carried
// slots; class -1 admits any class. On equal reach the first found stays, so member and slot order
// break ties. The kind is checked first because it indexes the stock and band arrays.
WeaponInstance* FindTeamWeapon(const BattleTeam& team, int weaponClass, int kind) {
    if (kind < 0 || kind >= kKinds) return nullptr;
    WeaponInstance* best = nullptr;
    int bestReach = INT_MIN;
    const bool joiner = UnitsAreJoiner();
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || !IsSoldierAble(*s)) continue;
        for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) {
            WeaponInstance* w = SlotWeapon(*s, slot);
            const WeaponTypeRecord* type = TypeOf(w);
            if (type == nullptr || (weaponClass != -1 && type->weaponClass != weaponClass)) continue;
            bool qualifies = s->stock[slot][kind] >= 1 || WeaponHoldsKind(*w, kind) ||
                             (IsMounted(*w) && SlotStock(*s, slot, kind) >= 1);
            // On the joiner, stockFlag vouches for the weapon in the selected slot even when the
            // stock shown there is empty.
            if (joiner && s->stockFlag && s->weaponState.selectedSlot == slot) qualifies = true;
            if (!qualifies) continue;
            const int reach = type->bandLimit[3][kind];
            if (reach > bestReach) {
                bestReach = reach;
                best = w;
            }
        }
    }
    return best;
}

// Maps a request number to a weapon class and ammunition kind, then reads the range from the
// weapon found. kind must match the one used in the search, since it picks the column of
// bandLimit. Returns false for an unknown request or when no weapon fits, leaving outRange
// untouched.
bool GetTeamWeaponRange(const BattleTeam& team, int request, int* outRange, int orderKind) {
    WeaponInstance* w = nullptr;
    int kind = 0;
    switch (request) {
        case 0:
            // The classes are tried in this order and the first with a weapon wins, even if a
            // later class would reach farther.
            for (int c : {WEAP_TYPE_RIFLE, WEAP_TYPE_SEMIAUTO, WEAP_TYPE_SUBMG})
                if (w == nullptr) w = FindTeamWeapon(team, c, 0);
            break;
        case 1: w = FindTeamWeapon(team, WEAP_TYPE_MG, 0); break;
        case 2: w = FindTeamWeapon(team, WEAP_TYPE_MORTAR, 1); kind = 1; break;
        case 3: w = FindTeamWeapon(team, WEAP_TYPE_FLAME_THROWER, 4); kind = 4; break;
        case 4:
            // Guns are tried with kind 0, then 2, then 4. A kind 4 gun with flag 0x40 is refused,
            // and the search moves on to an anti-tank weapon, which overwrites w.
            if ((w = FindTeamWeapon(team, WEAP_TYPE_GUN, 0)) != nullptr) {
                kind = 0;
            } else if ((w = FindTeamWeapon(team, WEAP_TYPE_GUN, 2)) != nullptr) {
                kind = 2;
            } else if ((w = FindTeamWeapon(team, WEAP_TYPE_GUN, 4)) != nullptr &&
                       !(WeaponTypeAt(w->weaponType).flagByte & 0x40)) {
                kind = 4;
            } else {
                w = FindTeamWeapon(team, WEAP_TYPE_ANTI_TANK, 2);
                kind = 2;
            }
            break;
        case 5: w = FindTeamWeapon(team, WEAP_TYPE_GUN, 1); kind = 1; break;
        case 6: w = FindTeamWeapon(team, -1, 3); kind = 3; break;
        case 7: w = FindTeamWeapon(team, WEAP_TYPE_MORTAR, 3); kind = 3; break;
        case 8: w = FindTeamWeapon(team, WEAP_TYPE_GRENADE, 1); kind = 1; break;
        default: return false;
    }
    if (w == nullptr) return false;
    const WeaponTypeRecord& type = WeaponTypeAt(w->weaponType);
    // Kinds 1 and 3 may use the outermost band; the others stop one band earlier.
    int range = (kind == 1 || kind == 3) ? type.bandLimit[3][kind] : type.bandLimit[2][kind];
    // Under these orders some weapons get range 0 while the call still returns true, so callers
    // must tell "has the weapon, no range" from "has none". Request 1 keeps its range under order
    // 9 only. The last case can apply only to request 4, as requests 0 and 1 were settled above.
    if (orderKind == 9 || orderKind == 11 || orderKind == 12 || orderKind == 13 || orderKind == 19) {
        if (request == 0 || request == 2) range = 0;
        else if (request == 1) range = orderKind == 9 ? range : 0;
        else if (request == 5 && (orderKind == 12 || orderKind == 13)) range = 0;
        else if (orderKind == 13 && kind == 0) range = type.bandLimit[1][0];
    }
    if (outRange != nullptr) *outRange = range;
    return true;
}

bool CanTeamFireSmoke(const BattleTeam& team, int targetTile) {
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(team, k);
        if (s != nullptr && IsSoldierAble(*s) && CanSoldierFireSmoke(*s, -1, targetTile)) return true;
    }
    return false;
}

// The joiner reads the stored canFireCopy and does not work the answer out from its soldiers.
// Elsewhere one able member with a usable weapon is enough; vehicle-only teams are asked about
// slot 0.
bool CanTeamFire(const BattleTeam& team) {
    if (UnitsAreJoiner()) return team.canFireCopy != 0;
    const int slot = IsVehicleOnlyTeam(team) ? 0 : -1;
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(team, k);
        if (s != nullptr && IsSoldierAble(*s) && SoldierHasUsableWeapon(*s, slot)) return true;
    }
    return false;
}

bool IsTeamFiring(const BattleTeam& team) {
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || !IsSoldierAble(*s)) continue;
        const WeaponState& ws = s->weaponState;
        // One soldier must have both a target and an aim or fire action; a target left over from
        // earlier is not enough.
        const bool hasTarget = ws.targetTeam != -1 || ws.targetTile != -1;
        const int action = s->slots[kWeaponActionSlot].code;
        if (hasTarget && (action == SOL_ACT_AIM || action == SOL_ACT_FIRE))
            return true;
    }
    return false;
}

// The value ChooseMovementMode returns for the way from b to a serves as the distance limit.
bool IsTeamInViewRange(const BattleTeam& a, const BattleTeam& b) {
    const int spread = AIServices().ChooseMovementMode(a, b.tile, b.element, a.tile, a.element, false);
    return TeamElementDistance(a, b) <= spread;
}

// True within 30 when the team's AI order of kind 16 names this very target. Id and side are both
// compared, because teams are looked up by side. For a given soldier the order is not enough: he
// must also be in close engagement with his own target near.
bool IsTeamAssaultingTarget(const BattleTeam& team, const BattleSoldier* soldier, const BattleTeam* target, int distance) {
    if (distance > 30 || target == nullptr) return false;
    if (team.aiOrder.kind != 16 || team.aiOrder.targetTeam != target->id || team.aiOrder.targetSide != target->side)
        return false;
    if (soldier != nullptr)
        return soldier->closeEngagement != 0 && soldier->weaponState.targetDistance < kAssaultTargetDistance;
    return true;
}

// Records on both teams what a shot reveals, then reports the contact. The direction is checked
// before it indexes the protection array; an invalid one skips the surprise and exposure flags but
// not the report.
void SetTeamUnderFireFlags(BattleTeam& shooter, const BattleSoldier* shooterSoldier, BattleTeam& target, int direction) {
    if (IsVehicleOnlyTeam(shooter)) {
        target.flags |= kTeamFiredOnByVehicle;
        target.flags &= ~kTeamFiredOnByVehicleClear;
    } else if (TeamHasVehicle(shooter)) {
        target.flags |= kTeamFiredOnByGun;
    }
    const bool validDir = direction >= 0 && direction < kDirections;
    const int protection = validDir ? target.protectionA[direction] : 0;
    // Surprise needs an unalerted target with protection below 256 on that side and a contact
    // nearer than 80. Both teams are marked, each with its own flag.
    if (target.alert == 0 && validDir && protection < 256) {
        ContactEntry c;
        if (SimServices().GetContact(target.side, target.id, shooter.id, &c) && c.distance < 80) {
            target.flags |= kTeamSurprised;
            shooter.flags |= kTeamSurprisedTarget;
        }
    }
    // The limit of 100 must match the one in UpdateTeamAggregates; otherwise the flag could be
    // dropped at the next update while the team is still as open.
    if (validDir && protection < 100) target.flags |= kTeamExposed;
    // False only when the team has a gunner and a different, known soldier fired.
    const bool flag = shooter.gunner == -1 || shooterSoldier == nullptr || shooterSoldier->id == shooter.gunner;
    AIServices().ReportTeamContact(shooter, &target, target.tile, flag);
}

// Tells whether the team looks down on, or level across, the ground in at least one direction of
// inSightDirections. A vehicle team must clear three steps in a row from its own position; for
// other teams one able member clearing one step is enough.
bool GetTeamHeightAdvantage(const BattleTeam& team) {
    if (!IsTileOnMap(team.tile)) return false;
    int h = GroundHeight(team.tile, team.element) + (FloorLevel(team.tile, team.element) * 6 + team.postureClass) * 2;
    if (TeamHasVehicle(team)) {
        const BattleVehicle* v = TeamVehicle(team);
        if (v != nullptr && VehicleSize(*v) < 2) h -= 2;
    }
    const int mask = team.inSightDirections;
    if (IsVehicleTeam(team)) {
        for (int d = 0; d < 8; ++d) {
            if (!((mask >> d) & 1)) continue;
            int tile = team.tile, element = ElementOrCentre(team.element);
            bool overlooks = true;
            for (int step = 0; step < 3 && overlooks; ++step) {
                // The step moves tile and element in place, so each round continues from the last.
                // A step that does not return 1 rules the direction out.
                if (StepInDirection(d, &tile, &element, 1) != 1) {
                    overlooks = false;
                    break;
                }
                const int g = GroundHeight(tile, element);
                // Ground at the same height blocks the view only if its second protection is 256
                // or more. The mask keeps the posture index within 0..3.
                if (g > h) overlooks = false;
                else if (g == h && TileElementType(tile, element).secondProtection[team.postureClass & 3] >= 256)
                    overlooks = false;
            }
            if (overlooks) return true;
        }
        return false;
    }
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || !IsSoldierAble(*s) || !IsTileOnMap(s->tile)) continue;
        const int e = ElementOrCentre(s->element);
        const MapElementType& own = TileElementType(s->tile, e);
        const int posture = (own.flags & (1u << 4)) ? 0 : s->posture;
        const int hm = GroundHeight(s->tile, e) + (own.floorLevel * 6 + posture) * 2;
        const int ground = GroundHeight(s->tile, e);
        // Members in buildings, and those whose height is not above the ground they stand on,
        // cannot give the team the advantage.
        if (HasFlag(own, kElemFlagBuilding) || ground >= hm) continue;
        if (ground == hm - 1 && own.firstProtection[s->posture & 3] > 127) continue;
        for (int d = 0; d < 8; ++d) {
            if (!((mask >> d) & 1)) continue;
            int tile = s->tile, element = e;
            if (StepInDirection(d, &tile, &element, 1) != 1) continue;
            const int g = GroundHeight(tile, element);
            if (g <= hm) return true;
            // Ground one unit higher still counts as overlooked when its first protection is below
            // 128.
            if (g == hm + 1 && TileElementType(tile, element).firstProtection[s->posture & 3] < 128) return true;
        }
    }
    return false;
}
