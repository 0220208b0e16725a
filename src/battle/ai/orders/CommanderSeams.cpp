#include "battle/ai/orders/CommanderSeams.h"

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/team/TeamPlans.h"
#include "battle/units/CommandTeams.h"

namespace {
CommanderServices gLeast;
CommanderServices* gServices = &gLeast;
}  // namespace

void InstallCommanderServices(CommanderServices* services) { gServices = services != nullptr ? services : &gLeast; }
CommanderServices& Commander() { return *gServices; }

std::unique_ptr<CommandOrderRecord> CommanderServices::MakePlanOrder(CommandTeam* team) {
    return MakeTeamPlanOrder(team);
}

std::unique_ptr<CommandOrderRecord> CommanderServices::ProcessTeamPlan(CommandTeam* team) {
    return ProcessPlanStage(team);
}

CommandTeam* CommanderServices::GetFireTarget(CommandTeam* team) { return ::GetFireTarget(team); }

void CommanderServices::CheckGroupMissions() { CurrentBattleAI().UpdateGroupStepsDone(); }
