// The team AI: the reactions to the enemy (Obey, the exhausted halt, the
// fall-back of a foot team fired upon, the nerve test, the radio messages
// with their priorities and cues) and the carrying out of the AI order (the
// agreed team, the default order, engage and fire orders at vanished
// targets, riding, the refusal messages of a forced fire order).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../BattleFixture.h"
#include "../OrderEndProbe.h"
#include "../../sim/DrawSeeds.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/team/TeamAI.h"
#include "battle/ai/team/TeamReactions.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

using battletest::BattleFixture;
using battletest::DrawsOf;
using battletest::SeedWhere;

constexpr int W = 12;
int Tile(int x, int y) { return y * W + x; }

// The firefight map. Side 0: a rifle squad at (3, 5), a half-track at (6, 2)
// and a tank at (9, 2); side 1: a rifle squad at (3, 9), 32 half-elements
// south of side 0's squad, and a tank at (10, 10), not spotted. Deployment over, the enemy squad spotted, the
// contact rows filled.
struct TeamWorld {
    BattleFixture f;
    TeamWorld() {
        battletest::BuildFirefightMap(f.map);
        f.AddTeam(0, battletest::kTRifleSquad);
        f.AddTeam(0, battletest::kTHalftrack);
        f.AddTeam(0, battletest::kTTank);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.AddTeam(1, battletest::kTTank);
        f.Build();
        f.Place(0, 0, Tile(3, 5));
        f.Place(0, 1, Tile(6, 2));
        f.Place(0, 2, Tile(9, 2));
        f.Place(1, 0, Tile(3, 9));
        f.Place(1, 1, Tile(10, 10));  // not spotted
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
        f.Team(1, 0).spotted = 1;
        EXPECT_EQ(ResetContactGrid(), 1);
        RefreshContacts();
        f.hooks.log.clear();
    }
    void RefreshContacts() {
        for (int t = 0; t < TeamsInUse(0); ++t) UpdateContactRow(t, 0);
        for (int t = 0; t < TeamsInUse(1); ++t) UpdateContactRow(t, 1);
    }
    BattleTeam& Squad() { return f.Team(0, 0); }
    BattleTeam& Enemy() { return f.Team(1, 0); }
    void Move(BattleTeam& team, int tile, int element = 5) {
        RemoveTeamFromMap(team);
        PlaceTeamAt(&team, tile, element, false);
    }
    // Takes every weapon from the team's members (it can attack nothing).
    void Disarm(BattleTeam& team) {
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* s = MemberAt(team, k))
                for (int16_t& w : s->weapons) w = -1;
    }
    int Radio(const std::string& rest) const { return f.hooks.Count("radio " + rest); }
    // The team's order comes from a real command team: a player's move
    // driven along its route step (OrderEndProbe), which the AI's end of the
    // order (EndTeamCurrentOrder) finishes by the reason's code.
    std::vector<std::unique_ptr<ordertest::OrderEndProbe>> probes;
    ~TeamWorld() {
        while (!probes.empty()) probes.pop_back();
    }
    ordertest::OrderEndProbe& Bind(BattleTeam& t) {
        probes.push_back(std::make_unique<ordertest::OrderEndProbe>(t));
        return *probes.back();
    }
    // The ends of the bound team's order by their reason, read from the chain it left.
    int Ends(const BattleTeam& t, int reason) {
        for (auto& p : probes) {
            if (p->Team()->battleTeam != &t) continue;
            p->Collect();
            return p->Count(EndOf(reason));
        }
        ADD_FAILURE() << "no order bound to team " << t.side << "/" << t.id;
        return -1;
    }
    int AllEnds() {
        int n = 0;
        for (auto& p : probes) {
            p->Collect();
            n += p->Total();
        }
        return n;
    }
    // What each end reason leaves of the move and its step (EndReasonCode,
    // then the step's finishing table): reasons 4 (code 13) and 9 (code 18)
    // finish the step and keep the move; the others cancel the move with
    // their code.
    static std::string EndOf(int reason) {
        switch (reason) {
            case 2: return "cancelled 4";
            case 3: return "cancelled 2";
            case 5: return "cancelled 15";
            case 15: return "cancelled 27";
            case 16: return "cancelled 28";
            default: return "step done";
        }
    }
};

TEST(TeamAITest, InstalledTheUnitSliceRunsTheTeamAI) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    IssueTeamOrder(t, 13, Tile(3, 1), 5, nullptr, false, false);
    InstallBattleAI();
    // Without a command order the issued move gives way to the default
    // stand: 4, as the placed team's ordered command is 4.
    ASSERT_EQ(t.orderedCommand.kind, 4);
    SimOrders().RunTeamAI(t);
    EXPECT_EQ(t.currentOrder.kind, 4);
    EXPECT_EQ(t.orderedCommand.kind, 4);
    // The units' AI order for a team: the route goes with a stand order.
    t.waypointCount = 3;
    AIServices().SetTeamAIOrder(t, 15, Tile(3, 2), 5);
    EXPECT_EQ(t.aiOrder.kind, 15);
    EXPECT_EQ(t.waypointCount, 3);
    AIServices().SetTeamAIOrder(t, 11, Tile(3, 2), 5);
    EXPECT_EQ(t.waypointCount, 0);
    UninstallBattleAI();
    InstallSimOrderHooks(nullptr);
    w.f.hooks.Install();
}

