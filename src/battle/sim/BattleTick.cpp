/*
 * Advances the battle by one tick and keeps the conditions that end it. BattleTick steps the clock
 * when a new pass over the units begins, runs the timed work, then hands over to
 * BindOrdersAndRunSlice, which gives fresh orders to teams before UpdateUnitSlice runs the teams
 * and soldiers. The functions share BattleTickState and the battle clock, so the order inside a
 * tick matters: status pass, command layer, end time, slice, result. WriteResult comes after the
 * slice, so an end requested or scheduled there counts in the same tick.
 */
#include "battle/sim/BattleTick.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/sim/Actions.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleOutcome.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/EffectLights.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/StatusPass.h"
#include "battle/sim/TimedQueues.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "state/GameState.h"
#include "core/StateHasher.h"

namespace {

// Set when a team must plan again; SliceTeam tests it and clears it once the team AI has run.
constexpr uint32_t kReplanFlag = 0x800000;

BattleTickState& Tick() { return CurrentBattleState().tick; }
int32_t& Clock() { return CurrentBattleUnits().battle.clock; }

// Null without a game state; KeepEndTime then treats every option as off.
const GameOptionBlock* Options(const GameState* gs) { return gs != nullptr ? &gs->campaign.params.options : nullptr; }

bool IsMoveOrderKind(int kind) { return kind == 10 || kind == 13 || kind == 15 || kind == 19; }

// A soldier the slice handles: able, or surrendered with health at most 2.
bool IsHandledSoldier(const BattleSoldier& s) {
    return IsSoldierAble(s) || (s.kind == kKindSurrendered && s.health <= 2);
}

// The end time and its arming (unless an end is scheduled).
void KeepEndTime(const GameState* gs) {
    BattleTickState& t = Tick();
    const int32_t clock = Clock();
    const GameOptionBlock* o = Options(gs);
    const bool endTimer = o != nullptr && o->endTimer != 0;
    const bool suddenDeath = o != nullptr && o->endSuddenDeath != 0;
    const bool warn = o != nullptr && o->endSuddenDeathWarn != 0;
    const int32_t timerValue = o != nullptr ? o->timerValue : 0;
    if (t.endScheduled) {
        NetReportEndTime();
        return;
    }
    // A lost hold matters only while the last status pass says the battle is running. Once it has
    // another verdict the armed end is dropped below.
    const bool lost = SideHasLost(gs, 1, false) || SideHasLost(gs, 0, false);
    if (lost && t.statusResult == kResultRunning) {
        if (suddenDeath) {
            if (warn) {
                // The grace is taken once, at arming, so the deadline does not slide with the
                // clock. Armed at clock 5000 the end is 6200, or 6000 when the battle timer stands
                // at 6000.
                if (!t.endArmed) {
                    t.endTime = clock + kHoldLostGrace;
                    if (endTimer && clock + kHoldLostGrace >= timerValue) t.endTime = timerValue;
                }
            } else {
                // Without a warning the end time is the present clock, so WriteResult finds it
                // reached in this same tick.
                t.endTime = clock;
            }
            t.endArmed = 1;
            NetReportEndTime();
        }
    } else {
        // A side that regains its hold cancels the sudden-death end, and the block below puts the
        // ordinary timer back.
        t.endArmed = 0;
    }
    // With nothing armed the end time falls back to the timer value, or to 0 for none. A
    // sudden-death end that falls on this very clock is kept.
    if (!t.endArmed) {
        if (endTimer)
            t.endTime = timerValue;
        else if (!(suddenDeath && t.endTime == clock))
            t.endTime = 0;
        NetReportEndTime();
    }
}

// The result written at the end of every tick.
void WriteResult(GameState* gs) {
    if (gs == nullptr) return;
    BattleTickState& t = Tick();
    const int32_t clock = Clock();
    const GameOptionBlock& o = gs->campaign.params.options;
    // Starts from the last status pass's verdict. Agreement comes before the end time, and the end
    // time before morale; statusResult itself is not changed here.
    int status = t.statusResult;
    if (BothSidesRequestEnd(gs, nullptr)) {
        status = kResultAgreed;
    } else if (t.endTime != 0 && clock >= t.endTime) {
        const bool lost = SideHasLost(gs, 0, false) || SideHasLost(gs, 1, false);
        // An end before the timer value, or with no timer, counts as a lost hold when a side has
        // lost and sudden death is on. Otherwise the time limit ended it.
        status = lost && o.endSuddenDeath != 0 && (o.endTimer == 0 || clock < o.timerValue) ? kResultHoldLost
                                                                                               : kResultTimeLimit;
    } else if (o.endMorale != 0) {
        const int b0 = CurrentBattleUnits().sides[0].moraleBaseline;
        const int b1 = CurrentBattleUnits().sides[1].moraleBaseline;
        // Both sides below half break together, while a single side must fall below its third.
        // With halves of 50 and thirds of 33, baselines 40 and 45 break both, 30 and 60 break side
        // 0, and 40 and 60 break neither.
        if (b0 < t.moraleHalf[0] && b1 < t.moraleHalf[1])
            status = kResultBothBroken;
        else if (b0 < t.moraleThird[0])
            status = kResultSide0Broken;
        else if (b1 < t.moraleThird[1])
            status = kResultSide1Broken;
    }
    // A scheduled end overrides everything above, agreement included: the battle stays running
    // until the end time and then takes the scheduled result.
    if (t.endScheduled) status = clock >= t.endTime ? static_cast<int>(t.scheduledResult) : static_cast<int>(kResultRunning);
    gs->battleStatus = static_cast<uint8_t>(status);
}

// The team's part of the slice.
// A threatened team's AI runs once after each situation update (which clears
// the alerted byte the team AI sets), not on every pass of the threat.
void SliceTeam(BattleTeam& team) {
    bool ran = false;
    bool changed = false;
    // The AI plans when asked to, when its order is behind the current or the ordered one, on a
    // threat not yet alerted, or on first contact (contactState 1, set in UpdateContactRow).
    if ((team.flags & kReplanFlag) != 0 || team.aiOrder.serial != team.currentOrder.serial ||
        team.aiOrder.serial != team.orderedCommand.serial || (team.threatenedDirections != 0 && team.alert == 0) ||
        team.contactState == 1) {
        changed = SimOrders().RunTeamAI(team);
        ran = true;
        // Cleared after the AI call, so a request raised during that call is dropped too. The step
        // progress below may set the flag again for the next pass.
        team.flags &= ~kReplanFlag;
        // Marks the members so that SliceSlot checks their running actions against the new plan.
        uint8_t cursor = 0;
        while (BattleSoldier* m = NextActiveTeamMember(team, &cursor)) m->teamAIMark = 1;
    }
    // Step progress.
    const bool stepDone = team.stepCounter >= team.memberCount;
    // A finished step advances the order only if the AI planned for the order now in force: the
    // current one, or an ordered command of the same kind and tile.
    if (stepDone && (team.aiOrder.serial == team.currentOrder.serial ||
                     (team.aiOrder.serial == team.orderedCommand.serial &&
                      team.currentOrder.kind == team.orderedCommand.kind &&
                      team.currentOrder.tile == team.orderedCommand.tile))) {
        const int k = team.orderedCommand.kind;
        // Waypoints still ahead, or one of these order kinds, move the team to its next waypoint
        // and ask for a new plan.
        if (team.waypointCount > team.waypointIndex || k == 10 || k == 13 || k == 15) {
            ++team.waypointIndex;
            team.flags |= kReplanFlag;
        } else {
            // The bumped serial no longer matches the order it was compared with, which by itself
            // makes the AI run on the next pass.
            ++team.aiOrder.serial;
        }
        SimOrders().FinishCommandOrderIfDone(team);
    }
    if ((ran && changed) || stepDone) {
        // The count of finished members starts again for the new step, whether it came from a
        // changed plan or from completion.
        team.stepCounter = 0;
        team.stepClock = Clock();
    }
    team.suppressed = ((team.flags >> 24) & 0xF) != 0 ? 1 : 0;
}

// One action slot of a soldier.
void SliceSlot(BattleSoldier& s, int slot, int step) {
    // The mark stays set here because the soldier's other slot must see it too; UpdateUnitSlice
    // clears it after both.
    if (s.teamAIMark != 0) {
        if (BattleTeam* team = SoldierTeam(s)) SimOrders().CancelActionsOnNewOrder(*team, s, slot);
    }
    ActionSlot& a = s.slots[slot];
    a.elapsed += step;
    // The time run past the action's end. It is carried into the next actions, so a large clock
    // step loses none of it.
    int32_t remaining = a.elapsed - a.duration;
    if (UnitsAreHost()) {
        if (BattleTeam* team = SoldierTeam(s)) StoreRemainingActionTime(*team, s);
    }
    // The soldier is tested again on each round, because performing an action can leave him unfit
    // for the next.
    while (remaining > 0 && IsHandledSoldier(s)) {
        // An action that performs at its start was already performed when chosen, so it is not
        // repeated at its end.
        if (!PerformsAtActionStart(s, slot)) PerformAction(s, slot);
        a.elapsed = 0;
        SimOrders().ChooseNextAction(s, slot);
        // The next action starts with the overrun already used. Elapsed 8 of 6 leaves 2, so it
        // starts at 1; with a duration of 4 the remainder becomes -2 and the loop ends.
        a.elapsed = remaining - 1;
        if (PerformsAtActionStart(s, slot)) PerformAction(s, slot);
        // A duration of at least 1 makes the remainder shrink on every round, without which the
        // loop might not end.
        if (a.duration < 1) a.duration = 1;
        Events().NotifySoldierActionChanged(s, Clock(), slot);
        remaining -= a.duration;
    }
}

}  // namespace

