#include "battle/ai/command/Commander.h"

#include <algorithm>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/CommanderHooks.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleOutcome.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/StateHasher.h"
#include "rules/GameRandom.h"

namespace {
bool IsSide(int s) { return s == 0 || s == 1; }
int16_t Period() { return CommandLayer().commandPeriod; }
int32_t BattleClock() { return CurrentBattleUnits().battle.clock; }
int32_t BattleEndTime() { return CurrentBattleState().tick.endTime; }
int GameKind() { return CurrentBattleState().gameKind; }

// The status a surrender of the side sets (4 + side).
int SurrenderStatusOf(int side) { return 4 + side; }

// The game set-up's options as the game state carries them (null without one).
const GameOptionBlock* Options() {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr ? &gs->campaign.params.options : nullptr;
}

const BGROUP_data_class* BattleGroupOf(const BattleAI& ai, int side) {
    const GameState* gs = GameStateHolder::Current();
    if (gs == nullptr || !IsSide(side)) return nullptr;
    return gs->campaign.battleGroups.At(ai.sides[side].commander.battleGroupIndex);
}

const SideForceStats& Now(const BattleAI& ai, int s) { return ai.sides[s].commander.statsNow; }
const SideForceStats& Start(const BattleAI& ai, int s) { return ai.sides[s].commander.statsAtStart; }

// A stance as the unsigned byte the records hold (255 none).
int StanceByte(int8_t v) { return static_cast<uint8_t>(v); }
}  // namespace

// --- side statistics and objective points ------------------------------------------------

void SideForceStats::Refresh(int16_t period) {
    if (stamp == period) return;
    stamp = period;
    cellSpaceTotal = teamCount = steadyCount = supportTeamCount = 0;
    strengthSum = baseStrengthSum = averageFirepower = averageMorale = 0;
    for (int16_t& m : mobilityCount) m = 0;
    if (!IsSide(side)) return;
    int cellSpace = 0, teams = 0, steady = 0, support = 0, strength = 0, base = 0, firepower = 0;
    int mobility[6] = {};
    for (const CommandTeam* t : CommandTeamsOf().side[side]) {
        ++teams;
        if ((t->flagsC & (kCmdStatic | kCmdReclassed)) != 0) continue;
        cellSpace += t->cellSpace;
        if (t->mobilityClass >= 0 && t->mobilityClass <= 5) ++mobility[t->mobilityClass];
        if (IsSupportClass(t->commandClass)) ++support;
        if (t->steady == 1) {
            ++steady;
            firepower += t->firepower;
        }
        strength += t->strength;
        base += t->baseStrength;
    }
    cellSpaceTotal = static_cast<int16_t>(cellSpace);
    teamCount = static_cast<int16_t>(teams);
    steadyCount = static_cast<int16_t>(steady);
    for (int k = 0; k < 6; ++k) mobilityCount[k] = static_cast<int16_t>(mobility[k]);
    supportTeamCount = static_cast<int16_t>(support);
    strengthSum = static_cast<int16_t>(strength);
    baseStrengthSum = static_cast<int16_t>(base);
    averageFirepower = static_cast<int16_t>(steady > 0 ? firepower / steady : 0);
    averageMorale = CurrentBattleUnits().sides[side].moraleBaseline;
}

namespace {
void ScorePoints(int* p0, int* p1) {
    *p0 = *p1 = 0;
    GameState* gs = GameStateHolder::Current();
    if (gs != nullptr) ScoreVictoryLocations(gs, gs->battle.mapIndex, false, p0, p1);
}
}  // namespace

void ObjectiveScore::Init(int16_t period) {
    int p[2];
    ScorePoints(&p[0], &p[1]);
    for (int s = 0; s < 2; ++s) {
        startPoints[s] = points[s] = p[s];
        change[s] = 0;
    }
    totalStart = p[0] + p[1];
    refreshStamp = changeStamp = period;
}