TEST(TeamAITest, AIOrderFormsAndDistanceBands) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    t.waypointCount = 4;
    t.destTile = 7;
    const uint32_t serial = t.aiOrder.serial;
    // A fire order leaves the destination; the route is emptied (no keep).
    SetTeamAIOrder(t, 14, Tile(5, 5), 3, false);
    EXPECT_EQ(t.aiOrder.serial, serial + 1);
    EXPECT_EQ(t.aiOrder.kind, 14);
    EXPECT_EQ(t.aiOrder.targetTeam, -1);
    EXPECT_EQ(t.destTile, 7);
    EXPECT_EQ(t.waypointCount, 0);
    // A stand order with the route kept; a move order never empties it.
    t.waypointCount = 4;
    SetTeamAIOrder(t, 11, Tile(4, 5), 6, true);
    EXPECT_EQ(t.destTile, Tile(4, 5));
    EXPECT_EQ(t.destElement, 6);
    EXPECT_EQ(t.waypointCount, 4);
    SetTeamAIOrder(t, 13, Tile(4, 6), 5, false);
    EXPECT_EQ(t.waypointCount, 4);
    SetTeamAIOrder(t, 11, Tile(4, 6), 5, false);
    EXPECT_EQ(t.waypointCount, 0);

    const int bands[][2] = {{0, 0}, {20, 0}, {21, 1}, {40, 1}, {41, 2}, {80, 2}, {81, 3},
                            {160, 3}, {161, 4}, {320, 4}, {321, 5}, {5000, 5}};
    for (const auto& b : bands) EXPECT_EQ(DistanceBand(b[0]), b[1]) << b[0];
}

TEST(TeamAITest, HoldsNerveDrawsThenAnswersFalseAtCellThreat20OrLess) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    t.commandInForce = 0;
    t.teamMorale = 300;
    t.averageExperience = 300;
    ControlCell* cell = ControlCellOfTile(t.tile);
    ASSERT_NE(cell, nullptr);

    // A fixed-morale side holds without a draw.
    BattleScenarioSideFlags().moraleFixed[0] = true;
    EXPECT_EQ(DrawsOf([&] { EXPECT_TRUE(HoldsNerve(nullptr, t)); }), 0u);
    BattleScenarioSideFlags().moraleFixed[0] = false;

    // Threat 20: the roll is drawn (two draws), and even the lowest roll gives false.
    cell->threat[0] = 20;
    SeedWhere([] { return COM_RollDice() == 1; });
    EXPECT_EQ(DrawsOf([&] { EXPECT_FALSE(HoldsNerve(nullptr, t)); }), 2u);

    // Threat 21: D = (0 + 300 + 300 - 42) / 3 = 186; a roll of 186 holds, 187 does not.
    cell->threat[0] = 21;
    SeedWhere([] { return COM_RollDice() == 186; });
    EXPECT_TRUE(HoldsNerve(nullptr, t));
    SeedWhere([] { return COM_RollDice() == 187; });
    EXPECT_FALSE(HoldsNerve(nullptr, t));
}

TEST(TeamAITest, ObeyNeverReacts) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    t.originTeam = 9;  // keeps its issued order without a command order
    IssueTeamOrder(t, 13, Tile(3, 1), 5, nullptr, false, false);
    // Threatened, fired upon, already reacting, exhausted under a fast move: nothing counts.
    t.threatenedDirections = 0x10;
    t.contactState = 1;
    SetTeamSuppressionLevel(&t, 3);
    w.f.state.obey[0] = 1;
    w.Bind(t);
    const uint64_t draws = DrawsOf([&] { RunTeamAI(nullptr, t); });
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(TeamSuppressionLevel(t), 0);
    EXPECT_EQ(w.AllEnds(), 0);
    EXPECT_EQ(w.f.hooks.Count("radio "), 0);
    EXPECT_EQ(t.aiOrder.kind, 13);
    EXPECT_EQ(t.orderedCommand.kind, 13);
    EXPECT_EQ(t.orderedCommand.tile, Tile(3, 1));
    // Step 6 still runs: alerted by the threat mask, the contact noted.
    EXPECT_EQ(t.alert, 1);
    EXPECT_EQ(t.contactState, 2);
}

