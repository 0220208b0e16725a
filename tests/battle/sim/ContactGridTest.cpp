// The contact grid against a scripted sight trace: the results without an
// enemy in play, night asymmetry and the day copy, the distance rule, the
// re-plan and new-contact rules, the threat pressure's decay, the fire
// threat's compounding, the armour balance, the units' view of the grid and
// the state hash.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/SimUnitServices.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "core/StateHasher.h"

using namespace battletest;

namespace {
constexpr int kWidth = 21;

int Tile(int column, int row) { return row * kWidth + column; }

// The scripted trace: a viewer in columns 0..9 is side 0's, 10 and beyond
// side 1's; each side's traces reach the target with its blocking value, or
// stop short when the value is negative.
int gBlocking[2] = {-1, -1};
std::vector<SightTraceRequest> gCalls;

void FakeTrace(const SightTraceRequest& q, SightTraceResult* r) {
    gCalls.push_back(q);
    const int viewer = (q.viewerTile % kWidth) < 10 ? 0 : 1;
    if (gBlocking[viewer] >= 0) {
        r->blocking = gBlocking[viewer];
        r->endTile = q.targetTile;
        r->endElement = q.targetElement;
    } else {
        r->blocking = 460;
        r->endTile = q.viewerTile;
        r->endElement = q.viewerElement;
        r->blockTile = q.viewerTile;
        r->blockElement = q.viewerElement;
    }
}

class CountingOrders : public SimOrderHooks {
public:
    std::vector<int> woken;
    void WakeAIOnContact(int side) override { woken.push_back(side); }
};

struct ContactBattle {
    BattleFixture f{kWidth, kWidth};
    BattleState state;
    BattleState* previous = nullptr;
    CountingOrders orders;

    ContactBattle() {
        previous = SetCurrentBattleState(&state);
        InstallSimOrderHooks(&orders);
        gCalls.clear();
        gBlocking[0] = gBlocking[1] = -1;
        SetSightTrace(FakeTrace);
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
    }
    ~ContactBattle() {
        SetSightTrace(nullptr);
        InstallSimOrderHooks(nullptr);
        SetCurrentBattleState(previous);
    }
    // Puts a team and all its members on the centre element of a tile.
    void Put(int side, int team, int column, int row) {
        BattleTeam& t = f.Team(side, team);
        t.tile = static_cast<int16_t>(Tile(column, row));
        t.element = 5;
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* s = MemberAt(t, k)) {
                s->tile = t.tile;
                s->element = 5;
            }
        if (BattleVehicle* v = TeamVehicle(t)) {
            v->tile = t.tile;
            v->element = 5;
        }
    }
    // Refreshes every row, side 0 first.
    void RefreshAll() {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < TeamSlotCount(side); ++i) UpdateContactRow(i, side);
    }
    ContactGridEntry& Entry(int side, int team, int enemy) {
        SideContacts& s = state.contact.sides[side];
        return s.entries[static_cast<size_t>(team * s.columns + enemy)];
    }
};

// One rifle squad a side, 12 tiles apart on row 10 (distance 96), each
// visible to the other side.
struct TwoSquads : ContactBattle {
    TwoSquads() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        Put(0, 0, 2, 10);
        Put(1, 0, 14, 10);
        f.Team(0, 0).spotted = 1;
        f.Team(1, 0).spotted = 1;
        EXPECT_EQ(ResetContactGrid(), 1);
    }
};
}  // namespace

