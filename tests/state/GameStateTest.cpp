// The game state on the demo data: new games from the demo scenarios, saved
// games and scenario files byte for byte, damaged files refused without
// touching the running game, the per-game values of a second game and of a
// loaded save, and the mended faults of forces and battle groups.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/LayerHooks.h"
#include "rules/GameRandom.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignFiles.h"
#include "state/CampaignHooks.h"
#include "state/CampaignRules.h"
#include "state/StratMapSections.h"
#include "state/ForcePoolTable.h"
#include "state/GameStateInvariants.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "platform/paths.h"
#include "CampaignTestSupport.h"

namespace fs = std::filesystem;

namespace {
const char* const kBattle = "Data/Battles/Village Skirmish";
const char* const kOperation = "Data/Ops/River Crossing";
const char* const kCampaign = "Data/Campaign/Hollow Crossing";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
std::string Serialized(GameState* gs) {
    std::string bytes;
    EXPECT_TRUE(SerializeSaveGame(gs, &bytes));
    return bytes;
}
int32_t I32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(b[at + k]);
    return static_cast<int32_t>(v);
}
void PutI32(std::string* b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) (*b)[at + k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}

class GameStateDemo : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        CreateStrategicMap();
        InstallLayerHooks();  // map control among them, as the start-up does
        dir_ = Documents() / "work";  // the test's own folder
        fs::create_directories(dir_);
        SetRandomSeed(1944);
    }
    void TearDown() override {
        GameStateHolder::Free();
        FreeStrategicMap();
        fs::remove_all(dir_);
        DemoGameData::TearDown();
    }
    std::string Temp(const std::string& name) const { return (dir_ / name).string(); }
    GameState* Start(const char* scenario) {
        ScenarioHeader h;
        EXPECT_EQ(ReadScenarioHeader(scenario, &h), 1) << scenario;
        GameParams params;
        EXPECT_EQ(StartNewGameIntoHolder(scenario, h.kind, &params), 1) << scenario;
        // As the set-up screen does for every new game.
        EXPECT_TRUE(GetStrategicMap()->NewCampaign(GameStateHolder::Current())) << scenario;
        return GameStateHolder::Current();
    }
    // The turns as the game plays them: the order phase opens (as the game
    // screen opens it after a start or a load), ends with no orders given,
    // and the turn advances with the calendar.
    static void PlayTurns(GameState* gs, int turns) {
        StrategicMap* map = GetStrategicMap();
        for (int t = 0; t < turns; ++t) {
            map->BeginTurn();
            map->EndTurn();
            map->AdvanceTurn(gs);
        }
    }
    fs::path dir_;
};
}  // namespace

TEST_F(GameStateDemo, StartSaveLoadSaveGivesTheSameBytes) {
    for (const char* scenario : {kBattle, kOperation, kCampaign}) {
        SCOPED_TRACE(scenario);
        GameState* gs = Start(scenario);
        ASSERT_NE(gs, nullptr);
        std::string why;
        EXPECT_TRUE(CheckGameStateInvariants(*gs, &why)) << why;
        const std::string path = Temp("first.sav");
        ASSERT_EQ(SaveGame(gs, path.c_str()), 1);
        const std::string first = ReadFile(path);
        ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
        EXPECT_NE(GameStateHolder::Current(), gs);
        EXPECT_TRUE(CheckGameStateInvariants(*GameStateHolder::Current(), &why)) << why;
        const std::string again = Temp("again.sav");
        ASSERT_EQ(SaveGame(GameStateHolder::Current(), again.c_str()), 1);
        EXPECT_EQ(first, ReadFile(again));
        for (const auto& e : fs::directory_iterator(dir_))  // the temporaries beside the targets are gone
            EXPECT_FALSE(IsAtomicWriteTemporary(e.path().filename().string())) << e.path();
    }
}

// What stood after a text's terminator is not carried into the next save.
TEST_F(GameStateDemo, BytesAfterATextAreNotCarried) {
    GameState* gs = Start(kOperation);
    const std::string good = Serialized(gs);
    const size_t name = 1656, briefing = 1656 + 320 + 4 + 1, fileName = briefing + 8192 + 16 +
                            20 * (gs->scenario.arrivals[0].size() + gs->scenario.arrivals[1].size()) + 128 + 17;
    std::string tails = good;
    for (size_t at : {name + 200, name + 310, briefing + 4000, briefing + 8000, fileName + 250}) {
        ASSERT_EQ(tails[at], '\0') << at;
        tails[at] = 'x';
    }
    const std::string path = Temp("tails.sav");
    WriteFile(path, tails);
    ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
    EXPECT_EQ(Serialized(GameStateHolder::Current()), good);
}

