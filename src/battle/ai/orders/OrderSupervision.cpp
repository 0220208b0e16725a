/*
 * Each real team's orders are checked against a numbered list of rules, and a rule that ends or
 * replaces an order also ends that team's check. Two fields carry the state: currentOrder, and
 * queuedOrder, the head of a chain owned link by link through next. Replacement engagements come
 * from ChooseOrderAgainstTeam, which weighs sight, the contact grid and who controls the team.
 * TeamFireEffect supplies the figure that decides whether a target is worth the change. The
 * remaining functions drop outdated engagements, release an order's route and copy a move chain
 * into waypoints.
 */
#include "battle/ai/orders/OrderSupervision.h"

#include <vector>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/CellVisibility.h"
#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/StepCosts.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/Notifications.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {
constexpr uint32_t kMortarHEPresent = 0x800000u;  // flags A: a cached mortar high-explosive range

int16_t Period() { return CommandLayer().commandPeriod; }

// Takes a snapshot of serials rather than pointers, so a walk can look each team up again and skip
// one that has left the list since the walk began.
std::vector<int16_t> SerialsOf(const std::vector<CommandTeam*>& list) {
    std::vector<int16_t> out;
    out.reserve(list.size());
    for (const CommandTeam* t : list) out.push_back(t->serial);
    return out;
}

int EngageCount(const CommandOrderRecord* o) {
    return o != nullptr ? static_cast<int>((o->orderFlags & kOrderEngageMask) >> kOrderEngageShift) : 0;
}
bool IsStatic(const CommandTeam* t) { return (t->flagsC & kCmdStatic) != 0; }
bool Placed(const CommandTeam* t) { return (t->flagsA & kCmdPlaced) != 0; }
bool HasMortarHE(const CommandTeam* t) { return (t->flagsA & kMortarHEPresent) != 0; }
bool IsArmourClass(int c) { return c == 11 || c == 12 || c == 13 || c == 19; }
bool IsAntiArmourClass(int c) { return c == 4 || c == 14 || c == 15 || c == 16; }
// This set differs from IsHeavyClass: it has class 9 and lacks 4 and 14 to 16. It picks the
// firepower kind in TeamFireEffect, while IsHeavyClass picks targets for rule 10.
bool IsHeavyTargetClass(int c) { return c == 9 || (c >= 11 && c <= 13) || c == 19; }
// Must hold before battleTeam is dereferenced on both sides; a marker team fails it.
bool BothReal(const CommandTeam* a, const CommandTeam* b) {
    return a->real != 0 && b->real != 0 && a->battleTeam != nullptr && b->battleTeam != nullptr;
}

const ContactGridEntry* EntryOf(const CommandTeam* a, const CommandTeam* b) {
    if (!BothReal(a, b)) return nullptr;
    return GetContactEntry(a->battleTeam->side, a->battleTeam->id, b->battleTeam->id);
}
// Sighted (line of sight) and in range (a clear line).
bool SightedAndInRange(const CommandTeam* a, const CommandTeam* b) {
    const ContactGridEntry* e = EntryOf(a, b);
    return e != nullptr && e->lineOfSight != 0 && e->inSight != 0;
}

// Ends the head with a code: finished when it has a chained order, else the chain is cleared.
void EndHead(CommandTeam* team, CommandOrderRecord* head, int code) {
    if (head->next) FinishCommandOrder(head, code);
    else FinishAndClearOrderChain(team, code);
}

void Announce32001(const CommandTeam* team) {
    if (team->reporting != 0 && !IsStatic(team)) AnnounceTeamMessage(BattleText{32001, {}}, team, 3);
}

