/*
 * Runs an A*-style search over tile elements, in time slices, and turns the parent chain it finds
 * into a list of path steps. Start prepares the first leg, and Step is then called until it
 * returns true, handling each further waypoint leg itself; FinishEarly settles for what the search
 * has reached so far. Every leg begins with a start node and, where a straight walk exists, a
 * ready-made goal node that the search has to beat. Finished legs are smoothed and appended to one
 * shared path. Nodes are owned by the open and closed lists, while parents, children, buckets and
 * the result only point at them.
 */
#pragma once
// The reference path planner: the search written plainly, one heap node per
// searched element, newest-first linked open and closed lists scanned
// linearly for the best node, and 64 hash buckets per list to find a node.
// It shares the step costs and the 64-bit sums with the game's planner and
// nothing else; the equivalence test, the fuzz target and the benchmark
// compare the game's planner with it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/ai/routing/PathCosts.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"

class ReferencePathPlanner {
public:
    struct Node {
        int tile = -1;
        int element = 0;
        // g is the cost from the leg's start, h the estimate to its goal, and f their sum, which
        // has to be rewritten whenever g changes.
        int64_t g = 0, h = 0, f = 0;
        Node* parent = nullptr;
        Node* link = nullptr;
        Node* bucketLink = nullptr;
        int childCount = 0;
        // Neighbours met while this node was expanded, including those whose parent is another
        // node. PropagateCost therefore compares costs before it takes one over.
        Node* children[8] = {};
        uint8_t waypoint = 0;
    };

    ReferencePathPlanner() = default;
    ~ReferencePathPlanner() { Reset(); }
    // Not copyable, because the destructor deletes the raw nodes and a second owner would delete
    // them again.
    ReferencePathPlanner(const ReferencePathPlanner&) = delete;
    ReferencePathPlanner& operator=(const ReferencePathPlanner&) = delete;

    // 0 before any start, 1 while a search is running, 2 once it has ended with or without a path.
    int state = 0;
    int column = kPathFootColumn;
    int distanceWeight = 1, exposureWeight = 1;
    int goalTile = -1, goalElement = 255;
    int startTile = -1, startElement = 0, legGoalTile = -1, legGoalElement = 0;
    // Cost of the leg's direct walk, or kPathBlockedCost if there is none; SmoothPath compares it
    // with the cost of the path found.
    int64_t straightCost = kPathBlockedCost;
    bool bridgeAllowed = true;
    // The node taken last from the open list, not necessarily at the goal. It is null until the
    // leg's first node is taken.
    Node* result = nullptr;
    Node* open = nullptr;
    Node* closed = nullptr;
    std::vector<PathStepEntry> path;
    // One mask per tile with one bit per element 0 to 15, so that membership is known without
    // walking a bucket.
    std::vector<uint16_t> openBits, closedBits;
    Node* openBuckets[64] = {};
    Node* closedBuckets[64] = {};
    int64_t nodesTaken = 0;
    // Cost of the latest leg that reached its goal, taken before smoothing; it is not summed over
    // the legs.
    int64_t lastGoalCost = 0;
    RoutingClock clock;

    int64_t Now() const { return clock ? clock() : RoutingNowMs(); }

    // False means the request was refused and the planner left as it was. True only means it was
    // accepted: an off-map end or a blocked goal also returns true, with state 2 and an empty
    // path. With waypoints, the record's cursors already move on here.
    bool Start(RouteRecord* record) {
        if (record == nullptr) return false;
        if (record->HasWaypoints() && record->nextWaypoint < 0) return false;
        column = PathCostColumn(record->mobilityClass);
        distanceWeight = record->distanceWeight;
        exposureWeight = record->exposureWeight;
        int ft, fe, tt, te;
        if (record->HasWaypoints()) {
            Advance(record, &ft, &fe, &tt, &te);
        } else {
            ft = record->start.tileIndex;
            fe = record->start.element;
            tt = record->goal.tileIndex;
            te = record->goal.element;
        }
        path.clear();
        nodesTaken = 0;
        lastGoalCost = 0;
        if (!IsTileOnMap(ft) || !IsTileOnMap(tt)) {
            Reset();
            goalTile = tt;
            state = 2;
            return true;
        }
        BeginLeg(ft, fe, tt, te);
        if (IsGoalTileBlocked(goalTile, column)) {
            Reset();
            state = 2;
            return true;
        }
        OfferStraightPath();
        state = 1;
        return true;
    }

