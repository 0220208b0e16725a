/*
 * Condenses a team's members and vehicle into the figures stored on the team, and the teams of a
 * side into one morale baseline. UpdateTeamAggregates sets protection, status, head count and the
 * command values; ComputeTeamFirepower and UpdateTeamMorale then read that head count and
 * commandInForce, so they work from the last aggregate pass. Morale runs in a loop:
 * UpdateTeamMorale pulls teamMorale toward the side's moraleBaseline, and UpdateSideAverageMorale
 * rebuilds that baseline from the teamMorale of the side's teams. Command spreads between teams,
 * since the link step reads the ownCommand and leader of other teams.
 */
#include "battle/units/TeamAggregates.h"

#include <algorithm>
#include <climits>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

// Entry i is the range behind bands[i] in ComputeTeamFirepowerByRange, so the order and the size
// must stay in step with that array.
const int kFirepowerSampleRanges[6] = {20, 30, 60, 120, 240, 480};

namespace {
// Clamps before narrowing, so 40000 is stored as 32767 and does not wrap to a negative value.
int16_t Sat16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

const TeamTypeRecord* TeamTypeOf(const BattleTeam& t) {
    if (t.data.teamType < 0 || t.data.teamType >= TeamTypeCount(t.side)) return nullptr;
    return &TeamTypeAt(t.side, t.data.teamType);
}

// A surrendered soldier counts as long as he is no worse than wounded; others count until
// incapacitated, except prisoners. Soldiers of kind kKindGone still pass, which is what lets
// UpdateTeamAggregates count them and notice that a whole team has gone.
bool CountsInAggregates(const BattleSoldier& s) {
    if (s.data.soldierType == -1) return false;
    if (s.kind == kKindSurrendered) return s.health <= kHealthWounded;
    return s.health < kHealthIncapacitated && s.kind != kKindPrisoner;
}

// A team off the map gives INT_MAX, which puts it outside every command range, so an unplaced team
// neither gives nor receives command.
int TeamGapBetween(const BattleTeam& a, const BattleTeam& b) {
    if (!IsTileOnMap(a.tile) || !IsTileOnMap(b.tile)) return INT_MAX;
    return GetElementDistance(a.tile, ElementOrCentre(a.element), b.tile, ElementOrCentre(b.element), false);
}
}  // namespace

