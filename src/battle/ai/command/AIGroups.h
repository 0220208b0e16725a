#pragma once
// The computer commander's AI groups: up to ten command teams steered
// together, with member roles, a centre, a target, a route over the map
// planned on the group's own path planner one slice per call, and the
// members' done flags of the current step. The record and its operations
// are declared with AIGroup and BattleAI (BattleAIRecords.h); the missions
// that drive them are in GroupMissions.
//
// AIGroup::PlanRoute: when no route can be found, the centre and the
// target each move one tile toward the other, unless the centre is fewer
// than 2 cells from the target: then the step ends with a one-period wait.
// AIGroup::AdvanceWaypoint jumps along the route to the first node more
// than 4 tiles (Chebyshev) from the centre, the last node, or one standing
// at the target's place.
#include "battle/ai/orders/BattleAIRecords.h"

class StateHasher;

// The groups' part of the battle's state hash: per side and group the
// members (serials), roles, done flags, mission, phase, step, waits,
// anchor, centre, target, waypoint and route; nothing while the computer
// plays neither side.
void HashAIGroups(StateHasher& hasher);