TEST_F(GameStateDemo, DemoScenariosStartAsTheirKinds) {
    GameState* gs = Start(kCampaign);
    EXPECT_EQ(gs->campaignId, 1);  // its name is the first built-in campaign's
    EXPECT_EQ(gs->campaign.params.gameKind, 3);
    EXPECT_EQ(gs->campaign.forces.Count(), 6);  // three groups a side, each with its pool
    EXPECT_EQ(gs->campaign.battleGroups.staticCount, 2);
    EXPECT_EQ(gs->campaign.controlGrid[1][0], 1);  // map 1 is owned by side 1
    gs = Start(kBattle);
    EXPECT_EQ(gs->campaignId, 0);
    EXPECT_GT(gs->campaign.battleGroups.At(0)->roster.TeamCount(), 0);  // rebuilt for the battle
}

TEST_F(GameStateDemo, DamagedSaveIsRefusedAndTheRunningGameStays) {
    GameState* gs = Start(kCampaign);
    const std::string good = Serialized(gs);
    const std::string before = good;
    const int32_t nextId = gUnitStructureTable->nextFormationId;
    // Offsets of the layout: header stamp, the two arrival counts, the second
    // stamp, then (no change logs in a new game) the zone blocks and the forces.
    const size_t headerStamp = 1656 + 316;
    const size_t arrivalCounts = 1656 + 320 + 4 + 1 + 8192 + 8;
    const size_t arrivals = 20 * (gs->scenario.arrivals[0].size() + gs->scenario.arrivals[1].size());
    const size_t secondStamp = arrivalCounts + 8 + arrivals + 128 + 8 + 8 + 1 + 260 + 176;
    ASSERT_EQ(I32At(good, secondStamp), SAVE_VERSION_STAMP);
    int zoneBlocks = 0;
    for (const auto& z : gs->campaign.zoneOwner) zoneBlocks += z ? 1 : 0;
    const size_t zoneList = secondStamp + 4 + 1;
    const size_t forceCount = zoneList + 17 * zoneBlocks + 1;
    ASSERT_EQ(I32At(good, forceCount), gs->campaign.forces.Count());

    struct Case {
        const char* what;
        size_t cutAt;          // 0: no cut
        size_t at;             // where to write value (SIZE_MAX: nothing)
        int32_t value;
        bool byte;
    };
    const Case cases[] = {
        {"empty file", 1, SIZE_MAX, 0, false},
        {"cut in the parameters", 1000, SIZE_MAX, 0, false},
        {"cut in the header", 1700, SIZE_MAX, 0, false},
        {"cut after the stamp", secondStamp + 4, SIZE_MAX, 0, false},
        {"cut in the forces", forceCount + 40, SIZE_MAX, 0, false},
        {"cut one byte short", good.size() - 1, SIZE_MAX, 0, false},
        {"header stamp one too new", 0, headerStamp, 20121105, false},
        {"header stamp one too old", 0, headerStamp, 20111231, false},
        {"second stamp wrong", 0, secondStamp, 20121103, false},
        {"scenario kind 9", 0, headerStamp - 4, 9, false},
        {"huge arrival count", 0, arrivalCounts, 0x7FFFFFFF, false},
        {"zone block of map 64", 0, zoneList, 64, true},
        {"change log of map 200", 0, zoneList - 1, 200, true},
        {"force count 100000", 0, forceCount, 100000, false},
        {"first force's tree count huge", 0, forceCount + 6, 0xFFFF, false},
        // Fields outside their ranges.
        {"local side 2", 0, 0, 2, true},
        {"difficulty 4", 0, 8, 4, false},
        {"strength of side 1 is 5", 0, 16, 5, false},
        {"game kind 5", 0, 40, 5, false},
        {"battle grid cell 3", 0, 44 + 7, 3, true},
        {"days elapsed negative", 0, 1645, 0x80, true},
        {"day count 26", 0, 1646, 26, true},
        {"weather setting 4", 0, 1656 + 320, 4, false},
        {"map count 65", 0, 1656 + 324, 65, true},
        {"support flags 8", 0, arrivalCounts - 4, 8, false},
        {"an arrival's map 64", 0, arrivalCounts + 8 + 4, 64, true},
        {"an arrival's alternative map 70", 0, arrivalCounts + 8 + 12, 70, true},
        {"map owner 3", 0, arrivalCounts + 8 + arrivals + 5, 3, true},
        {"map flag 2", 0, arrivalCounts + 8 + arrivals + 64 + 5, 2, true},
        {"supply level 4", 0, arrivalCounts + 8 + arrivals + 128 + 8, 4, false},
        {"zone holder 3", 0, zoneList + 1 + 3, 3, true},
        {"campaign control grid cell 3", 0, good.size() - 15 - 1600 * 50 + 7, 3, true},
        {"battle status 16", 0, good.size() - 15, 16, true},
    };
    ASSERT_GT(zoneBlocks, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        if (c.at != SIZE_MAX) {
            if (c.byte) bad[c.at] = static_cast<char>(c.value);
            else PutI32(&bad, c.at, c.value);
        }
        if (c.cutAt) bad.resize(c.cutAt - 1 < bad.size() ? c.cutAt - 1 : bad.size());
        const std::string path = Temp("damaged.sav");
        WriteFile(path, bad);
        boxes.clear();
        EXPECT_EQ(LoadGameIntoHolder(path.c_str(), true), -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("could not be loaded"), std::string::npos) << boxes[0];
        EXPECT_EQ(GameStateHolder::Current(), gs);
        EXPECT_EQ(Serialized(gs), before);
        EXPECT_EQ(gUnitStructureTable->nextFormationId, nextId);
    }
}

