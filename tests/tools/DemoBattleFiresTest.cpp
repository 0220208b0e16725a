// Explosions and fires that the demo data lets a player start, in the
// Village Skirmish started as the set-up screen starts it (battle_tool's
// runner in-process: the scenario, the set-up's block and deployment, the
// command layer and the battle AI installed as the game installs them), seed
// 1, with the player's orders made as the controls make them.
//
// - The supply dump in the south-east wood: fuel drums on tiles (54, 43) and
//   (55, 43), an ammunition dump on (54, 44). The mortar team, ordered to
//   fire on the track beside the dump from its start place, lands a round
//   whose blast reaches a stack of drums on the next tile: the drums are
//   queued as a delayed explosion and go off five clock units later, and
//   both stacks burst and burn.
// - The engineers' flame-thrower man (soldier type 19, the M2-2). Put on the
//   road south of the house block by the crossroads and ordered to fire on
//   three tiles of the block's south-east house row one after the other, he
//   sets the houses burning: each building fire marks its macro cell burning
//   once more than two of the cell's tiles burn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/battle_tool/OrderOption.h"
#include "../../tools/battle_tool/SessionRun.h"
#include "../battle/ai/support/GoldenRuns.h"
#include "ToolGameScope.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Explosions.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamPlacement.h"
#include "data/DataTables.h"

namespace {

constexpr int kMapWidth = 60;  // the Village map
constexpr int Tile(int x, int y) { return y * kMapWidth + x; }

constexpr int kFuelDrums = 360, kBurstDrums = 361, kAmmunitionDump = 362;
constexpr int kEngineers = 2, kMortarTeam = 3;  // side 0's teams in the Village Skirmish
constexpr int kFlameThrowerSlot = 0;            // the flame-thrower man's member slot in the battle team

sessionrun::RunOptions VillageRun(int passes) {
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 1;
    o.ticks = passes;
    return o;
}

// A fire order of side 0's team on the tile, built now and submitted.
void SubmitFireOrder(int team, int x, int y) {
    orderoption::OrderRequest r;
    std::string why;
    ASSERT_TRUE(orderoption::ParseOrderOption("0," + std::to_string(team) + ",3," + std::to_string(x) + "," +
                                                  std::to_string(y),
                                              &r, &why))
        << why;
    std::unique_ptr<OrderNode> node = orderoption::BuildOrderNode(r, &why);
    ASSERT_NE(node, nullptr) << why;
    orderoption::SubmitNode(std::move(node));
}

// The burning fire slots: tile and building flag.
std::vector<std::pair<int, int>> BurningFires() {
    std::vector<std::pair<int, int>> out;
    const BattleMapRecords& r = CurrentBattleMap().records;
    for (int i = 0; i < r.fireCount; ++i)
        if (r.fires[static_cast<size_t>(i)].tile >= 0)
            out.emplace_back(r.fires[static_cast<size_t>(i)].tile, r.fires[static_cast<size_t>(i)].building);
    return out;
}

TEST(DemoSupplyDumpTest, AMortarRoundBesideTheDumpSetsOffTheFuelDrums) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("demo_supply_dump"));
    // The dump as the map holds it (the elements of the tiles' 4 x 4 grid).
    struct Stack {
        int tile;
        int elements[4];
        int type;
    };
    const Stack kStacks[] = {{Tile(54, 43), {5, 6, 9, 10}, kFuelDrums},
                             {Tile(55, 43), {5, 6, 9, 10}, kFuelDrums},
                             {Tile(54, 44), {5, 6, 9, 10}, kAmmunitionDump}};

    sessionrun::RunOptions o = VillageRun(200);
    std::vector<int> atStart;
    o.afterStart = [&] {
        for (const Stack& s : kStacks)
            for (int e : s.elements) atStart.push_back(MapTileAt(s.tile).elementId[e]);
    };
    o.atFirstPass = [] { SubmitFireOrder(kMortarTeam, 55, 44); };
    struct Queued {
        int32_t clock = -1;
        DelayedExplosion entry;
    } queued;
    int32_t emptiedAt = -1;
    std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> fireChanges;
    o.afterPass = [&](int32_t) {
        const int32_t clock = CurrentBattleUnits().battle.clock;
        const DelayedExplosions& table = CurrentBattleState().delayed;
        if (queued.clock < 0 && table.used > 0) {
            queued.clock = clock;
            queued.entry = table.entries[0];
        } else if (queued.clock >= 0 && emptiedAt < 0 && table.used == 0) {
            emptiedAt = clock;
        }
        auto fires = BurningFires();
        if (fireChanges.empty() ? !fires.empty() : fires != fireChanges.back().second)
            fireChanges.emplace_back(clock, std::move(fires));
    };
    goldenruns::RunInProcess(o);

    const std::vector<int> expectedStart = {360, 360, 360, 360, 360, 360, 360, 360, 362, 362, 362, 362};
    EXPECT_EQ(atStart, expectedStart);
    // The round lands on the drums of (55, 43) at clock 158 and sets them off
    // at once (a secondary explosion); that blast queues the drums of
    // (54, 43) (secondary explosion, kind 4 as the blast came from an
    // explosive element, no direction, due 5 units later).
    EXPECT_EQ(queued.clock, 158);
    EXPECT_EQ(queued.entry.weaponType, 2);
    EXPECT_EQ(queued.entry.kind, 4);
    EXPECT_EQ(queued.entry.tile, Tile(54, 43));
    EXPECT_EQ(queued.entry.element, 10);
    EXPECT_EQ(queued.entry.direction, 9);
    EXPECT_EQ(queued.entry.due, 163);
    EXPECT_EQ(emptiedAt, 163);
    // Each stack burns as it goes off; neither is a building fire.
    const std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> expectedFires = {
        {158, {{Tile(55, 43), 0}}},
        {163, {{Tile(55, 43), 0}, {Tile(54, 43), 0}}},
    };
    EXPECT_EQ(fireChanges, expectedFires);
    // One element of each stack has burst; the ammunition dump is still whole.
    for (int tile : {Tile(54, 43), Tile(55, 43)})
        for (int e : {5, 6, 9, 10}) EXPECT_EQ(MapTileAt(tile).elementId[e], e == 10 ? kBurstDrums : kFuelDrums) << e;
    for (int e : {5, 6, 9, 10}) EXPECT_EQ(MapTileAt(Tile(54, 44)).elementId[e], kAmmunitionDump) << e;
}

