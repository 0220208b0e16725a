/*
 * Builds command orders: a constructor gets a blank order of a given type from NewCommandOrder,
 * fills in goal, aim, facing, duration and flags, and hands ownership to the caller, or returns
 * null when it refuses its input. The moves share NewMove and the smoke orders share SmokeAt, so
 * their common rules live there. The follow-ups derive a new order from the team's current one and
 * give null when there is none. Building is not free of side effects: some constructors change
 * flags on the team, raise an event or cancel the current order. The remaining functions keep the
 * refused positions, choose a default facing and measure cells.
 */
#include "battle/ai/orders/OrderConstructors.h"

#include <algorithm>
#include <cstdlib>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/TileLists.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamEngagement.h"
#include "rules/AngleUtils.h"

namespace {
// A cell sub-position of the orders' 0..7 / 255 form as the map's -1..7.
int MapSub(int sub) { return sub == 255 ? -1 : sub; }

// Gives a borrowed pointer; the team's currentOrder keeps ownership, so read it again after
// anything that may replace that order.
CommandOrderRecord* CurrentRecord(CommandTeam* team) {
    return team != nullptr ? AsRecord(team->currentOrder.get()) : nullptr;
}

// The facing given, or the team's default facing for a direction above 7.
uint8_t FacingOr(CommandTeam* team, int direction) {
    // Anything outside 0..7, such as 255 or -1, selects the default, so callers may pass a stored
    // facing without testing it first.
    return static_cast<uint8_t>(direction >= 0 && direction <= 7 ? direction : DefaultTeamFacing(team));
}

bool InModes(int modeA, int modeB) { return modeA >= 0 && modeA <= 3 && modeB >= 0 && modeB <= 3; }
bool RouteKindInRange(int kind) { return (kind >= 0 && kind <= 4) || kind == -2; }

// The move part shared by the four move constructors (goal set by the caller).
std::unique_ptr<CommandOrderRecord> NewMove(CommandTeam* team, int routeKind, int modeA, int modeB) {
    // routeKind and modeA are only range checked here. The route kind stored comes from the
    // mobility class and modeB, and modeA is stored as 3 whatever was passed.
    if (team == nullptr || !RouteKindInRange(routeKind) || !InModes(modeA, modeB)) return nullptr;
    int kind = 0, arrival = 0;
    if (!MoveRouteKinds(team->mobilityClass, modeB, &kind, &arrival)) return nullptr;
    // Made as type 2; the two moves with a team change it to 3 afterwards.
    auto o = NewCommandOrder(team, 2);
    if (!o) return nullptr;
    o->modeB = modeB;
    o->modeA = 3;
    o->routeKind = static_cast<int16_t>(kind);
    o->arrivalKind = arrival;
    o->orderFlags |= kOrderFinalLeg;
    return o;
}

// A waypoint in pixels as a position: tile clamped to the map, element from the pixel.
MapPosition WaypointPosition(const PixelPoint& p) {
    // Example: pixel (216, 100) is tile (3, 1); within the tile it is sixteenth-pixel column 13 %
    // 4 = 1 and row 6 % 4 = 2, so the element is 2 * 4 + 1 = 9.
    const BattleMap& m = CurrentBattleMap();
    const int x = std::max(0, p.x), y = std::max(0, p.y);
    // The inner max keeps the upper bound from falling below 0 on a map of no width, since
    // std::clamp needs its bounds in order.
    const int tx = std::clamp(x / 64, 0, std::max(0, m.width - 1));
    const int ty = std::clamp(y / 64, 0, std::max(0, m.height - 1));
    // Taken from the pixel and not from the clamped tile: a point past the right or lower edge
    // lands on the last tile but keeps the element of its own pixel.
    const int element = ((y / 16) % 4) * 4 + (x / 16) % 4;
    MapPosition pos;
    pos.SetTileCoords(tx, ty, element, nullptr);
    return pos;
}

std::unique_ptr<CommandOrderRecord> MoveAlong(CommandTeam* team, int routeKind, int modeA, int modeB,
                                              const PixelPoint* waypoints, int count) {
    // Checked before the array is read: 1 to kMaxOrderWaypoints points, so back() below has an
    // element to return.
    if (waypoints == nullptr || count < 1 || count > kMaxOrderWaypoints) return nullptr;
    auto o = NewMove(team, routeKind, modeA, modeB);
    if (!o) return nullptr;
    o->waypointChain.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) o->waypointChain.push_back(WaypointPosition(waypoints[i]));
    // The last waypoint is both goal and aim, and it also stays in the chain.
    o->goal = o->waypointChain.back();
    o->aimPoint = o->waypointChain.back();
    return o;
}

