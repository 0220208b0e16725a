#pragma once
// The AI groups' missions: the sectors, anchors and targets a plan gives the
// groups, the concrete mission a group asks for, its target (a victory
// location or a searched cell), the mission's step, and the orders the
// group's member teams get.
//
// Mission codes: 0 move and hold, 1 the same with the point team as a
// follower, 2 hold in place, 3 static (group 4), 4 and 5 move and wait, 6
// move until contact, 7 hold, 8 move and fall back on contact; 10, 11 and
// 12 are placeholders (advance, reserve, committed reserve) that the
// commander's step turns into one of them.
//
// Readings kept as they stand:
// - FindVictoryTarget, when another group already targets the cell, moves
//   the target to the neighbouring cell with the HIGHEST TargetCellScore
//   (starting from -100), although that score is lower-is-better elsewhere.
// - The group anchors take a cell's bands as the cell sees the side's
//   reference position (cell.SideOfAxis(sidePosition, ...)), while the
//   sector evaluation asks the reference position: bands 0 and 2 are
//   exchanged between the two.
// - Mission 5's edge term is MapPosition::CellsToEdge with the map's sides
//   (0 left of the direction, 2 right of it).
//
// Draws (GameRandom): RandomFlankCode in GroupSectors (plans 2, 4, 5 with a
// middle main effort; 10, 11 on equal flank scores; 17 always); AIGroup::
// AssignRoles one for the flanks; ChooseMission one outside the urgent case
// (none for missions 3, 7, 9, 11); AIGroup::Step one (mod 6) for each wait it
// sets; BattleAI::GroupOrderForTeam (team/TeamPlans) one (mod 100) in phase 3.
#include <cstdint>
#include <optional>

#include "battle/ai/orders/BattleAIRecords.h"

// The sector of each group (slots 0..4) and the plan's main effort (slot 5):
// lateral band, depth band and zone; 255 unset (in the main effort: all).
struct PlanSectors {
    uint8_t lateral[6] = {255, 255, 255, 255, 255, 255};
    uint8_t depth[6] = {255, 255, 255, 255, 255, 255};
    uint8_t zone[6] = {255, 255, 255, 255, 255, 255};
};

// The three steps of BattleAI::PlanMissions before the targets.
void MainEffort(const BattleAI& ai, int side, int otherSide, PlanSectors& sectors);
void GroupSectors(const BattleAI& ai, int side, PlanSectors& sectors);
void GroupAnchors(BattleAI& ai, int side, const PlanSectors& sectors);

// Urgent: the side is not 0 or 1, holds no victory-location points, or the
// battle's end time is set and 3000 clock units or less away.
bool GroupMissionsUrgent(const BattleAI& ai, int side);
