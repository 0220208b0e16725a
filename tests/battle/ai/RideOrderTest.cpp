// A ride ordered as the controls order it (a move whose target is a team of
// the side that the team may ride with: order node kind 7, command 3), on the
// demo game's Woodland skirmish from its saved start: the rifle squad of
// side 0 (team 1) walks to the half-track (team 6, a few tiles away) and
// boards it. The carrier is named by the move with a team; the
// route steps the team is bound to while it walks name none.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../tools/battle_tool/OrderOption.h"
#include "../../../tools/battle_tool/SessionRun.h"
#include "../../tools/ToolGameScope.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"

namespace {

constexpr int kPasses = 1500;

TEST(RideOrderTest, TheSquadWalksToTheHalfTrackAndBoardsIt) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("ride_order"));
    BattleUnits units;
    BattleUnits* previous = SetCurrentBattleUnits(&units);

    sessionrun::RunOptions o;
    o.save = "DemoSaves/Woodland Skirmish";
    o.seed = 1;
    o.ticks = kPasses;
    // The order names the half-track's tile as the start deployment left it.
    orderoption::OrderRequest r;
    std::unique_ptr<OrderNode> node;
    std::string text;
    o.checkFirstPass = [&](std::string* why) {
        const BattleTeam& carrier = TeamAt(0, 6);
        text = "0,1,7," + std::to_string(TileX(carrier.tile)) + "," + std::to_string(TileY(carrier.tile));
        if (!orderoption::ParseOrderOption(text, &r, why)) return false;
        return (node = orderoption::BuildOrderNode(r, why)) != nullptr;
    };
    o.atFirstPass = [&] { orderoption::SubmitNode(std::move(node)); };
    // The squad's team order at clock 100 (still riding, not refused at once)
    // and the boarding at the last pass.
    int kindAt100 = -1, carriedAtEnd = -1, carrierAtEnd = -1, carrierMembers = -1, squadTileAt100 = -1;
    int startTile = -1;
    o.afterPass = [&](int32_t before) {
        const BattleTeam& squad = TeamAt(0, 1);
        if (before == 0) startTile = squad.tile;
        if (before + 1 == 100) {
            kindAt100 = squad.currentOrder.kind;
            squadTileAt100 = squad.tile;
        }
        if (before + 1 != kPasses) return;
        carriedAtEnd = squad.carried;
        const BattleTeam* carrier = GetCarryingTeam(squad);
        carrierAtEnd = carrier != nullptr ? carrier->id : -1;
        carrierMembers = TeamAt(0, 6).memberCount;
    };
    std::string error;
    std::string names;
    o.afterStart = [&] { names = std::string(TeamAt(0, 1).data.name) + " / " + TeamAt(0, 6).data.name; };
    EXPECT_EQ(sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& t) { error = t; }), 0)
        << error;
    SetCurrentBattleUnits(previous);

    SCOPED_TRACE(text);
    EXPECT_EQ(names, "Rifle Squad / M3 Half-track");
    EXPECT_EQ(kindAt100, 19);  // the ride stands
    EXPECT_NE(squadTileAt100, startTile);  // and the squad is walking
    EXPECT_EQ(carriedAtEnd, 1);
    EXPECT_EQ(carrierAtEnd, 6);
    EXPECT_EQ(carrierMembers, 2 + 10);  // its crew of two and the squad's ten
}

}  // namespace
