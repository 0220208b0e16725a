/*
 * Creates, frees and edits command teams and the orders they hold. The global list owns the teams;
 * the other lists hold plain pointers, so each insertion or removal is followed by
 * RebuildCommandTeamLists. Freeing a team or changing its class first cancels its own orders, then
 * makes other teams' orders let go of it. Changing the class also sets the strength limits, which
 * later strength changes are checked against. Setters mostly ignore values out of range without
 * reporting it, so a caller that must know has to read the value back.
 */
#include "battle/units/CommandTeams.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"
#include "data/UnitClassRules.h"
#include "data/UnitClasses.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool IsStaticClass(int c) { return InRange(c, 14, 16); }

// Returns null without a battle team or when the type index lies outside its side's table; callers
// then keep their own defaults.
const TeamTypeRecord* TeamTypeOfBattle(const BattleTeam* t) {
    if (t == nullptr || t->data.teamType < 0 || t->data.teamType >= TeamTypeCount(t->side)) return nullptr;
    return &TeamTypeAt(t->side, t->data.teamType);
}

// The -1 for a team not in the list matters to the walks below, which add 1 and take 0 to mean not
// found.
int Position(const CommandTeamLists& lists, const CommandTeam* team) {
    for (size_t i = 0; i < lists.global.size(); ++i)
        if (lists.global[i].get() == team) return static_cast<int>(i);
    return -1;
}

// The side code bits of a cell's flag word.
constexpr int kSideCodeShift = 5;
// The code fills bits 5 and 6, a mask of 0x60; the other bits of the word are kept.
constexpr uint32_t kSideCodeMask = 3u << kSideCodeShift;

void StoreSideCode(const MapPosition& p) {
    CellAnalysis* cell = CellAnalysisOf(p);
    if (cell == nullptr) return;
    int code = GetCellTeamSide(p);
    // The field is two bits wide, so 255 for an empty cell is stored as 3. Codes 0, 1 and 2 go in
    // as they are; 2, for both sides, becomes 0x40.
    if (code == 255) code = 3;
    cell->aiFlagsB = (cell->aiFlagsB & ~kSideCodeMask) | (static_cast<uint32_t>(code & 3) << kSideCodeShift);
}


// Starting figures for a class. maxStrength serves for both the strength and the base strength
// limit, and a team type record can replace it along with members.
struct ClassDefaults {
    int16_t cellSpace, mobility, maxStrength, sightKind, members;
};
ClassDefaults DefaultsOf(int c) {
    switch (c) {
        case 0: case 17: return {1, 0, 2, 0, 1};
        case 1: return {3, 0, 3, 0, 5};
        case 2: return {2, 0, 3, 0, 3};
        case 3: return {3, 0, 3, 0, 6};
        case 4: case 5: return {1, 0, 3, 0, 2};
        case 6: return {2, 0, 6, 0, 5};
        case 7: return {2, 0, 3, 0, 5};
        case 8: return {4, 4, 5, 1, 10};
        case 9: return {4, 3, 5, 1, 10};
        case 10: case 18: case 20: return {4, 2, 5, 1, 10};
        case 11: case 12: case 13: case 19: return {4, 1, 15, 1, 10};
        default: return {2, 5, 6, 1, 10};  // 14, 15, 16
    }
}
}  // namespace

// The lists belong to the current battle's units and must exist before anything here is called.
CommandTeamLists& CommandTeamsOf() { return *CurrentBattleUnits().commandTeams; }

// --- lists -----------------------------------------------------------------------------

void RebuildCommandTeamLists() {
    // Walking the global list from its head gives the other lists the same order. A team whose
    // side is neither 0 nor 1 can appear only in the real list.
    CommandTeamLists& l = CommandTeamsOf();
    l.real.clear();
    for (auto& s : l.side) s.clear();
    for (auto& s : l.sideReal) s.clear();
    for (const auto& p : l.global) {
        CommandTeam* t = p.get();
        if (t->real) l.real.push_back(t);
        if (t->side == 0 || t->side == 1) {
            l.side[t->side].push_back(t);
            if (t->real) l.sideReal[t->side].push_back(t);
        }
    }
}

