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
const BattleSimHooks& BattleSimHooksInForce();
const BattleSimHooks& LeastBattleSimHooks();
void ResetBattleSimHooks();

// --- the battle's own state ------------------------------------------------------------

#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleLayerRecord.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/EffectLights.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/sim/StatusPass.h"
#include "battle/sim/TimedQueues.h"

// Everything the simulation keeps for one battle: made at battle preparation
// (PrepareBattleState), cleared at teardown (ClearBattleState). Nothing of a
// battle lives in a static, so one battle never carries into the next. Each
// battle value lives in one place: those the unit rules also read (clock,
// deployment phase, set-up phase, local side, network game, see-enemy and
// reveal-all) stay in the units' UnitsBattleState, those the map reads
// (weather) in the battle map; the accessors below read them there.
struct BattleState {
    // The game set-up's values for this battle (the session copies them at
    // battle preparation; tests set them).
    int32_t gameKind = 1;          // 1 single battle, 2 operation, 3 campaign, 4 boot-camp lesson
    uint8_t obey[2] = {0, 0};      // per side: teams carry out orders without reacting on their own
    BattleSession session;         // the session's flags, deferred requests, budget and frame clock
    BattleTickState tick;          // the tick's cadences, end time and result
    TimedQueues queues;
    BattleSetupState setup;        // wrecks, breakdowns and the entry-zone record of the set-up
    ContactGrid contact;
    DelayedExplosions delayed;     // emptied at battle start with the rest
    int32_t lastFireClock = 0;     // the battle clock of the latest shot
    int32_t clockStep = 1;         // battle clock units per battle pass; 0 while paused
    StatusPassState statusPass;    // rotation indices, last slow step, message clocks
    BridgePanelState bridgePanel;  // the bridge demolition panel (none when the map has no bridge)
    SupportWorkingState support;   // the air strikes under way
    BattleLayerSlot commander;     // the battle AI's records (its commander, sector evaluation and grid)
    ImpactVariantCounters impacts; // the next kind of each impact group (the variants impacts play)
};

// The battle's weather code (the map's: 4 haze, 6 and 7 night).
int BattleWeather();
// Whether the weather is night (codes 6 and 7).
bool IsNightWeather();
// The battle tick's first-call flag: set from battle load until the battle's
// first tick has run (the units' set-up phase).
bool IsFirstTickCall();
// Deployment: the teams are still deploying (the battle-phase flag clear).
bool IsDeploymentPhase();

// The current battle's state (always exists; empty between battles).
BattleState& CurrentBattleState();
// Makes `state` current for the calling thread and returns the previous one
// (null: the process's own record). Tests and tools set their own.
BattleState* SetCurrentBattleState(BattleState* state);
// Back to the empty state of a new battle (battle preparation and teardown).
void PrepareBattleState();
void ClearBattleState();
