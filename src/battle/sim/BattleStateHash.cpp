/*
 * Feeds the battle's changing values into a StateHasher through a fixed table of group walks. One
 * form runs all the groups through a single hasher for one value, the other gives each group a
 * fresh hasher. Both read the calling thread's current battle state, so the right one must be
 * current first.
 */
#include "battle/sim/BattleStateHash.h"

#include "battle/map/MapStateHash.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitsHash.h"
#include "state/GameState.h"
#include "core/StateHasher.h"
#include "rules/GameRandom.h"

namespace {

// Without a game state the status and end requests count as three zero bytes and the statistics
// block is left out, so compare only hashes taken the same way.
void HashSession(StateHasher& h, const GameState* gs) {
    const BattleState& b = CurrentBattleState();
    h.I32(CurrentBattleUnits().battle.clock);
    h.U8(gs != nullptr ? gs->battleStatus : 0);
    h.U8(gs != nullptr ? gs->endRequest[0] : 0);
    h.U8(gs != nullptr ? gs->endRequest[1] : 0);
    HashBattleTickState(h, b.tick);
    HashBattleSession(h, b.session);
    h.I32(b.gameKind);
    h.U8(b.obey[0]);
    h.U8(b.obey[1]);
    h.I32(b.clockStep);
    h.I32(b.lastFireClock);
    h.U8(b.session.battleOver);
    h.U8(b.session.abandoned);
    // The game state's battle values: the statistics (the current points
    // decide a side's loss), the start baselines, the lesson repeat time,
    // the score code, the start bytes and the defending side.
    if (gs != nullptr) {
        for (const BattleStatsRecord& r : gs->campaign.statsA) {
            for (int16_t c : r.counters) h.I16(c);
            h.I32(r.victoryValuePoints);
            h.I32(r.scoreCode);
            h.I32(r.startPoints);
            h.I32(r.currentPoints);
        }
        h.I16(gs->battle.startStrength[0]);
        h.I16(gs->battle.startStrength[1]);
        h.I32(gs->battle.tickValue);
        h.I32(gs->battleResult);
        h.U8(gs->battleFlagA[0]);
        h.U8(gs->battleFlagA[1]);
        h.U8(gs->battle.firstSide);
    }
    HashBattleSetupState(h, b.setup);
}

// A group of its own, so that runs whose random draws have diverged show it here even while the
// units still match.
void HashSeed(StateHasher& h, const GameState*) { h.I32(GetRandomSeed()); }

void HashSupport(StateHasher& h, const GameState* gs) {
    const BattleState& b = CurrentBattleState();
    if (gs != nullptr) HashBattleSupportState(h, gs->battle.support);
    HashSupportWorkingState(h, b.support);
    HashBridgePanelState(h, b.bridgePanel);
}

void HashQueues(StateHasher& h, const GameState*) {
    const BattleState& b = CurrentBattleState();
    HashStatusPassState(h, b.statusPass);
    HashTimedQueues(h, b.queues);
    HashContactGrid(h, b.contact);
    HashDelayedExplosions(h, b.delayed);
    HashImpactVariantCounters(h, b.impacts);
}

void HashMap(StateHasher& h, const GameState* gs) { HashBattleMapState(h, gs); }
void HashUnits(StateHasher& h, const GameState*) { HashBattleUnits(h); }

// Belongs to the process, not to a battle: preparing a new battle state leaves it installed.
OrdersHashWalk gOrdersWalk = nullptr;
void HashOrders(StateHasher& h, const GameState*) {
    if (gOrdersWalk != nullptr) gOrdersWalk(h);
}

struct Group {
    const char* name;
    void (*walk)(StateHasher&, const GameState*);
};
// The order is part of the combined value: swapping two rows changes that hash though no battle
// value differs. Both sides of a comparison need the same table.
constexpr Group kGroups[] = {
    {"session", HashSession}, {"seed", HashSeed}, {"support", HashSupport},
    {"queues", HashQueues},   {"map", HashMap},   {"units", HashUnits},
    {"orders", HashOrders},
};

}  // namespace

// Adds to whatever the hasher already holds and does not reset it.
void HashBattleState(StateHasher& h, const GameState* gs) {
    for (const Group& g : kGroups) g.walk(h, gs);
}

// Replaces the earlier walk; null takes it out again.
void InstallOrdersHashWalk(OrdersHashWalk walk) { gOrdersWalk = walk; }

uint64_t HashBattleState(const GameState* gs) {
    StateHasher h;
    HashBattleState(h, gs);
    return h.Value();
}

std::vector<BattleHashGroup> BattleStateHashGroups(const GameState* gs) {
    std::vector<BattleHashGroup> out;
    for (const Group& g : kGroups) {
        // A fresh hasher keeps a difference in "session" from spreading to the groups after it.
        StateHasher h;
        g.walk(h, gs);
        // The name points at a string literal in the table, so it outlives the returned vector.
        out.push_back({g.name, h.Value()});
    }
    return out;
}