// Steps through the marker teams, those with real at 0; null starts at the head. The place is
// looked up afresh on each call, so teams added between calls do not upset the walk.
CommandTeam* NextUndeployedCommandTeam(const CommandTeam* team) {
    const CommandTeamLists& l = CommandTeamsOf();
    const int start = team == nullptr ? 0 : Position(l, team) + 1;
    // A team that has left the list also gives a start of 0. Ending here keeps the walk from
    // beginning again at the head.
    if (team != nullptr && start == 0) return nullptr;
    for (size_t i = static_cast<size_t>(start); i < l.global.size(); ++i)
        if (!l.global[i]->real) return l.global[i].get();
    return nullptr;
}

CommandTeam* NextUndeployedTeamOfSide(const CommandTeam* team, int side) {
    if (side != 0 && side != 1) return nullptr;
    // The team passed in only marks the place to go on from, so it need not be of the wanted side.
    for (CommandTeam* t = NextUndeployedCommandTeam(team); t != nullptr; t = NextUndeployedCommandTeam(t))
        if (t->side == side) return t;
    return nullptr;
}

// Unlike the marker walk, this takes real teams too. The mark is set by MarkAllCommandTeams, or at
// creation when no position is given.
CommandTeam* NextMarkedCommandTeam(const CommandTeam* team) {
    const CommandTeamLists& l = CommandTeamsOf();
    const int start = team == nullptr ? 0 : Position(l, team) + 1;
    if (team != nullptr && start == 0) return nullptr;
    for (size_t i = static_cast<size_t>(start); i < l.global.size(); ++i)
        if (l.global[i]->flagsC & kCmdMark) return l.global[i].get();
    return nullptr;
}

void MarkAllCommandTeams(bool mark) {
    for (auto& t : CommandTeamsOf().global) {
        if (mark) t->flagsC |= kCmdMark;
        else t->flagsC &= ~kCmdMark;
    }
}

int CountCommandTeams() { return static_cast<int>(CommandTeamsOf().global.size()); }

CommandTeam* FindCommandTeamById(int serial) {
    for (auto& t : CommandTeamsOf().global)
        if (t->serial == serial) return t.get();
    return nullptr;
}

int CountDeployedAITeams() {
    int n = 0;
    for (CommandTeam* t : CommandTeamsOf().real)
        if (t->controller == 0) ++n;
    return n;
}

bool IsMobilityTwoClass(int c) { return c == 10 || c == 18 || c == 20; }

// --- creation and freeing --------------------------------------------------------------

