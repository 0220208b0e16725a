#include "battle/sim/Movement.h"

void SoldierMoveStep(BattleSoldier&) {}
void VehicleMoveStep(BattleSoldier&, BattleVehicle&) {}
int PushSoldierAside(BattleVehicle&, int, int) { return 0; }
void MoveHitchedGun(BattleTeam&, BattleVehicle&) {}
void EnterElementEffects(BattleTeam&, int, int, int, int) {}
void CrushElement(BattleTeam&, int, int, int, int) {}