TEST_F(GameStateDemo, ScenarioStampsAndIndexesAreChecked) {
    const std::string good = ReadFile(kOperation);
    struct Case {
        int32_t stamp;
        bool accepted;
    } stamps[] = {{20120101, true}, {20121104, true}, {20121105, false}, {20111231, false}};
    for (const Case& c : stamps) {
        std::string bytes = good;
        PutI32(&bytes, 316, c.stamp);
        const std::string path = Temp("stamp.scn");
        WriteFile(path, bytes);
        ScenarioData sd;
        EXPECT_EQ(ReadScenarioFile(path.c_str(), &sd), c.accepted ? 1 : 0) << c.stamp;
        ScenarioHeader h;
        EXPECT_EQ(ReadScenarioHeader(path.c_str(), &h), c.accepted ? 1 : -1) << c.stamp;
    }
    // Fields outside their ranges refuse the scenario.
    const size_t sides = 320 + 4 + 1 + 8192;
    const int32_t first = I32At(good, sides + 4), second = I32At(good, sides + 8 + 20 * first + 4);
    const size_t maps = sides + 16 + 20 * static_cast<size_t>(first + second);
    ASSERT_GT(first, 0);
    ASSERT_NE(static_cast<uint8_t>(good[maps]), 255u) << "a map takes part";
    struct Field {
        const char* what;
        size_t at;
        int32_t value;
        bool byte;
    } fields[] = {
        {"kind 0", 312, 0, false},
        {"weather setting 4", 320, 4, false},
        {"map count 65", 324, 65, true},
        {"support flags of side 0 are 8", sides, 8, false},
        {"an arrival's map 64", sides + 8 + 4, 64, true},
        {"an arrival's alternative map 64", sides + 8 + 12, 64, true},
        {"owner 3", maps + 1, 3, true},
        {"flag 2", maps + 2, 2, true},
        {"supply level of side 1 is -1", good.size() - 5, -1, false},
    };
    for (const Field& f : fields) {
        std::string bytes = good;
        if (f.byte) bytes[f.at] = static_cast<char>(f.value);
        else PutI32(&bytes, f.at, f.value);
        const std::string path = Temp("range.scn");
        WriteFile(path, bytes);
        ScenarioData sd;
        EXPECT_EQ(ReadScenarioFile(path.c_str(), &sd), 0) << f.what;
    }
    // A scenario naming a battle-group row that does not exist starts nothing.
    ScenarioData sd;
    ASSERT_EQ(ReadScenarioFile(kOperation, &sd), 1);
    sd.arrivals[1][0].bgIndex = 40;
    const std::string path = Temp("badrow.scn");
    ASSERT_EQ(WriteScenarioFile(path.c_str(), &sd), 1);
    GameState* running = Start(kBattle);
    const std::string before = Serialized(running);
    boxes.clear();
    GameParams params;
    EXPECT_EQ(StartNewGameIntoHolder(path.c_str(), 2, &params), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(GameStateHolder::Current(), running);
    EXPECT_EQ(Serialized(running), before);
}

TEST_F(GameStateDemo, ScenarioWrittenAndReadBackIsTheSame) {
    ScenarioData sd;
    ASSERT_EQ(ReadScenarioFile(kCampaign, &sd), 1);
    const std::string path = Temp("copy.scn");
    ASSERT_EQ(WriteScenarioFile(path.c_str(), &sd), 1);
    EXPECT_EQ(ReadFile(path), ReadFile(kCampaign));
    ScenarioData fresh;
    ASSERT_EQ(ReadScenarioFile(kBattle, &fresh), 1);
    EXPECT_EQ(fresh.mapOwner[1], 255);  // maps the file does not list
    EXPECT_EQ(fresh.mapFlag[63], 255);
}

TEST_F(GameStateDemo, SaveHeadersDeleteOnlyRecognisedBattleSaves) {
    GameState* gs = Start(kBattle);
    const std::string battleSave = Temp("battle.sav");
    ASSERT_EQ(SaveGame(gs, battleSave.c_str()), 1);
    std::string stray(4096, '\0');
    PutI32(&stray, 40, 1);  // game kind 1 where a save has it, but no stamp
    const std::string strayPath = Temp("stray.sav");
    WriteFile(strayPath, stray);
    GameParams params;
    ScenarioData sd;
    EXPECT_EQ(ReadSaveGameHeader(strayPath.c_str(), &params, &sd), 0);
    EXPECT_TRUE(fs::exists(strayPath));
    EXPECT_EQ(RewriteSaveGameSide(strayPath.c_str(), 1), 0);
    EXPECT_EQ(ReadFile(strayPath), stray);
    EXPECT_EQ(ReadSaveGameHeader(battleSave.c_str(), &params, &sd), 0);
    EXPECT_FALSE(fs::exists(battleSave));

    const std::string opSave = Temp("op.sav");
    ASSERT_EQ(SaveGame(Start(kOperation), opSave.c_str()), 1);
    EXPECT_EQ(ReadSaveGameHeader(opSave.c_str(), &params, &sd), 1);
    EXPECT_STREQ(sd.header.name, "River Crossing");
    EXPECT_EQ(RewriteSaveGameSide(opSave.c_str(), 1), 1);
    EXPECT_EQ(ReadFile(opSave)[0], 1);
}

TEST_F(GameStateDemo, SecondGameInOneRunStartsLikeTheFirst) {
    SetRandomSeed(7);
    const std::string first = Serialized(Start(kCampaign));
    GameState* gs = GameStateHolder::Current();
    PlayTurns(gs, 6);  // the late armour arrives at turn 2
    SetRandomSeed(7);
    EXPECT_EQ(Serialized(Start(kCampaign)), first);  // formation ids start again from 256
    gs = GameStateHolder::Current();
    PlayTurns(gs, 6);
    int lateArmour = 0;  // the first game's done flag must not skip it
    for (const auto& f : gs->campaign.forces.items)
        for (const auto& t : f->trees) lateArmour += std::strcmp(t->name, "Late Armour") == 0;
    EXPECT_EQ(lateArmour, 1);
}

TEST_F(GameStateDemo, LoadedSaveDoesNotApplyChangesAgain) {
    GameState* gs = Start(kCampaign);
    PlayTurns(gs, 4);
    auto lateArmour = [](const GameState* state) {
        int n = 0;
        for (const auto& f : state->campaign.forces.items)
            for (const auto& t : f->trees) n += std::strcmp(t->name, "Late Armour") == 0;
        return n;
    };
    ASSERT_EQ(lateArmour(gs), 1);
    const std::string path = Temp("late.sav");
    ASSERT_EQ(SaveGame(gs, path.c_str()), 1);
    const int32_t largest = gs->campaign.forces.LargestFormationId();
    GameStateHolder::Free();
    ResetPerGameGlobals();  // as in a program that has just started
    ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
    gs = GameStateHolder::Current();
    EXPECT_GT(gUnitStructureTable->nextFormationId, largest);
    PlayTurns(gs, 3);
    EXPECT_EQ(lateArmour(gs), 1);
    std::string why;
    EXPECT_TRUE(CheckGameStateInvariants(*gs, &why)) << why;
}

TEST_F(GameStateDemo, CopyIsDeepAndSelfCopyChangesNothing) {
    GameState* gs = Start(kCampaign);
    const std::string bytes = Serialized(gs);
    GameState copy;
    copy = *gs;
    EXPECT_EQ(Serialized(&copy), bytes);
    copy.campaign.battleGroups.At(0)->roster.ClearTeams();
    EXPECT_EQ(Serialized(gs), bytes);
    *gs = *gs;
    EXPECT_EQ(Serialized(gs), bytes);
}

TEST_F(GameStateDemo, CalendarCountsEveryTurnAndDays) {
    GameState* gs = Start(kCampaign);
    AdvanceCalendar(gs, 1);
    EXPECT_EQ(gs->campaign.params.turnsElapsed, 1);
    EXPECT_EQ(gs->campaign.params.turnOfDay, 0);
    AdvanceCalendar(gs, 0);
    AdvanceCalendar(gs, 0);
    EXPECT_EQ(gs->campaign.params.daysElapsed, 1);
    EXPECT_EQ(gs->campaign.weather, gCampaignRules.dayWeather[1]);
}

TEST_F(GameStateDemo, ForceFaultsAreMended) {
    GameState* gs = Start(kCampaign);
    CampaignForce* a = gs->campaign.forces.At(0);
    CampaignForce empty;
    ASSERT_TRUE(empty.AdoptTrees(a));
    EXPECT_EQ(a->AverageLevel(), 1);  // no trees left: no division by zero
    EXPECT_EQ(empty.AverageLevel(), 2);  // levels 3, 1 and 1 of its three trees: 5 / 3 + 1

    // A renamed team is reported as renamed.
    CampaignForce* b = gs->campaign.forces.At(gs->campaign.forces.IndexOfPool(1));
    const FormationNode* node = b->trees[0].get();
    ASSERT_TRUE(node->roster && node->roster->TeamCount() > 0);
    const int32_t id = node->roster->TeamFormationId(0);
    EXPECT_TRUE(b->RenameTeamById(id, "Renamed"));
    EXPECT_STREQ(node->roster->TeamEntry(0)->name, "Renamed");

    // A resupply that delivers nothing keeps asking for replacements.
    for (int t = 0; t < 3; ++t) b->Attrition(0.5, 0.5, 0.5);
    b->CollectReplacements();
    ASSERT_TRUE(b->replacementPool);
    const ForcePoolTable saved = gForcePoolTable;
    for (int s = 0; s < 2; ++s) gForcePoolTable.repairRate[s] = gForcePoolTable.replacementRate[s] = 0.0f;
    for (auto& t : b->trees) t->reserve.reset();
    EXPECT_TRUE(b->Resupply(2, false));
    EXPECT_TRUE(b->replacementPool);
    gForcePoolTable.repairRate[0] = saved.repairRate[0];
    gForcePoolTable.repairRate[1] = saved.repairRate[1];
    gForcePoolTable.replacementRate[0] = saved.replacementRate[0];
    gForcePoolTable.replacementRate[1] = saved.replacementRate[1];
}

// A force that has nothing to ask for holds no replacement pool (its first
// listing found nothing); losses it suffers later are listed at its next
// resupply and replaced. Pool 0 (US Task Force, day 0 at 0.9 of its men: 89
// at seed 1944) with certain delivery: resupplied from the needs listed as it
// was built it reaches 91. The same force taken as having started with no
// needs loses half its men without vehicles (47 left); its next resupply lists
// and replaces them (56: the losses dissolved formations, which the refit
// rebuilds only in part), where a force without a pool used to stay at 47.
TEST_F(GameStateDemo, AForceWithoutNeedsListsItsLaterLosses) {
    Start(kCampaign);
    const auto soldiers = SoldiersInForceTrees;
    const ForcePoolTable saved = gForcePoolTable;
    for (int s = 0; s < 2; ++s) gForcePoolTable.repairRate[s] = gForcePoolTable.replacementRate[s] = 1.0f;
    SetRandomSeed(1944);
    CampaignForce listed;
    listed.BuildFromPool(gForcePoolTable.Entry(0), 0, 2);
    ASSERT_TRUE(listed.replacementPool);
    EXPECT_EQ(soldiers(listed), 89);
    EXPECT_TRUE(listed.Resupply(2, false));
    EXPECT_EQ(soldiers(listed), 91);

    SetRandomSeed(1944);
    CampaignForce unlisted;
    unlisted.BuildFromPool(gForcePoolTable.Entry(0), 0, 2);
    unlisted.replacementPool.reset();  // nothing asked for at the start
    unlisted.Attrition(0.5f, 0.0f, 0.0f);
    EXPECT_EQ(soldiers(unlisted), 47);
    EXPECT_TRUE(unlisted.Resupply(2, false));
    EXPECT_EQ(soldiers(unlisted), 56);
    gForcePoolTable = saved;
}

TEST_F(GameStateDemo, WithdrawalWithoutLossesNeverReturns) {
    GameState* gs = Start(kCampaign);
    BGROUP_data_class* g = gs->campaign.battleGroups.At(0);
    const uint8_t flag = gCampaignRules.withdrawalLosses;
    gCampaignRules.withdrawalLosses = 0;
    const int32_t strength = g->strength;
    EXPECT_TRUE(g->Withdraw(gs, false, 1, 0, -1));
    gCampaignRules.withdrawalLosses = flag;
    EXPECT_EQ(g->returnTurn, kNeverReturns);
    EXPECT_EQ(g->offMap, 1);
    EXPECT_EQ(g->strength, strength);
}

// A group that leaves the map resupplies at its side's scenario level (3 for
// side 0, 2 for side 1 in the demo campaign), whatever the map it left gave
// it, and a save and load keep that level: the saved form has none, and a
// load gives every group its side's scenario level.
TEST_F(GameStateDemo, AWithdrawnGroupResuppliesAtTheLevelALoadGivesIt) {
    GameState* gs = Start(kCampaign);
    const struct {
        int bg, side, level;
    } cases[] = {{0, 0, 3}, {3, 1, 2}};
    for (const auto& c : cases) {
        BGROUP_data_class* g = gs->campaign.battleGroups.At(c.bg);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->side, c.side);
        g->supplyLevel = 0;  // the supply pass of a cut-off map
        EXPECT_TRUE(g->Withdraw(gs, true, 0, 0, -1));
        EXPECT_EQ(g->offMap, 1);
        EXPECT_EQ(g->supplyLevel, c.level) << "group " << c.bg;
    }
    const std::string path = Temp("withdrawn.sav");
    ASSERT_EQ(SaveGame(gs, path.c_str()), 1);
    ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), 1);
    for (const auto& c : cases)
        EXPECT_EQ(GameStateHolder::Current()->campaign.battleGroups.At(c.bg)->supplyLevel, c.level) << "group " << c.bg;
}