TEST(TeamAITest, AnExhaustedTeamUnderAFastMoveHaltsOnceWith28007) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    t.originTeam = 9;
    IssueTeamOrder(t, 15, Tile(3, 1), 5, nullptr, false, false);
    w.Enemy().spotted = 0;  // no enemy in reach
    w.RefreshContacts();
    t.alert = 1;
    t.flags |= kTeamReplan;
    w.Bind(t);
    // 340 is not yet exhausted.
    t.averageFatigue = 340;
    RunTeamAI(nullptr, t);
    EXPECT_EQ(t.aiOrder.kind, 15);
    EXPECT_EQ(w.Ends(t, 4), 0);

    t.averageFatigue = 341;
    t.flags |= kTeamReplan;
    const uint32_t serial = t.aiOrder.serial;
    EXPECT_TRUE(RunTeamAI(nullptr, t));
    EXPECT_EQ(w.Radio("0/0 channel 4 cue 26 #28007"), 1);
    EXPECT_EQ(w.Ends(t, 4), 1);
    EXPECT_EQ(t.aiOrder.kind, 1);
    EXPECT_EQ(t.aiOrder.tile, Tile(3, 5));
    EXPECT_EQ(t.aiOrder.serial, serial + 2);  // the reaction's and the run's
    EXPECT_EQ(TeamSuppressionLevel(t), 1);
    EXPECT_EQ(t.orderedCommand.kind, 1);
    EXPECT_EQ(t.orderedCommand.tile, Tile(3, 5));
    // The end stopped the team: its issued order is no longer the fast move.
    EXPECT_NE(t.currentOrder.kind, 15);
    // Under the fast move again, the halt's AI order still standing, and
    // still exhausted: the order ends again, but the message is not repeated.
    t.currentOrder.kind = 15;
    t.flags |= kTeamReplan;
    RunTeamAI(nullptr, t);
    EXPECT_EQ(w.Ends(t, 4), 2);
    EXPECT_EQ(w.Radio("0/0 channel 4 cue 26 #28007"), 1);
}

TEST(TeamAITest, AFootTeamFiredUponInTheOpenWithdrawsInABuildingItStays) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    w.Disarm(t);  // it cannot attack the enemy squad, which can attack it
    t.alert = 1;
    t.contactState = 1;
    ASSERT_EQ(GetTileBuildingCode(t.tile, t.element), 0);
    w.Bind(t);
    EXPECT_TRUE(ReactToEnemies(nullptr, t));
    EXPECT_EQ(w.Ends(t, 5), 1);
    EXPECT_EQ(TeamSuppressionLevel(t), 5);
    EXPECT_EQ(t.aiOrder.kind, 3);
    EXPECT_EQ(t.aiOrder.element, 5);
    EXPECT_NE(t.aiOrder.tile, Tile(3, 5));
    EXPECT_EQ(t.aiOrder.tile, Tile(0, 0));  // away from the enemy, toward side 0's edge
    EXPECT_EQ(t.destTile, Tile(0, 0));
    EXPECT_EQ(t.contactState, 2);
    // The enemy is a foot team: no armour warning.
    EXPECT_EQ(w.Radio("0/0 channel 0 cue 45"), 0);

    // In a house (x 8..10, y 6..8 of the elements) it stays.
    TeamWorld b;
    BattleTeam& h = b.Squad();
    b.Move(h, battletest::TileAt(9, 6), battletest::ElementAt(9, 6));
    b.Move(b.Enemy(), Tile(2, 5));
    b.Enemy().spotted = 1;  // placing clears it
    b.RefreshContacts();
    ASSERT_EQ(GetContactRow(0, h.id)->nearestSpotted, b.Enemy().id);
    b.f.hooks.log.clear();
    ASSERT_NE(GetTileBuildingCode(h.tile, h.element), 0);
    b.Disarm(h);
    h.alert = 1;
    h.contactState = 1;
    const uint32_t serial = h.aiOrder.serial;
    b.Bind(h);
    EXPECT_FALSE(ReactToEnemies(nullptr, h));
    EXPECT_EQ(h.aiOrder.serial, serial);
    EXPECT_EQ(b.AllEnds(), 0);
    EXPECT_EQ(TeamSuppressionLevel(h), 0);
    // The same team beside the house, in the open, withdraws.
    b.Move(h, Tile(1, 1));
    ASSERT_EQ(GetTileBuildingCode(h.tile, h.element), 0);
    EXPECT_TRUE(ReactToEnemies(nullptr, h));
    EXPECT_EQ(h.aiOrder.kind, 3);
}