// Makes one pass over the members, then derives protection, status, averages and command from the
// sums. A carried team refreshes its position and keeps its other values, and an unused slot
// (class -1) is left alone. Returns the stored head count.
int UpdateTeamAggregates(BattleTeam& t) {
    if (t.carried) {
        UpdateTeamPosition(t, false);
        return t.memberCount;
    }
    if (t.teamClass == -1) return t.memberCount;
    long sumA[kDirections] = {}, sumB[kDirections] = {};
    long exp = 0, morale = 0, fatigue = 0;
    int counted = 0, riders = 0, gone = 0, posture = 0;
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(t, k);
        if (s == nullptr || !CountsInAggregates(*s)) continue;
        for (int d = 0; d < kDirections; ++d) {
            sumA[d] += s->protectionA[d];
            sumB[d] += s->protectionB[d];
        }
        // A rider belongs to another team: he raises the head count, but his experience, morale,
        // fatigue and posture stay out of this team's values.
        if (s->homeTeam != -1) {
            ++riders;
            continue;
        }
        exp += s->data.experience;
        morale += s->morale;
        fatigue += s->fatigue;
        posture = std::max<int>(posture, s->posture);
        ++counted;
        if (s->kind == kKindGone) ++gone;
    }
    const bool vehicleTeam = IsVehicleTeam(t);
    // A vehicle overrides the posture found among the members: 2 for a vehicle team, 1 for another
    // team that has one. Without a vehicle the highest member posture stands.
    if (vehicleTeam) posture = 2;
    else if (TeamHasVehicle(t)) posture = 1;
    const BattleVehicle* v = TeamVehicle(t);
    bool exposed = false;
    const bool active = IsTeamActive(t);
    for (int d = 0; d < kDirections; ++d) {
        int a = 0, b = 0;
        if (counted + riders > 0) {
            // A vehicle team is protected by its vehicle, whatever its crew's own values are.
            // Other teams take the member sums over the counted members; with nobody counted the
            // values stay 0.
            if (vehicleTeam && v != nullptr) {
                a = v->protectionA[d];
                b = v->protectionB[d];
            } else if (counted > 0) {
                a = static_cast<int>(sumA[d] / counted);
                b = static_cast<int>(sumB[d] / counted);
            }
        }
        // kTeamExposed survives only while some threatened direction among 0..7 still has
        // protection A below 100, the same limit at which SetTeamUnderFireFlags raises it. The
        // test uses the value before the inactive modifier on the next line, which would shift it.
        if ((t.flags & kTeamExposed) && d < 8 && ((t.threatenedDirections >> d) & 1) && a < 100) exposed = true;
        if (!active) a = ModifyTrait(a, 300);
        t.protectionA[d] = Sat16(a);
        t.protectionB[d] = Sat16(b);
    }
    if (!exposed) t.flags &= ~kTeamExposed;
    t.postureClass = static_cast<uint8_t>(posture);
    // Riders alone do not keep a team alive: with no counted member of its own, or with its
    // vehicle knocked out, the team is destroyed and its averages and direction masks are cleared.
    if (counted == 0 || (vehicleTeam && v != nullptr && v->damage >= kDamageKnockedOut)) {
        t.status = kTeamDestroyed;
        t.spotted = 2;
        t.averageExperience = t.averageMorale = t.averageFatigue = 0;
        t.spottedDirections = 0;
        t.threatenedDirections = 0;
    } else if (counted == gone) {
        DissolveTeam(t);
    } else {
        // The order matters: the link starts from ownCommand, so a stale value here would spread
        // into commandInForce.
        UpdateTeamOwnCommandValue(t);
        UpdateTeamCommandLink(t);
        t.averageExperience = static_cast<int16_t>(exp / counted);
        t.averageMorale = static_cast<int16_t>(morale / counted);
        t.averageFatigue = static_cast<int16_t>(fatigue / counted);
        // During setup the other active teams are linked again at once, because a change in this
        // team's leader or place can bring them into or out of its command range.
        if (CurrentBattleUnits().battle.setupPhase) {
            const int n = TeamsInUse(t.side);
            for (int i = 0; i < n; ++i) {
                BattleTeam& other = TeamAt(t.side, i);
                if (&other != &t && IsTeamActive(other)) UpdateTeamCommandLink(other);
            }
        }
    }
    t.memberCount = static_cast<int16_t>(counted + riders - gone);
    return t.memberCount;
}

// Maps a rank to a command value: 5 to 8 for team classes 0, 1, 2 and 40, and 1 to 4 for the rest.
// Rank 4 gives 6 in the first group and 3 in the second, so any leader of the first group
// outweighs every leader of the second.
int GetLeaderRankClass(int teamClass, int rank) {
    if (teamClass == 0 || teamClass == 1 || teamClass == 2 || teamClass == 40) {
        if (rank < 4) return 5;
        if (rank < 6) return 6;
        if (rank < 8) return 7;
        return 8;
    }
    if (rank < 3) return 1;
    if (rank == 3) return 2;
    if (rank == 4) return 3;
    return 4;
}

void UpdateTeamOwnCommandValue(BattleTeam& t) {
    const BattleSoldier* leader = FindSoldier(t.side, t.leader);
    // The rank is read as a signed byte, so a stored 255 becomes -1 and falls in the lowest band.
    // A team without a leader has command 0.
    t.ownCommand = leader == nullptr ? 0 : static_cast<int16_t>(GetLeaderRankClass(t.teamClass, static_cast<int8_t>(leader->data.rank)));
}

