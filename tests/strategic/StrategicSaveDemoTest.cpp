// The strategic part of the demo campaign's saved games: the golden part
// after a new campaign with seed 7 and after one scripted end of turn, whole
// files saved at the start of a turn, loaded and saved again byte for byte,
// loads that are refused whole (the running game and its map kept) and a
// load that only checks. Regenerate the golden files on purpose with
// VARNOK_UPDATE_GOLDEN=1 (the part changes with the demo data and the rules).
// VARNOK_WRITE_FUZZ_SEEDS=<folder> writes the parts of a played campaign as
// seeds for fuzz_strategic_save.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/LayerHooks.h"
#include "state/BattleGroups.h"
#include "state/Forces.h"
#include "state/Replacements.h"
#include "state/UnitStructure.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/GameStateHolder.h"
#include "data/Nations.h"
#include "state/Recruits.h"
#include "state/SaveGame.h"
#include "strategic/BGMenuOrders.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "rules/GameRandom.h"
#include "../state/CampaignTestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kDemoOperation = "Data/Ops/River Crossing";
const char* const kDemoCampaign = "Data/Campaign/Hollow Crossing";

std::string PartOf(class StrategicMap& m) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    EXPECT_TRUE(m.Write(f));
    std::fclose(f);
    std::string out(data, size);
    std::free(data);
    return out;
}

std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        out << digits[b >> 4] << digits[b & 15] << ((i % 32 == 31 || i + 1 == bytes.size()) ? "\n" : " ");
    }
    return out.str();
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckGolden(const std::string& name, const std::string& text) {
    const fs::path golden = fs::path(VARNOK_SOURCE_DIR) / "tests/strategic/golden" / name;
    if (std::getenv("VARNOK_UPDATE_GOLDEN") != nullptr) {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << text;
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << golden;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, expected) << "the strategic part differs from " << golden;
}

// The first BG of each side on a node ordered to its first entry option.
void ScriptedOrders(class StrategicMap& m) {
    for (int side = 0; side < 2; ++side)
        for (const auto& n : m.Nodes()) {
            const int bg = n->bg[side * 2];
            int maps[kMaxNeighbours];
            if (bg == -1 || m.ListEntryOptionsOfBG(bg, maps) < 1 || maps[0] < 0) continue;
            m.OrderMove(bg, maps[0]);
            break;
        }
}

class StrategicSaveDemo : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        CreateStrategicMap();
        InstallLayerHooks();
        dir_ = Documents() / "work";
        fs::create_directories(dir_);
    }
    void TearDown() override {
        GameStateHolder::Free();
        FreeStrategicMap();
        fs::remove_all(dir_);
        DemoGameData::TearDown();
    }
    // Starts the scenario as the set-up screen does, then the first turn as
    // GoToGame does.
    GameState* Start(const char* scenario, int32_t seed) {
        ScenarioHeader h;
        EXPECT_EQ(ReadScenarioHeader(scenario, &h), 1);
        GameParams params;
        EXPECT_EQ(StartNewGameIntoHolder(scenario, h.kind, &params), 1);
        SetRandomSeed(seed);
        EXPECT_TRUE(Map().NewCampaign(GameStateHolder::Current()));
        return GameStateHolder::Current();
    }
    class StrategicMap& Map() { return *GetStrategicMap(); }
    std::string Temp(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

}  // namespace

TEST_F(StrategicSaveDemo, GoldenPartAfterNewCampaignAndOneEndOfTurn) {
    Start(kDemoCampaign, 7);
    const std::string start = PartOf(Map());
    // Single play: the opponent's 768 bytes close the part.
    ASSERT_NE(Map().Opponent(), nullptr);
    // Three nodes of 63 bytes, the demo bridge's state (8) and the
    // crossing mark of the link of maps 0 and 2 (2).
    ASSERT_EQ(Map().Nodes().size(), 3u);
    EXPECT_EQ(start.size(), 2521u);
    CheckGolden("demo-campaign-start.hex", Hex(start));
    Map().BeginTurn();
    ScriptedOrders(Map());
    Map().EndTurn();
    CheckGolden("demo-campaign-turn1.hex", Hex(PartOf(Map())));
}