CommandTeam* CreateCommandTeam(const std::string& nameText, int side, const MapPosition* position, BattleTeam* battleTeam,
                               int real, int commandClass, int staticFlag) {
    if ((side != 0 && side != 1) || (real != 0 && real != 1)) return nullptr;
    CommandTeamLists& lists = CommandTeamsOf();
    auto owned = std::make_unique<CommandTeam>();
    CommandTeam* t = owned.get();
    // Only real teams use up a number from nameCounter, so marker teams leave no gaps in the
    // numbered names.
    if (real == 0) {
        t->name = SoundHooks().Text(32317, {nameText});
    } else {
        t->name = SoundHooks().Text(32316, {nameText, static_cast<int>(lists.nameCounter)});
        ++lists.nameCounter;
    }
    const UnitsBattleState& b = CurrentBattleUnits().battle;
    // In a network game both sides get controller 2; otherwise only the local side does and the
    // other keeps 0, the computer.
    if (side == b.localSide || b.networkGame) {
        t->controller = 2;
        t->reporting = 1;
    }
    t->serial = lists.serialCounter++;
    t->facing = 254;
    t->mobilityClass = -1;
    t->real = static_cast<uint32_t>(real);
    t->flagsA = kCmdMovable;
    t->side = static_cast<int8_t>(side);
    t->initiativeDelay = 30;
    t->routeNode = 0xFFFF;
    t->secondRouteNode = -1;
    t->flagsC = kCmdCreatedC | kCmdAvailable | kCmdReplan;
    t->goalFacing = 255;
    t->moveRate = 140;
    t->battleTeam = battleTeam;
    if (battleTeam != nullptr) battleTeam->commandTeam = t;
    // The remainder spreads the first check, so that teams made together need not share one value:
    // a random 47 leaves 17 and gives 13.
    t->lastInitiativeCheck = static_cast<int16_t>(30 - RandomNumber() % 30);
    t->flagsA |= kCmdCreated;
    if (OrderServices().CanCommandTeamFireSmoke(*t)) t->flagsA |= kCmdCanFireSmoke;
    // The class sets the strength limits, so it must come before the lines that copy them into the
    // current strength.
    SetCommandTeamClass(t, commandClass);
    t->strength = t->maxStrength;
    t->baseStrength = t->maxBaseStrength;
    t->morale = 512;
    t->firepower = 512;
    t->steady = 1;
    // These values replace those set above, so this block must stay after them. The static bit
    // then makes the controller and reporting setters refuse later changes.
    if (staticFlag != 0) {
        t->flagsC |= kCmdStatic;
        t->strength = t->baseStrength = 0;
        t->morale = 0;
        t->steady = 0;
        t->memberCount = 1;
        t->initiativeDelay = 30000;
        t->controller = 1;
        t->reporting = 1;
    }
    // A team without a position starts with an invalid one and carries the mark, which lets
    // NextMarkedCommandTeam find it.
    if (position == nullptr) {
        t->position.Invalidate();
        t->flagsC |= kCmdMark;
    } else {
        t->position = *position;
        t->flagsC &= ~kCmdMark;
    }
    // Moving the owner into the list does not move the team itself, so t stays valid after this.
    lists.global.insert(lists.global.begin(), std::move(owned));
    RebuildCommandTeamLists();
    CacheTeamWeaponRanges(t);
    t->ownerLink = battleTeam != nullptr ? battleTeam->data.slot : -1;
    t->aiGroup = 255;
    if (!t->pathPlanner) t->pathPlanner = OrderServices().MakePathPlanner();
    return t;
}

// Everything that refers to the team is undone while it still exists; the erase near the end
// destroys it. The caller's pointer is dead afterwards, and the returned one lets a walk go on.
CommandTeam* FreeCommandTeam(int reason, CommandTeam* team) {
    if (team == nullptr) return nullptr;
    CommandTeamLists& lists = CommandTeamsOf();
    const int at = Position(lists, team);
    // A team that is not in the global list is left untouched.
    if (at < 0) return nullptr;
    CancelCommandTeamOrder(team, reason);
    ReleaseTeamFromOrders(team, reason);
    OrderServices().ReleaseTeamFromAI(*team);
    OrderServices().FreeRouteNodes(*team);
    team->routeNode = 0xFFFF;
    team->secondRouteNode = -1;
    team->teamPlan.reset();
    team->tileList.reset();
    lists.listsChanged = true;
    team->pathPlanner.reset();
    // The battle team may by now be linked to another command team, and that link must survive.
    if (team->battleTeam != nullptr && team->battleTeam->commandTeam == team) team->battleTeam->commandTeam = nullptr;
    // Orders elsewhere that still point at this team drop it.
    for (auto& other : lists.global) {
        if (other.get() == team) continue;
        if (other->assignedTarget == team) other->assignedTarget = nullptr;
        if (other->savedTarget == team) other->savedTarget = nullptr;
    }
    // Taken before the erase, while the index still fits. The earlier team is a separate heap
    // object and does not move.
    CommandTeam* before = at > 0 ? lists.global[static_cast<size_t>(at - 1)].get() : nullptr;
    lists.global.erase(lists.global.begin() + at);
    RebuildCommandTeamLists();
    return before;
}

