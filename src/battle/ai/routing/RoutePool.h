#pragma once
// The route node pool: macro-cell route nodes with cost sums, addressed by a
// signed 16-bit index and chained by index. It holds the roots of the plans'
// route scoring and the command teams' route chains. The pool starts with
// 2048 nodes, grows by 256 and holds at most 32767, so an index never wraps.
#include <cstdint>
#include <vector>

#include "battle/map/MapPosition.h"

struct RouteNode {
    uint8_t inUse = 0;
    MapPosition position;
    int32_t stepCostSum = 0;
    int32_t dangerSum = 0;
    uint8_t value = 0;
    int16_t next = -1;
};

class RoutePool {
public:
    static constexpr int kInitialNodes = 2048;
    static constexpr int kGrowth = 256;
    static constexpr int kMaxNodes = 32767;

    RoutePool();
    // A free node's index, -1 when the pool can not grow.
    int AllocNode();
    // A route root at the position with the value; -1 when no node is free.
    int AddNode(const MapPosition& position, int value);
    // Marks the node free; returns its next index (-1 for index -1 or an index
    // outside the pool).
    int FreeNode(int index);
    void FreeChain(int index);

    RouteNode* Node(int index);
    int NodeCount() const { return static_cast<int>(nodes_.size()); }
    int LastIndex() const { return lastIndex_; }
    int Growth() const { return growth_; }
    // Frees every node (battle teardown); the storage is kept.
    void Clear();

private:
    std::vector<RouteNode> nodes_;
    int lastIndex_ = -1;
    int growth_ = kInitialNodes;
};

// The battle's one pool.
RoutePool& BattleRoutePool();
// Gives a route-node chain of the battle's pool back (-1: nothing).
void FreeRouteNodes(int index);

// Readers of the battle's pool for the route display, checked: a negative
// index, one at or past the node count, or a free node gives -1 / false.
namespace RoutePlanner {
// The node's parent (its next index in the chain).
int ParentOf(int node);
// Copies a used node's position into out.
bool NodePosition(int node, MapPosition* out);
}  // namespace RoutePlanner