void ObjectiveScore::Refresh(int16_t period) {
    if (refreshStamp == period) return;
    refreshStamp = period;
    int p[2];
    ScorePoints(&p[0], &p[1]);
    // Once the total differs from the start's (a location's value changed),
    // nothing is stored any more.
    if (p[0] + p[1] != totalStart) return;
    for (int s = 0; s < 2; ++s)
        if (p[s] != points[s]) {
            points[s] = p[s];
            change[s] = p[s] - startPoints[s];
            changeStamp = period;
        }
}

int ObjectiveScore::SharePercent(int side) const {
    if (!IsSide(side) || totalStart <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(points[side]) * 100 / totalStart);
}

int ObjectiveScore::PeriodsSinceChange(int16_t period) const {
    if (changeStamp == -2) return 0;
    const int d = period - changeStamp;
    return d < 0 ? 0 : d;
}

// --- derived values ----------------------------------------------------------------------

int GetAISide() { return static_cast<uint8_t>(CurrentBattleAI().aiSide); }

int BattleAI::ForceRatio(int s) const {
    if (!IsSide(s)) return 0;
    const int divisor = Now(*this, 1 - s).baseStrengthSum;
    const int v = divisor != 0 ? Now(*this, s).strengthSum / divisor : Now(*this, s).strengthSum;
    return std::min(v, 10);
}

// The loss percentages give 0 for a side whose start total is 0 or less
// (it would divide by it).
int BattleAI::StrengthLossPercent(int s) const {
    if (!IsSide(s)) return 100;
    const int start = Start(*this, s).cellSpaceTotal;
    if (start <= 0) return 0;
    return (start - Now(*this, s).cellSpaceTotal) * 100 / start;
}

int BattleAI::ValueLossPercent(int s) const {
    if (!IsSide(s)) return 100;
    const int a = (Now(*this, s).strengthSum + Now(*this, s).baseStrengthSum) / 2;
    const int b = (Start(*this, s).strengthSum + Start(*this, s).baseStrengthSum) / 2;
    if (b <= 0) return 0;
    return (b - a) * 100 / b;
}

bool BattleAI::IsNotDominant(int s) const {
    if (!IsSide(s)) return false;
    return Now(*this, s).strengthSum < 3 * Now(*this, 1 - s).strengthSum;
}

void BattleAI::UpdateLeadingSide() {
    int v[2];
    for (int k = 0; k < 2; ++k) {
        const int share = objectiveScore.totalStart > 0
                              ? static_cast<int>(static_cast<int64_t>(objectiveScore.points[k]) * 512 /
                                                 objectiveScore.totalStart)
                              : 0;
        v[k] = Now(*this, k).averageMorale + share;
    }
    leadingSide = static_cast<int8_t>(v[1] > v[0] ? 1 : v[1] < v[0] ? 0 : -1);
}

// --- the stance --------------------------------------------------------------------------

int StanceTableValue(int side, int ownKind, int enemyKind) {
    if (!IsSide(side)) return 3;
    if (ownKind < 0 || ownKind > 5) ownKind = 0;
    if (enemyKind < 0 || enemyKind > 5) enemyKind = 0;
    return gCampaignRules.battlePlan[side][ownKind][enemyKind];
}

int BendStanceByStrategicStance(int c, int strategic) {
    switch (strategic) {
        case 0: return std::max(c, 3);
        case 1: return c < 2 ? c + 1 : c;
        case 3: return c > 2 ? c - 1 : c;
        case 4: return c > 2 ? 2 : c;
        default: return c;
    }
}

namespace {
unsigned (*gStrategicStance)() = nullptr;
}  // namespace

void InstallStrategicStanceHook(unsigned (*stance)()) { gStrategicStance = stance; }
unsigned StrategicStance() { return gStrategicStance ? gStrategicStance() : 2; }

