// Explosions and fires that the demo data lets a player start, in the
// Village Skirmish started as the set-up screen starts it (battle_tool's
// runner in-process: the scenario, the set-up's block and deployment, the
// command layer and the battle AI installed as the game installs them), with
// the player's orders made as the controls make them.
//
// - The supply dump in the south-east wood: fuel drums on tiles (54, 43) and
//   (55, 43), an ammunition dump on (54, 44). The wood hides the dump from
//   the mortar team's start place, so the team is put in the open fields
//   south of the wood, on tile (54, 54), from where the dump is in sight, and
//   ordered to fire on the drums of (55, 43). Its first round lands beside
//   the drums it was aimed at, on tile (55, 44) south of them (the ground
//   where it bursts turns to burnt ground); the blast reaches those of (55, 43), which
//   are queued as a delayed explosion and go off five clock units later, and
//   theirs sets off the drums of (54, 43) the same way: both stacks burst
//   and burn.
// - The engineers' flame-thrower man (soldier type 19, the M2-2). Put in
//   the open lane between the two house rows by the crossroads (tile
//   (16, 10)) and ordered to fire on the north row's houses south wall
//   tiles one after the other, he sets the houses burning: each building
//   fire marks its macro cell burning once more than two of the cell's tiles
//   burn.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int kBurntGround = 204, kFuelDrums = 360, kBurstDrums = 361, kAmmunitionDump = 362;
constexpr int kEngineers = 2, kMortarTeam = 3;  // side 0's teams in the Village Skirmish
constexpr int kFlameThrowerSlot = 0;            // the flame-thrower man's member slot in the battle team

sessionrun::RunOptions VillageRun(int passes, int32_t seed) {
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = seed;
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

    // Where a mortar round falls is drawn from the battle's random numbers,
    // which every team's choices before it use too; on this seed the first
    // round falls beside the dump. (Seed 1 served until the tanks went on
    // the armour classes: side 1's PzKpfw IV then deploys in the rear cell
    // by the PaK 40 that the Granatwerfer held, the draws before the round
    // run otherwise, and its first round falls where it sets nothing off.)
    sessionrun::RunOptions o = VillageRun(200, 56);
    std::vector<int> atStart;
    o.afterStart = [&] {
        for (const Stack& s : kStacks)
            for (int e : s.elements) atStart.push_back(MapTileAt(s.tile).elementId[e]);
        ASSERT_GT(PlaceTeamAt(&TeamAt(0, kMortarTeam), Tile(54, 54), 5, false), 0);
    };
    o.atFirstPass = [] { SubmitFireOrder(kMortarTeam, 55, 43); };
    // Each delayed explosion as first seen after a pass: the clock, then
    // weapon type, kind, tile, element, direction and due clock.
    using Queued = std::vector<int32_t>;
    std::vector<Queued> queued;
    int32_t emptiedAt = -1;
    std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> fireChanges;
    // The first element of the tiles round the dump, (53..56, 42..45), that
    // turns to burnt ground: clock, tile, element.
    std::vector<int> burst;
    o.afterPass = [&](int32_t) {
        const int32_t clock = CurrentBattleUnits().battle.clock;
        for (int y = 42; y <= 45 && burst.empty(); ++y)
            for (int x = 53; x <= 56 && burst.empty(); ++x)
                for (int e = 0; e < 16 && burst.empty(); ++e)
                    if (MapTileAt(Tile(x, y)).elementId[e] == kBurntGround) burst = {clock, Tile(x, y), e};
        const DelayedExplosions& table = CurrentBattleState().delayed;
        for (int i = 0; i < table.used; ++i) {
            const DelayedExplosion& e = table.entries[i];
            if (e.weaponType < 0) continue;
            const Queued q = {clock, e.weaponType, e.kind, e.tile, e.element, e.direction, e.due};
            bool seen = false;
            for (const Queued& k : queued) seen = seen || std::equal(k.begin() + 1, k.end(), q.begin() + 1);
            if (!seen) queued.push_back(q);
        }
        if (!queued.empty() && emptiedAt < 0 && table.used == 0) emptiedAt = clock;
        auto fires = BurningFires();
        if (fireChanges.empty() ? !fires.empty() : fires != fireChanges.back().second)
            fireChanges.emplace_back(clock, std::move(fires));
    };
    goldenruns::RunInProcess(o);

    const std::vector<int> expectedStart = {360, 360, 360, 360, 360, 360, 360, 360, 362, 362, 362, 362};
    EXPECT_EQ(atStart, expectedStart);
    // The round (the mortar, weapon type 2, high explosive: kind 1) lands
    // beside the dump at clock 57, on element 2 of (55, 44): the south
    // neighbour of the drums of (55, 43), east of the ammunition dump.
    EXPECT_EQ(burst, (std::vector<int>{57, Tile(55, 44), 2}));
    // Its blast queues element 6 of the drums of
    // (55, 43), which goes off 5 units later and queues element 6 of those of
    // (54, 43) (no direction; a blast from an explosive element has kind 4
    // and passes the weapon type on).
    const std::vector<Queued> expectedQueued = {
        {57, 2, 1, Tile(55, 43), 6, 9, 62},
        {62, 2, 4, Tile(54, 43), 6, 9, 67},
    };
    EXPECT_EQ(queued, expectedQueued);
    EXPECT_EQ(emptiedAt, 67);
    // Each stack burns as it goes off; neither is a building fire.
    const std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> expectedFires = {
        {62, {{Tile(55, 43), 0}}},
        {67, {{Tile(55, 43), 0}, {Tile(54, 43), 0}}},
    };
    EXPECT_EQ(fireChanges, expectedFires);
    // One element of each stack has burst; the ammunition dump is still whole.
    for (int tile : {Tile(54, 43), Tile(55, 43)})
        for (int e : {5, 6, 9, 10}) EXPECT_EQ(MapTileAt(tile).elementId[e], e == 6 ? kBurstDrums : kFuelDrums) << e;
    for (int e : {5, 6, 9, 10}) EXPECT_EQ(MapTileAt(Tile(54, 44)).elementId[e], kAmmunitionDump) << e;
}