// The force level of a group: the force's average level, less 2 for fatigue
// above 340 or 1 above 170, less 1 more for strength below 340, never below 0.
TEST_F(GameStateDemo, AdjustedForceLevelFollowsFatigueAndStrength) {
    GameState* gs = Start(kCampaign);
    BGROUP_data_class* g = gs->campaign.battleGroups.At(0);
    CampaignForce* f = g->Force();
    ASSERT_NE(f, nullptr);
    f->trees.clear();  // one rifle platoon (template level 2): average level 3
    f->trees.emplace_back(gUnitStructureTable->Instantiate(1, "P", nullptr));
    ASSERT_EQ(f->AverageLevel(), 3);
    struct Case {
        int32_t fatigue, strength, level;
    } cases[] = {
        {200, 300, 1},  // the worked example
        {0, 512, 3},   {170, 340, 3}, {171, 340, 2}, {340, 340, 2},
        {341, 340, 1}, {341, 339, 0}, {512, 1, 0},   {0, 339, 2},
    };
    for (const Case& c : cases) {
        g->fatigue = c.fatigue;
        g->strength = c.strength;
        EXPECT_EQ(g->AdjustedForceLevel(), c.level) << c.fatigue << "/" << c.strength;
    }
}

// The force and group lists are read with the second stamp: a header stamp
// from 20120101 to 20121103 is accepted and a single battle's save reads
// whole. The strategic part of an operation or campaign refuses such a stamp,
// and with it the load.
TEST_F(GameStateDemo, OlderHeaderStampsLoadWhole) {
    for (const char* scenario : {kBattle, kCampaign}) {
        const bool battle = scenario == kBattle;
        const std::string good = Serialized(Start(scenario));
        for (int32_t stamp : {20120101, 20121103}) {
            SCOPED_TRACE(std::string(scenario) + " " + std::to_string(stamp));
            std::string older = good;
            PutI32(&older, 1656 + 316, stamp);
            const std::string path = Temp("older.sav");
            WriteFile(path, older);
            ASSERT_EQ(LoadGameIntoHolder(path.c_str(), true), battle ? 1 : -1);
            if (battle) EXPECT_EQ(Serialized(GameStateHolder::Current()), good);  // written back with 20121104
        }
    }
}