// Codes 12 and 21 are the two that ReleaseTeamFromOrders translates specially, into 20 and 22.
CommandTeam* FreeCommandTeamLost(CommandTeam* team) { return FreeCommandTeam(12, team); }
CommandTeam* FreeCommandTeamGone(CommandTeam* team) { return FreeCommandTeam(21, team); }

void FreeAllCommandTeams() {
    CommandTeamLists& lists = CommandTeamsOf();
    lists.freeingAll = true;
    while (!lists.global.empty()) {
        // Each pass removes the head, so the list shrinks until the loop ends. The battle link is
        // cut first, so the freeing steps see a team without a battle team.
        CommandTeam* t = lists.global.front().get();
        if (t->battleTeam != nullptr && t->battleTeam->commandTeam == t) t->battleTeam->commandTeam = nullptr;
        t->battleTeam = nullptr;
        FreeCommandTeam(12, t);
    }
    // Serial numbers start again from 0, but nameCounter goes on counting.
    lists.serialCounter = 0;
    lists.freeingAll = false;
}

void FreeTeamsNotAt(const MapPosition& position) {
    CommandTeamLists& lists = CommandTeamsOf();
    // The index advances only when a team is kept. After a removal the next team slides into the
    // same slot and would otherwise be skipped.
    for (size_t i = 0; i < lists.global.size();) {
        CommandTeam* t = lists.global[i].get();
        const bool differs = t->position.cellColumn != position.cellColumn || t->position.cellRow != position.cellRow;
        if ((t->flagsA & kCmdStartDeployed) && differs) {
            FreeCommandTeam(12, t);
        } else {
            ++i;
        }
    }
}

// --- getters and setters -------------------------------------------------------------------

BattleTeam* GetBattleTeamOfCommand(const CommandTeam* t) { return t != nullptr ? t->battleTeam : nullptr; }
CommandOrder* GetCommandTeamCurrentOrder(const CommandTeam* t) { return t != nullptr ? t->currentOrder.get() : nullptr; }
CommandOrder* GetCommandTeamOrderQueue(const CommandTeam* t) { return t != nullptr ? t->queuedOrder.get() : nullptr; }
int GetCommandTeamSide(const CommandTeam* t) { return t != nullptr ? t->side : 255; }
// Fills in a missing tile from the cell and stores it in the team, which is why the pointer is not
// const.
int GetCommandTeamTile(CommandTeam* t) {
    if (t == nullptr) return -1;
    if (t->position.tileIndex < 0 && t->position.IsCellInGrid()) t->position.DeriveTileFromCell();
    return t->position.tileIndex;
}
int GetCommandTeamStrength(const CommandTeam* t) { return t != nullptr ? t->strength : 0; }
int GetCommandTeamBaseStrength(const CommandTeam* t) { return t != nullptr ? t->baseStrength : 0; }
int GetCommandTeamMaxStrength(const CommandTeam* t) { return t != nullptr ? t->maxStrength : 0; }
int GetCommandTeamMaxBaseStrength(const CommandTeam* t) { return t != nullptr ? t->maxBaseStrength : 0; }
int GetCommandTeamMorale(const CommandTeam* t) { return t != nullptr ? t->morale : 0; }
int GetCommandTeamFirepower(const CommandTeam* t) { return t != nullptr ? t->firepower : 0; }
int GetCommandTeamMemberCount(const CommandTeam* t) { return t != nullptr ? t->memberCount : 0; }
int GetCommandTeamAIGroup(const CommandTeam* t) { return t != nullptr ? t->aiGroup : 0; }
// The field is unsigned and marks no node with 0xFFFF; callers see -1 instead.
int GetCommandTeamRouteNode(const CommandTeam* t) { return t != nullptr ? (t->routeNode == 0xFFFF ? -1 : t->routeNode) : -1; }

