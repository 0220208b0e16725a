/*
 * Finds positions for a team's soldiers or vehicle near a requested tile, records them in the
 * units and in the map's occupancy, and issues the team its current order. PlaceTeamAt ties this
 * together: it stores the destination, settles the facing, takes the vehicle or the soldier path,
 * and after a success orders the team at the position it really reached. The search reports its
 * result through tile and element variables that go in as the wish and come back as the choice,
 * with 0 meaning no spot. Removal clears only occupancy, so units still know their old spot and
 * can be marked there again.
 */
#include "battle/units/TeamPlacement.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/units/Boarding.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {
// The bounds keep off-map units and elements such as 255 out of the occupancy data, so callers may
// pass a unit's stored position unchecked.
void Mark(int tile, int element, int kind, int side) {
    if (!InCacheRebuild() && IsTileOnMap(tile) && element >= 0 && element < 16) AddElementOccupant(tile, element, kind, side);
}

// During the cache build the second mask comes from the team's facing alone, a fixed pattern
// rotated by it, instead of a second threat query.
void SetThreatMasks(BattleTeam& team, uint8_t masks[2]) {
    masks[0] = AIServices().TeamThreatMask(team, nullptr, false);
    masks[1] = InCacheRebuild() ? RotateDirectionMask(131, team.facing) : AIServices().TeamThreatMask(team, nullptr, true);
}
}  // namespace

// Returns 1 when a spot was found and 0 when the soldier stays where it was. An earlier mark of
// the soldier is not cleared here, so the caller has to lift the team first if it was on the map.
int PlaceSoldierNear(BattleTeam& team, BattleSoldier& s, int tile, int element) {
    SetThreatMasks(team, s.threatMask);
    int t = tile, e = element;
    const int value = AIServices().ChooseBestPosition(team, &s, nullptr, &t, &e, s.data.experience);
    s.spotChoice = static_cast<int16_t>(value);
    if (value == 0) {
        // The old position is marked again because the soldier remains there; without this it
        // would stand on a tile that does not list it.
        Mark(s.tile, s.element, 1, s.side);
        return 0;
    }
    Mark(t, e, 1, s.side);
    // Position, step target and body action target all get the same spot, so no leftover target
    // points back to the old tile.
    s.tile = s.stepTargetTile = static_cast<int16_t>(t);
    s.element = s.stepTargetElement = static_cast<uint8_t>(e);
    s.slots[kBodySlot].targetTile = static_cast<int16_t>(t);
    s.slots[kBodySlot].targetElement = static_cast<uint8_t>(e);
    s.posture = static_cast<uint8_t>(AIServices().ChooseSoldierPosture(s));
    s.facing = team.facing;
    // The cache build's probes need no protection (sight does not read it).
    if (!InCacheRebuild()) UpdateSoldierProtection(s);
    return 1;
}

// The soldiers' own tile and element stay untouched, which is what lets PlaceSoldierNear put a
// soldier back when it finds nothing better. The occupant count is read anew for each soldier, so
// two members on one element remove a mark each only while marks remain.
void RemoveTeamSoldiersFromMap(BattleTeam& team) {
    if (InCacheRebuild()) return;
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || !IsTileOnMap(s->tile) || s->element > 15) continue;
        if (CountElementOccupants(s->tile, s->element, false) > 0) RemoveElementOccupant(s->tile, s->element, 1);
    }
}

void RemoveTeamVehicleFromMap(BattleTeam& team) {
    BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return;
    // The element test must come before the shift, which uses the element as a bit number: element
    // 5 looks at bit 5 of the tile's vehicle mask.
    if (!InCacheRebuild() && IsTileOnMap(v->tile) && v->element < 16 && ((MapTileAt(v->tile).vehicleMask >> v->element) & 1))
        RemoveElementOccupant(v->tile, v->element, 3);
    if (TeamHasVehicle(team)) DismountVehicleCrew(*v, 0, 0);
}

void RemoveTeamFromMap(BattleTeam& team) {
    if (IsVehicleTeam(team)) RemoveTeamVehicleFromMap(team);
    else RemoveTeamSoldiersFromMap(team);
}

