#include "battle/ai/routing/RoutePool.h"

RoutePool::RoutePool() { nodes_.resize(kInitialNodes); }

int RoutePool::AllocNode() {
    const int count = NodeCount();
    // The scan starts after the last index handed out and stops when it comes
    // back to it; bounded by the node count whatever the last index.
    int i = lastIndex_;
    for (int tried = 0; tried < count; ++tried) {
        i = i + 1 >= count ? 0 : i + 1;
        if (i == lastIndex_) break;
        if (nodes_[static_cast<size_t>(i)].inUse == 0) {
            lastIndex_ = i;
            return i;
        }
    }
    if (count + kGrowth > kMaxNodes) return -1;
    nodes_.resize(static_cast<size_t>(count + kGrowth));
    lastIndex_ = count;
    growth_ = kGrowth;
    return count;
}

int RoutePool::AddNode(const MapPosition& position, int value) {
    const int i = AllocNode();
    if (i < 0) return -1;
    RouteNode& n = nodes_[static_cast<size_t>(i)];
    n.position = position;
    n.stepCostSum = 0;
    n.dangerSum = 0;
    n.value = static_cast<uint8_t>(value);
    n.next = -1;
    n.inUse = 1;
    return i;
}

int RoutePool::FreeNode(int index) {
    RouteNode* n = Node(index);
    if (n == nullptr) return -1;
    n->inUse = 0;
    return n->next;
}

void RoutePool::FreeChain(int index) {
    // A chain is at most the pool long; the bound guards a chain that loops.
    for (int guard = 0; index != -1 && guard <= NodeCount(); ++guard) index = FreeNode(index);
}

RouteNode* RoutePool::Node(int index) {
    if (index < 0 || index >= NodeCount()) return nullptr;
    return &nodes_[static_cast<size_t>(index)];
}

void RoutePool::Clear() {
    for (RouteNode& n : nodes_) n.inUse = 0;
    lastIndex_ = -1;
}

RoutePool& BattleRoutePool() {
    static RoutePool pool;
    return pool;
}

void FreeRouteNodes(int index) { BattleRoutePool().FreeChain(index); }

namespace RoutePlanner {
int ParentOf(int node) {
    const RouteNode* n = BattleRoutePool().Node(node);
    if (n == nullptr || n->inUse == 0) return -1;
    return n->next;
}

bool NodePosition(int node, MapPosition* out) {
    const RouteNode* n = BattleRoutePool().Node(node);
    if (n == nullptr || n->inUse == 0 || out == nullptr) return false;
    *out = n->position;
    return true;
}
}  // namespace RoutePlanner