TEST(ContactGridTest, ResetSizesRowsFromTheRecords) {
    TwoSquads b;
    for (int side = 0; side < 2; ++side) {
        const SideContacts& s = b.state.contact.sides[side];
        EXPECT_EQ(static_cast<int>(s.rows.size()), TeamSlotCount(side));
        EXPECT_EQ(s.columns, TeamSlotCount(1 - side));
        EXPECT_EQ(s.entries.size(), s.rows.size() * static_cast<size_t>(s.columns));
        EXPECT_EQ(s.rows[0].nearest, -1);
        EXPECT_EQ(s.rows[0].nearestSpotted, -1);
    }
    ClearContactGrid();
    EXPECT_TRUE(b.state.contact.sides[0].rows.empty());
    EXPECT_EQ(GetContactEntry(0, 0, 0), nullptr);

    ContactBattle empty;
    empty.f.Build();
    EXPECT_EQ(ResetContactGrid(), -1);
}

TEST(ContactGridTest, NoEnemyInPlayGivesTheOtherSidesLoss) {
    TwoSquads b;
    gBlocking[0] = 100;
    EXPECT_EQ(UpdateContactRow(0, 0), 1);
    EXPECT_EQ(UpdateContactRow(0, 1), 1);

    // Side 1's only team is out: side 0 reports 3. The entry's sight,
    // direction and distance are cleared; spotted and the value stay.
    ContactGridEntry& e = b.Entry(0, 0, 0);
    e.spotted = 1;
    e.sightValue = 77;
    b.f.Team(1, 0).status = kTeamEliminated;
    EXPECT_EQ(UpdateContactRow(0, 0), 3);
    EXPECT_EQ(e.distance, 0);
    EXPECT_EQ(e.inSight, 0);
    EXPECT_EQ(e.lineOfSight, 0);
    EXPECT_EQ(e.direction, 0);
    EXPECT_EQ(e.spotted, 1);
    EXPECT_EQ(e.sightValue, 77);
    EXPECT_EQ(GetContactRow(0, 0)->nearest, -1);
    // A team out of play stops at once with 1 and no nearest enemy.
    EXPECT_EQ(UpdateContactRow(0, 1), 1);
    EXPECT_EQ(GetContactRow(1, 0)->nearest, -1);

    b.f.Team(1, 0).status = kTeamInPlay;
    b.f.Team(0, 0).status = kTeamSurrendered;
    EXPECT_EQ(UpdateContactRow(0, 1), 2);

    EXPECT_EQ(UpdateContactRow(0, 2), 255);
    EXPECT_EQ(UpdateContactRow(TeamSlotCount(0), 0), 255);
}

TEST(ContactGridTest, SideOneCopiesByDayAndTracesItsOwnAtNight) {
    TwoSquads b;
    // Side 1 can see side 0; side 0 cannot see side 1.
    gBlocking[1] = 120;
    b.f.map.map.weatherCode = 0;
    UpdateContactRow(0, 0);
    const size_t side0Traces = gCalls.size();
    EXPECT_EQ(side0Traces, 1u);  // every member on one element: one request
    UpdateContactRow(0, 1);
    EXPECT_EQ(gCalls.size(), side0Traces);  // by day side 1 traces nothing
    EXPECT_EQ(b.Entry(1, 0, 0).lineOfSight, 0);
    EXPECT_EQ(b.Entry(1, 0, 0).inSight, 0);
    EXPECT_EQ(b.Entry(1, 0, 0).sightValue, 460);
    EXPECT_EQ(b.Entry(1, 0, 0).distance, 96);
    EXPECT_EQ(b.Entry(0, 0, 0).distance, 96);

    for (int weather : {6, 7}) {
        ResetContactGrid();
        b.f.map.map.weatherCode = weather;
        gCalls.clear();
        UpdateContactRow(0, 0);
        UpdateContactRow(0, 1);
        EXPECT_EQ(gCalls.size(), 2u);
        EXPECT_EQ(b.Entry(0, 0, 0).inSight, 0);
        EXPECT_EQ(b.Entry(1, 0, 0).lineOfSight, 1);
        EXPECT_EQ(b.Entry(1, 0, 0).inSight, 1);
        EXPECT_EQ(b.Entry(1, 0, 0).spotted, 1);
        EXPECT_EQ(b.Entry(1, 0, 0).sightValue, 120);
        EXPECT_EQ(b.Entry(1, 0, 0).direction, 6);
        EXPECT_EQ(b.f.Team(1, 0).spottedDirections, 0x40);
        EXPECT_EQ(b.f.Team(0, 0).spottedDirections, 0);
    }

    // By day side 1 takes side 0's clear sight even where its own trace
    // would fail.
    gBlocking[0] = 300;
    gBlocking[1] = -1;
    b.f.map.map.weatherCode = 4;
    ResetContactGrid();
    b.RefreshAll();
    EXPECT_EQ(b.Entry(1, 0, 0).inSight, 1);
    EXPECT_EQ(b.Entry(1, 0, 0).sightValue, 300);
    // 301 reaches the target but is not clear.
    gBlocking[0] = 301;
    b.RefreshAll();
    EXPECT_EQ(b.Entry(0, 0, 0).lineOfSight, 1);
    EXPECT_EQ(b.Entry(0, 0, 0).inSight, 0);
    EXPECT_EQ(b.Entry(1, 0, 0).inSight, 0);
}