// Chooses the spot for the vehicle as a whole, passing 256 where a soldier's own experience would
// go. Returns 0 without a vehicle or without a spot; in the latter case the vehicle is marked at
// its old position, but its masks and mount facings have already changed.
int PlaceTeamVehicle(BattleTeam& team, int tile, int element) {
    BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return 0;
    uint8_t masks[2];
    SetThreatMasks(team, masks);
    v->threatMask[0] = masks[0];
    v->threatMask[1] = masks[1];
    // An octant is 16 mount facing steps, so team facing 3 becomes 48 and facing 7 becomes 112.
    const int16_t facing = static_cast<int16_t>((team.facing & 7) * 16);
    for (VehicleMountState& m : v->mount) m.facing = m.desiredFacing = facing;
    int t = tile, e = element;
    const int value = AIServices().ChooseBestPosition(team, nullptr, v, &t, &e, 256);
    v->placementResult = static_cast<int16_t>(value);
    if (value == 0) {
        Mark(v->tile, v->element, 3, v->side);
        return 0;
    }
    // Previous and drive positions are set along with the current one, so the placement does not
    // look like a move still under way.
    v->tile = v->previousTile = v->driveTile = static_cast<int16_t>(t);
    v->element = v->previousElement = v->driveElement = static_cast<uint8_t>(e);
    v->subX = v->subY = v->previousSubX = v->previousSubY = 8;
    Mark(t, e, 3, v->side);
    for (int seat = 0; seat < kSeats; ++seat) {
        BattleSoldier* s = FindSoldier(v->side, v->seats[seat]);
        if (s == nullptr) continue;
        s->threatMask[0] = masks[0];
        s->threatMask[1] = masks[1];
        AIServices().StartRestAction(*s, kBodySlot);
        AIServices().StartRestAction(*s, kWeaponActionSlot);
    }
    if (TeamHasVehicle(team)) DismountVehicleCrew(*v, 1, 0);
    if (!InCacheRebuild()) UpdateVehiclePlacement(*v);
    return 1;
}

// Succeeds only when every walked member found a spot; a team with no active members counts as
// placed. The gunner goes first and so chooses before the others take up elements.
int PlaceTeamSoldiers(BattleTeam& team, int tile, int element) {
    const int previousTile = team.tile, previousElement = team.element;
    // The cache build's probe teams keep their roles (re-choosing them may
    // exchange weapons through the shared loose-weapon store).
    if (!InCacheRebuild()) ReassignTeamRoles(team, -1);
    bool allPlaced = true;
    BattleSoldier* gunner = FindSoldier(team.side, team.gunner);
    // The stored gunner id may name a soldier who now belongs to another team, hence the check of
    // the soldier's own team.
    if (gunner != nullptr && gunner->team == team.id && IsSoldierInTeamWalk(*gunner)) {
        gunner->spotted = 0;
        UpdateSoldierLoad(*gunner);
        if (!PlaceSoldierNear(team, *gunner, tile, element)) allPlaced = false;
        AIServices().StartRestAction(*gunner, kBodySlot);
        AIServices().StartRestAction(*gunner, kWeaponActionSlot);
        gunner->moveState = 5;
    }
    uint8_t cursor = 0;
    while (BattleSoldier* s = NextActiveTeamMember(team, &cursor)) {
        if (s == gunner) continue;
        s->spotted = 0;
        UpdateSoldierLoad(*s);
        if (!PlaceSoldierNear(team, *s, tile, element)) allPlaced = false;
        AIServices().StartRestAction(*s, kBodySlot);
        AIServices().StartRestAction(*s, kWeaponActionSlot);
        s->moveState = 3;
    }
    // One failure sends the whole team back: if a member finds no spot when moving from tile 200
    // to 210, everyone is lifted and placed around 200, and the result is 0. The nested call asks
    // for team.tile itself, which is not written here, so it cannot fall back again.
    if (!allPlaced && IsTileOnMap(previousTile) && previousTile != tile) {
        RemoveTeamSoldiersFromMap(team);
        if (!InCacheRebuild()) PlaceTeamSoldiers(team, previousTile, previousElement);
        return 0;
    }
    return allPlaced ? 1 : 0;
}

int PlaceTeamAt(BattleTeam* team, int tile, int element, bool forced) {
    if (team == nullptr || !IsTileOnMap(tile)) return -1;
    const bool rebuild = InCacheRebuild();
    team->destTile = static_cast<int16_t>(tile);
    team->destElement = static_cast<uint8_t>(element);
    team->forcedOrder = forced ? 1 : 0;
    team->orderedCommand.kind = 4;
    team->orderedCommand.tile = static_cast<int16_t>(tile);
    team->orderedCommand.element = static_cast<uint8_t>(element);
    team->orderedCommand.targetTeam = -1;
    // This has to precede placement, since soldiers copy the team's facing and vehicle mounts
    // derive theirs from it. A forced placement keeps the facing the team already has.
    if (!rebuild && !forced) {
        int facing = 0;
        GetTeamDefaultFacing(*team, &facing);
        team->facing = static_cast<uint8_t>(facing);
    }
    const int result = IsVehicleTeam(*team) ? PlaceTeamVehicle(*team, tile, element) : PlaceTeamSoldiers(*team, tile, element);
    if (rebuild) return result;
    // Refreshed even after a failure, because roles may have been reassigned and members moved
    // during the attempt.
    UpdateTeamAggregates(*team);
    UpdateTeamMorale(*team);
    if (result == 0) return result;
    // The order below uses team.tile, so the team position must be recomputed from the placed
    // members first. The destination then follows the real position, while orderedCommand keeps
    // the requested tile.
    UpdateTeamPosition(*team, true);
    const int kind = IsVehicleOnlyTeam(*team) ? 11 : 4;
    IssueTeamOrder(*team, kind, team->tile, team->element, nullptr, forced, false);
    team->destTile = team->tile;
    team->destElement = team->element;
    team->aiOrder.kind = kind;
    team->aiOrder.tile = team->tile;
    team->aiOrder.element = team->element;
    team->aiOrder.targetTeam = -1;
    team->spotted = 0;
    SimServices().SpreadTeamAlertToMembers(*team);
    return result;
}