// The order and width of the values are part of the hash, so a field added to BattleTickState must
// be added here to be covered.
void HashBattleTickState(StateHasher& h, const BattleTickState& t) {
    h.U8(t.firstCall);
    h.I16(t.sliceOffset);
    h.I32(t.lastStatusPass);
    h.I32(t.lastCommandUpdate);
    h.U8(t.statusResult);
    h.U8(t.endArmed);
    h.U8(t.endScheduled);
    h.U8(t.scheduledResult);
    h.I32(t.endTime);
    h.I32(t.reportedEndTime);
    for (int s = 0; s < 2; ++s) {
        h.I16(t.moraleHalf[s]);
        h.I16(t.moraleThird[s]);
    }
}

// BattleTick does not clear this flag itself: while it is set, each call initialises and returns,
// so the caller must switch it off.
void SetFirstCallFlag(bool on) {
    Tick().firstCall = on ? 1 : 0;
    CurrentBattleMap().battleLoading = on;
}

// Keeps the three copies equal. BattleTick clears them on its first call with a budget after
// initialisation.
void SetPreBattleFlag(bool on) {
    CurrentBattleUnits().battle.setupPhase = on;
    CurrentBattleMap().firstTickPending = on;
    CurrentBattleMap().battleSetupPhase = on;
}