TEST(DemoFlameThrowerTest, TheEngineersFlameThrowerSetsTheHousesBurning) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("demo_flame_thrower"));
    // Three fire orders on the south-east house row (tiles 15..17 of row 12,
    // all in macro cell (5, 4)), the first at the first pass.
    const struct {
        int32_t clock;
        int x, y;
    } kLaterOrders[] = {{200, 15, 12}, {500, 16, 12}};
    const int cellTile = Tile(17, 12);

    sessionrun::RunOptions o = VillageRun(800);
    int flameType = -1;
    o.afterStart = [&] {
        ASSERT_GT(PlaceTeamAt(&TeamAt(0, kEngineers), Tile(17, 17), 5, false), 0);
        const BattleSoldier* s = MemberAt(TeamAt(0, kEngineers), kFlameThrowerSlot);
        ASSERT_NE(s, nullptr);
        flameType = s->data.soldierType;
    };
    o.atFirstPass = [] { SubmitFireOrder(kEngineers, 17, 12); };
    std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> fireChanges;
    int32_t cellMarked = -1;
    int32_t firstFlame = -1;
    o.afterPass = [&](int32_t) {
        const int32_t clock = CurrentBattleUnits().battle.clock;
        for (const auto& later : kLaterOrders)
            if (clock == later.clock) SubmitFireOrder(kEngineers, later.x, later.y);
        const BattleSoldier* s = MemberAt(TeamAt(0, kEngineers), kFlameThrowerSlot);
        if (firstFlame < 0 && s != nullptr && s->slots[kWeaponActionSlot].code == 12)
            firstFlame = clock;
        auto fires = BurningFires();
        if (fireChanges.empty() ? !fires.empty() : fires != fireChanges.back().second)
            fireChanges.emplace_back(clock, std::move(fires));
        if (cellMarked < 0 && IsCellBurning(cellTile)) cellMarked = clock;
    };
    goldenruns::RunInProcess(o);

    EXPECT_EQ(flameType, 19);
    ASSERT_GE(flameType, 0);
    EXPECT_STREQ(SoldierTypeAt(flameType).name, "Flamethrower Operator");
    EXPECT_EQ(firstFlame, 37);  // his first FIRE action; the flame lands at 48
    // Building fires (flag 1) on the house tiles; (16, 11) and one fire of
    // (16, 12) are open fires on the ground beside the walls.
    const std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> expectedFires = {
        {48, {{Tile(17, 12), 1}, {Tile(17, 11), 1}}},
        {513, {{Tile(17, 12), 1}, {Tile(17, 11), 1}, {Tile(16, 11), 0}, {Tile(15, 12), 1}}},
        {692,
         {{Tile(17, 12), 1}, {Tile(17, 11), 1}, {Tile(16, 11), 0}, {Tile(15, 12), 1}, {Tile(16, 12), 0},
          {Tile(16, 12), 1}}},
    };
    EXPECT_EQ(fireChanges, expectedFires);
    // Two burning house tiles of the cell leave it unmarked; the third marks it.
    EXPECT_EQ(cellMarked, 692);
    for (int tile : {Tile(15, 12), Tile(16, 12), Tile(17, 12)})
        EXPECT_NE(MapTileAt(tile).flags & kTileBuildingBurns, 0) << tile;
}

}  // namespace
