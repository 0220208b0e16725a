/*
 * Keeps the suspension flag and the hook table for the whole process, and hands out the current
 * battle's record. That record is the calling thread's own if one was set, else a shared one.
 * Preparing and clearing overwrite it in place, while suspension and hooks survive both.
 */
#include "battle/sim/BattleState.h"

#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "rules/BattleFrameClock.h"

namespace {
// The application's suspension outlives a battle: it is the process's.
bool gSuspended = false;

void SendNoPauseCode(int, int) {}
BattleSimHooks LeastSimHooks() {
    BattleSimHooks h;
    h.sendPauseCode = SendNoPauseCode;
    return h;
}
// Starts filled, and installing skips null members, so the hook is called without a null check.
BattleSimHooks gHooks = LeastSimHooks();
}  // namespace

void InstallBattleSimHooks(const BattleSimHooks& hooks) {
    if (hooks.sendPauseCode) gHooks.sendPauseCode = hooks.sendPauseCode;
}
const BattleSimHooks& BattleSimHooksInForce() { return gHooks; }
const BattleSimHooks& LeastBattleSimHooks() {
    static const BattleSimHooks least = LeastSimHooks();
    return least;
}
void ResetBattleSimHooks() { gHooks = LeastSimHooks(); }

bool IsGameSuspended() { return gSuspended; }

void SuspendGame() {
    gSuspended = true;
    gHooks.sendPauseCode(2, 0);
    // The next EndPass measures nothing (also without a frame clock).
    if (BattleFrameClock* clock = GetBattleFrameClock()) clock->inPass = 0;
}

void ResumeSuspendedGame() {
    gSuspended = false;
    gHooks.sendPauseCode(0xFD, 0);
}

void ResetBattleStateForTests() {
    gSuspended = false;
    SetPeerEndedBattle(false);
    CurrentBattleState() = BattleState{};
}

namespace {
BattleState gProcessBattleState;
// Null on every new thread, which therefore shares the process record until it sets its own.
thread_local BattleState* tCurrentBattleState = nullptr;
}  // namespace

BattleState& CurrentBattleState() { return tCurrentBattleState ? *tCurrentBattleState : gProcessBattleState; }

// Ownership stays with the caller: keep the state alive while it is current, and pass the returned
// pointer back, null included, to restore.
BattleState* SetCurrentBattleState(BattleState* state) {
    BattleState* previous = tCurrentBattleState;
    tCurrentBattleState = state;
    return previous;
}

void PrepareBattleState() { CurrentBattleState() = BattleState{}; }
void ClearBattleState() { CurrentBattleState() = BattleState{}; }

int BattleWeather() { return CurrentBattleMap().weatherCode; }
bool IsNightWeather() {
    const int w = BattleWeather();
    return w == 6 || w == 7;
}
bool IsFirstTickCall() { return CurrentBattleUnits().battle.setupPhase; }
bool IsDeploymentPhase() { return !CurrentBattleUnits().battle.battlePhase; }
