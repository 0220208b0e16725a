// The line-of-sight cache build: its walk order, the merge of the two
// directions, the threaded build, failures while writing, and the
// cell-pair decision of the orders and AI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../BattleFixture.h"
#include "MapTestSupport.h"
#include "battle/ai/orders/CellVisibility.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosBuildProgress.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapPosition.h"
#include "core/ResourceLibrary.h"
#include "ui/StatusBanner.h"

using namespace maptest;
namespace fs = std::filesystem;

namespace {

// Installs a decision for one test and puts the previous one back.
class ScopedDecider {
public:
    explicit ScopedDecider(std::shared_ptr<const CellVisibilityDecider> d) : previous_(GetCellVisibilityDecider()) {
        SetCellVisibilityDecider(std::move(d));
    }
    ~ScopedDecider() { SetCellVisibilityDecider(previous_); }

private:
    std::shared_ptr<const CellVisibilityDecider> previous_;
};

// Every cell's four sets, in file order.
std::vector<uint8_t> AllSets() {
    std::vector<uint8_t> bytes;
    for (const CellAnalysis& a : CurrentBattleMap().cells) {
        for (const auto& set : a.visibility) {
            if (set) bytes.insert(bytes.end(), set->begin(), set->end());
        }
    }
    return bytes;
}

bool Bit(int observer, int target, int set) {
    const CellAnalysis& a = CurrentBattleMap().cells[static_cast<size_t>(observer)];
    const CellBitset& bits = *a.visibility[set];
    return (bits[static_cast<size_t>(target / 8)] >> (target % 8)) & 1;
}

// A decision that sees a pair by a fixed rule and records what it was asked.
struct RecordingDecider : CellVisibilityDecider {
    struct Call {
        int observer, target, observerKind, targetKind, viewerTeam, targetTeam;
        bool seenBefore;  // the walk already held the target's bit when asked
    };
    mutable std::mutex mutex;
    mutable std::vector<Call> calls;
    mutable std::set<std::thread::id> threads;
    bool teams = true;

    static bool Rule(int observer, int target, int set) { return (observer * 7 + target * 3 + set) % 5 == 0; }

    bool HasRepresentativeTeams() const override { return teams; }
    std::unique_ptr<CellPairProbe> MakeProbe() const override {
        struct Probe : CellPairProbe {
            const RecordingDecider* owner;
            std::thread::id thread;
            bool IsCellPairVisible(const CellPairQuery& q, const CellVisibilityWalk& walk) override {
                // A probe serves one worker thread only.
                if (thread == std::thread::id()) thread = std::this_thread::get_id();
                EXPECT_EQ(thread, std::this_thread::get_id());
                const Call c{q.observer.CellIndex(), q.target.CellIndex(), q.observerKind, q.targetKind,
                             q.viewerTeamKind,         q.targetTeamKind,        walk.Sees(q.observerKind, q.targetKind, q.target)};
                std::lock_guard<std::mutex> lock(owner->mutex);
                owner->calls.push_back(c);
                owner->threads.insert(thread);
                return Rule(c.observer, c.target, c.observerKind * 2 + c.targetKind);
            }
        };
        auto p = std::make_unique<Probe>();
        p->owner = this;
        return p;
    }
};

}  // namespace

