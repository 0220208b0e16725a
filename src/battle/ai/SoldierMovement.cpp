#include "battle/ai/SoldierMovement.h"

bool ChooseMoveAction(BattleSoldier& /*soldier*/) { return false; }

bool MoveToOwnSpot(BattleSoldier& /*soldier*/, int /*moveCode*/, bool /*firePosition*/, bool /*cover*/,
                   BattleTeam* /*enemyTeam*/, int /*enemyTile*/) {
    return false;
}