// Shared by both smoke orders. The team's smoke flag is brought up to date first, and the order is
// built whether or not the team can fire smoke at this moment; callers that care must test the
// flag or CanCommandTeamFireSmoke.
std::unique_ptr<CommandOrderRecord> SmokeAt(CommandTeam* team, int type, const MapPosition& goal) {
    if (team == nullptr) return nullptr;
    if (CanCommandTeamFireSmoke(team)) team->flagsA |= kCmdCanFireSmoke;
    else team->flagsA &= ~static_cast<uint32_t>(kCmdCanFireSmoke);
    auto o = NewCommandOrder(team, type);
    if (!o) return nullptr;
    o->variant = 1;
    o->goal = goal;
    // A reporting team gets 20 command periods, another only 3.
    o->duration = static_cast<int16_t>(team->reporting != 0 ? 20 : 3);
    const int d = team->position.DirectionTo(goal);
    o->approachDirection = static_cast<uint8_t>(d);
    o->facing = static_cast<uint8_t>(d);
    if (team->controller == 1) o->setAutoFlag(0);
    return o;
}
}  // namespace

// Mobility 0 maps paces 0, 1, 2, 3 to route kinds 1, 3, 4, 3, with arrival 13 for pace 2 and 11
// otherwise. Other mobility classes map them to 0, 1, 2, 1, with arrival 11 throughout. On false
// the outputs are left unwritten; on success both pointers are written, so neither may be null.
bool MoveRouteKinds(int mobility, int modeB, int* routeKind, int* arrivalKind) {
    if (modeB < 0 || modeB > 3) return false;
    int kind = 0, arrival = 11;
    if (mobility == 0) {
        kind = modeB == 0 ? 1 : modeB == 2 ? 4 : 3;
        arrival = modeB == 2 ? 13 : 11;
    } else {
        kind = modeB == 0 ? 0 : modeB == 2 ? 2 : 1;
    }
    *routeKind = kind;
    *arrivalKind = arrival;
    return true;
}

std::unique_ptr<CommandOrderRecord> MoveOrder(CommandTeam* team, int column, int row, int routeKind, int sub,
                                              int modeA, int modeB, int element) {
    auto o = NewMove(team, routeKind, modeA, modeB);
    if (!o) return nullptr;
    // MapSub turns the orders' 255 for no sub-position into the map's -1.
    SetMapPosition(&o->goal, column, row, MapSub(sub), element, nullptr);
    o->aimPoint = o->goal;
    return o;
}

std::unique_ptr<CommandOrderRecord> MoveAlongWaypointsOrder(CommandTeam* team, int routeKind, int modeA, int modeB,
                                                            const PixelPoint* waypoints, int count) {
    return MoveAlong(team, routeKind, modeA, modeB, waypoints, count);
}

std::unique_ptr<CommandOrderRecord> MoveWithTeamOrder(CommandTeam* team, int column, int row, int routeKind, int sub,
                                                      int modeA, int modeB, int element, CommandTeam* other) {
    auto o = MoveOrder(team, column, row, routeKind, sub, modeA, modeB, element);
    if (!o) return nullptr;
    // The order is a plain move up to here, so a change to MoveOrder or NewMove reaches this one
    // too. The other team is stored as passed, null included.
    o->type = 3;
    o->targetTeam = other;
    return o;
}

std::unique_ptr<CommandOrderRecord> MoveWithTeamAlongWaypointsOrder(CommandTeam* team, int routeKind, int modeA,
                                                                    int modeB, const PixelPoint* waypoints,
                                                                    int count, CommandTeam* other) {
    auto o = MoveAlong(team, routeKind, modeA, modeB, waypoints, count);
    if (!o) return nullptr;
    o->type = 3;
    o->targetTeam = other;
    return o;
}

