/*
 * Decides which soldier does which job, on foot and in vehicles, and keeps weapons, role ids and
 * job codes in step with that. For teams on foot, the best ranked soldiers near the holder of the
 * main weapon take the four roles, the weapon moves to the first of them, and the gunner's
 * ammunition weight can be spread over the crew. For vehicles, members are seated first, then the
 * guns are released and handed out by seat, and the same four role fields are rebuilt from the
 * seats. Crew duty is worked out from the seats on request and stores nothing.
 */
#include "battle/units/TeamRoles.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"

// Indexed by seat number, so seat 1 gives job code 10. The entries must stay in the order of the
// seat constants.
const int kSeatJobs[kSeats] = {2, 10, 4, 6, 11, 5, 7};

namespace {
// Soldiers of a kind other than 0 and 2 hold on to their job code when roles are cleared or given;
// their id can still be entered in a role.
bool RoleKeepsJob(const BattleSoldier& s) { return !(s.kind == 0 || s.kind == 2); }

// A null soldier empties the role, so a short candidate list clears the roles it cannot fill.
void SetRole(BattleTeam& team, int16_t BattleTeam::*role, BattleSoldier* s, int job) {
    team.*role = s != nullptr ? s->id : -1;
    if (s != nullptr && !RoleKeepsJob(*s)) s->data.roleCode = job;
}

// INT_MAX for an off-map soldier makes a distance limit reject the pair without a separate check.
int Distance(const BattleSoldier& a, const BattleSoldier& b) {
    if (!IsTileOnMap(a.tile) || !IsTileOnMap(b.tile)) return INT_MAX;
    return GetElementDistance(a.tile, ElementOrCentre(a.element), b.tile, ElementOrCentre(b.element), false);
}

// Crewmen count double: a crewman with experience 40 ranks at 80, ahead of another soldier with
// 70.
int RankKey(const BattleSoldier& s) { return s.kind == kKindCrewman ? s.data.experience * 2 : s.data.experience; }

// The soldier types change hands together with the weapons, and both weapon actions restart
// because they belonged to the weapons just given away.
void SwapWeaponsAndTypes(BattleSoldier& a, BattleSoldier& b) {
    for (int slot = 0; slot < 3; ++slot) {
        // Both ids are saved and both weapons dropped before either is picked up, so each slot is
        // empty when its new weapon arrives.
        const int wa = a.weapons[slot], wb = b.weapons[slot];
        if (wa != -1) DropSoldierWeapon(a, wa, slot, 1);
        if (wb != -1) DropSoldierWeapon(b, wb, slot, 1);
        if (wb != -1) PickUpWeapon(a, wb, slot);
        if (wa != -1) PickUpWeapon(b, wa, slot);
    }
    std::swap(a.data.soldierType, b.data.soldierType);
    AIServices().StartRestAction(a, kWeaponActionSlot);
    AIServices().StartRestAction(b, kWeaponActionSlot);
}
}  // namespace