    // Returns true when there is nothing more to do and false when it has to be called again. The
    // time is checked before a node is taken, so a pause leaves the lists intact and the next call
    // resumes there.
    bool Step(RouteRecord* record) {
        const int64_t t0 = Now();
        if (state != 1) return true;
        for (;;) {
            if (Now() >= t0 + kPathSliceMs) return false;
            Node* n = PopBestOpenNode();
            result = n;
            if (n == nullptr) {
                Reset();
                state = 2;
                return true;
            }
            ++nodesTaken;
            // Reaching the goal tile is enough; the element may differ from the requested one and
            // is then stored in goalElement.
            if (n->tile != goalTile) {
                ExpandNode(n);
                continue;
            }
            if (n->element >= 0 && n->element <= 15) goalElement = n->element;
            n->waypoint = 1;
            // A sum this high contains at least one impassable step, so the goal counts as
            // unreachable. Reset also drops the legs already in the path.
            if (n->g >= kPathBlockedCost) {
                Reset();
                state = 2;
                return true;
            }
            lastGoalCost = n->g;
            FinishPath();
            if (record != nullptr && record->HasWaypoints() && record->nextWaypoint >= 0) {
                int ft, fe, tt, te;
                Advance(record, &ft, &fe, &tt, &te);
                if (!IsTileOnMap(ft) || !IsTileOnMap(tt)) {
                    Reset();
                    state = 2;
                    return true;
                }
                BeginLeg(ft, fe, tt, te);
                OfferStraightPath();
                // The next leg is only set up here, and its search begins with the following call.
                return false;
            }
            state = 2;
            return true;
        }
    }

    // Ends a running search with the path to the node taken last, which may lie short of the goal.
    // If the current leg has taken no node yet it returns false, but the search is ended all the
    // same and finished legs stay in the path.
    bool FinishEarly() {
        if (state != 1) return false;
        state = 2;
        if (result == nullptr) return false;
        FinishPath();
        return true;
    }

    // Leaves state alone, so callers set it themselves. The buckets must be cleared along with the
    // lists, since they would otherwise point at deleted nodes.
    void Reset() {
        FreeList(open);
        FreeList(closed);
        result = nullptr;
        for (auto& b : openBuckets) b = nullptr;
        for (auto& b : closedBuckets) b = nullptr;
        std::fill(openBits.begin(), openBits.end(), 0);
        std::fill(closedBits.begin(), closedBits.end(), 0);
        path.clear();
    }

private:
    static void FreeList(Node*& list) {
        while (list != nullptr) {
            Node* next = list->link;
            delete list;
            list = next;
        }
    }

    // Needs nextWaypoint to be 0 or more. With three waypoints and cursors -1 and 0, the legs are
    // start to 0, 0 to 1 and 1 to 2, after which nextWaypoint becomes -1 to mark the end.
    static void Advance(RouteRecord* record, int* ft, int* fe, int* tt, int* te) {
        const MapPosition& f = record->previousWaypoint >= 0
                                   ? record->waypoints[static_cast<size_t>(record->previousWaypoint)]
                                   : record->start;
        const MapPosition& t = record->waypoints[static_cast<size_t>(record->nextWaypoint)];
        *ft = f.tileIndex;
        *fe = f.element;
        *tt = t.tileIndex;
        *te = t.element;
        record->previousWaypoint = record->nextWaypoint;
        record->nextWaypoint =
            record->nextWaypoint + 1 < static_cast<int>(record->waypoints.size()) ? record->nextWaypoint + 1 : -1;
    }

    // Drops the previous leg's nodes but keeps the path, so that legs add up. The masks are sized
    // anew from the current map's tile count.
    void BeginLeg(int ft, int fe, int tt, int te) {
        FreeList(open);
        FreeList(closed);
        result = nullptr;
        openBits.assign(static_cast<size_t>(CurrentBattleMap().tileCount), 0);
        closedBits.assign(static_cast<size_t>(CurrentBattleMap().tileCount), 0);
        for (auto& b : openBuckets) b = nullptr;
        for (auto& b : closedBuckets) b = nullptr;
        bridgeAllowed = !StartOrGoalOnBridge(ft, fe, tt, te);
        startTile = ft;
        startElement = ElementOrCentre(fe);
        legGoalTile = tt;
        legGoalElement = ElementOrCentre(te);
        goalTile = tt;
        goalElement = legGoalElement;
        Node* s = new Node();
        s->tile = startTile;
        s->element = startElement;
        s->g = 0;
        s->h = PathEstimate(startTile, startElement, legGoalTile, legGoalElement, column, distanceWeight,
                            exposureWeight);
        s->f = s->h;
        s->waypoint = 1;
        AddOpenNode(s);
    }

    // Must directly follow BeginLeg: the open list then holds just the start node, which becomes
    // the parent here. With h at 0 the node waits at its full cost, and is taken only when no open
    // node has a lower f.
    void OfferStraightPath() {
        const int64_t c = StraightWalkCost(startTile, startElement, legGoalTile, legGoalElement, column,
                                           distanceWeight, exposureWeight, nullptr, bridgeAllowed);
        if (c < 1) {
            straightCost = kPathBlockedCost;
            return;
        }
        straightCost = c;
        Node* n = new Node();
        n->tile = legGoalTile;
        n->element = legGoalElement;
        n->g = c;
        n->h = 0;
        n->f = c;
        n->waypoint = 1;
        n->parent = open;
        AddOpenNode(n);
    }