TEST(TeamAITest, AnAgreedTeamDoesNotRunAgainAndAStrayIssuedOrderBecomesTheDefault) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    t.originTeam = 9;
    IssueTeamOrder(t, 13, Tile(3, 1), 5, nullptr, false, false);
    const int before = t.orderedCommand.kind;
    EXPECT_TRUE(RunTeamAI(nullptr, t));
    // Issued, AI and ordered serials agree: the unit slice has no cause to run the team AI again.
    EXPECT_EQ(t.aiOrder.serial, t.currentOrder.serial);
    EXPECT_EQ(t.orderedCommand.serial, t.aiOrder.serial);
    EXPECT_EQ(t.orderedCommand.kind, 13);
    EXPECT_EQ(t.orderedCommandCopy.kind, before);
    const uint32_t serial = t.aiOrder.serial;
    EXPECT_FALSE(RunTeamAI(nullptr, t));
    EXPECT_EQ(t.aiOrder.serial, serial);
    EXPECT_EQ(t.orderedCommandCopy.kind, 13);

    // Without a command order and an origin team, the issued order gives way to
    // the default at the team's tile: 11, or 4 after ordered command 4 or 10.
    t.originTeam = -1;
    IssueTeamOrder(t, 13, Tile(3, 1), 5, nullptr, false, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(t.currentOrder.kind, 11);
    EXPECT_EQ(t.currentOrder.tile, Tile(3, 5));
    EXPECT_EQ(t.orderedCommand.kind, 11);
    t.orderedCommand.kind = 10;
    IssueTeamOrder(t, 13, Tile(3, 1), 5, nullptr, false, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(t.currentOrder.kind, 4);
    EXPECT_EQ(t.aiOrder.kind, 4);
}

TEST(TeamAITest, EngagingAVanishedTargetWalksToTheTileThenFires) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    BattleTeam& e = w.Enemy();
    t.originTeam = 9;
    t.alert = 0;
    IssueTeamOrder(t, 16, -1, 5, &e, false, false);
    const int tile = e.tile;
    ASSERT_EQ(t.currentOrder.tile, tile);
    e.status = kTeamEliminated;  // dropped out of play
    RunTeamAI(nullptr, t);
    EXPECT_EQ(t.aiOrder.kind, 16);
    // 32 away, beyond the reach 5: the team closes in on the open tile (cover below 150).
    EXPECT_EQ(t.orderedCommand.kind, 15);
    EXPECT_EQ(t.orderedCommand.tile, tile);
    EXPECT_EQ(t.orderedCommand.element, 5);
    EXPECT_EQ(t.orderedCommand.targetTeam, -1);
    EXPECT_EQ(t.destTile, tile);
    // Arrived within 5: it fires at the tile.
    w.Move(t, tile);
    IssueTeamOrder(t, 16, -1, 5, &e, false, false);  // placing stood the team; the order again
    EXPECT_TRUE(RunTeamAI(nullptr, t));
    EXPECT_EQ(t.orderedCommand.kind, 14);
    EXPECT_EQ(t.orderedCommand.tile, tile);
    EXPECT_EQ(t.orderedCommand.targetTeam, -1);
}

TEST(TeamAITest, AFireOrderAtAVanishedTargetHalts) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    BattleTeam& e = w.Enemy();
    t.originTeam = 9;
    IssueTeamOrder(t, 14, -1, 5, &e, false, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(t.orderedCommand.kind, 14);
    EXPECT_EQ(t.orderedCommand.targetTeam, e.id);

    // The side no longer sees the target: halt at the destination, re-plan,
    // and the bound fire order ends (the command layer unbinds it).
    CommandOrder fire;
    fire.type = 6;
    t.boundOrder = &fire;
    t.originTeam = -1;
    e.spotted = 0;
    t.flags &= ~kTeamReplan;
    IssueTeamOrder(t, 14, -1, 5, &e, false, false);
    EXPECT_TRUE(RunTeamAI(nullptr, t));
    EXPECT_EQ(t.boundOrder, nullptr);
    EXPECT_EQ(t.orderedCommand.kind, 11);
    EXPECT_EQ(t.orderedCommand.tile, Tile(3, 5));
    EXPECT_EQ(t.orderedCommand.targetTeam, -1);
    EXPECT_NE(t.flags & kTeamReplan, 0u);
    const ContactGridEntry* entry = GetContactEntry(0, t.id, e.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->spotted, 0);

    // A target out of play: the same halt, without the re-plan.
    TeamWorld v;
    BattleTeam& u = v.Squad();
    u.originTeam = 9;
    IssueTeamOrder(u, 14, -1, 5, &v.Enemy(), false, false);
    v.Enemy().status = kTeamEliminated;
    u.flags &= ~kTeamReplan;
    RunTeamAI(nullptr, u);
    EXPECT_EQ(u.orderedCommand.kind, 11);
    EXPECT_EQ(u.flags & kTeamReplan, 0u);
}

