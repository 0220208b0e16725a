#include <gtest/gtest.h>

#include "battle/ai/routing/RoutePool.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/ai/routing/TileLists.h"
#include "RoutingTestMap.h"

namespace {

TEST(RoutePool, ScanStartsAfterTheLastIndex) {
    RoutePool pool;
    EXPECT_EQ(pool.AllocNode(), 0);
    pool.FreeNode(0);
    EXPECT_EQ(pool.AllocNode(), 1);  // node 0 is free, but the scan starts after 0
    EXPECT_EQ(pool.NodeCount(), 2048);
    EXPECT_EQ(pool.Growth(), 2048);
}

TEST(RoutePool, GrowsBy256AndStopsBelow32768) {
    RoutePool pool;
    MapPosition p;
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(pool.AddNode(p, 0), i);
    EXPECT_EQ(pool.AddNode(p, 0), 2048);
    EXPECT_EQ(pool.NodeCount(), 2304);
    EXPECT_EQ(pool.Growth(), 256);
    EXPECT_EQ(pool.LastIndex(), 2048);
    int last = 2048;
    for (int i = 2049; i < 32512; ++i) last = pool.AddNode(p, 0);
    EXPECT_EQ(last, 32511);
    EXPECT_EQ(pool.NodeCount(), 32512);
    EXPECT_EQ(pool.AddNode(p, 0), -1);  // 32768 nodes would not fit a signed 16-bit index
    EXPECT_EQ(pool.NodeCount(), 32512);
    pool.FreeNode(7);
    EXPECT_EQ(pool.AllocNode(), 7);  // a full scan wraps round to a freed node
}

TEST(RoutePool, ChainsAndFreeing) {
    RoutePool pool;
    MapPosition p;
    const int a = pool.AddNode(p, 9);
    ASSERT_EQ(a, 0);
    EXPECT_EQ(pool.Node(a)->inUse, 1);
    EXPECT_EQ(pool.Node(a)->value, 9);
    EXPECT_EQ(pool.Node(a)->next, -1);
    EXPECT_EQ(pool.FreeNode(a), -1);  // a chain of one
    EXPECT_EQ(pool.Node(a)->inUse, 0);
    EXPECT_EQ(pool.FreeNode(-1), -1);
    const int b = pool.AddNode(p, 1), c = pool.AddNode(p, 2);
    pool.Node(b)->next = static_cast<int16_t>(c);
    pool.FreeChain(b);
    EXPECT_EQ(pool.Node(b)->inUse, 0);
    EXPECT_EQ(pool.Node(c)->inUse, 0);
}

TEST(RouteWeights, ByClassAndRouteKind) {
    struct Case {
        int cls, kind, a, b;
    };
    const Case cases[] = {{10, 0, 5, 1}, {10, 1, 2, 1}, {10, 2, 1, 1}, {19, 4, 1, 1}, {8, 3, 1, 1},
                          {1, 0, 10, 0}, {1, 1, 2, 1},  {1, 4, 1, 3},  {1, 2, 1, 2},  {17, 3, 1, 2},
                          {14, 0, 10, 0}};
    for (const Case& c : cases) {
        const RouteWeights w = RouteWeightsFor(c.cls, c.kind);
        EXPECT_EQ(w.distance, c.a) << c.cls << " " << c.kind;
        EXPECT_EQ(w.exposure, c.b) << c.cls << " " << c.kind;
    }
}

TEST(RouteRecords, FlagAndWaypoints) {
    RoutingTestMap m(9, 9);
    MapPosition s, g, w1, w2;
    auto r = MakeRouteRecord(s, 3, nullptr, 1, 0, 2, g, {}, false);
    EXPECT_EQ(r->flag, 1);  // a foot class below 8 with a route kind above 2
    EXPECT_EQ(r->routeNode, -1);
    EXPECT_EQ(r->word, 1);
    EXPECT_EQ(MakeRouteRecord(s, 2, nullptr, 1, 0, 2, g, {}, false)->flag, 0);
    EXPECT_EQ(MakeRouteRecord(s, 4, nullptr, 1, 3, 10, g, {}, false)->flag, 0);
    EXPECT_EQ(MakeRouteRecord(s, 0, nullptr, 1, 3, 10, g, {}, true)->flag, 1);
    w1.SetCell(1, 1);
    w2.SetCell(2, 2);
    auto rw = MakeRouteRecord(s, 1, nullptr, 0, 0, 1, g, {w1, w2}, false);
    EXPECT_EQ(rw->nextWaypoint, 0);
    EXPECT_EQ(rw->previousWaypoint, -1);
    EXPECT_EQ(rw->goal.cellColumn, 2);
}

TileList ListOf(std::initializer_list<std::pair<int, int>> scoreAndCost) {
    TileList list;
    std::vector<std::pair<int, int>> v(scoreAndCost);
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        MapPosition p;
        list = NewTileListNode(std::move(list), p);
        list->score = static_cast<int16_t>(it->first);
        list->routeCost = static_cast<int16_t>(it->second);
    }
    return list;
}

