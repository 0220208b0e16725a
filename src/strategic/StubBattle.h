#pragma once
// A battle of an operation or a campaign settled without being fought
// (campaign_tool play's stub battles, the tests): its outcome is drawn from
// the game generator and handed to the same strategic step of the conclusion
// that a fought battle goes through (ConcludeStrategicStep), so the strategic
// map sees the same calls in the same order and the autosave is written the
// same way.
#include <cstdint>

#include "battle/sim/BattleConclusion.h"
#include "battle/sim/StrategicMapHooks.h"

class GameState;

struct StubOutcome {
    int status = 7;         // 2 side 0 lost, 3 side 1 lost, 7 the time limit
    int32_t clock = 0;      // the battle's length in clock units (tenths of a second)
    int loss[2] = {0, 0};   // each side's BG's strength loss
};

// Draws an outcome from GameRandom, in this order: the result (one draw,
// modulo 3: side 0 lost, side 1 lost, the time limit), the length (600 plus
// a draw modulo 5400), then side 0's and side 1's loss (a loser 40 plus a
// draw modulo 80, any other 0 plus a draw modulo 40).
StubOutcome DrawStubOutcome();

// Concludes the battle set up in gs (battle.mapIndex and battleValues) with
// the outcome: the battle clock becomes its length (the bridge timer runs on
// it), the status its result, each side's BG loses its strength, no support
// was granted (every kind spent), and in the strategic step's place of the
// battle's own steps the winner takes the map's grid and zone holders
// (SetMapOwner; nothing changes hands at the time limit) and the battle is
// scored (ComputeBattleScore, the battle records' counters cleared first).
// The working copy is the live state; it is autosaved to saveFileName while
// the campaign goes on.
ConclusionResult ConcludeStubBattle(GameState* gs, const StubOutcome& outcome, const char* saveFileName);

struct StubBattle {
    PendingBattle battle;
    StubOutcome outcome;
    ConclusionResult conclusion;
};
// The next pending battle chosen through the strategic hooks (as the battle
// set-up chooses it), its outcome drawn and concluded; false when none is due.
bool FightStubBattle(GameState* gs, const char* saveFileName, StubBattle* out);