TEST(TeamAITest, RidingEndsWithReason15ForAMovingCarrierAnd16WithoutRoom) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    BattleTeam& carrier = w.f.Team(0, 1);  // the half-track
    BattleTeam& tank = w.f.Team(0, 2);
    CommandTeam carrierCommand;
    carrierCommand.battleTeam = &carrier;
    IssueTeamOrder(t, 19, carrier.tile, carrier.element, nullptr, false, false);
    // The route step bound to the team names the carrier.
    ordertest::OrderEndProbe& order = w.Bind(t);
    order.SetTarget(&carrierCommand);
    TeamVehicle(carrier)->speed = 6;
    EXPECT_FALSE(RunTeamAI(nullptr, t));
    EXPECT_EQ(w.Ends(t, 15), 1);

    // Standing: the team walks to it at the bound order's pace (13 without a pace).
    TeamVehicle(carrier)->speed = 0;
    IssueTeamOrder(t, 19, carrier.tile, carrier.element, nullptr, false, false);
    EXPECT_TRUE(RunTeamAI(nullptr, t));
    EXPECT_EQ(t.orderedCommand.kind, 13);
    EXPECT_EQ(t.orderedCommand.tile, carrier.tile);
    EXPECT_EQ(t.currentOrder.serial, t.orderedCommand.serial);

    // A tank has no room for riders; no carrier at all is reason 15 again.
    carrierCommand.battleTeam = &tank;
    IssueTeamOrder(t, 19, tank.tile, tank.element, nullptr, false, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(w.Ends(t, 16), 1);
    order.SetTarget(nullptr);
    IssueTeamOrder(t, 19, tank.tile, tank.element, nullptr, false, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(w.Ends(t, 15), 2);
}

TEST(TeamAITest, AForcedFireOrderWithoutFirepowerAtThatRangeRepeats28005) {
    BattleFixture f(60, 12);
    f.AddTeam(0, battletest::kTRifleSquad);
    f.AddTeam(1, battletest::kTRifleSquad);
    f.Build();
    f.Place(0, 0, 5 * 60 + 2);
    f.Place(1, 0, 5 * 60 + 58);
    f.units.battle.setupPhase = false;
    f.units.battle.battlePhase = true;
    EXPECT_EQ(ResetContactGrid(), 1);
    BattleTeam& t = f.Team(0, 0);
    t.originTeam = 9;
    const int target = 5 * 60 + 56;  // 54 tiles east (432), open ground beyond the rifles' reach
    IssueTeamOrder(t, 14, target, 5, nullptr, true, false);
    f.hooks.log.clear();
    ordertest::OrderEndProbe order(t);
    for (int run = 1; run <= 3; ++run) {
        t.flags &= ~kTeamReplan;
        RunTeamAI(nullptr, t);
        EXPECT_EQ(t.orderedCommand.kind, 14);
        EXPECT_EQ(f.hooks.Count("radio 0/0 channel 4 cue 25 #28005"), run);
    }
    order.Collect();
    EXPECT_EQ(order.Total(), 0);
    // Not forced: no refusal.
    IssueTeamOrder(t, 14, target, 5, nullptr, false, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(f.hooks.Count("radio 0/0 channel 4 cue 25 #28005"), 3);
    // A team that cannot fire at all: 28004 (priority 4, cue 24), the order ends with reason 9.
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(t, k))
            for (int16_t& wpn : s->weapons) wpn = -1;
    IssueTeamOrder(t, 14, target, 5, nullptr, true, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(f.hooks.Count("radio 0/0 channel 4 cue 24 #28004"), 1);
    order.Collect();
    EXPECT_EQ(order.Count(TeamWorld::EndOf(9)), 1);
    EXPECT_EQ(order.Total(), 1);
    EXPECT_EQ(f.hooks.Count("radio 0/0 channel 4 cue 25 #28005"), 3);
}

TEST(TeamAITest, ReactionMessagesCarryTheirPrioritiesAndCues) {
    // A threatened foot team, not alerted, moving (ordered command 13): it
    // fails its nerve (threat 0 gives false after the roll) and looks for a
    // safer tile: 28761, priority 2, cue 4.
    {
        TeamWorld w;
        BattleTeam& t = w.Squad();
        t.originTeam = 9;
        IssueTeamOrder(t, 13, Tile(9, 5), 5, nullptr, false, false);
        RunTeamAI(nullptr, t);
        ASSERT_EQ(t.orderedCommand.kind, 13);
        t.alert = 0;
        t.threatenedDirections = 0x10;  // from the south
        w.Bind(t);
        EXPECT_TRUE(ReactToEnemies(nullptr, t));
        EXPECT_EQ(w.Radio("0/0 channel 2 cue 4 #28761"), 1);
        EXPECT_EQ(w.Ends(t, 2), 1);
        EXPECT_EQ(t.alert, 1);
    }
    // An alerted team under issued order 16 that has not reacted: the AI
    // order's kind becomes 14 without a new serial; 28763, priority 2, cue 29.
    {
        TeamWorld w;
        BattleTeam& t = w.Squad();
        t.originTeam = 9;
        IssueTeamOrder(t, 16, Tile(3, 1), 5, nullptr, false, false);
        t.aiOrder = t.currentOrder;
        t.alert = 1;
        w.Enemy().spotted = 0;  // no enemy in reach
        w.RefreshContacts();
        const uint32_t serial = t.aiOrder.serial;
        w.Bind(t);
        EXPECT_TRUE(ReactToEnemies(nullptr, t));
        EXPECT_EQ(t.aiOrder.kind, 14);
        EXPECT_EQ(t.aiOrder.serial, serial);
        EXPECT_EQ(TeamSuppressionLevel(t), 1);
        EXPECT_EQ(w.Radio("0/0 channel 2 cue 29 #28763"), 1);
        EXPECT_EQ(w.Ends(t, 2), 1);
    }
    // A team fired upon (state 1) whose nearest engaged enemy sees it, with
    // firepower in the contact distance's band at least that distance:
    // 28838, priority 2, cue 7, even when the team does not react (W does
    // not count under ordered command 11).
    {
        TeamWorld w;
        BattleTeam& t = w.Squad();
        const ContactRowHead* row = GetContactRow(0, t.id);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->nearestSpotted, w.Enemy().id);
        w.Enemy().firepowerBySoldiers[DistanceBand(GetContactEntry(0, t.id, w.Enemy().id)->distance)] = 500;
        // The enemy sees the squad.
        w.f.Team(0, 0).spotted = 1;
        w.RefreshContacts();
        t.alert = 0;
        t.contactState = 1;
        t.orderedCommand.kind = 11;
        w.Bind(t);
        EXPECT_FALSE(ReactToEnemies(nullptr, t));
        EXPECT_EQ(w.Radio("0/0 channel 2 cue 7 #28838"), 1);
        EXPECT_EQ(w.AllEnds(), 0);
        // Under ordered command 12 (W = 0 counts) it reacts and ends its order with reason 2.
        t.contactState = 1;
        t.orderedCommand.kind = 12;
        EXPECT_TRUE(ReactToEnemies(nullptr, t));
        EXPECT_EQ(w.Radio("0/0 channel 2 cue 7 #28838"), 2);
        EXPECT_EQ(w.Ends(t, 2), 1);
    }
}

TEST(TeamAITest, OrderedCommandHaltOrCloseAndTheMembersProgress) {
    TeamWorld w;
    BattleTeam& t = w.Squad();  // tile (3, 5), element 5
    t.aiOrder.serial = 40;
    t.aiOrder.flag = 1;
    // A new command takes the AI order's serial and flag; the same one only the serial.
    EXPECT_TRUE(SetOrderedCommand(t, 13, nullptr, Tile(3, 1), 6));
    EXPECT_EQ(t.orderedCommand.serial, 40u);
    EXPECT_EQ(t.orderedCommand.flag, 1);
    EXPECT_EQ(t.destTile, Tile(3, 1));
    EXPECT_EQ(t.destElement, 6);
    t.aiOrder.serial = 41;
    EXPECT_FALSE(SetOrderedCommand(t, 13, nullptr, Tile(3, 1), 6));
    EXPECT_EQ(t.orderedCommand.serial, 41u);
    // A fire command leaves the destination and the flag byte.
    t.aiOrder.flag = 0;
    EXPECT_TRUE(SetOrderedCommand(t, 14, &w.Enemy(), Tile(3, 9), 5));
    EXPECT_EQ(t.destTile, Tile(3, 1));
    EXPECT_EQ(t.orderedCommand.flag, 1);
    EXPECT_EQ(t.orderedCommand.targetTeam, w.Enemy().id);
    EXPECT_EQ(t.orderedCommand.targetSide, 1);

    // HaltOrClose by the distance D to the AI order's tile: 8 stands, 16
    // closes; 12 closes only with the AI flag.
    const struct { int tile, element, flag, kind; } halts[] = {
        {Tile(4, 5), 5, 1, 11}, {Tile(5, 5), 5, 0, 13}, {Tile(4, 5), 7, 0, 11}, {Tile(4, 5), 7, 1, 13}};
    for (const auto& h : halts) {
        t.aiOrder.tile = static_cast<int16_t>(h.tile);
        t.aiOrder.element = static_cast<uint8_t>(h.element);
        t.aiOrder.flag = static_cast<uint8_t>(h.flag);
        HaltOrClose(t);
        EXPECT_EQ(t.orderedCommand.kind, h.kind) << h.tile << "." << h.element << " flag " << h.flag;
        EXPECT_EQ(t.orderedCommand.tile, h.tile);
    }

    // Progress: between move kinds it is kept unless forced; into a move
    // from another kind never. Not kept: min(team index + 1, count), last
    // positions cleared.
    auto member = [&]() -> BattleSoldier& { return w.f.Member(0, 0, 1); };
    auto prime = [&](int ordered) {
        t.orderedCommand.kind = ordered;
        t.orderedCommand.tile = Tile(3, 2);
        t.waypointCount = 5;
        t.waypointIndex = 2;
        member().waypointIndex = 4;
        member().lastTile = 7;
        t.aiOrder.tile = Tile(3, 1);
        t.aiOrder.element = 5;
    };
    prime(13);
    t.forcedOrder = 0;
    EXPECT_TRUE(ExecuteMoveOrder(t, 15));
    EXPECT_EQ(member().waypointIndex, 4);
    EXPECT_EQ(member().lastTile, 7);
    prime(13);
    t.forcedOrder = 1;
    EXPECT_TRUE(ExecuteMoveOrder(t, 15));
    EXPECT_EQ(member().waypointIndex, 3);
    EXPECT_EQ(member().lastTile, -1);
    prime(11);
    t.forcedOrder = 0;
    EXPECT_TRUE(ExecuteMoveOrder(t, 13));
    EXPECT_EQ(member().waypointIndex, 3);
    prime(11);
    EXPECT_TRUE(ExecuteMoveOrder(t, 3));  // a withdrawal keeps it unless forced
    EXPECT_EQ(member().waypointIndex, 4);
    // Within 5 of the tile: a sneak becomes ordered command 4 there.
    t.aiOrder.tile = t.tile;
    t.aiOrder.element = t.element;
    ExecuteMoveOrder(t, 10);
    EXPECT_EQ(t.orderedCommand.kind, 4);

    // Engaging a tank (it acts as its vehicle alone) fires from within 21;
    // a foot target only from within 5.
    BattleTeam& tank = w.f.Team(1, 1);
    w.Move(tank, Tile(3, 7));  // 16 away
    EngageTeam(t, &tank, tank.tile);
    EXPECT_EQ(t.orderedCommand.kind, 14);
    EngageTeam(t, nullptr, tank.tile);
    EXPECT_EQ(t.orderedCommand.kind, 15);
}

TEST(TeamAITest, AReactingTeamStandsUnlessItsRouteWithdrawsSafely) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    t.originTeam = 9;
    IssueTeamOrder(t, 13, Tile(3, 1), 5, nullptr, false, false);
    RunTeamAI(nullptr, t);
    SetTeamSuppressionLevel(&t, 3);
    // The ordered command's tile is the issued one but no longer the AI
    // order's; no route: not withdrawing. Reason 5, then stand (11) where it is.
    t.aiOrder.tile = Tile(4, 4);
    t.waypointCount = 0;
    const uint32_t serial = t.aiOrder.serial;
    w.Bind(t);
    EXPECT_TRUE(ReactToEnemies(nullptr, t));
    EXPECT_EQ(w.Ends(t, 5), 1);
    EXPECT_EQ(t.aiOrder.kind, 11);
    EXPECT_EQ(t.aiOrder.tile, Tile(3, 5));
    EXPECT_EQ(t.aiOrder.serial, serial + 1);
    // Sneaking (ordered command 10): the fall-back kind is 4; a withdrawal (AI order 3) is kept.
    t.orderedCommand.kind = 10;
    t.aiOrder.kind = 3;
    t.aiOrder.tile = Tile(4, 4);
    EXPECT_TRUE(ReactToEnemies(nullptr, t));
    EXPECT_EQ(t.aiOrder.kind, 3);
    t.aiOrder.kind = 13;
    EXPECT_TRUE(ReactToEnemies(nullptr, t));
    EXPECT_EQ(t.aiOrder.kind, 4);
    EXPECT_EQ(t.orderedCommand.kind, 10);
}