TEST(LosCache, WalkOrderTeamsAndTheMergeOfBothDirections) {
    // 9 x 9 tiles: 3 x 3 cells. Cell 4 (the centre) has buildings (two house tiles).
    MapTestSupport fx(9, 9);
    fx.FillTile(40, kHouse);
    fx.FillTile(41, kHouse);
    fx.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    BuildCellAnalysis();
    auto decider = std::make_shared<RecordingDecider>();
    ScopedDecider installed(decider);
    LosBuildOptions options;
    options.workers = 1;
    ASSERT_TRUE(ComputeLosCache(options));

    // Observer cell 0, set 0: the rings nearest first; in a ring the top and
    // bottom rows together, then the sides.
    std::vector<int> order;
    for (const auto& c : decider->calls) {
        if (c.observer == 0 && c.observerKind == 0 && c.targetKind == 0) order.push_back(c.target);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 6, 7, 8, 2, 5}));
    ASSERT_EQ(decider->calls.size(), 9u * 4u * 8u);

    // The teams: side 0's kind-1 viewer stands in a cell without buildings
    // for the sets of observer kind 1, its kind-0 team in the building cell;
    // side 1's kind-1 target only in cells without buildings.
    for (const auto& c : decider->calls) {
        const int viewer = (c.observerKind == 1 && c.observer != 4) ? 1 : 0;
        const int target = (c.targetKind == 1 && c.target != 4) ? 1 : 0;
        EXPECT_EQ(c.viewerTeam, viewer) << c.observer << " " << c.target;
        EXPECT_EQ(c.targetTeam, target) << c.observer << " " << c.target;
    }

    // A walk holds the bits that the observer cells of the rows before found
    // the other way (t saw o for the swapped kinds), not those of its own row.
    const int swapped[4] = {0, 2, 1, 3};
    for (const auto& c : decider->calls) {
        const int set = c.observerKind * 2 + c.targetKind;
        const bool expected = c.target / 3 < c.observer / 3 && RecordingDecider::Rule(c.target, c.observer, swapped[set]);
        EXPECT_EQ(c.seenBefore, expected) << c.observer << " " << c.target << " " << set;
    }

    // Bit t of o's set (a, b) is set when o found t visible for (a, b), or t
    // found o visible for (b, a); and o's own bit always.
    for (int o = 0; o < 9; ++o) {
        for (int t = 0; t < 9; ++t) {
            for (int set = 0; set < 4; ++set) {
                const bool expected = o == t || RecordingDecider::Rule(o, t, set) ||
                                      RecordingDecider::Rule(t, o, swapped[set]);
                EXPECT_EQ(Bit(o, t, set), expected) << o << " " << t << " " << set;
            }
        }
    }
}

TEST(LosCache, ThreadedBuildGivesTheSameBytes) {
    // 45 x 45 tiles (15 x 15 cells) with walls, woods and houses, built with
    // the orders and AI decision.
    MapTestSupport fx(45, 45);
    for (int y = 0; y < 180; y += 2) fx.SetAt(60, y, kWall);
    for (int x = 20; x < 120; ++x) fx.SetAt(x, 90, kWall);
    for (int y = 100; y < 140; ++y) {
        for (int x = 100; x < 140; ++x) fx.SetAt(x, y, kWoods);
    }
    for (int t : {5 * 45 + 30, 5 * 45 + 31, 6 * 45 + 30, 30 * 45 + 10, 30 * 45 + 11}) fx.FillTile(t, kHouse);
    for (int y = 0; y < 180; ++y) fx.SetAt(150, y, kOpen, static_cast<uint8_t>(y / 3));
    fx.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    BuildCellAnalysis();
    battletest::SightProbeBattle probes;
    ASSERT_TRUE(probes.built);
    ScopedDecider installed(std::make_shared<TeamCellVisibilityDecider>());

    LosBuildOptions single;
    single.workers = 1;
    std::vector<std::pair<int, int>> reports;
    single.progress = [&reports](int done, int total) { reports.emplace_back(done, total); };
    ASSERT_TRUE(ComputeLosCache(single));
    const std::vector<uint8_t> expected = AllSets();
    ASSERT_EQ(expected.size(), LosCacheFileSize());
    // Progress: 0 first, then every observer cell once, the total last.
    ASSERT_EQ(reports.size(), 226u);
    EXPECT_EQ(reports.front(), std::make_pair(0, 225));
    EXPECT_EQ(reports.back(), std::make_pair(225, 225));

    for (int workers : {2, 3, 8}) {
        LosBuildOptions threaded;
        threaded.workers = workers;
        int last = -1;
        bool increasing = true;
        threaded.progress = [&](int done, int total) {
            increasing = increasing && done > last && total == 225;
            last = done;
        };
        ASSERT_TRUE(ComputeLosCache(threaded));
        EXPECT_EQ(AllSets(), expected) << workers << " workers";
        EXPECT_TRUE(increasing) << workers << " workers";
        EXPECT_EQ(last, 225) << workers << " workers";
    }
    // Not every pair is seen (the walls and woods hide some), and the
    // neighbours always are.
    size_t seen = 0;
    for (uint8_t b : expected) seen += static_cast<size_t>(__builtin_popcount(b));
    EXPECT_LT(seen, 225u * 225u * 4u);
    MapPosition a, b;
    a.SetCell(7, 7);
    b.SetCell(8, 8);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(GetCellVisibleBit(a, b, k / 2, k % 2));
}