// Rebuilds the four roles from scratch. The excluded id is kept out of the candidates; -1 excludes
// nobody. Weapons may change owner here, so callers must not rely on what a member carried before
// the call.
void ReassignTeamRoles(BattleTeam& team, int excluded) {
    for (int16_t BattleTeam::*role : {&BattleTeam::gunner, &BattleTeam::loader, &BattleTeam::thirdRole, &BattleTeam::fourthRole}) {
        BattleSoldier* holder = FindSoldier(team.side, team.*role);
        if (holder != nullptr && !RoleKeepsJob(*holder)) holder->data.roleCode = 0;
        team.*role = -1;
    }
    BattleSoldier* weaponHolder = nullptr;
    // The excluded soldier can still be the holder found here, and then the exchange below takes
    // the weapon away from him. If nobody has a weapon in slot 0, the roles stay cleared.
    for (int k = 0; k < kMemberSlots && weaponHolder == nullptr; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s != nullptr && s->weapons[0] != -1) weaponHolder = s;
    }
    if (weaponHolder == nullptr) return;
    std::vector<BattleSoldier*> list;
    // Teams of one or two accept soldiers of any kind, since they may have no crewman to offer.
    const bool anyKind = team.memberCount <= 2;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || s->id == excluded) continue;
        if (!anyKind && s->kind != kKindCrewman) continue;
        if (s->health >= kHealthIncapacitated || s->moraleState <= 3 || s->suppression == 5) continue;
        // With the holder off the map every distance is INT_MAX, so the list stays empty, no
        // weapon moves and all roles end at -1.
        if (Distance(*s, *weaponHolder) > 20 || s->data.experience == 0) continue;
        if (list.size() >= kMemberSlots) break;
        // Before the first listed soldier whose key is lower than the candidate's.
        auto at = std::find_if(list.begin(), list.end(), [&](const BattleSoldier* l) { return RankKey(*l) < RankKey(*s); });
        // Equal keys keep member slot order: keys 60, 40 and 60 in slots 0, 1 and 2 are listed as
        // slots 0, 2, 1. The current holder gets no preference in a tie, so the weapon can move to
        // an equally ranked soldier in an earlier slot.
        list.insert(at, s);
    }
    BattleSoldier* exchanged = nullptr;
    if (!list.empty() && list[0] != weaponHolder) {
        SwapWeaponsAndTypes(*list[0], *weaponHolder);
        exchanged = list[0];
    }
    SetRole(team, &BattleTeam::gunner, list.size() > 0 ? list[0] : nullptr, kJobGunner);
    SetRole(team, &BattleTeam::loader, list.size() > 1 ? list[1] : nullptr, kJobLoader);
    SetRole(team, &BattleTeam::thirdRole, list.size() > 2 ? list[2] : nullptr, kJobThirdRole);
    SetRole(team, &BattleTeam::fourthRole, list.size() > 3 ? list[3] : nullptr, kJobFourthRole);
    // With fewer than three candidates the leader fills the third role, without a change of job
    // code; he may be the gunner or loader as well.
    if (team.thirdRole == -1 && team.gunner != -1) team.thirdRole = team.leader;
    Events().NetSyncTeam(team);
    if (exchanged != nullptr) {
        Events().NetSyncSoldier(*exchanged);
        Events().NetSyncSoldier(*weaponHolder);
    }
}

// Resets able members to their base load, then moves the weight of the gunner's slot 0 rounds to
// the other crewmen. The reset makes repeated calls give the same result instead of adding up.
// Mounted weapons and teams without a gunner stop after the reset.
void ShareCrewWeaponLoad(BattleTeam& team) {
    if (team.carried) return;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s != nullptr && IsSoldierAble(*s)) s->load[0] = s->load[1] = s->baseLoad;
    }
    BattleSoldier* gunner = FindSoldier(team.side, team.gunner);
    if (gunner == nullptr) return;
    const WeaponInstance* w = SlotWeapon(*gunner, 0);
    if (w == nullptr || IsMounted(*w) || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return;
    long weight = 0;
    // Rounds of all ammunition kinds count: 40 rounds at a weight of 25 make 1000. Three bearers
    // then take 333 each, the remainder being lost in the whole-number division, while the gunner
    // loses the full 1000.
    for (int k = 0; k < kKinds; ++k) weight += static_cast<long>(gunner->stock[0][k]) * WeaponTypeAt(w->weaponType).weightPerRound;
    std::vector<BattleSoldier*> bearers;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s != nullptr && s != gunner && s->kind == kKindCrewman) bearers.push_back(s);
    }
    // Must come before the subtraction; otherwise a gunner without bearers would shed weight that
    // nobody carries.
    if (bearers.empty()) return;
    gunner->load[0] = gunner->load[1] = static_cast<int16_t>(gunner->baseLoad - weight);
    for (BattleSoldier* b : bearers)
        b->load[0] = b->load[1] = static_cast<int16_t>(b->baseLoad + weight / static_cast<long>(bearers.size()));
}

// The side is compared too, because soldier ids are looked up per side and the same number can
// exist on both.
int FindCrewSeat(const BattleSoldier& s, const BattleVehicle& v) {
    for (int seat = 0; seat < kSeats; ++seat)
        if (v.seats[seat] == s.id && v.side == s.side) return seat;
    return kNoSeat;
}

