/*
 * Turns a battle team's issued order into the ordered command it carries out. RunTeamAI lets
 * ReactToEnemies step in first; without a reaction it copies the current order into the AI order,
 * and then runs the handler for that order's kind. The handlers write the result through
 * SetOrderedCommand, which also reports whether anything changed. Serials travel the same way and
 * back: from the AI order to the ordered command, and from there to the current order at the end
 * of a handled run. Fire orders also refresh the side's contact grid before they decide between
 * firing, climbing and halting.
 */
#include "battle/ai/team/TeamAI.h"

#include <algorithm>

#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/SoldierMorale.h"
#include "battle/ai/team/TeamReactions.h"
#include "battle/ai/soldier/WeaponChoice.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "battle/units/VehicleRules.h"
#include "battle/units/UnitHooks.h"
#include "data/DataTables.h"

namespace {

bool IsMoveKind(int kind) { return kind == 10 || kind == 13 || kind == 15; }

int DistanceTo(const BattleTeam& team, int tile, int element) {
    // A team or goal off the map gives 0, which reads as being there already: ExecuteMoveOrder
    // then takes its arrival branch.
    if (!IsTileOnMap(team.tile) || !IsTileOnMap(tile)) return 0;
    return GetElementDistance(team.tile, ElementOrCentre(team.element), tile, ElementOrCentre(element), false);
}

void EndOrder(BattleTeam& team, int reason) { ::EndTeamCurrentOrder(team, reason); }

void Radio(const BattleTeam& team, int id, int priority, int cue) {
    TeamRadioMessage(team, BattleText{id, {}}, priority, cue);
}

// A target team named by an order block: null for none or an index out of range.
BattleTeam* OrderTarget(const TeamOrder& order) {
    if (order.targetTeam == -1) return nullptr;
    return FindTeam(order.targetSide, order.targetTeam);
}

bool InPlay(const BattleTeam& t) { return t.status < 2 && t.data.teamType != -1; }

// The issued order's serial takes the ordered command's (and the vehicle's
// noted under-fire copy takes its flag), after a move or ride.
void CloseMoveRun(BattleTeam& team) {
    team.alertKept = team.threatened;
    team.currentOrder.serial = team.orderedCommand.serial;
}

// The team's entry for an enemy team in the side's contact grid, null
// outside the grid.
ContactGridEntry* MutableContactEntry(int side, int team, int enemy) {
    if (side != 0 && side != 1) return nullptr;
    SideContacts& s = CurrentBattleState().contact.sides[side];
    if (team < 0 || enemy < 0 || enemy >= s.columns || team >= static_cast<int>(s.rows.size())) return nullptr;
    // Rows are the side's own teams and columns the enemy's: with 15 columns, team 2 and enemy 4
    // meet at entry 34. The size test below covers an entry list shorter than the grid.
    const size_t at = static_cast<size_t>(team) * static_cast<size_t>(s.columns) + static_cast<size_t>(enemy);
    if (at >= s.entries.size()) return nullptr;
    return &s.entries[at];
}

int FireCommandKind(int mode) { return mode == 3 ? 7 : mode == 0 ? 14 : 6; }

// The ordered command of a fire order at the target; a vehicle team points
// its turret (and the hull of a one-mount type) at the ordered tile.
bool SetFireCommand(BattleTeam& team, BattleTeam* target, int tile, int element, int mode) {
    const bool changed = SetOrderedCommand(team, FireCommandKind(mode), target, tile, element);
    if (IsVehicleTeam(team) && IsTileOnMap(tile)) {
        BattleVehicle* v = TeamVehicle(team);
        if (v != nullptr && IsTileOnMap(v->tile)) {
            const int facing = GetFacingBetween(v->tile, ElementOrCentre(v->element), v->subX, v->subY, tile,
                                                ElementOrCentre(element), 8, 8);
            v->mount[1].desiredFacing = static_cast<int16_t>(facing);
            const VehicleTypeRecord* type = VehicleTypeOf(*v);
            v->mount[0].desiredFacing = static_cast<int16_t>(type != nullptr && type->mountCount == 1 ? facing : -1);
        }
    }
    return changed;
}

}  // namespace