// Finds the highest command value that reaches the team: its own, or that of another active team
// whose leader qualifies and is in range. A detached team starts from 0 but can still be led by
// others; class 3 never looks beyond itself. commandingRank stays 255 when no other team's leader
// prevails.
void UpdateTeamCommandLink(BattleTeam& t) {
    t.commandingRank = 255;
    if (!IsTeamActive(t)) {
        t.commandInForce = 0;
        return;
    }
    const int previous = t.commandInForce;
    int value = t.status == kTeamDetached ? 0 : t.ownCommand;
    if (t.teamClass != 3) {
        const bool vehicleOnly = IsVehicleOnlyTeam(t);
        const int n = TeamsInUse(t.side);
        for (int i = 0; i < n; ++i) {
            const BattleTeam& o = TeamAt(t.side, i);
            if (&o == &t || !IsTeamActive(o)) continue;
            const BattleSoldier* leader = FindSoldier(o.side, o.leader);
            if (leader == nullptr) continue;
            // Vehicle-only teams answer to leaders of kind 4 or 5, all others to kind 1 or 4, so
            // kind 4 leads both.
            const bool qualifies = vehicleOnly ? (leader->kind == 4 || leader->kind == 5)
                                               : (leader->kind == 1 || leader->kind == 4);
            // The comparison is strict against a rising value, so of two equal leaders the one
            // with the lower team index is kept.
            if (!qualifies || o.ownCommand <= value) continue;
            if (TeamGapBetween(t, o) > CommandRangeByRank(o.ownCommand)) continue;
            value = o.ownCommand;
            t.commandingRank = leader->data.rank;
        }
    }
    t.commandInForce = static_cast<int16_t>(value);
    // Acts on a change alone, because morale is rebuilt from baseMorale and not from its present
    // value: running this on each call would wipe out the morale changes made in between. A
    // command value of 4 modifies the base by 120.
    if (value != previous && t.teamClass != -1) {
        for (int k = 0; k < kMemberSlots; ++k) {
            BattleSoldier* s = MemberAt(t, k);
            if (s == nullptr || !IsSoldierAble(*s)) continue;
            s->morale = static_cast<int16_t>(ModifyTrait(s->baseMorale, value * 30));
            if (value > t.commandMark) s->moraleEvents &= ~0xFFu;
        }
        // commandMark holds the highest command reached so far. Suppression and the low eight
        // morale event bits are cleared only when it is beaten, so stepping out of a leader's
        // range and back gives no second reset. It is raised after the member loop because that
        // loop compares against it.
        if (value > t.commandMark) {
            SetTeamSuppressionLevel(&t, 0);
            t.commandMark = static_cast<int16_t>(value);
        }
    }
}