    void AddOpenNode(Node* n) {
        n->link = open;
        open = n;
        openBits[static_cast<size_t>(n->tile)] |= static_cast<uint16_t>(1u << n->element);
        n->bucketLink = openBuckets[n->tile % 64];
        openBuckets[n->tile % 64] = n;
    }

    void AddClosedNode(Node* n) {
        n->link = closed;
        closed = n;
        closedBits[static_cast<size_t>(n->tile)] |= static_cast<uint16_t>(1u << n->element);
        n->bucketLink = closedBuckets[n->tile % 64];
        closedBuckets[n->tile % 64] = n;
    }

    // Cross product telling how far a node lies off the line from start to goal; 0 is on it. For
    // start (0,0) and goal (4,2), tile (2,1) gives |4 - 4| = 0 and tile (2,2) gives |0 + 4| = 4.
    int64_t Measure(const Node* n) const {
        const int w = CurrentBattleMap().width;
        const int64_t sx = startTile % w - legGoalTile % w, sy = startTile / w - legGoalTile / w;
        const int64_t nx = n->tile % w - legGoalTile % w, ny = n->tile / w - legGoalTile / w;
        return std::llabs(nx * sy - ny * sx);
    }

    Node* PopBestOpenNode() {
        if (open == nullptr) return nullptr;
        Node* best = open;
        Node* bestPrev = nullptr;
        Node* prev = open;
        for (Node* n = open->link; n != nullptr; prev = n, n = n->link) {
            // Equal f goes to the node nearer the straight line. If that ties too, the later one
            // in the list wins, which is the older node as new ones are put in front.
            if (n->f < best->f || (n->f == best->f && !(Measure(best) < Measure(n)))) {
                best = n;
                bestPrev = prev;
            }
        }
        if (bestPrev == nullptr) open = best->link;
        else bestPrev->link = best->link;
        openBits[static_cast<size_t>(best->tile)] &= static_cast<uint16_t>(~(1u << best->element));
        Node** slot = &openBuckets[best->tile % 64];
        while (*slot != best) slot = &(*slot)->bucketLink;
        *slot = best->bucketLink;
        AddClosedNode(best);
        return best;
    }

    Node* FindInBucket(Node* const* buckets, int tile, int element) const {
        for (Node* n = buckets[tile % 64]; n != nullptr; n = n->bucketLink) {
            if (n->tile == tile && n->element == element) return n;
        }
        return nullptr;
    }

    static void AddChild(Node* n, Node* c) {
        if (n->childCount < 8) n->children[n->childCount++] = c;
    }

    void ExpandNode(Node* n) {
        int octant = -1;
        const int d = GetDirectionBetween(n->tile, n->element, legGoalTile, legGoalElement, &octant);
        // Tries the goal's direction first and then fans out to both sides: d = 1 gives 1, 0, 2,
        // 7, 3, 6, 4, 5. The order decides full ties, because earlier neighbours are older in the
        // open list.
        const int order[8] = {d, d - 1, d + 1, d - 2, d + 2, d - 3, d + 3, d - 4};
        for (int dir : order) {
            dir = ((dir % 8) + 8) % 8;
            int t = n->tile, e = n->element;
            if (StepInDirection(dir, &t, &e, 1) == 1) RelaxNeighbour(n, t, e, dir);
        }
    }

    void RelaxNeighbour(Node* n, int tile, int element, int dir) {
        int ft = -1, fe = -1;
        const int32_t c = PathStepCost(n->tile, n->element, tile, element, dir, column, distanceWeight,
                                       exposureWeight, bridgeAllowed, &ft, &fe);
        int64_t g;
        // A step cost of 0 means impassable. The sum then becomes kPathBlockedCost, or grows by 1
        // if it was already that high, so it stays recognisable as blocked.
        if (c != 0) g = n->g + c;
        else g = n->g >= kPathBlockedCost ? n->g + 1 : kPathBlockedCost;
        // A step can end on another element than the one asked for; the estimate and the lookups
        // below must use the actual end.
        if (ft != -1 && (ft != tile || fe != element)) {
            tile = ft;
            if (fe >= 0 && fe <= 15) element = fe;
        }
        if (!IsTileOnMap(tile)) return;
        const int64_t h = PathEstimate(tile, element, legGoalTile, legGoalElement, column, distanceWeight,
                                       exposureWeight);
        if (openBits[static_cast<size_t>(tile)] & (1u << element)) {
            Node* o = FindInBucket(openBuckets, tile, element);
            AddChild(n, o);
            if (g < o->g) {
                o->parent = n;
                o->g = g;
                o->f = g + o->h;
            }
            return;
        }
        if (closedBits[static_cast<size_t>(tile)] & (1u << element)) {
            Node* o = FindInBucket(closedBuckets, tile, element);
            AddChild(n, o);
            if (g < o->g) {
                o->parent = n;
                o->g = g;
                o->f = g + o->h;
                // A closed node is not reopened, so its lower cost has to be passed on to the
                // neighbours it has already expanded.
                PropagateCost(o);
            }
            return;
        }
        Node* m = new Node();
        m->parent = n;
        m->tile = tile;
        m->element = element;
        m->g = g;
        m->h = h;
        m->f = g + h;
        AddChild(n, m);
        // A node behind an impassable step goes straight to the closed list and is never expanded.
        if (c != 0) AddOpenNode(m);
        else AddClosedNode(m);
    }

