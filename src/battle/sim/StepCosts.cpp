#include "battle/sim/StepCosts.h"

int32_t ElementStepCost(int, int, int, int, int, int, bool) { return 0; }
int32_t BridgeStepCost(const BattleSoldier*, const BattleVehicle*, int, int*, int*) { return 0; }
int32_t SoldierStepCost(BattleSoldier&, int, int, int, int* postureHint, int*, int*) {
    if (postureHint != nullptr) *postureHint = 255;
    return 0;
}
int32_t VehicleStepCost(BattleVehicle&, int, int, int, bool*, int*, int*) { return 0; }
