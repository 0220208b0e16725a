#pragma once
// The battle session: loading a battle, beginning it, the battle pass that
// the main loop (and the headless runner) drives, the requests to end, to
// flee and to accept, and the teardown. A request that arrives while a
// simulation step runs (the command tick or the battle tick) is recorded and
// replayed after the step, never carried out inside it.
//
// The session's flags live in the battle's state (BattleState::session) and
// are reset when a battle is prepared; the application's suspension and the
// peer-ended flag are the process's (they outlive a battle). The view and the
// network are reached only through BattleViewHooks and BattleNetHooks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rules/BattleFrameClock.h"

class GameState;
class StateHasher;

// The pending end request of the other side, repeated to the player.
struct EndRequestReminder {
    uint8_t side = 0;
    int32_t nameId = 0;
    int32_t textId = 0;
    int32_t cue = 81;
    uint32_t lastTime = 0;
};

inline constexpr uint32_t kReminderInterval = 120000;  // ms

struct BattleSession {
    uint8_t clockRunning = 0;
    uint8_t inStep = 0;
    uint8_t inBattle = 0;
    uint8_t battleOver = 0;
    uint8_t abandoned = 0;
    uint8_t returnToLobby = 0;
    uint8_t deferredAccept = 0;
    uint8_t deferredFlee[2] = {0, 0};
    uint8_t deferredEnd[2] = {0, 0};
    // The game set-up's values for this battle, copied when the battle is
    // loaded (LoadBattle; without a game set-up record they stay as the
    // caller set them after preparation: tests and the runner).
    // The opponent-accepts-end option: the computer side always agrees.
    uint8_t opponentAcceptsEnd = 0;
    // The saved game the conclusion writes (empty: no autosave).
    std::string saveFileName;
    // The local side's morale baseline when the battle was loaded.
    int16_t moraleAtLoad = 0;
    // The two per-battle option bytes, cleared at load.
    uint8_t battleOptions[2] = {0, 0};
    int16_t passBudget = 0;
    uint32_t passCounter = 0;
    uint32_t lastPassTime = 0;
    std::unique_ptr<BattleFrameClock> frameClock;
    std::optional<EndRequestReminder> reminder;
};

// The session's values that make the battle (deferred requests, budget,
// pass counter); the flags of the view and the times are left out.
void HashBattleSession(StateHasher& hasher, const BattleSession& session);

// --- loading and beginning --------------------------------------------------------------

// Loads the chosen battle (the view's steps through the hooks) and prepares it.
void LoadBattle(GameState* gs);
// The game set-up's local side (0 unless 1), network flag and the sides'
// see-enemy and full-info options into the battle's values; nothing without
// a set-up record (the tools set their own). Part of LoadBattle.
void CopyGameSetupToUnits();
// The simulation's part of loading: status 1 and clock 0, the battle's state
// reset, the battle simulation begun, the frame clock made (next pass due
// now), the pass budget, the pass counter and the last pass time.
void PrepareBattle(GameState* gs);
// Loads the chosen battle and opens the battle screen; a lesson starts at
// once, other battles wait for the end of deployment (StartBattleProper).
void BeginBattle(GameState* gs);
// Deployment ends: the battle-phase flag set and the clock started.
void StartBattleProper();

// --- passes ---------------------------------------------------------------------------

// One battle pass when due: the network pump, order nodes, deferred
// requests, the command tick and the battle tick, deferred requests again.
// Times are signed differences of the platform clock, so a wrapped counter
// still compares right. False when the pass was not due.
bool RunBattlePass(GameState* gs);

// --- requests ---------------------------------------------------------------------------

// A side asks to end the battle, or withdraws its request (the call
// toggles). A side outside 0..1 is refused (false).
bool RequestEndBattle(int side);
void AnnounceEndBattleRequest(int side, int state);
// Repeats the pending request every 120,000 ms (not under a popup, the
// banner or while suspended).
void TickEndRequestReminder(uint32_t now);
// A side flees: it surrenders and the battle is over. False for a bad side.
bool SurrenderSide(int side);
// The network reports that both sides agreed to end.
void AcceptEndBattle();
void AbortBattle();
void CheckPeerEndedBattle();
void SetPeerEndedBattle(bool ended);
bool HasPeerEndedBattle();
void ProcessDeferredBattleRequests();
void ResumeBattleClock();

// "%02d:%02d:%02d" of a battle clock in tenths of a second: hours = t / 36000,
// minutes = the rest / 600, seconds = what remains / 10. A negative clock
// reads as 0. The battle's clock popup and the view's time texts use it.
std::string FormatTenthsAsClock(int32_t tenths);

// The current game state the session works on (the holder's).
GameState* SessionGameState();

// --- teardown -----------------------------------------------------------------------------

// The simulation's half of the teardown: the frame clock freed, the clock
// stopped, the battle concluded unless abandoned or a lesson (autosaved to
// saveFileName when given), the battle data freed when abandoned or a
// lesson. 1; the write-back's failing code, or -1 when the autosave failed.
// The next screen is chosen through the view hooks.
int EndBattleSimulation(GameState* gs, const char* saveFileName);