std::unique_ptr<CommandOrderRecord> RouteStepOrder(CommandTeam* team, const MapPosition& position,
                                                   int approachDirection, int modeA, int modeB, int stepMark) {
    // Unlike the moves, a route step keeps both modes as given, so they must be valid here.
    if (!InModes(modeA, modeB)) return nullptr;
    auto o = NewCommandOrder(team, 1);
    if (!o) return nullptr;
    o->goal = position;
    o->modeA = modeA;
    o->modeB = modeB;
    // Narrowed to a byte: a direction of -1 is stored as 255.
    o->approachDirection = static_cast<uint8_t>(approachDirection);
    o->duration = kRouteStepDuration;
    o->stepMark = static_cast<uint8_t>(stepMark);
    return o;
}

// The third parameter is ignored; the duration is the fourth.
std::unique_ptr<CommandOrderRecord> HaltOrder(CommandTeam* team, int direction, int /*unused*/, int duration) {
    auto o = NewCommandOrder(team, 4);
    if (!o) return nullptr;
    o->setAutoFlag(0);
    o->facing = FacingOr(team, direction);
    o->duration = static_cast<int16_t>(duration);
    return o;
}

std::unique_ptr<CommandOrderRecord> DefendOrder(CommandTeam* team, int direction, int facingGiven, int duration) {
    auto o = NewCommandOrder(team, 11);
    if (!o) return nullptr;
    o->facing = FacingOr(team, direction);
    o->duration = static_cast<int16_t>(duration);
    // facingGiven does not affect which facing is stored; it only marks the order. Both branches
    // write the flag, so the result does not depend on how a new order starts out.
    if (facingGiven) o->orderFlags |= kOrderFacingGiven;
    else o->orderFlags &= ~static_cast<uint32_t>(kOrderFacingGiven);
    return o;
}

// Duration comes before direction here, the reverse of HaltOrder and DefendOrder.
std::unique_ptr<CommandOrderRecord> MakeWaitOrder(CommandTeam* team, int duration, int direction) {
    auto o = NewCommandOrder(team, 13);
    if (!o) return nullptr;
    o->facing = FacingOr(team, direction);
    // Zero means keep the duration the new order came with; WaitFromCurrentOrder relies on this.
    if (duration != 0) o->duration = static_cast<int16_t>(duration);
    return o;
}

std::unique_ptr<CommandOrderRecord> MakePauseOrder(CommandTeam* team, int duration) {
    auto o = NewCommandOrder(team, 5);
    if (!o) return nullptr;
    o->duration = static_cast<int16_t>(duration);
    o->facing = static_cast<uint8_t>(DefaultTeamFacing(team));
    return o;
}

std::unique_ptr<CommandOrderRecord> EngagePositionOrder(CommandTeam* team, const MapPosition& position, int variant) {
    auto o = NewCommandOrder(team, 7);
    if (!o) return nullptr;
    o->goal = position;
    o->aimPoint = position;
    o->variant = static_cast<uint8_t>(variant);
    o->duration = kEngageDuration;
    // Facing and approach both point from where the team stands now to the goal; they are not
    // updated if the team moves later.
    const int d = team->position.DirectionTo(position);
    o->facing = static_cast<uint8_t>(d);
    o->approachDirection = static_cast<uint8_t>(d);
    return o;
}

std::unique_ptr<CommandOrderRecord> FireAtPositionOrder(CommandTeam* team, int column, int row, int sub,
                                                        CommandTeam* target, int element) {
    auto o = NewCommandOrder(team, 14);
    if (!o) return nullptr;
    SetMapPosition(&o->goal, column, row, MapSub(sub), element, nullptr);
    o->aimPoint = o->goal;
    o->targetTeam = target;
    // Must follow SetMapPosition, because the direction is measured to the goal just filled in.
    const int d = team->position.DirectionTo(o->goal);
    o->facing = static_cast<uint8_t>(d);
    o->approachDirection = static_cast<uint8_t>(d);
    return o;
}

std::unique_ptr<CommandOrderRecord> EngageTeamOrder(CommandTeam* team, CommandTeam* other) {
    if (team == nullptr) return nullptr;
    // With nobody to engage, the team defends for one period in its default facing.
    if (other == nullptr) return DefendOrder(team, 255, 0, 1);
    // A team that is not real is handled by position: the approach order carries no targetTeam.
    if (other->real == 0) return ApproachTeamOrder(team, other);
    auto o = NewCommandOrder(team, 6);
    if (!o) return nullptr;
    o->targetTeam = other;
    o->targetSerial = other->serial;
    // Goal and aim are copies of the other team's present position and do not follow it; the
    // pointer and serial above identify the team itself.
    o->goal = other->position;
    o->aimPoint = other->position;
    o->duration = kEngageDuration;
    const int d = team->position.DirectionTo(other->position);
    o->facing = static_cast<uint8_t>(d);
    o->approachDirection = static_cast<uint8_t>(d);
    return o;
}