    // Uses a stack of its own instead of recursion, so long chains do not deepen the call stack.
    // Only a strictly lower cost is passed on, which ends the walk where nothing improves. Open
    // nodes may change in place because their list is unsorted.
    void PropagateCost(Node* node) {
        std::vector<Node*> stack;
        Node* current = node;
        for (;;) {
            for (int i = 0; i < current->childCount; ++i) {
                Node* s = current->children[i];
                int octant = -1;
                const int dir = GetDirectionBetween(current->tile, current->element, s->tile, s->element, &octant);
                const int32_t c = PathStepCost(current->tile, current->element, s->tile, s->element, dir, column,
                                               distanceWeight, exposureWeight, bridgeAllowed, nullptr, nullptr);
                const int64_t add = c != 0 ? c : (current->g >= kPathBlockedCost ? 1 : kPathBlockedCost);
                const int64_t ng = current->g + add;
                if (ng < s->g) {
                    s->g = ng;
                    s->f = ng + s->h;
                    s->parent = current;
                    stack.push_back(s);
                }
            }
            if (stack.empty()) break;
            current = stack.back();
            stack.pop_back();
        }
    }

    int SmoothPath() {
        if (result == nullptr) return 0;
        // The direct walk is cheaper, so the result's parent is turned into the start and the
        // chain cut to two nodes. This leaves that node's bucket wrong, which is harmless only
        // because FinishPath frees the lists afterwards.
        if (straightCost > 0 && result->parent != nullptr && straightCost < result->g) {
            result->g = straightCost;
            result->f = straightCost + result->h;
            result->parent->tile = startTile;
            result->parent->element = startElement;
            result->parent->parent = nullptr;
        } else {
            Node* p = result;
            while (p->parent != nullptr && p->parent->parent != nullptr) {
                Node* q = p->parent;
                Node* r = q->parent;
                bool obstacle = false;
                int64_t t = StraightWalkCost(p->tile, p->element, r->tile, r->element, column, distanceWeight,
                                             exposureWeight, &obstacle, bridgeAllowed);
                // Outside the foot column a shortcut may cost one distanceWeight more: with a
                // weight of 2, a walk of 21 counts as 19 and replaces a stretch of 20.
                if (column != kPathFootColumn && t > distanceWeight) t -= distanceWeight;
                // Cuts out q when the direct walk is free of obstacles and no dearer. p stays
                // where it is, to try the next ancestor as well.
                if (t > 0 && !obstacle && t <= p->g - r->g) {
                    p->parent = r;
                    p->g = r->g + t;
                    p->f = p->h + p->g;
                    q->parent = nullptr;
                } else {
                    p = q;
                }
            }
        }
        int count = 0;
        for (Node* p = result; p != nullptr; p = p->parent) ++count;
        return count;
    }

    void FinishPath() {
        int n = SmoothPath();
        // Chains of 128 nodes or more are smoothed again until they fall below that or a pass no
        // longer shortens them.
        while (n >= 128) {
            const int m = SmoothPath();
            if (m >= n) break;
            n = m;
        }
        if (result == nullptr) return;
        // The chain runs from goal to start, so it is copied before its nodes are freed and then
        // emptied from the back, giving start to goal.
        std::vector<PathStepEntry> copies;
        for (Node* p = result; p != nullptr; p = p->parent) {
            copies.push_back({static_cast<int16_t>(p->tile), static_cast<int8_t>(p->element), p->waypoint});
        }
        FreeList(open);
        FreeList(closed);
        result = nullptr;
        while (!copies.empty()) {
            const PathStepEntry e = copies.back();
            copies.pop_back();
            // A leg starts where the one before ended; this keeps the shared waypoint from
            // appearing twice.
            if (e.waypoint != 0 && !path.empty() && path.back().waypoint != 0 && path.back().tile == e.tile &&
                path.back().element == e.element) {
                continue;
            }
            path.push_back(e);
        }
    }
};
