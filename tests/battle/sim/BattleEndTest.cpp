// Battle end: the strength-loss table (a starting baseline of 0 included),
// the losers by status, the debriefing texts with the literal of an unknown
// status, a flight with nobody left, and the bridge demolition through a
// fake strategic map with the panel made ready inside the tick's step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/units/TeamRules.h"
#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/Forces.h"
#include "state/Roster.h"
#include "state/UnitStructure.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"

using namespace battletest;

namespace {

struct FakeStrategicMap : BattleStrategicHooks {
    std::vector<bool> results;  // one per attempt
    int timer = 300;
    int attempts = 0;
    bool DemolishBridge(int) override { return attempts < static_cast<int>(results.size()) && results[attempts++]; }
    int GetBridgeTimer(int) override { return timer; }
};

struct ReadyRecorder : SimOrderHooks {
    std::vector<std::string> calls;
    void SetAIDemolitionReady(int side, bool ready) override {
        calls.push_back(std::to_string(side) + (ready ? " ready" : " not ready"));
    }
};

struct Hooked {
    FakeStrategicMap map;
    ReadyRecorder ai;
    Hooked() {
        InstallStrategicMapHooks(&map);
        InstallSimOrderHooks(&ai);
    }
    ~Hooked() {
        InstallStrategicMapHooks(nullptr);
        InstallSimOrderHooks(nullptr);
    }
};

// A network host that records what it sends the joiner.
struct RecordingHost : BattleNetHooks {
    std::vector<std::string> sent;
    bool IsNetworkHost() override { return true; }
    void SendBridgePanelState(int32_t nextAttempt, bool active, bool success) override {
        sent.push_back(std::to_string(nextAttempt) + (active ? " active" : " inactive") +
                       (success ? " blown" : " held"));
    }
};

void SetClock(int32_t clock) { CurrentBattleUnits().battle.clock = clock; }

}  // namespace

TEST(BattleEndTest, StrengthLossTable) {
    struct Case {
        int current, start;
        bool loser;
        int32_t clock;
        int loss;
    };
    const Case cases[] = {
        {50, 100, true, 1200, 150},   // half the baseline gone, lost early
        {50, 100, true, 2500, 100},
        {50, 100, true, 3500, 50},
        {50, 100, false, 1200, 50},   // a draw by time limit: the morale loss alone
        {100, 100, false, 0, 0},
        {1, 100, false, 5000, 100},   // a baseline of 1 is a full loss
        {1, 100, true, 1799, 200},
        {1, 100, true, 1800, 150},
        {1, 100, true, 3000, 100},
        {30, 0, false, 100, 100},     // a starting baseline of 0 (from a save): full loss, no division
        {30, 0, true, 100, 200},
        {30, -5, false, 100, 100},
        {120, 100, false, 100, -20},  // a baseline that rose
        {33, 99, false, 100, 67},     // 100 - 3300 / 99 (33, truncated)
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleStrengthLoss(c.current, c.start, c.loser, c.clock), c.loss)
            << c.current << "/" << c.start << " at " << c.clock;
    // The penalty: factor = force loss x loss / 100 + 100, +100 at night.
    EXPECT_EQ(BattleStrengthPenalty(100, 20, 150, false), 130);
    EXPECT_EQ(BattleStrengthPenalty(100, 20, 150, true), 230);
    EXPECT_EQ(BattleStrengthPenalty(64, 33, 50, false), 74);  // factor 116, 64 x 116 / 100
    EXPECT_EQ(BattleStrengthPenalty(0, 90, 200, true), 0);
}

TEST(BattleEndTest, LosersByStatus) {
    struct Case {
        int status;
        bool side0, side1;
    };
    const Case cases[] = {{1, false, false},  {2, true, false},  {3, false, true},  {4, true, false},
                          {5, false, true},   {6, false, false}, {7, false, false}, {8, false, false},
                          {9, true, false},   {10, false, true}, {11, true, true},  {12, true, false},
                          {13, false, true},  {14, false, false}, {15, false, false}, {200, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsLosingStatus(c.status, 0), c.side0) << c.status;
        EXPECT_EQ(IsLosingStatus(c.status, 1), c.side1) << c.status;
    }
    EXPECT_FALSE(IsLosingStatus(11, 2));
}