bool IsPreBattle() { return CurrentBattleUnits().battle.setupPhase; }

// Teams and soldiers are sliced by the same index, so the largest count covers both. With 40
// soldiers and 8 teams against 35 and 9 the budget is 40.
int FullPassBudget() {
    int budget = 1;
    for (int side = 0; side < 2; ++side) budget = std::max({budget, SoldierCount(side), TeamsInUse(side)});
    return budget;
}

void BattleTick(GameState* gs, int budget) {
    BattleState& b = CurrentBattleState();
    BattleTickState& t = b.tick;
    // Puts the cadences and the end state back to their start without moving the clock or running
    // units. The morale thresholds are left as they stand.
    if (t.firstCall) {
        t.sliceOffset = 0;
        t.lastStatusPass = 0;
        t.lastCommandUpdate = 0;
        t.statusResult = kResultRunning;
        t.endArmed = 0;
        t.endScheduled = 0;
        t.scheduledResult = kResultRunning;
        const GameOptionBlock* o = Options(gs);
        t.endTime = o != nullptr && o->endTimer != 0 ? o->timerValue : 0;
        NetReportEndTime();
        ClearDelayedExplosions();
        WriteResult(gs);
        return;
    }
    const int step = b.clockStep;

    // The clock step.
    if (Clock() == 0 && budget != 0 && IsPreBattle()) {
        StartOfBattleEvents(gs);
        StatusPass(gs);
    }
    if (budget != 0) SetPreBattleFlag(false);
    // The clock moves only at the start of a pass, so units handled over several calls see the
    // same time. A step of 0 holds the clock while the rest of the tick still runs.
    if (t.sliceOffset == 0 && step != 0) {
        Clock() += step;
        const int32_t clock = Clock();
        if (UnitsAreHost()) Events().NetSendTick(clock);
        if (clock >= t.lastStatusPass + kStatusPassInterval) {
            t.statusResult = static_cast<uint8_t>(StatusPass(gs));
            t.lastStatusPass = clock;
        }
        if (clock > t.lastCommandUpdate + kCommandLayerInterval) {
            SimOrders().UpdateCommandLayer(gs);
            // A result standing in the game state after the command layer's update is taken over,
            // since WriteResult would otherwise overwrite it with statusResult.
            if (gs != nullptr && gs->battleStatus != kResultRunning) t.statusResult = gs->battleStatus;
            t.lastCommandUpdate = clock;
        }
        // Runs after the status pass and command layer because it depends on the statusResult they
        // leave.
        KeepEndTime(gs);
    }

    // Every tick: support, lights, delayed explosions, the queues.
    for (int side = 0; side < 2; ++side) RunSideSupportStep(side);
    UpdateBridgePanel();
    const int32_t clock = Clock();
    CurrentLightSources().Update(clock);
    FireDueExplosions(clock);
    DrainDelayedHits(clock);
    DrainDelayedSounds(clock);
    // Zeroing the time afterwards makes the lesson step complete once for each time set.
    if (b.gameKind == 4 && gs != nullptr && gs->battle.tickValue != 0 && clock >= gs->battle.tickValue) {
        BattleView().CompleteLessonStep();
        gs->battle.tickValue = 0;
    }
    BindOrdersAndRunSlice(gs, step, budget);
    WriteResult(gs);
    // The map damage now due goes to the view, its impacts picked and lit here.
    ReleaseDueMapDamageStep(Clock());
}