TEST(ContactGridTest, DistanceRefinesByMembersOnlyAfterANearDistance) {
    TwoSquads b;
    // Positions 4 tiles apart (32), one member 2 tiles away (16).
    b.Put(1, 0, 6, 10);
    b.f.Member(1, 0, 1).tile = static_cast<int16_t>(Tile(4, 10));
    UpdateContactRow(0, 0);
    EXPECT_EQ(b.Entry(0, 0, 0).distance, 16);  // a new entry (0) takes the member pairs
    // Positions 6 tiles apart: the member pairs again, 48 or more.
    b.Put(1, 0, 8, 10);
    UpdateContactRow(0, 0);
    EXPECT_EQ(b.Entry(0, 0, 0).distance, 48);
    // Back to 4 tiles with the near member: the last distance was above 39,
    // so the positions alone decide this time, the members the next.
    b.Put(1, 0, 6, 10);
    b.f.Member(1, 0, 1).tile = static_cast<int16_t>(Tile(4, 10));
    UpdateContactRow(0, 0);
    EXPECT_EQ(b.Entry(0, 0, 0).distance, 32);
    UpdateContactRow(0, 0);
    EXPECT_EQ(b.Entry(0, 0, 0).distance, 16);
}

TEST(ContactGridTest, NewContactReplansOnceAndWakesTheAIAtTheFirstContact) {
    TwoSquads b;
    gBlocking[0] = 100;
    BattleTeam& team = b.f.Team(0, 0);
    UpdateContactRow(0, 0);
    EXPECT_NE(team.flags & kTeamReplan, 0u);
    EXPECT_EQ(team.contactState, 1);
    EXPECT_EQ(b.state.contact.sides[0].contactFlag, 1);
    EXPECT_EQ(b.orders.woken, std::vector<int>{0});
    const ContactRowHead* row = GetContactRow(0, 0);
    EXPECT_EQ(row->nearest, 0);
    EXPECT_EQ(row->nearestInSight, 0);
    EXPECT_EQ(row->nearestSpotted, 0);
    EXPECT_EQ(team.spottedDirections, 0x04);  // east
    EXPECT_EQ(team.inSightDirections, 0x04);

    // Seen again where it was: nothing new.
    team.flags &= ~kTeamReplan;
    team.contactState = 2;
    UpdateContactRow(0, 0);
    EXPECT_EQ(team.flags & kTeamReplan, 0u);
    EXPECT_EQ(team.contactState, 2);

    // It moved away: re-plan.
    b.Put(1, 0, 15, 10);
    UpdateContactRow(0, 0);
    EXPECT_NE(team.flags & kTeamReplan, 0u);
    team.flags &= ~kTeamReplan;
    // It came nearer: no re-plan.
    b.Put(1, 0, 13, 10);
    UpdateContactRow(0, 0);
    EXPECT_EQ(team.flags & kTeamReplan, 0u);

    // Lost from view (not visible to the side), then found again: a new
    // contact, but the AI is woken only at the side's first.
    b.f.Team(1, 0).spotted = 0;
    UpdateContactRow(0, 0);
    EXPECT_EQ(b.Entry(0, 0, 0).spotted, 0);
    EXPECT_EQ(GetContactRow(0, 0)->nearestSpotted, -1);
    EXPECT_EQ(GetContactRow(0, 0)->nearestInSight, 0);
    EXPECT_EQ(team.spottedDirections, 0);
    EXPECT_EQ(team.flags & kTeamReplan, 0u);
    b.f.Team(1, 0).spotted = 1;
    UpdateContactRow(0, 0);
    EXPECT_NE(team.flags & kTeamReplan, 0u);
    EXPECT_EQ(team.contactState, 2);
    EXPECT_EQ(b.orders.woken.size(), 1u);
}

