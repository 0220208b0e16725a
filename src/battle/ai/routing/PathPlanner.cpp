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

// f is always g + h, so it is not kept.
struct PathSearchNode {
    int64_t g, h;
    int32_t keyTile;  // the element the node was made for (its index entry)
    int32_t tile;
    int8_t keyElement;
    int8_t element;
    uint8_t waypoint;
    uint8_t list;
    uint32_t measure;
    uint32_t sequence;
    int32_t parent;
    int32_t childCount;
    int32_t children[8];
};

// A heap entry: f, then one word of the line measure, the insertion
// sequence and the node. A map has fewer than 32768 tiles (a path entry's
// tile is 16-bit), so a leg has fewer than 2^19 nodes and sequences, and the
// measure |N.x S.y - N.y S.x| stays below 2 x width x height < 2^16.
// The entry is one 128-bit key, f (its sign bit flipped, so that unsigned
// order is signed order) above the tie word, compared in one step.
struct PathHeapEntry {
    unsigned __int128 key;
    PathHeapEntry() = default;
    PathHeapEntry(int64_t f, uint64_t tie)  // tie: measure << 40 | sequence << 20 | node
        : key((static_cast<unsigned __int128>(static_cast<uint64_t>(f) ^ (uint64_t{1} << 63)) << 64) | tie) {}
    int64_t F() const { return static_cast<int64_t>(static_cast<uint64_t>(key >> 64) ^ (uint64_t{1} << 63)); }
    uint64_t Tie() const { return static_cast<uint64_t>(key); }
};
constexpr int kHeapNodeBits = 20;
constexpr uint64_t kHeapNodeMask = (uint64_t{1} << kHeapNodeBits) - 1;

// What a search reads of an element and a tile, filled on first use within
// one Step (a slice): the map may change between slices, never inside one.
// The facts of a tile's 16 elements are filled together, on the first use
// of one of them in the slice; the tile's stamp tells they are current.
struct PathElementFacts {
    int32_t node = -1;      // the element's node in this leg (the per-element index), -1 none
    // A foot step onto the element that touches no bridge, straight and
    // diagonal: the step cost with weights and exposure (0 blocked).
    int32_t footStraight = 0;
    int32_t footDiagonal = 0;
    uint8_t enterable = 0;  // CanColumnEnterElement for the search's column, no approach flag
    uint8_t bridgeEnd = 0;  // the element is a bridge approach or has the bridge flag
    uint8_t height = 0;     // ElementGroundHeight (a known element)
    const MapElementType* type = nullptr;  // null: the id lies outside the element table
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
inline bool HeapBefore(const PathHeapEntry& a, const PathHeapEntry& b) { return a.key < b.key; }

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
    // The hole goes down to the smallest child (chosen without branches)
    // while that child comes before the last entry.
    PathHeapEntry* h = heap.data();
    size_t i = 0;
    for (;;) {
        const size_t first = 4 * i + 1;
        if (first >= n) break;
        size_t best = first;
        unsigned __int128 bestKey = h[first].key;
        const size_t end = std::min(first + 4, n);
        for (size_t c = first + 1; c < end; ++c) {
            const unsigned __int128 k = h[c].key;
            const bool less = k < bestKey;
            best = less ? c : best;
            bestKey = less ? k : bestKey;
        }
        if (!(bestKey < last.key)) break;
        h[i].key = bestKey;
        i = best;
    }
    h[i] = last;
    return top;
}

template <typename T>
void PushCounted(std::vector<T>& v, const T& value) {
    if (v.size() == v.capacity()) ++Pool().growths;
    v.push_back(value);
}

int TileXOf(int tile) { return tile % CurrentBattleMap().width; }
int TileYOf(int tile) { return tile / CurrentBattleMap().width; }

// One element step in each direction: the element grid offsets.
constexpr int kStepDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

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
        // A leg makes at most one node per element (and the straight path's
        // goal): room for them all at once, so that the first long search of
        // a battle neither copies its nodes on growth nor touches its pages
        // twice. Pages are touched only as nodes are made.
        arena_->nodes.reserve(tiles * 16 + 2);
        arena_->heap.reserve(tiles * 16 + 2);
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
    std::vector<PathSearchNode>& nodes = arena_->nodes;
    if (nodes.size() == nodes.capacity()) ++Pool().growths;
    PathSearchNode& n = nodes.emplace_back();
    n.keyTile = tile;
    n.keyElement = static_cast<int8_t>(element);
    n.tile = tile;
    n.element = static_cast<int8_t>(element);
    n.waypoint = waypoint;
    n.list = kListNone;
    n.g = g;
    n.h = h;
    n.parent = parent;
    n.childCount = 0;
    const int id = static_cast<int>(nodes.size()) - 1;
    arena_->elementFacts[static_cast<size_t>(tile) * 16 + static_cast<size_t>(element)].node = id;
    return id;
}

