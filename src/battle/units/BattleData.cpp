#include "battle/units/BattleData.h"

// Least form: no battle records exist until the battle units are built.
void ClearBattleData() {}