TEST(ContactGridTest, ContactStateStaysZeroUntilTheSidesFirstContact) {
    TwoSquads b;
    BattleTeam& team = b.f.Team(0, 0);
    team.contactState = 2;
    UpdateContactRow(0, 0);  // nothing seen
    EXPECT_EQ(team.contactState, 0);
    EXPECT_EQ(b.state.contact.sides[0].contactFlag, 0);
    EXPECT_TRUE(b.orders.woken.empty());
}

TEST(ContactGridTest, AFireOrderThatLostItsTargetReplans) {
    TwoSquads b;
    BattleTeam& team = b.f.Team(0, 0);
    team.currentOrder.kind = 14;
    team.currentOrder.targetTeam = 0;
    gBlocking[0] = -1;  // no line of sight
    UpdateContactRow(0, 0);
    EXPECT_NE(team.flags & kTeamReplan, 0u);
    // Seen and visible: kept.
    team.flags = 0;
    gBlocking[0] = 100;
    UpdateContactRow(0, 0);
    team.flags = 0;
    UpdateContactRow(0, 0);
    EXPECT_EQ(team.flags & kTeamReplan, 0u);
    // Seen (even unclear) but not visible to the side: lost.
    gBlocking[0] = 400;
    b.f.Team(1, 0).spotted = 0;
    UpdateContactRow(0, 0);
    EXPECT_NE(team.flags & kTeamReplan, 0u);
}

TEST(ContactGridTest, ASpottedVehicleWithin30AlwaysReplans) {
    ContactBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTTank);
    b.f.Build();
    b.Put(0, 0, 5, 10);
    b.Put(1, 0, 8, 10);  // 24
    b.f.Team(1, 0).spotted = 1;
    ASSERT_TRUE(IsVehicleOnlyTeam(b.f.Team(1, 0)));
    ResetContactGrid();
    gBlocking[0] = 100;
    BattleTeam& team = b.f.Team(0, 0);
    for (int pass = 0; pass < 2; ++pass) {
        team.flags = 0;
        UpdateContactRow(0, 0);
        EXPECT_EQ(b.Entry(0, 0, 0).distance, 24);
        EXPECT_NE(team.flags & kTeamReplan, 0u) << pass;
        EXPECT_EQ(team.threatened, 0);  // within 30 the threatened byte is not set
    }
    // At 32 a vehicle seen before and not receding is left alone.
    b.Put(1, 0, 9, 10);
    UpdateContactRow(0, 0);  // grew: re-plan
    team.flags = 0;
    UpdateContactRow(0, 0);
    EXPECT_EQ(team.flags & kTeamReplan, 0u);
}