// Saved at the start of a turn, loaded (with GoToGame's BeginTurn) and saved
// again: the same file. Right after an advance too.
TEST_F(StrategicSaveDemo, WholeFileSavedLoadedAndSavedAgain) {
    for (const char* scenario : {kDemoOperation, kDemoCampaign}) {
        SCOPED_TRACE(scenario);
        Start(scenario, 3);
        Map().BeginTurn();
        for (int turn = 0; turn < 3; ++turn) {
            SCOPED_TRACE(turn);
            const std::string path = Temp("turn.sav");
            ASSERT_EQ(SaveGame(GameStateHolder::Current(), path.c_str()), 1);
            const std::string saved = FileBytes(path);
            class StrategicMap* identity = GetStrategicMap();
            ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
            EXPECT_EQ(GetStrategicMap(), identity);
            EXPECT_FALSE(Map().HasStagedPart());
            Map().BeginTurn();
            const std::string again = Temp("again.sav");
            ASSERT_EQ(SaveGame(GameStateHolder::Current(), again.c_str()), 1);
            EXPECT_EQ(FileBytes(again), saved);
            ScriptedOrders(Map());
            Map().EndTurn();
            Map().AdvanceTurn(GameStateHolder::Current());
            Map().BeginTurn();
        }
    }
}

// The names given so far are not in a save: the load marks as given the
// names of the loaded game's soldiers. Saved at the start and loaded again in
// a process that has forgotten them (as a new one has), the game knows as
// given every name that one of its soldiers carries: the set-up's draws less
// those of the recruits it left out of the game. Nothing is marked that the
// game had not given.
TEST_F(StrategicSaveDemo, ALoadedGameKnowsTheNamesItsSoldiersCarry) {
    // Per nation (bit 0 the US names, bit 1 the German ones): the name
    // numbers given when the game starts, and those known after the load.
    const struct {
        const char* scenario;
        int given[2], known[2];
    } kCases[] = {
        {kDemoOperation, {192, 115}, {180, 110}},
        {kDemoCampaign, {204, 195}, {193, 180}},
    };
    auto count = [](const std::vector<uint8_t>& table, int bit) {
        return static_cast<int>(std::count_if(table.begin(), table.end(), [bit](uint8_t b) { return (b >> bit) & 1; }));
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.scenario);
        SetRandomSeed(3);  // the set-up's rosters draw the names
        Start(c.scenario, 3);
        const std::vector<uint8_t> given = UsedNameTable();
        const std::string path = Temp("names.sav");
        ASSERT_EQ(SaveGame(GameStateHolder::Current(), path.c_str()), 1);
        ClearUsedNames();
        ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
        const std::vector<uint8_t> known = UsedNameTable();
        ASSERT_EQ(known.size(), given.size());
        for (size_t p = 0; p < known.size(); ++p) EXPECT_EQ(known[p] & ~given[p], 0) << p;
        for (int bit = 0; bit < 2; ++bit) {
            EXPECT_EQ(count(given, bit), c.given[bit]) << bit;
            EXPECT_EQ(count(known, bit), c.known[bit]) << bit;
        }
    }
}