namespace {
// A strategic layer with nodes that counts the calls a load makes.
struct CountingStrategicLayer : StrategicLayer {
    bool nodes = true;
    int newCampaigns = 0, reads = 0, supplyMode = -1, supplies = 0;
    bool NewCampaign(GameState*) override { return ++newCampaigns > 0; }
    bool Write(FILE*) override { return true; }
    bool Read(FILE* f, int32_t, GameState*) override {
        while (std::fgetc(f) != EOF) {
        }
        return ++reads > 0;
    }
    void AdvanceIfBattlesDone(GameState*) override {}
    void UpdateForcesForTurn(GameState*) override {}
    int32_t WeatherForDay(int32_t) const override { return 0; }
    bool WithdrawBG(int, int, GameState*) override { return false; }
    bool HasNodes() const override { return nodes; }
    void UpdateSupply(GameState*, int mode) override {
        ++supplies;
        supplyMode = mode;
    }
};
}  // namespace

TEST_F(GameStateDemo, LoadWithoutRebuildRerunsTheSupplyStepWhenTheMapHasNodes) {
    const std::string path = Temp("op.sav");
    ASSERT_EQ(SaveGame(Start(kOperation), path.c_str()), 1);
    const std::string battlePath = Temp("battle.sav");
    ASSERT_EQ(SaveGame(Start(kBattle), battlePath.c_str()), 1);
    struct Case {
        const char* what;
        const std::string* file;
        bool full, nodes;
        int newCampaigns, reads, supplies;
    } cases[] = {
        {"full: rebuilt and read", &path, true, true, 1, 1, 0},
        {"not full, nodes: supply mode 4", &path, false, true, 0, 0, 1},
        {"not full, no nodes", &path, false, false, 0, 0, 0},
        {"a single battle has no strategic part", &battlePath, false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingStrategicLayer layer;
        layer.nodes = c.nodes;
        InstallStrategicLayer(&layer);
        const int result = LoadGameIntoHolder(c.file->c_str(), c.full);
        InstallStrategicLayer(GetStrategicMap());
        EXPECT_EQ(result, 1);
        EXPECT_EQ(layer.newCampaigns, c.newCampaigns);
        EXPECT_EQ(layer.reads, c.reads);
        EXPECT_EQ(layer.supplies, c.supplies);
        if (c.supplies) EXPECT_EQ(layer.supplyMode, 4);
    }
}

namespace {
struct CountedFortifications : BattleFortifications {
    static int live;
    int holes;
    explicit CountedFortifications(int n) : holes(n) { ++live; }
    ~CountedFortifications() override { --live; }
    std::unique_ptr<BattleFortifications> Clone() const override {
        return std::make_unique<CountedFortifications>(holes);
    }
};
int CountedFortifications::live = 0;
}  // namespace

TEST_F(GameStateDemo, TheBattleOwnsItsFortificationListAndCopiesIt) {
    {
        GameState a;
        EXPECT_FALSE(a.battle.fortifications);
        EXPECT_EQ(a.battle.objectiveZone[0], 0);  // zero-filled, as the rest of the battle part
        EXPECT_EQ(a.battle.objectiveZone[1], 0);
        a.battle.fortifications.reset(std::make_unique<CountedFortifications>(3));
        GameState b;
        b = a;
        EXPECT_EQ(CountedFortifications::live, 2);
        ASSERT_TRUE(b.battle.fortifications);
        EXPECT_NE(b.battle.fortifications.get(), a.battle.fortifications.get());
        EXPECT_EQ(static_cast<CountedFortifications*>(b.battle.fortifications.get())->holes, 3);
        a = a;
        EXPECT_EQ(CountedFortifications::live, 2);
        b.FreeOwnedArrays();
        EXPECT_FALSE(b.battle.fortifications);
        EXPECT_EQ(CountedFortifications::live, 1);
        b = a;
        a.battle.fortifications.reset();
        EXPECT_EQ(CountedFortifications::live, 1);
    }
    EXPECT_EQ(CountedFortifications::live, 0);
}

// The scenario editor's section of StratMap.txt lists each side's naval maps.
TEST_F(GameStateDemo, NavalMapsComeFromStratMap) {
    const StratMapLayout saved = gStratMapLayout;
    ASSERT_EQ(gMaps.count, 3);
    ScopedStream f = TextStream(
        "0\n1,1,1,1\n2,2,2,2\n3,3,3,3\n"  // Allied layout, a tile per map
        "2\n2\n-1\n"                     // side 0: map 2 and an empty entry
        "1\n0\n"                         // side 1: map 0
        "1,1,9,9\n2,2,9,9\n3,3,9,9\n");  // ship gadgets
    ASSERT_TRUE(ReadEditorBGLayout(f.get()));
    struct Case {
        int side, map;
        bool naval;
    } cases[] = {{0, 2, true}, {0, 0, false}, {1, 0, true}, {1, 2, false}, {0, -1, false}, {2, 2, false}, {-1, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNavalMap(static_cast<int8_t>(c.side), static_cast<int8_t>(c.map)), c.naval) << c.side << "/" << c.map;
    gStratMapLayout = saved;
    EXPECT_FALSE(IsNavalMap(0, 2));  // the demo map has none
}

// The naval lists of that section hold at most 64 maps a side, each a map
// of the campaign or -1: anything else stops with the section's wording
// (a larger count read on out of step, taking ship lines for map lines).
TEST_F(GameStateDemo, NavalMapCountAndIndicesAreBounded) {
    const StratMapLayout saved = gStratMapLayout;
    ASSERT_EQ(gMaps.count, 3);
    const std::string head = "0\n1,1,1,1\n2,2,2,2\n3,3,3,3\n";
    std::string many = "65\n";
    for (int i = 0; i < 65; ++i) many += "-1\n";
    std::string sixtyFour = "64\n";
    for (int i = 0; i < 64; ++i) sixtyFour += "-1\n";
    std::string ships;
    for (int i = 0; i < 64; ++i) ships += "1,1,9,9\n";
    struct Case {
        std::string body;
        std::string fatal;
    } cases[] = {
        {many + "0\n", "Error reading number of naval maps for side 0"},
        {"0\n" + many, "Error reading number of naval maps for side 1"},
        {"1\n3\n0\n1,1,9,9\n", "Error reading naval map for side 0, index 0"},
        {"0\n2\n-1\n-2\n", "Error reading naval map for side 1, index 1"},
        {sixtyFour + "0\n" + ships, "<no fatal error>"},
        {"-5\n0\n", "<no fatal error>"},  // a negative count reads as none
    };
    for (const Case& c : cases) {
        ScopedStream f = TextStream(head + c.body);
        EXPECT_EQ(FatalTextOf([&] { ReadEditorBGLayout(f.get()); }), c.fatal) << c.body.substr(0, 20);
    }
    gStratMapLayout = saved;
}

// The editor's victory-location list reads a map's zones for display only:
// a damaged .btd gives false with no fatal error and no random draw.
TEST_F(GameStateDemo, MapZonesReadQuietlyForDisplay) {
    MapZone zones[kMapZones];
    ASSERT_TRUE(ReadMapZonesQuietly(1, zones));
    EXPECT_NE(zones[0].value, 0);
    EXPECT_FALSE(ReadMapZonesQuietly(3, zones)) << "not a campaign map";
    EXPECT_FALSE(ReadMapZonesQuietly(-1, zones));
    EXPECT_EQ(zones[0].value, 0);
    const uint64_t draws = GameRandomDrawCount();
    for (const char* text : {"5\n", "5\n1\n", "5\n1\nx\n"}) {
        ScopedStream f = TextStream(text);
        MapBattleData d;
        int r = 0;
        EXPECT_EQ(FatalTextOf([&] { r = ReadMapBattleDataFrom(f.get(), &d, false); }), "<no fatal error>") << text;
        EXPECT_EQ(r, -1) << text;
    }
    EXPECT_EQ(GameRandomDrawCount(), draws);
}

// The scenario editor's check: each case breaks one condition of a valid
// scenario (the demo operation).
TEST_F(GameStateDemo, ScenarioValidityChecksEachField) {
    ScenarioData base;
    ASSERT_EQ(ReadScenarioFile(kOperation, &base), 1);
    ASSERT_FALSE(base.arrivals[0].empty());
    ASSERT_FALSE(base.arrivals[1].empty());
    ASSERT_TRUE(ScenarioHeader::IsValid(&base));
    const int32_t otherSidesRow = base.arrivals[1][0].bgIndex;
    using Edit = void (*)(ScenarioData&, int32_t);
    struct Case {
        const char* what;
        Edit edit;
        bool valid;
    } cases[] = {
        {"kind 0", [](ScenarioData& s, int32_t) { s.header.kind = 0; }, false},
        {"kind 4", [](ScenarioData& s, int32_t) { s.header.kind = 4; }, false},
        {"kind 3", [](ScenarioData& s, int32_t) { s.header.kind = 3; }, true},
        {"stamp 20120101", [](ScenarioData& s, int32_t) { s.header.stamp = 20120101; }, true},
        {"stamp 20111231", [](ScenarioData& s, int32_t) { s.header.stamp = 20111231; }, false},
        {"stamp 20121105", [](ScenarioData& s, int32_t) { s.header.stamp = 20121105; }, false},
        {"0 days", [](ScenarioData& s, int32_t) { s.days = 0; }, false},
        {"25 days", [](ScenarioData& s, int32_t) { s.days = 25; }, true},
        {"26 days", [](ScenarioData& s, int32_t) { s.days = 26; }, false},
        {"weather 3", [](ScenarioData& s, int32_t) { s.weatherSetting = 3; }, true},
        {"weather 4", [](ScenarioData& s, int32_t) { s.weatherSetting = 4; }, false},
        {"weather -1", [](ScenarioData& s, int32_t) { s.weatherSetting = -1; }, false},
        {"no map", [](ScenarioData& s, int32_t) { s.campaignMapCount = 0; }, false},
        {"64 maps", [](ScenarioData& s, int32_t) { s.campaignMapCount = 64; }, true},
        {"65 maps", [](ScenarioData& s, int32_t) { s.campaignMapCount = 65; }, false},
        {"support 7", [](ScenarioData& s, int32_t) { s.supportFlags[1] = 7; }, true},
        {"support 8", [](ScenarioData& s, int32_t) { s.supportFlags[1] = 8; }, false},
        {"support -1", [](ScenarioData& s, int32_t) { s.supportFlags[0] = -1; }, false},
        {"no arrival for side 1", [](ScenarioData& s, int32_t) { s.arrivals[1].clear(); }, false},
        {"row -1", [](ScenarioData& s, int32_t) { s.arrivals[0][0].bgIndex = -1; }, false},
        {"row past the table", [](ScenarioData& s, int32_t) { s.arrivals[0][0].bgIndex = 1000; }, false},
        {"the other side's row", [](ScenarioData& s, int32_t row) { s.arrivals[0][0].bgIndex = row; }, false},
        {"map 63", [](ScenarioData& s, int32_t) { s.arrivals[0][0].map = 63; }, true},
        {"map 64", [](ScenarioData& s, int32_t) { s.arrivals[0][0].map = 64; }, false},
        {"arrival before the start",
         [](ScenarioData& s, int32_t) { s.arrivals[0][0].turn = s.startTurn - 1; }, false},
        {"arrival at the last turn", [](ScenarioData& s, int32_t) { s.arrivals[0][0].turn = s.lastTurn; }, true},
        {"arrival after the last turn",
         [](ScenarioData& s, int32_t) { s.arrivals[0][0].turn = s.lastTurn + 1; }, false},
        {"supply 0", [](ScenarioData& s, int32_t) { s.supplyLevel[1] = 0; }, true},
        {"supply 4", [](ScenarioData& s, int32_t) { s.supplyLevel[1] = 4; }, false},
        {"owner 2", [](ScenarioData& s, int32_t) { s.mapOwner[5] = 2; }, true},
        {"owner 3", [](ScenarioData& s, int32_t) { s.mapOwner[5] = 3; }, false},
        {"owner 254 (-2)", [](ScenarioData& s, int32_t) { s.mapOwner[5] = 254; }, false},
        {"start day 24", [](ScenarioData& s, int32_t) { s.startDay = 24; }, true},
        {"start day 25", [](ScenarioData& s, int32_t) { s.startDay = 25; }, false},
        {"start day -1", [](ScenarioData& s, int32_t) { s.startDay = -1; }, false},
    };
    for (const Case& c : cases) {
        ScenarioData sd = base;
        c.edit(sd, otherSidesRow);
        EXPECT_EQ(ScenarioHeader::IsValid(&sd), c.valid) << c.what;
    }
    // An alternative map outside -1..63 becomes 255 on the way; 63 stays.
    ScenarioData sd = base;
    sd.arrivals[0][0].alternativeMap = 100;
    sd.arrivals[1][0].alternativeMap = 63;
    EXPECT_TRUE(ScenarioHeader::IsValid(&sd));
    EXPECT_EQ(sd.arrivals[0][0].alternativeMap, 255);
    EXPECT_EQ(sd.arrivals[1][0].alternativeMap, 63);
}
