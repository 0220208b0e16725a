#pragma once
// What the order supervision, the team plans, the group missions and the
// contact reactions ask of the computer commander, the fire allocation and
// the lessons, and the commander steps the command tick takes. The base class
// gives the battle AI's own answers (each defined beside its implementer:
// Commander.cpp, AIGroups.cpp, FireAllocation.cpp) and no lesson holding a
// team; the lesson runner and the tests derive from it and install their own
// with InstallCommanderServices; each operation sits here once.
#include <memory>

#include "battle/ai/orders/CommandOrders.h"

class CommanderServices {
public:
    virtual ~CommanderServices() = default;

    // --- the commander ---
    // The battle's commander (CurrentBattleAI(); Commander.cpp): one step
    // of the side's groups, whether it did work; the groups' re-plan requests; the
    // support calls and the bridge demolition plan. Each does nothing while
    // the computer plays neither side (the tick then only refreshes the
    // statistics, the bridge priorities, the leading side and the support
    // readiness).
    virtual bool StepSide(int side);
    virtual void FlagGroupsForReplan();
    virtual void CallAirStrike();
    virtual void CallMortarBarrage();
    virtual void CallArtilleryBarrage();
    virtual void BridgeDemolitionPlan();
    // After the supervision walk: each group's mission finished or failed.
    // The groups' steps done (BattleAI::UpdateGroupStepsDone, AIGroups.cpp).
    virtual void CheckGroupMissions();

    // --- fire allocation ---
    // The fire allocation's answer (FireAllocation.h: GetFireTarget).
    virtual CommandTeam* GetFireTarget(CommandTeam* team);

    // --- lessons ---
    virtual bool LessonHoldsCommandTeam(const CommandTeam& /*team*/) { return false; }
};

// Installs the services (the caller keeps them alive); null puts the base
// class's back.
void InstallCommanderServices(CommanderServices* services);
CommanderServices& Commander();
