/*
 * Moves soldiers between their own team and a vehicle's team, hitches and unhitches towed guns,
 * and separates a lost vehicle from its crew. BoardTeamOnto asks CanTeamRideWith first, then moves
 * the able riders into the carrier's member slots and notes their origin in homeTeam, ridersAway
 * and carried. DismountTeam reads homeTeam to send them back and then gives each home team a place
 * and an order. DetachLostVehicle unloads riders before it splits the record, so they are not
 * treated as crew. Gun crews pass through DismountVehicleCrew, which works from the seats and not
 * from the member slots.
 */
#include "battle/units/Boarding.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "state/DataLineFields.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {
// Null when the team type lies outside the side's table. Callers then skip the test that compares
// against the type's normal member count.
const TeamTypeRecord* TeamTypeOf(const BattleTeam& t) {
    if (t.data.teamType < 0 || t.data.teamType >= TeamTypeCount(t.side)) return nullptr;
    return &TeamTypeAt(t.side, t.data.teamType);
}

// Scans for the lowest empty slot, -1 when full. memberCount cannot serve as the next index,
// because boarding and dismounting empty slots in the middle of the list.
int FreeMemberSlot(const BattleTeam& t) {
    for (int k = 0; k < kMemberSlots; ++k)
        if (t.data.members[k] == -1) return k;
    return -1;
}

// Steps on copies, so a blocked step leaves the caller's position as it was. SetCrewBesideVehicle
// relies on this and ignores the result.
bool Step(int d, int* tile, int* element) {
    int t = *tile, e = *element;
    if (StepInDirection(d, &t, &e, 1) != 1) return false;
    *tile = t;
    *element = e;
    return true;
}

// Counts the soldier at its present tile and element, so the position must be set first. The bound
// of 16 keeps out element 255, the value of a soldier without a place.
void MarkSoldier(const BattleSoldier& s) {
    if (!InCacheRebuild() && IsTileOnMap(s.tile) && s.element < 16) AddElementOccupant(s.tile, s.element, 1, s.side);
}
// Must run before the soldier's tile changes, since it looks up the old place. The count test
// keeps an element without occupants from being reduced.
void UnmarkSoldier(const BattleSoldier& s) {
    if (!InCacheRebuild() && IsTileOnMap(s.tile) && s.element < 16 && CountElementOccupants(s.tile, s.element, false) > 0)
        RemoveElementOccupant(s.tile, s.element, 1);
}

// Points all four order blocks at the team's present place; call it only once that place is final.
// Order kinds and targets stay as they were.
void SetOrderPositions(BattleTeam& t) {
    for (TeamOrder* o : {&t.currentOrder, &t.aiOrder, &t.orderedCommand, &t.orderedCommandCopy}) {
        o->tile = t.tile;
        o->element = t.element;
    }
}
}  // namespace

bool CanBeTowed(const BattleVehicle& gun) {
    const VehicleTypeRecord* type = VehicleTypeOf(gun);
    return type != nullptr && type->towingValue > 0;
}

bool IsTowedGunType(const BattleVehicle& vehicle) {
    const VehicleTypeRecord* type = VehicleTypeOf(vehicle);
    return type != nullptr && type->vehicleClass == 4 && CanBeTowed(vehicle);
}

// True only for a passenger-carrying type that shows signs of a load: more members than its team
// type has, a hitched gun, or a member with a home team. An empty transport gives false; room for
// a new team is judged by CanTeamRideWith.
bool CanVehicleCarryRiders(const BattleTeam& team) {
    const BattleVehicle* v = TeamVehicle(team);
    const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
    if (type == nullptr || type->passengers <= 0) return false;
    const TeamTypeRecord* tt = TeamTypeOf(team);
    if (tt != nullptr && team.memberCount > tt->memberCount) return true;
    if (v->carriedTeam != -1) return true;
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr) break;
        if (s->homeTeam != -1) return true;
    }
    return false;
}