TEST(BattleEndTest, ReasonAndOutcomeTexts) {
    const int reasons[16] = {0,     0,     28783, 28784, 28789, 28790, 28016, 28787,
                             28788, 28789, 28790, 28791, 28785, 28786, 28933, 28934};
    for (int status = 0; status < 16; ++status) EXPECT_EQ(BattleEndReasonId(status), reasons[status]) << status;
    EXPECT_EQ(BattleEndReasonId(16), 0);
    EXPECT_EQ(BattleEndReasonId(255), 0);
    EXPECT_STREQ(kUnknownReasonText, "ERROR:  Unknown Reason");

    struct Case {
        int s0, s1, k, id;
    };
    const Case outcomes[] = {
        {4, 4, 0, 28793},   {4, 4, 5, 28915},   {4, 4, 12, 28922},  {-4, -4, 0, 28792}, {-4, -4, 2, 28900},
        {-4, -4, 11, 28909}, {3, 3, 0, 28794},  {0, 0, 6, 28794},   {4, 4, 1, 28793},   {4, 4, 4, 28793},
        {4, 4, 13, 28793},  {-4, -4, -7, 28792}, {4, 4, 1 << 30, 28793},
    };
    for (const Case& c : outcomes) EXPECT_EQ(BattleEndOutcomeId(c.s0, c.s1, c.k), c.id) << c.s0 << " " << c.k;

    GameState gs;
    gs.battleStatus = 99;
    gs.battleResult = 7;
    for (int s0 : {-4, -1, 0, 2, 4}) {
        gs.campaign.statsA[0].scoreCode = gs.campaign.statsA[1].scoreCode = s0;
        const BattleEndTexts t = GetBattleEndTexts(gs);
        EXPECT_EQ(t.reason, 0);
        EXPECT_EQ(t.outcome, s0 == 4 ? 28917 : (s0 == -4 ? 28905 : 28794));
        EXPECT_EQ(t.balance, s0 < 0 ? 28806 : (s0 > 0 ? 28807 : 28808));
    }
}

TEST(BattleEndTest, AFlightWithEveryoneGoneStillEndsTheBattle) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTTank);
    f.Build();
    GameState* gs = GameStateHolder::Current();
    // While the pre-battle flag is set nothing is counted nor surrendered,
    // but a flight still ends the battle with its status.
    EXPECT_EQ(CountEffectiveSoldiers(gs, 0, true), 0);
    EXPECT_EQ(gs->battleStatus, 4);
    EXPECT_EQ(f.Member(0, 0, 0).kind == kKindSurrendered, false);
    gs->battleStatus = 0;
    f.units.battle.setupPhase = false;
    EXPECT_EQ(CountEffectiveSoldiers(gs, 0, false), 5);
    EXPECT_EQ(CountEffectiveSoldiers(gs, 1, false), 4);
    EXPECT_EQ(CountEffectiveSoldiers(gs, 2, true), 0);
    EXPECT_EQ(gs->battleStatus, 0);
    // Side 1 surrenders: every crewman, and the tank's team.
    EXPECT_EQ(CountEffectiveSoldiers(gs, 1, true), 4);
    EXPECT_EQ(gs->battleStatus, 5);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f.Member(1, 0, k).kind, kKindSurrendered);
        EXPECT_EQ(f.Member(1, 0, k).lastTargetTeam, -1);  // no captor: they fled
    }
    EXPECT_EQ(f.Team(1, 0).status, kTeamSurrendered);
    // Side 0 with nobody able left still gives status 4.
    for (int k = 0; k < 5; ++k) f.Member(0, 0, k).health = kHealthKilled;
    EXPECT_EQ(CountEffectiveSoldiers(gs, 0, true), 0);
    EXPECT_EQ(gs->battleStatus, 4);
    EXPECT_EQ(f.Team(0, 0).status, kTeamInPlay);  // a foot team keeps its status
}