// Looks for one placed enemy that is of the wanted class, known to the team and open to a fire
// effect of at least 26 out of 127. The side check comes first because 1 - side is used as an
// index.
bool WorthEngaging(const CommandTeam* team, bool heavy) {
    if (team == nullptr || (team->side != 0 && team->side != 1)) return false;
    for (const CommandTeam* e : CommandTeamsOf().sideReal[1 - team->side]) {
        if (!Placed(e)) continue;
        if (heavy ? !IsHeavyClass(e->commandClass) : !IsArmourClass(e->commandClass)) continue;
        bool known = false;
        // With a grid entry, both the entry and the enemy's own spotted count must agree. Without
        // one, cell visibility decides, but just for pairs with a marker in them; two real teams
        // without an entry count as unknown to each other.
        if (const ContactGridEntry* entry = EntryOf(team, e)) known = entry->spotted != 0 && e->battleTeam->spotted > 0;
        else known = !BothReal(team, e) && CellsVisible(team->position, e->position, static_cast<int>(team->sightKind),
                                                        static_cast<int>(e->sightKind));
        if (known && TeamFireEffectOn(team, e) >= 26) return true;
    }
    return false;
}

// Rules 9 and 10: the chain gives way to the fire target or to cover.
void ReactToArmour(CommandTeam* team) {
    FinishAndClearOrderChain(team, 17);
    CommandTeam* target = GetFireTarget(team);
    std::unique_ptr<CommandOrderRecord> made =
        target != nullptr ? ChooseOrderAgainstTeam(team, target) : TakeCoverOrder(team);
    if (!made) return;
    SetChainHead(team, std::move(made));
    SetCommandTeamHandledFlag(team, 1);
}