// Weighs the ammunition left and scales it by the team type's reference to 0..512. Smoke is left
// out throughout. On foot it also writes each able member's ammoLevel, so the call is more than a
// query.
int ComputeTeamFirepower(BattleTeam& t) {
    long sum = 0;
    const TeamTypeRecord* tt = TeamTypeOf(t);
    if (IsVehicleTeam(t)) {
        const BattleVehicle* v = TeamVehicle(t);
        const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
        if (type != nullptr) {
            const int mounts = VehicleMountCount(*v);
            for (int m = 0; m < mounts; ++m)
                for (int g = 0; g < kGunPlaces; ++g) {
                    const WeaponInstance* w = FindWeaponInstance(v->mount[m].weapons[g]);
                    if (w == nullptr || (w->state & kWeaponDestroyed) || w->weaponType < 0 ||
                        w->weaponType >= WeaponTypeCount())
                        continue;
                    const WeaponTypeRecord& wt = WeaponTypeAt(w->weaponType);
                    const int divisor = std::max<int>(1, wt.roundsPerBurst);
                    const bool main = m == type->bestMount && g == type->bestGun;
                    for (int k = 0; k < kKinds; ++k) {
                        if (k == kSmokeKind) continue;
                        long value = static_cast<long>(v->mount[m].rounds[g][k]) * wt.roundsPerLoad;
                        if (w->loadedKind == k) value += w->roundsLeft + ((w->state & kWeaponChambered) ? 1 : 0);
                        // Turns rounds into bursts. With 4 loads of 5 rounds, 3 rounds left and 1
                        // chambered there are 24 rounds; at 3 per burst that is 8, and the type's
                        // best gun counts them as 400.
                        value /= divisor;
                        sum += main ? value * 50 : value;
                    }
                }
        }
    } else {
        long slotZero = 0;
        for (int i = 0; i < kMemberSlots; ++i) {
            BattleSoldier* s = MemberAt(t, i);
            if (s == nullptr || !IsSoldierAble(*s)) continue;
            long member = 0;
            for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) {
                const WeaponInstance* w = SlotWeapon(*s, slot);
                if (w == nullptr || (w->state & kWeaponDestroyed) || w->weaponType < 0 || w->weaponType >= WeaponTypeCount())
                    continue;
                const WeaponTypeRecord& wt = WeaponTypeAt(w->weaponType);
                const int divisor = std::max<int>(1, wt.roundsPerBurst);
                for (int k = 0; k < kKinds; ++k) {
                    if (k == kSmokeKind) continue;
                    const long stock = SlotStock(*s, slot, k);
                    long value;
                    if (slot == 3) {
                        // Slot 3 counts 3 per item in stock and ignores loads, bursts and anything
                        // held in the weapon.
                        value = stock * 3;
                    } else {
                        value = stock * wt.roundsPerLoad;
                        if (w->loadedKind == k) value += w->roundsLeft + ((w->state & kWeaponChambered) ? 1 : 0);
                        value /= divisor;
                        // Slot 0 dominates the sum: 10 bursts are worth 200 there, 10 in slot 1
                        // and 3 in slot 2.
                        if (slot == 0) value *= 20;
                        if (slot == 2) value /= 3;
                    }
                    if (wt.weaponClass == WEAP_TYPE_MORTAR) value *= 2;
                    member += value;
                    if (slot == 0) slotZero += value;
                }
            }
            int reference = 1;
            if (s->data.soldierType >= 0 && s->data.soldierType < SoldierTypeCount())
                reference = std::max<int>(1, SoldierTypeAt(s->data.soldierType).ammoValue);
            // 512 means the soldier has at least his type's full ammoValue. Without a valid type
            // the reference is 1, so any ammunition at all reads as full.
            s->ammoLevel = static_cast<int16_t>(std::min<long>(512, member * 512 / reference));
            sum += member;
        }
        // Fills the missing places with the average of what the present members hold outside slot
        // 0. With 10 places, 8 present, a sum of 1000 and 600 of it in slot 0, this adds 2 * 400 /
        // 8 = 100. A memberCount of 0 skips the step and avoids the division.
        if (tt != nullptr && t.memberCount > 0) sum += (tt->memberCount - t.memberCount) * (sum - slotZero) / t.memberCount;
    }
    // The cap keeps sum * 512 at or below 7,680,000, well inside 32 bits.
    if (sum < 0 || sum > 15000) sum = 15000;
    const int reference = tt != nullptr ? std::max<int>(1, tt->referenceFirepower) : 1;
    return static_cast<int>(std::min<long>(512, sum * 512 / reference));
}

// Rebuilds the averages, the firepower and teamMorale. The sums take able members, but n also
// counts disabled ones and riders who are away, so losses pull the averages down: four able men at
// 300 and one disabled give 1200 / 5 = 240. This replaces the averages UpdateTeamAggregates stored
// with its own divisor.
void UpdateTeamMorale(BattleTeam& t) {
    if (t.carried) return;
    long exp = 0, morale = 0, fatigue = 0, states = 0;
    int n = 0;
    const BattleSoldier* leader = nullptr;
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(t, k);
        if (s != nullptr && s->kind != kKindGone) ++n;
        if (t.ridersAway[k] != -1) ++n;
        if (s == nullptr || !IsSoldierAble(*s)) continue;
        exp += s->data.experience;
        morale += s->morale;
        fatigue += s->fatigue;
        // State 4 is neutral; each step above or below it later moves the team's morale modifier
        // by 20.
        states += s->moraleState - 4;
        if (s->id == t.leader) leader = s;
    }
    if (n > 0) {
        t.averageExperience = static_cast<int16_t>(exp / n);
        t.averageMorale = static_cast<int16_t>(morale / n);
        t.averageFatigue = static_cast<int16_t>(fatigue / n);
    }
    // The old firepower is kept so that the message goes out on the drop through 128 and is not
    // repeated on every update of a team already below it.
    const int previous = t.firepower;
    t.firepower = static_cast<int16_t>(ComputeTeamFirepower(t));
    if (previous > 128 && t.firepower < 128 && t.currentOrder.kind == 14)
        TeamRadioMessage(t, BattleText{28011, {}}, 4, 23);
    const int baseline = CurrentBattleUnits().sides[t.side & 1].moraleBaseline;
    // The modifiers build on one another, so their order is part of the result. The pull halfway
    // to the baseline comes early (300 against a baseline of 200 gives 250), and penalty, fatigue,
    // command and leader then act on that. Firepower hurts only below 256: 156 is a modifier of
    // -100.
    int m = ModifyTrait(t.averageMorale, t.averageExperience);
    m = m + (baseline - m) / 2;
    m = ModifyTrait(m, -(t.moralePenalty / 2));
    m = ModifyTrait(m, states * 20 - t.averageFatigue / 5);
    m = ModifyTrait(m, t.commandInForce * 30);
    if (leader != nullptr) m = ModifyTrait(m, leader->data.combinedRating / 5);
    if (t.firepower < 256) m = ModifyTrait(m, t.firepower - 256);
    t.teamMorale = static_cast<int16_t>(m);
}

