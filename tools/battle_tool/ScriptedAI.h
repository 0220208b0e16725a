#pragma once
// A scripted battle keeps the least forms of the battle AI's unit services
// (rest, flight), as it keeps its own forms of the placement, the orders and
// the choice of soldier actions (ScriptHooks): its lines stay what they were
// before the AI was installed. The services in force come back at the
// scope's end.
#include "battle/units/UnitHooks.h"

namespace sessionrun {

class ScriptedAIScope {
public:
    explicit ScriptedAIScope(bool scripted) : previous_(scripted ? &AIServices() : nullptr) {
        if (previous_ == nullptr) return;
        UnitHookSet units;
        units.ai = &least_;
        InstallUnitHooks(units);
    }
    ~ScriptedAIScope() {
        if (previous_ == nullptr) return;
        UnitHookSet units;
        units.ai = previous_;
        InstallUnitHooks(units);
    }
    ScriptedAIScope(const ScriptedAIScope&) = delete;
    ScriptedAIScope& operator=(const ScriptedAIScope&) = delete;

private:
    UnitAIServices least_;
    UnitAIServices* previous_;
};

}  // namespace sessionrun