void PathPlanner::AddOpen(int id) {
    const PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
    AddOpenAt(id, TileXOf(n.tile), TileYOf(n.tile));
}

void PathPlanner::AddOpenAt(int id, int tileX, int tileY) {
    PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
    n.list = kListOpen;
    n.sequence = sequence_++;
    const int64_t nx = tileX - goalX_;
    const int64_t ny = tileY - goalY_;
    n.measure = static_cast<uint32_t>(std::llabs(nx * lineSy_ - ny * lineSx_));
    arena_->openBits[static_cast<size_t>(n.tile)] |= static_cast<uint16_t>(1u << n.element);
    HeapPush(arena_->heap, PathHeapEntry{n.g + n.h, TieOf(n, id)});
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
        const int id = static_cast<int>(e.Tie() & kHeapNodeMask);
        PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
        if (n.list != kListOpen || n.g + n.h != e.F()) continue;  // stale entry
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
    goalX_ = TileXOf(to.tile);
    goalY_ = TileYOf(to.tile);
    goalElementX_ = goalX_ * 4 + to.element % 4;
    goalElementY_ = goalY_ * 4 + to.element / 4;
    lineSx_ = TileXOf(from.tile) - goalX_;
    lineSy_ = TileYOf(from.tile) - goalY_;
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
    PathSearchArena& a = *arena_;
    const int w = mapWidth_, h = mapHeight_;
    if (a.directionsWidth != w || a.directionsHeight != h) {
        a.directions.assign(static_cast<size_t>(8 * w + 1) * static_cast<size_t>(8 * h + 1), 255);
        a.directionsWidth = w;
        a.directionsHeight = h;
    }
    // The node's place on the element grid (the only division of the expansion).
    const int tileX = tile % w, tileY = tile / w;
    const int ex = tileX * 4 + element % 4;
    const int ey = tileY * 4 + element / 4;
    // The direction toward the leg goal, as GetDirectionBetween gives it in
    // octant mode for this offset, kept for the next node with the same one.
    const int dx = goalElementX_ - ex;
    const int dy = goalElementY_ - ey;
    uint8_t& known = a.directions[static_cast<size_t>(dy + 4 * h) * static_cast<size_t>(8 * w + 1) +
                                  static_cast<size_t>(dx + 4 * w)];
    if (known == 255) {
        int octant = -1;
        known = static_cast<uint8_t>(GetDirectionBetween(tile, element, legGoal_.tile, legGoal_.element, &octant));
    }
    const int d = known;
    const PathElementFacts& from = Facts(tile, element);
    const int gridW = 4 * w, gridH = 4 * h;
    static const int kOrder[8] = {0, -1, 1, -2, 2, -3, 3, -4};
    for (int k : kOrder) {
        const int dir = (d + k) & 7;  // (d + k) mod 8
        const int nx = ex + kStepDx[dir];
        const int ny = ey + kStepDy[dir];
        if (nx < 0 || ny < 0 || nx >= gridW || ny >= gridH) continue;
        const int ntx = nx / 4, nty = ny / 4;
        RelaxNeighbour(id, nty * w + ntx, (ny % 4) * 4 + nx % 4, dir, ntx, nty, ex, ey, from);
    }
}

void PathPlanner::RelaxNeighbour(int id, int tile, int element, int direction, int tileX, int tileY, int fromX,
                                 int fromY, const PathElementFacts& from) {
    const PathSearchNode& n = arena_->nodes[static_cast<size_t>(id)];
    const int64_t ng = n.g;
    int32_t c;
    // A step that touches no bridge is priced from the facts (a foot step
    // reads its cost from the target's); a bridge step by the full rules.
    const PathElementFacts& to = Facts(tile, element);
    if (!to.enterable) {
        c = 0;
    } else if (!from.bridgeEnd && !to.bridgeEnd) {
        c = column_ == kPathFootColumn ? ((direction & 1) != 0 ? to.footDiagonal : to.footStraight)
                                       : VehicleStepCost(fromX, fromY, direction, from, to, tile);
    } else {
        int ft = -1, fe = -1;
        c = StepCost(n.tile, n.element, tile, element, direction, &ft, &fe);
        if (ft != -1 && (ft != tile || fe != element)) {
            tile = ft;
            if (fe >= 0 && fe <= 15) element = fe;
            if (tile >= 0 && tile < mapTileCount_) {
                tileX = tile % mapWidth_;
                tileY = tile / mapWidth_;
            }
        }
    }
    const int64_t g = c != 0 ? ng + c : (ng >= kPathBlockedCost ? ng + 1 : kPathBlockedCost);
    if (tile < 0 || tile >= mapTileCount_) return;
    PathSearchArena& a = *arena_;
    const uint16_t bit = static_cast<uint16_t>(1u << element);
    const size_t key = static_cast<size_t>(tile) * 16 + static_cast<size_t>(element);
    if (a.openBits[static_cast<size_t>(tile)] & bit) {
        const int other = a.elementFacts[key].node;
        AddChild(id, other);
        PathSearchNode& o = a.nodes[static_cast<size_t>(other)];
        if (g < o.g) {
            o.parent = id;
            o.g = g;
            HeapPush(a.heap, PathHeapEntry{g + o.h, TieOf(o, other)});
        }
        return;
    }
    if (a.closedBits[static_cast<size_t>(tile)] & bit) {
        const int other = a.elementFacts[key].node;
        AddChild(id, other);
        PathSearchNode& o = a.nodes[static_cast<size_t>(other)];
        if (g < o.g) {
            o.parent = id;
            o.g = g;
            PropagateCost(other);
        }
        return;
    }
    // The estimate is needed only by a new node (a known node keeps its own).
    const int64_t h = Estimate(tileX, tileY, element);
    const int made = AddNode(tile, element, id, g, h, 0);
    AddChild(id, made);
    if (c != 0) AddOpenAt(made, tileX, tileY);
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
                s.parent = current;
                if (s.list == kListOpen) {
                    HeapPush(arena_->heap, PathHeapEntry{ng + s.h, TieOf(s, child)});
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
    mapTileCount_ = m.tileCount;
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
        for (PathTileFacts& f : arena_->tileFacts) f.stamp = 0;
        arena_->stamp = 1;
    }
}