// Binds new orders first, so the slice that follows already works with them. Orders that find no
// team or cannot be read still use up budget.
void BindOrdersAndRunSlice(GameState* gs, int step, int budget) {
    int handled = 0;
    while (handled < budget) {
        CommandOrder* order = SimOrders().NextNewCommandOrder();
        if (order == nullptr) break;
        BattleTeam* team = SimOrders().BindCommandOrderToTeam(*order);
        if (team == nullptr) {
            ++handled;
            continue;
        }
        BoundCommandOrder data;
        if (!SimOrders().ReadCommandOrder(*order, *team, &data)) {
            ++handled;
            continue;
        }
        if (team->commandTeam == nullptr && data.commandTeam != nullptr) {
            // A team out of play: the order's command team is freed ("gone")
            // and the order is not counted.
            if (team->status > 1 || team->data.teamType == -1) {
                FreeCommandTeamGone(data.commandTeam);
                continue;
            }
            team->commandTeam = data.commandTeam;
        }
        // An order without a goal tile keeps the team's present destination.
        int goalTile = data.goalTile >= 0 ? data.goalTile : team->destTile;
        int goalElement = data.goalTile >= 0 ? data.goalElement : team->destElement;
        if (IsMoveOrderKind(data.kind)) {
            // The planned route is copied in from index 1, because index 0 is kept for the team's
            // own place.
            int n = team->commandTeam != nullptr
                        ? SimOrders().CopyPlannedRoute(*team->commandTeam, &team->waypoints[1], kWaypoints - 1)
                        : 0;
            // n is the index of the last waypoint, held within the array. A route of 3 fills
            // indices 1 to 3 and its goal is waypoint 3; with no route the goal is the team's own
            // tile.
            n = std::clamp(n, 0, std::min(127, kWaypoints - 1));
            team->waypointCount = static_cast<int16_t>(n);
            team->waypoints[0].tile = team->tile;
            team->waypoints[0].element = team->element;
            for (int i = 0; i <= n; ++i)
                if (team->waypoints[i].element == 255) team->waypoints[i].element = team->element;
            goalTile = team->waypoints[n].tile;
            goalElement = team->waypoints[n].element;
        } else {
            team->waypointCount = 0;
        }
        // A target's place overrides both the order's goal and the end of the route.
        if (data.target != nullptr) {
            goalTile = data.target->tile;
            goalElement = data.target->element;
        } else if ((data.kind == 4 || data.kind == 11) &&
                   (team->currentOrder.kind == 4 || team->currentOrder.kind == 11)) {
            goalTile = team->destTile;
            goalElement = team->destElement;
        }
        IssueTeamOrder(*team, data.kind, goalTile, goalElement, data.target, data.forced, data.face);
        ++handled;
    }
    UpdateUnitSlice(gs, step, budget);
    BattleTickState& t = Tick();
    // With a budget of 30 and a full pass of 70 the slices start at 0, 30 and 60, and then the
    // offset returns to 0.
    t.sliceOffset = static_cast<int16_t>(t.sliceOffset + budget);
    if (t.sliceOffset >= FullPassBudget()) t.sliceOffset = 0;
}