// A carried team stores no index of its carrier. The answer comes from the first rider in
// ridersAway that can be found, whose team field names the team he sits with now.
BattleTeam* GetCarryingTeam(const BattleTeam& team) {
    if (!team.carried) return nullptr;
    for (int k = 0; k < kRosterFilledSlots; ++k) {
        const BattleSoldier* s = FindSoldier(team.side, team.ridersAway[k]);
        if (s == nullptr) continue;
        return SoldierTeam(*s);
    }
    return nullptr;
}

bool CanTeamRideWith(const BattleTeam& rider, const BattleTeam& carrier) {
    auto inPlay = [](const BattleTeam& t) { return t.status >= 0 && t.status <= 1 && t.data.teamType != -1; };
    if (!inPlay(rider) || !inPlay(carrier) || rider.side != carrier.side || &rider == &carrier) return false;
    const BattleVehicle* cv = TeamVehicle(carrier);
    const VehicleTypeRecord* ct = cv != nullptr ? VehicleTypeOf(*cv) : nullptr;
    // Damage bits are compared by size: gun damage and immobilisation add up to at most 7 and
    // pass, while abandoned (8) or anything higher refuses. The carrier must also stand still.
    if (ct == nullptr || cv->damage >= kDamageAbandoned || cv->speed != 0) return false;
    if (const BattleVehicle* gun = TeamVehicle(rider)) {
        // A carrier that tows a gun already takes no other (riders aboard
        // leave the hitch free).
        if (cv->carriedTeam != -1) return false;
        if (!IsTowedGunType(*gun)) return false;
    }
    int room = ct->passengers;
    // Members above the carrier type's own count are taken as passengers. With 10 places, a type
    // of 2 and 6 members now, 4 places are used and 6 remain, so a team of 7 is refused. An
    // undermanned crew adds no room.
    if (const TeamTypeRecord* tt = TeamTypeOf(carrier)) room -= std::max(0, carrier.memberCount - tt->memberCount);
    return room >= rider.memberCount;
}

// Changes nothing when it returns false. Members who are not able stay in the rider team, and so
// do those left over if the carrier's slots run out.
bool BoardTeamOnto(BattleTeam& rider, BattleTeam& carrier) {
    if (!CanTeamRideWith(rider, carrier) || FreeMemberSlot(carrier) == -1) return false;
    BattleVehicle* cv = TeamVehicle(carrier);
    BattleVehicle* gun = TeamVehicle(rider);
    if (gun != nullptr) {
        cv->carriedTeam = rider.id;
        // Mode 0 gives the gun's able crew no new position and only takes them off the occupancy
        // counts. The loop below therefore skips both steps for a gun team.
        DismountVehicleCrew(*gun, 0, 0);
    }
    for (int k = 0; k < kRosterFilledSlots; ++k) {
        BattleSoldier* s = MemberAt(rider, k);
        if (s == nullptr || !IsSoldierAble(*s)) continue;
        const int slot = FreeMemberSlot(carrier);
        if (slot == -1) break;
        carrier.data.members[slot] = s->id;
        ++carrier.memberCount;
        --rider.memberCount;
        // The emptied slot k is what guarantees the soldier a place on return, and ridersAway
        // keeps his id under the same index.
        rider.data.members[k] = -1;
        rider.ridersAway[k] = s->id;
        s->team = carrier.id;
        s->teamSlot = static_cast<int8_t>(slot);
        s->homeTeam = rider.id;
        if (gun == nullptr) {
            // Unmarking comes first because it reads the tile that the next lines overwrite with
            // the carrier's.
            UnmarkSoldier(*s);
            s->tile = s->stepTargetTile = s->keptStepTile = carrier.tile;
            s->element = s->stepTargetElement = s->keptStepElement = carrier.element;
            s->slots[kBodySlot].targetTile = carrier.tile;
            s->slots[kBodySlot].targetElement = carrier.element;
        }
        s->progressFlag = 0;
        // 9999 is the value both distances have in a fresh record, so nothing measured before
        // boarding carries over.
        s->stepDistance = s->relocationLength = 9999;
    }
    rider.carried = 1;
    UpdateTeamPosition(rider, false);
    if (gun != nullptr) {
        ViewHooks().RebuildLimberedVehicleSprite(rider, true);
        SimServices().MoveHitchedGun(carrier, rider);
        ViewHooks().RefreshVehicleSprite(rider);
        ViewHooks().RefreshVehicleSprite(carrier);
    }
    ViewHooks().RefreshTeamSoldierSprites(carrier);
    Events().NetSyncTeamAndVehicle(rider);
    Events().NetSyncTeamAndVehicle(carrier);
    // The last argument tells the peer the direction of the change: 1 for boarding, 0 from
    // DismountTeam.
    if (UnitsAreHost()) NetHooks().NetSendTeamGraphicsRefresh(carrier.side, rider.id, carrier.id, 1);
    ViewHooks().UpdatePointedUnit();
    return true;
}