bool SetOrderedCommand(BattleTeam& team, int kind, const BattleTeam* target, int tile, int element) {
    TeamOrder& oc = team.orderedCommand;
    const int targetIndex = target != nullptr ? target->id : -1;
    const int targetSide = target != nullptr ? target->side : -1;
    // The same command again refreshes the serial and nothing else; destination and flag stay as
    // they were. The side is compared only with a target, since without one the team index of -1
    // is enough.
    if (oc.kind == kind && oc.targetTeam == targetIndex && (target == nullptr || oc.targetSide == targetSide) &&
        oc.tile == tile && oc.element == element) {
        oc.serial = team.aiOrder.serial;
        return false;
    }
    oc.kind = kind;
    oc.targetTeam = static_cast<int16_t>(targetIndex);
    oc.targetSide = static_cast<int8_t>(targetSide);
    // Fire kinds leave the destination alone, so the place a team stands at or climbs to is kept
    // apart from the tile it fires at.
    if (kind != 6 && kind != 7 && kind != 14) {
        team.destTile = static_cast<int16_t>(tile);
        team.destElement = static_cast<uint8_t>(element);
        oc.flag = team.aiOrder.flag;
    }
    oc.tile = static_cast<int16_t>(tile);
    oc.element = static_cast<uint8_t>(element);
    oc.serial = team.aiOrder.serial;
    return true;
}

bool HoldAtDestination(BattleTeam& team) {
    return SetOrderedCommand(team, 1, nullptr, team.destTile, team.destElement);
}

bool HaltOrClose(BattleTeam& team) {
    const TeamOrder& ai = team.aiOrder;
    const int d = DistanceTo(team, ai.tile, ai.element);
    // A nonzero order flag closes up from beyond 9, a zero flag only from beyond 13: at distance
    // 12 the first gives move kind 13, the second halt kind 11.
    if (d > 9 && (ai.flag != 0 || d > 13)) return SetOrderedCommand(team, 13, nullptr, ai.tile, ai.element);
    return SetOrderedCommand(team, 11, nullptr, ai.tile, ai.element);
}

bool ExecuteMoveOrder(BattleTeam& team, int kind) {
    const TeamOrder ai = team.aiOrder;
    if (DistanceTo(team, ai.tile, ai.element) <= 5) {
        // Within 5 of the goal the order counts as arrived. HaltOrClose yields kind 11 at this
        // distance, and kind 10 turns into 4; other kinds are ordered as they are.
        if (kind == 5 || kind == 13 || kind == 15) return HaltOrClose(team);
        if (kind == 10) return SetOrderedCommand(team, 4, nullptr, ai.tile, ai.element);
        return SetOrderedCommand(team, kind, nullptr, ai.tile, ai.element);
    }
    // Read before SetOrderedCommand overwrites it: going from one move kind to another without a
    // forced order keeps the members' waypoint progress, while a move begun from another kind
    // resets it.
    const int before = team.orderedCommand.kind;
    if (!SetOrderedCommand(team, kind, nullptr, ai.tile, ai.element)) return false;
    const bool forced = team.forcedOrder != 0;
    bool keep;
    if (IsMoveKind(kind)) keep = IsMoveKind(before) && !forced;
    else keep = !forced;
    if (!keep) {
        const int count = std::clamp<int>(team.waypointCount, 0, kWaypoints);
        // The restart index is the one after the team's own, held to the count: index 2 of 5 gives
        // 3, index 2 of 2 stays 2, and with no waypoints it is 0.
        const int index = std::min<int>(std::max<int>(team.waypointIndex, 0) + 1, count);
        uint8_t cursor = 0;
        while (BattleSoldier* m = NextActiveTeamMember(team, &cursor)) {
            m->waypointIndex = static_cast<int16_t>(index);
            m->lastTile = -1;
            m->lastElement = 255;
        }
        if (IsVehicleTeam(team))
            if (BattleVehicle* v = TeamVehicle(team)) {
                v->lastTile = -1;
                v->lastElement = 255;
            }
    }
    return true;
}

