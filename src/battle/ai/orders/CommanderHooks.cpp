/*
 * Keeps the one hook record in force and forwards each commander call through it; a null member
 * turns its call into a no-op.
 */
#include "battle/ai/orders/CommanderHooks.h"

namespace {
CommanderHooks gCommanderHooks;
}  // namespace

void SetCommanderHooks(const CommanderHooks& hooks) { gCommanderHooks = hooks; }
const CommanderHooks& CommanderHooksInForce() { return gCommanderHooks; }

void CommanderCheckGroupMissions() {
    if (gCommanderHooks.checkGroupMissions != nullptr) gCommanderHooks.checkGroupMissions();
}

void CommanderFlagGroupsForReplan() {
    if (gCommanderHooks.flagGroupsForReplan != nullptr) gCommanderHooks.flagGroupsForReplan();
}