TEST(DemoFlameThrowerTest, TheEngineersFlameThrowerSetsTheHousesBurning) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("demo_flame_thrower"));
    // Fire orders on the north house row's tiles along the lane (tiles
    // 15..17 of row 9, all in macro cell (5, 3)): (17, 9) at the first pass,
    // (15, 9) at clock 200 and (16, 9) at clock 500.
    const struct {
        int32_t clock;
        int x, y;
    } kLaterOrders[] = {{200, 15, 9}, {500, 16, 9}};
    const int cellTile = Tile(17, 9);

    // Seed 23: each order's flame sets the house tile it is aimed at burning
    // and no other (whether a flame spreads to a neighbour is a draw that
    // every earlier draw of the battle shifts; seed 3 served until the tanks
    // went on the armour classes and side 1's set-up changed).
    sessionrun::RunOptions o = VillageRun(800, 23);
    int flameType = -1;
    o.afterStart = [&] {
        ASSERT_GT(PlaceTeamAt(&TeamAt(0, kEngineers), Tile(16, 10), 5, false), 0);
        const BattleSoldier* s = MemberAt(TeamAt(0, kEngineers), kFlameThrowerSlot);
        ASSERT_NE(s, nullptr);
        flameType = s->data.soldierType;
    };
    o.atFirstPass = [] { SubmitFireOrder(kEngineers, 17, 9); };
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
    // His first FIRE action: he takes aim at clock 14 (the weapon slot's aim
    // runs 23 units, elapsed 0 at 14 to 23 at 37), fires at 38, and the flame
    // lands when the FIRE's 10 units are over, at 49.
    EXPECT_EQ(firstFlame, 38);
    // Building fires (flag 1) on the house tiles, one for each order: (17, 9)
    // from the first pass's order, (15, 9) from clock 200's, (16, 9) from
    // clock 500's.
    const std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> expectedFires = {
        {49, {{Tile(17, 9), 1}}},
        {237, {{Tile(17, 9), 1}, {Tile(15, 9), 1}}},
        {537, {{Tile(17, 9), 1}, {Tile(15, 9), 1}, {Tile(16, 9), 1}}},
    };
    EXPECT_EQ(fireChanges, expectedFires);
    // Two burning house tiles of the cell leave it unmarked; the third marks it.
    EXPECT_EQ(cellMarked, 537);
    for (int tile : {Tile(15, 9), Tile(16, 9), Tile(17, 9)})
        EXPECT_NE(MapTileAt(tile).flags & kTileBuildingBurns, 0) << tile;
}

}  // namespace