void SetCommandTeamController(CommandTeam* t, int c) {
    if (t != nullptr && InRange(c, 0, 2) && !(t->flagsC & kCmdStatic)) t->controller = c;
}
void SetCommandTeamReporting(CommandTeam* t, int r) {
    if (t != nullptr && InRange(r, 0, 2) && !(t->flagsC & kCmdStatic)) t->reporting = static_cast<uint32_t>(r);
}
void SetCommandTeamFacing(CommandTeam* t, int d, bool alsoOrder) {
    // Directions run from 0 to 7. The values 254, which new teams start with, and 255 are allowed
    // as well; anything else changes nothing.
    if (t == nullptr || !(InRange(d, 0, 7) || d == 254 || d == 255)) return;
    t->facing = static_cast<uint8_t>(d);
    if (alsoOrder && t->currentOrder) t->currentOrder->facing = static_cast<uint8_t>(d);
}

namespace {
// Multiplying before dividing keeps more of the value: 5 gives 3, where dividing first would give
// 2.
int TwoThirds(int v) { return v * 2 / 3; }
bool IsVehicleCommandClass(int c) { return IsVehicleClass(c); }
}  // namespace

// Classes 8 to 13 and 18 to 20 are scaled before the range test. With a limit of 5, a strength of
// 7 becomes 4 and is taken, while 9 becomes 6 and is refused. One bad value rejects both.
void SetCommandTeamStrength(CommandTeam* t, int s, int b) {
    if (t == nullptr) return;
    if (InRange(t->commandClass, 8, 13) || InRange(t->commandClass, 18, 20)) {
        s = TwoThirds(s);
        b = TwoThirds(b);
    }
    if (s < 0 || s > t->maxStrength || b < 0 || b > t->maxBaseStrength) return;
    t->strength = static_cast<int16_t>(s);
    t->baseStrength = static_cast<int16_t>(b);
}

int SetCommandTeamStrengthMax(CommandTeam* t, int s, int b) {
    if (t == nullptr) return 0;
    // The cast turns -1 into 65535, so a small negative value fails the same upper bound.
    if (static_cast<uint16_t>(s) > 3000 || static_cast<uint16_t>(b) > 3000) return 0;
    if (IsVehicleCommandClass(t->commandClass)) {
        s = TwoThirds(s);
        b = TwoThirds(b);
    }
    t->maxStrength = static_cast<int16_t>(s);
    t->maxBaseStrength = static_cast<int16_t>(b);
    return 1;
}

void SetCommandTeamMorale(CommandTeam* t, int m) {
    if (t == nullptr || !InRange(m, 0, 512)) return;
    t->morale = static_cast<int16_t>(m);
    // Steady needs morale above 128, so 128 clears it and 129 sets it. A reclassed team does not
    // get it back here, whatever its morale.
    t->steady = (m > 128 && !(t->flagsC & kCmdReclassed)) ? 1 : 0;
}
void SetCommandTeamFirepower(CommandTeam* t, int f) {
    if (t != nullptr && InRange(f, 0, 512)) t->firepower = static_cast<uint16_t>(f);
}
void SetCommandTeamSteadyFlag(CommandTeam* t, int v) {
    if (t != nullptr) t->steady = static_cast<uint8_t>(v);
}
void SetCommandTeamMemberCount(CommandTeam* t, int n) {
    if (t != nullptr) t->memberCount = static_cast<int16_t>(std::clamp(n, 0, 16));
}
void SetCommandTeamMovingFlag(CommandTeam* t, int v) {
    if (t == nullptr || (v != 0 && v != 1)) return;
    // The pause bit is dropped only on a real change, so the comparison must come before the new
    // value is stored.
    if (v != t->moving) t->flagsC &= ~kCmdLongMovePause;
    t->moving = static_cast<int16_t>(v);
}
void SetCommandTeamMoveRate(CommandTeam* t, int r) {
    // The cap keeps a large rate from turning negative in the 16-bit field.
    if (t != nullptr && r >= 0) t->moveRate = static_cast<int16_t>(std::min(r, 32767));
}
void SetCommandTeamAIGroup(CommandTeam* t, int g) {
    // Groups are 0 to 4. The value for no group, 255, is refused here and set through
    // ClearCommandTeamAIGroup.
    if (t != nullptr && InRange(g, 0, 4)) t->aiGroup = static_cast<uint8_t>(g);
}
void ClearCommandTeamAIGroup(CommandTeam* t) {
    if (t != nullptr) t->aiGroup = 255;
}
void SetCommandTeamHandledFlag(CommandTeam* t, int v) {
    if (t == nullptr) return;
    if (v) t->flagsC |= kCmdHandled;
    else t->flagsC &= ~kCmdHandled;
}
void SetCommandTeamAvailable(CommandTeam* t, int v) {
    if (t == nullptr) return;
    if (v) t->flagsC |= kCmdAvailable;
    else t->flagsC &= ~kCmdAvailable;
    // A team made unavailable also gives up a type 8 order, and with it its queued orders. Orders
    // of other types carry on.
    if (v == 0 && t->currentOrder && t->currentOrder->type == 8) {
        t->flagsC &= ~kCmdPlanningTurn;
        CancelCommandTeamOrder(t, 2);
    }
}

