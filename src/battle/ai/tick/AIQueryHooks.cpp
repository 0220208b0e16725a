// The battle AI's hook entries for its queries, position search, postures
// and fire marks (declared with the other entries in AIHooks.h).
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/soldier/PositionEvaluation.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/units/TeamRules.h"

// --- the units' AI services ---------------------------------------------------------------

uint8_t BattleAIUnitServices::TeamThreatMask(const BattleTeam& team, const BattleTeam* enemy, bool useSpotted) {
    return ::TeamThreatMask(team, enemy, useSpotted);
}

int BattleAIUnitServices::ChooseMovementMode(const BattleTeam& team, int tile, int element, int otherTile,
                                             int otherElement, bool close) {
    return ::ChooseMovementMode(team, tile, element, otherTile, otherElement, close);
}

// Placement asks for the posture the soldier holds at its place.
int BattleAIUnitServices::ChooseSoldierPosture(const BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) return s.posture;
    return ::ChooseSoldierPosture(*team, s, kPostureHoldCode, s.tile, s.element);
}

void BattleAIUnitServices::StartPostureChange(BattleSoldier& s, int posture) { ::StartPostureChange(s, posture); }

int BattleAIUnitServices::FindSaferTile(const BattleTeam& team, int tile, int avoidMask, int range) {
    return ::FindSaferTile(team, tile, avoidMask, range);
}

// Placement: a spot near the tile element, the crowd weight given, no
// preferences, no enemy and no deployment check.
int BattleAIUnitServices::ChooseBestPosition(BattleTeam& team, BattleSoldier* soldier, BattleVehicle* vehicle,
                                             int* tile, int* element, int weight) {
    PositionRequest q;
    q.team = &team;
    q.soldier = soldier;
    q.vehicle = vehicle;
    q.centreTile = *tile;
    q.centreElement = *element;
    q.crowdWeight = weight;
    return ::ChooseBestPosition(q, tile, element);
}

// --- the simulation's order hooks -----------------------------------------------------------

void BattleAISimHooks::MarkTeamUnderFire(BattleTeam& team, int weapon, int direction, int mode) {
    ::MarkTeamUnderFire(team, weapon, direction, mode);
}

BattleTeam* BattleAISimHooks::GetTeamTarget(const BattleTeam& team) { return ::GetTeamTarget(team); }

int BattleAISimHooks::FindFallBackTile(const BattleTeam& team) { return ::FindFallBackTile(team); }