// Empties all seats and fills them again in the order commander, driver, gunner, then the rest,
// and finally hands out the guns. Members with a home team are passed over with their job
// unchanged, while unfit ones get job code -1. The walk ends at the first empty member slot.
void AssignVehicleCrew(BattleTeam& team) {
    BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return;
    for (int16_t& seat : v->seats) seat = -1;
    std::vector<BattleSoldier*> candidates;
    for (int k = 0; k < kRosterFilledSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr) break;
        if (s->homeTeam != -1) continue;
        if (s->data.soldierType == -1 || s->health > kHealthWounded || s->kind == kKindSurrendered || s->kind == kKindGone ||
            s->kind == kKindPrisoner) {
            s->data.roleCode = -1;
            continue;
        }
        candidates.push_back(s);
    }
    auto seatIt = [&](BattleSoldier* s, int seat) {
        v->seats[seat] = s->id;
        s->data.roleCode = kSeatJobs[seat];
    };
    // A lone candidate is not made commander, so he remains available for the driver's seat, or
    // the gunner's seat in a gun team.
    if (candidates.size() > 1) {
        auto commander = candidates.begin();
        // The strict comparison keeps the earliest member among equal ranks. Ranks are compared as
        // signed bytes, so a stored 255 counts as -1 and loses to 0.
        for (auto it = candidates.begin(); it != candidates.end(); ++it)
            if (static_cast<int8_t>((*it)->data.rank) > static_cast<int8_t>((*commander)->data.rank)) commander = it;
        seatIt(*commander, kSeatCommander);
        candidates.erase(commander);
    }
    const bool gunTeam = TeamHasVehicle(team);
    // The commander has already left the list and is added back here. A crew of three thus gets
    // commander, driver and gunner; a gun team of two gets commander and gunner, with no driver.
    const size_t total = candidates.size() + (v->seats[kSeatCommander] != -1 ? 1 : 0);
    if (!gunTeam && !candidates.empty()) {
        seatIt(candidates.front(), kSeatDriver);
        candidates.erase(candidates.begin());
    }
    // Leaves the remaining candidates without a seat and skips the weapon handout.
    if (VehicleTypeLacksMainGun(*v)) return;
    if ((total > 2 || gunTeam) && !candidates.empty()) {
        seatIt(candidates.front(), kSeatGunner);
        candidates.erase(candidates.begin());
    }
    // Each remaining soldier takes the lowest free seat; once all seats are full, the rest stay
    // unseated.
    for (BattleSoldier* s : candidates) {
        for (int seat = 0; seat < kSeats; ++seat) {
            if (v->seats[seat] != -1) continue;
            seatIt(s, seat);
            break;
        }
    }
    AssignVehicleWeapons(team);
}

namespace {
// Tracks which gun places one handout pass has already used. It starts with nothing taken, so one
// object must serve the whole pass or a gun could go to two soldiers.
class GunHandout {
public:
    explicit GunHandout(BattleVehicle& v) : v_(v) {}

    // The place has a gun that is not destroyed and was not handed out.
    bool Free(int mount, int gun) const {
        // The range tests come before the array read, so a mount or gun of -1 simply counts as not
        // free.
        if (mount < 0 || mount >= kMounts || gun < 0 || gun >= kGunPlaces || taken_[mount][gun]) return false;
        const WeaponInstance* w = FindWeaponInstance(v_.mount[mount].weapons[gun]);
        return w != nullptr && !(w->state & kWeaponDestroyed);
    }
    bool Taken(int mount, int gun) const { return taken_[mount][gun]; }
    int WeaponClassAt(int mount, int gun) const {
        const WeaponInstance* w = FindWeaponInstance(v_.mount[mount].weapons[gun]);
        if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return -1;
        return WeaponTypeAt(w->weaponType).weaponClass;
    }
    // Hands the place's gun to the soldier's weapon slot.
    void Give(BattleSoldier& s, int slot, int mount, int gun) {
        // The caller must have seen Free return true for this place, as neither the range nor the
        // weapon is checked again. Soldier slot and weapon holder are written together to keep
        // both directions in agreement.
        taken_[mount][gun] = true;
        const int id = v_.mount[mount].weapons[gun];
        s.weapons[slot] = static_cast<int16_t>(id);
        WeaponInstance& w = WeaponInstanceAt(id);
        w.holder = s.id;
        w.holderSide = s.side;
    }

private:
    BattleVehicle& v_;
    bool taken_[kMounts][kGunPlaces] = {};
};
}  // namespace

