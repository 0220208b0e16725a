#pragma once
// The command layer's entries in the hook tables of the layers below it: the
// simulation's order hooks (order nodes, the command tick, binding, the
// planned route, the command layer's start), the units' order services
// (binding, route planners and route nodes, the chain clearing, the fire
// effect) and the orders' group of the battle's state hash.
#include "battle/ai/tick/CommandLayerServices.h"
#include "battle/sim/SimHooks.h"

class CommandLayerSimHooks : public SimOrderHooks {
public:
    void NotifyOrderEvent(CommandOrder& order, int event) override;
    void UnlinkTeamCurrentOrder(CommandTeam& commandTeam) override;
    void SetTeamMovingFlag(BattleTeam& team, bool moving) override;
    void RefreshCommandTeamFromTeam(BattleTeam& team) override;
    int SideMainDirection(int side) override;
    void AssignTeamControllers() override;
    void ExecuteOrderNodes() override;
    void PruneOrderNodes() override;
    void CommandTick() override;
    void UpdateCommandLayer(GameState* gs) override;
    CommandOrder* NextNewCommandOrder() override;
    BattleTeam* BindCommandOrderToTeam(CommandOrder& order) override;
    bool ReadCommandOrder(const CommandOrder& order, const BattleTeam& team, BoundCommandOrder* out) override;
    int CopyPlannedRoute(CommandTeam& commandTeam, Waypoint* out, int max) override;
    void FinishCommandOrderIfDone(BattleTeam& team) override;
    // The commander's start and the start deployment (StartDeployment.h).
    void StartCommandLayer(GameState* gs) override;
    bool FindBestCellForTeam(const CommandTeam* commandTeam, int commandClass, int side, bool groupPlan, int spread,
                             MapPosition* out) override;
    // The computer commander's answers (Commander.h, SupportCalls.h).
    bool WantsBattleEnd(int side) override;
    void NotifyAIArrival(int side) override;
    void NotifyAIMortarArrival(int side) override;
    void NotifyAIArtilleryArrival(int side) override;
    void SetAIDemolitionReady(int side, bool ready) override;
};

// The objects to install (they live for the program's run).
CommandLayerSimHooks& TheCommandLayerSimHooks();
CommandLayerOrderServices& TheCommandLayerOrderServices();

// Installs the command layer's simulation hooks, order services, hash
// group and the commander's answers to the orders and teams
// (InstallCommanderHooks) (the game at start-up, the headless runner for an
// unscripted battle); Uninstall puts the least forms back. The routing clock is the
// caller's: it never moves unless one is installed (SetRoutingClock).
// Uninstall gives the units back the order services they had before.
void InstallCommandLayer();
void UninstallCommandLayer();