// The rules run in a fixed order. The finish and cancel calls can destroy the order that o points
// to, so each branch that makes one returns without reading o again.
void SuperviseTeam(CommandTeam* t, int gameKind) {
    // 1.
    if (gameKind == 4 && LessonServices().LessonHoldsCommandTeam(*t)) {
        CancelCommandTeamOrder(t, 0);
        return;
    }
    CommandOrderRecord* o = AsRecord(t->queuedOrder.get());
    // 2.
    if (o == nullptr) return;
    // 3.
    if (t->moveRate == 0 && o->type == 1) {
        DismountIfCarrying(t);
        FinishAndClearOrderChain(t, 10);
        return;
    }
    // 4. An engagement of a team follows its target.
    if (o->type == 6) {
        CommandTeam* target = o->targetTeam;
        // The stored aim point is refreshed as the target moves, so later readers of the order do
        // not use the place where the target stood at the start.
        if (target != nullptr && !SameMapPlace(o->aimPoint, target->position)) o->aimPoint = target->position;
        // An automatic engagement that has not engaged once is dropped after three periods:
        // created in period 10, it ends in period 13.
        if (o->autoFlag() != 0 && EngageCount(o) == 0 && Period() - o->createdPeriod >= 3) {
            EndHead(t, o, 2);
            return;
        }
        // A marker target counts as gone just when it is no longer placed; a real one also when
        // its state code is 0.
        const bool gone = target == nullptr || !Placed(target) ||
                          (target->real != 0 && GetTeamStateCode(*target, nullptr) == 0);
        if (gone && t->controller == 0) {
            // With a chained order waiting, the team moves on to it. Without a target there is no
            // position to fire at, so the order simply ends.
            if (o->next || target == nullptr) {
                EndHead(t, o, 2);
                return;
            }
            // The replacement is built before the old chain is cleared, and installed after it, so
            // that the clearing does not remove the new order as well.
            auto made = EngagePositionOrder(t, target->position, 0);
            if (made) {
                const int sub = ChooseApproachSubCell(t, target);
                if (sub != made->goal.subPosition) made->goal.SetSubCell(sub);
                // A duration of 1 lets rule 8 end the order as soon as the period is one past
                // createdPeriod, so the last known position is not held for long.
                made->duration = 1;
            }
            FinishAndClearOrderChain(t, 2);
            if (made) SetChainHead(t, std::move(made));
            return;
        }
    }
    // 5.
    if (t->commandClass == 5 && (o->type == 6 || o->type == 7) && EngageCount(o) >= 3) {
        FinishAndClearOrderChain(t, 0);
        Announce32001(t);
        if (IsCommandOrderType(t->currentOrder.get(), 14)) CancelCommandTeamOrder(t, 2);
        return;
    }
    // 6.
    if (HasMortarHE(t) && (o->type == 6 || o->type == 7) && EngageCount(o) >= 6) {
        Announce32001(t);
        CancelCommandTeamOrder(t, 2);
        return;
    }
    // 7.
    if (o->type == 7 && o->variant == 1 && !(t->flagsA & kCmdCanFireSmoke)) {
        FinishAndClearOrderChain(t, 19);
        return;
    }
    // 8.
    if (t->controller == 0 && Period() - o->createdPeriod >= o->duration) {
        EndHead(t, o, 5);
        return;
    }
    // Stays null for other order types, so rules 9 and 10 cannot read a target from an order that
    // is not a team engagement.
    const CommandTeam* oTarget = o->type == 6 ? o->targetTeam : nullptr;
    // 9.
    if (IsAntiArmourClass(t->commandClass) && IsComputerManaged(t) &&
        (o->type == 1 || (o->type == 6 && oTarget != nullptr && !IsArmourClass(oTarget->commandClass))) &&
        ArmourWorthEngaging(t)) {
        ReactToArmour(t);
        return;
    }
    // 10.
    if (IsArmourClass(t->commandClass) && IsComputerManaged(t) &&
        (o->type == 1 || (o->type == 6 && oTarget != nullptr && !IsHeavyClass(oTarget->commandClass) &&
                          TeamFireEffectOn(oTarget, t) < 26)) &&
        HeavyTargetWorthEngaging(t)) {
        ReactToArmour(t);
        return;
    }
    // 11.
    const CommandOrderRecord* q = AsRecord(t->currentOrder.get());
    const BattleAI& ai = CurrentBattleAI();
    const int slot = t->aiGroup;
    // Applies to an automatic move queued behind a current order of type 8, for groups 1 to 3 of
    // the side the AI plays. Mission 4 needs a recently engaged group, mission 6 a group with a
    // known member.
    if (o->type == 1 && o->autoFlag() != 0 && q != nullptr && q->type == 8 && ai.aiSide == t->side &&
        slot >= 1 && slot <= 3) {
        const int mission = ai.GroupMissionOf(t->side, slot);
        if ((mission == 4 && GroupRecentlyEngaged(t->side, slot)) ||
            (mission == 6 && GroupHasKnownMember(t->side, slot))) {
            if (CommandTeam* target = GetFireTarget(t)) {
                if (auto made = ChooseOrderAgainstTeam(t, target)) {
                    // The engagement goes in front and the old chain is kept behind it, so the
                    // move resumes afterwards. The chain must be moved into next first; assigning
                    // the head first would destroy it.
                    made->next = std::move(t->queuedOrder);
                    t->queuedOrder = std::move(made);
                    SetCommandTeamHandledFlag(t, 1);
                }
            }
            // Returns even when no target or order was found, so rule 12 is skipped for this pass.
            return;
        }
    }
    // 12.
    CommandOrderRecord* cur = AsRecord(t->currentOrder.get());
    if (cur == nullptr) return;
    if (cur->type == 7 && cur->variant == 1 && !(t->flagsA & kCmdCanFireSmoke)) {
        CancelCommandTeamOrder(t, 2);
        return;
    }
    // While the queued engagement follows its team, the type 14 order being carried out has to be
    // re-aimed separately, as it holds its own aim point.
    if (o->type == 6 && cur->type == 14 && o->targetTeam != nullptr) cur->aimPoint = o->targetTeam->position;
    if (t->controller == 0 && Period() - cur->createdPeriod >= cur->duration) CancelCommandTeamOrder(t, 2);
}
}  // namespace