// False only when the team has no vehicle. A vehicle without riders still runs through and returns
// true, with its hitch cleared.
bool DismountTeam(BattleTeam& team) {
    BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return false;
    // 1. The exit spot: one element behind the vehicle, else the team's own place.
    int exitTile = team.tile, exitElement = team.element;
    if (IsTileOnMap(v->tile)) {
        int t = v->tile, e = ElementOrCentre(v->element);
        // Adding 4 modulo 8 gives the opposite octant: a team facing 6 unloads toward 2.
        if (Step((team.facing + 4) % 8, &t, &e)) {
            exitTile = t;
            exitElement = e;
        }
    }
    v->carriedTeam = -1;
    // 2. The riders return to their own teams.
    std::vector<BattleTeam*> homes;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || s->homeTeam == -1) continue;
        BattleTeam* home = FindTeam(team.side, s->homeTeam);
        if (home == nullptr) continue;
        const int homeSlot = FreeMemberSlot(*home);
        // The rider's own slot came free when it boarded.
        assert(homeSlot != -1 && "a rider's home team has no free member slot");
        // Where assertions are compiled out, a rider without a free home slot simply stays in the
        // carrier's team.
        if (homeSlot == -1) continue;
        int spotTile = exitTile, spotElement = exitElement;
        // Riders on foot head for the exit spot; a gun's crew heads for the gun team's recorded
        // place, which is only revised in the third step.
        if (TeamVehicle(*home) == nullptr) s->moveState = 3;
        else {
            spotTile = home->tile;
            spotElement = home->element;
        }
        s->facing = team.facing;
        // The soldier's own tile is not written here. The step targets and the fast move below
        // carry him to the spot.
        s->stepTargetTile = s->keptStepTile = static_cast<int16_t>(spotTile);
        s->stepTargetElement = s->keptStepElement = static_cast<uint8_t>(spotElement);
        team.data.members[k] = -1;
        --team.memberCount;
        home->data.members[homeSlot] = s->id;
        ++home->memberCount;
        s->teamSlot = static_cast<int8_t>(homeSlot);
        s->homeTeam = -1;
        s->team = home->id;
        ActionSlot& body = s->slots[kBodySlot];
        body.code = SOL_ACT_MOVE_FAST;
        body.targetTile = static_cast<int16_t>(spotTile);
        body.targetElement = static_cast<uint8_t>(spotElement);
        ++body.changeCount;
        Events().NotifySoldierActionChanged(*s, CurrentBattleUnits().battle.clock, kBodySlot);
        // Several riders usually share a home, so each home is listed once and handled once below.
        if (std::find(homes.begin(), homes.end(), home) == homes.end()) homes.push_back(home);
    }
    // 3. The home teams.
    const BattleUnits& u = CurrentBattleUnits();
    for (BattleTeam* home : homes) {
        // Returning riders fill the lowest free slots. If four boarded from slots 0 to 3 and three
        // return, entries 0 to 2 are cleared and entry 3 remains.
        for (int k = 0; k < kMemberSlots; ++k)
            if (home->ridersAway[k] != -1 && home->data.members[k] != -1) home->ridersAway[k] = -1;
        home->carried = 0;
        home->tile = static_cast<int16_t>(exitTile);
        home->element = static_cast<uint8_t>(exitElement);
        BattleVehicle* gun = TeamVehicle(*home);
        if (gun != nullptr) {
            home->facing = static_cast<uint8_t>(HullOctant(*gun));
            int t = -1, e = -1;
            // The gun's place is tried in order: the tile under its sprite if it can stand there,
            // then a safer tile sought from the carrier's tile, and otherwise the exit spot set
            // above.
            const bool onMap = ViewHooks().VehicleSpriteTile(*gun, &t, &e);
            if (onMap && CanVehicleStandAt(*gun, t, e, HullOctant(*gun), nullptr, nullptr)) {
                home->tile = static_cast<int16_t>(t);
                home->element = static_cast<uint8_t>(e);
            } else {
                const int safer = AIServices().FindSaferTile(*home, team.tile, GetDirectionMask(team.facing, 1), 6);
                if (IsTileOnMap(safer)) {
                    home->tile = static_cast<int16_t>(safer);
                    home->element = 5;
                }
            }
        }
        // Follows the choice of place, since it copies the team's tile into the orders.
        SetOrderPositions(*home);
        if (gun == nullptr) {
            const int safer = AIServices().FindSaferTile(*home, exitTile, home->threatenedDirections, 6);
            // Without a safer tile the team keeps the exit spot and its exact element. Once the
            // battle phase has begun it gets an order to go there; before that it is moved through
            // the view hook.
            const int tile = IsTileOnMap(safer) ? safer : exitTile;
            const int element = tile == exitTile ? exitElement : 5;
            const int moveState = (tile == exitTile && element == 5) ? 10 : 5;
            for (int k = 0; k < kMemberSlots; ++k)
                if (BattleSoldier* s = MemberAt(*home, k)) s->moveState = moveState;
            if (u.battle.battlePhase) {
                ViewHooks().RefreshTeamSoldierSprites(*home);
                AIServices().SetTeamAIOrder(*home, 15, tile, element);
            } else {
                ViewHooks().UpdateTeamAfterMove(*home, tile, element);
            }
        } else {
            ViewHooks().RebuildLimberedVehicleSprite(*home, false);
            // The occupancy move needs the gun's old tile, so it has to precede the assignments
            // below.
            if (!InCacheRebuild() && IsTileOnMap(gun->tile) && gun->element < 16 && IsTileOnMap(home->tile))
                MoveElementOccupant(home->tile, home->element, gun->tile, gun->element, 3, gun->side);
            gun->tile = gun->previousTile = gun->driveTile = home->tile;
            gun->element = gun->previousElement = gun->driveElement = home->element;
            ViewHooks().RefreshVehicleSprite(*home);
            // Crew must be seated before DismountVehicleCrew, which finds soldiers only through
            // the seats. Outside set-up, mode 2 then makes them walk to their spots.
            AssignVehicleCrew(*home);
            if (u.battle.setupPhase) ViewHooks().UpdateTeamAfterMove(*home, home->tile, home->element);
            else DismountVehicleCrew(*gun, 2, 10);
            ViewHooks().RefreshTeamSoldierSprites(*home);
            AIServices().SetTeamAIOrder(*home, 11, home->tile, home->element);
        }
        UpdateTeamAggregates(*home);
        UpdateTeamPosition(*home, false);
        Events().NetSyncTeamAndVehicle(*home);
    }
    // 4. The carrier.
    Events().NetSyncTeamAndVehicle(team);
    if (UnitsAreHost())
        for (BattleTeam* home : homes) NetHooks().NetSendTeamGraphicsRefresh(team.side, home->id, team.id, 0);
    ViewHooks().UpdatePointedUnit();
    return true;
}

