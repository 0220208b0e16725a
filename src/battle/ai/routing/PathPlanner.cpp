#include "battle/ai/routing/PathPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/StepCosts.h"

namespace {

RoutingClock& GlobalClock() {
    static RoutingClock clock;
    return clock;
}

constexpr uint8_t kListNone = 0;
constexpr uint8_t kListOpen = 1;
constexpr uint8_t kListClosed = 2;

}  // namespace

RoutingClock SetRoutingClock(RoutingClock clock) { return std::exchange(GlobalClock(), std::move(clock)); }

int64_t RoutingNowMs() {
    const RoutingClock& c = GlobalClock();
    return c ? c() : 0;
}

namespace {
PathSliceObserver gSliceObserver = nullptr;

// Tells the observer (when one is installed) that a slice begins and ends.
class SliceScope {
public:
    SliceScope() : observer_(gSliceObserver) {
        if (observer_ != nullptr) observer_(true);
    }
    ~SliceScope() {
        if (observer_ != nullptr) observer_(false);
    }
    SliceScope(const SliceScope&) = delete;
    SliceScope& operator=(const SliceScope&) = delete;

private:
    PathSliceObserver observer_;
};
}  // namespace

PathSliceObserver SetPathSliceObserver(PathSliceObserver observer) { return std::exchange(gSliceObserver, observer); }

struct PathSearchNode {
    int32_t keyTile;  // the element the node was made for (its index entry)
    int8_t keyElement;
    int8_t element;
    uint8_t waypoint;
    uint8_t list;
    int32_t tile;
    int64_t g, h, f;
    int64_t measure;
    uint32_t sequence;
    int32_t parent;
    int32_t childCount;
    int32_t children[8];
};

// A heap entry: f, then one word of the line measure, the insertion
// sequence and the node. A map has fewer than 32768 tiles (a path entry's
// tile is 16-bit), so a leg has fewer than 2^19 nodes and sequences, and the
// measure |N.x S.y - N.y S.x| stays below 2 x width x height < 2^16.
struct PathHeapEntry {
    int64_t f;
    uint64_t tie;  // measure << 40 | sequence << 20 | node
};
constexpr int kHeapNodeBits = 20;
constexpr uint64_t kHeapNodeMask = (uint64_t{1} << kHeapNodeBits) - 1;

// What a search reads of an element and a tile, filled on first use within
// one Step (a slice): the map may change between slices, never inside one.
struct PathElementFacts {
    int32_t node = -1;      // the element's node in this leg (the per-element index), -1 none
    uint32_t stamp = 0;
    uint8_t enterable = 0;  // CanColumnEnterElement for the search's column, no approach flag
    uint8_t bridgeEnd = 0;  // the element is a bridge approach or has the bridge flag
};
struct PathTileFacts {
    uint32_t stamp = 0;
    int32_t exposure = 0;  // ExposurePenalty for the search's column and weight
};

struct PathSearchArena {
    std::vector<PathSearchNode> nodes;
    std::vector<uint16_t> openBits, closedBits;  // one word per tile
    std::vector<PathHeapEntry> heap;             // a 4-ary heap, smallest key first
    std::vector<int32_t> stack;
    std::vector<PathElementFacts> elementFacts;  // per tile x 16 + element
    std::vector<PathTileFacts> tileFacts;        // per tile
    uint32_t stamp = 0;                          // the current slice's stamp
    // The direction between two elements depends only on their offset:
    // GetDirectionBetween (octant mode) by (dy + 4h) x (8w + 1) + dx + 4w,
    // 255 not yet known.
    std::vector<uint8_t> directions;
    int directionsWidth = 0, directionsHeight = 0;
};

