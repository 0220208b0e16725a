/*
 * Builds, sorts and trims singly linked lists of map cells, where each node owns the next.
 * Functions that change a list take it by value and return the new head, so the caller must keep
 * the result; finding and counting only borrow it. Sorting by score with order 1 puts the highest
 * first, which CutTileListBelow relies on. The sorts share one static bucket buffer, and creation
 * and the explicit freeing functions update shared counters.
 */
#include "battle/ai/routing/TileLists.h"

#include <algorithm>
#include <vector>

namespace {

int FieldOf(const TileListNode& n, int field) {
    switch (field) {
        case kTileFieldScore: return n.score;
        case kTileFieldRouteCost: return n.routeCost;
        default: return n.extra[0];
    }
}

// The one bucket buffer of the sorts, reused from sort to sort.
std::vector<TileListNode*>& Buckets() {
    static std::vector<TileListNode*> buckets;
    return buckets;
}

}  // namespace

// Unlinks the tail node by node, so each node dies with an empty next. Left to the default,
// destruction would recurse once per node and could exhaust the stack on a long list. Nodes freed
// here are not added to the freed counter.
TileListNode::~TileListNode() {
    TileList rest = std::move(next);
    while (rest) {
        TileList after = std::move(rest->next);
        rest = std::move(after);
    }
}

TileListCounters& TileListCounts() {
    static TileListCounters counters;
    return counters;
}

TileList NewTileListNode(TileList next, const MapPosition& position) {
    ++TileListCounts().made;
    auto n = std::make_unique<TileListNode>();
    n->position = position;
    n->next = std::move(next);
    return n;
}

// Only the cell column and row are compared, and the first match wins if a cell is listed twice.
TileListNode* FindTileListNode(TileListNode* first, const MapPosition& position) {
    for (TileListNode* n = first; n != nullptr; n = n->next.get()) {
        if (n->position.cellColumn == position.cellColumn && n->position.cellRow == position.cellRow) return n;
    }
    return nullptr;
}

int CountTileList(const TileListNode* first) {
    int count = 0;
    for (const TileListNode* n = first; n != nullptr; n = n->next.get()) ++count;
    return count;
}

TileList PurgeTriedNodes(TileList first) {
    TileList result;
    TileList* tail = &result;
    while (first) {
        // The tail is detached first; otherwise freeing this node would destroy the rest of the
        // list with it.
        TileList rest = std::move(first->next);
        if (first->tried != 0) {
            ++TileListCounts().freed;
            first.reset();
        } else {
            *tail = std::move(first);
            tail = &(*tail)->next;
        }
        first = std::move(rest);
    }
    return result;
}

