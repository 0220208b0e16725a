#pragma once
// Computer team plans: the type-8 order that the command tick gives every
// idle computer team. A plan scores candidate macro cells around the team (or
// its group's target), ranks them by the fire the team would meet and bring,
// weighs the straight walk to each, picks a goal with a sub-position and an
// element, searches a path there and turns it into a route chain; on arrival
// the team engages its fire-allocation target, defends or waits. One stage
// runs per call of ProcessPlanStage, so long work is spread over passes.
//
// Also here: the cells' crowding counts (AI flags B bits 23..30), the heading
// counts of a side's teams, the battle AI's group tests that plans consult,
// and the plan start of the support classes 17..19.
//
// The candidate list is the plan's tile list (owned by the order); its
// cursor is where an interrupted scan resumes, and is cleared whenever the
// list is rebuilt or a stage completes.
#include <cstdint>
#include <memory>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/routing/TileLists.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapPosition.h"

class BattleAI;
class CommandTeam;

// The plan's stages (planStage).
inline constexpr int kPlanStageStart = 0;
inline constexpr int kPlanStageChooseCells = 1;
inline constexpr int kPlanStageRankCells = 2;
inline constexpr int kPlanStageScoreRoutes = 3;
inline constexpr int kPlanStageSearchPath = 4;
inline constexpr int kPlanStageBuildChain = 5;
inline constexpr int kPlanStageArrived = 6;

// Candidates handled per call by the ranking and the route scoring.
inline constexpr int kRankCandidatesPerCall = 12;
inline constexpr int kRouteCandidatesPerCall = 102;

// --- crowding (AI flags B bits 23..30) -------------------------------------------------

inline constexpr uint32_t kCellCrowdingShift = 23;
inline constexpr uint32_t kCellCrowdingMask = 0xFFu << kCellCrowdingShift;
int GetCellCrowding(const CellAnalysis& cell);
// Stores the low 8 bits of the value; no other bit of the word changes.
void SetCellCrowding(CellAnalysis& cell, int value);

// Clears every cell's count, then adds each other team of the side's cell
// space at its own cell, at its current move's or plan's goal cell when that
// differs, and at its queued route step's cell when that differs from both.
void RebuildCellCrowding(CommandTeam* team);
// Every real team of the side but `except`, taken at the goal of its current
// move or plan (types 2, 8), else of its queued route step, else where it
// stands: the mobile ones (mobility class above 0) in the cell counted, or
// the member counts summed.
int CountMobileTeamsHeadingTo(int side, const MapPosition& cell, const CommandTeam* except);
int SumMembersHeadingTo(int side, const MapPosition& cell, const CommandTeam* except);
// False when another real team of the side stands in the cell or has a
// current move or plan whose goal lies there.
bool IsCellFreeOfOwnTeams(const CommandTeam* team, const MapPosition& cell);

// --- the battle AI's group tests ---------------------------------------------------------
// Each holds only for a team of the battle AI's side, when that side's plan
// is 1..7 or 9..17 (not a default plan) and the team's group slot is 0..4.

bool GroupMissionAtMostEight(const BattleAI& ai, int side, const CommandTeam* team);
bool GroupMissionIsSeven(const BattleAI& ai, int side, const CommandTeam* team);
// The group's target position for a mission of 8 or less; invalid otherwise.
MapPosition GroupTargetPosition(const BattleAI& ai, const CommandTeam* team);
// Sets the planned byte of the team's member entry when either test holds.
void MarkGroupMemberPlanned(BattleAI& ai, const CommandTeam* team);

// --- plans -------------------------------------------------------------------------------

// 0..3 (draws once); 255 without a team.
int PlanSlotForTeam(CommandTeam* team);
// The slot of the value c (the table's bands).
int PlanSlotOfValue(int c);
// A type-8 order for the team, or for a carried team a defend order (the
// carrier halted for it).
std::unique_ptr<CommandOrderRecord> MakeTeamPlanOrder(CommandTeam* team);
// One stage of the team's plan: the order to carry out now, or none.
std::unique_ptr<CommandOrderRecord> ProcessPlanStage(CommandTeam* team);
// The plan start of the support classes 17..19 (none for other classes).
std::unique_ptr<CommandOrderRecord> ComputerTeamOrderFromPlan(CommandTeam* team);

// --- the plan's steps (each works on the team's current plan) ----------------------------

// The candidate cells with their first scores; whether any remain.
bool ChoosePlanGoalCells(CommandTeam* team);
// Penalises far candidates, sorts, keeps the first 150 / n (n the real
// computer teams, 20 for none) and adds the penalties back.
void CutCandidatesByDistance(CommandTeam* team);
// The number kept by the cut for n real computer teams.
int CandidatesKeptFor(int computerTeams);
bool IsCandidateCellExcluded(CommandTeam* team, const MapPosition& cell, const CellBitset& mask);
bool IsCoveredOrUnthreatened(const CommandTeam* team, const MapPosition& cell);
// The direction from the position to the first enemy team that sees it and
// whose fire there would hurt the team (effect above 13); 255 for none.
int ThreatDirectionAt(const CommandTeam* team, const MapPosition& position, bool realOnly);
CellBitset CandidateCellMask(CommandTeam* team);
void RebuildPlanRecord(CommandTeam* team);
// Twelve candidates per call; true when the list is done (trimmed).
bool RankCandidateCells(CommandTeam* team);
void TrimCandidateCells(CommandTeam* team);
// -13999..13999 by the bands of x and y; 0 for a slot above 3.
int ControlScore(int slot, int x, int y);
// 102 candidates per call; true when every candidate is scored.
bool ScoreCandidateRoutes(CommandTeam* team);
// The two sums of the straight walk from the team to the cell (in the route
// pool node `node`); false when a step can not be made.
bool ScoreRouteToCell(const CommandTeam* team, const MapPosition& cell, int node);
// The route score's slot and step-count term.
int RouteStepsScore(int slot, int n);
void PickPlanGoal(CommandTeam* team);
void SetPlanGoalSubPosition(CommandTeam* team);
bool SetPlanGoalElement(CommandTeam* team, MapPosition& position);