// The route crosses a threat when a waypoint from the current index on, the
// route's last point (index count) included, lies in a direction of the
// team's second mask other than its side's home direction.
TEST(TeamAITest, TheRouteCrossesAThreatAtItsLastPoint) {
    TeamWorld w;
    BattleTeam& t = w.Squad();  // at (3, 5)
    t.waypointIndex = 0;
    t.waypoints[0] = {t.tile, t.element, 0};
    t.waypoints[1] = {static_cast<int16_t>(Tile(3, 3)), 5, 0};  // north
    t.waypoints[2] = {static_cast<int16_t>(Tile(7, 5)), 5, 0};  // east
    const int east = DirectionBetween(t.tile, 5, Tile(7, 5), 5);
    ASSERT_NE(east, SideEntryDirection(0));
    t.spottedDirections = static_cast<uint8_t>(1 << east);
    t.waypointCount = 2;
    EXPECT_TRUE(RouteCrossesThreat(t));
    t.waypointCount = 1;  // the east point is no longer on the route
    EXPECT_FALSE(RouteCrossesThreat(t));
}

TEST(TeamAITest, AFreshHitOnASneakingTankStopsItOnce) {
    TeamWorld w;
    BattleTeam& tank = w.f.Team(0, 2);
    tank.originTeam = 9;
    IssueTeamOrder(tank, 10, Tile(9, 8), 5, nullptr, false, false);
    RunTeamAI(nullptr, tank);
    ASSERT_EQ(tank.orderedCommand.kind, 10);
    tank.spottedDirections = 0x10;  // the enemy south, where it heads
    tank.threatened = 1;
    tank.alertKept = 0;
    w.Bind(tank);
    EXPECT_TRUE(ReactToEnemies(nullptr, tank));
    EXPECT_EQ(tank.alertKept, 1);
    EXPECT_EQ(w.Ends(tank, 2), 1);
    EXPECT_EQ(tank.aiOrder.kind, 11);
    EXPECT_EQ(tank.aiOrder.tile, Tile(9, 2));
    EXPECT_EQ(TeamSuppressionLevel(tank), 1);
    // The hit is noted: no second stop for it.
    tank.orderedCommand.kind = 10;
    ReactToEnemies(nullptr, tank);
    EXPECT_EQ(w.Ends(tank, 2), 1);
}

