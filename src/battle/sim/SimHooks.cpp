#include "battle/sim/SimHooks.h"

namespace {
SimOrderHooks gLeastHooks;
SimOrderHooks* gHooks = &gLeastHooks;
}  // namespace

void InstallSimOrderHooks(SimOrderHooks* hooks) { gHooks = hooks ? hooks : &gLeastHooks; }
SimOrderHooks& SimOrders() { return *gHooks; }