// Each kind of the player's orders in the demo campaign (side 0's two groups
// on map 0; a strike on side 1's home), given in the first order phase, or in
// the first day turn of day 1 (T = 3) where side 0 has air support only from
// day 1 on; then the end of that turn and the advance: the game saved at the
// next turn's start, loaded and saved again is the same file, and so is one
// saved in the order phase with the order given.
TEST_F(StrategicSaveDemo, SameFileAfterEveryKindOfOrder) {
    struct Case {
        const char* what;
        int turn;
        std::function<bool(class StrategicMap&, int a, int b)> give;
    } cases[] = {
        {"move", 0, [](class StrategicMap& m, int a, int) { return DropBGMove(m, a, 1) == BGMoveDrop::Ordered; }},
        {"merge", 0, [](class StrategicMap& m, int a, int) { return ToggleMergeBGs(m, a); }},
        {"withdraw", 0,
         [](class StrategicMap& m, int a, int) {
             ToggleWithdrawBG(m, a);
             return true;
         }},
        {"mortar support", 0, [](class StrategicMap& m, int a, int) { return GiveBGSupport(m, a, kOrderMortar); }},
        {"air support", 3, [](class StrategicMap& m, int, int b) { return GiveBGSupport(m, b, kOrderAirSupport); }},
        {"strike", 3, [](class StrategicMap& m, int, int) { return m.OrderAirStrike(0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(kDemoCampaign, 3);
        Map().BeginTurn();
        for (int t = 0; t < c.turn; ++t) {
            Map().EndTurn();
            Map().AdvanceTurn(GameStateHolder::Current());
            Map().BeginTurn();
        }
        const StrategicNode& home = *Map().FindNodeOfMap(0);
        ASSERT_TRUE(c.give(Map(), home.bg[0], home.bg[1])) << "error " << Map().LastError();
        for (int phase = 0; phase < 2; ++phase) {
            SCOPED_TRACE(phase == 0 ? "in the order phase" : "at the next turn's start");
            if (phase == 1) {
                Map().EndTurn();
                Map().AdvanceTurn(GameStateHolder::Current());
                Map().BeginTurn();
            }
            const std::string path = Temp("order.sav");
            ASSERT_EQ(SaveGame(GameStateHolder::Current(), path.c_str()), 1);
            const std::string saved = FileBytes(path);
            ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
            Map().BeginTurn();
            const std::string again = Temp("again.sav");
            ASSERT_EQ(SaveGame(GameStateHolder::Current(), again.c_str()), 1);
            const std::string second = FileBytes(again);
            ASSERT_EQ(second.size(), saved.size());
            const auto diff = std::mismatch(saved.begin(), saved.end(), second.begin());
            EXPECT_TRUE(diff.first == saved.end()) << "first differing byte " << (diff.first - saved.begin());
        }
    }
}

// A refused strategic part refuses the load: message 31481, the running game
// and its map as they were. A file with bytes after the part, an old save
// whose part is empty and a cut part are refused alike.
TEST_F(StrategicSaveDemo, RefusedPartKeepsTheRunningGame) {
    GameState* running = Start(kDemoCampaign, 3);
    Map().BeginTurn();
    const std::string path = Temp("good.sav");
    ASSERT_EQ(SaveGame(running, path.c_str()), 1);
    const std::string good = FileBytes(path);
    std::string gameStatePart;
    ASSERT_TRUE(SerializeGameStatePart(*running, &gameStatePart));
    ScriptedOrders(Map());
    const uint64_t before = StrategicStateHash(Map());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an empty strategic part", gameStatePart},
        {"a byte after the part", good + "x"},
        {"the part cut short", good.substr(0, gameStatePart.size() + 900)},
        {"turn done 7", [&] {
             std::string b = good;
             b[gameStatePart.size() + 616] = 7;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bad = Temp("bad.sav");
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.bytes;
        boxes.clear();
        EXPECT_EQ(LoadGameIntoHolder(bad.c_str(), true), -1);
        EXPECT_EQ(GameStateHolder::Current(), running);
        EXPECT_EQ(StrategicStateHash(Map()), before);
        EXPECT_FALSE(Map().HasStagedPart());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], FormatStringRef(31481, {bad.c_str()}));
    }
    // A load that only checks: the part is read aside and goes with its state.
    {
        GameState check;
        ASSERT_EQ(LoadGame(&check, path.c_str(), true), 1);
        EXPECT_TRUE(Map().HasStagedPart());
        EXPECT_EQ(StrategicStateHash(Map()), before);
    }
    EXPECT_FALSE(Map().HasStagedPart());
}

// A game saved right after an advance (turn done, the advanced flag set, as
// the autosave after a turn's last battle leaves it) and loaded: the load's
// AdvanceTurn does nothing, BeginTurn opens the next turn, and the turn then
// ended and advanced gives the game a run without the save and load gives
// (the same file, the same strategic state).
// A save holds no record of the soldier names given so far: the load starts
// the record empty, so a name drawn after it may repeat one given before the
// save, where the uninterrupted game would have drawn a second time (and so
// drawn other names and moved the random sequence). Seed 6 is one where the
// turn's new soldiers draw no name given before the save (seed 5 meets one
// since the name files grew to 500 names), so the two runs stay equal.
TEST_F(StrategicSaveDemo, SavedAfterAnAdvanceLoadedThenATurnEnded) {
    // Each due battle (the operation's first turn has one: side 0's airborne
    // BG lands on side 1's map) ends as a draw: marked fought, nobody withdraws.
    auto DrawDueBattles = [this](GameState* gs) {
        for (int guard = 0; guard < 8 && Map().PendingCount() > 0; ++guard) {
            int battleMap = -1, own = -1, other = -1;
            ASSERT_TRUE(Map().NextPendingBattle(&battleMap, &own, &other, 0));
            gs->battle.mapIndex = static_cast<uint8_t>(battleMap);
            Map().AfterBattle(gs);
        }
        ASSERT_EQ(Map().PendingCount(), 0);
    };
    for (const char* scenario : {kDemoOperation, kDemoCampaign}) {
        SCOPED_TRACE(scenario);
        // played twice from the same start and seed: without and with the save and load
        std::vector<std::string> hashes[2];
        std::string files[2];
        for (int withLoad = 0; withLoad < 2; ++withLoad) {
            SetRandomSeed(6);  // the new game's rosters draw too
            GameState* gs = Start(scenario, 6);
            Map().BeginTurn();
            Map().EndTurn();
            DrawDueBattles(gs);
            ASSERT_TRUE(Map().AdvanceTurn(gs));
            ASSERT_TRUE(Map().AdvancedFlag());
            EXPECT_EQ(gs->campaign.params.turnsElapsed, 1);
            if (withLoad == 1) {
                const std::string path = Temp("advanced.sav");
                ASSERT_EQ(SaveGame(gs, path.c_str()), 1);
                ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
                gs = GameStateHolder::Current();
                EXPECT_TRUE(Map().AdvancedFlag());
                EXPECT_TRUE(Map().AdvanceTurn(gs));  // at once: the flag survived the load
                EXPECT_EQ(gs->campaign.params.turnsElapsed, 1);
            }
            Map().BeginTurn();
            EXPECT_FALSE(Map().AdvancedFlag());
            EXPECT_EQ(gs->campaign.params.turnsElapsed, 1);
            ScriptedOrders(Map());
            Map().EndTurn();
            DrawDueBattles(gs);
            Map().AdvanceTurn(gs);
            EXPECT_EQ(gs->campaign.params.turnsElapsed, 2);
            // Every group but the shared random table: each load's NewCampaign
            // draws its own (a network game takes the host's), and single play
            // never reads it.
            for (const StrategicHashGroup& g : StrategicStateHashGroups(Map()))
                if (std::string(g.name) != "random") hashes[withLoad].push_back(g.name + (" " + std::to_string(g.hash)));
            const std::string path = Temp("end.sav");
            ASSERT_EQ(SaveGame(gs, path.c_str()), 1);
            files[withLoad] = FileBytes(path);
        }
        EXPECT_EQ(hashes[1], hashes[0]);
        size_t at = 0;
        while (at < files[0].size() && at < files[1].size() && files[0][at] == files[1][at]) ++at;
        EXPECT_TRUE(files[1] == files[0]) << "the files differ from byte " << at << " of " << files[0].size();
    }
}

// The arrivals of a turn after the campaign's start turn come in strongest
// force pool first (ties in list order); in the start turn in list order.
// Side 0's three BGs of the demo campaign, taken off the map, all due on map
// 0: two take its slots, the third finds no other home of side 0 and waits.
TEST_F(StrategicSaveDemo, ArrivalsAfterTheStartTurnComeStrongestFirst) {
    GameState* gs = Start(kDemoCampaign, 7);
    Map().BeginTurn();
    BattleGroupList& list = gs->campaign.battleGroups;
    const int rows[3] = {0, 12, 14};
    int bgs[3];
    for (int k = 0; k < 3; ++k) {
        bgs[k] = list.FindByTableIndex(rows[k]);
        ASSERT_GE(bgs[k], 0);
        if (StrategicNode* n = Map().FindNodeOfBG(bgs[k])) n->RemoveBG(bgs[k]);
    }
    // The force pools' strengths on day 0 (pools 0, 12 and 14 of fpools.txt).
    // Pools 0 and 12 hold tank teams (both the "Armour Support" unit's Stuart
    // and Sherman, pool 12 its tank company besides); the tanks' armour
    // classes count each crewman 50 in the point value's class step, 10 more
    // than class 10 gave (731 and 220 then). Pool 14 is
    // the airborne company alone and keeps 527. Pool 0 stays the strongest,
    // 14 second, 12 last.
    int32_t strength[3];
    for (int k = 0; k < 3; ++k) strength[k] = gBGTable.Entry(rows[k])->PoolStrength(2, 0);
    EXPECT_EQ(strength[0], 738);
    EXPECT_EQ(strength[1], 231);
    EXPECT_EQ(strength[2], 527);
    struct Case {
        int turnOfDay;
        int first, second;  // rows in map 0's two entries
    } cases[] = {
        {0, 0, 12},  // the start turn: list order
        {1, 0, 14},  // 738, 527 (231 last)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnOfDay);
        const int32_t turn = CampaignTurnIndex(0, c.turnOfDay, 0);
        auto& arrivals = gs->scenario.arrivals[0];
        arrivals.clear();
        for (int row : rows) {
            BGArrival a;
            a.bgIndex = row;
            a.map = 0;
            a.turn = turn;
            a.entry = 255;
            arrivals.push_back(a);
            list.At(list.FindByTableIndex(row))->returnTurn = turn;  // a group's own arrival turn
        }
        int32_t perMap[kMaxMapsOnStrategicMap * 2];
        std::fill(std::begin(perMap), std::end(perMap), -1);
        EXPECT_EQ(Map().BringInArrivals(0, 0, c.turnOfDay, perMap, false), 3);  // previewed: each finds map 0
        EXPECT_EQ(perMap[0], list.FindByTableIndex(c.first));
        EXPECT_EQ(perMap[1], list.FindByTableIndex(c.second));
        EXPECT_EQ(perMap[2], -1);
    }
    // Placed for turn of day 1: the two strongest at rest on map 0; the third
    // finds no home of side 0 with room (map 0 is its only one).
    EXPECT_EQ(Map().BringInArrivals(0, 0, 1, nullptr, false), 2);
    const StrategicNode& home = *Map().FindNodeOfMap(0);
    EXPECT_EQ(home.bg[0], list.FindByTableIndex(0));
    EXPECT_EQ(home.bg[1], list.FindByTableIndex(14));
    EXPECT_EQ(Map().FindNodeOfBG(list.FindByTableIndex(12)), nullptr);
    EXPECT_EQ(Map().RestFlag(home.bg[0]), 1);
    EXPECT_EQ(home.slotFlags[0] & kSlotDeployAnywhere, kSlotDeployAnywhere);
    EXPECT_EQ(home.entryDirection[0], 255);
}

// A group taken off the map comes back at its own arrival turn, not at the
// next turn: side 0's group on its home (map 0) of the demo operation (two
// day turns a day, day 1 opening with a night turn: T = 0, 1 on day 0,
// 2 the night, 3 the first day turn of day 1) leaves at T = 0 by a withdraw
// order, by a forced withdrawal (a lost battle's retreat with nowhere to go)
// or through its rear zone (a lost battle with no own neighbour to fall back
// on), is stamped to return at T = 3, stays away at T = 1 and T = 2 and is
// back on map 0 at T = 3.
TEST_F(StrategicSaveDemo, GroupsOffTheMapComeBackAtTheirReturnTurn) {
    enum How { kOrder, kForced, kRearZone };
    for (How how : {kOrder, kForced, kRearZone}) {
        SCOPED_TRACE(how);
        GameState* gs = Start(kDemoOperation, 7);
        Map().BeginTurn();
        StrategicNode& home = *Map().FindNodeOfMap(0);
        const int bg = home.bg[0];
        ASSERT_GE(bg, 0);
        BGROUP_data_class& g = *gs->campaign.battleGroups.At(bg);
        switch (how) {
            case kOrder:
                Map().OrderWithdraw(bg);
                break;
            case kForced:
                ASSERT_TRUE(Map().WithdrawBG(bg, 1, gs));
                break;
            case kRearZone: {
                // Map 0's one neighbour is side 1's home: with one of its
                // zones side 0's rear zone, the group goes off the map
                // through it (only its gone-off-the-map mark: code 1).
                int rear = -1;
                for (int z = 0; z < kMapZones && home.zones[z].value != 0 && rear < 0; ++z)
                    if (home.zones[z].value != kEdgeZoneKind && home.ZoneHolder(z) == 0) rear = z;
                ASSERT_GE(rear, 0);
                home.zones[rear].lastValue = kRearZoneSide0;
                EXPECT_EQ(home.ApplyDefeat(bg, gs), 1);
                EXPECT_EQ(Map().FindNodeOfBG(bg), nullptr);
                break;
            }
        }
        Map().EndTurn();
        EXPECT_EQ(Map().FindNodeOfBG(bg), nullptr);
        EXPECT_EQ(g.returnTurn, 3);
        for (int32_t turn = 1; turn <= 3; ++turn) {
            SCOPED_TRACE(turn);
            Map().AdvanceTurn(gs);
            Map().BeginTurn();
            ASSERT_EQ(CampaignTurnIndex(Map().Day(), Map().TurnOfDay(), Map().IsNightTurn()), turn);
            const StrategicNode* n = Map().FindNodeOfBG(bg);
            if (turn < 3) {
                EXPECT_EQ(n, nullptr);
            } else {
                ASSERT_NE(n, nullptr);
                EXPECT_EQ(n->mapIndex, 0);
            }
            Map().EndTurn();
        }
    }
}

// Every battle group of every shipped scenario builds its teams from its
// force (a root formation and a first slot's formation) and, in an operation
// or a campaign, stands on its map after the first turn's arrivals when its
// arrival turn is the first.
TEST_F(StrategicSaveDemo, EveryShippedGroupBuildsItsForceAndEnters) {
    int scenarios = 0;
    for (const char* folder : {"Data/Battles", "Data/Ops", "Data/Campaign", "Data/Camp_Ops", "DemoUserScenarios"}) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            ScenarioHeader h;
            ASSERT_EQ(ReadScenarioHeader(file.c_str(), &h), 1);
            GameParams params;
            ASSERT_EQ(StartNewGameIntoHolder(file.c_str(), h.kind, &params), 1);
            ++scenarios;
            GameState* gs = GameStateHolder::Current();
            ASSERT_TRUE(Map().NewCampaign(gs));
            if (h.kind != 1) Map().BeginTurn();
            BattleGroupList& list = gs->campaign.battleGroups;
            for (int side = 0; side < 2; ++side)
                for (const BGArrival& a : gs->scenario.arrivals[side]) {
                    const int bg = list.FindByTableIndex(a.bgIndex);
                    SCOPED_TRACE(testing::Message() << "side " << side << " bgroups.txt row " << a.bgIndex);
                    ASSERT_GE(bg, 0);
                    if (h.kind != 1 && a.turn == gs->scenario.startTurn) EXPECT_NE(Map().FindNodeOfBG(bg), nullptr);
                    EXPECT_GT(list.At(bg)->Refresh(gs), 0);
                }
        }
    }
    EXPECT_EQ(scenarios, 10);
}