TEST(TeamAITest, MovingAndCalmTeamsStopWith28764) {
    // An alerted team moving toward a threatened direction with good
    // protection that way, surprised, calm (reaction state 0), failing its
    // nerve: it stops; 28764, priority 2, cue 40.
    {
        TeamWorld w;
        BattleTeam& t = w.Squad();
        w.Enemy().spotted = 0;
        w.RefreshContacts();
        t.originTeam = 9;
        IssueTeamOrder(t, 13, Tile(3, 9), 5, nullptr, false, false);
        t.aiOrder = t.currentOrder;
        t.alert = 1;
        t.threatenedDirections = 0x10;
        t.protectionA[4] = 300;
        t.flags |= 0x04;
        w.Bind(t);
        EXPECT_TRUE(ReactToEnemies(nullptr, t));
        EXPECT_EQ(w.Radio("0/0 channel 2 cue 40 #28764"), 1);
        EXPECT_EQ(w.Ends(t, 2), 1);
        EXPECT_EQ(t.aiOrder.kind, 11);
        EXPECT_EQ(TeamSuppressionLevel(t), 1);
    }
    // A calm foot team with an engaged enemy within 30 that has firepower
    // at band 1, urgent (ordered command 12), able to fire: it halts facing
    // the enemy; reason 3, 28764, priority 2, cue 29.
    {
        TeamWorld w;
        BattleTeam& t = w.Squad();
        w.Move(w.Enemy(), Tile(3, 7));
        w.Enemy().spotted = 1;  // placing clears it
        w.RefreshContacts();
        const ContactGridEntry* toEnemy = GetContactEntry(0, t.id, w.Enemy().id);
        ASSERT_NE(toEnemy, nullptr);
        ASSERT_LE(toEnemy->distance, 30);
        w.Enemy().firepowerBySoldiers[1] = 40;
        t.alert = 0;
        t.contactState = 2;
        t.orderedCommand.kind = 12;
        t.facing = 0;
        w.f.hooks.log.clear();
        w.Bind(t);
        EXPECT_TRUE(ReactToEnemies(nullptr, t));
        EXPECT_EQ(w.Radio("0/0 channel 2 cue 29 #28764"), 1);
        EXPECT_EQ(w.Ends(t, 3), 1);
        EXPECT_EQ(t.aiOrder.kind, 11);
        EXPECT_EQ(t.facing, 4);  // toward the enemy in the south
        EXPECT_EQ(t.alert, 1);
        EXPECT_EQ(TeamSuppressionLevel(t), 1);
    }
}