int GetCellTeamSide(const MapPosition& position) {
    int side = 255;
    for (const auto& t : CommandTeamsOf().global) {
        if (t->position.cellColumn != position.cellColumn || t->position.cellRow != position.cellRow ||
            !t->position.IsCellInGrid())
            continue;
        // 255 means no team found so far. The first team in the cell sets the side, and one of the
        // other side ends the search at once with 2.
        if (side == 255) side = t->side;
        else if (side != t->side) return 2;
    }
    return side;
}

// The side code is worked out by scanning the whole global list, once for each of the two cells
// that is in the grid.
void SetCommandTeamPosition(CommandTeam* t, int tile, int element) {
    if (t == nullptr) return;
    MapPosition next;
    next.SetTile(tile, element, nullptr);
    const MapPosition old = t->position;
    if (next.cellColumn == old.cellColumn && next.cellRow == old.cellRow && next.subPosition == old.subPosition)
        t->tileList.reset();
    t->position = next;
    // The side codes of the cell left and the cell entered, with the team in
    // its new place (computed before the move they would never show it).
    if (old.IsCellInGrid()) StoreSideCode(old);
    if (next.IsCellInGrid()) StoreSideCode(next);
}

void SetCommandTeamClass(CommandTeam* t, int c) {
    if (t == nullptr) return;
    // Orders given to the team and orders aimed at it are dropped while it still has its old
    // class.
    CancelCommandTeamOrder(t, 6);
    ReleaseTeamFromOrders(t, 6);
    const int old = t->commandClass;
    const bool oldVehicle = IsVehicleClass(old), newVehicle = IsVehicleClass(c);
    // Leaving the vehicle or static classes marks the team for good as far as this code goes, and
    // SetCommandTeamMorale then holds steady at 0. Going from class 14 to 17 does this; going from
    // 14 to 15 does not, unless the vehicle test says so.
    if ((oldVehicle && !newVehicle) || (IsStaticClass(old) && !IsStaticClass(c))) {
        t->flagsC |= kCmdReclassed;
        t->steady = 0;
    }
    t->flagsA |= kCmdMovable;
    t->commandClass = static_cast<uint8_t>(c);
    // A number outside the table is stored as the class, but the figures of the earlier class
    // stay.
    if (!InRange(c, 0, 20)) return;
    const ClassDefaults d = DefaultsOf(c);
    t->cellSpace = d.cellSpace;
    t->mobilityClass = static_cast<int8_t>(d.mobility);
    t->maxStrength = t->maxBaseStrength = d.maxStrength;
    t->sightKind = static_cast<uint32_t>(d.sightKind);
    t->memberCount = d.members;
    // Movable was set again above, so a team that leaves class 7 or 20 can move once more.
    if (c == 7 || c == 20) t->flagsA &= ~kCmdMovable;
    if (IsStaticClass(c)) t->moveRate = 0;
    // Must follow the defaults, since the record's figures replace them. The delay grows by 15 per
    // experience level: level 0 gives 30, the same as the starting value, and level 3 gives 75.
    if (const TeamTypeRecord* tt = TeamTypeOfBattle(t->battleTeam)) {
        t->maxStrength = t->maxBaseStrength = tt->value;
        t->memberCount = tt->memberCount;
        t->initiativeDelay = static_cast<int16_t>((TraitValueToLevel(t->battleTeam->averageExperience) + 2) * 15);
    }
}

