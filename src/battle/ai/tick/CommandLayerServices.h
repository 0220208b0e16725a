#pragma once
// The command layer's forms of the units' order services: binding, the end
// of a team's order, the release of an order's route, the path planners and
// route nodes, the chain clearing, the command period, the smoke test and the
// fire effect. Installed with InstallUnitHooks (InstallCommandLayer).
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
    // An order is released: its node hears the code, a player's order
    // stamps the owner's initiative check, the route nodes go back.
    void ReleaseCommandOrderRoute(CommandOrder& order, int code) override;
    std::unique_ptr<PathPlannerRecord> MakePathPlanner() override;
    void FreeRouteNodes(CommandTeam& team) override;
    void ClearCommandOrderChain(CommandTeam& team, int code) override;
    int TeamFireEffect(const CommandTeam* a, int classA, const MapPosition& positionA, const CommandTeam* b,
                       int classB, const MapPosition& positionB) override;
    void ResetBattleAI() override;
    // The freed team leaves its AI group (BattleAI::ReleaseTeam).
    void ReleaseTeamFromAI(CommandTeam& team) override;
    int CommandPeriod() override;
    bool CanCommandTeamFireSmoke(const CommandTeam& team) override;
};