// A given tile takes precedence over the target's position, though the target is still recorded.
// Kind 0 is resolved from the ordered command: 4 and 10 give 4, anything else gives 11. An
// unforced order to a team of class 3 returns at once, before the dismount step too.
void IssueTeamOrder(BattleTeam& team, int kind, int tile, int element, const BattleTeam* target, bool forced,
                    bool faceFlag) {
    BattleUnits& u = CurrentBattleUnits();
    if (tile != -1 || target != nullptr) {
        if (kind == 0) kind = (team.orderedCommand.kind == 4 || team.orderedCommand.kind == 10) ? 4 : 11;
        if (team.teamClass == 3 && !forced) return;
        // The second pass runs only for a target on the team's own side; it overwrites the order
        // from the first pass and then stops because the target is null.
        for (int pass = 0; pass < 2; ++pass) {
            team.waypointIndex = 0;
            uint8_t cursor = 0;
            while (BattleSoldier* s = NextActiveTeamMember(team, &cursor)) {
                if (!IsSoldierAble(*s)) continue;
                s->waypointIndex = 1;
                s->keptStepTile = -1;
            }
            TeamOrder& o = team.currentOrder;
            o.kind = kind;
            o.tile = static_cast<int16_t>(tile != -1 ? tile : target->tile);
            o.element = static_cast<uint8_t>(tile != -1 ? element : target->element);
            if (target == nullptr) {
                o.targetTeam = -1;
                break;
            }
            o.targetTeam = target->id;
            o.targetSide = target->side;
            if (target->side != team.side) break;
            // An order at a team of its own side stands the team where it is.
            kind = 11;
            tile = team.tile;
            element = team.element;
            target = nullptr;
            forced = false;
            faceFlag = false;
        }
        team.forcedOrder = forced ? 1 : 0;
        team.currentOrder.flag = faceFlag ? 1 : 0;
        const BattleVehicle* v = TeamVehicle(team);
        const bool crewInside = IsVehicleOnlyTeam(team);
        // The first matching branch decides, and the second one sets the facing as part of its
        // test, so the order matters. A preferred facing of 255 means none is stored. A forced
        // order during setup leaves the facing alone when no earlier branch applies.
        if (crewInside && v != nullptr && v->movementState == 1) {
            // keeps its facing
        } else if (team.status == kTeamInPlay && OrderServices().SetTeamFacingFromOrder(team)) {
            // the command order gave the facing
        } else if (team.status == kTeamInPlay && team.preferredFacing != 255) {
            team.facing = team.preferredFacing & 7;
        } else if (!(forced && u.battle.setupPhase)) {
            UpdateTeamFacing(team);
        }
        // Storing the facing as preferred lets later orders reuse it through the branch above.
        if (forced || u.battle.computerSide[team.side & 1]) {
            team.preferredFacing = team.facing;
            u.battle.lastFacingOrder = u.battle.clock;
        }
        if (team.commandInForce != 0) team.suppressed = 0;
        // The serial ends up above both sources: 6 for the ordered command and 9 for the AI order
        // give 10.
        team.currentOrder.serial = std::max(team.orderedCommand.serial, team.aiOrder.serial) + 1;
        team.stepCounter = 0;
        Events().NetQueueTeamUpdate(team);
        if (crewInside) {
            BattleVehicle* cv = TeamVehicle(team);
            cv->driveTile = -1;
            cv->driveElement = 255;
            cv->plannedFacing = -1;
            const int k = team.currentOrder.kind;
            const VehicleTypeRecord* type = VehicleTypeOf(*cv);
            const bool turret = type != nullptr && type->mountCount >= 2 && type->mount[1].traverseMode == 2;
            const bool facesAlready = HullOctant(*cv) == (team.facing & 7);
            // Kinds 10, 13 and 15 always need the driver; 7 and 14 need it only when the hull must
            // turn because there is no turret and it faces another octant.
            if (k == 10 || k == 13 || k == 15 || ((k == 7 || k == 14) && !turret && !facesAlready)) {
                if (BattleSoldier* driver = FindSoldier(cv->side, cv->seats[kSeatDriver])) {
                    const int code = driver->slots[kWeaponActionSlot].code;
                    if (code != SOL_ACT_FIRE && code != SOL_ACT_DRIVE && code != kActVehicleTurn) {
                        AIServices().StartRestAction(*driver, kWeaponActionSlot);
                        // Marks the rest action as already run out, so the driver does not wait
                        // through it. Firing, driving and turning are left to finish.
                        driver->slots[kWeaponActionSlot].elapsed = driver->slots[kWeaponActionSlot].duration;
                    }
                }
            }
        }
    }
    // Tests the kind as changed above: an order of kind 20 aimed at a team of the same side has
    // become 11 and dismounts nobody.
    if (u.battle.clock > 0 && kind == 20) DismountTeam(team);
}