int BaseStanceFor(int side) {
    if (!IsSide(side)) return 3;
    const BattleAI& ai = CurrentBattleAI();
    const GameState* gs = GameStateHolder::Current();
    // The table is indexed by battle-group kind (0 for a static group).
    auto kindOf = [&](int s) {
        return gs != nullptr ? gs->campaign.battleGroups.KindOf(ai.sides[s].commander.battleGroupIndex) : 0;
    };
    int c = StanceTableValue(side, kindOf(side), kindOf(1 - side));
    // The AI side's stance is bent by the strategic computer opponent's
    // (2, no change, while there is none).
    if (side == static_cast<uint8_t>(ai.aiSide)) c = BendStanceByStrategicStance(c, static_cast<int>(StrategicStance()));
    return c;
}

int BattleAI::UpdateStance(int s, bool atStart) {
    if (!IsSide(s)) return 255;
    const int o = 1 - s;
    BattleAISide& side = sides[s];
    CommanderSideRecord& rec = side.commander;
    if (atStart) side.stance = side.baseStance;
    int v = rec.personality.stanceBias();
    const int kind = GameKind();
    if (kind == 1 || kind == 4) {
        v += 5;
    } else if (const BGROUP_data_class* g = BattleGroupOf(*this, s); g != nullptr && g->supplyLevel >= 3) {
        v -= 2;
    }
    v += ForceRatio(s) - ForceRatio(o);
    if (Now(*this, o).strengthSum < 3 * Now(*this, s).strengthSum) v += 2;
    else if (IsNotDominant(s)) v -= 2;
    if (leadingSide == s) v += 2;
    else if (leadingSide == o) v -= 2;
    v += ((ValueLossPercent(s) + StrengthLossPercent(s)) / 2) / -10;
    v += ((ValueLossPercent(o) + StrengthLossPercent(o)) / 2) / 20;
    const SideForceStats& ns = Now(*this, s);
    const SideForceStats& no = Now(*this, o);
    const SideForceStats& ss = Start(*this, s);
    if (ns.supportTeamCount <= 0) v -= 3;
    if (ns.mobilityCount[0] <= 0 && ss.mobilityCount[0] > 0) v -= 2;
    if (ns.mobilityCount[1] <= 0 && ss.mobilityCount[1] > 0) v -= 2;
    auto hasMobile = [](const SideForceStats& x) {
        return x.mobilityCount[1] > 0 || x.mobilityCount[4] > 0 || x.mobilityCount[5] > 0;
    };
    if (ns.mobilityCount[1] > 0 && !hasMobile(no)) v += 4;
    else if (no.mobilityCount[1] > 0 && !hasMobile(ns)) v -= 4;
    const int16_t V = static_cast<int16_t>(v);

    const int current = StanceByte(side.stance);
    int stance = current;
    switch (current) {
        case 0: if (V <= 5) stance = 1; break;
        case 1: if (V >= 10) stance = 0; else if (V <= 0) stance = 2; break;
        case 2: if (V >= 5) stance = 1; else if (V <= -5) stance = 3; break;
        case 3: if (V >= 0) stance = 2; else if (V <= -10) stance = 4; break;
        case 4: if (V >= -5) stance = 3; break;
        default: stance = 255; break;
    }
    if (atStart) {
        const bool marked = side.attackerMark != -1;
        const bool otherMarked = sides[o].attackerMark != -1;
        if (marked && (stance == 3 || stance == 4)) stance = 2;
        else if (!marked && otherMarked && stance >= 0 && stance <= 2) stance = 3;
    }
    // draw: the stance's random fall-back (on every call)
    const int r = RandomNumber() % 100;
    static const int kFallBack[5] = {-1, 15, 5, 1, 0};
    if (stance >= 1 && stance <= 4 && r <= kFallBack[stance]) stance = 0;

    if (side.plan == -1) FirstPlan(s, o, stance);
    else if (stance != current) ChangePlan(s, o, stance);
    if (static_cast<uint8_t>(stance) < static_cast<uint8_t>(side.boldestStance))
        side.boldestStance = static_cast<int8_t>(stance);
    if (!atStart && stance != current) ++rec.stanceChanges;
    return stance;
}

// --- the end of the battle ----------------------------------------------------------------