// --- orders ------------------------------------------------------------------------------

void ClearCommandOrderChain(CommandTeam* t, int code) {
    if (t != nullptr) OrderServices().ClearCommandOrderChain(*t, code);
}

// Drops the plan, the current order, the whole queued chain and the route together. The result is
// 0 in every case.
int CancelCommandTeamOrder(CommandTeam* t, int code) {
    if (t == nullptr) return 0;
    t->teamPlan.reset();
    if (t->pathPlanner) t->pathPlanner->Reset();
    if (t->currentOrder) {
        // The list membership and the route are released while the order still exists, because the
        // reset below destroys it.
        if (t->currentOrder->type == 8 && OrderServices().IsInAttackOrDefenceLists(*t))
            OrderServices().DropFromAttackOrDefenceLists(*t);
        OrderServices().ReleaseCommandOrderRoute(*t->currentOrder, code);
        t->currentOrder.reset();
    }
    ClearCommandOrderChain(t, code);
    OrderServices().FreeRouteNodes(*t);
    t->routeNode = 0xFFFF;
    t->secondRouteNode = -1;
    return 0;
}

// A current order aimed at the team loses its target but goes on, whereas a queued chain whose
// head targets it is cleared completely.
void ReleaseTeamFromOrders(CommandTeam* team, int reason) {
    if (team == nullptr) return;
    for (auto& p : CommandTeamsOf().global) {
        CommandTeam* o = p.get();
        if (o == team) continue;
        if (o->currentOrder && o->currentOrder->targetTeam == team) o->currentOrder->targetTeam = nullptr;
        if (o->queuedOrder && o->queuedOrder->secondTeam == team) o->queuedOrder->secondTeam = nullptr;
        // Reason 12 is passed on as 20 and 21 as 22; others, such as 6 from a class change, become
        // 2. This test comes last because clearing the chain can free the order that the line
        // above reads.
        if (o->queuedOrder && o->queuedOrder->targetTeam == team)
            ClearCommandOrderChain(o, reason == 12 ? 20 : reason == 21 ? 22 : 2);
    }
}

namespace {
// Tells where one weapon kind's range is packed: seven bits from shift, with a separate bit that
// says whether a range is known. Pointers to members let one loop serve all three words.
struct RangeField {
    uint32_t CommandTeam::*word;
    int shift;
    uint32_t CommandTeam::*presenceWord;
    uint32_t presence;
    int askedClass;
};
// Each presence bit sits just below its range, so it may fall in the word before: kind 0 uses bit
// 7 and bits 8 to 14 of flagsA, while kind 3 has bit 31 of flagsA and the low bits of flagsB. The
// kind is the index, so the order of rows matters.
const RangeField kRangeFields[8] = {
    {&CommandTeam::flagsA, 8, &CommandTeam::flagsA, 0x80u, 1},
    {&CommandTeam::flagsA, 16, &CommandTeam::flagsA, 0x8000u, 1},
    {&CommandTeam::flagsA, 24, &CommandTeam::flagsA, 0x800000u, 1},
    {&CommandTeam::flagsB, 0, &CommandTeam::flagsA, 0x80000000u, 1},
    {&CommandTeam::flagsB, 8, &CommandTeam::flagsB, 0x80u, 8},
    {&CommandTeam::flagsB, 16, &CommandTeam::flagsB, 0x8000u, 1},
    {&CommandTeam::flagsB, 24, &CommandTeam::flagsB, 0x800000u, 255},
    {&CommandTeam::rangeWord, 0, &CommandTeam::flagsB, 0x80000000u, 255},
};

int CachedRange(const CommandTeam& t, int kind) {
    const RangeField& f = kRangeFields[kind];
    // An unknown range gives -1, which keeps it apart from a known range of 0.
    if (!(t.*f.presenceWord & f.presence)) return -1;
    return static_cast<int>((t.*f.word >> f.shift) & 0x7F);
}
}  // namespace

