// The stub battle: a fought battle's conclusion and a stub's with the same
// outcome make the same strategic calls in the same order (one step of the
// conclusion serves both), and the stub's draws.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../battle/BattleFixture.h"
#include "battle/sim/BattleConclusion.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/StrategicMapHooks.h"
#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "strategic/StubBattle.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// Every strategic call of a conclusion as a line.
class RecordingStrategicHooks : public BattleStrategicHooks {
public:
    std::vector<std::string> calls;
    int ApplyDefeat(int group, GameState*) override {
        calls.push_back("ApplyDefeat " + std::to_string(group));
        return 0;
    }
    bool CheckCampaignEnd(GameState*) override {
        calls.push_back("CheckCampaignEnd");
        return false;
    }
    void ApplyBattleOutcome(GameState*, int side, int code) override {
        calls.push_back("ApplyBattleOutcome " + std::to_string(side) + " " + std::to_string(code));
    }
    void RetreatSideFromBattleNode(GameState*, int side) override {
        calls.push_back("RetreatSideFromBattleNode " + std::to_string(side));
    }
    void DropBGSupport(int group, bool air, bool mortar, bool artillery) override {
        calls.push_back("DropBGSupport " + std::to_string(group) + " " + std::to_string(air) + std::to_string(mortar) +
                        std::to_string(artillery));
    }
    void UpdateBattleNodeControl(GameState*) override { calls.push_back("UpdateBattleNodeControl"); }
    void AfterBattle(GameState*) override { calls.push_back("AfterBattle"); }
};

class HooksScope {
public:
    explicit HooksScope(BattleStrategicHooks* hooks) { InstallStrategicMapHooks(hooks); }
    ~HooksScope() { InstallStrategicMapHooks(nullptr); }
};

// A campaign battle on map 0 and each side's group.
struct ConclusionCase {
    BattleFixture f;
    GameState* gs = nullptr;
    ConclusionCase() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        f.units.battle.setupPhase = false;
        f.state.gameKind = 3;
        gs = GameStateHolder::Current();
        gs->campaign.params.gameKind = 3;
        gs->battle.mapIndex = 0;
        for (int side = 0; side < 2; ++side) {
            auto group = std::make_unique<BGROUP_data_class>();
            group->side = static_cast<uint8_t>(side);
            group->strength = 400;
            group->roster.Assign(f.rosters[side]);
            gs->campaign.battleGroups.groups.push_back(std::move(group));
            gs->battle.battleValues[side] = side;
        }
    }
};

// Map 0 gets two valued locations, one held by each side, so the outcome
// decides who withdraws: the loser (status 2 side 0, 3 side 1), nobody at
// the time limit (7).
TEST(StubBattle, SameStrategicCallsAsAFoughtBattle) {
    struct Case {
        int status;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> head = {"DropBGSupport 0 111", "DropBGSupport 1 111", "ApplyBattleOutcome -1 0"};
    const std::vector<std::string> tail = {"CheckCampaignEnd", "UpdateBattleNodeControl", "AfterBattle"};
    auto calls = [&](std::vector<std::string> middle) {
        std::vector<std::string> all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {2, calls({"RetreatSideFromBattleNode 0", "RetreatSideFromBattleNode 0"})},
        {3, calls({"RetreatSideFromBattleNode 1", "RetreatSideFromBattleNode 1"})},
        {7, calls({})},
    };
    int32_t savedValues[kMapZones];
    std::memcpy(savedValues, MapZoneValueTable[0], sizeof savedValues);
    auto valued = [](GameState* gs) {
        MapZoneValueTable[0][0] = 10;
        MapZoneValueTable[0][1] = 10;
        std::array<uint8_t, kZoneOwnerBytes> owners{};
        owners.fill(255);
        owners[0] = 0;
        owners[1] = 1;
        gs->campaign.zoneOwner[0] = owners;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        std::vector<std::string> fought, stub;
        {
            ConclusionCase c;
            valued(c.gs);
            c.gs->battleStatus = static_cast<uint8_t>(k.status);
            RecordingStrategicHooks rec;
            HooksScope scope(&rec);
            const ConclusionResult r = ConcludeBattle(c.gs, nullptr);
            EXPECT_EQ(r.writeBack, 1);
            fought = rec.calls;
        }
        {
            ConclusionCase c;
            valued(c.gs);
            StubOutcome outcome;
            outcome.status = k.status;
            outcome.clock = 1234;
            outcome.loss[0] = 30;
            outcome.loss[1] = 60;
            RecordingStrategicHooks rec;
            HooksScope scope(&rec);
            const ConclusionResult r = ConcludeStubBattle(c.gs, outcome, nullptr);
            EXPECT_EQ(r.writeBack, 1);
            EXPECT_EQ(r.saved, 0);
            stub = rec.calls;
            // The stub's own part: the clock, the status and the strengths
            // (400 lowered by 30 and 60 through the strength rule of a
            // fought battle, AdjustStrength).
            EXPECT_EQ(CurrentBattleUnits().battle.clock, 1234);
            EXPECT_EQ(c.gs->campaign.battleGroups.At(0)->strength, 377);
            EXPECT_EQ(c.gs->campaign.battleGroups.At(1)->strength, 354);
        }
        EXPECT_EQ(stub, fought);
        EXPECT_EQ(stub, k.calls);
    }
    std::memcpy(MapZoneValueTable[0], savedValues, sizeof savedValues);
}

// A strategic defeat (the map-control rule with status 13) asks ApplyDefeat
// first; the stub's results never reach it, the shared step does.
TEST(StubBattle, DefeatComesFirst) {
    const CampaignRules saved = gCampaignRules;
    gCampaignRules.conclusionFlag = 1;
    ConclusionCase c;
    c.gs->battleStatus = 13;
    RecordingStrategicHooks rec;
    HooksScope scope(&rec);
    ConclusionBattleSteps nothing;
    ConcludeStrategicStep(c.gs, 3, nothing, nullptr);
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls.front(), "ApplyDefeat 1");
    EXPECT_EQ(c.gs->battleStatus, 5);
    gCampaignRules = saved;
}

// The draws in their order: the result, the length, side 0's loss, side 1's.
// Seed 11 draws 25702, 28449, 25362, 15787: 25702 mod 3 = 1 (side 1 lost),
// 600 + 28449 mod 5400 = 2049, side 0 25362 mod 40 = 2, side 1 (the loser)
// 40 + 15787 mod 80 = 67.
TEST(StubBattle, DrawsInOrder) {
    SetRandomSeed(11);
    const uint64_t before = GameRandomDrawCount();
    const StubOutcome o = DrawStubOutcome();
    EXPECT_EQ(GameRandomDrawCount() - before, 4u);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.clock, 2049);
    EXPECT_EQ(o.loss[0], 2);
    EXPECT_EQ(o.loss[1], 67);
}

}  // namespace