namespace {
bool OpponentSurrendered(int aiSide) {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr && gs->battleStatus == SurrenderStatusOf(1 - aiSide);
}
bool SideAskedToEnd(int side) {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr && IsSide(side) && gs->endRequest[side] != 0;
}
}  // namespace

void BattleAI::UpdateEndState() {
    const int s = static_cast<uint8_t>(aiSide);
    if (!IsSide(s)) return;
    const int m = Now(*this, s).averageMorale;
    const int stance = StanceByte(sides[s].stance);
    const bool defensive = stance == 3 || stance == 4;
    if (OpponentSurrendered(s)) {
        endState = 2;
    } else if (Now(*this, s).steadyCount <= 0) {
        endState = 3;
    } else if (endState == 0) {
        if (objectiveScore.totalStart > 0 && objectiveScore.SharePercent(s) > 0 && (m < 255 || (defensive && m < 306)))
            endState = 1;
    } else if (endState == 1) {
        if (objectiveScore.SharePercent(s) <= 0) endState = 0;
        else if (m < 204 || (defensive && m < 255)) endState = 2;
    }
}

bool BattleAI::WantsBattleEnd() {
    const int s = static_cast<uint8_t>(aiSide);
    if (!IsSide(s)) return false;
    const int share = objectiveScore.SharePercent(s);
    if (objectiveScore.totalStart <= 0 || share == 0) return false;
    bool yes = false;
    if (endState >= 2) {
        yes = true;
    } else if (!SideAskedToEnd(static_cast<uint8_t>(playerSide))) {
        return false;
    } else if (endState >= 1 || share >= 100) {
        yes = true;
    } else {
        const GameOptionBlock* o = Options();
        const int since = objectiveScore.PeriodsSinceChange(Period());
        if (o == nullptr || o->endTimer == 0) yes = GameKind() == 1 && since > 30;
        else yes = since > 60;
    }
    if (yes) Surrender();
    return yes;
}

void BattleAI::Surrender() {
    const int s = static_cast<uint8_t>(aiSide);
    if (!IsSide(s)) return;
    const GameOptionBlock* o = Options();
    if (o != nullptr && o->endMorale != 0) return;
    if (endState < 3) return;
    if (OpponentSurrendered(s) || SideAskedToEnd(1 - s)) return;
    GameState* gs = GameStateHolder::Current();
    if (gs != nullptr) CountEffectiveSoldiers(gs, s, true);
}

bool CommanderWantsBattleEnd(int side) {
    BattleAI& ai = CurrentBattleAI();
    if (!IsSide(side) || side != static_cast<uint8_t>(ai.aiSide)) return false;
    return ai.WantsBattleEnd();
}

// --- reserves ----------------------------------------------------------------------------

bool BattleAI::TimeToCommit(int s) {
    if (!IsSide(s)) return false;
    if (objectiveScore.points[s] == 0) return true;
    const int32_t end = BattleEndTime();
    const int32_t clock = BattleClock();
    if (end != 0 && end - clock <= 3000) return true;
    const int p = sides[s].commander.personality.aggression();
    int e = (p + 12) * 25;
    if (sides[s].stance != sides[s].initialStance) e -= 100;
    e += 25 * (((StrengthLossPercent(s) + ValueLossPercent(s)) / 2) / -5);
    const GameOptionBlock* o = Options();
    const int length = o != nullptr && o->endTimer != 0 ? o->timerValue : 18000;
    const int64_t limit = static_cast<int64_t>(e) * length / 1000;
    if (clock <= limit) return false;
    // draw: the commitment's chance once past the limit
    return RandomNumber() % 100 < (15 - p) * 2;
}

void BattleAI::CommitReserves(int s) {
    if (!IsSide(s)) return;
    BattleAISide& side = sides[s];
    side.committed = 1;
    for (AIGroup& g : side.groups) {
        if (g.reserve == 0) continue;
        g.reserve = 0;
        g.ClearMission();
        g.mission = 12;
        g.replanRequest = 1;
        --side.commander.planCounters[2];
        ++side.commander.planCounters[1];
    }
}

