// The kit's demo battle mine-clearing (Data/Camp_Ops, its save in
// DemoSaves): the village's side 0 group on the river crossing, whose
// engineers (team 2, placed at (5, 42) by the set-up) are the side's one team
// type with the clearing flag.
// The map's minefield lies north of the paved road, west of the river: the
// tiles (40..42, 39) are mines in all 16 elements, the tiles (40..42, 40) in
// their top row of four. Run as battle_tool runs it (the save, seed 3) with
// the engineers' sneak ordered as the controls make a Shift-click path: its
// waypoints cross the minefield's south row three times, from the north-west,
// the north-east and the north, each time through the full row above it.
// Crawling (prone), the engineers clear every mine they step onto; a tile
// left with fewer than two stops hindering, and the map asks for its marker
// to be redrawn.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/battle_tool/OrderOption.h"
#include "../../tools/battle_tool/SessionRun.h"
#include "../battle/ai/support/GoldenRuns.h"
#include "ToolGameScope.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "data/DataTables.h"

namespace {

constexpr int kMapWidth = 60;  // the river crossing
constexpr int Tile(int x, int y) { return y * kMapWidth + x; }

constexpr int kMinefield = 364, kClearedMinefield = 365;
constexpr int kEngineers = 2;  // side 0's team in mine-clearing
const char* const kSneak = "0,2,2,39,38;40,39;41,40;41,42;43,42;43,38;42,39;41,40;41,42;41,37;41,39;41,40;41,42";

const int kMinefieldTiles[] = {Tile(40, 39), Tile(41, 39), Tile(42, 39), Tile(40, 40), Tile(41, 40), Tile(42, 40)};

// The tile's elements of the given type.
int CountElements(int tile, int type) {
    int n = 0;
    for (int e = 0; e < 16; ++e) n += MapTileAt(tile).elementId[e] == type ? 1 : 0;
    return n;
}

// A minefield tile: its mines, its cleared mines and its hinder flag.
struct TileState {
    int mines, cleared, hinder;
    bool operator==(const TileState&) const = default;
};
void PrintTo(const TileState& t, std::ostream* os) {
    *os << "{" << t.mines << ", " << t.cleared << ", " << t.hinder << "}";
}

std::vector<TileState> MinefieldState() {
    std::vector<TileState> out;
    for (int tile : kMinefieldTiles)
        out.push_back({CountElements(tile, kMinefield), CountElements(tile, kClearedMinefield), MapTileAt(tile).hinderFlag});
    return out;
}

}  // namespace

TEST(DemoMinefieldTest, TheEngineersCrawlAcrossTheMinefieldUntilATileStopsHindering) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("demo_minefield"));
    sessionrun::RunOptions o;
    o.save = "DemoSaves/mine-clearing";
    o.seed = 3;
    o.ticks = 4500;
    std::vector<TileState> atStart, atEnd;
    bool clearing = false;
    std::vector<std::pair<int32_t, int>> redrawn;  // clock, tile
    o.afterStart = [&] {
        atStart = MinefieldState();
        const BattleTeam& engineers = TeamAt(0, kEngineers);
        clearing = TeamTypeClearsHazards(TeamTypeAt(0, engineers.data.teamType));
        // Every tile the map asks to redraw, then on to the game's own notice.
        auto& notice = CurrentBattleMap().hooks.onTileTerrainChanged;
        notice = [&redrawn, inner = notice](int tile, bool redraw, bool adjust) {
            if (redraw) redrawn.emplace_back(CurrentBattleUnits().battle.clock, tile);
            if (inner) inner(tile, redraw, adjust);
        };
    };
    o.atFirstPass = [] {
        orderoption::OrderRequest r;
        std::string why;
        ASSERT_TRUE(orderoption::ParseOrderOption(kSneak, &r, &why)) << why;
        std::unique_ptr<OrderNode> node = orderoption::BuildOrderNode(r, &why);
        ASSERT_NE(node, nullptr) << why;
        orderoption::SubmitNode(std::move(node));
    };
    o.beforeEnd = [&](GameState*) { atEnd = MinefieldState(); };
    goldenruns::RunInProcess(o);

    EXPECT_TRUE(clearing);
    const std::vector<TileState> expectedStart = {{16, 0, 1}, {16, 0, 1}, {16, 0, 1},
                                                  {4, 0, 1},  {4, 0, 1},  {4, 0, 1}};
    EXPECT_EQ(atStart, expectedStart);
    // 24 mines cleared; (41, 40) keeps one mine and stops hindering at clock
    // 3842, the one tile redrawn. (An engineer split off at 3155 walks back to
    // his team on a route planned from each step he takes and is back ten
    // passes sooner; the team's crawl over the north row and (40, 40) follows.)
    const std::vector<TileState> expectedEnd = {{6, 10, 1}, {14, 2, 1}, {9, 7, 1},
                                                {3, 1, 1},  {1, 3, 0},  {3, 1, 1}};
    EXPECT_EQ(atEnd, expectedEnd);
    const std::vector<std::pair<int32_t, int>> expectedRedrawn = {{3842, Tile(41, 40)}};
    EXPECT_EQ(redrawn, expectedRedrawn);
}