void CacheTeamWeaponRanges(CommandTeam* t) {
    if (t == nullptr) return;
    for (int kind = 0; kind < 8; ++kind) {
        const RangeField& f = kRangeFields[kind];
        int range = 0;
        if (t->battleTeam != nullptr && GetTeamWeaponRange(*t->battleTeam, kind, &range, f.askedClass)) {
            // Stored in steps of 24 to fit seven bits: 500 becomes 20, and anything from 3048 up
            // becomes 127.
            const uint32_t value = static_cast<uint32_t>(std::clamp(range / 24, 0, 127));
            // The old seven bits are cleared before the new ones go in. The mask leaves the eighth
            // bit alone, as it is the next kind's presence bit.
            t->*f.word = (t->*f.word & ~(0x7Fu << f.shift)) | (value << f.shift);
            t->*f.presenceWord |= f.presence;
        } else {
            // Only the presence bit is cleared. The old number stays behind, but CachedRange does
            // not read it.
            t->*f.presenceWord &= ~f.presence;
        }
    }
}

int GetCommandTeamMaxRange(const CommandTeam* t, bool excludeMortar) {
    if (t == nullptr) return 0;
    // Starting at 0 hides the -1 of unknown kinds, so a team with no known range gives 0. The
    // result is in the cached steps of 24.
    int best = 0;
    for (int kind : {0, 1, 4, 5, 2}) {
        if (kind == 2 && excludeMortar) continue;
        best = std::max(best, CachedRange(*t, kind));
    }
    return best;
}

void SetCommandTeamCurrentOrder(CommandTeam* t, std::unique_ptr<CommandOrder> order) {
    if (t == nullptr) return;
    if (order) {
        const int type = order->type;
        // A refused order is destroyed on return, and the team keeps the order it had.
        if (type == 0 || type == 1 || type == 9 || type == 10 || type == 12) return;
    }
    // This also clears the queued chain, so the new order must already have been taken out of it,
    // as its separate ownership requires.
    CancelCommandTeamOrder(t, 2);
    t->currentOrder = std::move(order);
    CommandOrder* o = t->currentOrder.get();
    if (o != nullptr) o->newOrderFlags = 0;
    t->flagsC &= ~kCmdInitiativeTaken;
    t->lastInitiativeCheck = static_cast<int16_t>(OrderServices().CommandPeriod());
    t->goalFacing = 255;
    if (o == nullptr || o->type != 2) return;
    int goalFacing = 255;
    // Only a goal less than two cells away gives a facing. It is dropped again if an enemy hides
    // it, except for teams of mobility class 0, which keep it.
    if (t->position.CellDistance(o->goal) < 2) {
        goalFacing = t->position.DirectionTo(o->goal);
        if (goalFacing != 255 && t->mobilityClass != 0 && EnemyHidesGoalFacing(*t)) goalFacing = 255;
    }
    t->goalFacing = static_cast<uint8_t>(goalFacing);
    BattleTeam* bt = t->battleTeam;
    if (bt != nullptr) {
        const TeamTypeRecord* tt = TeamTypeOfBattle(bt);
        // Without a type record, voice 0 is used.
        const int voice = tt != nullptr ? tt->nation : 0;
        int x = 0, y = 0;
        TileElementToPoint(bt->tile, bt->element, &x, &y);
        // Fatigue must be above 340, and a quiet order silences this sound only; the exit sound
        // below plays regardless.
        if (!o->quiet && bt->averageFatigue > 340) SoundHooks().PlayUnitSoundAt(58, bt->side, voice, x, y);
        if (o->goal.tileIndex >= 0 && CanTeamExitAt(*bt, o->goal.tileIndex)) SoundHooks().PlayUnitSoundAt(48, bt->side, voice, x, y);
    }
}