// Scales the type's value by the share of weighted places still filled. Firepower below 51, about
// a tenth of full, quarters the value, and below 102 halves it. With a value of 100, a total of 40
// and 13 lost, the result is 27 * 100 / 40 = 67.
int GetTeamStrength(const BattleTeam& t, bool degraded) {
    if (!IsTeamActive(t) || t.teamClass == 3 || t.firepower == 0) return 0;
    const TeamTypeRecord* tt = TeamTypeOf(t);
    if (tt == nullptr) return 0;
    int d = tt->value;
    if (t.firepower < 51) d /= 4;
    else if (t.firepower < 102) d /= 2;
    const BattleVehicle* v = TeamVehicle(t);
    if (degraded) {
        const bool immobilisedCrew = IsVehicleOnlyTeam(t) && v != nullptr && (v->damage & kDamageImmobilised);
        if (TeamHasVehicle(t) || immobilisedCrew || TeamSuppressionLevel(t) > 1) d /= 4;
    }
    int total = 0, lost = 0;
    const int places = std::min<int>(tt->memberCount, kRosterFilledSlots);
    for (int k = 0; k < places; ++k) {
        const int role = tt->memberRole[k];
        if (role < 0 || role > 5) continue;
        static const int kWeights[6] = {2, 4, 3, 3, 6, 4};
        const int w = kWeights[role];
        total += w;
        const BattleSoldier* s = MemberAt(t, k);
        // An empty place of role 2 costs 1 and not its weight of 3 while the team still has a
        // gunner.
        if (s == nullptr || !IsSoldierAble(*s)) lost += (role == 2 && t.gunner != -1) ? 1 : w;
    }
    // A type that comes with a vehicle adds 20 points. A missing vehicle loses them all; a present
    // one loses 5 when immobilised and 10 or 8 for a destroyed or badly jammed main weapon.
    if (tt->variant[0] != -1) {
        total += 20;
        const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
        if (v == nullptr) {
            lost += 20;
        } else {
            if (v->damage & kDamageImmobilised) lost += 5;
            const WeaponInstance* main = nullptr;
            if (type != nullptr && type->mountCount >= 2) main = FindWeaponInstance(v->mount[1].weapons[0]);
            else main = FindWeaponInstance(v->mount[0].weapons[0]);
            if (main != nullptr) {
                if (main->state & kWeaponDestroyed) lost += 10;
                else if (main->state & kWeaponBadlyJammed) lost += 8;
            }
        }
    }
    if (total <= 0) return 0;
    return (total - lost) * d / total;
}

// Averages teamMorale with double weight for teams of the listed classes that have a vehicle. An
// inactive team adds its weight but no morale, so losses drag the side down. Detached teams and
// classes 4, 12 and 39 are left out.
int UpdateSideAverageMorale(int side) {
    if (side != 0 && side != 1) return 0;
    long sum = 0, weights = 0;
    for (const BattleTeam& t : CurrentBattleUnits().sides[side].teams) {
        if (t.teamClass == -1 || t.status == kTeamDetached || t.teamClass == 4 || t.teamClass == 12 || t.teamClass == 39)
            continue;
        const int c = t.teamClass;
        const bool crewInside = c == 1 || c == 2 || (c >= 22 && c <= 38);
        const int w = crewInside && TeamVehicleIndex(t) != -1 ? 2 : 1;
        weights += w;
        if (IsTeamActive(t)) sum += static_cast<long>(t.teamMorale) * w;
    }
    int average = 0;
    if (weights > 0) {
        average = static_cast<int>(sum / weights);
        if (average <= 1) average = 2;
    }
    // The stored baseline is at least 1, even when no team counts and the returned average is 0,
    // because ApplySideMoraleLoss divides by it.
    CurrentBattleUnits().sides[side].moraleBaseline = static_cast<int16_t>(std::max(1, average));
    return average;
}