// (score, route cost) of each node in order; the route cost doubles as the
// node's tag in the cases below.
std::vector<std::pair<int, int>> Contents(const TileList& list) {
    std::vector<std::pair<int, int>> out;
    for (const TileListNode* n = list.get(); n != nullptr; n = n->next.get()) out.emplace_back(n->score, n->routeCost);
    return out;
}

using Pairs = std::vector<std::pair<int, int>>;

TEST(TileLists, SortsAreStableBucketSorts) {
    // All scores 5, descending by score: the order of input.
    EXPECT_EQ(Contents(SortTileList(ListOf({{5, 1}, {5, 2}, {5, 3}}), 1, 0)), (Pairs{{5, 1}, {5, 2}, {5, 3}}));
    EXPECT_EQ(Contents(SortTileList(ListOf({{3, 1}, {-7, 2}, {9, 3}, {3, 4}}), 0, 0)),
              (Pairs{{-7, 2}, {3, 1}, {3, 4}, {9, 3}}));
    EXPECT_EQ(Contents(SortTileList(ListOf({{3, 1}, {-7, 2}, {9, 3}, {3, 4}}), 1, 0)),
              (Pairs{{9, 3}, {3, 1}, {3, 4}, {-7, 2}}));
    // A score of 20000 is clamped even when sorting by route cost.
    EXPECT_EQ(Contents(SortTileList(ListOf({{20000, 40}, {-20000, 10}}), 0, 1)), (Pairs{{-13999, 10}, {13999, 40}}));
    // Bad order or field: unchanged (and not clamped).
    EXPECT_EQ(Contents(SortTileList(ListOf({{20000, 4}, {1, 3}}), 2, 0)), (Pairs{{20000, 4}, {1, 3}}));
    EXPECT_EQ(Contents(SortTileList(ListOf({{20000, 4}, {1, 3}}), 0, 3)), (Pairs{{20000, 4}, {1, 3}}));
}

TEST(TileLists, RunsSortedByRouteCostKeepTheirPlaces) {
    // Scores 3, 3, 1, 1 by route cost: the two 3s stay before the two 1s.
    EXPECT_EQ(Contents(SortTileListRuns(ListOf({{3, 20}, {3, 10}, {1, 40}, {1, 30}}), 0, 1)),
              (Pairs{{3, 10}, {3, 20}, {1, 30}, {1, 40}}));
    EXPECT_EQ(SortTileListRuns(nullptr, 0, 1), nullptr);
}