// Returns null for a vehicle without an owner, the existing owner when the vehicle is already
// abandoned or no team record is free, and otherwise the new record that owns the wreck. The crew
// stays in the old record.
BattleTeam* DetachLostVehicle(BattleVehicle& v) {
    BattleTeam* team = VehicleOwner(v);
    if (team == nullptr) return nullptr;
    DismountTeam(*team);
    if (v.damage & kDamageAbandoned) return team;
    const int record = FindFreeTeamRecord(team->side);
    if (record == -1) return team;
    CoverTeamRecord(team->side, record);
    BattleTeam& n = TeamAt(team->side, record);
    // The whole copy keeps name, place and vehicle index for the wreck. Members, riders and
    // command links are then cleared, or two teams would claim the same soldiers and orders.
    n = *team;
    n.id = static_cast<int16_t>(record);
    for (int16_t& m : n.data.members) m = -1;
    for (int16_t& r : n.ridersAway) r = -1;
    n.memberCount = 0;
    n.commandTeam = nullptr;
    n.boundOrder = nullptr;
    n.originTeam = team->id;
    n.spotted = 4;
    n.ownCommand = n.commandInForce = n.commandMark = 0;
    n.leader = n.gunner = n.loader = n.thirdRole = n.fourthRole = -1;
    n.carried = 0;
    // Immobilised alone (4) gives an abandoned vehicle; knocked out and burning (16 + 32 = 48)
    // gives a destroyed one.
    n.status = v.damage < kDamageKnockedOut ? kTeamAbandonedVehicle : kTeamDestroyed;
    v.damage |= kDamageAbandoned;
    v.ownerTeam = n.id;
    for (int16_t& seat : v.seats) seat = -1;

    const bool crewInside = IsVehicleOnlyTeam(*team);
    TeamRadioMessage(*team, BattleText{crewInside ? 28774 : 28775, {}}, 2, 1);
    const TeamTypeRecord* tt = TeamTypeOf(*team);
    if (!TeamHasVehicle(*team)) {
        // Only a team still named after its type is renamed; a name of its own is kept.
        if (tt != nullptr && std::strcmp(team->data.name, tt->shortName) == 0) {
            const std::string name = SoundHooks().Text(team->teamClass == 1 || team->teamClass == 2 ? 28805 : 28760, {});
            CopyBounded(team->data.name, sizeof team->data.name, name.c_str());
            CopyBounded(team->displayName, sizeof team->data.name, name.c_str());
        }
        // Spreads the first eight members over the eight octants, slot 3 toward direction 3.
        // Someone whose step is blocked stays where he is and is still marked there.
        for (int k = 0; k < 8; ++k) {
            BattleSoldier* s = MemberAt(*team, k);
            if (s == nullptr || !IsTileOnMap(s->tile)) continue;
            int t = s->tile, e = ElementOrCentre(s->element);
            if (Step(k, &t, &e)) {
                s->tile = s->stepTargetTile = static_cast<int16_t>(t);
                s->element = s->stepTargetElement = static_cast<uint8_t>(e);
            }
            MarkSoldier(*s);
            AIServices().StartPostureChange(*s, 0);
            Events().NotifySoldierActionChanged(*s, CurrentBattleUnits().battle.clock, kBodySlot);
        }
    } else {
        const std::string name = SoundHooks().Text(28759, {});
        CopyBounded(team->data.name, sizeof team->data.name, name.c_str());
        CopyBounded(team->displayName, sizeof team->data.name, name.c_str());
    }
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(*team, k);
        if (s == nullptr) continue;
        for (int slot = 0; slot < 3; ++slot) {
            WeaponInstance* w = SlotWeapon(*s, slot);
            // Mounted weapons stay with the vehicle, so the link is cut at both ends: the soldier
            // loses the slot and the instance its holder.
            if (w == nullptr || !IsMounted(*w)) continue;
            s->weapons[slot] = -1;
            w->holder = -1;
            w->holderSide = -1;
        }
        AIServices().StartRestAction(*s, kWeaponActionSlot);
    }
    ChangeTeamClass(*team, team->teamClass == 1 || team->teamClass == 2 ? 0 : 3);
    OrderServices().SetTeamMoveRate(*team, 140);
    OrderServices().EndTeamCurrentOrder(*team, 12);
    team->lostVehicle = v.index;
    team->flags |= kTeamLostVehicleBits;
    // From here TeamVehicle gives null for the crew's team; lostVehicle keeps the index of what it
    // lost.
    team->data.vehicle = kNoVehicle;
    team->lostVehicleFlag = 1;
    team->currentOrder.kind = team->orderedCommand.kind = team->aiOrder.kind = 2;
    team->suppressed = 1;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(*team, k);
        if (s != nullptr && IsSoldierAble(*s)) AIServices().RetreatToOwnEdge(*s);
    }
    // The order tiles go to the route's second waypoint; a route of fewer
    // than two waypoints leaves them at the team's own tile.
    const int16_t tile = team->waypointCount >= 2 ? team->waypoints[1].tile : team->tile;
    team->currentOrder.tile = team->orderedCommand.tile = team->aiOrder.tile = tile;
    Events().NetSyncTeamFull(n);
    NetHooks().NetSendVehicleIfLinked(n);
    NetHooks().NetSendTeamFlag(*team);
    return &n;
}