TEST(ContactGridTest, ThreatPressureDecaysInDoubleAndRisesToANewEnemysAttack) {
    TwoSquads b;
    BattleTeam& team = b.f.Team(0, 0);
    struct Case {
        int pressure, threatenedMask, after;
    };
    // 90 x 0.7 in double is 62.999..., truncated to 62.
    const Case cases[] = {{90, 0, 62}, {100, 0, 70}, {1, 0, 0}, {-90, 0, -62}, {90, 0x10, 90}};
    for (const Case& c : cases) {
        team.threatPressure = static_cast<int16_t>(c.pressure);
        team.threatenedDirections = static_cast<uint8_t>(c.threatenedMask);
        UpdateContactRow(0, 0);  // nothing in sight
        EXPECT_EQ(team.threatPressure, c.after) << c.pressure;
    }

    // A newly spotted enemy beyond 30 that can hurt the team raises the
    // pressure to its attack value and marks the team threatened.
    team.threatenedDirections = 0;
    team.threatPressure = 0;
    const int attack = GetTeamAttackValue(b.f.Team(1, 0), nullptr, team, 96, true, 255, true, nullptr, -1);
    ASSERT_GT(attack, 0);
    gBlocking[0] = 100;
    UpdateContactRow(0, 0);
    EXPECT_EQ(team.threatPressure, attack);
    EXPECT_EQ(team.threatened, 1);
    // Spotted before and still: the pressure only decays.
    UpdateContactRow(0, 0);
    EXPECT_EQ(team.threatPressure, static_cast<int16_t>(static_cast<int>(attack * 0.7)));
    EXPECT_EQ(team.threatened, 1);
}

TEST(ContactGridTest, FireThreatCompoundsRoundsBeyondTheSecond) {
    BattleFixture f{kWidth, kWidth};
    BattleState state;
    BattleState* previous = SetCurrentBattleState(&state);
    struct Case {
        int column, threat, rounds, spread, cell;
    };
    const Case cases[] = {
        {0, 100, 1, 0, 100}, {3, 100, 2, 0, 100}, {6, 100, 3, 0, 180}, {9, 100, 4, 0, 244},
        {12, 100, 5, 0, 296},  // 100 -> 180 -> 244 -> 296
        {15, 100, 3, 1, 140},  // compounded by 100 / 2
        {18, 600, 1, 0, 511},  // h at most 512, the cell at most 511
    };
    for (const Case& c : cases) {
        const int tile = Tile(c.column, 4);
        AddFireThreatToCell(tile, c.threat, c.rounds, 3, c.spread, 0);
        const ControlCell* cell = ControlCellOfTile(tile);
        EXPECT_EQ(cell->threat[1], c.cell) << c.column;
        EXPECT_EQ(cell->threat[0], 0);
        EXPECT_EQ(cell->freshThreat[1], 1);
        EXPECT_EQ(cell->freshThreat[0], 0);
        EXPECT_EQ(cell->threatDirections[1], 0x08);
    }
    EXPECT_EQ(f.hooks.Lines("sector-mark").size(), 7u);
    EXPECT_EQ(f.hooks.Lines("sector-mark")[4], "sector-mark 11 296");  // cell (4, 1) of 7 columns

    // The same cell again: 296 moved by 296.
    AddFireThreatToCell(Tile(12, 4), 100, 5, 8, 0, 0);
    EXPECT_EQ(ControlCellOfTile(Tile(12, 4))->threat[1], 420);
    EXPECT_EQ(ControlCellOfTile(Tile(12, 4))->threatDirections[1], 0x08);  // direction 8 sets none
    // Side 1 firing raises side 0's slot.
    AddFireThreatToCell(Tile(12, 4), 50, 1, 0, 0, 1);
    EXPECT_EQ(ControlCellOfTile(Tile(12, 4))->threat[0], 50);
    EXPECT_EQ(ControlCellOfTile(Tile(12, 4))->threatDirections[0], 0x01);

    // No firing side, no tile: nothing.
    const size_t marks = f.hooks.Lines("sector-mark").size();
    AddFireThreatToCell(Tile(0, 0), 100, 1, 0, 0, 2);
    AddFireThreatToCell(-1, 100, 1, 0, 0, 0);
    EXPECT_EQ(ControlCellOfTile(Tile(0, 0))->threat[1], 0);
    EXPECT_EQ(f.hooks.Lines("sector-mark").size(), marks);
    SetCurrentBattleState(previous);
}

