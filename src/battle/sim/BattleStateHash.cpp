#include "battle/sim/BattleStateHash.h"

#include "battle/map/MapStateHash.h"
#include "battle/sim/BattleState.h"
#include "battle/units/UnitsHash.h"
#include "core/StateHasher.h"

void HashBattleState(StateHasher& h, const GameState* gs) {
    HashBattleUnits(h);
    HashBattleMapState(h, gs);
    const BattleState& b = CurrentBattleState();
    h.I32(b.gameKind);
    h.U8(b.obey[0]);
    h.U8(b.obey[1]);
    HashTimedQueues(h, b.queues);
    HashContactGrid(h, b.contact);
    h.I32(b.lastFireClock);
    HashDelayedExplosions(h, b.delayed);
    h.I32(b.clockStep);
    HashStatusPassState(h, b.statusPass);
}

uint64_t HashBattleState(const GameState* gs) {
    StateHasher h;
    HashBattleState(h, gs);
    return h.Value();
}