// Takes the guns back from the seated crew and hands them out again in numbered steps. The order
// of the steps is the priority: a gun given in one step is no longer free in the next. Seats must
// be filled beforehand and are not changed here, which keeps the saved weapons valid for the
// comparison in step 7.
void AssignVehicleWeapons(BattleTeam& team) {
    BattleVehicle* v = TeamVehicle(team);
    const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
    if (type == nullptr) return;
    const bool two = type->mountCount >= 2;
    auto seated = [&](int seat) { return FindSoldier(team.side, v->seats[seat]); };
    auto usable = [&](int seat) {
        const BattleSoldier* s = seated(seat);
        return s != nullptr && IsSoldierAble(*s) && s->moraleState >= 4 && s->suppression != 5;
    };
    GunHandout guns(*v);
    const bool crewInside = IsVehicleOnlyTeam(team);
    // What each seated soldier held before: only a soldier whose weapons end
    // up different restarts its weapon action (a crewman handed back the gun
    // it was firing keeps firing).
    int16_t before[kSeats][kWeaponSlots];
    for (int seat = 0; seat < kSeats; ++seat) {
        BattleSoldier* s = seated(seat);
        if (s == nullptr) continue;
        std::copy(std::begin(s->weapons), std::end(s->weapons), before[seat]);
        // With the crew inside, two slots are released; otherwise only slot 0, so other weapons
        // stay with the soldier.
        for (int slot = 0; slot < (crewInside ? 2 : 1); ++slot) {
            if (s->weapons[slot] == -1) continue;
            // The holder is cleared only while the weapon still names this soldier, so a weapon
            // that has passed to someone else keeps its new holder.
            if (WeaponInstance* w = FindWeaponInstance(s->weapons[slot]); w != nullptr && w->holder == s->id && w->holderSide == s->side) {
                w->holder = -1;
                w->holderSide = -1;
            }
            s->weapons[slot] = -1;
        }
    }
    team.gunner = team.loader = team.thirdRole = team.fourthRole = -1;

    // 1. The main gun.
    bool commanderUsable = usable(kSeatCommander);
    const int mainMount = type->bestMount, mainGun = type->bestGun;
    // Tries the type's best gun first, then the first gun of mount 1, or of mount 0 on a
    // single-mount vehicle, and last the second gun of mount 1. If mount 1 has lost its first gun,
    // the gunner therefore gets (1, 1). On failure the outputs stay at -1.
    auto mainPlace = [&](int* m, int* g) {
        if (VehicleHasMainGun(*type) && guns.Free(mainMount, mainGun)) {
            *m = mainMount;
            *g = mainGun;
            return true;
        }
        if (two && guns.Free(1, 0)) { *m = 1; *g = 0; return true; }
        if (!two && guns.Free(0, 0)) { *m = 0; *g = 0; return true; }
        if (two && guns.Free(1, 1)) { *m = 1; *g = 1; return true; }
        return false;
    };
    int m = -1, g = -1;
    if (usable(kSeatGunner)) {
        if (mainPlace(&m, &g)) {
            guns.Give(*seated(kSeatGunner), 0, m, g);
            team.gunner = seated(kSeatGunner)->id;
        }
    } else if (commanderUsable) {
        BattleSoldier* c = seated(kSeatCommander);
        if (two && guns.Free(1, 0)) { m = 1; g = 0; }
        else if (guns.Free(0, 0)) { m = 0; g = 0; }
        if (m != -1) {
            guns.Give(*c, 0, m, g);
            team.gunner = c->id;
            // Having taken the main gun, the commander no longer stands in for the loader in step
            // 2.
            commanderUsable = false;
        }
    }
    // 2. The loader's (or commander's) second slot.
    BattleSoldier* second = usable(kSeatLoader) ? seated(kSeatLoader) : commanderUsable ? seated(kSeatCommander) : nullptr;
    if (second != nullptr) {
        // Normally the second gun of mount 1 goes here. If the gunner already had to fall back on
        // it, or there is only one mount, the second gun of mount 0 is tried instead.
        if (!two || guns.Taken(1, 1)) {
            if (guns.Free(0, 1)) guns.Give(*second, 1, 0, 1);
        } else if (guns.Free(1, 1)) {
            guns.Give(*second, 1, 1, 1);
        }
    }
    // 3. The hull gunner.
    if (usable(kSeatHullGunner)) {
        for (int place = 0; place < kGunPlaces; ++place)
            if (guns.Free(0, place)) {
                guns.Give(*seated(kSeatHullGunner), 0, 0, place);
                break;
            }
    }
    // 4. The driver.
    if (usable(kSeatDriver)) {
        BattleSoldier* d = seated(kSeatDriver);
        // The driver gets the first gun of mount 0 only if the hull gunner left it. Otherwise he
        // takes the second one unless it is crew served, or, when the team type has exactly two
        // members, the second gun of mount 1. The type's size counts, not the current strength.
        if (guns.Taken(0, 0) || !guns.Free(0, 0)) {
            if (guns.Free(0, 1) && guns.WeaponClassAt(0, 1) != WEAP_TYPE_CREW_SERVED) {
                guns.Give(*d, 0, 0, 1);
            } else if (two && team.data.teamType >= 0 && team.data.teamType < TeamTypeCount(team.side) &&
                       TeamTypeAt(team.side, team.data.teamType).memberCount == 2 && guns.Free(1, 1)) {
                guns.Give(*d, 0, 1, 1);
            }
        } else {
            guns.Give(*d, 0, 0, 0);
        }
    }
    // 5. The commander's second slot.
    if (BattleSoldier* c = seated(kSeatCommander)) {
        // Picks up the crew-served gun that step 4 refuses to the driver. The next test looks at
        // the slot again, so a commander served here is not given a second gun over it.
        if (two && guns.Free(0, 1) && guns.WeaponClassAt(0, 1) == WEAP_TYPE_CREW_SERVED && c->weapons[1] == -1)
            guns.Give(*c, 1, 0, 1);
        if (two && guns.Free(1, 2) && c->weapons[1] == -1) guns.Give(*c, 1, 1, 2);
    }
    // 6. The driver's second slot.
    if (BattleSoldier* d = seated(kSeatDriver))
        if (guns.Free(0, 2) && d->weapons[1] == -1) guns.Give(*d, 1, 0, 2);
    // 7. Jobs, weapons and the peer.
    for (int seat = 0; seat < kSeats; ++seat) {
        BattleSoldier* s = seated(seat);
        if (s == nullptr) continue;
        if (!RoleKeepsJob(*s)) s->data.roleCode = kSeatJobs[seat];
        UpdateSoldierProtection(*s);
        for (int slot = 0; slot < kWeaponSlots; ++slot)
            if (const WeaponInstance* w = SlotWeapon(*s, slot)) Events().NetSyncWeapon(*w);
        if (!std::equal(std::begin(s->weapons), std::end(s->weapons), before[seat]))
            AIServices().StartRestAction(*s, kWeaponActionSlot);
        Events().NetSyncSoldier(*s);
    }
    // 8. Roles.
    if (team.gunner != -1) {
        // Without a gunner all four roles stay at the -1 set earlier. The ids come straight from
        // the seats, so an empty loader or driver seat gives -1.
        team.loader = v->seats[kSeatLoader];
        if (v->exposed[kSeatCommander] == 1) team.thirdRole = v->seats[kSeatCommander];
        team.fourthRole = v->seats[kSeatDriver];
    }
    Events().NetSyncTeam(team);
}

