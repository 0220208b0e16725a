#include "battle/sim/BattleState.h"

#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "ui/Popups.h"
#include "rules/BattleFrameClock.h"

namespace {
bool gSuspended = false;
bool gBattleOver = false;
bool gAbandoned = false;
bool gClockRunning = false;
bool gInBattle = false;
BattleFrameClock* gFrameClock = nullptr;

void SendNoPauseCode(int, int) {}
BattleSimHooks gHooks = [] {
    BattleSimHooks h;
    h.sendPauseCode = SendNoPauseCode;
    return h;
}();
}  // namespace

void InstallBattleSimHooks(const BattleSimHooks& hooks) {
    if (hooks.sendPauseCode) gHooks.sendPauseCode = hooks.sendPauseCode;
}

bool IsGameSuspended() { return gSuspended; }

void SuspendGame() {
    gSuspended = true;
    gHooks.sendPauseCode(2, 0);
}

void ResumeSuspendedGame() {
    gSuspended = false;
    gHooks.sendPauseCode(0xFD, 0);
}

bool IsBattleOver() { return gBattleOver; }
void SetBattleOver(bool over) { gBattleOver = over; }
bool IsBattleAbandoned() { return gAbandoned; }
void SetBattleAbandoned(bool abandoned) { gAbandoned = abandoned; }

bool IsBattleClockRunning() { return gClockRunning; }
void SetBattleClockRunning(bool running) { gClockRunning = running; }
void StartBattleClock() { gClockRunning = true; }
void StopBattleClock() { gClockRunning = false; }

BattleClockState SaveBattleClockState() { return BattleClockState{static_cast<uint8_t>(gClockRunning ? 1 : 0), 0}; }
void RestoreBattleClockState(const BattleClockState& state) { gClockRunning = state.running != 0; }

void ShowBattleClockPopup() {
    // The pause popup saves the running clock and stops it.
    OpenPopup("", 0, kPausePopupKind);
}

bool IsInBattle() { return gInBattle; }

void EndBattle() { gInBattle = false; }

void BattleScreenTick() {}

void ConfirmAbortBattle() {}

BattleFrameClock* GetBattleFrameClock() { return gFrameClock; }

void FreeBattleFrameClock() {
    delete gFrameClock;
    gFrameClock = nullptr;
}

void ResetBattleStateForTests() {
    gSuspended = gBattleOver = gAbandoned = gClockRunning = gInBattle = false;
    FreeBattleFrameClock();
}

namespace {
BattleState gProcessBattleState;
thread_local BattleState* tCurrentBattleState = nullptr;
}  // namespace

BattleState& CurrentBattleState() { return tCurrentBattleState ? *tCurrentBattleState : gProcessBattleState; }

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