TEST(BattleEndTest, ThePanelBecomesReadyInsideTheTickStep) {
    BattleFixture f;
    Hooked h;
    MakeBridgePanel(1, 50);
    const BridgePanelState& p = CurrentBattleState().bridgePanel;
    ASSERT_EQ(p.exists, 1);
    SetClock(49);
    UpdateBridgePanel();
    EXPECT_EQ(p.ready, 0);
    EXPECT_TRUE(h.ai.calls.empty());
    SetClock(50);
    UpdateBridgePanel();
    UpdateBridgePanel();
    EXPECT_EQ(p.ready, 1);
    EXPECT_EQ(h.ai.calls, std::vector<std::string>{"1 ready"});
    // In a network game the computer is not told.
    MakeBridgePanel(0, 0);
    f.units.battle.networkGame = true;
    UpdateBridgePanel();
    EXPECT_EQ(p.ready, 1);
    EXPECT_EQ(h.ai.calls.size(), 1u);
    // No panel without a side or with a negative timer.
    MakeBridgePanel(255, 10);
    EXPECT_EQ(p.exists, 0);
    MakeBridgePanel(0, -1);
    EXPECT_EQ(p.exists, 0);
}

TEST(BattleEndTest, DemolitionThroughTheStrategicMap) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    f.units.battle.setupPhase = false;
    f.units.battle.battlePhase = true;
    Hooked h;
    h.map.results = {false, false, true};
    h.map.timer = 300;
    gCampaignRules.battleOutcomeFlag = 1;
    MakeBridgePanel(0, 100);
    const BridgePanelState& p = CurrentBattleState().bridgePanel;
    // Without a strategic map nothing happens.
    SetClock(1000);
    InstallStrategicMapHooks(nullptr);
    for (int kind : {1, 2, 3}) {
        f.state.gameKind = kind;
        EXPECT_FALSE(RequestBridgeDemolition(0)) << kind;
    }
    InstallStrategicMapHooks(&h.map);
    EXPECT_EQ(h.map.attempts, 0);
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(f.hooks.Count("radio"), 0);
    // A single battle whose map has a bridge (its panel was made from it)
    // is fought on the strategic map too: the attempt is made.
    f.state.gameKind = 1;
    // Too early, the wrong side, a bad side: refused, no attempt made.
    SetClock(99);
    EXPECT_FALSE(RequestBridgeDemolition(0));
    SetClock(100);
    EXPECT_FALSE(RequestBridgeDemolition(1));
    EXPECT_FALSE(RequestBridgeDemolition(-1));
    EXPECT_EQ(h.map.attempts, 0);
    // A failed attempt at clock 1000 with timer 300: next from 1300.
    SetClock(1000);
    UpdateBridgePanel();
    EXPECT_TRUE(RequestBridgeDemolition(0));
    EXPECT_EQ(p.nextAttempt, 1300);
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(p.ready, 0);
    EXPECT_EQ(f.hooks.Count("radio"), 1);
    EXPECT_NE(f.hooks.Lines("radio")[0].find("#28931"), std::string::npos);
    SetClock(1299);
    EXPECT_FALSE(RequestBridgeDemolition(0));
    EXPECT_EQ(h.map.attempts, 1);
    SetClock(1300);
    EXPECT_TRUE(RequestBridgeDemolition(0));
    // Success: both first teams told, the panel closed, the end scheduled.
    SetClock(1700);
    f.hooks.log.clear();
    EXPECT_TRUE(RequestBridgeDemolition(0));
    EXPECT_EQ(p.active, 0);
    EXPECT_EQ(f.hooks.Count("radio"), 2);
    EXPECT_EQ(CurrentBattleState().tick.endScheduled, 1);
    EXPECT_EQ(CurrentBattleState().tick.endTime, 1800);
    EXPECT_EQ(CurrentBattleState().tick.scheduledResult, 14);
    EXPECT_FALSE(RequestBridgeDemolition(0));  // inactive now
    EXPECT_EQ(h.map.attempts, 3);
    EXPECT_EQ(h.ai.calls.back(), "0 not ready");
    // A timer of -1 ends the attempts.
    MakeBridgePanel(1, 0);
    h.map.results = {};
    h.map.attempts = 0;
    h.map.timer = -1;
    f.hooks.log.clear();
    EXPECT_TRUE(RequestBridgeDemolition(1));
    EXPECT_EQ(p.active, 0);
    EXPECT_NE(f.hooks.Lines("radio")[0].find("#28932"), std::string::npos);
    EXPECT_FALSE(RequestBridgeDemolition(1));
}

