#pragma once
// What the orders and the teams ask of the computer commander, which stands
// above them (battle/ai/command): after the order supervision's walk, each
// group's mission checked (BattleAI::UpdateGroupStepsDone); after the first
// contact refreshed the teams' orders, the groups' re-plan requests
// (BattleAI::FlagGroupsForReplan). A null member is the least behaviour:
// nothing, as without a commander. The commander installs its own
// (InstallCommanderHooks, command/Commander.h) through InstallCommandLayer,
// which the application calls at start-up.
struct CommanderHooks {
    void (*checkGroupMissions)() = nullptr;
    void (*flagGroupsForReplan)() = nullptr;
};

// Puts the hooks in force (a default-made record: the least behaviours).
void SetCommanderHooks(const CommanderHooks& hooks);
const CommanderHooks& CommanderHooksInForce();

// The calls through the hooks.
void CommanderCheckGroupMissions();
void CommanderFlagGroupsForReplan();
