// battle_tool's --trace-units lines: one per soldier with a type and a team
// (the fallen too), then one per team in use, with the fields in their
// documented order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/battle_tool/TraceUnits.h"
#include "../battle/BattleFixture.h"

namespace {

TEST(TraceUnitsTest, SoldierAndTeamLinesCarryTheirFieldsInOrder) {
    battletest::BattleFixture f;
    f.AddTeam(0, battletest::kTMGTeam);
    f.AddTeam(1, battletest::kTTank);
    f.Build();
    f.Place(0, 0, 2 * 12 + 2, 5);
    f.Place(1, 0, 9 * 12 + 6, 5);
    f.units.battle.clock = 120;

    BattleSoldier& s = f.Member(0, 0, 0);
    s.posture = 1;
    s.slots[kBodySlot].code = SOL_ACT_MOVE_SLOW;
    s.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    s.statusCode = 4;
    s.health = kHealthWounded;
    s.moraleState = 3;
    s.suppression = 2;
    s.moveState = 4;
    s.bounding = 1;
    const std::string expected = "u 120 0/0/" + std::to_string(s.id) + " " + std::to_string(s.tile) + "." +
                                 std::to_string(s.element) + " p 1 a 19/12 st 4 h 2 m 3 s 2 mv 4 b 1";
    EXPECT_EQ(traceunits::SoldierLine(120, s), expected);

    BattleTeam& mg = f.Team(0, 0);
    mg.currentOrder = TeamOrder{13, 40, 5, -1, 0, 7, 0};
    mg.aiOrder = TeamOrder{3, 41, 5, -1, 0, 8, 0};
    mg.orderedCommand = TeamOrder{13, 40, 5, -1, 0, 8, 0};
    SetTeamSuppressionLevel(&mg, 5);
    mg.destTile = 40;
    mg.destElement = 5;
    mg.waypointIndex = 2;
    mg.waypointCount = 6;
    EXPECT_EQ(traceunits::TeamLine(120, mg), "t 120 0/0 i 13#7 ai 3#8 oc 13#8 r 5 d 40.5 w 2/6 hull - turret -");
    // With the contact fields: the row head (no row refreshed: none) and the
    // ordered command's target.
    mg.orderedCommand.targetSide = 1;
    mg.orderedCommand.targetTeam = 0;
    const std::string withContacts = traceunits::TeamLine(120, mg, true);
    EXPECT_EQ(withContacts.substr(withContacts.find(" c ")), " c -1/-1/-1 ot 1/0");

    BattleTeam& tank = f.Team(1, 0);
    BattleVehicle& v = f.VehicleOf(1, 0);
    v.mount[0].facing = 32;
    v.mount[1].facing = 96;
    const std::string line = traceunits::TeamLine(120, tank);
    EXPECT_EQ(line.substr(line.size() - 17), "hull 32 turret 96");

    // Every 10 clock units: the three machine-gunners, the four tank crewmen
    // (a fallen one too), then the two teams.
    f.Member(1, 0, 3).health = kHealthKilled;
    std::vector<std::string> lines;
    auto trace = traceunits::TraceEvery(10, [&](const std::string& l) { lines.push_back(l); });
    f.units.battle.clock = 125;
    trace(124);
    EXPECT_TRUE(lines.empty());
    f.units.battle.clock = 130;
    trace(129);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].substr(0, 11), "u 130 0/0/0");
    EXPECT_EQ(lines[6].substr(0, 6), "u 130 ");
    EXPECT_EQ(lines[7].substr(0, 9), "t 130 0/0");
    EXPECT_EQ(lines[8].substr(0, 9), "t 130 1/0");
}

}  // namespace
