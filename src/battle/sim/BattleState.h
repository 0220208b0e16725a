#pragma once
// The battle simulation's process-wide flags and steps that the application
// shell, the window and the front end drive. Least form until the battle
// exists: no battle is ever loaded, so the steps that need one do nothing.
#include <cstdint>

class BattleFrameClock;

// Suspension: set when the application is deactivated, cleared on re-activation.
bool IsGameSuspended();
void SuspendGame();
void ResumeSuspendedGame();

// Set by the battle's end conditions and by the quit confirmation; the main
// loop tears the battle down and clears it.
bool IsBattleOver();
void SetBattleOver(bool over);
// Set with the battle-over flag when the player abandons or quits.
bool IsBattleAbandoned();
void SetBattleAbandoned(bool abandoned);

bool IsBattleClockRunning();
void SetBattleClockRunning(bool running);
void StartBattleClock();
void StopBattleClock();
// The clock's running and single-step flags, saved while a popup is open.
struct BattleClockState {
    uint8_t running = 0;
    uint8_t singleStep = 0;
};
BattleClockState SaveBattleClockState();
void RestoreBattleClockState(const BattleClockState& state);
// Pauses the battle and shows its clock in the pause popup.
void ShowBattleClockPopup();

// A battle is loaded and under way.
bool IsInBattle();
// Tears the loaded battle down (nothing without one).
void EndBattle();
// The battle-and-network step of each main-loop iteration.
void BattleScreenTick();
// Asks whether to end the battle (only in a battle).
void ConfirmAbortBattle();

// The battle's frame clock; null outside battles.
BattleFrameClock* GetBattleFrameClock();
void FreeBattleFrameClock();

// Every flag back to its start value (tests).
void ResetBattleStateForTests();

// What the simulation needs from the layers above it. Each hook starts as the
// least behaviour; the owning layer installs its own at start-up.
struct BattleSimHooks {
    // Network play (net): a pause reason set or cleared on this machine, for
    // the peer (the codes of NetSetPauseCode). Least: nothing is sent.
    void (*sendPauseCode)(int code, int leaving) = nullptr;
};
// Installs the members that are set; the others stay as they are.
void InstallBattleSimHooks(const BattleSimHooks& hooks);

// --- the battle's own state ------------------------------------------------------------

#include "battle/sim/ContactGrid.h"
#include "battle/sim/TimedQueues.h"

// Everything the simulation keeps for one battle: made at battle preparation
// (PrepareBattleState), cleared at teardown (ClearBattleState). Nothing of a
// battle lives in a static, so one battle never carries into the next. The
// values the unit rules also read (clock, phases, local side, see-enemy and
// reveal-all) stay in the units' UnitsBattleState and are not copied here.
struct BattleState {
    TimedQueues queues;
    ContactGrid contact;
};

// The current battle's state (always exists; empty between battles).
BattleState& CurrentBattleState();
// Makes `state` current for the calling thread and returns the previous one
// (null: the process's own record). Tests and tools set their own.
BattleState* SetCurrentBattleState(BattleState* state);
// Back to the empty state of a new battle (battle preparation and teardown).
void PrepareBattleState();
void ClearBattleState();