// Tells whose work a crew member should do now, using the seat numbering for the result, so that
// able crew cover for disabled comrades. A soldier who is not in the vehicle gets kNoSeat through
// the default case.
int GetCrewDuty(const BattleSoldier* s, const BattleVehicle* v) {
    if (s == nullptr || v == nullptr) return -1;
    const int seat = FindCrewSeat(*s, *v);
    auto soldierAt = [&](int st) { return FindSoldier(v->side, v->seats[st]); };
    auto isEmpty = [&](int st) { return soldierAt(st) == nullptr; };
    auto isAble = [&](int st) {
        const BattleSoldier* x = soldierAt(st);
        return x != nullptr && IsSoldierAble(*x);
    };
    // An empty seat is not a disabled one: the rules built on this need a soldier sitting there
    // who cannot act.
    auto seatedDisabled = [&](int st) { return !isEmpty(st) && !isAble(st); };
    const BattleTeam* team = VehicleOwner(*v);
    switch (seat) {
        case kSeatCommander: {
            const int oc = team != nullptr ? team->orderedCommand.kind : 0;
            if ((oc == 10 || oc == 13 || oc == 15) && !isAble(kSeatDriver)) return 1;
            const bool noDriver = isEmpty(kSeatDriver);
            // With an intact gun, an able gunner and a disabled driver still seated, this block
            // returns nothing and the commander drives (1). With the driver's seat empty and the
            // gunner able, he keeps his own duty (0).
            if (HasIntactVehicleGun(*v) || noDriver) {
                if (!isAble(kSeatGunner)) return 2;
                if (noDriver) return 0;
            }
            return isAble(kSeatDriver) ? 0 : 1;
        }
        case kSeatDriver:
            // On a single-mount vehicle with gunner and commander both disabled, an able loader
            // moves up to 2 by his own case below, so the driver fills in at 3. If the loader is
            // disabled too, the driver takes 2 himself.
            if (VehicleMountCount(*v) == 1 && seatedDisabled(kSeatGunner) && seatedDisabled(kSeatCommander)) {
                if (isAble(kSeatLoader)) return 3;
                if (seatedDisabled(kSeatLoader)) return 2;
            }
            return 1;
        case kSeatLoader:
            return seatedDisabled(kSeatGunner) && seatedDisabled(kSeatCommander) ? 2 : 3;
        case kSeatHullGunner:
            return seatedDisabled(kSeatDriver) ? 1 : 4;
        default:
            return seat;
    }
}
