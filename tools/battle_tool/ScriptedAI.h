#pragma once
// A scripted battle keeps the least forms of the battle AI's unit services
// (rest, flight) and of the AI's map services (no AI side, no plan kind, no
// burning marks on the cells, no refresh of team orders), as it keeps its own
// forms of the placement, the orders and the choice of soldier actions
// (ScriptHooks): its lines stay what they were before the AI was installed.
// The services in force come back at the scope's end.
#include "battle/map/MapServiceHooks.h"
#include "battle/units/UnitHooks.h"

namespace sessionrun {

class ScriptedAIScope {
public:
    explicit ScriptedAIScope(bool scripted) : previous_(scripted ? &AIServices() : nullptr) {
        if (previous_ == nullptr) return;
        UnitHookSet units;
        units.ai = &least_;
        InstallUnitHooks(units);
        previousMap_ = MapServiceHooksInForce().ai;
        MapServiceHooks map;
        map.ai.getAISide = [] { return 255; };
        map.ai.planKind = [](int) { return 255; };
        map.ai.battleGroup = [](int) { return -1; };
        map.ai.refreshTeamOrders = [] {};
        map.ai.setCellBurningFlag = [](int, int, bool) {};
        InstallMapServiceHooks(map);
    }
    ~ScriptedAIScope() {
        if (previous_ == nullptr) return;
        UnitHookSet units;
        units.ai = previous_;
        InstallUnitHooks(units);
        MapServiceHooks map;
        map.ai = previousMap_;
        InstallMapServiceHooks(map);
    }
    ScriptedAIScope(const ScriptedAIScope&) = delete;
    ScriptedAIScope& operator=(const ScriptedAIScope&) = delete;

private:
    UnitAIServices least_;
    UnitAIServices* previous_;
    BattleAIHooks previousMap_;
};

}  // namespace sessionrun
