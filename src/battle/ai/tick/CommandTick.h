#pragma once
// The command tick: the command layer's step of every battle pass. It keeps
// the command period, performs the one-time actions when the battle's
// scheduled end comes within 3000 and 1200 clock units, lets the computer
// commander call support, supervises every team's orders and then performs
// the given number of steps: a commander step for the side whose turn it is,
// or the start of the current order of one idle team of that side.
//
// Which starter begins a current order, by type: 2 and 3 the move stages
// (ProcessMoveOrder), 5 and 11 DefendAfterCurrentOrder, 4
// ReleaseIntoDefendOrder, 6 EngageCurrentTargetOrder, 7
// EngageCurrentGoalOrder, 8 the team's plan (ProcessPlanStage), 13
// WaitFromCurrentOrder, 14 PersistentEngageOrder; any other type cancels.
#include <memory>

#include "battle/ai/orders/CommandOrders.h"

// The tick's own reading of the battle: the clock, the scheduled end (0
// none) and the game kind (4 a boot-camp lesson). Taken from the battle's
// state by the hook; tests pass their own.
struct CommandTickInput {
    int32_t clock = 0;
    int32_t endTime = 0;
    int32_t gameKind = 1;
};
CommandTickInput CommandTickInputOfBattle();

// One command tick with `steps` steps (nothing is stepped when 0 or less).
void CommandTick(int steps, const CommandTickInput& input);
// The 3000 latch (0 or 1).
int IsEndPhaseNear();
// Some real team is available and has no queued chain.
bool AnyTeamAwaitingOrder();
// The next team of the turn side that may start an order, or null; the
// turn side flips either way.
CommandTeam* PickIdleTeam();
// Gives the side's planning turn (the plans run one team per side at a time).
void PassPlanningTurn(int side);
// A player's idle team may be taken over by the computer (draws: one dice
// roll when the team is due, one RandomNumber for its next check).
void CheckTeamInitiative(CommandTeam* team);
// Starts the team's current order (a default one when it has none): its
// starter's steps become the team's queued chain; the chain's head, or null.
CommandOrder* StartCurrentOrder(CommandTeam* team);
// The order a team gets when it has none.
std::unique_ptr<CommandOrderRecord> MakeDefaultOrder(CommandTeam* team);

// The periodic update; gameKind 4 (a boot-camp lesson) leaves out the
// commander's tick.
void UpdateCommandLayerPeriodic(int gameKind);

// The command layer's part of the battle teardown: the command period and
// the tick's counters, the name numbering, every command team freed, the
// first-contact flag cleared; then the battle AI's Reset.
void ResetCommandLayer();
