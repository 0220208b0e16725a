#pragma once
// Tile lists: singly linked lists of map places with a score and a route
// cost, kept by orders and plans to rank candidate cells; each list is owned
// by its first node's holder.
#include <cstdint>
#include <memory>

#include "battle/map/MapPosition.h"

struct TileListNode;
using TileList = std::unique_ptr<TileListNode>;

struct TileListNode {
    MapPosition position;
    uint8_t tried = 0;
    int16_t score = 0;
    int16_t routeCost = 0;
    int16_t extra[4] = {};
    TileList next;
    // Unlinks the rest of the list one node at a time (no deep recursion).
    ~TileListNode();
};

// Sort fields: 0 the score, 1 the route cost, 2 the first further value.
inline constexpr int kTileFieldScore = 0;
inline constexpr int kTileFieldRouteCost = 1;
inline constexpr int kTileFieldExtra = 2;
// The score range every sort clamps to.
inline constexpr int kTileScoreLimit = 13999;

// Nodes made and freed (profiler counters).
struct TileListCounters {
    int64_t made = 0;
    int64_t freed = 0;
};
TileListCounters& TileListCounts();

// A new node in front of `next` holding the position; tried 0, score 0.
TileList NewTileListNode(TileList next, const MapPosition& position);
// The first node in the same macro cell as the position, or null.
TileListNode* FindTileListNode(TileListNode* first, const MapPosition& position);
int CountTileList(const TileListNode* first);
// The list without its tried nodes (each freed and counted).
TileList PurgeTriedNodes(TileList first);
// A stable bucket sort by the field: order 0 ascending, 1 descending. Every
// node's score is clamped to -13999..13999 on the way, whatever the field.
// An order other than 0 or 1 or a field other than 0..2 leaves the list as it is.
TileList SortTileList(TileList first, int order, int field);
// Sorts each run of two or more consecutive nodes of equal score by the field.
TileList SortTileListRuns(TileList first, int order, int field);

// --- the small list operations of the orders and plans ----------------------------------

// Frees the whole list (each node counted).
void FreeTileList(TileList first);
// Keeps the first n nodes (n <= 0 frees them all) and returns the list.
TileList TruncateTileList(TileList first, int n);
// Keeps the leading nodes whose score is above the threshold; the first node
// that is not and every node after it are freed. Empty when even the first fails.
TileList CutTileListBelow(TileList first, int threshold);
// Removes every node whose score is at or below the threshold.
TileList DropLowScoredNodes(TileList first, int threshold);
// Sets the tried flag of the first node in the position's macro cell, then
// removes the tried nodes.
TileList MarkCandidateTried(TileList first, const MapPosition& position);
// One node per macro cell of the column and row range (both inclusive),
// columns fastest, each at its cell's centre with element 5, tried 0, score
// 0. Cells off the grid are left out.
TileList TileListForRectangle(int column0, int row0, int column1, int row1);