TEST(TeamAITest, AFootTeamFallingBackFromNearArmourSends28762) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    BattleTeam& tank = w.f.Team(1, 1);
    w.Enemy().spotted = 0;
    w.Move(tank, Tile(3, 7));  // 16 away
    tank.spotted = 1;
    w.RefreshContacts();
    w.f.hooks.log.clear();
    w.Disarm(t);
    t.alert = 1;
    t.contactState = 2;
    EXPECT_TRUE(ReactToEnemies(nullptr, t));
    EXPECT_EQ(t.aiOrder.kind, 3);
    EXPECT_EQ(TeamSuppressionLevel(t), 5);
    EXPECT_EQ(w.Radio("0/0 channel 0 cue 45 #28762"), 1);
}

TEST(TeamAITest, AFootTeamInABuildingClimbsTowardATargetItCannotSee) {
    TeamWorld w;
    BattleTeam& t = w.Squad();
    w.Move(t, Tile(2, 1));  // the west house (building code 512)
    ASSERT_NE(GetTileBuildingCode(t.tile, t.element), 0);
    // East of it, a building tile that continues back west (bit 6), 40 high.
    MapTileAt(Tile(3, 1)).buildingCode = 1 << 6;
    MapTileAt(Tile(3, 1)).highestFloor = 40;
    // Its centre a house element with a protection value (a building tile
    // only reports its directions on such an element).
    BattleMap& map = CurrentBattleMap();
    MapElementType wall = map.elements[static_cast<size_t>(MapTileAt(Tile(2, 1)).elementId[9])];
    wall.lastProtection = 100;
    map.elements.push_back(wall);
    MapTileAt(Tile(3, 1)).elementId[5] = static_cast<int16_t>(map.elements.size() - 1);
    // Beyond the wall (element column 24), out of sight.
    const int target = Tile(8, 1);
    t.originTeam = 9;
    IssueTeamOrder(t, 14, target, 5, nullptr, false, false);
    ASSERT_FALSE(TeamLineOfSight(t, nullptr, nullptr, false, false, target, 5, nullptr));
    t.orderedCommand.flag = 1;
    EXPECT_TRUE(RunTeamAI(nullptr, t));
    EXPECT_EQ(t.orderedCommand.kind, 14);
    EXPECT_EQ(t.orderedCommand.tile, target);
    EXPECT_EQ(t.destTile, Tile(3, 1));
    EXPECT_EQ(t.destElement, 5);
    EXPECT_EQ(t.orderedCommand.flag, 0);
    // A neighbour that continues only eastward is not part of the house: halt.
    MapTileAt(Tile(3, 1)).buildingCode = 1 << 2;
    w.Move(t, Tile(2, 1));
    IssueTeamOrder(t, 14, target, 5, nullptr, false, false);
    RunTeamAI(nullptr, t);
    EXPECT_EQ(t.orderedCommand.kind, 11);
    EXPECT_EQ(t.destTile, Tile(2, 1));
}

}  // namespace
