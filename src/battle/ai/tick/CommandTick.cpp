/*
 * Turns the teams' current orders into queued chains of steps, one team per step, with the two
 * sides taking turns. CommandTick drives the work: PickIdleTeam chooses a team of the turn side,
 * and StartCurrentOrder runs the starter for its order type and stores the result in queuedOrder,
 * which keeps the team from being picked while the chain lasts. The handled flag marks teams
 * already dealt with in a round. The period, the turn side and the end-time latches are shared
 * through CommandLayer().
 */
#include "battle/ai/tick/CommandTick.h"

#include <vector>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/team/MoveStages.h"
#include "battle/ai/team/TeamPlans.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {
// The serial ids of a list, so that a walk survives teams freed inside it.
std::vector<int16_t> SerialsOf(const std::vector<CommandTeam*>& list) {
    // Teams that join the list during the walk are not in this copy and wait for the next walk.
    std::vector<int16_t> out;
    out.reserve(list.size());
    for (const CommandTeam* t : list) out.push_back(t->serial);
    return out;
}

const std::vector<CommandTeam*>& SideList(int side) { return CommandTeamsOf().sideReal[side & 1]; }

// Without a current order the type reads as -1, which matches none of the order types tested here.
int CurrentType(const CommandTeam* t) { return t->currentOrder ? t->currentOrder->type : -1; }
bool Has(const CommandTeam* t, uint32_t bit) { return (t->flagsC & bit) != 0; }
bool IsSupport(const CommandTeam* t) { return t->commandClass >= 17 && t->commandClass <= 19; }

// Cancels the orders of every computer-controlled real team.
void CancelComputerTeams() {
    for (int16_t serial : SerialsOf(CommandTeamsOf().real)) {
        CommandTeam* t = FindCommandTeamById(serial);
        if (t != nullptr && t->real != 0 && t->controller == 0) CancelCommandTeamOrder(t, 2);
    }
}

bool EligibleForPlanning(const CommandTeam* t) {
    return Has(t, kCmdAvailable) && !Has(t, kCmdReclassed) && CurrentType(t) == 8;
}

CommandTeam* FirstEligible(const std::vector<CommandTeam*>& list) {
    for (CommandTeam* t : list)
        if (EligibleForPlanning(t)) return t;
    return nullptr;
}

// Either team may be null. The bit is cleared before it is set, so passing the same team twice
// leaves it holding the turn.
void GiveTurn(CommandTeam* from, CommandTeam* to) {
    if (from != nullptr) from->flagsC &= ~static_cast<uint32_t>(kCmdPlanningTurn);
    if (to != nullptr) to->flagsC |= kCmdPlanningTurn;
}

// Without a game state, or for a side other than 0 and 1, the option counts as off; the side test
// also guards the array index.
bool InitiativeOptionOn(int side) {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr && (side == 0 || side == 1) && gs->campaign.params.options.initiative[side] != 0;
}

void FlipTurn() { CommandLayer().turnSide ^= 1; }
}  // namespace

CommandTickInput CommandTickInputOfBattle() {
    CommandTickInput in;
    in.clock = CurrentBattleUnits().battle.clock;
    in.endTime = CurrentBattleState().tick.endTime;
    in.gameKind = CurrentBattleState().gameKind;
    return in;
}

int IsEndPhaseNear() { return CommandLayer().latchA != 0 ? 1 : 0; }

