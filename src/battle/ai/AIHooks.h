#pragma once
// The battle AI's entries in the hook tables of the layers below it: the
// simulation's order hooks (the unit slice's choice of soldier actions), on
// top of the command layer's (CommandLayerSimHooks), and the units' AI
// services (UnitAIServices: rest, flight). One object of each, installed
// from the application at start-up after the command layer
// (InstallBattleAI); each part of the AI overrides its own entries here and
// the rest keep the command layer's or their least forms.
#include "battle/ai/CommandLayerHooks.h"
#include "battle/units/UnitHooks.h"

class BattleAISimHooks : public CommandLayerSimHooks {
public:
    void ChooseNextAction(BattleSoldier& soldier, int slot) override;
    void CancelActionsOnNewOrder(BattleTeam& team, BattleSoldier& soldier, int slot) override;
};

class BattleAIUnitServices : public UnitAIServices {
public:
    void StartRestAction(BattleSoldier& soldier, int slot) override;
    void RetreatToOwnEdge(BattleSoldier& soldier) override;
};

// The objects to install (they live for the program's run).
BattleAISimHooks& TheBattleAISimHooks();
BattleAIUnitServices& TheBattleAIUnitServices();

// Installs both (after InstallCommandLayer, whose simulation hooks they
// extend); UninstallBattleAI puts the command layer's simulation hooks and
// the units' least AI services back.
void InstallBattleAI();
void UninstallBattleAI();