TEST(ContactGridTest, ATileWithoutACellTakesNoThreat) {
    BattleFixture f{31, 32};  // column 30 and row 30..31 belong to no cell
    BattleState state;
    BattleState* previous = SetCurrentBattleState(&state);
    AddFireThreatToCell(30, 100, 1, 0, 0, 0);
    AddFireThreatToCell(31 * 31, 100, 1, 0, 0, 0);
    for (int i = 0; i < ControlCellCount(); ++i) EXPECT_EQ(ControlCellAtIndex(i).threat[1], 0);
    EXPECT_TRUE(f.hooks.Lines("sector-mark").empty());
    AddFireThreatToCell(29, 100, 1, 0, 0, 0);
    EXPECT_EQ(ControlCellAtCell(9, 0)->threat[1], 100);
    SetCurrentBattleState(previous);
}

TEST(ContactGridTest, ArmourBalance) {
    ContactBattle b;
    b.f.AddTeam(0, kTTank);
    b.f.AddTeam(1, kTArmouredCar);
    b.f.Build();
    auto& vehicles = GameTypeTables().vehicles;
    vehicles[kVTank].valueO = 0;  // a zero modifier leaves the value
    vehicles[kVArmouredCar].valueO = 0;
    struct Case {
        int a0, a1, p0;
    };
    const Case cases[] = {
        {300, 100, -20}, {100, 300, 20}, {0, 50, 50}, {50, 0, -50}, {100, 60, 0}, {100, 201, 0}, {100, 202, 20}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        vehicles[kVTank].valueN = static_cast<int16_t>(c.a0);
        vehicles[kVArmouredCar].valueN = static_cast<int16_t>(c.a1);
        UpdateArmourBalance();
        EXPECT_EQ(b.state.contact.sides[0].armourPressure, c.p0) << c.a0 << " " << c.a1;
        EXPECT_EQ(b.state.contact.sides[1].armourPressure, -c.p0) << c.a0 << " " << c.a1;
    }

    // The modifier: value 25 moved by 10 is 34 (the demo tanks).
    vehicles[kVTank].valueN = 25;
    vehicles[kVTank].valueO = 10;
    EXPECT_EQ(SideArmourSum(0), 34);
    // Left out: abandoned or worse, lost, no type, classes 4 and 5.
    BattleVehicle& v = b.f.VehicleOf(0, 0);
    v.damage = kDamageAbandoned;
    EXPECT_EQ(SideArmourSum(0), 0);
    v.damage = kDamageImmobilised | kDamageGunDestroyed;  // 6
    EXPECT_EQ(SideArmourSum(0), 34);
    v.groundState = 4;
    EXPECT_EQ(SideArmourSum(0), 0);
    v.groundState = 3;
    vehicles[kVTank].vehicleClass = 4;
    EXPECT_EQ(SideArmourSum(0), 0);
    vehicles[kVTank].vehicleClass = 5;
    EXPECT_EQ(SideArmourSum(0), 0);
    vehicles[kVTank].vehicleClass = 1;
    EXPECT_EQ(SideArmourSum(2), 0);
}