const PathElementFacts& PathPlanner::Facts(int tile, int element) {
    PathSearchArena& a = *arena_;
    if (a.tileFacts[static_cast<size_t>(tile)].stamp != a.stamp) FillTileFacts(tile);
    return a.elementFacts[static_cast<size_t>(tile) * 16 + static_cast<size_t>(element)];
}

void PathPlanner::FillTileFacts(int tile) {
    PathSearchArena& a = *arena_;
    const BattleMap& m = *map_;
    PathTileFacts& tf = a.tileFacts[static_cast<size_t>(tile)];
    tf.stamp = a.stamp;
    tf.exposure = ExposurePenalty(tile, column_, exposureWeight_);
    const MapTile& t = m.tiles[static_cast<size_t>(tile)];
    const bool foot = column_ == kPathFootColumn;
    // A vehicle may enter an element of non-zero cost whose eight neighbours
    // lie on the map and have non-zero costs (CanColumnEnterElement): the
    // tile's elements and the ring round them, 6 x 6 on the element grid.
    bool passable[6][6] = {};
    if (!foot) {
        const int w = m.width, h = m.height;
        const int ex0 = (tile % w) * 4 - 1, ey0 = (tile / w) * 4 - 1;
        for (int r = 0; r < 6; ++r) {
            const int ey = ey0 + r;
            if (ey < 0 || ey >= 4 * h) continue;
            for (int c = 0; c < 6; ++c) {
                const int ex = ex0 + c;
                if (ex < 0 || ex >= 4 * w) continue;
                const int id = m.tiles[static_cast<size_t>((ey / 4) * w + ex / 4)].elementId[(ey % 4) * 4 + ex % 4];
                passable[r][c] = id >= 0 && static_cast<size_t>(id) < m.elements.size() &&
                                 m.elements[static_cast<size_t>(id)].classCost[column_] != 0;
            }
        }
    }
    PathElementFacts* facts = &a.elementFacts[static_cast<size_t>(tile) * 16];
    for (int element = 0; element < 16; ++element) {
        PathElementFacts& f = facts[element];
        const int id = t.elementId[element];
        const bool known = id >= 0 && static_cast<size_t>(id) < m.elements.size();
        const MapElementType* type = known ? &m.elements[static_cast<size_t>(id)] : nullptr;
        f.type = type;
        f.bridgeEnd = id == kElementBridgeEnd || !known || HasFlag(*type, kElemFlagBridge) ? 1 : 0;
        f.height = known ? static_cast<uint8_t>(t.elementHeight[element] + type->floorLevel * 12) : 0;
        f.footStraight = 0;
        f.footDiagonal = 0;
        if (foot) {
            f.enterable = known && type->footCost[1] != 0;
            if (f.enterable && !f.bridgeEnd) {
                const int64_t cost = type->footCost[1];
                f.footStraight = WeighStep(tile, cost);
                f.footDiagonal = WeighStep(tile, PathDiagonalCost(cost));
            }
        } else {
            const int r = element / 4 + 1, c = element % 4 + 1;
            bool enter = passable[r][c];
            for (int dr = -1; dr <= 1 && enter; ++dr)
                for (int dc = -1; dc <= 1 && enter; ++dc) enter = passable[r + dr][c + dc];
            f.enterable = enter ? 1 : 0;
        }
    }
}

