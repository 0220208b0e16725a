#pragma once
// What the command tick and the order supervision call in the computer
// commander, the team plans, the fire allocation and the lessons, which are
// built later. The base class is the least behaviour (the default): a
// commander that plays no side and never steps, plans that give way to a
// defend order where the team stands, no fire target and no lesson holding
// a team. (The fire marks, spotting and the move pace have their least
// forms in CommandLayerStandIns.h.) The owners derive from it and install their own
// with InstallCommanderServices; each operation sits here once.
#include <memory>

#include "battle/ai/CommandOrders.h"

class CommanderServices {
public:
    virtual ~CommanderServices() = default;

    // --- the commander ---
    // One step for a side; whether it did work. Least: no work.
    virtual bool StepSide(int /*side*/) { return false; }
    // The commander's tick from the periodic command-layer update. Least: nothing.
    virtual void Tick() {}
    virtual void FlagGroupsForReplan() {}
    virtual void CallAirStrike() {}
    virtual void CallMortarBarrage() {}
    virtual void CallArtilleryBarrage() {}
    virtual void BridgeDemolitionPlan() {}
    // After the supervision walk: each group's mission finished or failed.
    virtual void CheckGroupMissions() {}

    // --- team plans ---
    // The goal-processing order (type 8) of a team.
    virtual std::unique_ptr<CommandOrderRecord> MakePlanOrder(CommandTeam* team);
    // Starts a team's plan; the order its chain begins with, or null. Least:
    // the team stands at its best place without a fire target: the plan
    // gives way to a defend order where the team stands (cancelled with
    // code 0, the new current order keeping the plan's direction and
    // facing-given bit, duration 1), a defend order with the default facing
    // and duration 1 is returned and the team is marked handled.
    virtual std::unique_ptr<CommandOrderRecord> ProcessTeamPlan(CommandTeam* team);

    // --- fire allocation ---
    // The fire allocation's answer (FireAllocation.h: GetFireTarget).
    virtual CommandTeam* GetFireTarget(CommandTeam* team);

    // --- lessons ---
    virtual bool LessonHoldsCommandTeam(const CommandTeam& /*team*/) { return false; }
};

// Installs the services (the caller keeps them alive); null puts the least
// behaviour back.
void InstallCommanderServices(CommanderServices* services);
CommanderServices& Commander();
