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

#include "battle/ai/orders/CommandOrders.h"

class CommanderServices {
public:
    virtual ~CommanderServices() = default;

    // --- the commander ---
    // The battle's commander (CurrentBattleAI(); Commander.cpp): one step
    // of the side's groups, whether it did work; the commander's tick from
    // the periodic command-layer update; the groups' re-plan requests; the
    // support calls and the bridge demolition plan. Each does nothing while
    // the computer plays neither side (the tick then only refreshes the
    // statistics, the bridge priorities, the leading side and the support
    // readiness).
    virtual bool StepSide(int side);
    virtual void Tick();
    virtual void FlagGroupsForReplan();
    virtual void CallAirStrike();
    virtual void CallMortarBarrage();
    virtual void CallArtilleryBarrage();
    virtual void BridgeDemolitionPlan();
    // After the supervision walk: each group's mission finished or failed.
    // The groups' steps done (BattleAI::UpdateGroupStepsDone, AIGroups.cpp).
    virtual void CheckGroupMissions();

    // --- team plans ---
    // The goal-processing order (type 8) of a team.
    virtual std::unique_ptr<CommandOrderRecord> MakePlanOrder(CommandTeam* team);
    // One stage of a team's plan; the order to carry out now, or null. Both
    // are the team plans' own (TeamPlans.h: MakeTeamPlanOrder, ProcessPlanStage).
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
