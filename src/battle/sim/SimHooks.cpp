/*
 * Holds the hook object the simulation calls into, a base-class default until another is
 * installed.
 */
#include "battle/sim/SimHooks.h"

#include "battle/units/BattleRecords.h"

namespace {
SimOrderHooks gLeastHooks;
// Never null, so SimOrders() dereferences it unchecked.
SimOrderHooks* gHooks = &gLeastHooks;
}  // namespace

void InstallSimOrderHooks(SimOrderHooks* hooks) { gHooks = hooks ? hooks : &gLeastHooks; }
SimOrderHooks& SimOrders() { return *gHooks; }

bool SimOrderHooks::IsMemberInPlace(const BattleTeam&, const BattleSoldier& soldier) { return soldier.moveState == 5; }
