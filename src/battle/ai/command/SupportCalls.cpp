#include "battle/ai/command/SupportCalls.h"

#include <algorithm>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/CommandTeams.h"
#include "rules/GameRandom.h"

namespace {
bool IsSide(int s) { return s == 0 || s == 1; }
int AISideOf(const BattleAI& ai) { return static_cast<uint8_t>(ai.aiSide); }
int16_t Period() { return CommandLayer().commandPeriod; }
bool Placed(const CommandTeam& t) { return (t.flagsA & kCmdPlaced) != 0; }
bool IsCandidate(const CommandTeam& t) { return t.real != 0 && Placed(t); }

// The centre of the team's tile and element in map pixels.
void TeamPoint(const CommandTeam& t, int* x, int* y) {
    TileElementToPoint(t.position.tileIndex, t.position.element, x, y);
}

// A call counts when the simulation took the request: a side without that
// support (the commander starts believing its artillery ready, whatever the
// battle gave it) spends its decision on a request that is refused.
void CountCall(BattleAI& ai, bool taken) {
    if (taken) ++ai.sides[AISideOf(ai)].commander.supportCalls;
}

// The barrage decision shared by the mortar and the artillery: the target
// with the best cluster score above `startScore`, null when none (or when a
// steady AI team stands within one cell of a candidate).
CommandTeam* BarrageTarget(const BattleAI& ai, int startScore, int* bestScore) {
    const int aiSide = AISideOf(ai);
    const int player = 1 - aiSide;
    int best = startScore;
    CommandTeam* target = nullptr;
    const CommandTeamLists& lists = CommandTeamsOf();
    for (CommandTeam* p : lists.side[player]) {
        if (!IsCandidate(*p)) continue;
        int g = SupportTargetValue(*p) / 10 + 10;
        bool blocked = false;
        for (CommandTeam* q : lists.real) {
            if (q == p || p->position.CellDistance(q->position) > 1) continue;
            if (q->side == aiSide && q->real != 0 && q->steady == 1) {
                // Danger close: no barrage in this decision at all.
                best = 9999;
                target = nullptr;
                blocked = true;
                break;
            }
            if (IsCandidate(*q)) g += SupportTargetValue(*q) / 10 + 10;
        }
        if (blocked) continue;
        if (g > best) {
            best = g;
            target = p;
        }
    }
    *bestScore = best;
    return target;
}
}  // namespace

void NotifyAIArrival(int side) {
    BattleAI& ai = CurrentBattleAI();
    if (IsSide(side) && side == AISideOf(ai)) ai.airAvailable = 1;
}
void NotifyAIMortarArrival(int side) {
    BattleAI& ai = CurrentBattleAI();
    if (IsSide(side) && side == AISideOf(ai)) ai.mortarAvailable = 1;
}
void NotifyAIArtilleryArrival(int side) {
    BattleAI& ai = CurrentBattleAI();
    if (IsSide(side) && side == AISideOf(ai)) ai.artilleryAvailable = 1;
}
void SetAIDemolitionReady(int side, int value) {
    BattleAI& ai = CurrentBattleAI();
    if (IsSide(side) && side == AISideOf(ai)) ai.demolitionReady = static_cast<uint8_t>(value);
}

int SupportTargetValue(const CommandTeam& t) {
    int v = std::max<int>(t.strength, t.baseStrength);
    const BattleAI& ai = CurrentBattleAI();
    const int aiSide = AISideOf(ai);
    const bool mobileOne = IsSide(aiSide) && ai.sides[aiSide].commander.statsNow.mobilityCount[1] > 0;
    const int c = t.commandClass;
    if (mobileOne) {
        if (c >= 14 && c <= 16) v = v * 3 / 2;
    } else if (c == 11 || c == 12 || c == 13 || c == 19) {
        v = v * 5 / 4;
    }
    return v;
}

void BattleAI::UpdateSupportReadiness() {
    const int16_t period = Period();
    if (airAvailable != 0 && airReady == 0 && airStamp + 1 < period) airReady = 1;
    if (mortarAvailable != 0 && mortarReady == 0 && mortarStamp + 1 < period) mortarReady = 1;
    if (artilleryAvailable != 0 && artilleryReady == 0 && artilleryStamp + 1 < period) artilleryReady = 1;
}