TEST(BattleEndTest, AHostSendsThePanelToTheJoiner) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    f.units.battle.setupPhase = false;
    f.units.battle.networkGame = true;
    f.units.battle.localSide = 0;
    f.state.gameKind = 3;
    Hooked h;
    RecordingHost host;
    InstallBattleNetHooks(&host);
    h.map.results = {false, false, true};
    h.map.timer = 300;
    // A failed attempt of the host's own side: nothing sent.
    MakeBridgePanel(0, 0);
    SetClock(1000);
    EXPECT_TRUE(RequestBridgeDemolition(0));
    EXPECT_TRUE(host.sent.empty());
    // The joiner's side (its attempt forwarded to the host): the panel goes
    // to the joiner after a failure and after the success.
    MakeBridgePanel(1, 0);
    EXPECT_TRUE(RequestBridgeDemolition(1));
    SetClock(1300);
    EXPECT_TRUE(RequestBridgeDemolition(1));
    EXPECT_EQ(host.sent, (std::vector<std::string>{"1300 active held", "1300 inactive blown"}));
    // A networked game never tells the computer.
    EXPECT_TRUE(h.ai.calls.empty());
    InstallBattleNetHooks(nullptr);
}

TEST(BattleEndTest, TheStrengthLossLowersBothBattleGroups) {
    BattleFixture f;
    GameState* gs = GameStateHolder::Current();
    // One force for both groups: teams of 60 points (placed) and 40 (not):
    // 60 % assigned, a force loss of 40 %.
    auto force = std::make_unique<CampaignForce>();
    auto node = std::make_unique<FormationNode>("Root", 4096, nullptr, nullptr);
    node->roster = std::make_unique<Roster>();
    node->roster->Reset(0);
    for (int points : {60, 40}) {
        RosterTeamData team{};
        for (int16_t& m : team.members) m = -1;
        team.vehicle = kNoVehicle;
        team.pointValue = static_cast<int16_t>(points);
        team.slot = points == 60 ? 0 : -1;
        ASSERT_GE(node->roster->AddTeam(0, team), 0);
    }
    force->trees.push_back(std::move(node));
    gs->campaign.forces.items.push_back(std::move(force));
    for (int side = 0; side < 2; ++side) {
        auto group = std::make_unique<BGROUP_data_class>();
        group->forces = &gs->campaign.forces;
        group->forceIndex = 0;
        gs->campaign.battleGroups.groups.push_back(std::move(group));
        gs->battle.battleValues[side] = side;
    }
    ASSERT_EQ(gs->campaign.battleGroups.At(0)->LossPercent(), 40);
    gCampaignRules.combatCohesionPenalty = 100;
    // Side 0 lost half its baseline (loss 50), side 1 a quarter (200 -> 150:
    // loss 100 - 15000 / 200 = 25); clock 1200.
    gs->battle.startStrength[0] = 100;
    gs->battle.startStrength[1] = 200;
    f.units.sides[0].moraleBaseline = 50;
    f.units.sides[1].moraleBaseline = 150;
    SetClock(1200);
    struct Case {
        int status, strength0, strength1;
    };
    const Case cases[] = {
        // A draw by time limit: the morale loss alone. Factors 40 x 50 / 100
        // + 100 = 120 and 40 x 25 / 100 + 100 = 110: 512 - 120, 512 - 110.
        {7, 392, 402},
        // Side 0 lost before 1800: loss 150, factor 160.
        {2, 352, 402},
        // Both lost (11): side 1's loss 125, factor 150.
        {11, 352, 362},
    };
    for (const Case& c : cases) {
        for (int side = 0; side < 2; ++side) gs->campaign.battleGroups.At(side)->strength = 512;
        gs->battleStatus = static_cast<uint8_t>(c.status);
        ApplyBattleStrengthLoss(gs);
        EXPECT_EQ(gs->campaign.battleGroups.At(0)->strength, c.strength0) << c.status;
        EXPECT_EQ(gs->campaign.battleGroups.At(1)->strength, c.strength1) << c.status;
    }
    // A penalty base of 0 switches the loss off.
    gCampaignRules.combatCohesionPenalty = 0;
    gs->campaign.battleGroups.At(0)->strength = 512;
    ApplyBattleStrengthLoss(gs);
    EXPECT_EQ(gs->campaign.battleGroups.At(0)->strength, 512);
    gCampaignRules = CampaignRules{};
}
