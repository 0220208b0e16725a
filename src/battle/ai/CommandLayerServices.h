#pragma once
// The command layer's forms of the units' order services: binding, the end
// of a team's order, the report of a released order to its node, the command
// period and the smoke test. Installed with InstallUnitHooks.
#include "battle/units/UnitHooks.h"

class CommandLayerOrderServices : public UnitOrderServices {
public:
    void EndTeamCurrentOrder(BattleTeam& team, int reason) override;
    void RouteTeamToTile(BattleTeam& team, int tile) override;
    void ReleaseTeamCommand(BattleTeam& team) override;
    bool SetTeamFacingFromOrder(BattleTeam& team) override;
    void UpdateCommandTeamPosition(BattleTeam& team) override;
    void SetTeamMoveRate(BattleTeam& team, int rate) override;
    bool IsTeamRouteDone(const BattleTeam& team) override;
    // A team's current order is released: its order node hears the code.
    void ReleaseCommandOrderRoute(CommandOrder& order, int code) override;
    void ResetBattleAI() override;
    int CommandPeriod() override;
    bool CanCommandTeamFireSmoke(const CommandTeam& team) override;
};
