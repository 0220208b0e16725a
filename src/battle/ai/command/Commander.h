#pragma once
// The computer commander of a battle: the side statistics, the objective
// points, the stance machine with its hysteresis, the end state and the
// answer to an end request, the surrender, the commitment of reserves, the
// periodic tick and the per-pass group step. The records are BattleAI's
// (BattleAIRecords.h); the plans and group formation are in BattlePlans.h,
// the support calls and the bridge in SupportCalls.h.
//
// Time is counted in command periods (battle clock / 100, CommandLayer()).
// Every draw is a GameRandom draw, in the order written at each site.
#include <cstdint>

#include "battle/ai/orders/BattleAIRecords.h"

// The side the computer plays: 0 or 1, 255 when neither.
int GetAISide();

// The stance-table value for the side's battle-group kind against the
// other's (Campaign.txt battle plans), a kind outside 0..5 read as 0.
int StanceTableValue(int side, int ownKind, int enemyKind);
// The AI side's table stance c bent by the strategic opponent's stance:
// 0 at least 3; 1 c + 1 below 2; 3 c - 1 above 2; 4 2 above 2; else c.
int BendStanceByStrategicStance(int c, int strategic);
// The strategic computer opponent's stance (0..4), which bends the AI side's
// base stance. Least (and after InstallStrategicStanceHook(nullptr)): 2, no change.
void InstallStrategicStanceHook(unsigned (*stance)());
unsigned StrategicStance();
// BaseStanceFor: the side's base stance; 3 for a side other than 0 or 1.
int BaseStanceFor(int side);

// The answer the battle session asks for (its WantsBattleEnd hook): for the
// AI side, the commander's answer (with its surrender step); false for any
// other side.
bool CommanderWantsBattleEnd(int side);

// The state hash's walk of the commander: per side stance, plan, end state,
// committed flag and plan counters, the support bytes and stamps. Nothing
// is walked while the computer plays neither side.
class StateHasher;
void HashCommander(StateHasher& h);

// The runner's per-side summary tallies.
struct CommanderSummary {
    int stance = -1;
    int plan = -1;
    int stanceChanges = 0;
    int missionsGiven = 0;
    int supportCalls = 0;
    int endState = -1;
};
CommanderSummary CommanderSummaryOf(int side);

// Puts the commander's answers in the orders' and teams' commander hooks
// (orders/CommanderHooks.h): the groups' mission check after the order
// supervision and the re-plan requests after the first contact. Called by
// InstallCommandLayer.
void InstallCommanderHooks();
