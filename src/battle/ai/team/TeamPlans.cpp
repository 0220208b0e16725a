/*
 * Moves a command team's plan order (type 8) from a standing start to a chain of moves, one stage
 * per call of ProcessPlanStage. Candidate cells around the team or its group's target are listed
 * and scored, ranked by the fire exchanged there, then by a straight walk to them; the winner
 * becomes the plan's goal and a path search runs toward it. The stages share the plan's tileList,
 * tileCursor, goal and planStage, and the team's route record, which has to be rebuilt before
 * cells are chosen. A search or chain that fails falls back to the next candidate. Group missions
 * and support classes can cut in with orders of their own.
 */
#include "battle/ai/team/TeamPlans.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/team/MoveStages.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/ai/routing/PathCosts.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/BattleMap.h"
#include "battle/map/TileQueries.h"
#include "battle/map/VictoryLocations.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamSight.h"
#include "battle/units/VehicleGround.h"
#include "data/DataTables.h"
#include "data/UnitClassRules.h"
#include "data/UnitClasses.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

// Flags A: the presence bit of the cached mortar high-explosive range.
constexpr uint32_t kMortarHighExplosive = 0x800000;

// The slot table: enemy-held and own-held victory location values, own-held
// and enemy-held cell scores, cover divisor.
struct SlotWeights {
    int enemyLocation, ownLocation, ownCell, enemyCell, coverDivisor;
};
// The row is the plan slot. Slot 0 weighs enemy-held locations most and slot 3 own-held ones. The
// smaller cover divisor of slots 2 and 3 doubles the pull of cover: a cover of 60 adds 6 in slot 0
// and 12 in slot 3.
constexpr SlotWeights kSlotWeights[4] = {
    {5, 0, 0, 2, 10},
    {3, 1, 0, 1, 10},
    {1, 2, 1, 0, 5},
    {0, 3, 2, 0, 5},
};
// A slot outside 0..3, such as the 255 given for a null team, reads row 2.
const SlotWeights& WeightsOf(int slot) { return kSlotWeights[slot >= 0 && slot <= 3 ? slot : 2]; }

// The result indexes the per-mobility arrays of the cells, so it has to stay in 0..5. A cached
// class outside that range is worked out again from the command class, and 0, which counts as
// foot, is the last resort.
int MobilityOf(const CommandTeam* team) {
    if (team->mobilityClass >= 0 && team->mobilityClass <= 5) return team->mobilityClass;
    const int m = GetMobilityClass(team->commandClass);
    return m >= 0 && m <= 5 ? m : 0;
}
bool IsFoot(const CommandTeam* team) { return MobilityOf(team) == 0; }
bool CarriesMortarHE(const CommandTeam* team) { return (team->flagsA & kMortarHighExplosive) != 0; }
bool IsPlaced(const CommandTeam* team) { return (team->flagsA & kCmdPlaced) != 0; }

// Null covers three cases alike: no team, no current order, or a current order of another type.
// The stage functions take it as the plan being gone.
CommandOrderRecord* PlanOf(const CommandTeam* team) {
    CommandOrderRecord* o = team != nullptr ? AsRecord(team->currentOrder.get()) : nullptr;
    return o != nullptr && o->type == 8 ? o : nullptr;
}

// The team's current order while it is still the plan with this serial.
CommandOrderRecord* PlanIf(const CommandTeam* team, uint32_t serial) {
    CommandOrderRecord* o = PlanOf(team);
    return o != nullptr && o->serial == serial ? o : nullptr;
}

// Null when there is no team, no planner, or a planner object of another type.
PathPlanner* PlannerOf(const CommandTeam* team) {
    return team != nullptr ? dynamic_cast<PathPlanner*>(team->pathPlanner.get()) : nullptr;
}

// Eight cells to a byte, lowest bit first: cell 19 is bit 3 of byte 2. An index outside the mask
// reads as not set.
bool MaskHas(const CellBitset& mask, int cell) {
    if (cell < 0 || static_cast<size_t>(cell / 8) >= mask.size()) return false;
    return (mask[static_cast<size_t>(cell / 8)] >> (cell % 8)) & 1u;
}
// An index outside the mask is ignored, so callers may pass the index of a position that is off
// the grid.
void MaskSet(CellBitset& mask, int cell, bool on) {
    if (cell < 0 || static_cast<size_t>(cell / 8) >= mask.size()) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (cell % 8));
    if (on)
        mask[static_cast<size_t>(cell / 8)] |= bit;
    else
        mask[static_cast<size_t>(cell / 8)] &= static_cast<uint8_t>(~bit);
}

// The cell a team is taken at by the heading counts.
const MapPosition& HeadingCell(const CommandTeam* t) {
    // A team counts at one cell here: the goal of a current order of type 2 or 8 comes first, then
    // the goal of a queued order of type 1, then where it stands. RebuildCellCrowding differs in
    // that it counts standing cell and goals together.
    const CommandOrder* cur = t->currentOrder.get();
    if (cur != nullptr && (cur->type == 2 || cur->type == 8)) return cur->goal;
    const CommandOrder* head = t->queuedOrder.get();
    if (head != nullptr && head->type == 1) return head->goal;
    return t->position;
}

// The enemy the team would choose standing at the position.
CommandTeam* EnemyChosenFrom(CommandTeam* team, const MapPosition& position) {
    // The sums and counts are needed only for the call; the chosen enemy is all that is kept.
    int32_t other = 0, own = 0;
    int ownCount = 0, otherCount = 0;
    return EvaluateFireAt(team, position, &other, &own, &ownCount, &otherCount);
}

// Scores are held in 16 bits. Clamping keeps a very low sum from wrapping round to a high score.
int16_t Narrow16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The cursor points into the list, so it has to go whenever the list does.
void FreeCandidates(CommandOrderRecord* plan) {
    plan->tileList.reset();
    plan->tileCursor = nullptr;
}

// A stage done: the cursor goes and the stage rises by one.
void CompleteStage(CommandOrderRecord* plan) {
    // The stages that work in slices start at the head of the list when the cursor is null, so a
    // cursor left over from one stage would make the next skip candidates.
    plan->tileCursor = nullptr;
    ++plan->planStage;
}

// Callers return this order at once and don't touch their plan pointer again, since the plan is
// cancelled here.
std::unique_ptr<CommandOrderRecord> CancelAndPause(CommandTeam* team, int periods) {
    CancelCommandTeamOrder(team, 10);
    SetCommandTeamHandledFlag(team, 1);
    return MakePauseOrder(team, periods);
}

// The next candidate: the goal's candidate is marked tried and the tried
// ones removed; the first remaining becomes the goal, and the search starts
// again toward it. None left: the plan is cancelled and the team pauses.
std::unique_ptr<CommandOrderRecord> TakeNextCandidate(CommandTeam* team, CommandOrderRecord* plan) {
    plan->tileList = MarkCandidateTried(std::move(plan->tileList), plan->goal);
    plan->tileCursor = nullptr;
    SetCommandTeamHandledFlag(team, 1);
    if (!plan->tileList) return CancelAndPause(team, 1);
    plan->goal = plan->tileList->position;
    SetPlanGoalSubPosition(team);
    RouteRecord* record = TeamRouteRecord(team);
    if (record != nullptr) {
        // The route record is reused for the next goal, so the waypoint of the last search is
        // cleared first.
        record->previousWaypoint = -1;
        // The search is started toward the new goal (a finished search would
        // otherwise hand back the last goal's result).
        record->goal = plan->goal;
        PathPlanner* planner = TeamPathPlanner(team);
        if (!planner->Start(record, false)) {
            // A search that won't start sends the plan back to route scoring, which picks a goal
            // and tries the start again on a later call.
            plan->planStage = kPlanStageScoreRoutes;
            return nullptr;
        }
    }
    plan->planStage = kPlanStageSearchPath;
    return nullptr;
}

// --- the groups' answers ------------------------------------------------------------------