// Each serial is looked up again because supervising one team may free others. Group missions are
// checked last, when the orders of this pass have settled.
void SuperviseTeamOrders(int gameKind) {
    for (int16_t serial : SerialsOf(CommandTeamsOf().real)) {
        CommandTeam* t = FindCommandTeamById(serial);
        if (t != nullptr && t->real != 0) SuperviseTeam(t, gameKind);
    }
    CommanderCheckGroupMissions();
}

// Returns null for a missing team or target, and may also pass on a null from the order
// constructors, so callers must test the result. The order is handed over unlinked; the caller
// puts it in the chain.
std::unique_ptr<CommandOrderRecord> ChooseOrderAgainstTeam(CommandTeam* team, CommandTeam* target) {
    if (team == nullptr || target == nullptr) return nullptr;
    // 1.
    bool sees = false;
    // A movable team passes this test unseen, but a computer team must still be sighted and in
    // range below before it gets an order against the team itself.
    if (team->flagsA & kCmdMovable) sees = true;
    else if (BothReal(team, target)) sees = SightedAndInRange(team, target);
    else sees = CellsVisible(team->position, target->position, static_cast<int>(team->sightKind),
                             static_cast<int>(target->sightKind));
    // 2.
    if (target->flagsA & kCmdStartDeployed) {
        // The position is copied, so it does not depend on the target's record while teams are
        // being freed.
        const MapPosition at = target->position;
        FreeTeamsNotAt(at);
        return DefendOrder(team, 255, 0, 1);
    }
    const bool computer = team->controller == 0;
    // 3.
    if (sees) {
        if (computer && !SightedAndInRange(team, target)) return EngagePositionOrder(team, target->position, 0);
        auto o = EngageTeamOrder(team, target);
        // A computer team's order lasts one period, so the choice is soon made afresh. The 16000
        // leaves the end to other rules.
        if (o) o->duration = static_cast<int16_t>(computer ? 1 : 16000);
        return o;
    }
    // 4.
    auto o = EngagePositionOrder(team, target->position, 0);
    // A computer team with the mortar flag also gets the long duration; rule 6 then limits it by
    // its engagement count.
    if (o) o->duration = static_cast<int16_t>(computer && !HasMortarHE(team) ? 1 : 16000);
    return o;
}

// Picks the part of the target's cell that lies towards the team, spreading fire by counting what
// friendly teams already aim at. -1 means the centre, and is also the answer for a missing team.
int ChooseApproachSubCell(const CommandTeam* team, const CommandTeam* target) {
    if (team == nullptr || target == nullptr) return -1;
    const int targetSub = target->position.subPosition;
    // 1.
    if (BothReal(team, target) && !IsStatic(team) && !IsStatic(target) &&
        team->position.CellDistance(target->position) <= 1 &&
        BattleTeamsSeeEachOther(team->battleTeam, target->battleTeam))
        return targetSub;
    // 2.
    const int d = target->position.DirectionTo(team->position);
    int aiming[9] = {};  // sub-positions -1..7
    if (team->side == 0 || team->side == 1) {
        for (const CommandTeam* f : CommandTeamsOf().sideReal[team->side]) {
            const CommandOrder* head = f->queuedOrder.get();
            if (head == nullptr || head->type != 7 || !SameCell(head->goal, target->position)) continue;
            const int s = head->goal.subPosition;
            if (s >= -1 && s <= 7) ++aiming[s + 1];
        }
    }
    // Accepts the direction d and its two neighbours on the ring: for d = 0 these are 7, 0 and 1.
    // The centre, -1, fails, so a sub-position that passes is a valid index into aiming once 1 is
    // added.
    auto nearD = [d](int s) { return d >= 0 && d <= 7 && s >= 0 && s <= 7 && (s == d || s == (d + 1) % 8 || s == (d + 7) % 8); };
    // 3.
    if (targetSub >= -1 && targetSub <= 7 && aiming[targetSub + 1] == 0 && nearD(targetSub)) return targetSub;
    // 4.
    const int enemy = target->side;
    if (enemy == 0 || enemy == 1) {
        const CommandTeam* best = nullptr;
        for (const CommandTeam* e : CommandTeamsOf().side[enemy]) {
            if (!SameCell(e->position, target->position) || !nearD(e->position.subPosition)) continue;
            // The strict comparison keeps the first enemy in the list when several are aimed at
            // equally often.
            if (best == nullptr || aiming[e->position.subPosition + 1] < aiming[best->position.subPosition + 1]) best = e;
        }
        if (best != nullptr) return best->position.subPosition;
    }
    // 5.
    return d;
}