std::unique_ptr<CommandOrderRecord> ApproachTeamOrder(CommandTeam* team, CommandTeam* other) {
    if (team == nullptr || other == nullptr) return nullptr;
    const int d = team->position.DirectionTo(other->position);
    MapPosition p;
    p.Set(team->position.cellColumn, team->position.cellRow, d, 5, nullptr);
    if (p.IsValid() && team->position.IsWithinCells(p, 1)) {
        // The direction is measured again from the other team's end, so the goal's sub-position in
        // its cell is the one toward this team.
        const int d2 = other->position.DirectionTo(team->position);
        MapPosition q;
        q.Set(other->position.cellColumn, other->position.cellRow, d2, 5, nullptr);
        auto o = EngagePositionOrder(team, q, 0);
        // The engagement has no target team, so the order itself has to carry the fact that the
        // other team started deployed.
        if (o && (other->flagsA & kCmdStartDeployed)) o->orderFlags |= kOrderStartDeployedTarget;
        return o;
    }
    // Otherwise a single route step toward the other team, with the same duration as
    // RouteStepOrder, both modes 3 and step mark 0.
    auto o = NewCommandOrder(team, 1);
    if (!o) return nullptr;
    o->goal = p;
    o->approachDirection = static_cast<uint8_t>(d);
    o->modeA = 3;
    o->modeB = 3;
    o->duration = kRouteStepDuration;
    o->stepMark = 0;
    return o;
}

// --- follow-ups ---------------------------------------------------------------------------

std::unique_ptr<CommandOrderRecord> EngageCurrentGoalOrder(CommandTeam* team) {
    CommandOrderRecord* cur = CurrentRecord(team);
    if (cur == nullptr) return nullptr;
    SetCommandTeamHandledFlag(team, 1);
    // The variant carries over, so a current smoke order, variant 1, leads to an engagement of
    // variant 1.
    return EngagePositionOrder(team, cur->goal, cur->variant);
}

std::unique_ptr<CommandOrderRecord> WaitFromCurrentOrder(CommandTeam* team) {
    CommandOrderRecord* cur = CurrentRecord(team);
    if (cur == nullptr) return nullptr;
    SetCommandTeamHandledFlag(team, 1);
    // If the order has no facing the team's own is tried; if that is above 7 as well,
    // MakeWaitOrder falls back to the default.
    const int d = cur->facing < 8 ? cur->facing : team->facing;
    auto o = MakeWaitOrder(team, 0, d);
    if (o) o->setAutoFlag(cur->autoFlag());
    return o;
}

std::unique_ptr<CommandOrderRecord> DefendAfterCurrentOrder(CommandTeam* team) {
    CommandOrderRecord* cur = CurrentRecord(team);
    if (cur == nullptr) return nullptr;
    // The facing may be 255, which DefendOrder replaces. An automatic order gives a defence of 6
    // periods, any other one of 1000, and the flag is passed on below.
    auto o = DefendOrder(team, cur->facing, 0, cur->autoFlag() ? 6 : 1000);
    if (o) o->setAutoFlag(cur->autoFlag());
    return o;
}

std::unique_ptr<CommandOrderRecord> ReleaseIntoDefendOrder(CommandTeam* team) {
    CommandOrderRecord* cur = CurrentRecord(team);
    if (cur == nullptr) return nullptr;
    NotifyOrderEventToNode(*cur, 32);
    // The event may change the team's current order, so the earlier pointer must not be used past
    // this point; if no order is left, no defence is made.
    cur = CurrentRecord(team);
    if (cur == nullptr) return nullptr;
    auto o = DefendOrder(team, cur->facing, 0, 0);
    if (o) o->setAutoFlag(cur->autoFlag());
    return o;
}