bool EngageTeam(BattleTeam& team, const BattleTeam* target, int tile) {
    if (target != nullptr && !InPlay(*target)) target = nullptr;
    const int element = target != nullptr ? ElementOrCentre(target->element) : 5;
    const int d = DistanceTo(team, tile, element);
    // The distance at which closing in gives way to fire: at 15 a vehicle-only team is fired on,
    // while another team is approached. With no target in play the limit is 5, measured to the
    // tile's centre.
    const int reach = target != nullptr && IsVehicleOnlyTeam(*target) ? 21 : 5;
    if (d > reach) {
        int kind = 13;
        if (IsTileOnMap(team.tile) && IsTileOnMap(tile)) {
            const int dir = DirectionBetween(team.tile, ElementOrCentre(team.element), tile, element);
            int next = team.tile, nextElement = 5;
            if (dir >= 0 && dir <= 7 && StepInDirection(dir, &next, &nextElement, 0) != -1 && IsTileOnMap(next) &&
                MapTileAt(next).obstacleValue < 150)
                kind = 15;
        }
        return SetOrderedCommand(team, kind, target, tile, element);
    }
    return SetOrderedCommand(team, 14, target, tile, element);
}

bool RunEngageOrder(BattleTeam& team) {
    const BattleTeam* target = OrderTarget(team.aiOrder);
    // A target out of play leaves the AI order's own tile.
    const int tile = target != nullptr && InPlay(*target) && IsTileOnMap(target->tile) ? target->tile
                                                                                       : team.aiOrder.tile;
    return EngageTeam(team, target, tile);
}

bool RunRideOrder(BattleTeam& team) {
    // The bound order of a ride is a route step toward the carrier; the
    // carrier is named by the move with a team that made the steps.
    const BattleTeam* carrier = RideCarrierOfTeam(team);
    // Reason 15 covers a carrier that is missing, inactive or moving, reason 16 one that stands
    // ready but cannot take this team. When neither applies, the ride runs as an ordinary move at
    // the team's pace.
    int reason = 15;
    if (carrier != nullptr && IsTeamActive(*carrier) && !IsTeamVehicleMoving(carrier)) {
        if (CanTeamRideWith(team, *carrier)) return ExecuteMoveOrder(team, TeamMovePaceKind(team));
        reason = 16;
    }
    EndOrder(team, reason);
    return false;
}

void ConsiderBuildingTile(int direction, int mask, int tile, int* bestHeight, int* bestTile) {
    if (direction < 0 || direction > 7 || !IsTileOnMap(tile)) return;
    int next = tile, element = 5;
    if (StepInDirection(direction, &next, &element, 0) == -1 || !IsTileOnMap(next)) return;
    const int code = GetTileBuildingCode(next, 5);
    if (code == 0 || code == 256 || code == 512 || (code & mask) == 0) return;
    const int height = static_cast<int>(MapTileAt(next).highestFloor);
    // The best height begins as the team's own highest floor, so a lower neighbour is turned down.
    // An equal one replaces the choice so far, and a value above 200 passes in any case. Starting
    // at 2, neighbours of 2 and then 3 end on the 3.
    if (height < *bestHeight && height <= 200) return;
    *bestHeight = height;
    *bestTile = next;
}