TEST(LosCache, FailuresOfTheBuild) {
    MapTestSupport fx(9, 12);
    fx.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    BuildCellAnalysis();
    std::vector<std::string> lines;
    fx.map.hooks.diagnosticLine = [&lines](const std::string& text) { lines.push_back(text); };
    MapPosition o;
    o.SetCell(0, 0);

    // Without a decision (or without the representative teams) nothing is built.
    {
        ScopedDecider none(nullptr);
        EXPECT_FALSE(ComputeLosCache());
        EXPECT_EQ(GetCellVisibilitySet(o, 0, 0), nullptr);
    }
    auto noTeams = std::make_shared<RecordingDecider>();
    noTeams->teams = false;
    {
        ScopedDecider installed(noTeams);
        EXPECT_FALSE(ComputeLosCache());
        EXPECT_TRUE(noTeams->calls.empty());
    }

    {
        // A battle without a team of each kind on each side has no representative teams.
        BattleUnits none;
        BattleUnits* previous = SetCurrentBattleUnits(&none);
        EXPECT_FALSE(TeamCellVisibilityDecider().HasRepresentativeTeams());
        ScopedDecider installed(std::make_shared<TeamCellVisibilityDecider>());
        EXPECT_FALSE(ComputeLosCache());
        SetCurrentBattleUnits(previous);
    }

    battletest::SightProbeBattle probes;
    ASSERT_TRUE(probes.built);
    ScopedDecider installed(std::make_shared<TeamCellVisibilityDecider>());
    // A cache that cannot be written: the sets are kept for this battle, the
    // failure is reported on one line, and the next load builds again.
    const std::string mapPath = (fs::temp_directory_path() / ("varnok-no-such-folder-" + std::to_string(::getpid())) / "Small").string();
    fs::remove_all(fs::path(mapPath).parent_path());
    EXPECT_TRUE(LoadOrRebuildLosCache(mapPath));
    ASSERT_NE(GetCellVisibilitySet(o, 1, 1), nullptr);
    MapPosition next;
    next.SetCell(1, 1);
    EXPECT_TRUE(GetCellVisibleBit(o, next, 1, 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(mapPath + ".los"), std::string::npos);
    EXPECT_FALSE(fs::exists(mapPath + ".los"));
    EXPECT_TRUE(LoadOrRebuildLosCache(mapPath));
    EXPECT_EQ(lines.size(), 2u);
    // In rebuild mode as well.
    fx.map.losRebuildMode = 1;
    EXPECT_TRUE(LoadOrRebuildLosCache(mapPath));
    EXPECT_NE(GetCellVisibilitySet(o, 0, 0), nullptr);
    EXPECT_EQ(lines.size(), 3u);
    fx.map.losRebuildMode = 0;
    // Without automatic rebuilding a missing cache leaves no sets.
    fx.map.losAutoRebuild = false;
    EXPECT_FALSE(LoadOrRebuildLosCache(mapPath));
    EXPECT_EQ(GetCellVisibilitySet(o, 0, 0), nullptr);
}

namespace {

// The walk as a test arranges it.
struct FakeWalk : CellVisibilityWalk {
    std::map<int, std::set<int>> seen;  // set index -> cells
    std::set<int> hidden;
    bool Sees(int observerKind, int targetKind, const MapPosition& cell) const override {
        auto it = seen.find(observerKind * 2 + targetKind);
        return it != seen.end() && it->second.count(cell.CellIndex()) > 0;
    }
    bool IsHidden(const MapPosition& cell) const override { return hidden.count(cell.CellIndex()) > 0; }
};

}  // namespace

TEST(CellVisibility, CellPairDecision) {
    // 30 x 9 tiles: 10 x 3 cells, open ground; a wall on a bank across tile
    // column 13 (cell column 4) hides the cells east of it from cell (0, 1),
    // the probes' soldiers and their armoured cars alike.
    MapTestSupport fx(30, 9);
    for (int y = 0; y < 36; ++y) fx.SetAt(52, y, kWall, 30);
    fx.Derive();
    battletest::SightProbeBattle probes;
    ASSERT_TRUE(probes.built);
    TeamCellVisibilityDecider decider;
    ASSERT_TRUE(decider.HasRepresentativeTeams());
    std::unique_ptr<CellPairProbe> probe = decider.MakeProbe();
    MapPosition o;
    o.SetCell(0, 1);
    auto cell = [](int column, int row) {
        MapPosition p;
        p.SetCell(column, row);
        return p;
    };
    auto ask = [&](const MapPosition& t, int observerKind, int targetKind, const FakeWalk& walk) {
        const CellPairQuery q{o, t, observerKind, targetKind, observerKind, targetKind};
        return probe->IsCellPairVisible(q, walk);
    };
    const FakeWalk empty;
    const MapPosition near = cell(1, 2), open = cell(3, 1), behind = cell(6, 1);
    EXPECT_TRUE(ask(near, 0, 0, empty));     // within one cell
    EXPECT_TRUE(ask(open, 0, 0, empty));     // traced: clear
    EXPECT_FALSE(ask(behind, 0, 0, empty));  // traced: the wall
    FakeWalk seenBefore;
    seenBefore.seen[0] = {behind.CellIndex()};
    EXPECT_TRUE(ask(behind, 0, 0, seenBefore));  // the bit is set already
    EXPECT_TRUE(ask(behind, 1, 0, seenBefore));  // kinds 1/0 take the set 0/0
    EXPECT_TRUE(ask(behind, 0, 1, seenBefore));  // kinds 0/1 as well
    EXPECT_TRUE(ask(behind, 1, 1, seenBefore));
    FakeWalk seenOther;
    seenOther.seen[2] = {behind.CellIndex()};
    EXPECT_TRUE(ask(behind, 1, 1, seenOther));   // kinds 1/1 also take 1/0 ...
    EXPECT_FALSE(ask(behind, 0, 1, seenOther));  // ... kinds 0/1 do not
    // o lies in t's row: the one cell next to t toward o hidden hides t
    // without a trace; the two diagonal ones do not.
    FakeWalk shadow;
    shadow.hidden = {cell(2, 1).CellIndex()};
    EXPECT_FALSE(ask(open, 0, 0, shadow));
    shadow.hidden = {cell(2, 0).CellIndex(), cell(2, 2).CellIndex()};
    EXPECT_TRUE(ask(open, 0, 0, shadow));
}

TEST(LosCache, ProgressOnTheStatusBanner) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    CreateStatusBanner();
    // Without a banner showing before: shown while the build runs, hidden after.
    HideStatusBanner();
    ShowLosBuildProgress(0, 8);
    EXPECT_TRUE(IsStatusBannerVisible());
    EXPECT_EQ(StatusBannerText(), "Preparing the map's lines of sight: 0%");
    ShowLosBuildProgress(3, 8);
    EXPECT_EQ(StatusBannerText(), "Preparing the map's lines of sight: 37%");
    ShowLosBuildProgress(8, 8);
    EXPECT_FALSE(IsStatusBannerVisible());
    // A banner that was up (a load in progress) gets its text back.
    ShowStatusBanner("Loading");
    ShowLosBuildProgress(0, 4);
    ShowLosBuildProgress(2, 4);
    EXPECT_EQ(StatusBannerText(), "Preparing the map's lines of sight: 50%");
    ShowLosBuildProgress(4, 4);
    EXPECT_TRUE(IsStatusBannerVisible());
    EXPECT_EQ(StatusBannerText(), "Loading");
    HideStatusBanner();
    FreeStatusBanner();
    UnloadResourceLibrary();
    // Without a banner nothing happens.
    ShowLosBuildProgress(0, 4);
    EXPECT_FALSE(IsStatusBannerVisible());
}
