#pragma once
// The battle AI's entries in the hook tables of the layers below it: the
// simulation's order hooks (the unit slice's choice of soldier actions), on
// top of the command layer's (CommandLayerSimHooks), and the units' AI
// services (UnitAIServices: rest, flight). One object of each, installed
// from the application at start-up after the command layer
// (InstallBattleAI); each part of the AI overrides its own entries here and
// the rest keep the command layer's or their least forms.
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/units/UnitHooks.h"

class BattleAISimHooks : public CommandLayerSimHooks {
public:
    void ChooseNextAction(BattleSoldier& soldier, int slot) override;
    void CancelActionsOnNewOrder(BattleTeam& team, BattleSoldier& soldier, int slot) override;
    // The tactical queries and the fall-back tile (AIQueryHooks.cpp).
    void MarkTeamUnderFire(BattleTeam& team, int weapon, int direction, int mode) override;
    BattleTeam* GetTeamTarget(const BattleTeam& team) override;
    int FindFallBackTile(const BattleTeam& team) override;
    // The contact reactions (ContactReactions.h; AIHooks.cpp).
    void WakeAIOnContact(int side) override;
    // The team AI (TeamAIHooks.cpp).
    bool RunTeamAI(BattleTeam& team) override;
};

class BattleAIUnitServices : public UnitAIServices {
public:
    void StartRestAction(BattleSoldier& soldier, int slot) override;
    void RetreatToOwnEdge(BattleSoldier& soldier) override;
    // The sector cell grid's answer (SectorGrid.h), the entry edge's before the grid exists.
    int NearestEnemyCellDirection(int column, int row, int side) override;
    // The tactical queries, position search and postures (AIQueryHooks.cpp).
    uint8_t TeamThreatMask(const BattleTeam& team, const BattleTeam* enemy, bool useSpotted) override;
    int ChooseMovementMode(const BattleTeam& team, int tile, int element, int otherTile, int otherElement,
                           bool close) override;
    int ChooseSoldierPosture(const BattleSoldier& s) override;
    void StartPostureChange(BattleSoldier& s, int posture) override;
    int FindSaferTile(const BattleTeam& team, int tile, int avoidMask, int range) override;
    int ChooseBestPosition(BattleTeam& team, BattleSoldier* soldier, BattleVehicle* vehicle, int* tile, int* element,
                           int weight) override;
    // The contact reactions (ContactReactions.h; AIHooks.cpp).
    void ReportTeamContact(BattleTeam& shooter, BattleTeam* target, int tile, bool mainWeapon) override;
    int NoteTeamReport(CommandTeam& team) override;
    // The team AI (TeamAIHooks.cpp).
    void SetTeamAIOrder(BattleTeam& team, int kind, int tile, int element) override;
};

// The objects to install (they live for the program's run).
BattleAISimHooks& TheBattleAISimHooks();
BattleAIUnitServices& TheBattleAIUnitServices();

// Installs both (after InstallCommandLayer, whose simulation hooks they
// extend); UninstallBattleAI puts the command layer's simulation hooks and
// the units' least AI services back.
void InstallBattleAI();
void UninstallBattleAI();