std::unique_ptr<CommandOrderRecord> PersistentEngageOrder(CommandTeam* team) {
    CommandOrderRecord* cur = CurrentRecord(team);
    if (cur == nullptr) return nullptr;
    SetCommandTeamHandledFlag(team, 1);
    // A target team takes precedence over the goal. Either call may yield an order with a short
    // duration, which is overwritten below.
    auto o = cur->targetTeam != nullptr ? EngageTeamOrder(team, cur->targetTeam)
                                        : EngagePositionOrder(team, cur->goal, cur->variant);
    if (o) {
        // Replaces the usual kEngageDuration of 1; the value must stay within int16_t, at most
        // 32767.
        o->duration = 16000;
        o->setAutoFlag(0);
    }
    return o;
}

std::unique_ptr<CommandOrderRecord> EngageCurrentTargetOrder(CommandTeam* team) {
    CommandOrderRecord* cur = CurrentRecord(team);
    if (cur == nullptr) return nullptr;
    SetCommandTeamHandledFlag(team, 1);
    // Without a target the current order is cancelled with code 6 and null returned. The handled
    // flag is already set by then, and cur must not be read after the cancel.
    if (cur->targetTeam == nullptr) {
        CancelCommandTeamOrder(team, 6);
        return nullptr;
    }
    return EngageTeamOrder(team, cur->targetTeam);
}

// --- smoke ---------------------------------------------------------------------------------

bool CanCommandTeamFireSmoke(const CommandTeam* team) {
    // The order of the tests matters: battleTeam is dereferenced only after it was found not null.
    return team != nullptr && team->battleTeam != nullptr && !(team->flagsC & kCmdStatic) &&
           CanTeamFireSmoke(*team->battleTeam, -1);
}

std::unique_ptr<CommandOrderRecord> SmokeOrder(CommandTeam* team, int column, int row, int sub, int element) {
    const int s = MapSub(sub);
    // Refused before SmokeAt runs, so a bad cell leaves the team's smoke flag untouched. A sub of
    // 255 has become -1 and passes; 8 does not.
    if (column < 0 || row < 0 || column >= CellColumns() || row >= CellRows() || s < -1 || s > 7) return nullptr;
    MapPosition goal;
    goal.Set(column, row, s, element, nullptr);
    return SmokeAt(team, 14, goal);
}

std::unique_ptr<CommandOrderRecord> SmokePositionOrder(CommandTeam* team, const MapPosition& position) {
    return SmokeAt(team, 7, position);
}

void ClearEngagementsBeyond(const MapPosition& position, int side) {
    // The side indexes sideReal, so anything but 0 or 1 has to stop here.
    if (side != 0 && side != 1) return;
    // A copy of the serial ids: clearing a chain may free teams of the list.
    std::vector<int16_t> serials;
    for (CommandTeam* t : CommandTeamsOf().sideReal[side]) serials.push_back(t->serial);
    for (int16_t serial : serials) {
        // Looked up again on each pass: a team freed by an earlier clearing is skipped, not
        // reached through a stale pointer.
        CommandTeam* t = FindCommandTeamById(serial);
        if (t == nullptr) continue;
        const CommandOrder* head = t->queuedOrder.get();
        if (head == nullptr || (head->type != 6 && head->type != 7)) continue;
        // Example: with the position 7 cells straight to one side, a goal 10 cells out on the same
        // bearing is cleared, one 5 cells out is kept, and one at exactly 7 is cleared.
        if (CellStepDistance(t->position, head->goal) < CellStepDistance(t->position, position)) continue;
        if (t->position.BearingTo(head->goal) != t->position.BearingTo(position)) continue;
        FinishAndClearOrderChain(t, 2);
    }
}

namespace {
// The team's refused positions: a tile list kept as its tile-list record.
class RefusedPositions final : public TileListRecord {
public:
    TileList first;
};
}  // namespace

std::unique_ptr<CommandOrderRecord> TakeCoverOrder(CommandTeam* team) {
    auto o = DefendOrder(team, 255, 0, 3);
    if (!o) return nullptr;
    const int c = team->commandClass;
    // A one-time allowance: the bit is cleared only once the order exists, so a failed
    // construction does not use it up.
    if (team->flagsA & kCmdCreated) {
        team->flagsA &= ~static_cast<uint32_t>(kCmdCreated);
        o->duration = 5;
    } else if (team->mobilityClass == 0 && (c < 17 || c > 19)) {
        o->duration = static_cast<int16_t>(GetPositionCover(c, team->position, -1) <= 64 ? 1 : 5);
    }
    return o;
}