MapPosition GroupTarget(const AIGroup& group) { return group.target.value_or(MapPosition()); }
void SetGroupMemberPlanned(AIGroup& group, int member) { group.memberDone[member] = 1; }
int TeamGroupStepKind(const CommandTeam* team) { return CurrentBattleAI().GetTeamGroupStepKind(team); }
// The group's order for a member (GroupMissions).
std::unique_ptr<CommandOrderRecord> GroupOrderForTeam(CommandTeam* team) {
    return CurrentBattleAI().GroupOrderForTeam(team);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Crowding and heading counts

int GetCellCrowding(const CellAnalysis& cell) {
    return static_cast<int>((cell.aiFlagsB & kCellCrowdingMask) >> kCellCrowdingShift);
}

// Only the low 8 bits of the value are stored, and the other bits of aiFlagsB are kept.
void SetCellCrowding(CellAnalysis& cell, int value) {
    cell.aiFlagsB = (cell.aiFlagsB & ~kCellCrowdingMask) |
                    ((static_cast<uint32_t>(value) & 0xFFu) << kCellCrowdingShift);
}

// Clears the whole grid, then adds up the cell space of the side's other teams. The counts lie in
// the shared map cells and leave this team out, so they hold for this team only until the next
// rebuild; CandidateCellMask therefore calls this right before it reads them.
void RebuildCellCrowding(CommandTeam* team) {
    const BattleMap& m = CurrentBattleMap();
    for (int r = 0; r < m.cellRows; ++r)
        for (int c = 0; c < m.cellColumns; ++c)
            if (CellAnalysis* a = CellAnalysisAt(c, r)) SetCellCrowding(*a, 0);
    // The clearing comes before this test, so a null team or a side other than 0 and 1 leaves
    // every cell at zero.
    if (team == nullptr || (team->side != 0 && team->side != 1)) return;
    auto add = [](const MapPosition& p, int space) {
        if (CellAnalysis* a = CellAnalysisOf(p)) SetCellCrowding(*a, GetCellCrowding(*a) + space);
    };
    for (const CommandTeam* t : CommandTeamsOf().side[team->side]) {
        if (t == team) continue;
        // A team on the move takes room twice: one with space 3 adds 3 where it stands and 3 at
        // its goal.
        add(t->position, t->cellSpace);
        const CommandOrder* cur = t->currentOrder.get();
        const MapPosition* goal = nullptr;
        if (cur != nullptr && (cur->type == 2 || cur->type == 8) && !SameCell(cur->goal, t->position)) {
            goal = &cur->goal;
            add(*goal, t->cellSpace);
        }
        const CommandOrder* head = t->queuedOrder.get();
        // The queued goal is added only when it differs from both the standing cell and the
        // current goal, so the same cell isn't charged twice for one team.
        if (head != nullptr && head->type == 1 && !SameCell(head->goal, t->position) &&
            (goal == nullptr || !SameCell(head->goal, *goal)))
            add(head->goal, t->cellSpace);
    }
}

// Foot teams (mobility 0) aren't counted. The excepted team is normally the one being planned, so
// that it doesn't crowd itself out.
int CountMobileTeamsHeadingTo(int side, const MapPosition& cell, const CommandTeam* except) {
    if (side != 0 && side != 1) return 0;
    int n = 0;
    for (const CommandTeam* t : CommandTeamsOf().sideReal[side])
        if (t != except && MobilityOf(t) > 0 && SameCell(HeadingCell(t), cell)) ++n;
    return n;
}

int SumMembersHeadingTo(int side, const MapPosition& cell, const CommandTeam* except) {
    if (side != 0 && side != 1) return 0;
    int n = 0;
    for (const CommandTeam* t : CommandTeamsOf().sideReal[side])
        if (t != except && SameCell(HeadingCell(t), cell)) n += GetCommandTeamMemberCount(t);
    return n;
}

// Stricter than HeadingCell: another team blocks the cell by standing there or by having it as the
// goal of a type 2 or 8 order. Queued orders aren't looked at. Without a team, or with a side
// other than 0 and 1, the cell counts as free.
bool IsCellFreeOfOwnTeams(const CommandTeam* team, const MapPosition& cell) {
    if (team == nullptr || (team->side != 0 && team->side != 1)) return true;
    for (const CommandTeam* t : CommandTeamsOf().sideReal[team->side]) {
        if (t == team) continue;
        if (SameCell(t->position, cell)) return false;
        const CommandOrder* cur = t->currentOrder.get();
        if (cur != nullptr && (cur->type == 2 || cur->type == 8) && SameCell(cur->goal, cell)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Group tests

namespace {
// The group the team belongs to under the common conditions, or null. The
// side's "stance 1..7 or 9..17" is read as its plan: stances are 0..4, and
// those are exactly the plan ids without the default plans 0 and 8.
const AIGroup* GroupOfTeam(const BattleAI& ai, int side, const CommandTeam* team) {
    // Callers index sides and groups after this test, so it also checks the ranges: the side has
    // to be the computer's and 0 or 1, and the group 0..4. A larger aiGroup means no group.
    if (team == nullptr || side != ai.aiSide || (side != 0 && side != 1)) return nullptr;
    const int plan = ai.sides[side].plan;
    if (!((plan >= 1 && plan <= 7) || (plan >= 9 && plan <= 17))) return nullptr;
    if (team->aiGroup > 4) return nullptr;
    return &ai.sides[side].groups[team->aiGroup];
}
}  // namespace

// Mission 7 is left to GroupMissionIsSeven, so the two tests never hold together; for missions
// above 8 neither does.
bool GroupMissionAtMostEight(const BattleAI& ai, int side, const CommandTeam* team) {
    const AIGroup* g = GroupOfTeam(ai, side, team);
    return g != nullptr && g->mission <= 8 && g->mission != 7;
}

bool GroupMissionIsSeven(const BattleAI& ai, int side, const CommandTeam* team) {
    const AIGroup* g = GroupOfTeam(ai, side, team);
    return g != nullptr && g->mission == 7;
}

// A group without a target gives a default position, and so does a mission above 8.
// ChoosePlanGoalCells checks that the cell is in the grid before it uses the answer.
MapPosition GroupTargetPosition(const BattleAI& ai, const CommandTeam* team) {
    const AIGroup* g = team != nullptr ? GroupOfTeam(ai, team->side, team) : nullptr;
    if (g == nullptr || g->mission > 8) return MapPosition();
    return GroupTarget(*g);
}

// The group indices below need no check of their own because the two mission tests have already
// required a valid side and group.
void MarkGroupMemberPlanned(BattleAI& ai, const CommandTeam* team) {
    if (team == nullptr) return;
    if (!GroupMissionAtMostEight(ai, team->side, team) && !GroupMissionIsSeven(ai, team->side, team)) return;
    AIGroup& g = ai.sides[team->side].groups[team->aiGroup];
    for (int i = 0; i < g.memberCount && i < kAIGroupMembers; ++i)
        if (g.members[i] == team) SetGroupMemberPlanned(g, i);
}

// ---------------------------------------------------------------------------------------
// The plan order

int PlanSlotOfValue(int c) {
    // Higher values give lower slots: 111 gives slot 0, 110 and 72 slot 1, 71 and 27 slot 2, and
    // 26 slot 3.
    if (c > 110) return 0;
    if (c >= 72) return 1;
    if (c >= 27) return 2;
    return 3;
}

int PlanSlotForTeam(CommandTeam* team) {
    if (team == nullptr) return 255;
    // draw: the plan slot
    const int r = RandomNumber() % 128;
    // The draw above is taken before the branches, so each path uses one number from the generator
    // even when the group's answer replaces it.
    const int level = TraitValueToLevel(team->morale);
    int c;
    if (team->reporting != 0) {
        // Morale level 2 is neutral and each level shifts the value by 26. At level 2 a draw of 80
        // gives slot 1; at level 0 the same draw gives 28 and slot 2.
        c = (level - 2) * 26 + r;
    } else {
        const BattleAI& ai = CurrentBattleAI();
        if (GroupMissionAtMostEight(ai, team->side, team)) return TeamGroupStepKind(team);
        // -1 stands for no stance and pushes the value up: at morale level 2 the base is then 117,
        // which gives slot 0 for any draw.
        int stance = -1;
        if (team->side == 0 || team->side == 1) {
            const int s = ai.sides[team->side].stance;
            stance = s == 255 ? -1 : s;
        }
        // Each stance step takes off 39. At morale level 2, stance 0 starts from 78 and can only
        // reach slots 0 and 1, while stance 4 starts from -78, tops out at 49 and gives slot 2 or
        // 3.
        c = 78 - 39 * stance + r + (level - 2) * 7;
    }
    return PlanSlotOfValue(c);
}

std::unique_ptr<CommandOrderRecord> MakeTeamPlanOrder(CommandTeam* team) {
    if (team == nullptr) return nullptr;
    // 1.
    auto o = NewCommandOrder(team, 8);
    if (!o) return nullptr;
    const int cls = team->commandClass;
    // The goal starts at the team's own cell. Until a goal has been picked, the bonus for cells
    // next to the goal therefore favours the team's neighbours.
    o->goal = team->position;
    // When the route chain is built, this becomes the upper limit for the duration of its type 1
    // orders.
    o->duration = static_cast<int16_t>(cls < 8 || cls == 17 ? 18 : 12);
    o->tileCursor = nullptr;
    o->planSlot = static_cast<uint8_t>(PlanSlotForTeam(team));
    // 2.
    const int16_t period = CommandLayer().commandPeriod;
    // Recent means contact in this period or the one before. A negative lastContactPeriod means
    // there has been none.
    const bool recent = team->lastContactPeriod >= 0 && period - team->lastContactPeriod <= 1;
    const bool contactMade = HasContactBeenMade();
    // 3. The pace.
    const bool foot = IsFoot(team);
    const bool placed = IsPlaced(team);
    // These become modeA, modeB and routeKind. The route kind also goes into the route record when
    // RebuildPlanRecord makes it.
    int a = 0, b = 0, k = 1;
    switch (o->planSlot) {
    case 3:
        if (!foot) {
            a = 0, b = 1, k = 1;
        } else if (!placed && !recent) {
            a = 2, b = 2, k = 4;
        } else {
            a = 1, b = 0, k = 1;
        }
        break;
    case 0:
    case 1:
        // Once contact has been made anywhere, slots 0 and 1 drop both modes to 0 and the route
        // kind depends only on foot or not; class 2 gets its own case only before contact.
        if (contactMade) {
            a = 0, b = 0, k = foot ? 1 : 0;
        } else if (foot && cls != 2) {
            a = 2, b = 2, k = 4;
        } else {
            a = 0, b = 1, k = foot ? 3 : 1;
        }
        break;
    default:  // 2 or 255
        if (!foot) {
            a = 0, b = 1, k = 1;
        } else if (recent) {
            a = 0, b = 0, k = 1;
        } else if (!placed && cls != 2) {
            a = 2, b = 2, k = 4;
        } else {
            a = 0, b = 0, k = 1;
        }
        break;
    }
    o->modeA = a;
    o->modeB = b;
    o->routeKind = static_cast<int16_t>(k);
    // 4. A carried team: its carrier halts for it and it defends.
    if (CommandTeam* carrier = FindCarrierCommandTeam(team); carrier != nullptr && carrier->position.IsWithinCells(team->position, 1)) {
        // The carrier's order is cancelled before the halt is set, and the halt names the carried
        // team as its second team.
        CancelCommandTeamOrder(carrier, 2);
        auto halt = HaltOrder(carrier, carrier->facing, 0, 1);
        if (halt) {
            halt->secondTeam = team;
            SetCommandTeamCurrentOrder(carrier, std::move(halt));
        }
        // The new plan is dropped and a defend order returned instead, so callers can't count on
        // getting an order of type 8.
        o.reset();
        return DefendOrder(team, DefaultTeamFacing(team), 0, 1);
    }
    return o;
}

// ---------------------------------------------------------------------------------------
// The stages

std::unique_ptr<CommandOrderRecord> ProcessPlanStage(CommandTeam* team) {
    // One call does one stage, or one slice of it. Null means that the plan carries on or that an
    // order has already been set on the team; otherwise the caller takes over the returned order
    // or chain.
    TimedYield();
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return nullptr;
    BattleAI& ai = CurrentBattleAI();
    // Asked before each stage, so a group member can be pulled out of its plan at any point, not
    // only at the start.
    if (GroupMissionAtMostEight(ai, team->side, team)) {
        if (auto o = GroupOrderForTeam(team)) return o;
    }
    // Some calls below can put another order in the plan's place. The serial lets PlanIf tell
    // whether the current order is still this plan, so a stale pointer isn't used.
    const uint32_t serial = plan->serial;
    switch (plan->planStage) {
    case kPlanStageStart: {
        CacheTeamWeaponRanges(team);
        plan->tileCursor = nullptr;
        if (IsSupportClass(team->commandClass)) {
            auto o = ComputerTeamOrderFromPlan(team);
            if (o) {
                CancelCommandTeamOrder(team, 11);
                SetCommandTeamHandledFlag(team, 1);
                if (GroupMissionAtMostEight(ai, team->side, team)) MarkGroupMemberPlanned(ai, team);
                return o;
            }
            plan = PlanIf(team, serial);
            if (plan == nullptr) return nullptr;  // a current order that is not the plan
        }
        if (team->moveRate <= 0) return CancelAndPause(team, 1);
        // The mask in the new route record is what IsCandidateCellExcluded reads in the next
        // stage; without a record it would leave out every cell but the team's own.
        RebuildPlanRecord(team);
        CompleteStage(plan);
        return nullptr;
    }
    case kPlanStageChooseCells:
        if (ChoosePlanGoalCells(team))
            CompleteStage(plan);
        else
            plan->planStage = kPlanStageStart;
        return nullptr;
    case kPlanStageRankCells:
        // RankCandidateCells can itself move the plan to the arrived stage when the team's own
        // cell wins. Without the second test the stage would then be raised past it.
        if (RankCandidateCells(team) && plan->planStage == kPlanStageRankCells) CompleteStage(plan);
        return nullptr;
    case kPlanStageScoreRoutes: {
        if (!ScoreCandidateRoutes(team)) return nullptr;
        PickPlanGoal(team);
        // The best cell is the one the team stands in, so no path is needed and the plan goes
        // straight to the arrival orders.
        if (SameCell(team->position, plan->goal)) {
            FreeCandidates(plan);
            plan->planStage = kPlanStageArrived;
            return nullptr;
        }
        RouteRecord* record = TeamRouteRecord(team);
        if (record == nullptr) {
            RebuildPlanRecord(team);
            record = TeamRouteRecord(team);
        }
        if (record == nullptr) return nullptr;
        record->goal = plan->goal;
        if (TeamPathPlanner(team)->Start(record, false)) CompleteStage(plan);
        return nullptr;
    }
    case kPlanStageSearchPath: {
        PathPlanner* planner = PlannerOf(team);
        RouteRecord* record = TeamRouteRecord(team);
        // Step is asked once per call. While it answers false the search isn't finished, and the
        // stage stays as it is.
        if (planner != nullptr && !planner->Step(record)) return nullptr;
        // A finished search counts as a success only if its route has a first step; otherwise the
        // next candidate is tried.
        if (planner != nullptr && planner->GetStep(0, nullptr, nullptr)) {
            CompleteStage(plan);
            return nullptr;
        }
        if (!team->currentOrder) {
            ClearTeamPlan(team);
            return MakePauseOrder(team, 2);
        }
        return TakeNextCandidate(team, plan);
    }
    case kPlanStageBuildChain: {
        // Tested again because the team may have lost its movement since the plan started.
        if (team->moveRate <= 0) return CancelAndPause(team, 1);
        plan->orderFlags |= kOrderFinalLeg;
        // Copied now because the plan may no longer be there once BuildRouteChain returns.
        const int16_t cap = plan->duration;
        auto chain = BuildRouteChain(team);
        plan = PlanIf(team, serial);
        if (chain) {
            if (plan != nullptr) {
                FreeCandidates(plan);
                CompleteStage(plan);
            }
            // With a cap of 12, a type 1 order of 20 is cut to 12 and one of 8 stays. Orders of
            // other types keep their duration.
            for (CommandOrderRecord* s = chain.get(); s != nullptr; s = s->nextRecord())
                if (s->type == 1 && s->duration > cap) s->duration = cap;
            return chain;
        }
        if (plan == nullptr) {
            ClearTeamPlan(team);
            return MakePauseOrder(team, 1);
        }
        return TakeNextCandidate(team, plan);
    }
    default: break;
    }
    // Stage 6: arrived.
    std::unique_ptr<CommandOrderRecord> made;
    // The order is made before the cancel because arrivalKind has to be read while the plan still
    // exists.
    if (IsSupportClass(team->commandClass)) {
        if (plan->arrivalKind == 13)
            made = MakeWaitOrder(team, 3, DefaultTeamFacing(team));
        else
            made = DefendOrder(team, DefaultTeamFacing(team), 1, 3);
        CancelCommandTeamOrder(team, 0);
        SetCommandTeamHandledFlag(team, 1);
        return made;
    }
    if (CommandTeam* target = GetFireTarget(team)) made = ChooseOrderAgainstTeam(team, target);
    // Class 4 doesn't take a type 7 order, or a type 6 order against a foot team, when the aim
    // point is more than one cell away. It waits one period instead.
    if (made && team->commandClass == 4) {
        const bool aimed = made->type == 7 || (made->type == 6 && made->targetTeam != nullptr &&
                                               MobilityOf(made->targetTeam) == 0);
        if (aimed && !made->aimPoint.IsWithinCells(team->position, 1))
            made = MakeWaitOrder(team, 1, DefaultTeamFacing(team));
    }
    if (!made) made = DefendOrder(team, DefaultTeamFacing(team), 0, 1);
    // The plan gives way to a defend order that keeps its facing, and the order made above is
    // returned on top of it. The facing and its flag are read before the cancel, which ends the
    // order they come from.
    if (const CommandOrderRecord* cur = AsRecord(team->currentOrder.get())) {
        auto replace = DefendOrder(team, cur->facing, (cur->orderFlags & kOrderFacingGiven) ? 1 : 0, 1);
        CancelCommandTeamOrder(team, 0);
        SetCommandTeamCurrentOrder(team, std::move(replace));
    }
    SetCommandTeamHandledFlag(team, 1);
    if (GroupMissionAtMostEight(ai, team->side, team) || GroupMissionIsSeven(ai, team->side, team))
        MarkGroupMemberPlanned(ai, team);
    return made;
}

// ---------------------------------------------------------------------------------------
// Candidate cells

bool IsCoveredOrUnthreatened(const CommandTeam* team, const MapPosition& cell) {
    // These classes accept any cell. For the others a cover of 65 is enough, and the threat test
    // comes last because it walks the whole enemy side.
    const int c = team->commandClass;
    if ((c >= 8 && c <= 13) || (c >= 18 && c <= 20)) return true;
    if (GetPositionCover(c, cell, -1) >= 65) return true;
    return ThreatDirectionAt(team, cell, false) == 255;
}

// Gives the direction to the first enemy team in list order that passes the tests, not to the most
// dangerous one, and 255 when none does.
int ThreatDirectionAt(const CommandTeam* team, const MapPosition& position, bool realOnly) {
    if (team == nullptr || (team->side != 0 && team->side != 1)) return 255;
    if (realOnly && team->real == 0) return 255;
    const int enemy = 1 - team->side;
    for (const CommandTeam* e : CommandTeamsOf().side[enemy]) {
        // A real enemy team counts only once it is placed. Teams with real at 0 skip this test.
        if (e->real != 0 && !IsPlaced(e)) continue;
        if (!CellsVisible(e->position, position, 1, static_cast<int>(team->sightKind))) continue;
        // A fire effect of 13 or less is too weak to count as a threat.
        if (::TeamFireEffect(e, e->commandClass, e->position, team, team->commandClass, position) <= 13)
            continue;
        return position.DirectionTo(e->position);
    }
    return 255;
}

CellBitset CandidateCellMask(CommandTeam* team) {
    // Has to come first: the crowding in the cells may still be the one worked out for another
    // team.
    RebuildCellCrowding(team);
    CellBitset mask = AllocCellBitset();
    const BattleMap& m = CurrentBattleMap();
    const int mob = MobilityOf(team);
    const bool fixedGun = IsFixedGunArmour(team);
    for (int r = 0; r < m.cellRows; ++r)
        for (int c = 0; c < m.cellColumns; ++c) {
            const CellAnalysis* a = CellAnalysisAt(c, r);
            const int index = r * m.cellColumns + c;
            if (a == nullptr) continue;
            // A cell holds at most 9 units of space. A team of 4 fits where the others take 5 but
            // not where they take 6.
            if (team->cellSpace + GetCellCrowding(*a) > 9) continue;
            // A mean cost of 1000 or more for this mobility keeps the cell out of the mask, and
            // IsCandidateCellExcluded uses the same limit.
            if (a->meanOwnCost[mob] >= 1000) continue;
            // Fixed-gun armour is let into cells with special tiles; other teams are kept out of
            // them.
            if (!fixedGun) {
                MapPosition p;
                p.Set(c, r, -1, 5, nullptr);
                if (p.CellSpecialTileCount() > 0) continue;
            }
            MaskSet(mask, index, true);
        }
    return mask;
}

void RebuildPlanRecord(CommandTeam* team) {
    if (team == nullptr) return;
    ClearTeamPlan(team);  // the old record's route nodes go back to the pool
    auto mask = std::make_unique<CellBitset>(CandidateCellMask(team));
    if (team->side == 0 || team->side == 1) {
        // Mobile, non-static enemies in a neighbouring cell close off the cells around them when
        // this team's attack value against them is 0. An enemy in the team's own cell doesn't
        // count.
        for (const CommandTeam* e : CommandTeamsOf().sideReal[1 - team->side]) {
            if (MobilityOf(e) <= 0 || (e->flagsC & kCmdStatic) != 0) continue;
            if (!e->position.IsWithinCells(team->position, 1) || SameCell(e->position, team->position)) continue;
            if (team->battleTeam == nullptr || e->battleTeam == nullptr) continue;
            if (GetTeamAttackValue(*team->battleTeam, nullptr, *e->battleTeam, 40, true, 255, false, nullptr, -1) != 0)
                continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int c = e->position.cellColumn + dc, r = e->position.cellRow + dr;
                    // The edges are tested on row and column because a wrapped index would still
                    // be valid: with 20 columns, row 3 and column -1 give 59, the last cell of row
                    // 2.
                    if (c < 0 || r < 0 || c >= CellColumns() || r >= CellRows()) continue;
                    MaskSet(*mask, r * CellColumns() + c, false);
                }
        }
    }
    // Set after the enemies' cells are cleared, so that the search keeps its start and its goal
    // even when they lie next to such an enemy.
    MaskSet(*mask, team->position.CellIndex(), true);
    const CommandOrderRecord* plan = PlanOf(team);
    if (plan != nullptr) MaskSet(*mask, plan->goal.CellIndex(), true);
    const int routeKind = plan != nullptr ? plan->routeKind : 2;
    team->teamPlan = MakeRouteRecord(team->position, routeKind, std::move(mask), team->side, MobilityOf(team),
                                     team->commandClass, MapPosition(), {}, IsFixedGunArmour(team));
}

bool IsCandidateCellExcluded(CommandTeam* team, const MapPosition& cell, const CellBitset& mask) {
    // The team's own cell is never left out, so staying put remains a choice whenever that cell
    // lies in the searched rectangle.
    if (SameCell(cell, team->position)) return false;
    const int index = cell.CellIndex();
    const RouteRecord* record = TeamRouteRecord(team);
    if (record == nullptr || record->cellMask == nullptr || !MaskHas(*record->cellMask, index)) return true;
    // Both masks have to allow the cell. The record's mask has the holes around enemies but always
    // contains the plan's goal; the mask passed in is fresh and catches crowding there.
    if (!MaskHas(mask, index)) return true;
    if (!IsCoveredOrUnthreatened(team, cell)) return true;
    const CellAnalysis* a = CellAnalysisOf(cell);
    if (a == nullptr || a->meanOwnCost[MobilityOf(team)] >= 1000) return true;
    const int c = team->commandClass;
    const int d = CellStepDistance(team->position, cell);
    // These classes look no further than two cells away. Members of group 4 may go up to four, and
    // other teams have no limit here.
    if (c == 7 || c == 14 || c == 15 || c == 16 || c == 20) return d >= 3;
    return team->aiGroup == 4 && d >= 5;
}

bool ChoosePlanGoalCells(CommandTeam* team) {
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return false;
    FreeCandidates(plan);
    const int slot = plan->planSlot;
    const SlotWeights& w = WeightsOf(slot);
    const int side = team->side;
    const BattleAI& ai = CurrentBattleAI();
    // 1.
    int preferred = SideDefaultFacing(side);
    // Slots 2 and 3 prefer the opposite direction: a side facing of 1 becomes 5.
    if ((slot == 2 || slot == 3) && preferred >= 0 && preferred < 8) preferred = (preferred + 4) & 7;
    const int reach = GetCommandTeamMaxRange(team, false) / 2;
    // 2.
    MapPosition centre = team->position;
    int radius = 1;
    bool hasTarget = false;
    MapPosition target;
    if (GroupMissionAtMostEight(ai, side, team)) {
        target = GroupTargetPosition(ai, team);
        if (target.IsCellInGrid()) {
            hasTarget = true;
            centre = target;
            // The search rectangle lies around the group's target, not the team, and shrinks on
            // approach: two cells to each side from afar, one when the target is two cells away,
            // and only the target's cell when it is one cell away or reached.
            radius = team->position.IsWithinCells(target, 1) ? 0 : team->position.IsWithinCells(target, 2) ? 1 : 2;
            preferred = team->position.DirectionTo(target);
        }
    }
    int c0 = centre.cellColumn - radius, r0 = centre.cellRow - radius;
    int c1 = centre.cellColumn + radius, r1 = centre.cellRow + radius;
    // Mission 7 has no target to centre on here, so the whole map is searched.
    if (!hasTarget && GroupMissionIsSeven(ai, side, team)) {
        c0 = 0, r0 = 0, c1 = CellColumns() - 1, r1 = CellRows() - 1;
    }
    // 3.
    const CellBitset mask = CandidateCellMask(team);
    TileList list = TileListForRectangle(c0, r0, c1, r1);
    {
        TileList kept;
        TileListNode* tail = nullptr;
        while (list) {
            TileList node = std::move(list);
            list = std::move(node->next);
            if (IsCandidateCellExcluded(team, node->position, mask)) {
                // The node is unlinked by hand and released at the end of this pass, so the count
                // of freed nodes has to be kept by hand too.
                ++TileListCounts().freed;
                continue;
            }
            // Taken before the move, which leaves node empty. The tail pointer keeps the list in
            // its order without walking it again.
            TileListNode* raw = node.get();
            if (tail == nullptr)
                kept = std::move(node);
            else
                tail->next = std::move(node);
            tail = raw;
        }
        list = std::move(kept);
    }
    // 4. The scores.
    const int mob = MobilityOf(team);
    const bool foot = mob == 0;
    const bool contact = HasContactBeenMade();
    const int enemySide = side == 0 ? 1 : 0;
    const int members = GetCommandTeamMemberCount(team);
    const int teamToTarget = hasTarget ? CellStepDistance(team->position, target) : 0;
    for (TileListNode* n = list.get(); n != nullptr; n = n->next.get()) {
        const MapPosition& p = n->position;
        int s = 0;
        if (SameCell(p, team->position)) {
            // The own cell has a scale of its own. In slot 0 it starts at 1 - 5 = -4 and in slot 2
            // at 1 + 2 = 3, before the points for the pair mark and for being an order's target;
            // lying more than a cell from the group's target costs 3.
            s = 1;
            if (CellPairMark(side, p, mob) <= 0) s += 2;
            if (IsTeamOrderTarget(team)) s += 3;
            static constexpr int kOwnCellBySlot[4] = {-5, -3, 2, -2};
            if (slot >= 0 && slot <= 3) s += kOwnCellBySlot[slot];
            if (hasTarget && !p.IsWithinCells(target, 1)) s -= 3;
        } else {
            // The current goal and its neighbours come before cell ownership, which keeps a team
            // that plans again from swinging between cells of similar worth.
            if (SameCell(p, plan->goal)) {
                s = 5;
            } else if (p.IsWithinCells(plan->goal, 1)) {
                s = 3;
            } else if (IsCellHeldBySide(p.cellColumn, p.cellRow, side)) {
                s = w.ownCell;
            } else if (IsCellHeldBySide(p.cellColumn, p.cellRow, enemySide)) {
                s = w.enemyCell;
            }
            if (hasTarget && CellStepDistance(p, target) > teamToTarget) s -= 2;
        }
        // Terrain.
        if (foot) {
            // Teams with a mortar high-explosive range get nothing for cover, as opposed to other
            // foot teams.
            if (!CarriesMortarHE(team)) s += GetPositionCover(team->commandClass, p, -1) / w.coverDivisor;
        } else {
            // Other teams pay for difficult ground: a step cost of 40 takes off 2 in slot 0 and 4
            // in slot 2.
            s -= GetCellStepCost(team->commandClass, p, -1) / (2 * w.coverDivisor);
        }
        // Victory locations.
        const bool free = IsCellFreeOfOwnTeams(team, p);
        // The weight of a victory location in this cell is 5 or 3 after contact and 3 or 1 before
        // it, the lower figure when another own team stands there or is heading there.
        const int o = free ? (contact ? 5 : 3) : (contact ? 3 : 1);
        bool locationHere = false;
        for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v)) {
            // Anything not held by this side, whoever holds it, is valued as an enemy location.
            const bool ours = v->holder == side;
            int value = ours ? w.ownLocation : w.enemyLocation;
            // Class 0 puts no value on holding a location, but still gets the distance bonus
            // below.
            if (team->commandClass == 0) value = 0;
            if (SameCell(v->position, p)) {
                locationHere = true;
                // In slot 0, after contact, an enemy location in a free cell two cells away scores
                // (5 + 1) * 5 = 30. The break ends the walk, though locations earlier in the list
                // may already have added their distance bonus.
                int weight = CellStepDistance(team->position, p) <= 2 ? o + 1 : o;
                if (ours && o > 1) weight -= 1;
                s += weight * value;
                break;
            }
            const int d = CellStepDistance(p, v->position);
            if (d < reach && CellsVisible(p, v->position, 0, 0)) {
                // Being near and in sight of a location counts too: an enemy one four cells away
                // adds 5 + 12 - 4 = 13 in slot 0. A negative sum is left out, so distance never
                // costs points here.
                const int add = value + (ours ? 6 : 12) - d;
                if (add > 0) s += add;
            }
        }
        // An enemy in the cell costs 5, but not on a victory location, where an enemy is to be
        // expected.
        if (!locationHere && FindCommandTeamAtCell(enemySide, p) != nullptr) s -= 5;
        if (IsCellBurning(p.tileIndex)) s -= 30;
        // Crowding.
        if (foot) {
            // Up to 6 people cost nothing; 7 take off 2 and 8 take off 4. Teams that aren't on
            // foot pay 20 for each other mobile team instead.
            const int m = SumMembersHeadingTo(side, p, team) + members;
            if (m > 6) s += 12 - 2 * m;
        } else {
            s -= 20 * CountMobileTeamsHeadingTo(side, p, team);
        }
        // Toward the preferred direction.
        if (preferred >= 0 && preferred < 8) {
            const int d = team->position.DirectionTo(p);
            // The preferred direction and its two neighbours count. The mask wraps them round: a
            // preference of 0 accepts 7, 0 and 1. Slot 2 gets no points from this.
            if (d >= 0 && d < 8 && (d == preferred || d == ((preferred + 1) & 7) || d == ((preferred + 7) & 7)))
                s += slot == 0 || slot == 3 ? 2 : slot == 1 ? 1 : 0;
        }
        n->score = Narrow16(s);
    }
    plan->tileList = std::move(list);
    plan->tileCursor = nullptr;
    // 5.
    CutCandidatesByDistance(team);
    return plan->tileList != nullptr;
}

// All computer teams share a budget of about 150 candidates: 10 teams keep 15 each. A count of
// zero or less is taken as 20 teams, which gives 7.
int CandidatesKeptFor(int computerTeams) { return 150 / (computerTeams > 0 ? computerTeams : 20); }

void CutCandidatesByDistance(CommandTeam* team) {
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return;
    // The penalty decides only which candidates survive the cut and is given back afterwards.
    // Distances up to 4 cost nothing, 5 costs 1, 10 costs 4, and 11 jumps to 22.
    auto penalty = [&](const MapPosition& p) {
        const int d = CellStepDistance(team->position, p);
        if (d > 10) return 2 * d;
        if (d >= 5) return (d - 2) / 2;
        return 0;
    };
    for (TileListNode* n = plan->tileList.get(); n != nullptr; n = n->next.get())
        n->score = Narrow16(n->score - penalty(n->position));
    int computer = 0;
    for (const CommandTeam* t : CommandTeamsOf().real)
        if (t->controller == 0) ++computer;
    plan->tileList = SortTileList(std::move(plan->tileList), 1, kTileFieldScore);
    plan->tileList = TruncateTileList(std::move(plan->tileList), CandidatesKeptFor(computer));
    for (TileListNode* n = plan->tileList.get(); n != nullptr; n = n->next.get())
        n->score = Narrow16(n->score + penalty(n->position));
    // Sorting and cutting relink the list and free nodes, so a cursor into it can't be kept.
    plan->tileCursor = nullptr;
}

// ---------------------------------------------------------------------------------------
// Ranking by fire

int ControlScore(int slot, int x, int y) {
    // The bands are below -4, -4..-1, 0, 1..4 and above 4; x picks the block, y the row and the
    // slot the column. For x = -6, y = 7 and slot 0 the result is 20.
    if (slot < 0 || slot > 3) return 0;
    auto band = [](int v) { return v < -4 ? 0 : v < 0 ? 1 : v == 0 ? 2 : v <= 4 ? 3 : 4; };
    static constexpr int8_t kTable[5][5][4] = {
        {{3, 5, 6, 8}, {4, 6, 10, 12}, {5, 9, 12, 16}, {15, 11, 14, 18}, {20, 15, 15, 20}},
        {{2, 4, 6, 8}, {3, 5, 9, 10}, {7, 10, 12, 12}, {15, 12, 10, 14}, {18, 14, 11, 15}},
        {{0, 0, 1, 3}, {0, 1, 3, 4}, {5, 5, 5, 5}, {14, 10, 7, 7}, {16, 12, 9, 9}},
        {{-1, -2, -3, -6}, {0, 0, -1, -4}, {1, 1, 0, -2}, {7, 4, 2, 1}, {10, 8, 7, 3}},
        {{-2, -4, -5, -9}, {0, -1, -3, -7}, {0, 0, -2, -5}, {3, 1, -1, -3}, {6, 4, 1, -1}},
    };
    return kTable[band(x)][band(y)][slot];
}

bool RankCandidateCells(CommandTeam* team) {
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return true;
    const int slot = plan->planSlot;
    const BattleAI& ai = CurrentBattleAI();
    // p is what a cell loses when the team would choose no enemy from it. On a side the computer
    // doesn't play, slot 0 gives 5 + 3 = 8. On its own side slot 3 gives -5, so such a cell gains
    // 5.
    int p = ai.aiSide != 0 && ai.aiSide != 1 ? 2 : ai.aiSide == team->side ? 0 : 5;
    if (slot == 0 || slot == 1) p += 3;
    if (slot == 2) p -= 2;
    if (slot == 3) p -= 5;
    int32_t referenceOther = 0, referenceOwn = 0;
    int ownCount = 0, otherCount = 0;
    SideFireReference(team->side, &referenceOther, &referenceOwn, &ownCount, &otherCount);
    TileListNode* n = plan->tileCursor != nullptr ? plan->tileCursor : plan->tileList.get();
    for (int i = 0; n != nullptr && i < kRankCandidatesPerCall; ++i, n = n->next.get()) {
        int32_t other = 0, own = 0;
        const CommandTeam* chosen = EvaluateFireAt(team, n->position, &other, &own, &ownCount, &otherCount);
        // Differences from the side's reference are scaled down by 5 and rounded toward zero, so
        // one of 4 either way falls into the middle band.
        const int x = (other - referenceOther) / 5;
        const int y = (own - referenceOwn) / 5;
        int s = n->score + (chosen != nullptr ? 2 : -p);
        s += ControlScore(slot, x, y);
        n->score = Narrow16(s);
    }
    // The next call goes on from this node, so the list must not be sorted or cut until the pass
    // is done.
    plan->tileCursor = n;
    if (n != nullptr) return false;
    plan->tileCursor = nullptr;
    TrimCandidateCells(team);
    return true;
}

void TrimCandidateCells(CommandTeam* team) {
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return;
    plan->tileList = DropLowScoredNodes(std::move(plan->tileList), -100);
    plan->tileList = SortTileList(std::move(plan->tileList), 1, kTileFieldScore);
    plan->tileCursor = nullptr;
    TileListNode* own = FindTileListNode(plan->tileList.get(), team->position);
    if (own == nullptr || !plan->tileList) return;
    // The own cell sets the mark for the others only if there is an enemy the team would choose
    // from it.
    if (EnemyChosenFrom(team, team->position) == nullptr) return;
    // A tie goes to staying. The plan jumps to the arrived stage, and the caller has to notice
    // that the stage has changed.
    if (own->score >= plan->tileList->score) {
        plan->goal = team->position;
        FreeCandidates(plan);
        plan->planStage = kPlanStageArrived;
        return;
    }
    // Cells more than one point worse than the team's own are dropped: with an own score of 12 the
    // limit is 11.
    plan->tileList = CutTileListBelow(std::move(plan->tileList), own->score - 1);
}

// ---------------------------------------------------------------------------------------
// Route scores

bool ScoreRouteToCell(const CommandTeam* team, const MapPosition& cell, int node) {
    // Walks straight toward the cell without any path search, as a cheap estimate. False means
    // that the walk broke off, and the sums in the node are then incomplete.
    RouteNode* store = BattleRoutePool().Node(node);
    if (store == nullptr) return false;
    // The same node serves candidate after candidate, so its sums have to be cleared each time.
    store->stepCostSum = 0;
    store->dangerSum = 0;
    store->value = 0;
    const int mob = MobilityOf(team);
    MapPosition p = team->position;
    int steps = 0;
    while (!SameCell(p, cell)) {
        const int d = p.StepToward(cell);
        if (d < 0 || d > 7) return false;
        const CellAnalysis* a = CellAnalysisOf(p);
        if (a == nullptr) return false;
        // The cost is read in the cell just entered, for the side the team comes in by: a step in
        // direction 1 uses entry 5.
        store->stepCostSum += a->directionCost[(d + 4) & 7][mob];
        store->dangerSum += a->meanExposure[mob];
        ++steps;
        // value carries the number of steps to ScoreCandidateRoutes; it is a byte, hence the limit
        // of 255.
        store->value = static_cast<uint8_t>(std::min(steps, 255));
    }
    return true;
}

int RouteStepsScore(int slot, int n) {
    // Columns: n <= 1, 2, 3, 4, 5, 6..8, 9..12, 13..16, above 16.
    static constexpr int kTable[4][9] = {
        {5, 3, 3, 0, 0, -4, -6, -10, -20},
        {5, 3, 2, 0, -1, -5, -5, -15, -15},
        {8, 2, 1, 0, -1, -10, -10, -25, -25},
        {6, 6, 3, 1, -1, -4, -8, -10, -20},
    };
    if (slot < 0 || slot > 3) return 0;
    // Exceptions to the table: slot 1 gets 4 instead of 5 for a single step, and at 11 or 12 steps
    // slots 1 and 2 already get the figures of the next column.
    if (slot == 1 && n == 1) return 4;
    if ((slot == 1 || slot == 2) && n >= 11 && n <= 12) return slot == 1 ? -15 : -25;
    // The step count can be zero or below after the deduction for teams not yet placed, and then
    // falls into the first column.
    const int column = n <= 1 ? 0 : n <= 5 ? n - 1 : n <= 8 ? 5 : n <= 12 ? 6 : n <= 16 ? 7 : 8;
    return kTable[slot][column];
}

bool ScoreCandidateRoutes(CommandTeam* team) {
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return true;
    const int slot = plan->planSlot;
    // The two sums are kept in a route-pool node, given back at the end of
    // the call: a plan cancelled later drops its record without giving back
    // the record's nodes, so a node left on it would never return.
    const int node = BattleRoutePool().AddNode(team->position, 0);
    bool anyPlaced = false;
    if (team->side == 0 || team->side == 1)
        for (const CommandTeam* t : CommandTeamsOf().sideReal[team->side])
            if (IsPlaced(t)) anyPlaced = true;
    TileListNode* n = plan->tileCursor != nullptr ? plan->tileCursor : plan->tileList.get();
    for (int i = 0; n != nullptr && i < kRouteCandidatesPerCall; ++i, n = n->next.get()) {
        int s = n->score;
        const bool walked = node >= 0 && ScoreRouteToCell(team, n->position, node);
        const RouteNode* store = node >= 0 ? BattleRoutePool().Node(node) : nullptr;
        const int cost = walked ? store->stepCostSum : -1;
        if (walked) {
            const int e = store->value;
            // The walk is counted in moves. A cost of 900 at a rate of 200 gives 4, but five cells
            // crossed raise it to 5; a team not yet placed, on a side with none placed, gets 2 off
            // and ends at 3.
            int steps = team->moveRate > 0 ? cost / team->moveRate : e;
            if (steps < e) steps = e;
            if (!IsPlaced(team)) steps -= anyPlaced ? 1 : 2;
            // The mean exposure over the walk, taken as the full 128 when out of range, which
            // gives no bonus. No exposure at all adds 128 / 13 = 9 in slots 0 and 1 and 128 / 7 =
            // 18 in the others.
            int f = e >= 1 ? store->dangerSum / e : store->dangerSum;
            if (f < 0 || f > 128) f = 128;
            s += (128 - f) / (slot == 0 || slot == 1 ? 13 : 7);
            s += RouteStepsScore(slot, steps);
        }
        // The field holds 16 bits, so a failed walk or a cost above 14000 is stored as 13999.
        n->routeCost = static_cast<int16_t>(!walked || cost > 14000 || cost < 0 ? 13999 : cost);
        if (!IsCellFreeOfOwnTeams(team, n->position)) s -= 20;
        n->score = Narrow16(s);
    }
    if (node >= 0) BattleRoutePool().FreeNode(node);
    plan->tileCursor = n;
    if (n != nullptr) return false;
    plan->tileCursor = nullptr;
    return true;
}

// ---------------------------------------------------------------------------------------
// The goal

void PickPlanGoal(CommandTeam* team) {
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return;
    plan->tileList = SortTileList(std::move(plan->tileList), 1, kTileFieldScore);
    const TileListNode* atGoal = FindTileListNode(plan->tileList.get(), plan->goal);
    // Cells more than one point worse than the current goal are dropped. If the goal is no longer
    // in the list, the limit is 0.
    const int threshold = atGoal != nullptr ? atGoal->score - 1 : 0;
    plan->tileList = CutTileListBelow(std::move(plan->tileList), threshold);
    plan->tileList = SortTileListRuns(std::move(plan->tileList), 0, kTileFieldRouteCost);
    plan->tileCursor = nullptr;
    // With no candidate left the goal is the team's own cell, which ProcessPlanStage takes as
    // having arrived.
    plan->goal = plan->tileList ? plan->tileList->position : team->position;
    SetPlanGoalSubPosition(team);
}

void SetPlanGoalSubPosition(CommandTeam* team) {
    CommandOrderRecord* plan = PlanOf(team);
    if (plan == nullptr) return;
    // The enemy is the one the team would choose from the goal, not from where it stands, and may
    // be null; the serial is then -1.
    CommandTeam* target = EnemyChosenFrom(team, plan->goal);
    plan->targetTeam = target;
    plan->targetSerial = target != nullptr ? target->serial : -1;
    const bool mortar = CarriesMortarHE(team);
    // Mortar teams don't need to see the target from the goal, so the sight test is skipped for
    // them.
    const bool testSight = target != nullptr && target->battleTeam != nullptr && !mortar;
    const int c = team->commandClass;
    const bool vehicleLike = (c >= 8 && c <= 16) || (c >= 18 && c <= 20);
    const int column = PathCostColumn(MobilityOf(team));
    const int vehicleColumn = column >= 0 && column <= 4 ? column : 4;
    // -1 is itself one of the sub-positions tried, so "none" needs a value of its own.
    int chosen = -2;  // none
    int best = 0;
    for (int sub = -1; sub <= 7; ++sub) {
        MapPosition q;
        q.Set(plan->goal.cellColumn, plan->goal.cellRow, sub, 5, nullptr);
        if (!IsTileOnMap(q.tileIndex)) continue;
        if (testSight && !TeamLineOfSight(*target->battleTeam, nullptr, nullptr, false, true, q.tileIndex, q.element, nullptr))
            continue;
        const MapTile& tile = MapTileAt(q.tileIndex);
        if (!vehicleLike && !mortar) {
            // Foot teams take the sub-position with the most cover, and on a tie the first one
            // tried.
            const int v = tile.terrainCover[0];
            if (chosen == -2 || v > best) chosen = sub, best = v;
        } else {
            // Vehicles and mortars need a place that nobody but themselves occupies, and take the
            // lowest move value of at least 1.
            if (GetOccupancyExceptSelf(q.tileIndex, q.element, team->position.tileIndex, team->position.element, true) != 0)
                continue;
            const int v = tile.classMoveValue[vehicleColumn];
            if (v < 1) continue;
            if (chosen == -2 || v < best) chosen = sub, best = v;
        }
    }
    MapPosition goal;
    goal.Set(plan->goal.cellColumn, plan->goal.cellRow, chosen == -2 ? -1 : chosen, plan->goal.element, nullptr);
    plan->goal = goal;
    // Called on the rebuilt goal because the element can only be settled once the sub-position has
    // fixed the tile.
    if (SetPlanGoalElement(team, plan->goal)) plan->orderFlags |= kOrderFinalLeg;
}

bool SetPlanGoalElement(CommandTeam* team, MapPosition& position) {
    if (!IsTileOnMap(position.tileIndex)) return false;
    BattleVehicle* vehicle = team->battleTeam != nullptr ? TeamVehicle(*team->battleTeam) : nullptr;
    int facing = team->position.DirectionTo(position);
    // No usable direction toward the goal: the team's present facing is used, or 0 if that isn't a
    // direction either.
    if (facing < 0 || facing > 7) facing = team->facing <= 7 ? team->facing : 0;
    const int start = position.element >= 0 && position.element <= 15 ? position.element : 5;
    // Tries all sixteen elements from the present one on and wraps round: a start of 14 goes on
    // with 15, 0, 1. If none will do, the position stays unchanged.
    for (int i = 0; i < 16; ++i) {
        const int e = (start + i) & 15;
        bool ok;
        if (vehicle != nullptr) {
            bool tooClose = false;
            int score = 0;
            ok = CanVehicleStandAt(*vehicle, position.tileIndex, e, facing, &tooClose, &score);
        } else {
            ok = CanColumnEnterElement(position.tileIndex, e, kPathFootColumn, false);
        }
        if (ok) {
            position.element = static_cast<int8_t>(e);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Support classes 17..19

std::unique_ptr<CommandOrderRecord> ComputerTeamOrderFromPlan(CommandTeam* team) {
    // Null has two meanings: either nothing was chosen and the plan goes on, or a move was set as
    // the team's current order here. The caller tells them apart by the plan's serial.
    if (team == nullptr || !IsSupportClass(team->commandClass)) return nullptr;
    // draw: the support team's move chance
    const int r = RandomNumber() % 100;
    const int16_t period = CommandLayer().commandPeriod;
    auto againstTarget = [&](bool takeCover) -> std::unique_ptr<CommandOrderRecord> {
        CommandTeam* target = GetFireTarget(team);
        if (target != nullptr) return ChooseOrderAgainstTeam(team, target);
        // Taking cover is the fallback only where asked for: in the first five periods, and at the
        // end for class 17.
        return takeCover ? TakeCoverOrder(team) : nullptr;
    };
    // 1.
    if (period <= 5) return againstTarget(true);
    // 2.
    if (team->lastContactPeriod == period && PositionGivesCover(team)) {
        if (CommandTeam* target = GetFireTarget(team)) return ChooseOrderAgainstTeam(team, target);
    }
    // 3.
    const BattleAI& ai = CurrentBattleAI();
    if (GroupMissionAtMostEight(ai, team->side, team) || GroupMissionIsSeven(ai, team->side, team)) {
        const MapPosition centre = ai.GetGroupCentre(team->side, team->aiGroup);
        // Farther than two cells from the group's centre the support team gets no order here, so
        // that its plan goes on and can move it.
        if (centre.IsCellInGrid() && !team->position.IsWithinCells(centre, 2)) return nullptr;
    }
    // 4.
    if (team->battleTeam != nullptr && (team->side == 0 || team->side == 1)) {
        const int range = CommandRangeByRank(team->battleTeam->ownCommand);
        int near = 0;
        const CommandTeam* best = nullptr;
        int bestE = 0, bestSum = 0;
        for (const CommandTeam* t : CommandTeamsOf().sideReal[team->side]) {
            if (t == team || IsSupportClass(t->commandClass)) continue;
            // Cells beyond command range, rounded up at three tiles to a cell: 20 tiles with a
            // range of 80 give (20 - 10 + 2) / 3 = 4. Zero or less means in range.
            const int e = (team->position.TileDistance(t->position) - range / 8 + 2) / 3;
            const int level = TraitValueToLevel(t->battleTeam != nullptr ? t->battleTeam->averageMorale : t->morale);
            if (e <= 0) {
                ++near;
                continue;
            }
            // Only teams of morale level 2 or lower are worth going to. The smallest sum of
            // distance and level wins, and the nearer team on a tie.
            if (level > 2) continue;
            const int sum = e + level;
            if (best == nullptr || sum < bestSum || (sum == bestSum && e < bestE)) best = t, bestE = e, bestSum = sum;
        }
        // The more teams already in range, the less likely the move: with none it happens for 90
        // draws in 100, with three for 60, and with nine or more not at all.
        if (best != nullptr && r >= 10 * near + 10) {
            MapPosition p = team->position;
            bool made = true;
            // Goes only as many cells as are lacking to command range, not all the way to the
            // other team.
            for (int i = 0; i < bestE && !SameCell(p, best->position); ++i) {
                const int d = p.StepToward(best->position);
                if (d < 0 || d > 7) {
                    made = false;
                    break;
                }
            }
            if (made) {
                const int k = team->commandClass == 17 ? 2 + (IsPlaced(team) ? 1 : 0) : 0;
                const int a = k >= 3 ? 2 : 0, b = k >= 3 ? 2 : 1;
                auto move = MoveOrder(team, p.cellColumn, p.cellRow, k, p.subPosition, a, b, p.element);
                if (move) {
                    // The move replaces the plan as the current order, so the caller must not use
                    // its old plan pointer after this.
                    SetCommandTeamCurrentOrder(team, std::move(move));
                    return nullptr;
                }
            }
        }
    }
    // 5.
    return againstTarget(team->commandClass == 17);
}

// --- orders for the members ---------------------------------------------------------------
// The group's order for a member, asked by the plan stage above (a member of
// the battle record BattleAI, declared in orders/BattleAIRecords.h; it reads
// the group's record and makes orders of the orders below).

std::unique_ptr<CommandOrderRecord> BattleAI::GroupOrderForTeam(CommandTeam* t) {
    if (t == nullptr || t->side != aiSide || !(aiSide == 0 || aiSide == 1) || t->aiGroup > 4) return nullptr;
    AIGroup& g = sides[aiSide].groups[t->aiGroup];
    // 1.
    if (CommandTeam* target = GetFireTarget(t)) {
        // The cancel waits until there is an order to take its place; if none comes, the plan
        // carries on.
        if (auto made = ChooseOrderAgainstTeam(t, target)) {
            CancelCommandTeamOrder(t, 7);
            return made;
        }
    }
    // 2.
    const int period = CommandLayer().commandPeriod;
    const int c = t->commandClass;
    std::unique_ptr<CommandOrderRecord> made;
    switch (static_cast<uint8_t>(g.phase)) {
        case 1:
            // Foot teams wait facing the side's default direction, and the others take cover. The
            // short duration brings the question up again soon.
            made = t->mobilityClass != 0 ? TakeCoverOrder(t) : MakeWaitOrder(t, 3, SideDefaultFacing(t->side));
            if (made) made->duration = 3;
            break;
        case 3: {
            // draw: whether a static group's member stays put
            const int x = RandomNumber() % 100;
            bool none;
            // Vehicles go on with their plan in about half the cases after period 30. The others
            // need a stance of at most 2 and their class's late period, and then do so for 33
            // draws in 100.
            if (IsVehicleClass(c) && period > 30) {
                none = x < 50;
            } else {
                const bool late = (c == 6 && period > 30) || (c >= 14 && c <= 16 && period > 60) ||
                                  ((c == 7 || c == 20) && period > 90);
                none = static_cast<uint8_t>(sides[aiSide].stance) <= 2 && late && x <= 32;
            }
            if (!none) {
                made = TakeCoverOrder(t);
                if (made) made->duration = 3;
            }
            break;
        }
        case 4:
        case 5:
        case 6: {
            int threshold = 0;
            if (c == 0 || c == 4 || c == 6)
                threshold = 30;
            else if (c == 7 || (c >= 14 && c <= 16) || c == 20)
                threshold = 60;
            // Until the class's period is reached the member is marked as done and takes cover.
            // After that only members marked done still do, and the rest go on planning.
            if (period < threshold) {
                MarkGroupMemberPlanned(*this, t);
                made = TakeCoverOrder(t);
            } else if (g.IsMemberDone(g.FindMember(t))) {
                made = TakeCoverOrder(t);
            }
            break;
        }
        case 0:
        case 2:
        case 8:
            made = TakeCoverOrder(t);
            break;
        default:  // 7 and above 8
            break;
    }
    if (made) return made;
    // 3.
    if (CommandOrderRecord* cur = AsRecord(t->currentOrder.get());
        cur != nullptr && cur->type == 8 && cur->planStage <= 0 && g.waypoint) {
        // Given only before the plan has left its first stage, because the route record and the
        // scores of the candidates are then built around this goal.
        cur->goal = *g.waypoint;
    }
    return nullptr;
}