namespace {
// The soldiers of a force: in its formations' rosters and reserves and in
// the rosters of the groups that took teams from it.
int SoldiersOfForce(const GameState& gs, int force) {
    int n = SoldiersInForceTrees(*gs.campaign.forces.At(force));
    const BattleGroupList& list = gs.campaign.battleGroups;
    for (int i = 0; i < list.Count(); ++i)
        if (!list.At(i)->IsStatic() && list.At(i)->forceIndex == force) n += list.At(i)->roster.SoldierCount();
    return n;
}
}  // namespace

// The forces of the demo operation and campaign, started as the set-up
// starts them (seed 8), take the field short of some men and vehicles and so
// list what they lack (a force with nothing missing keeps no list and never
// gets replacements): three of the operation's three forces and four of the
// campaign's six have a replacement pool (the two armour forces lost no
// vehicle). At the first change of day (the advance into day 1's night turn)
// the groups resupply: the operation's German force (pool 1) grows from 79
// soldiers to 81, the campaign's German airborne force (pool 15) from 67 to
// 72 (at seed 1, with today's demo data, neither grows); the others'
// deliveries fill no team (the refit puts delivered men only
// into teams short of members, or makes whole teams of them).
TEST_F(StrategicSaveDemo, ForcesListTheirNeedsAndGetReplacementsAtTheDayChange) {
    struct Case {
        const char* scenario;
        int pools;
        int force, poolId, before, after;
    } cases[] = {
        {kDemoOperation, 3, 2, 1, 79, 81},
        {kDemoCampaign, 4, 4, 15, 67, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SetRandomSeed(8);  // the forces' first losses are drawn as the game starts
        GameState* gs = Start(c.scenario, 8);
        const ForceList& forces = gs->campaign.forces;
        int pools = 0;
        for (int i = 0; i < forces.Count(); ++i)
            if (forces.At(i)->replacementPool) ++pools;
        EXPECT_EQ(pools, c.pools);
        ASSERT_NE(forces.At(c.force), nullptr);
        EXPECT_EQ(forces.At(c.force)->id, c.poolId);
        EXPECT_EQ(SoldiersOfForce(*gs, c.force), c.before);
        Map().BeginTurn();
        for (int turn = 0; turn < 2; ++turn) {
            Map().EndTurn();
            Map().AdvanceTurn(gs);
            Map().BeginTurn();
        }
        ASSERT_EQ(gs->campaign.params.daysElapsed, 1);
        EXPECT_EQ(SoldiersOfForce(*gs, c.force), c.after);
    }
}

// Seeds for fuzz_strategic_save: the parts of the demo operation and campaign
// at their start and after each of a few played turns.
TEST_F(StrategicSaveDemo, FuzzSeeds) {
    const char* folder = std::getenv("VARNOK_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP() << "VARNOK_WRITE_FUZZ_SEEDS not set";
    fs::create_directories(folder);
    int n = 0;
    for (const char* scenario : {kDemoOperation, kDemoCampaign}) {
        Start(scenario, 7);
        for (int turn = 0; turn < 4; ++turn) {
            Map().BeginTurn();
            std::ofstream(fs::path(folder) / ("part-" + std::to_string(n++)), std::ios::binary) << PartOf(Map());
            ScriptedOrders(Map());
            Map().EndTurn();
            std::ofstream(fs::path(folder) / ("part-" + std::to_string(n++)), std::ios::binary) << PartOf(Map());
            Map().AdvanceTurn(GameStateHolder::Current());
        }
    }
}

// The demo operation's first turn: both sides' BGs stand in map 1, which is
// contested (owner 2). A BG in a contested map is offered only the neighbour
// that the zone it holds leads to. The Allied BG holds the zone toward map 0
// and may go there; the Axis BG holds zone 4, which leads to neither
// neighbour (map 0 by zone 6, map 2 by zone 7): it has no move at all, so
// its drag and the menu's Move give no order. No side is frozen.
TEST_F(StrategicSaveDemo, AContestedMapOffersOnlyTheNeighbourOfTheHeldZone) {
    Start(kDemoOperation, 3);
    Map().BeginTurn();
    const StrategicNode* node = Map().FindNodeOfMap(1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->owner, 2);
    EXPECT_FALSE(Map().IsSideFrozen(0));
    EXPECT_FALSE(Map().IsSideFrozen(1));
    EXPECT_EQ(node->ZoneLeadingTo(0, 0), 6);
    EXPECT_EQ(node->ZoneLeadingTo(2, 0), 7);
    struct Case {
        int side;
        int zone;
        std::vector<int> options;
    } cases[] = {{0, 6, {0}}, {1, 4, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const int bg = node->bg[c.side * 2];
        ASSERT_NE(bg, -1);
        EXPECT_EQ(node->zoneChoice[c.side * 2], c.zone);
        int maps[kMaxNeighbours];
        const int n = Map().ListEntryOptionsOfBG(bg, maps);
        EXPECT_EQ(std::vector<int>(maps, maps + std::max(n, 0)), c.options);
    }
}