void AddRefusedPosition(CommandTeam* team, const MapPosition& position) {
    if (team == nullptr) return;
    // The cast gives null both for no record and for one of another kind; in the second case the
    // new list replaces that record.
    auto* list = dynamic_cast<RefusedPositions*>(team->tileList.get());
    if (list == nullptr) {
        auto made = std::make_unique<RefusedPositions>();
        // The raw pointer is taken before ownership moves to the team; the object itself stays
        // where it is.
        list = made.get();
        team->tileList = std::move(made);
    }
    // The old chain becomes the tail of the new node, so the newest refusal comes first.
    list->first = NewTileListNode(std::move(list->first), position);
}

const TileListNode* RefusedPositionsOf(const CommandTeam* team) {
    const auto* list = team != nullptr ? dynamic_cast<const RefusedPositions*>(team->tileList.get()) : nullptr;
    return list != nullptr ? list->first.get() : nullptr;
}

// --- shared queries ------------------------------------------------------------------------

int SideDefaultFacing(int side) {
    if (side != 0 && side != 1) return 255;
    return CurrentBattleAI().sides[side].mainDirection;
}

// A team with a nonzero controller uses the first facing that is not 255: its own, its goal's,
// then its battle team's. Failing that, or with controller 0, it faces the middle of an arc
// spanning the known enemies, and without such an arc it takes the side's default.
int DefaultTeamFacing(const CommandTeam* team) {
    if (team == nullptr) return 255;
    if (team->controller != 0) {
        if (team->facing != 255) return team->facing;
        if (team->goalFacing != 255) return team->goalFacing;
        if (team->battleTeam != nullptr && team->battleTeam->facing != 255) return team->battleTeam->facing;
    }
    const int side = team->side;
    if (side == 0 || side == 1) {
        // The full circle 0..359 stands for no arc yet and is tested for at the end.
        int16_t start = 0, end = 359;
        bool formed = false;
        for (const CommandTeam* e : CommandTeamsOf().side[1 - side]) {
            // Real enemies count only once placed; those that are not real always count.
            if (!(e->flagsA & kCmdPlaced) && e->real != 0) continue;
            // An enemy in the same cell gives no useful bearing.
            if (SameCell(e->position, team->position)) continue;
            const int16_t b = static_cast<int16_t>(team->position.BearingTo(e->position));
            if (!formed) {
                // The first enemy opens an arc of 15 degrees to each side of its bearing.
                start = AddAngle(b, -15);
                end = AddAngle(b, 15);
                formed = true;
                continue;
            }
            // The extension is tried on copies and kept only if the result is under 180, so an
            // enemy that would open the arc further is ignored. Which one that is depends on the
            // order of the list.
            int16_t s = start, en = end;
            if (ExtendArcToAngle(b, &s, &en) < 180) {
                start = s;
                end = en;
            }
        }
        // Start plus half the clockwise width: one enemy at bearing 90 gives 75..105, width 30,
        // and 75 + 15 = 90, which is then turned into an octant.
        if (start != 0 || end != 359) return AngleToOctant(AddAngle(start, static_cast<int16_t>(AngleClockwiseDiff(start, end) / 2)));
    }
    return SideDefaultFacing(side);
}

// Compares the cell only; sub-position and element may differ.
bool SameCell(const MapPosition& a, const MapPosition& b) {
    return a.cellColumn == b.cellColumn && a.cellRow == b.cellRow;
}

int CellStepDistance(const MapPosition& a, const MapPosition& b) {
    const int dc = std::abs(a.cellColumn - b.cellColumn), dr = std::abs(a.cellRow - b.cellRow);
    const int mx = std::max(dc, dr), mn = std::min(dc, dr);
    // Diagonal steps cost 3/7 extra, rounded down: differences of 4 and 3 give (28 + 9) / 7 = 5.
    return (7 * mx + 3 * mn) / 7;
}

// Chance that at least one of two independent chances in 128ths comes true: 64 and 64 give 128 -
// 64 * 64 / 128 = 96. If one is 0 the other is returned unchecked; otherwise a result outside
// 0..128 becomes 0.
int CombineChances128(int a, int b) {
    if (b == 0) return a;
    if (a == 0) return b;
    const int r = 128 - (128 - a) * (128 - b) / 128;
    return (r > 128 || r < 0) ? 0 : r;
}

// Decides by class number alone, without looking at a team's mobilityClass.
bool IsMobilityOneClass(int c) { return c == 11 || c == 12 || c == 13 || c == 19; }