int32_t PathPlanner::WeighStep(int toTile, int64_t cost) {
    int64_t total = cost * distanceWeight_;
    if (total > 0) total += arena_->tileFacts[static_cast<size_t>(toTile)].exposure;
    if (total <= 0) return 0;
    return SaturateStep(total);
}

int32_t PathPlanner::VehicleStepCost(int fromX, int fromY, int direction, const PathElementFacts& from,
                                     const PathElementFacts& to, int toTile) {
    // ElementStepCost for a step that touches no bridge element, from the
    // facts: the element beyond the target and both flanks must lie on the
    // map; a closed flank closes the step unless it is a bridge.
    const int gridW = 4 * mapWidth_, gridH = 4 * mapHeight_;
    auto at = [&](int dir, int x, int y, const PathElementFacts** out) {
        x += kStepDx[dir];
        y += kStepDy[dir];
        if (x < 0 || y < 0 || x >= gridW || y >= gridH) return false;
        *out = &Facts((y / 4) * mapWidth_ + x / 4, (y % 4) * 4 + x % 4);
        return true;
    };
    const PathElementFacts *left = nullptr, *right = nullptr;
    const int beyondX = fromX + 2 * kStepDx[direction], beyondY = fromY + 2 * kStepDy[direction];
    if (beyondX < 0 || beyondY < 0 || beyondX >= gridW || beyondY >= gridH) return 0;
    if (!at((direction + 7) & 7, fromX, fromY, &left)) return 0;
    if (!at((direction + 1) & 7, fromX, fromY, &right)) return 0;
    const MapElementType* target = to.type;
    if (target == nullptr || left->type == nullptr || right->type == nullptr) return 0;
    int64_t m = target->classCost[column_];
    const int64_t u = left->type->classCost[column_];
    const int64_t v = right->type->classCost[column_];
    if (m == 0) return 0;
    if (u == 0 || v == 0) {
        if ((u == 0 && !HasFlag(*left->type, kElemFlagBridge)) || (v == 0 && !HasFlag(*right->type, kElemFlagBridge)))
            return 0;
        const BattleMap& map = *map_;
        if (static_cast<size_t>(kElementBridgeEnd) >= map.elements.size()) return 0;
        m = map.elements[static_cast<size_t>(kElementBridgeEnd)].classCost[column_];
    }
    const double r = static_cast<double>(u + 2 * m + v) / 4.0 + 0.5;
    int64_t cost;
    if (r >= static_cast<double>(INT32_MAX)) cost = INT32_MAX;
    else if (r <= static_cast<double>(INT32_MIN)) cost = INT32_MIN;
    else cost = static_cast<int64_t>(r);
    if (to.height > from.height && !HasFlag(*target, kElemFlagNoClimbCost)) cost += to.height - from.height;
    if (cost > INT32_MAX) cost = INT32_MAX;
    if (cost < INT32_MIN) cost = INT32_MIN;
    // The drive's extras, the diagonal factor, weights and exposure (StepCost).
    if (cost > 0) {
        if (ElementBogValue(*target) > 0) cost += ElementBogValue(*target);
        if (ElementBreakdownValue(*target) > 0) cost += 5 * static_cast<int64_t>(ElementBreakdownValue(*target));
    }
    if ((direction & 1) != 0) cost = PathDiagonalCost(cost);
    return WeighStep(toTile, cost);
}

int32_t PathPlanner::StepCost(int fromTile, int fromElement, int toTile, int toElement, int direction, int* farTile,
                              int* farElement) {
    if (farTile != nullptr) *farTile = -1;
    if (farElement != nullptr) *farElement = -1;
    const BattleMap& m = *map_;
    if (toTile < 0 || toTile >= m.tileCount || toElement < 0 || toElement > 15) return 0;
    if (!Facts(toTile, toElement).enterable) return 0;
    // Steps that touch a bridge (and an unknown from element) are priced by
    // the full rules.
    if (fromTile < 0 || fromTile >= m.tileCount || fromElement < 0 || fromElement > 15 ||
        Facts(fromTile, fromElement).bridgeEnd || Facts(toTile, toElement).bridgeEnd) {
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
    return WeighStep(toTile, cost);
}

int64_t PathPlanner::Estimate(int tileX, int tileY, int element) const {
    // PathEstimate between element centres: the distance in single
    // precision (the squares are exact in a float on any map), then
    // (d x 0.5) x 0.5 x v truncated, or v within 2 units.
    const int dx = (tileX * 4 + element % 4 - goalElementX_) * 2;
    const int dy = (tileY * 4 + element / 4 - goalElementY_) * 2;
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const int64_t v = estimateUnit_;
    if (d > 2.0f) return static_cast<int64_t>((d * 0.5f) * 0.5f * static_cast<float>(v));
    return v;
}
