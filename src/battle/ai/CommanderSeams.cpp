/*
 * Keeps one pointer to the commander services that callers reach through Commander(); it points at
 * gLeast until others are installed, so it is never null. The methods below are the base behaviour
 * an installed class inherits where it does not override them.
 */
#include "battle/ai/CommanderSeams.h"

#include "battle/ai/FireAllocation.h"
#include "battle/ai/OrderConstructors.h"
#include "battle/units/CommandTeams.h"

namespace {
CommanderServices gLeast;
CommanderServices* gServices = &gLeast;
}  // namespace

// Only the address is kept, so the services must outlive their use.
void InstallCommanderServices(CommanderServices* services) { gServices = services != nullptr ? services : &gLeast; }
CommanderServices& Commander() { return *gServices; }

std::unique_ptr<CommandOrderRecord> CommanderServices::MakePlanOrder(CommandTeam* team) {
    auto o = NewCommandOrder(team, 8);
    if (!o) return nullptr;
    const int c = team->commandClass;
    o->duration = static_cast<int16_t>(c < 8 || c == 17 ? 18 : 12);
    o->tileCursor = nullptr;
    return o;
}

std::unique_ptr<CommandOrderRecord> CommanderServices::ProcessTeamPlan(CommandTeam* team) {
    if (team == nullptr) return nullptr;
    auto made = DefendOrder(team, 255, 0, 1);
    if (const CommandOrderRecord* cur = AsRecord(team->currentOrder.get())) {
        // cur points into the team's current order, so its facing and flag are read before the
        // cancel.
        auto replace = DefendOrder(team, cur->facing, (cur->orderFlags & kOrderFacingGiven) ? 1 : 0, 1);
        CancelCommandTeamOrder(team, 0);
        SetCommandTeamCurrentOrder(team, std::move(replace));
    }
    SetCommandTeamHandledFlag(team, 1);
    return made;
}

// The leading :: picks the free function; without it the method would call itself.
CommandTeam* CommanderServices::GetFireTarget(CommandTeam* team) { return ::GetFireTarget(team); }