void CommandTick(int steps, const CommandTickInput& in) {
    CommandLayerState& layer = CommandLayer();
    // 1. The command period.
    const int16_t previous = layer.commandPeriod;
    layer.commandPeriod = CommandPeriodOfClock(in.clock);
    const bool newPeriod = layer.commandPeriod != previous;
    // 2. The end-time actions (latchB the 1200 latch, latchA the 3000 latch).
    const int32_t end = in.endTime;
    // An end time of 0 means none is scheduled. With an end of 10000 the block is entered from
    // clock 8800 on (10000 - 8800 = 1200), and it stays entered after the end has passed, since
    // the difference only shrinks.
    if (end != 0 && end - in.clock <= 1200) {
        if (layer.latchB == 0) {
            CancelComputerTeams();
            CurrentBattleAI().FlagGroupsForReplan();
            layer.latchB = 1;
        }
    } else {
        // If the end is moved further away the latch opens again, so the actions run once more on
        // the next approach.
        layer.latchB = 0;
    }
    if (end != 0 && end - in.clock <= 3000) {
        if (layer.latchA == 0) {
            // When the first tick in range already has 1200 or less left, the block above has just
            // cancelled these orders and set latchB, so only the replan flag is set again.
            if (layer.latchB == 0) CancelComputerTeams();
            CurrentBattleAI().FlagGroupsForReplan();
            layer.latchA = 1;
        }
    } else {
        layer.latchA = 0;
    }
    // 3. Support and demolition, once per period. The mortar's roll is drawn
    // only when the air strike was not called.
    if (newPeriod) {
        const BattleAI& ai = CurrentBattleAI();
        bool air = false;
        // The ready flag is tested before the roll, so support that is not ready uses up no random
        // number.
        if (ai.airReady != 0) {
            // draw: the air strike's chance
            air = RandomNumber() % 100 < 10;
        }
        if (air) {
            CurrentBattleAI().CallAirStrike();
        } else if (ai.mortarReady != 0) {
            // draw: the mortar barrage's chance
            if (RandomNumber() % 100 < 10) CurrentBattleAI().CallMortarBarrage();
        }
        // Rolled apart from the two above, so artillery can fall in the same period as either of
        // them.
        if (ai.artilleryReady != 0) {
            // draw: the artillery barrage's chance
            if (RandomNumber() % 100 < 50) CurrentBattleAI().CallArtilleryBarrage();
        }
        if (ai.demolitionReady != 0) CurrentBattleAI().BridgeDemolitionPlan();
    }
    // 4., 5.
    SuperviseTeamOrders(in.gameKind);
    TimedYield();
    // 6. The steps.
    for (int i = 0; i < steps; ++i) {
        // When StepSide returns true the turn passes to the other side and the tick's remaining
        // steps are dropped, even if this was the first of several.
        if (in.gameKind != 4 && CurrentBattleAI().StepSide(layer.turnSide)) {
            FlipTurn();
            break;
        }
        if (!AnyTeamAwaitingOrder()) break;
        TimedYield();
        // The marks are updated only while the refresh flag is set; if the update returns false,
        // the step still goes to a team.
        if (CellThreatRefreshFlag() && UpdateCellFireMarks()) {
            // the refresh used up this step
        } else if (CommandTeam* team = PickIdleTeam()) {
            if (CommandOrder* order = StartCurrentOrder(team)) {
                // Only the head of the chain is marked as new here, not the steps behind it.
                if (CommandOrderRecord* r = AsRecord(order)) r->orderFlags |= kOrderNew;
            }
        }
        TimedYield();
    }
}

// Both sides are searched, so a true result does not promise that PickIdleTeam finds a team on the
// turn side.
bool AnyTeamAwaitingOrder() {
    for (const CommandTeam* t : CommandTeamsOf().real)
        if (Has(t, kCmdAvailable) && !t->queuedOrder) return true;
    return false;
}

// The turn stays with its holder until that team has a queued chain or is marked handled, then
// goes to the next eligible team in list order. With A, B and C eligible and B finished, C gets
// it, and after C it wraps round to A.
void PassPlanningTurn(int side) {
    if (side != 0 && side != 1) return;
    const std::vector<CommandTeam*>& list = SideList(side);
    CommandTeam* holder = nullptr;
    for (CommandTeam* t : list)
        if (Has(t, kCmdPlanningTurn)) {
            holder = t;
            break;
        }
    if (holder == nullptr) {
        holder = FirstEligible(list);
        if (holder == nullptr) return;
        GiveTurn(nullptr, holder);
    } else if (Has(holder, kCmdReclassed)) {
        // A reclassed holder is not eligible itself, so this search cannot return it.
        CommandTeam* first = FirstEligible(list);
        GiveTurn(holder, nullptr);
        if (first == nullptr) return;
        holder = first;
        GiveTurn(nullptr, holder);
    }
    // A holder appointed just above is tested too, so one that already has a chain passes the turn
    // on within the same call.
    if (!holder->queuedOrder && !Has(holder, kCmdHandled)) return;
    CommandTeam* next = nullptr;
    bool after = false;
    for (CommandTeam* t : list) {
        if (t == holder) {
            after = true;
            continue;
        }
        if (after && EligibleForPlanning(t)) {
            next = t;
            break;
        }
    }
    // The wrap can come back to the holder when it is the only eligible team; it then loses the
    // bit and gets it again below.
    if (next == nullptr) next = FirstEligible(list);
    GiveTurn(holder, nullptr);
    if (next != nullptr) GiveTurn(nullptr, next);
}

