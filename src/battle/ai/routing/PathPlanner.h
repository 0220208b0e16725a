#pragma once
// The path planner: a weighted A* search over tile elements for one mover,
// leg by leg along a route record's waypoints, in slices of at most 50 ms of
// an injected millisecond clock.
//
// The open set is a binary heap keyed (f, distance from the leg's start-goal
// line, insertion sequence), which takes exactly the node a newest-first
// linear scan that prefers the lower f, then the smaller line distance, then
// the older node would take. Lowered costs push a fresh heap entry; stale
// entries are skipped when popped. g, h and f are 64-bit.
//
// Search nodes live in an arena borrowed from a pool shared by all planners
// and given back when the search ends or on Reset, so idle planners hold no
// nodes and a warm search allocates nothing. Membership of an element in the
// open or closed set is a bit of its tile's word; a per-element index finds
// its node.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/ai/routing/PathCosts.h"
#include "battle/map/MapPosition.h"
#include "battle/units/UnitHooks.h"

struct BattleMap;
struct RouteRecord;

// The routing's millisecond clock. The game installs the platform's
// monotonic clock; the default (tools, tests) never moves, so every search
// ends within the Step that begins it. SetRoutingClock returns the clock it
// replaces (for a caller that puts it back).
using RoutingClock = std::function<int64_t()>;
RoutingClock SetRoutingClock(RoutingClock clock);
int64_t RoutingNowMs();

inline constexpr int kPathSliceMs = 50;

// Called on entering (true) and on leaving (false) every PathPlanner::Step:
// the benchmarks time the command tick without its search slices through it.
// None by default. SetPathSliceObserver returns the observer it replaces.
using PathSliceObserver = void (*)(bool entering);
PathSliceObserver SetPathSliceObserver(PathSliceObserver observer);

struct PathStepEntry {
    int16_t tile;
    int8_t element;
    uint8_t waypoint;
};

struct PathSearchArena;
struct PathElementFacts;

class PathPlanner : public PathPlannerRecord {
public:
    PathPlanner();
    ~PathPlanner() override;
    PathPlanner(const PathPlanner&) = delete;
    PathPlanner& operator=(const PathPlanner&) = delete;

    bool Start(RouteRecord* record, bool boarding);
    bool Step(RouteRecord* record);
    bool FinishEarly();
    bool GetStep(int n, MapPosition* position, int* waypointFlag) const;
    void Reset() override;

    // A clock for this planner only (tests of the slicing); empty: the routing clock.
    void SetClock(RoutingClock clock) { clock_ = std::move(clock); }

    int State() const { return state_; }
    bool HasResult() const { return hasResult_; }
    int PathLength() const { return static_cast<int>(path_.size()); }
    const std::vector<PathStepEntry>& Path() const { return path_; }
    int64_t StraightCost() const { return straightCost_; }
    int GoalTile() const { return goalTile_; }
    int GoalElement() const { return goalElement_; }
    // The leg goal's g of the last finished leg (before smoothing) and the
    // number of nodes taken from the open set since Start (statistics).
    int64_t LastGoalCost() const { return lastGoalCost_; }
    int64_t NodesExpanded() const { return nodesTaken_; }
    bool HoldsArena() const { return arena_ != nullptr; }

private:
    struct LegPoint {
        int tile;
        int element;
    };
    int64_t Now() const;

public:
    // The clock this planner reads, in milliseconds.
    int64_t NowMs() const { return Now(); }

private:
    void BeginLeg(LegPoint from, LegPoint to);
    void OfferStraightPath();
    int AddNode(int tile, int element, int parent, int64_t g, int64_t h, uint8_t waypoint);
    void AddOpen(int node);
    void AddOpenAt(int node, int tileX, int tileY);
    void AddClosed(int node);
    int PopBestOpen();
    void ExpandNode(int node);
    void RelaxNeighbour(int node, int tile, int element, int direction, int tileX, int tileY, int fromX, int fromY,
                        const PathElementFacts& from);
    void PropagateCost(int node);
    void AddChild(int node, int child);
    void FinishPath();
    int SmoothPath();
    void FreeLists();
    void AcquireArena();
    void ReleaseArena();
    bool AdvanceWaypoint(RouteRecord* record, LegPoint* from, LegPoint* to);
    // The search's own forms of the step cost and the estimate, with the
    // facts of the elements and tiles it reads kept for the slice; each gives
    // exactly what PathStepCost and PathEstimate give. Facts fills an
    // tile's element facts on the first use of one in the slice; WeighStep
    // applies the distance weight and the tile's exposure to a step's cost;
    // VehicleStepCost prices a vehicle step that touches no bridge.
    void BeginSlice();
    const PathElementFacts& Facts(int tile, int element);
    void FillTileFacts(int tile);
    int32_t WeighStep(int toTile, int64_t cost);
    int32_t VehicleStepCost(int fromX, int fromY, int direction, const PathElementFacts& from,
                            const PathElementFacts& to, int toTile);
    int32_t StepCost(int fromTile, int fromElement, int toTile, int toElement, int direction, int* farTile,
                     int* farElement);
    int64_t Estimate(int tileX, int tileY, int element) const;

    int16_t state_ = 0;
    uint8_t legDirection_ = 255;
    int column_ = kPathFootColumn;
    int distanceWeight_ = 1;
    int exposureWeight_ = 1;
    int goalTile_ = -1;
    int goalElement_ = 255;
    LegPoint legStart_{-1, -1};
    LegPoint legGoal_{-1, -1};
    int64_t straightCost_ = kPathBlockedCost;
    bool bridgeAllowed_ = true;
    bool boarding_ = false;
    int result_ = -1;  // node index in the arena
    bool hasResult_ = false;
    int64_t lastGoalCost_ = 0;
    int64_t nodesTaken_ = 0;
    uint32_t sequence_ = 0;
    int64_t lineSx_ = 0, lineSy_ = 0;
    // The leg goal's tile column and row and its element's place on the
    // element grid (4 elements a tile each way).
    int goalX_ = 0, goalY_ = 0;
    int goalElementX_ = 0, goalElementY_ = 0;
    std::vector<PathStepEntry> path_;
    PathSearchArena* arena_ = nullptr;
    RoutingClock clock_;
    // Read at the start of each slice.
    const BattleMap* map_ = nullptr;
    int mapWidth_ = 0;
    int mapHeight_ = 0;
    int mapTileCount_ = 0;
    int64_t estimateUnit_ = 0;  // the estimate's v: A x open ground's cost + B
};

// Search arenas held by the shared pool (statistics for the benchmark).
int PathArenaPoolSize();
// Heap growths of arena storage since start (a warm search adds none).
int64_t PathArenaGrowths();