// Turns a loss into a share of the baseline, lessened by resistance, and applies it to each team.
// Baseline 256, loss 64 and resistance 128 give 128 * 384 / 512 = 96, so each teamMorale is
// modified by -96. Returns false with nothing changed when the share falls outside 1..511;
// otherwise it ends by rebuilding the baseline.
bool ApplySideMoraleLoss(int side, int resistance, int loss) {
    if (side != 0 && side != 1) return false;
    const int baseline = CurrentBattleUnits().sides[side].moraleBaseline;
    if (loss >= baseline || baseline <= 0) return false;
    const long d = (static_cast<long>(loss) * 512 / baseline) * (512 - resistance) / 512;
    if (d <= 0 || d >= 512) return false;
    const int n = TeamsInUse(side);
    for (int i = 0; i < n; ++i) {
        BattleTeam& t = TeamAt(side, i);
        if (t.data.teamType == -1) continue;
        t.teamMorale = static_cast<int16_t>(ModifyTrait(t.teamMorale, static_cast<int>(-d)));
    }
    UpdateSideAverageMorale(side);
    return true;
}

// Severity 2, 3 and 4 divide the amount by 32, 16 and 8, so 160 at severity 3 is a modifier of
// -10; any other severity leaves morale alone. The same loop settles the leader.
void ShockTeamMorale(BattleTeam& t, int amount, int severity) {
    const int divisor = severity == 2 ? 32 : severity == 3 ? 16 : severity == 4 ? 8 : 0;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(t, k);
        if (s == nullptr) continue;
        if (divisor != 0) s->morale = static_cast<int16_t>(ModifyTrait(s->morale, -(amount / divisor)));
        if (!IsSoldierAble(*s) || !(s->kind == 1 || s->kind == 3 || s->kind == 4 || s->kind == 5)) continue;
        // The leader is looked up again for each candidate, so a later member is compared with one
        // chosen a moment ago and the highest rank wins. Equal rank does not displace him.
        const BattleSoldier* leader = FindSoldier(t.side, t.leader);
        if (leader == nullptr || static_cast<int8_t>(s->data.rank) > static_cast<int8_t>(leader->data.rank))
            t.leader = s->id;
    }
}

int GetTeamFacingProtection(const BattleTeam& t) {
    long sumA = 0, sumB = 0;
    const int f = t.facing;
    for (int d = 0; d < kDirections; ++d) {
        // Threatened directions, the facing and its two neighbours count in full, the rest a
        // quarter; facing 0 takes 7 and 1 as neighbours. Directions from 8 up are never full.
        const bool full = d < 8 && (((t.threatenedDirections >> d) & 1) || d == f || d == (f + 1) % 8 || d == (f + 7) % 8);
        sumA += full ? t.protectionA[d] : t.protectionA[d] / 4;
        sumB += full ? t.protectionB[d] : t.protectionB[d] / 4;
    }
    return CombineRatings512(static_cast<int>(sumB), static_cast<int>(sumA));
}

int SumTeamFirepowerAt(const BattleTeam& t, int range, int targetKind) {
    long sum = 0;
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(t, k);
        if (s != nullptr && IsSoldierAble(*s)) sum += GetSoldierBestFirepower(*s, range, targetKind);
    }
    // The sum is clamped to 16 bits before it is turned into a band.
    return ValueBand0To10(Sat16(sum));
}

void ComputeTeamFirepowerByRange(BattleTeam& t, int targetKind, int16_t bands[6]) {
    for (int i = 0; i < 6; ++i) bands[i] = static_cast<int16_t>(SumTeamFirepowerAt(t, kFirepowerSampleRanges[i], targetKind));
}