// Clears the chain of a computer-managed team whose engagement no longer matches its fire target;
// the new order is left to later choices. Type 7 orders compare cells, so a target shifting within
// its cell changes nothing. Variant 1 is exempt.
void RetargetEngagements() {
    for (int16_t serial : SerialsOf(CommandTeamsOf().real)) {
        CommandTeam* t = FindCommandTeamById(serial);
        if (t == nullptr || t->real == 0 || !IsComputerManaged(t)) continue;
        const CommandOrderRecord* head = AsRecord(t->queuedOrder.get());
        if (head == nullptr || (head->type != 6 && head->type != 7) || head->variant == 1) continue;
        const CommandTeam* target = GetFireTarget(t);
        if (target == nullptr) continue;
        if (head->type == 6 && head->targetTeam == target) continue;
        if (head->type == 7 && SameCell(head->goal, target->position)) continue;
        FinishAndClearOrderChain(t, 2);
    }
}

void ReleaseOrderRoute(CommandOrder& order, int code) {
    CommandTeam* owner = GetCommandOrderOwner(&order);
    if (owner == nullptr) return;
    // No event is reported while all teams are being freed, but the route nodes are still given
    // back below.
    if (!CommandTeamsOf().freeingAll) NotifyOrderEventToNode(order, code);
    if (GetOrderAutoFlag(&order) == 0) {
        owner->lastInitiativeCheck = Period();
        owner->flagsC &= ~static_cast<uint32_t>(kCmdInitiativeTaken);
    }
    if (owner->routeNode != 0xFFFF) FreeRouteNodes(static_cast<int16_t>(owner->routeNode));
    // Resetting the index to the empty mark keeps a second release from freeing the same nodes
    // twice.
    owner->routeNode = 0xFFFF;
    owner->secondRouteNode = -1;
}

// The buffer needs room for 128 waypoints, since up to 127 are written from index 1.
int CopyPlannedRoute(const CommandTeam* team, Waypoint* waypoints) {
    return waypoints != nullptr ? CopyRouteEntries(team, waypoints + 1, 127) : 0;
}

// Just the head is tested for type 1; the orders chained behind it are copied whatever their type.
// A null argument, another head type or a max of 0 gives 0.
int CopyRouteEntries(const CommandTeam* team, Waypoint* out, int max) {
    if (team == nullptr || out == nullptr) return 0;
    const CommandOrder* head = team->queuedOrder.get();
    if (head == nullptr || head->type != 1) return 0;
    if (max > 127) max = 127;
    int n = 0;
    for (const CommandOrder* o = head; o != nullptr && n < max; o = o->next.get()) {
        Waypoint& w = out[n++];
        w.tile = o->goal.tileIndex;
        w.element = static_cast<uint8_t>(o->goal.element);
        const CommandOrderRecord* r = AsRecord(o);
        w.facing = r != nullptr ? r->stepMark : 0;
    }
    return n;
}

bool IsComputerManaged(const CommandTeam* team) {
    if (team == nullptr) return false;
    const int cur = team->currentOrder ? team->currentOrder->type : -1;
    // A current order of type 14 is never interrupted by the rules that ask this, whoever controls
    // the team. A type 11 order makes a controller 1 team count as managed.
    if (cur == 14) return false;
    return (cur == 11 && team->controller == 1) || team->controller == 0;
}