TEST(TileLists, PurgeFindAndCount) {
    RoutingTestMap m(18, 18);
    TileListCounts() = {};
    TileList list = ListOf({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(TileListCounts().made, 3);
    list->next->tried = 1;
    list = PurgeTriedNodes(std::move(list));
    EXPECT_EQ(TileListCounts().freed, 1);
    EXPECT_EQ(CountTileList(list.get()), 2);
    MapPosition p;
    p.SetCell(4, 5);
    list->next->position = p;
    EXPECT_EQ(FindTileListNode(list.get(), p), list->next.get());
}

}  // namespace

namespace {

TEST(TileLists, TruncateCutAndDrop) {
    TileListCounts() = {};
    // Truncate: keep the first n; 0 (or less) frees them all.
    EXPECT_EQ(Contents(TruncateTileList(ListOf({{1, 1}, {2, 2}, {3, 3}}), 2)), (Pairs{{1, 1}, {2, 2}}));
    EXPECT_EQ(Contents(TruncateTileList(ListOf({{1, 1}, {2, 2}}), 5)), (Pairs{{1, 1}, {2, 2}}));
    EXPECT_EQ(TruncateTileList(ListOf({{1, 1}, {2, 2}}), 0), nullptr);
    EXPECT_EQ(TileListCounts().freed, 3);
    // Cut below: the leading nodes above the threshold stay; the first that
    // is not goes with everything after it, even higher scores.
    EXPECT_EQ(Contents(CutTileListBelow(ListOf({{9, 1}, {6, 2}, {5, 3}, {8, 4}}), 5)), (Pairs{{9, 1}, {6, 2}}));
    // A first node at the threshold frees the whole list.
    EXPECT_EQ(CutTileListBelow(ListOf({{5, 1}, {9, 2}}), 5), nullptr);
    EXPECT_EQ(CutTileListBelow(nullptr, 5), nullptr);
    // Drop: every node at or below the threshold, wherever it stands.
    EXPECT_EQ(Contents(DropLowScoredNodes(ListOf({{5, 1}, {9, 2}, {-3, 3}, {6, 4}, {5, 5}}), 5)),
              (Pairs{{9, 2}, {6, 4}}));
    EXPECT_EQ(DropLowScoredNodes(ListOf({{1, 1}}), 1), nullptr);
    EXPECT_EQ(TileListCounts().made, 19);
    EXPECT_EQ(TileListCounts().freed, 3 + 2 + 2 + 3 + 1);
    FreeTileList(ListOf({{1, 1}, {2, 2}}));
    EXPECT_EQ(TileListCounts().freed, 13);
}

TEST(TileLists, MarkCandidateTriedAndRectangles) {
    RoutingTestMap m(18, 12);  // 6 x 4 macro cells
    TileListCounts() = {};
    // Columns 4..7 of row 2 and 3: the cells off the grid (columns 6 and 7)
    // are left out; columns run fastest; each node at its cell's centre.
    TileList list = TileListForRectangle(4, 2, 7, 3);
    ASSERT_EQ(CountTileList(list.get()), 4);
    const int expected[4][2] = {{4, 2}, {5, 2}, {4, 3}, {5, 3}};
    int i = 0;
    for (const TileListNode* n = list.get(); n != nullptr; n = n->next.get(), ++i) {
        EXPECT_EQ(n->position.cellColumn, expected[i][0]);
        EXPECT_EQ(n->position.cellRow, expected[i][1]);
        EXPECT_EQ(n->position.subPosition, -1);
        EXPECT_EQ(n->position.element, 5);
        EXPECT_EQ(n->position.tileIndex, (expected[i][1] * 3 + 1) * 18 + expected[i][0] * 3 + 1);
        EXPECT_EQ(n->tried, 0);
        EXPECT_EQ(n->score, 0);
    }
    // A position anywhere in cell (5, 2) marks that node and removes it,
    // with a node tried before.
    list->next->next->next->tried = 1;
    MapPosition p;
    p.Set(5, 2, 3, 0, nullptr);
    list = MarkCandidateTried(std::move(list), p);
    ASSERT_EQ(CountTileList(list.get()), 2);
    EXPECT_EQ(list->position.cellColumn, 4);
    EXPECT_EQ(list->position.cellRow, 2);
    EXPECT_EQ(list->next->position.cellRow, 3);
    EXPECT_EQ(TileListCounts().made, 4);
    EXPECT_EQ(TileListCounts().freed, 2);
    // A position in no node's cell only purges.
    p.Set(0, 0, -1, 5, nullptr);
    EXPECT_EQ(CountTileList(MarkCandidateTried(std::move(list), p).get()), 2);
}

}  // namespace
