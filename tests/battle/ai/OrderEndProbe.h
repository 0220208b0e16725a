#pragma once
// How a battle team's order ended, read from the real command orders: the
// probe gives the team a command team (when it has none) with a player's
// current order and a player's route step at the head of its chain, bound to
// the battle team, as the command layer leaves a team moving along its route.
// The AI then ends the team's order through the real binding
// (EndTeamCurrentOrder) and the probe reads the chain it left:
//   "bound"        the step still bound, the current order as it was;
//   "step done"    the step dropped, the current order kept as it was;
//   "replanned"    the step dropped, the current order kept with its route
//                  to be planned again (plan stage 0);
//   "cancelled C"  the current order released with code C (and the chain
//                  with it); with a follow-up, " then T" names its type.
// The end reasons give these codes (EndReasonCode): 0 arrived, 1 -> 2,
// 2 -> 4, 3 -> 1, 4 -> 13, 5 -> 15, 6 -> 14, 9 -> 18, 10 -> 19, 14 -> 10,
// 15 -> 27, 16 -> 28, 17 -> 29; the finishing table of the step (type 1)
// turns them into the chains above.
//
// The probe stands in the units' order services only to see the current
// order's release (ReleaseCommandOrderRoute, which the units call up to the
// command layer); every other service is passed to the one installed before.
#include <string>
#include <utility>
#include <vector>

#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"

namespace ordertest {

class OrderEndProbe : public UnitOrderServices {
public:
    // currentType: the current order's type (2 move, 11 defend, ...).
    explicit OrderEndProbe(BattleTeam& team, int currentType = 2);
    ~OrderEndProbe() override;
    OrderEndProbe(const OrderEndProbe&) = delete;
    OrderEndProbe& operator=(const OrderEndProbe&) = delete;

    // A fresh chain bound to the team (the releases seen so far forgotten).
    void Arm();
    // How the chain stands now (see above).
    std::string End() const;
    // Counts each end seen since the last call and arms again after one:
    // the ends by their text.
    void Collect();
    // The ends seen that read `end` (a whole end, or its first words).
    int Count(const std::string& end) const;
    // The target team of the bound step (and of every step armed after).
    void SetTarget(CommandTeam* target);
    int Total() const { return static_cast<int>(seen_.size()); }
    CommandTeam* Team() const { return command_; }

    // --- the units' order services, passed on
    void EndTeamCurrentOrder(BattleTeam& t, int reason) override { inner_->EndTeamCurrentOrder(t, reason); }
    void RouteTeamToTile(BattleTeam& t, int tile) override { inner_->RouteTeamToTile(t, tile); }
    void ReleaseTeamCommand(BattleTeam& t) override { inner_->ReleaseTeamCommand(t); }
    bool SetTeamFacingFromOrder(BattleTeam& t) override { return inner_->SetTeamFacingFromOrder(t); }
    void UpdateCommandTeamPosition(BattleTeam& t) override { inner_->UpdateCommandTeamPosition(t); }
    void SetTeamMoveRate(BattleTeam& t, int rate) override { inner_->SetTeamMoveRate(t, rate); }
    bool IsTeamRouteDone(const BattleTeam& t) override { return inner_->IsTeamRouteDone(t); }
    void ReleaseCommandOrderRoute(CommandOrder& order, int code) override;
    std::unique_ptr<PathPlannerRecord> MakePathPlanner() override { return inner_->MakePathPlanner(); }
    void FreeRouteNodes(CommandTeam& t) override { inner_->FreeRouteNodes(t); }
    void ClearCommandOrderChain(CommandTeam& t, int code) override { inner_->ClearCommandOrderChain(t, code); }
    int TeamFireEffect(const CommandTeam* a, int classA, const MapPosition& pa, const CommandTeam* b, int classB,
                       const MapPosition& pb) override {
        return inner_->TeamFireEffect(a, classA, pa, b, classB, pb);
    }
    bool IsInAttackOrDefenceLists(const CommandTeam& t) override { return inner_->IsInAttackOrDefenceLists(t); }
    void DropFromAttackOrDefenceLists(CommandTeam& t) override { inner_->DropFromAttackOrDefenceLists(t); }
    void ReleaseTeamFromAI(CommandTeam& t) override { inner_->ReleaseTeamFromAI(t); }
    void ResetBattleAI() override { inner_->ResetBattleAI(); }
    int CommandPeriod() override { return inner_->CommandPeriod(); }
    bool CanCommandTeamFireSmoke(const CommandTeam& t) override { return inner_->CanCommandTeamFireSmoke(t); }

private:
    BattleTeam& team_;
    int currentType_;
    UnitOrderServices* inner_;
    CommandTeam* command_ = nullptr;
    bool made_ = false;
    uint32_t currentSerial_ = 0;
    CommandTeam* target_ = nullptr;
    std::vector<int> released_;  // codes of the current order's releases
    std::vector<std::string> seen_;
};

}  // namespace ordertest