// A stable bucket sort: order 1 gives descending values, order 0 ascending. An unknown order or
// field, or a list of fewer than two nodes, comes back untouched.
TileList SortTileList(TileList first, int order, int field) {
    if ((order != 0 && order != 1) || field < 0 || field > 2 || !first || !first->next) return first;
    int lo = 14000, hi = -14000;
    for (TileListNode* n = first.get(); n != nullptr; n = n->next.get()) {
        // Scores are clamped in the nodes themselves, whichever field is the sort key.
        n->score = static_cast<int16_t>(std::clamp<int>(n->score, -kTileScoreLimit, kTileScoreLimit));
        const int v = FieldOf(*n, field);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // True when no value is below 14000 or none is above -14000; the list then keeps its input
    // order.
    if (lo == 14000 || hi == -14000) return first;
    std::vector<TileListNode*>& buckets = Buckets();
    // One bucket per value in the range: values 3, 7 and 4 need five buckets, with 7 at index 4.
    buckets.assign(static_cast<size_t>(hi - lo + 1), nullptr);
    // Every node goes to the head of its value's bucket (links held raw
    // while the list is taken apart).
    TileListNode* n = first.release();
    while (n != nullptr) {
        TileListNode* rest = n->next.release();
        TileListNode*& head = buckets[static_cast<size_t>(FieldOf(*n, field) - lo)];
        // The release above left next empty, so this reset only links and deletes nothing.
        n->next.reset(head);
        head = n;
        n = rest;
    }
    // Reading the buckets and putting each node in front of the result
    // reverses each bucket back to its order of input.
    TileList result;
    auto take = [&](size_t b) {
        TileListNode* m = buckets[b];
        buckets[b] = nullptr;
        while (m != nullptr) {
            TileListNode* rest = m->next.release();
            m->next = std::move(result);
            result.reset(m);
            m = rest;
        }
    };
    // Nodes are put in front, so the bucket taken last ends up first: going upwards through 3, 4,
    // 7 yields 7, 4, 3.
    if (order == 1) {
        for (size_t b = 0; b < buckets.size(); ++b) take(b);
    } else {
        for (size_t b = buckets.size(); b-- > 0;) take(b);
    }
    return result;
}

// Orders nodes by the field only within neighbours of equal score. With scores 9, 9, 4 the first
// two may swap, while the 4 stays last.
TileList SortTileListRuns(TileList first, int order, int field) {
    TileList result;
    TileList* tail = &result;
    while (first) {
        // Cut the run of nodes whose score equals the first's.
        TileListNode* last = first.get();
        while (last->next && last->next->score == first->score) last = last->next.get();
        TileList rest = std::move(last->next);
        TileList run = first->next ? SortTileList(std::move(first), order, field) : std::move(first);
        *tail = std::move(run);
        while (*tail) tail = &(*tail)->next;
        first = std::move(rest);
    }
    return result;
}

namespace {

// Frees a node already cut from its list, counting it.
void FreeCutNode(TileList node) {
    if (!node) return;
    ++TileListCounts().freed;
    node.reset();
}

}  // namespace

void FreeTileList(TileList first) {
    while (first) {
        TileList rest = std::move(first->next);
        FreeCutNode(std::move(first));
        first = std::move(rest);
    }
}

TileList TruncateTileList(TileList first, int n) {
    if (n <= 0) {
        FreeTileList(std::move(first));
        return nullptr;
    }
    // Walks to the nth node and frees what follows; a shorter list runs out first and is returned
    // whole.
    TileListNode* last = first.get();
    for (int i = 1; last != nullptr && i < n; ++i) last = last->next.get();
    if (last != nullptr) FreeTileList(std::move(last->next));
    return first;
}

// Stops at the first score at or below the threshold and frees everything from there, higher
// scores included, so the list must be in descending order.
TileList CutTileListBelow(TileList first, int threshold) {
    if (!first) return first;
    if (first->score <= threshold) {
        FreeTileList(std::move(first));
        return nullptr;
    }
    TileListNode* last = first.get();
    while (last->next && last->next->score > threshold) last = last->next.get();
    FreeTileList(std::move(last->next));
    return first;
}

// Tests each node by itself, so it works on an unsorted list and keeps the order of the survivors.
TileList DropLowScoredNodes(TileList first, int threshold) {
    TileList result;
    TileList* tail = &result;
    while (first) {
        TileList rest = std::move(first->next);
        if (first->score <= threshold) {
            FreeCutNode(std::move(first));
        } else {
            *tail = std::move(first);
            tail = &(*tail)->next;
        }
        first = std::move(rest);
    }
    return result;
}

// The purge runs even when the position isn't found, and also removes nodes marked tried earlier.
TileList MarkCandidateTried(TileList first, const MapPosition& position) {
    if (TileListNode* n = FindTileListNode(first.get(), position)) n->tried = 1;
    return PurgeTriedNodes(std::move(first));
}

// Both corners are inclusive and cells are listed row by row; those outside the grid are skipped,
// and reversed bounds give an empty list.
TileList TileListForRectangle(int column0, int row0, int column1, int row1) {
    TileList result;
    TileList* tail = &result;
    for (int row = row0; row <= row1; ++row) {
        for (int column = column0; column <= column1; ++column) {
            MapPosition p;
            p.Set(column, row, -1, 5, nullptr);
            if (!p.IsCellInGrid()) continue;
            *tail = NewTileListNode(nullptr, p);
            tail = &(*tail)->next;
        }
    }
    return result;
}
