// The battle AI's hook entries for the team AI (declared with the other
// entries in AIHooks.h): the unit slice's team half, and the AI order that
// the unit rules give a team leaving a vehicle.
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/team/TeamAI.h"
#include "battle/ai/team/TeamReactions.h"
#include "state/GameState.h"

bool BattleAISimHooks::RunTeamAI(BattleTeam& team) { return ::RunTeamAI(GameStateHolder::Current(), team); }

// The unit rules name no route to keep: the route goes with the kinds that
// empty it.
void BattleAIUnitServices::SetTeamAIOrder(BattleTeam& team, int kind, int tile, int element) {
    ::SetTeamAIOrder(team, kind, tile, element, false);
}