void BattleAI::CallAirStrike() {
    const int s = AISideOf(*this);
    if (!IsSide(s)) return;
    CommandTeam* best = nullptr;
    int bestValue = 0;
    for (CommandTeam* t : CommandTeamsOf().side[1 - s]) {
        if (!IsCandidate(*t)) continue;
        const int v = SupportTargetValue(*t);
        if (v > bestValue) {
            best = t;
            bestValue = v;
        }
    }
    if (best != nullptr) {
        // draw: the air strike's chance (value / 150)
        if (RandomNumber() % 150 < bestValue) {
            int x, y;
            TeamPoint(*best, &x, &y);
            // The simulation half of the view's launch (its timer, and the
            // supply drop at night).
            const int launched = LaunchAirStrike(x, y, s);
            airAvailable = 0;
            CountCall(*this, launched != -1);
        }
    }
    airReady = 0;
    airStamp = Period();
}

void BattleAI::CallMortarBarrage() {
    const int s = AISideOf(*this);
    if (!IsSide(s)) return;
    int best = 0;
    CommandTeam* target = BarrageTarget(*this, 10, &best);
    if (best > 0 && target != nullptr) {
        // draw: the mortar's chance (score / 150)
        if (RandomNumber() % 150 < best) {
            int x, y;
            TeamPoint(*target, &x, &y);
            const int requested = RequestMortarBarrage(s, x, y);
            mortarAvailable = 0;
            CountCall(*this, requested != 0);
            CancelMovesNearBarrage(target->position);
        }
    }
    mortarReady = 0;
    mortarStamp = Period();
}

void BattleAI::CallArtilleryBarrage() {
    const int s = AISideOf(*this);
    if (!IsSide(s)) return;
    int best = 0;
    CommandTeam* target = BarrageTarget(*this, 40, &best);
    if (best > 0 && target != nullptr) {
        int x, y;
        TeamPoint(*target, &x, &y);
        const int requested = RequestArtilleryBarrage(s, x, y);
        artilleryAvailable = 0;
        CountCall(*this, requested != 0);
        CancelMovesNearBarrage(target->position);
    }
    artilleryReady = 0;
    artilleryStamp = Period();
}

void CancelMovesNearBarrage(const MapPosition& position) {
    if (!IsCellOnGrid(position)) return;
    const int s = AISideOf(CurrentBattleAI());
    if (!IsSide(s)) return;
    // A copy: cancelling may rebuild the lists.
    const std::vector<CommandTeam*> teams = CommandTeamsOf().side[s];
    for (CommandTeam* t : teams) {
        if (t->steady != 1 || t->real == 0 || t->position.CellDistance(position) >= 3) continue;
        const CommandOrder* o = t->currentOrder.get();
        if (o != nullptr && o->type == 8) CancelCommandTeamOrder(t, 8);
    }
}

void BattleAI::BridgeDemolitionPlan() {
    const int s = AISideOf(*this);
    if (!IsSide(s)) return;
    const int player = 1 - s;
    // 1. Who stands near the bridge's victory locations.
    int own = 0, enemy = 0;
    const MapBridgeInfo bridge = MapServiceHooksInForce().strategic.getMapBridge(mapIndex);
    if (bridge.side != -1) {
        for (const auto& team : CommandTeamsOf().global) {
            for (int index : bridge.zones) {
                if (index < 0) break;
                const MapPosition* at = GetVictoryLocationPosition(index);
                if (at == nullptr || team->position.CellDistance(*at) >= 4) continue;
                if (team->side == s) ++own;
                else if (Placed(*team) || (team->real != 0 && GetTeamStateCode(*team, nullptr) != 0)) ++enemy;
            }
        }
    }
    // 2. The weak case.
    if (static_cast<uint8_t>(sides[s].baseStance) == 4 || IsNotDominant(s)) {
        // draw: the demolition roll when the enemy is near (only then)
        if (enemy > 0 && RandomNumber() % 5 != 0) {
            RequestBridgeDemolition(s);
        } else if (HasContactBeenMade()) {
            const int p = sides[s].commander.personality.aggression();
            // draw: the demolition roll after contact (1 % for p in -19..0)
            if (RandomNumber() % 100 + 5 * p == 0) RequestBridgeDemolition(s);
        }
        return;
    }
    // 3. The strong case: only when the player side dominates too (both
    // strength sums 0).
    if (IsNotDominant(player)) return;
    // draw: the demolition roll of the strong case
    if (enemy > own * 3 / 2 && RandomNumber() % 5 != 0) RequestBridgeDemolition(s);
}