namespace {

struct ArenaPool {
    std::vector<std::unique_ptr<PathSearchArena>> idle;
    int64_t growths = 0;
};

// Never destroyed: planners live in records with static storage (the
// process's battle state, whose groups keep theirs) and give their arenas
// back when those records die at exit, whatever the order of destruction.
ArenaPool& Pool() {
    static ArenaPool* pool = new ArenaPool();
    return *pool;
}

// Heap order: the smallest (f, measure, sequence) on top. Keys are unique
// (a sequence belongs to one node, and a node's entries differ in f), so any
// heap pops the entries in the one order a linear scan would take them.
inline bool HeapBefore(const PathHeapEntry& a, const PathHeapEntry& b) {
    return a.f < b.f || (a.f == b.f && a.tie < b.tie);
}

void HeapPush(std::vector<PathHeapEntry>& heap, const PathHeapEntry& e);

void HeapSiftUp(std::vector<PathHeapEntry>& heap, size_t i) {
    const PathHeapEntry e = heap[i];
    while (i > 0) {
        const size_t parent = (i - 1) / 4;
        if (!HeapBefore(e, heap[parent])) break;
        heap[i] = heap[parent];
        i = parent;
    }
    heap[i] = e;
}

// Removes the top entry and returns it.
PathHeapEntry HeapPop(std::vector<PathHeapEntry>& heap) {
    const PathHeapEntry top = heap.front();
    const PathHeapEntry last = heap.back();
    heap.pop_back();
    const size_t n = heap.size();
    if (n == 0) return top;
    size_t i = 0;
    for (;;) {
        const size_t first = 4 * i + 1;
        if (first >= n) break;
        size_t best = first;
        const size_t end = std::min(first + 4, n);
        for (size_t c = first + 1; c < end; ++c)
            if (HeapBefore(heap[c], heap[best])) best = c;
        if (!HeapBefore(heap[best], last)) break;
        heap[i] = heap[best];
        i = best;
    }
    heap[i] = last;
    return top;
}

template <typename T>
void PushCounted(std::vector<T>& v, const T& value) {
    if (v.size() == v.capacity()) ++Pool().growths;
    v.push_back(value);
}

int TileXOf(int tile) { return tile % CurrentBattleMap().width; }
int TileYOf(int tile) { return tile / CurrentBattleMap().width; }

void HeapPush(std::vector<PathHeapEntry>& heap, const PathHeapEntry& e) {
    PushCounted(heap, e);
    HeapSiftUp(heap, heap.size() - 1);
}

uint64_t TieOf(const PathSearchNode& n, int id) {
    return (static_cast<uint64_t>(n.measure) << 40) | (static_cast<uint64_t>(n.sequence) << kHeapNodeBits) |
           static_cast<uint64_t>(id);
}

int32_t SaturateStep(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

int PathArenaPoolSize() { return static_cast<int>(Pool().idle.size()); }
int64_t PathArenaGrowths() { return Pool().growths; }

PathPlanner::PathPlanner() = default;

PathPlanner::~PathPlanner() { Reset(); }

int64_t PathPlanner::Now() const { return clock_ ? clock_() : RoutingNowMs(); }

void PathPlanner::AcquireArena() {
    if (arena_ == nullptr) {
        ArenaPool& pool = Pool();
        if (!pool.idle.empty()) {
            arena_ = pool.idle.back().release();
            pool.idle.pop_back();
        } else {
            arena_ = new PathSearchArena();
        }
    }
    const size_t tiles = static_cast<size_t>(std::max<int>(0, CurrentBattleMap().tileCount));
    if (arena_->openBits.size() != tiles) {
        ++Pool().growths;
        arena_->openBits.assign(tiles, 0);
        arena_->closedBits.assign(tiles, 0);
        arena_->elementFacts.assign(tiles * 16, PathElementFacts{});
        arena_->tileFacts.assign(tiles, PathTileFacts{});
    }
}

void PathPlanner::FreeLists() {
    result_ = -1;
    if (arena_ == nullptr) return;
    PathSearchArena& a = *arena_;
    for (const PathSearchNode& n : a.nodes) {
        const size_t t = static_cast<size_t>(n.keyTile);
        a.openBits[t] = 0;
        a.closedBits[t] = 0;
        a.elementFacts[t * 16 + static_cast<size_t>(n.keyElement)].node = -1;
    }
    a.nodes.clear();
    a.heap.clear();
    a.stack.clear();
}

void PathPlanner::ReleaseArena() {
    if (arena_ == nullptr) return;
    FreeLists();
    Pool().idle.emplace_back(arena_);
    arena_ = nullptr;
}

void PathPlanner::Reset() {
    ReleaseArena();
    result_ = -1;
    hasResult_ = false;
    path_.clear();
}

int PathPlanner::AddNode(int tile, int element, int parent, int64_t g, int64_t h, uint8_t waypoint) {
    PathSearchNode n{};
    n.keyTile = tile;
    n.keyElement = static_cast<int8_t>(element);
    n.tile = tile;
    n.element = static_cast<int8_t>(element);
    n.waypoint = waypoint;
    n.list = kListNone;
    n.g = g;
    n.h = h;
    n.f = g + h;
    n.parent = parent;
    n.childCount = 0;
    PushCounted(arena_->nodes, n);
    const int id = static_cast<int>(arena_->nodes.size()) - 1;
    arena_->elementFacts[static_cast<size_t>(tile) * 16 + static_cast<size_t>(element)].node = id;
    return id;
}

void PathPlanner::AddOpen(int id) {
    PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
    n.list = kListOpen;
    n.sequence = sequence_++;
    const int64_t nx = TileXOf(n.tile) - TileXOf(legGoal_.tile);
    const int64_t ny = TileYOf(n.tile) - TileYOf(legGoal_.tile);
    n.measure = std::llabs(nx * lineSy_ - ny * lineSx_);
    arena_->openBits[static_cast<size_t>(n.tile)] |= static_cast<uint16_t>(1u << n.element);
    HeapPush(arena_->heap, PathHeapEntry{n.f, TieOf(n, id)});
}

void PathPlanner::AddClosed(int id) {
    PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
    n.list = kListClosed;
    arena_->closedBits[static_cast<size_t>(n.keyTile)] |= static_cast<uint16_t>(1u << n.keyElement);
}

int PathPlanner::PopBestOpen() {
    if (arena_ == nullptr) return -1;  // emptied by Reset
    std::vector<PathHeapEntry>& heap = arena_->heap;
    while (!heap.empty()) {
        const PathHeapEntry e = HeapPop(heap);
        const int id = static_cast<int>(e.tie & kHeapNodeMask);
        PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
        if (n.list != kListOpen || n.f != e.f) continue;  // stale entry
        arena_->openBits[static_cast<size_t>(n.keyTile)] &= static_cast<uint16_t>(~(1u << n.keyElement));
        AddClosed(id);
        return id;
    }
    return -1;
}

void PathPlanner::AddChild(int node, int child) {
    PathSearchNode& n = arena_->nodes[static_cast<size_t>(node)];
    if (n.childCount < 8) n.children[n.childCount++] = child;
}

void PathPlanner::BeginLeg(LegPoint from, LegPoint to) {
    AcquireArena();
    FreeLists();
    sequence_ = 0;  // sequences order the nodes of one leg
    bridgeAllowed_ = !StartOrGoalOnBridge(from.tile, from.element, to.tile, to.element);
    from.element = ElementOrCentre(from.element);
    to.element = ElementOrCentre(to.element);
    legStart_ = from;
    legGoal_ = to;
    goalTile_ = to.tile;
    goalElement_ = to.element;
    lineSx_ = TileXOf(from.tile) - TileXOf(to.tile);
    lineSy_ = TileYOf(from.tile) - TileYOf(to.tile);
    const int64_t h = PathEstimate(from.tile, from.element, to.tile, to.element, column_, distanceWeight_,
                                   exposureWeight_);
    AddOpen(AddNode(from.tile, from.element, -1, 0, h, 1));
}

void PathPlanner::OfferStraightPath() {
    const int64_t c = StraightWalkCost(legStart_.tile, legStart_.element, legGoal_.tile, legGoal_.element, column_,
                                       distanceWeight_, exposureWeight_, nullptr, bridgeAllowed_);
    if (c < 1) {
        straightCost_ = kPathBlockedCost;
        return;
    }
    straightCost_ = c;
    AddOpen(AddNode(legGoal_.tile, legGoal_.element, 0, c, 0, 1));
}

bool PathPlanner::AdvanceWaypoint(RouteRecord* record, LegPoint* from, LegPoint* to) {
    const MapPosition& f = record->previousWaypoint >= 0
                               ? record->waypoints[static_cast<size_t>(record->previousWaypoint)]
                               : record->start;
    const MapPosition& t = record->waypoints[static_cast<size_t>(record->nextWaypoint)];
    *from = {f.tileIndex, f.element};
    *to = {t.tileIndex, t.element};
    record->previousWaypoint = record->nextWaypoint;
    record->nextWaypoint =
        record->nextWaypoint + 1 < static_cast<int>(record->waypoints.size()) ? record->nextWaypoint + 1 : -1;
    return true;
}

bool PathPlanner::Start(RouteRecord* record, bool boarding) {
    boarding_ = boarding;
    if (record == nullptr) return false;
    if (record->HasWaypoints() && record->nextWaypoint < 0) return false;
    column_ = PathCostColumn(record->mobilityClass);
    distanceWeight_ = record->distanceWeight;
    exposureWeight_ = record->exposureWeight;
    LegPoint from{}, to{};
    if (record->HasWaypoints()) {
        AdvanceWaypoint(record, &from, &to);
    } else {
        from = {record->start.tileIndex, record->start.element};
        to = {record->goal.tileIndex, record->goal.element};
    }
    path_.clear();
    hasResult_ = false;
    nodesTaken_ = 0;
    lastGoalCost_ = 0;
    sequence_ = 0;
    if (!IsTileOnMap(from.tile) || !IsTileOnMap(to.tile)) {
        // A place off the map has no path.
        ReleaseArena();
        goalTile_ = to.tile;
        state_ = 2;
        return true;
    }
    BeginLeg(from, to);
    legDirection_ = static_cast<uint8_t>(GetDirectionBetween(from.tile, 5, to.tile, 5, nullptr));
    if (IsGoalTileBlocked(goalTile_, column_)) {
        ReleaseArena();
        state_ = 2;
        return true;
    }
    OfferStraightPath();
    state_ = 1;
    return true;
}

void PathPlanner::ExpandNode(int id) {
    const PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
    const int tile = n.tile, element = n.element;
    // The direction toward the leg goal, as GetDirectionBetween gives it in
    // octant mode for this offset, kept for the next node with the same one.
    PathSearchArena& a = *arena_;
    const int w = mapWidth_, h = mapHeight_;
    if (a.directionsWidth != w || a.directionsHeight != h) {
        a.directions.assign(static_cast<size_t>(8 * w + 1) * static_cast<size_t>(8 * h + 1), 255);
        a.directionsWidth = w;
        a.directionsHeight = h;
    }
    const int dx = (legGoal_.tile % w - tile % w) * 4 + legGoal_.element % 4 - element % 4;
    const int dy = (legGoal_.tile / w - tile / w) * 4 + legGoal_.element / 4 - element / 4;
    uint8_t& known = a.directions[static_cast<size_t>(dy + 4 * h) * static_cast<size_t>(8 * w + 1) +
                                  static_cast<size_t>(dx + 4 * w)];
    if (known == 255) {
        int octant = -1;
        known = static_cast<uint8_t>(GetDirectionBetween(tile, element, legGoal_.tile, legGoal_.element, &octant));
    }
    const int d = known;
    static const int kOrder[8] = {0, -1, 1, -2, 2, -3, 3, -4};
    for (int k : kOrder) {
        const int dir = ((d + k) % 8 + 8) % 8;
        int nt = tile, ne = element;
        if (!StepElement(dir, &nt, &ne)) continue;
        RelaxNeighbour(id, nt, ne, dir);
    }
}

void PathPlanner::RelaxNeighbour(int id, int tile, int element, int direction) {
    const PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
    const int64_t ng = n.g;
    int ft = -1, fe = -1;
    const int32_t c = StepCost(n.tile, n.element, tile, element, direction, &ft, &fe);
    const int64_t g = c != 0 ? ng + c : (ng >= kPathBlockedCost ? ng + 1 : kPathBlockedCost);
    if (ft != -1 && (ft != tile || fe != element)) {
        tile = ft;
        if (fe >= 0 && fe <= 15) element = fe;
    }
    if (!IsTileOnMap(tile)) return;
    const uint16_t bit = static_cast<uint16_t>(1u << element);
    const size_t key = static_cast<size_t>(tile) * 16 + static_cast<size_t>(element);
    if (arena_->openBits[static_cast<size_t>(tile)] & bit) {
        const int other = arena_->elementFacts[key].node;
        AddChild(id, other);
        PathSearchNode& o = arena_->nodes[static_cast<size_t>(other)];
        if (g < o.g) {
            o.parent = id;
            o.g = g;
            o.f = g + o.h;
            HeapPush(arena_->heap, PathHeapEntry{o.f, TieOf(o, other)});
        }
        return;
    }
    if (arena_->closedBits[static_cast<size_t>(tile)] & bit) {
        const int other = arena_->elementFacts[key].node;
        AddChild(id, other);
        PathSearchNode& o = arena_->nodes[static_cast<size_t>(other)];
        if (g < o.g) {
            o.parent = id;
            o.g = g;
            o.f = g + o.h;
            PropagateCost(other);
        }
        return;
    }
    // The estimate is needed only by a new node (a known node keeps its own).
    const int64_t h = Estimate(tile, element);
    const int made = AddNode(tile, element, id, g, h, 0);
    AddChild(id, made);
    if (c != 0) AddOpen(made);
    else AddClosed(made);
}

void PathPlanner::PropagateCost(int id) {
    std::vector<int32_t>& stack = arena_->stack;
    stack.clear();
    int current = id;
    for (;;) {
        const PathSearchNode& n = arena_->nodes[static_cast<size_t>(current)];
        for (int i = 0; i < n.childCount; ++i) {
            const PathSearchNode& parent = arena_->nodes[static_cast<size_t>(current)];
            const int child = parent.children[i];
            PathSearchNode& s = arena_->nodes[static_cast<size_t>(child)];
            int octant = -1;
            const int dir = GetDirectionBetween(parent.tile, parent.element, s.tile, s.element, &octant);
            const int32_t c = StepCost(parent.tile, parent.element, s.tile, s.element, dir, nullptr, nullptr);
            const int64_t add = c != 0 ? c : (parent.g >= kPathBlockedCost ? 1 : kPathBlockedCost);
            const int64_t ng = parent.g + add;
            if (ng < s.g) {
                s.g = ng;
                s.f = ng + s.h;
                s.parent = current;
                if (s.list == kListOpen) {
                    HeapPush(arena_->heap, PathHeapEntry{s.f, TieOf(s, child)});
                }
                PushCounted(stack, child);
            }
        }
        if (stack.empty()) break;
        current = stack.back();
        stack.pop_back();
    }
}

int PathPlanner::SmoothPath() {
    if (result_ < 0) return 0;
    std::vector<PathSearchNode>& nodes = arena_->nodes;
    PathSearchNode& r = nodes[static_cast<size_t>(result_)];
    const int64_t bound = static_cast<int64_t>(nodes.size());
    if (straightCost_ > 0 && r.parent >= 0 && straightCost_ < r.g) {
        r.g = straightCost_;
        r.f = straightCost_ + r.h;
        PathSearchNode& p = nodes[static_cast<size_t>(r.parent)];
        p.tile = legStart_.tile;
        p.element = static_cast<int8_t>(legStart_.element);
        p.parent = -1;
    } else {
        int p = result_;
        for (int64_t guard = 0; guard <= bound; ++guard) {
            PathSearchNode& pn = nodes[static_cast<size_t>(p)];
            if (pn.parent < 0) break;
            const int q = pn.parent;
            PathSearchNode& qn = nodes[static_cast<size_t>(q)];
            if (qn.parent < 0) break;
            const int rr = qn.parent;
            const PathSearchNode& rn = nodes[static_cast<size_t>(rr)];
            bool obstacle = false;
            int64_t t = StraightWalkCost(pn.tile, pn.element, rn.tile, rn.element, column_, distanceWeight_,
                                         exposureWeight_, &obstacle, bridgeAllowed_);
            if (column_ != kPathFootColumn && t > distanceWeight_) t -= distanceWeight_;
            if (t > 0 && !obstacle && t <= pn.g - rn.g) {
                pn.parent = rr;
                pn.g = rn.g + t;
                pn.f = pn.h + pn.g;
                qn.parent = -1;
            } else {
                p = q;
            }
        }
    }
    int count = 0;
    for (int p = result_; p >= 0 && count <= bound; p = nodes[static_cast<size_t>(p)].parent) ++count;
    return count;
}

void PathPlanner::FinishPath() {
    int n = SmoothPath();
    while (n >= 128) {
        const int m = SmoothPath();
        if (m >= n) break;
        n = m;
    }
    if (result_ < 0) return;
    std::vector<int32_t>& stack = arena_->stack;
    stack.clear();
    const size_t bound = arena_->nodes.size();
    for (int p = result_; p >= 0 && stack.size() <= bound; p = arena_->nodes[static_cast<size_t>(p)].parent) {
        PushCounted(stack, p);
    }
    while (!stack.empty()) {
        const PathSearchNode& c = arena_->nodes[static_cast<size_t>(stack.back())];
        stack.pop_back();
        const PathStepEntry e{static_cast<int16_t>(c.tile), c.element, c.waypoint};
        if (e.waypoint != 0 && !path_.empty()) {
            const PathStepEntry& last = path_.back();
            if (last.waypoint != 0 && last.tile == e.tile && last.element == e.element) continue;
        }
        path_.push_back(e);
    }
    FreeLists();
}

bool PathPlanner::Step(RouteRecord* record) {
    const SliceScope slice;
    const int64_t t0 = Now();
    if (state_ != 1) return true;
    BeginSlice();
    for (;;) {
        if (Now() >= t0 + kPathSliceMs) return false;
        const int id = PopBestOpen();
        result_ = id;
        if (id < 0) {
            Reset();
            state_ = 2;
            return true;
        }
        ++nodesTaken_;
        PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
        if (n.tile != goalTile_) {
            ExpandNode(id);
            continue;
        }
        if (n.element >= 0 && n.element <= 15) goalElement_ = n.element;
        n.waypoint = 1;
        if (n.g >= kPathBlockedCost) {
            Reset();
            state_ = 2;
            return true;
        }
        lastGoalCost_ = n.g;
        FinishPath();
        if (record != nullptr && record->HasWaypoints() && record->nextWaypoint >= 0) {
            LegPoint from{}, to{};
            AdvanceWaypoint(record, &from, &to);
            if (!IsTileOnMap(from.tile) || !IsTileOnMap(to.tile)) {
                Reset();
                state_ = 2;
                return true;
            }
            BeginLeg(from, to);
            OfferStraightPath();
            return false;
        }
        hasResult_ = true;
        ReleaseArena();
        state_ = 2;
        return true;
    }
}

bool PathPlanner::FinishEarly() {
    if (state_ != 1) return false;
    state_ = 2;
    if (result_ < 0) {
        ReleaseArena();
        return false;
    }
    FinishPath();
    hasResult_ = true;
    ReleaseArena();
    return true;
}

bool PathPlanner::GetStep(int n, MapPosition* position, int* waypointFlag) const {
    if (n < 0 || n >= static_cast<int>(path_.size())) return false;
    const PathStepEntry& e = path_[static_cast<size_t>(n)];
    if (position != nullptr) position->SetTile(e.tile, e.element, nullptr);
    if (waypointFlag != nullptr) *waypointFlag = e.waypoint;
    return true;
}

void PathPlanner::BeginSlice() {
    const BattleMap& m = CurrentBattleMap();
    map_ = &m;
    mapWidth_ = m.width;
    mapHeight_ = m.height;
    // The estimate's unit as PathEstimate takes it.
    const int64_t open = m.elements.size() > static_cast<size_t>(kOpenGroundElement)
                             ? (column_ >= 0 && column_ <= 4
                                    ? m.elements[static_cast<size_t>(kOpenGroundElement)].classCost[column_]
                                    : m.elements[static_cast<size_t>(kOpenGroundElement)].footCost[1])
                             : 0;
    estimateUnit_ = static_cast<int64_t>(distanceWeight_) * open + exposureWeight_;
    if (arena_ == nullptr) return;
    // A new stamp: the facts of the last slice are stale.
    if (++arena_->stamp == 0) {
        for (PathElementFacts& f : arena_->elementFacts) f.stamp = 0;
        for (PathTileFacts& f : arena_->tileFacts) f.stamp = 0;
        arena_->stamp = 1;
    }
}

bool PathPlanner::StepElement(int direction, int* tile, int* element) const {
    static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int w = mapWidth_;
    if (w <= 0) return false;
    const int ex = (*tile % w) * 4 + *element % 4 + kDx[direction];
    const int ey = (*tile / w) * 4 + *element / 4 + kDy[direction];
    if (ex < 0 || ey < 0 || ex >= 4 * w || ey >= 4 * mapHeight_) return false;
    *tile = (ey / 4) * w + ex / 4;
    *element = (ey % 4) * 4 + ex % 4;
    return true;
}

int32_t PathPlanner::StepCost(int fromTile, int fromElement, int toTile, int toElement, int direction, int* farTile,
                              int* farElement) {
    if (farTile != nullptr) *farTile = -1;
    if (farElement != nullptr) *farElement = -1;
    const BattleMap& m = *map_;
    if (toTile < 0 || toTile >= m.tileCount || toElement < 0 || toElement > 15) return 0;
    PathSearchArena& a = *arena_;
    auto facts = [&](int tile, int element) -> const PathElementFacts& {
        PathElementFacts& f = a.elementFacts[static_cast<size_t>(tile) * 16 + static_cast<size_t>(element)];
        if (f.stamp != a.stamp) {
            f.stamp = a.stamp;
            f.enterable = CanColumnEnterElement(tile, element, column_, false) ? 1 : 0;
            const int id = m.tiles[static_cast<size_t>(tile)].elementId[element];
            const bool known = id >= 0 && static_cast<size_t>(id) < m.elements.size();
            f.bridgeEnd = id == kElementBridgeEnd || !known ||
                                  (known && HasFlag(m.elements[static_cast<size_t>(id)], kElemFlagBridge))
                              ? 1
                              : 0;
        }
        return f;
    };
    if (!facts(toTile, toElement).enterable) return 0;
    // Steps that touch a bridge (and an unknown from element) are priced by
    // the full rules.
    if (fromTile < 0 || fromTile >= m.tileCount || fromElement < 0 || fromElement > 15 ||
        facts(fromTile, fromElement).bridgeEnd || facts(toTile, toElement).bridgeEnd) {
        return PathStepCost(fromTile, fromElement, toTile, toElement, direction, column_, distanceWeight_,
                            exposureWeight_, bridgeAllowed_, farTile, farElement);
    }
    const MapElementType& target =
        m.elements[static_cast<size_t>(m.tiles[static_cast<size_t>(toTile)].elementId[toElement])];
    int64_t cost;
    if (column_ < 0 || column_ > 4) {
        cost = target.footCost[1];
    } else {
        cost = ElementStepCost(column_, fromTile, fromElement, toTile, toElement, direction, false);
        if (cost > 0) {
            if (ElementBogValue(target) > 0) cost += ElementBogValue(target);
            if (ElementBreakdownValue(target) > 0) cost += 5 * static_cast<int64_t>(ElementBreakdownValue(target));
        }
    }
    if ((direction & 1) != 0) cost = PathDiagonalCost(cost);
    int64_t total = cost * distanceWeight_;
    if (total > 0) {
        PathTileFacts& t = a.tileFacts[static_cast<size_t>(toTile)];
        if (t.stamp != a.stamp) {
            t.stamp = a.stamp;
            t.exposure = ExposurePenalty(toTile, column_, exposureWeight_);
        }
        total += t.exposure;
    }
    if (total <= 0) return 0;
    return SaturateStep(total);
}

int64_t PathPlanner::Estimate(int tile, int element) const {
    // PathEstimate between element centres: the distance in single
    // precision (the squares are exact in a float on any map), then
    // (d x 0.5) x 0.5 x v truncated, or v within 2 units.
    const int w = mapWidth_;
    const int dx = ((tile % w) * 8 + (element % 4) * 2) - ((legGoal_.tile % w) * 8 + (legGoal_.element % 4) * 2);
    const int dy = ((tile / w) * 8 + (element / 4) * 2) - ((legGoal_.tile / w) * 8 + (legGoal_.element / 4) * 2);
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const int64_t v = estimateUnit_;
    if (d > 2.0f) return static_cast<int64_t>((d * 0.5f) * 0.5f * static_cast<float>(v));
    return v;
}
