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
#include <iterator>
#include <sstream>
#include <string>

#include "app/LayerHooks.h"
#include "campaign/state/GameStateHolder.h"
#include "campaign/state/SaveGame.h"
#include "campaign/strategic/StrategicMap.h"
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
    const fs::path golden = fs::path(VARNOK_SOURCE_DIR) / "tests/campaign/strategic/golden" / name;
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
