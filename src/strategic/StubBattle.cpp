// A battle settled without being fought (see StubBattle.h).
#include "strategic/StubBattle.h"

#include <algorithm>

#include "battle/map/MapControl.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "rules/GameRandom.h"

namespace {
// The stub's own steps between the strategic calls: the winner takes the map,
// the battle is scored; the copy is the live state.
class StubBattleSteps : public ConclusionBattleSteps {
public:
    explicit StubBattleSteps(int winner) : winner_(winner) {}
    void AfterDefeat(GameState* gs) override {
        if (winner_ == 0 || winner_ == 1) SetMapOwner(gs, gs->battle.mapIndex, winner_);
        for (int side = 0; side < 2; ++side) ClearBattleStatsCounts(&gs->campaign.statsA[side]);
        ComputeBattleScore(gs);
    }

private:
    // Side 0 or 1; the -1 of a battle without a winner fails the test in AfterDefeat, so the map
    // keeps its owner.
    int winner_;
};
}  // namespace

// Each call takes four draws from the shared generator, so another number or order of draws here
// would shift every later draw of the game.
StubOutcome DrawStubOutcome() {
    StubOutcome o;
    const int result = GameRandom() % 3;
    o.status = result == 0 ? 2 : (result == 1 ? 3 : 7);
    o.clock = 600 + GameRandom() % 5400;
    for (int side = 0; side < 2; ++side) {
        // At status 2 side 0 draws from 40 to 119 and side 1 from 0 to 39; at status 7 neither is
        // the loser and both draw from the low range.
        const bool loser = (o.status == 2 && side == 0) || (o.status == 3 && side == 1);
        o.loss[side] = loser ? 40 + GameRandom() % 80 : GameRandom() % 40;
    }
    return o;
}

ConclusionResult ConcludeStubBattle(GameState* gs, const StubOutcome& outcome, const char* saveFileName) {
    if (gs == nullptr) return ConclusionResult{};
    const int kind = gs->campaign.params.gameKind;
    CurrentBattleState().gameKind = kind;
    CurrentBattleUnits().battle.clock = outcome.clock;
    gs->battleStatus = static_cast<uint8_t>(outcome.status);
    gs->battle.support = BattleSupportState{};
    // The loss is negated because AdjustStrength takes a change; a side whose index yields no
    // group is passed over.
    for (int side = 0; side < 2; ++side)
        if (BGROUP_data_class* g = gs->campaign.battleGroups.At(gs->battle.battleValues[side]))
            g->AdjustStrength(-outcome.loss[side]);
    // The status names the loser, so the winner is the other side: 2 gives 1, 3 gives 0.
    const int winner = outcome.status == 2 ? 1 : (outcome.status == 3 ? 0 : -1);
    StubBattleSteps steps(winner);
    return ConcludeStrategicStep(gs, kind, steps, saveFileName);
}

bool FightStubBattle(GameState* gs, const char* saveFileName, StubBattle* out) {
    if (gs == nullptr || out == nullptr) return false;
    PendingBattle pending;
    if (!StrategicHooks().NextPendingBattle(gs, &pending)) return false;
    const int count = gs->campaign.battleGroups.Count();
    // Checked before the map number is narrowed to a byte, where -1 would become 255, and before
    // the outcome is drawn or out is written.
    if (pending.map < 0 || pending.map >= kMapSlots || pending.group[0] < 0 || pending.group[0] >= count ||
        pending.group[1] < 0 || pending.group[1] >= count)
        return false;
    gs->battle.mapIndex = static_cast<uint8_t>(pending.map);
    for (int side = 0; side < 2; ++side) gs->battle.battleValues[side] = pending.group[side];
    out->battle = pending;
    out->outcome = DrawStubOutcome();
    out->conclusion = ConcludeStubBattle(gs, out->outcome, saveFileName);
    // True says only that a battle was put through the conclusion; its result is left in
    // out->conclusion for the caller.
    return true;
}