TEST(ContactGridTest, ASideWithoutArmourHearsOfTheEnemysArmour) {
    ContactBattle b;
    b.f.AddTeam(0, kTTank);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    GameTypeTables().vehicles[kVTank].valueN = 40;
    // In the battle tick's first call nothing is said.
    b.f.units.battle.setupPhase = true;
    UpdateArmourBalance();
    EXPECT_EQ(b.state.contact.sides[1].armourPressure, 50);
    EXPECT_EQ(b.f.hooks.Count("radio"), 0);
    // Rose from 0 outside the first call: side 1's first team is told.
    ResetContactGrid();
    b.f.units.battle.setupPhase = false;
    UpdateArmourBalance();
    EXPECT_EQ(b.f.hooks.Count("radio"), 1);
    EXPECT_EQ(b.f.hooks.Count("radio 1/0 channel 1 cue 19 #28436"), 1);
    // Not rising again: nothing more.
    UpdateArmourBalance();
    EXPECT_EQ(b.f.hooks.Count("radio"), 1);
    // A first team out of play hears nothing.
    ResetContactGrid();
    b.f.Team(1, 0).status = kTeamSurrendered;
    UpdateArmourBalance();
    EXPECT_EQ(b.f.hooks.Count("radio"), 1);
}

TEST(ContactGridTest, TheUnitRulesReadTheGridThroughTheirServices) {
    TwoSquads b;
    UnitHookSet set;
    set.sim = &TheSimUnitServices();
    InstallUnitHooks(set);
    gBlocking[0] = 100;
    b.RefreshAll();
    ContactEntry c;
    ASSERT_TRUE(SimServices().GetContact(1, 0, 0, &c));
    EXPECT_TRUE(c.seen);
    EXPECT_TRUE(c.inSight);
    EXPECT_TRUE(c.spotted);
    EXPECT_EQ(c.lineOfSight, 1);
    EXPECT_EQ(c.distance, 96);
    EXPECT_EQ(SimServices().FacedEnemy(0, 0), 0);
    EXPECT_FALSE(SimServices().GetContact(0, 0, 5000, &c));
    EXPECT_FALSE(SimServices().GetContact(3, 0, 0, &c));

    // A casualty's fire pressure: the firing side given, the other slot raised.
    SimServices().AddFireThreatToCell(Tile(2, 10), 1, 60);
    EXPECT_EQ(ControlCellOfTile(Tile(2, 10))->threat[0], 60);
    EXPECT_EQ(ControlCellOfTile(Tile(2, 10))->threatDirections[0], 0);

    SimServices().ClearContactGrid();
    EXPECT_FALSE(SimServices().GetContact(0, 0, 0, &c));
    EXPECT_EQ(SimServices().FacedEnemy(0, 0), -1);
    b.f.hooks.Install();
}

TEST(ContactGridTest, EveryFieldJoinsTheHash) {
    TwoSquads b;
    auto hash = [&] {
        StateHasher h;
        HashContactGrid(h, b.state.contact);
        return h.Value();
    };
    const uint64_t base = hash();
    ContactGridEntry& e = b.Entry(1, 0, 0);
    ContactRowHead& r = b.state.contact.sides[1].rows[0];
    std::vector<std::function<void(int)>> fields = {
        [&](int v) { e.distance = static_cast<int16_t>(v); },   [&](int v) { e.direction = static_cast<uint8_t>(v); },
        [&](int v) { e.aiByteA = static_cast<uint8_t>(v); },    [&](int v) { e.sightValue = static_cast<int16_t>(v); },
        [&](int v) { e.inSight = static_cast<uint8_t>(v); },    [&](int v) { e.lineOfSight = static_cast<uint8_t>(v); },
        [&](int v) { e.spotted = static_cast<uint8_t>(v); },    [&](int v) { e.aiByteB = static_cast<uint8_t>(v); },
        [&](int v) { r.nearest = static_cast<int16_t>(v - 1); }, [&](int v) { r.nearestInSight = static_cast<int16_t>(v - 1); },
        [&](int v) { r.nearestSpotted = static_cast<int16_t>(v - 1); },
        [&](int v) { b.state.contact.sides[1].contactFlag = static_cast<uint8_t>(v); },
        [&](int v) { b.state.contact.sides[1].armourPressure = static_cast<int16_t>(v); },
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i](1);
        EXPECT_NE(hash(), base) << i;
        fields[i](0);
        EXPECT_EQ(hash(), base) << i;
    }
}