bool SetupFireOrder(const GameState* /*gs*/, BattleTeam& team, BattleTeam* target, int tile, int element, int mode) {
    // 1. Sight.
    TeamSightResult sight;
    const bool sighted = TeamLineOfSight(team, target, nullptr, false, false, tile, element, &sight);
    const bool clear = sighted && sight.blocking <= 300;
    const int issued = team.currentOrder.kind;
    // 2. The target team's contact entry.
    if (target != nullptr) {
        const bool visible = IsTeamVisibleToSide(target, team.side);
        if (ContactGridEntry* entry = MutableContactEntry(team.side, team.id, target->id)) {
            const bool wasClear = entry->inSight != 0;
            entry->lineOfSight = sighted ? 1 : 0;
            entry->inSight = clear ? 1 : 0;
            // The spotted mark falls when a clear line is lost or the side no longer sees the
            // target. This is settled before the early returns below, so the grid is updated on
            // those paths too.
            if ((wasClear && !clear) || !visible) entry->spotted = 0;
        }
        if (!InPlay(*target)) return SetOrderedCommand(team, 11, nullptr, team.destTile, team.destElement);
        // An unseen target is dropped. An issued kind 14 then halts and asks for a new plan; other
        // issued kinds go on against the bare tile.
        if (!visible) {
            target = nullptr;
            if (issued == 14) {
                const bool changed = SetOrderedCommand(team, 11, nullptr, team.destTile, team.destElement);
                team.flags |= kTeamReplan;
                EndTeamFireOrder(team);
                return changed;
            }
        }
    }
    // 3. Fire when sighted, or by range alone.
    int range = 0;
    // Without sight, an issued 14 needs a range for weapon kind 2 and an issued 7 one for kind 7;
    // any other issued kind fires without either.
    const bool mortarHE = GetTeamWeaponRange(team, 2, &range, issued) && range > 0;
    const bool mortarSmoke = GetTeamWeaponRange(team, 7, &range, issued) && range > 0;
    if (sighted || ((issued != 14 || mortarHE) && (issued != 7 || mortarSmoke)))
        return SetFireCommand(team, target, tile, element, mode);
    // 4. A foot team in a building climbs toward the target.
    if (!IsVehicleTeam(team) && IsTileOnMap(team.tile) && IsTileOnMap(tile) &&
        GetTileBuildingCode(team.tile, ElementOrCentre(team.element)) != 0) {
        const int dir = DirectionBetween(team.tile, ElementOrCentre(team.element), tile, ElementOrCentre(element));
        if (dir >= 0 && dir <= 7) {
            int bestHeight = static_cast<int>(MapTileAt(team.tile).highestFloor);
            int bestTile = -1;
            for (int d : {dir, (dir + 1) % 8, (dir + 7) % 8})
                ConsiderBuildingTile(d, 1 << OppositeDirection(d), team.tile, &bestHeight, &bestTile);
            if (bestTile != -1) {
                const bool changed = SetFireCommand(team, target, tile, element, mode);
                // The fire command keeps the aim while the destination alone moves the team.
                // RunFireOrder sets the destination back to the team's own place on its next call,
                // so the climb is chosen afresh from there.
                team.destTile = static_cast<int16_t>(bestTile);
                team.destElement = 5;
                team.orderedCommand.flag = 0;
                return changed;
            }
        }
    }
    // 5. Halt.
    const bool changed = SetOrderedCommand(team, 11, nullptr, team.destTile, team.destElement);
    EndTeamFireOrder(team);
    return changed;
}

