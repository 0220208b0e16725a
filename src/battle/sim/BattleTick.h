#pragma once
// The battle tick: one clock step with its cadences (the status pass every
// 10 clock units, the command layer every 101), the end time and the end
// conditions, the off-map support timers and barrages, the timed queues, the
// binding of new command orders to their teams and the unit slice, in which
// every team may re-plan and every soldier's two action slots are performed
// and chosen anew. At its end the battle status (BattleResult) is written
// into the game state.
//
// The tick's own values (BattleTickState) live in the battle's state and join
// the state hash. One tick handles every team in use and every soldier of
// both sides: the pass budget is taken from the live counts (teams included),
// so the slice offset stays 0 and every tick steps the clock.
#include <cstdint>

class GameState;
class StateHasher;
struct BattleTeam;

// BattleResult: the battle status byte of the game state.
enum BattleResultCode : int {
    kResultRunning = 1,
    kResultSide0Lost = 2,
    kResultSide1Lost = 3,
    kResultSide0Fled = 4,
    kResultSide1Fled = 5,
    kResultAgreed = 6,
    kResultTimeLimit = 7,
    kResultHoldLost = 8,
    kResultSide0Broken = 9,
    kResultSide1Broken = 10,
    kResultBothBroken = 11,
    kResultControl0 = 12,
    kResultControl1 = 13,
    kResultDemolished0 = 14,
    kResultDemolished1 = 15,
};

struct BattleTickState {
    uint8_t firstCall = 0;           // the next tick only initialises (set when a battle is chosen)
    int16_t sliceOffset = 0;         // first unit of the next slice; the clock steps only at 0
    int32_t lastStatusPass = 0;      // battle clock of the last status pass
    int32_t lastCommandUpdate = 0;   // battle clock of the last command-layer update
    uint8_t statusResult = 1;        // the last status pass's verdict
    uint8_t endArmed = 0;            // an end time is set because a side lost its hold
    uint8_t endScheduled = 0;        // a fixed end (EndBattleAfter)
    uint8_t scheduledResult = 1;
    int32_t endTime = 0;             // 0 none
    int32_t reportedEndTime = 0;     // the last end time reported to the joiner
    // Each side's starting morale baseline's half and 0.33 fraction (16-bit,
    // truncated), set when the battle begins (the baseline itself is the
    // game state's battle.startStrength).
    int16_t moraleHalf[2] = {0, 0};
    int16_t moraleThird[2] = {0, 0};
};

void HashBattleTickState(StateHasher& hasher, const BattleTickState& state);

// The first-call flag (also the map's battle-loading copy) and the pre-battle
// flag (the units' set-up phase, and the map's first-tick and set-up copies):
// set together when the next battle is chosen.
void SetFirstCallFlag(bool on);
void SetPreBattleFlag(bool on);
bool IsPreBattle();

// The cadences.
inline constexpr int32_t kStatusPassInterval = 10;      // clock >= last + 10
inline constexpr int32_t kCommandLayerInterval = 100;   // clock > last + 100
inline constexpr int32_t kHoldLostGrace = 1200;         // EndSDWarn's grace

// One tick with the pass budget; the battle status written into `gs`.
void BattleTick(GameState* gs, int budget);
// Order binding and the unit slice.
void BindOrdersAndRunSlice(GameState* gs, int step, int budget);
// The unit slice: side 0 then side 1, teams then soldiers.
void UpdateUnitSlice(GameState* gs, int step, int budget);

// The pass budget that covers every unit: the larger of the sides' soldier
// counts and teams in use (at least 1).
int FullPassBudget();

// Schedules the end `delay` clock units from now with `result` (bridge
// demolition); nothing when an end is already scheduled or the campaign
// rules' scheduled-end switch is off.
void EndBattleAfter(int32_t delay, int result);

// SideHasLost (BattleOutcome.h) is the tick's test of a side that lost.
// Both end-request bytes set; otherwise false with `missing` (when given) 1
// when side 0's is clear, else 2.
bool BothSidesRequestEnd(const GameState* gs, int* missing);
// Writes a side's end-request byte (nothing for a side outside 0..1).
void SetSideEndRequest(GameState* gs, int value, int side);
// Sends the end time to the joiner when it differs from the last one sent.
void NetReportEndTime();