bool IsCommandOrderType(const CommandOrder* order, int type) { return order != nullptr && order->type == type; }
bool IsHeavyClass(int c) { return c == 4 || (c >= 11 && c <= 16) || c == 19; }
bool IsClass7Or20(int c) { return c == 7 || c == 20; }

bool IsFixedGunArmour(const CommandTeam* team) {
    if (team == nullptr || !IsArmourClass(team->commandClass) || team->battleTeam == nullptr) return false;
    const BattleTeam& bt = *team->battleTeam;
    // The type number is checked against the side's table before it is used as an index.
    if (bt.data.teamType < 0 || bt.data.teamType >= TeamTypeCount(bt.side)) return false;
    return TeamTypeAt(bt.side, bt.data.teamType).fixedGunFlag == 1;
}

bool ArmourWorthEngaging(const CommandTeam* team) { return WorthEngaging(team, false); }
bool HeavyTargetWorthEngaging(const CommandTeam* team) { return WorthEngaging(team, true); }

bool GroupRecentlyEngaged(int side, int group) {
    if ((side != 0 && side != 1) || group < 0 || group > 4) return false;
    return CurrentBattleAI().sides[side].groups[group].AnyMemberRecentlyEngaged();
}

bool GroupHasKnownMember(int side, int group) {
    if ((side != 0 && side != 1) || group < 0 || group > 4) return false;
    return CurrentBattleAI().sides[side].groups[group].AnyMemberKnown();
}

// Compares the cell, the sub-position and the element; tileIndex takes no part.
bool SameMapPlace(const MapPosition& a, const MapPosition& b) {
    return a.cellColumn == b.cellColumn && a.cellRow == b.cellRow && a.subPosition == b.subPosition &&
           a.element == b.element;
}

// Three sources, by what is known: a class-based estimate without a real attacker, team firepower
// with both real, and a sum over the attacker's soldiers when just the attacker is real.
int TeamFireEffect(const CommandTeam* a, int classA, const MapPosition& positionA, const CommandTeam* b, int classB,
                   const MapPosition& positionB) {
    const BattleTeam* attacker = a != nullptr && a->real != 0 ? a->battleTeam : nullptr;
    const BattleTeam* target = b != nullptr && b->real != 0 ? b->battleTeam : nullptr;
    if (classA == 255) classA = 1;
    if (classB == 255) classB = 1;
    MapPosition pa = positionA, pb = positionB;
    // Filling in the tile works on local copies, so the caller's positions stay as they were. A
    // position off the grid keeps its negative tile and gives 0.
    if (pa.tileIndex < 0 && pa.IsCellInGrid()) pa.SetSubCell(-1);
    if (pb.tileIndex < 0 && pb.IsCellInGrid()) pb.SetSubCell(-1);
    const int tileA = pa.tileIndex, tileB = pb.tileIndex;
    if (tileA < 0 || tileB < 0) return 0;
    if (attacker == nullptr) return GetExposureEstimate(classA, tileA, classB, tileB);
    if (target != nullptr) return TraitValueTo128(static_cast<int16_t>(GetTeamFirepowerAgainst(*attacker, tileA, *target, tileB)));
    const int range = GetElementDistance(tileA, 5, tileB, 5, true);
    const int heavy = IsHeavyTargetClass(classB) ? 1 : 0;
    int16_t sum = 0;
    uint8_t cursor = 0;
    // The cursor holds the place in the member walk between calls, so it must start at 0 and live
    // outside the loop.
    while (const BattleSoldier* s = NextActiveTeamMember(*attacker, &cursor))
        sum = static_cast<int16_t>(sum + GetSoldierBestFirepower(*s, range, heavy));
    return TraitValueTo128(sum);
}

int TeamFireEffectOn(const CommandTeam* a, const CommandTeam* b) {
    if (a == nullptr || b == nullptr) return 0;
    return ::TeamFireEffect(a, a->commandClass, a->position, b, b->commandClass, b->position);
}