// A round lasts over several calls: each returns the first team that may start, and teams that may
// not are marked handled on the way. When no team is left, the round ends by clearing the handled
// flags and working out availability anew, and null is returned.
CommandTeam* PickIdleTeam() {
    CommandLayerState& layer = CommandLayer();
    const int side = layer.turnSide & 1;
    // 1.
    for (int16_t serial : SerialsOf(SideList(side)))
        if (CommandTeam* t = FindCommandTeamById(serial); t != nullptr && !t->currentOrder)
            SetCommandTeamController(t, static_cast<int>(t->reporting));
    // 2.
    PassPlanningTurn(side);
    // 3.
    for (int16_t serial : SerialsOf(SideList(side))) {
        CommandTeam* t = FindCommandTeamById(serial);
        if (t == nullptr) continue;
        // Support teams stay in the round even when reclassed; other reclassed teams are passed
        // over.
        if (!Has(t, kCmdAvailable) || Has(t, kCmdHandled) || (Has(t, kCmdReclassed) && !IsSupport(t))) continue;
        CheckTeamInitiative(t);
        // The check can cancel orders, so the team is looked up again before it is read; a changed
        // result means t may be gone.
        if (FindCommandTeamById(serial) != t) continue;
        // A team with a plan order may start only while it holds the planning turn, so plans on
        // one side run one after another.
        if ((CurrentType(t) == 8 && !Has(t, kCmdPlanningTurn)) || t->queuedOrder || t->real == 0) {
            SetCommandTeamHandledFlag(t, 1);
            continue;
        }
        // The flip comes before the return, so a tick with two steps can serve one team of each
        // side.
        FlipTurn();
        return t;
    }
    // 4.
    for (int16_t serial : SerialsOf(SideList(side))) {
        CommandTeam* t = FindCommandTeamById(serial);
        if (t == nullptr) continue;
        SetCommandTeamHandledFlag(t, 0);
        const int code = t->battleTeam != nullptr ? GetTeamReadinessCode(*t->battleTeam) : -1;
        // The condition covers the whole test before the question mark: only a computer team with
        // readiness code 1 or 4 becomes unavailable. A team without a battle team has code -1 and
        // stays available.
        SetCommandTeamAvailable(t, t->controller == 0 && (code == 1 || code == 4) ? 0 : 1);
    }
    FlipTurn();
    return nullptr;
}

void CheckTeamInitiative(CommandTeam* team) {
    if (team == nullptr || team->real == 0 || team->controller == 0 || team->battleTeam == nullptr) return;
    if (InitiativeOptionOn(team->side) || IsSupport(team)) return;
    const int16_t period = CommandLayer().commandPeriod;
    // 1.
    const int head = team->queuedOrder ? team->queuedOrder->type : -1;
    // An enemy threat, or a chain headed by type 6 or 7, restarts the waiting time from the
    // current period without a roll.
    if (FindEnemyThreateningTeam(team) != nullptr || head == 6 || head == 7) {
        team->lastInitiativeCheck = period;
        return;
    }
    // 2.
    const int cur = CurrentType(team);
    const BattleTeam& bt = *team->battleTeam;
    // The delay must have fully passed: with a last check at 10 and a delay of 3, period 13 still
    // returns and period 14 rolls.
    if (cur == 2 || cur == 14 || Has(team, kCmdInitiativeTaken) || bt.commandInForce > bt.ownCommand ||
        period <= team->lastInitiativeCheck + team->initiativeDelay)
        return;
    // 3.
    // draw: the initiative roll
    const int roll = COM_RollDice();
    // The higher the average experience, the more rolls succeed. An equal roll fails.
    if (bt.averageExperience > roll) {
        team->flagsC |= kCmdInitiativeTaken;
        team->controller = 0;
        CancelCommandTeamOrder(team, 2);
    }
    // 4.
    // draw: the delay before the next initiative check
    team->lastInitiativeCheck = static_cast<int16_t>(period + RandomNumber() % 10);
}

