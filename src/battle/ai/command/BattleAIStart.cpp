// BattleAI::Init: the commander's battle start, from the command layer's
// start (before the start deployment).
//
// Random draws, in this order: for side 0, then side 1, the personality's
// draws (AIPersonality::Load) and the stance machine's (UpdateStance); then
// one draw for the re-plan interval when the computer plays a side.
// The sector cell grid draws nothing here (the deployment scores it).
#include <algorithm>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/command/Commander.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/map/VictoryLocations.h"
#include "battle/units/BattleRecords.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"

void BattleAI::Init() {
    const int16_t period = CommandLayer().commandPeriod;
    const GameState* gs = GameStateHolder::Current();
    // 1. The sides from the two computer-side flags: the first set flag wins.
    const UnitsBattleState& battle = CurrentBattleUnits().battle;
    if (battle.computerSide[0]) {
        aiSide = 0;
        playerSide = 1;
    } else if (battle.computerSide[1]) {
        aiSide = 1;
        playerSide = 0;
    } else {
        aiSide = -1;
        playerSide = 2;
    }
    leadingSide = -1;
    // 2.
    objectiveScore.Init(period);
    SetBridgeObjectivePriorities();
    // 3. The game state's bytes. The battle-group indices come with them: the
    // base stance below reads the stance table by the groups' kinds.
    if (gs != nullptr) {
        battleConditions = gs->battleFlagB;
        mapIndex = gs->battle.mapIndex;
        for (int s = 0; s < 2; ++s) {
            sides[s].attackerMark = gs->battle.objectiveZone[s];
            sides[s].commander.battleGroupIndex = gs->campaign.battleGroups.battleGroup[s];
        }
    }
    // 4.
    for (int s = 0; s < 2; ++s) {
        SideForceStats& start = sides[s].commander.statsAtStart;
        start.side = static_cast<int8_t>(s);
        start.stamp = static_cast<int16_t>(period - 1);
        start.Refresh(period);
        sides[s].commander.statsNow = start;
    }
    // 5. Also the reference positions and the sides' directions.
    BuildSectorCellGrid();
    // 6.
    for (int s = 0; s < 2; ++s) sides[s].baseStance = static_cast<int8_t>(BaseStanceFor(s));
    // 7.
    SectorEvaluationOf().Build(aiSide == 0 || aiSide == 1 ? aiSide : 0);
    // 8. Before the personalities: boldness is still 0 here.
    FormGroups();
    // 9.
    for (int s = 0; s < 2; ++s) {
        if (gs != nullptr) sides[s].commander.battleGroupIndex = gs->campaign.battleGroups.battleGroup[s];
        sides[s].commander.personality.Load(s);
        sides[s].plan = -1;
        const int stance = UpdateStance(s, true);
        sides[s].stance = sides[s].initialStance = sides[s].boldestStance = static_cast<int8_t>(stance);
    }
    // 10. The interval divides the period: at least 1 whatever the profile.
    if (aiSide != 0 && aiSide != 1) {
        replanInterval = 1000;
    } else {
        MarkStrategicObjective();
        const int draw = RandomNumber() % 7;  // draw: the re-plan interval
        replanInterval = static_cast<int16_t>(std::max(1, sides[aiSide].commander.personality.aggression() - draw + 30));
    }
    // 11.
    endState = previousEndState = 0;
    airAvailable = airReady = 0;
    mortarAvailable = mortarReady = 0;
    artilleryAvailable = artilleryReady = 1;
    airStamp = mortarStamp = artilleryStamp = period;
    demolitionReady = 0;
}