bool BattleAI::ReleaseTeam(CommandTeam* team) {
    if (team == nullptr || team->aiGroup > 4 || !IsSide(team->side)) return false;
    return sides[team->side].groups[team->aiGroup].RemoveTeam(team);
}

// --- the tick ----------------------------------------------------------------------------

void BattleAI::Tick() {
    const int16_t period = Period();
    objectiveScore.Refresh(period);
    sides[0].commander.statsNow.Refresh(period);
    sides[1].commander.statsNow.Refresh(period);
    SetBridgeObjectivePriorities();
    UpdateLeadingSide();
    UpdateSupportReadiness();
    const int s = static_cast<uint8_t>(aiSide);
    if (!IsSide(s)) return;
    sides[s].stance = static_cast<int8_t>(UpdateStance(s, false));
    MarkStrategicObjective();
    if (sides[s].committed == 0 && TimeToCommit(s)) CommitReserves(s);
    UpdateEndState();
    if (WantsBattleEnd() && previousEndState < 2) {
        GameState* gs = GameStateHolder::Current();
        if (gs != nullptr) SetSideEndRequest(gs, 1, s);
        AnnounceEndBattleRequest(s, s == 0 ? 2 : 1);
    }
    previousEndState = endState;
    // The interval divides the period: at least 1 whatever the profile made it.
    const int interval = std::max<int>(replanInterval, 1);
    if (period % interval == 0) FlagGroupsForReplan();
}

void BattleAI::FlagGroupsForReplan() {
    const int s = static_cast<uint8_t>(aiSide);
    if (!IsSide(s)) return;
    for (int i = 0; i < 4; ++i) {
        AIGroup& g = sides[s].groups[i];
        if (g.HasSteadyMember() && g.reserve == 0 && g.mission != 7) g.replanRequest = 1;
    }
}

// --- the state hash and the summary --------------------------------------------------------

void HashCommander(StateHasher& h) {
    const BattleAI& ai = CurrentBattleAI();
    if (!IsSide(static_cast<uint8_t>(ai.aiSide))) return;
    h.I8(ai.aiSide);
    h.I8(ai.leadingSide);
    for (const BattleAISide& side : ai.sides) {
        h.I8(side.stance);
        h.I8(side.plan);
        h.U8(side.committed);
        for (uint8_t c : side.commander.planCounters) h.U8(c);
    }
    h.I8(ai.endState);
    h.I8(ai.previousEndState);
    h.U8(ai.airAvailable);
    h.U8(ai.airReady);
    h.I16(ai.airStamp);
    h.U8(ai.mortarAvailable);
    h.U8(ai.mortarReady);
    h.I16(ai.mortarStamp);
    h.U8(ai.artilleryAvailable);
    h.U8(ai.artilleryReady);
    h.I16(ai.artilleryStamp);
    h.U8(ai.demolitionReady);
}

CommanderSummary CommanderSummaryOf(int side) {
    CommanderSummary out;
    if (!IsSide(side)) return out;
    const BattleAI& ai = CurrentBattleAI();
    const BattleAISide& s = ai.sides[side];
    out.stance = StanceByte(s.stance);
    out.plan = StanceByte(s.plan);
    out.stanceChanges = s.commander.stanceChanges;
    out.missionsGiven = s.commander.missionsGiven;
    out.supportCalls = s.commander.supportCalls;
    out.endState = side == static_cast<uint8_t>(ai.aiSide) ? StanceByte(ai.endState) : -1;
    return out;
}

// --- the hooks of the orders and the teams ----------------------------------------------

void InstallCommanderHooks() {
    CommanderHooks hooks;
    hooks.checkGroupMissions = [] { CurrentBattleAI().UpdateGroupStepsDone(); };
    hooks.flagGroupsForReplan = [] { CurrentBattleAI().FlagGroupsForReplan(); };
    SetCommanderHooks(hooks);
}