// Mode 2 orders a walk to the seat's spot, mode 1 puts the soldier there at once, and other modes
// only take him off the occupancy counts.
void SetCrewBesideVehicle(BattleVehicle& v, BattleSoldier& s, int seat, int mode, int walkArgument) {
    int base = HullOctant(v);
    const int desired = FacingToDirection(v.mount[0].desiredFacing & 127);
    // When the first mount is to face elsewhere, the base direction is turned the shorter way
    // toward that facing before the spots are laid out.
    if (desired != base) base = RotateDirection(base, nullptr, IsShorterTurnClockwise(base, -1, desired, -1));
    const int behind = (base + 4) % 8;
    int d;
    // Each seat gets its own octant. With base 0, seats 0 to 6 go to 4, 5, 3, 6, 2, 1 and 7, which
    // leaves the base direction itself free.
    switch (seat) {
        case 0: d = behind; break;
        case 1: d = (behind + 1) % 8; break;
        case 2: d = (behind + 7) % 8; break;
        case 3: d = (behind + 2) % 8; break;
        case 4: d = (behind + 6) % 8; break;
        case 5: d = (base + 1) % 8; break;
        case 6: d = (base + 7) % 8; break;
        default: d = base; break;
    }
    // Spots are measured from the vehicle's previous place, or its current one when that is off
    // the map. With neither on the map, the soldier is left untouched.
    int spotTile = v.previousTile, spotElement = v.previousElement;
    if (!IsTileOnMap(spotTile)) {
        spotTile = v.tile;
        spotElement = v.element;
    }
    if (!IsTileOnMap(spotTile)) return;
    spotElement = ElementOrCentre(spotElement);
    Step(d, &spotTile, &spotElement);
    if (mode == 2) {
        // A soldier already on his spot gets no new action, so repeated calls do not raise his
        // change count.
        if (s.tile == spotTile && s.element == spotElement) return;
        ActionSlot& body = s.slots[kBodySlot];
        body.code = SOL_ACT_MOVE_AVG;
        body.targetTile = static_cast<int16_t>(spotTile);
        body.targetElement = static_cast<uint8_t>(spotElement);
        body.argument = walkArgument;
        ++body.changeCount;
        Events().NotifySoldierActionChanged(s, CurrentBattleUnits().battle.clock, kBodySlot);
    } else if (mode == 1) {
        s.tile = s.stepTargetTile = static_cast<int16_t>(spotTile);
        s.element = s.stepTargetElement = static_cast<uint8_t>(spotElement);
        MarkSoldier(s);
        AIServices().StartRestAction(s, kBodySlot);
        // Exertion lives on the 0..511 scale: the rise stops at its top.
        constexpr int kExertionMax = 511;
        const int16_t t = COM_ScaleByStat(30, s.data.attributeA, 64);
        // At exertion 500, a rise of 40 ends at 511 and not 540.
        s.exertion = static_cast<int16_t>(
            std::min(kExertionMax, s.exertion + ScaleActionDuration(s.load[1], s.data.attributeA, t)));
    } else {
        UnmarkSoldier(s);
    }
}

// Seats are not cleared, so the crew stays assigned while outside. Soldiers who are not able are
// passed over and remain as they are.
void DismountVehicleCrew(BattleVehicle& v, int mode, int walkArgument) {
    const bool setup = CurrentBattleUnits().battle.setupPhase;
    for (int seat = 0; seat < kSeats; ++seat) {
        BattleSoldier* s = FindSoldier(v.side, v.seats[seat]);
        if (s == nullptr || !IsSoldierAble(*s)) continue;
        if (setup) s->spotted = 0;
        SetCrewBesideVehicle(v, *s, seat, mode, walkArgument);
    }
}