// Teams come before soldiers on each side, so with a full budget the marks SliceTeam sets are
// handled in the same pass.
void UpdateUnitSlice(GameState*, int step, int budget) {
    const int offset = Tick().sliceOffset;
    for (int side = 0; side < 2; ++side) {
        // Teams: the live count is read each time, so a battle that ends in
        // the middle (a yielded frame) or a team made here stays in bounds.
        for (int i = offset; i < offset + budget && i < TeamsInUse(side); ++i) {
            BattleTeam& team = TeamAt(side, i);
            if (IsTeamActive(team)) SliceTeam(team);
        }
        for (int i = offset; i < offset + budget && i < SoldierCount(side); ++i) {
            BattleSoldier& s = SoldierAt(side, i);
            if (!IsHandledSoldier(s)) continue;
            const BattleTeam* team = SoldierTeam(s);
            const bool inVehicle = team != nullptr && IsVehicleTeam(*team);
            // Soldiers of a vehicle team run only the weapon slot.
            if (!inVehicle) SliceSlot(s, kBodySlot, step);
            SliceSlot(s, kWeaponActionSlot, step);
            s.teamAIMark = 0;
        }
    }
}

void EndBattleAfter(int32_t delay, int result) {
    BattleTickState& t = Tick();
    // The first scheduled end stands. KeepEndTime leaves the end time alone while it is pending.
    if (t.endScheduled || !ScheduledEndRuleOn()) return;
    t.endTime = Clock() + delay;
    t.endScheduled = 1;
    t.scheduledResult = static_cast<uint8_t>(result);
    if (GameState* gs = GameStateHolder::Current()) gs->endRequest[0] = gs->endRequest[1] = 0;
    BattleView().DisableEndButton();
    NetReportEndTime();
}

// `missing` is left untouched when both sides have asked or there is no game state.
bool BothSidesRequestEnd(const GameState* gs, int* missing) {
    if (gs == nullptr) return false;
    if (gs->endRequest[0] != 0 && gs->endRequest[1] != 0) return true;
    if (missing != nullptr) *missing = gs->endRequest[0] == 0 ? 1 : 2;
    return false;
}

// Any non-zero byte counts as a request, and 0 withdraws it.
void SetSideEndRequest(GameState* gs, int value, int side) {
    if (gs == nullptr || side < 0 || side > 1) return;
    gs->endRequest[side] = static_cast<uint8_t>(value);
}

void NetReportEndTime() {
    BattleTickState& t = Tick();
    if (t.endTime == t.reportedEndTime) return;
    // Recorded on every machine, though only the host sends, so repeated calls with an unchanged
    // time do nothing.
    t.reportedEndTime = t.endTime;
    if (UnitsAreHost()) Events().NetReportEndTime(t.endTime);
}