bool RunFireOrder(const GameState* gs, BattleTeam& team, int mode, bool reacted) {
    // 1. The target.
    BattleTeam* target = nullptr;
    int tile = team.aiOrder.tile, element = team.aiOrder.element;
    // Smoke goes to the order's tile even when the order names a target. For the other modes a
    // target on the map replaces that tile; one off the map or not found leaves it.
    if (team.aiOrder.targetTeam == -1 || mode == 3) {
        if (mode == 3 && !CanTeamFireSmoke(team, tile)) {
            EndOrder(team, 10);
            return false;
        }
    } else if ((target = OrderTarget(team.aiOrder)) != nullptr && IsTileOnMap(target->tile)) {
        tile = target->tile;
        element = target->element;
    }
    // 2. The team stands where it is.
    if (team.destTile != team.tile || team.destElement != team.element) {
        team.destTile = team.tile;
        team.destElement = team.element;
    }
    if (team.currentOrder.kind == 14) {
        uint8_t cursor = 0;
        while (BattleSoldier* m = NextActiveTeamMember(team, &cursor)) {
            m->stepTargetTile = m->tile;
            m->stepTargetElement = m->element;
        }
    }
    // 3.
    const bool changed = SetupFireOrder(gs, team, target, tile, element, mode);
    // 4. Why a forced fire order cannot be carried out.
    if (team.forcedOrder == 1 && !reacted && (team.flags & kTeamReplan) == 0 && team.contactState != 1 &&
        team.orderedCommand.kind == 14) {
        // The first reason that fits is reported, and just the first in the chain, a team that
        // cannot fire, also ends the order. SetupFireOrder drops an unseen target from its own
        // copy of the pointer, so `target` still names it here.
        const int d = DistanceTo(team, tile, element);
        int suppressed = 0;
        uint8_t cursor = 0;
        while (BattleSoldier* m = NextActiveTeamMember(team, &cursor))
            if (m->suppression >= 3) ++suppressed;
        if (!CanTeamFire(team)) {
            Radio(team, 28004, 4, 24);
            EndOrder(team, 9);
        } else if ((target == nullptr || !IsVehicleOnlyTeam(*target)) && SumTeamFirepowerAt(team, d, kTargetSoft) == 0) {
            Radio(team, 28005, 4, 25);
        } else if (target != nullptr && GetTeamFirepowerAgainst(team, team.tile, *target, target->tile) == 0) {
            Radio(team, 28006, 4, 27);
        } else if (IsTileOnMap(tile) && TileHoldsSideSoldiers(tile, team.side)) {
            Radio(team, 28008, 4, 28);
        } else if (team.firepower <= 127) {
            Radio(team, 28011, 4, 23);
        } else if (suppressed * 2 > team.memberCount) {
            // More than half must be suppressed: 3 of 5 reports, 2 of 4 does not.
            Radio(team, 28010, 2, 44);
        }
    }
    return changed;
}

bool RunTeamAI(const GameState* gs, BattleTeam& team) {
    // 1.
    team.orderedCommandCopy = team.orderedCommand;
    UpdateTeamCommandLink(team);
    // 2.
    if ((team.flags & kTeamFlightPlanned) != 0 || team.status == kTeamSurrendered) return true;
    // 3. A reaction, or the issued order.
    const bool reacted = ReactToEnemies(gs, team);
    // A reaction gets a new serial and lifts the forced state, so RunFireOrder sends none of its
    // refusal messages for it.
    if (reacted) {
        ++team.aiOrder.serial;
        team.forcedOrder = 0;
    } else {
        // A team with no bound order and no origin team, outside the kinds tested here, is issued
        // an order at its own place. The copy into the AI order comes after, so it takes whatever
        // is current by then.
        const int issued = team.currentOrder.kind;
        if (team.boundOrder == nullptr && team.originTeam == -1 && team.orderedCommand.kind != 2 && issued != 11 &&
            issued != 4)
            IssueTeamOrder(team, 0, team.tile, team.element, nullptr, false, false);
        team.aiOrder = team.currentOrder;
    }
    // 4. The AI order's handler.
    const int kind = team.aiOrder.kind;
    if (kind < 1 || kind > 20) return false;
    bool changed = false;
    switch (kind) {
        case 1: changed = HoldAtDestination(team); break;
        case 11: changed = HaltOrClose(team); break;
        case 6: changed = RunFireOrder(gs, team, -1, reacted); break;
        case 7: changed = RunFireOrder(gs, team, 3, reacted); break;
        case 14: changed = RunFireOrder(gs, team, 0, reacted); break;
        case 16: changed = RunEngageOrder(team); break;
        case 8: case 9: case 12: case 18: break;
        // Rides and moves return from inside the switch because their members still need the
        // waypoint indexes that the reset below would set to 0.
        case 19:
            changed = RunRideOrder(team);
            CloseMoveRun(team);
            return changed;
        default:
            changed = ExecuteMoveOrder(team, kind);
            CloseMoveRun(team);
            return changed;
    }
    // 5.
    const int issued = team.currentOrder.kind;
    // Members go back to waypoint 0 unless a reaction broke into an issued move: with 13 issued
    // and 14 as the AI order the indexes stay, so the move can go on from them.
    if (!(IsMoveKind(issued) && team.aiOrder.kind != issued)) {
        uint8_t cursor = 0;
        while (BattleSoldier* m = NextActiveTeamMember(team, &cursor)) m->waypointIndex = 0;
    }
    team.currentOrder.serial = team.orderedCommand.serial;
    return changed;
}