std::unique_ptr<CommandOrderRecord> MakeDefaultOrder(CommandTeam* team) {
    if (team == nullptr) return nullptr;
    if (team->controller == 1) {
        const int facing = DefaultTeamFacing(team);
        // Teams of mobility class 0 wait during periods 0 and 1 and get a defend order only from
        // period 2 on.
        if (team->mobilityClass == 0 && CommandLayer().commandPeriod < 2) return MakeWaitOrder(team, 1000, facing);
        return DefendOrder(team, facing, 0, 1000);
    }
    return MakeTeamPlanOrder(team);
}

CommandOrder* StartCurrentOrder(CommandTeam* team) {
    // A queued chain means the order has already been started, and starting it again would replace
    // steps still in use.
    if (team == nullptr || team->queuedOrder) return nullptr;
    // 1.
    CacheTeamWeaponRanges(team);
    // 2.
    if (!team->currentOrder) {
        SetCommandTeamCurrentOrder(team, MakeDefaultOrder(team));
        if (!team->currentOrder) return nullptr;
    }
    // 3. An order that may be refused (its auto flag set) is refused while
    // the team is not ready.
    if (GetOrderAutoFlag(team->currentOrder.get()) != 0 && team->battleTeam != nullptr) {
        const int code = GetTeamReadinessCode(*team->battleTeam);
        if (code == 1 || code == 4) {
            CancelCommandTeamOrder(team, 2);
            // Marking the team handled lets the round move on to others instead of picking this
            // one again.
            SetCommandTeamHandledFlag(team, 1);
            return nullptr;
        }
    }
    // 4.
    std::unique_ptr<CommandOrderRecord> made;
    switch (team->currentOrder->type) {
    case 2:
    case 3: made = ProcessMoveOrder(team); break;
    case 5:
    case 11: made = DefendAfterCurrentOrder(team); break;
    case 4: made = ReleaseIntoDefendOrder(team); break;
    case 6: made = EngageCurrentTargetOrder(team); break;
    case 7: made = EngageCurrentGoalOrder(team); break;
    case 8: made = ProcessPlanStage(team); break;
    case 13: made = WaitFromCurrentOrder(team); break;
    case 14: made = PersistentEngageOrder(team); break;
    default: CancelCommandTeamOrder(team, 2); return nullptr;
    }
    // 5. A starter that queued a chain of its own keeps it (the order made
    // is then dropped, never left unowned).
    if (team->queuedOrder) {
        SetCommandTeamHandledFlag(team, 1);
        // Null tells CommandTick not to set the new flag on a chain that the starter queued
        // itself.
        return nullptr;
    }
    // Nothing was started and the handled flag is not set here, so the team can be picked again in
    // this round.
    if (!made) return nullptr;
    team->queuedOrder = std::move(made);
    SetCommandTeamHandledFlag(team, 1);
    // The team owns the chain; the returned pointer is good only while queuedOrder keeps it.
    return team->queuedOrder.get();
}

void UpdateCommandLayerPeriodic(int gameKind) {
    // 1.
    if (gameKind != 4) CurrentBattleAI().Tick();
    // The cell marks are kept up in lessons as well, where the commander does not tick.
    UpdateCellMarksPeriodic();
}

void ResetCommandLayer() {
    // No order node outlives its battle (the nodes name its teams).
    ClearOrderLists();
    FreeAllCommandTeams();
    CommandTeamsOf().nameCounter = 0;
    // Every value of the layer (the period, the turn side, the latches, the
    // counters, the order numbering, the first contact), the route pool and
    // the refresh flag start the next battle as the first one started, so
    // battles run one after another in a process give the same hashes.
    CommandLayer() = CommandLayerState();
    // Emptied after the teams are freed, so that no live team still names a node of the pool.
    BattleRoutePool().Clear();
    SetCellThreatRefreshFlag(false);
    // The commander back to its Reset values, the sector grid freed.
    ResetBattleAIRecords();
}
