// The scenario editor's model on the demo data: placement, map states, the
// time line's markers, the kind and entry bytes at save, the node check and
// the file round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/LayerHooks.h"
#include "state/CampaignCalendar.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/EditorModel.h"
#include "rules/GameRandom.h"
#include "../../state/CampaignTestSupport.h"

namespace {
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Demo rows: even rows are side 0's BGs, odd rows side 1's.
constexpr int kA0 = 0, kB0 = 2, kC0 = 4, kA1 = 1, kB1 = 3;

class EditorModelDemo : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        ASSERT_EQ(EditorModel::MapCount(), 3);
        ASSERT_GE(EditorModel::TurnCount(), 4);
        ASSERT_EQ(EditorModel::SideOfBG(kA0), 0);
        ASSERT_EQ(EditorModel::SideOfBG(kA1), 1);
    }
    std::string Path(const char* name) const { return (Documents() / name).string(); }
};
}  // namespace

TEST_F(EditorModelDemo, EntryGivesTheWholeCampaignAndNoMapInPlay) {
    EditorModel m;
    EXPECT_EQ(m.Record().startTurn, 0);
    EXPECT_EQ(m.Record().lastTurn, CampaignTurnCount() - 1);
    EXPECT_EQ(m.Record().days, EditorModel::DayCount());
    EXPECT_EQ(m.Record().supplyLevel[0], 3);
    EXPECT_EQ(m.Record().supplyLevel[1], 3);
    for (int map = 0; map < kEditorMaps; ++map) EXPECT_EQ(m.MapState(map), 0) << map;
    EXPECT_EQ(m.CurrentTurn(), 0);
    EXPECT_TRUE(m.ShowsStartTurn());
}

// Every index is bounded before it reaches the 64 x 175 grid and the 64-row
// tables; a refused placement changes nothing.
TEST_F(EditorModelDemo, PlacementBoundsEveryIndex) {
    EditorModel m;
    ASSERT_TRUE(m.Place(0, 1, kA0, false));
    struct Case {
        int map, turn, bg;
    } cases[] = {
        {-1, 0, kB0},  {3, 0, kB0},   {64, 0, kB0},  {255, 0, kB0},                  // maps
        {0, -1, kB0},  {0, EditorModel::TurnCount(), kB0}, {0, 175, kB0}, {0, 1 << 30, kB0},  // turns
        {0, 0, -1},    {0, 0, 16},    {0, 0, 64},    {0, 0, 1000},                   // rows
        {1, 0, kA0},  // already placed elsewhere
    };
    for (const Case& c : cases) EXPECT_FALSE(m.Place(c.map, c.turn, c.bg, true)) << c.map << " " << c.turn << " " << c.bg;
    EXPECT_EQ(m.PlacedCount(0), 1);
    EXPECT_EQ(m.PlacedCount(1), 0);
    EXPECT_EQ(m.Cell(0, 1).count, 1);
    for (int map = 0; map < 3; ++map) EXPECT_EQ(m.Cell(map, 0).count, 0) << map;
    EXPECT_EQ(m.BG(kA0).map, 0);
    EXPECT_EQ(m.BG(kA0).turn, 1);
}

// Two BGs a side a cell: the third is refused and stays unplaced; removing
// the first closes the side's slots up.
TEST_F(EditorModelDemo, AThirdBGOfASideIsRefused) {
    EditorModel m;
    ASSERT_TRUE(m.Drop(0, kA0));
    ASSERT_TRUE(m.Drop(0, kB0));
    EXPECT_FALSE(m.Drop(0, kC0));
    EXPECT_FALSE(m.BG(kC0).placed);
    EXPECT_EQ(m.ArrivalRecord(0, kC0).bgIndex, -1);
    EXPECT_TRUE(m.Drop(0, kA1));  // the other side's slots are free
    const EditorCell& c = m.Cell(0, 0);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(std::vector<int>(c.bg, c.bg + 4), (std::vector<int>{kA0, kB0, kA1, -1}));
    EXPECT_EQ(m.Day(0).arrivals, 3);
    EXPECT_EQ(m.Turn(0).count, 3);
    ASSERT_TRUE(m.Remove(kA0));
    EXPECT_EQ(std::vector<int>(c.bg, c.bg + 4), (std::vector<int>{kB0, -1, kA1, -1}));
    EXPECT_EQ(m.Day(0).arrivals, 2);
    EXPECT_EQ(m.Turn(0).count, 2);
    EXPECT_EQ(m.Turn(0).bg[0], kB0);
    EXPECT_TRUE(m.Drop(0, kC0));
    // A drop on another map first takes the BG out of its cell.
    ASSERT_TRUE(m.Drop(1, kB0));
    EXPECT_EQ(m.Cell(0, 0).bg[0], kC0);
    EXPECT_EQ(m.Cell(1, 0).bg[0], kB0);
    EXPECT_EQ(m.PlacedCount(0), 2);
}

// The first BG on an empty cell at the start turn makes the map its side's;
// the entry byte is 255 when the start turn is shown and the map is the
// BG's side's at the start, else 254.
TEST_F(EditorModelDemo, FirstBGAtTheStartTurnMakesTheMapItsSides) {
    EditorModel m;
    ASSERT_TRUE(m.Drop(2, kA1));
    EXPECT_EQ(m.Record().mapOwner[2], 1);
    EXPECT_EQ(m.ArrivalRecord(1, kA1).entry, 255);
    ASSERT_TRUE(m.Drop(2, kA0));  // the cell was not empty: the owner stays
    EXPECT_EQ(m.Record().mapOwner[2], 1);
    EXPECT_EQ(m.ArrivalRecord(0, kA0).entry, 254);
    ASSERT_TRUE(m.ChooseTurn(1));
    ASSERT_TRUE(m.Drop(0, kB0));  // a later turn gives no owner
    EXPECT_EQ(m.Record().mapOwner[0], 255);
    EXPECT_EQ(m.ArrivalRecord(0, kB0).entry, 254);
    EXPECT_EQ(m.ArrivalRecord(0, kB0).turn, 1);
}

// The 16 states in order from 0 (forward, the left button), then the steps
// with and without a BG holding the map.
TEST_F(EditorModelDemo, MapStatesStepThroughAllSixteenOnlyAtTheStartTurn) {
    EditorModel m;
    const int expected[16][2] = {{255, 255}, {0, 255}, {1, 255}, {2, 255}, {0, 0}, {1, 0}, {2, 0}, {0, 1},
                                 {1, 1},     {2, 1},   {0, 3},   {1, 3},   {2, 3}, {0, 4}, {1, 4}, {2, 4}};
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(m.MapState(1), s);
        EXPECT_EQ(m.Record().mapOwner[1], expected[s][0]) << s;
        EXPECT_EQ(m.Record().mapFlag[1], expected[s][1]) << s;
        ASSERT_TRUE(m.StepMapState(1, true));
    }
    EXPECT_EQ(m.MapState(1), 0);  // 15 forward: 0, nothing holds the map
    ASSERT_TRUE(m.StepMapState(1, false));
    EXPECT_EQ(m.MapState(1), 15);  // 0 backward: 15
    ASSERT_TRUE(m.StepMapState(1, false));
    EXPECT_EQ(m.MapState(1), 14);
    // Not at the start turn: nothing changes.
    ASSERT_TRUE(m.ChooseTurn(1));
    EXPECT_FALSE(m.StepMapState(1, true));
    EXPECT_FALSE(m.StepMapState(1, false));
    EXPECT_EQ(m.MapState(1), 14);
    EXPECT_FALSE(m.StepMapState(3, true));  // outside the campaign's maps
}

// A map holding a BG at a turn from the start turn up to, not including,
// the last turn stays in play (15 forward gives 1, 1 backward gives 15);
// a BG only at the last turn does not hold it.
TEST_F(EditorModelDemo, AMapHeldByBGsStaysInPlay) {
    const int last = 3;
    struct Case {
        int turn;
        bool held;
    } cases[] = {{0, true}, {1, true}, {last - 1, true}, {last, false}};
    for (const Case& c : cases) {
        EditorModel m;
        ASSERT_TRUE(m.MoveEndMarker(last));
        ASSERT_TRUE(m.Place(1, c.turn, kA0, false));
        EXPECT_EQ(m.MapHeld(1), c.held) << c.turn;
        m.Record().mapOwner[1] = 2;
        m.Record().mapFlag[1] = 4;  // state 15
        ASSERT_EQ(m.MapState(1), 15);
        ASSERT_TRUE(m.StepMapState(1, true));
        EXPECT_EQ(m.MapState(1), c.held ? 1 : 0) << c.turn;
        m.Record().mapOwner[1] = 0;
        m.Record().mapFlag[1] = 255;  // state 1
        ASSERT_TRUE(m.StepMapState(1, false));
        EXPECT_EQ(m.MapState(1), c.held ? 15 : 0) << c.turn;
    }
}

// The markers never pass a turn with arrivals, nor each other.
TEST_F(EditorModelDemo, MarkersDoNotPassTurnsOrDaysWithArrivals) {
    EditorModel m;
    const int turns = EditorModel::TurnCount();
    ASSERT_TRUE(m.Place(0, 2, kA0, false));
    EXPECT_FALSE(m.MoveStartMarker(3));
    EXPECT_FALSE(m.MoveEndMarker(1));
    EXPECT_TRUE(m.MoveStartMarker(2));
    EXPECT_EQ(m.CurrentTurn(), 2);  // the shown turn follows into the span
    EXPECT_TRUE(m.MoveEndMarker(2));
    EXPECT_FALSE(m.MoveEndMarker(turns));
    EXPECT_FALSE(m.MoveStartMarker(-1));
    EXPECT_EQ(m.Record().startTurn, 2);
    EXPECT_EQ(m.Record().lastTurn, 2);
    EXPECT_FALSE(m.ChooseTurn(1));
    EXPECT_FALSE(m.ChooseTurn(3));
    // By days: the start marker takes the day's first turn, the end marker its last.
    ASSERT_TRUE(m.Remove(kA0));
    ASSERT_TRUE(m.MoveEndMarker(turns - 1));
    ASSERT_TRUE(m.MoveStartMarker(0));
    const int day1 = EditorModel::FirstTurnOfDay(1);
    ASSERT_GT(day1, 0);
    ASSERT_TRUE(m.Place(0, day1, kA0, false));
    EXPECT_FALSE(m.MoveStartMarkerToDay(2));
    EXPECT_TRUE(m.MoveStartMarkerToDay(1));
    EXPECT_EQ(m.Record().startTurn, day1);
    EXPECT_FALSE(m.MoveEndMarkerToDay(0));
    EXPECT_TRUE(m.MoveEndMarkerToDay(1));
    EXPECT_EQ(m.Record().lastTurn, EditorModel::LastTurnOfDay(1));
    EXPECT_EQ(m.Record().days, 1);
    EXPECT_EQ(m.Record().startDay, 1);
}

// The kind from the maps in play and the BGs placed, as a table; kind 0
// saves nothing and says nothing.
TEST_F(EditorModelDemo, KindFromMapsAndPlacedBGs) {
    struct Place {
        int map, turn, bg;
    };
    struct Case {
        const char* what;
        std::vector<Place> places;
        int32_t kind;
    } cases[] = {
        {"one map, a BG a side", {{0, 0, kA0}, {0, 0, kA1}}, 1},
        {"one map, two BGs a side", {{0, 0, kA0}, {0, 0, kB0}, {0, 0, kA1}, {0, 1, kB1}}, 1},
        {"one map, three BGs on a side", {{0, 0, kA0}, {0, 0, kB0}, {0, 1, kC0}, {0, 0, kA1}}, 0},
        {"two maps, a BG a side", {{0, 0, kA0}, {1, 0, kA1}}, 2},
        {"two maps, two BGs on one side", {{0, 0, kA0}, {0, 1, kB0}, {1, 0, kA1}}, 3},
    };
    for (const Case& c : cases) {
        EditorModel m;
        for (const Place& p : c.places) ASSERT_TRUE(m.Place(p.map, p.turn, p.bg, false)) << c.what;
        for (const Place& p : c.places) {
            m.Record().mapOwner[p.map] = static_cast<uint8_t>(p.map);
            m.Record().mapFlag[p.map] = static_cast<uint8_t>(p.map);
        }
        const std::string path = Path("kind");
        std::filesystem::remove(path);
        const EditorSaveResult r = m.SaveRecordTo(path);
        EXPECT_EQ(m.Record().header.kind, c.kind) << c.what;
        if (c.kind == 0) {
            EXPECT_EQ(r, EditorSaveResult::kKindZero) << c.what;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        } else {
            EXPECT_EQ(r, EditorSaveResult::kSaved) << c.what;
            ScenarioData back;
            ASSERT_EQ(ReadScenarioFile(path.c_str(), &back), 1) << c.what;
            EXPECT_EQ(back.header.kind, c.kind) << c.what;
        }
    }
    EXPECT_TRUE(boxes.empty());
    // One map and a span of more than a day: a single battle's last turn is the start turn + 1.
    EditorModel m;
    ASSERT_TRUE(m.Place(0, 0, kA0, false));
    ASSERT_TRUE(m.Place(0, 0, kA1, false));
    m.Record().mapOwner[0] = 2;
    m.Record().mapFlag[0] = 0;
    ASSERT_TRUE(m.PrepareRecord());
    EXPECT_EQ(m.Record().header.kind, 1);
    EXPECT_EQ(m.Record().lastTurn, 1);
    EXPECT_EQ(m.Record().campaignMapCount, 1);
}

// Entry bytes at save and the arrival lists' order: every side's slot-0 BGs,
// then its slot-1 BGs, each pass in table order.
TEST_F(EditorModelDemo, EntryBytesAndArrivalOrderAtSave) {
    EditorModel m;
    m.Record().mapOwner[0] = 0;
    m.Record().mapFlag[0] = 0;
    m.Record().mapOwner[1] = 1;
    m.Record().mapFlag[1] = 1;
    ASSERT_TRUE(m.Place(0, 0, kC0, false));  // slot 0 at (0, 0)
    ASSERT_TRUE(m.Place(0, 0, kA0, false));  // slot 1 at (0, 0)
    ASSERT_TRUE(m.Place(0, 2, kB0, false));  // slot 0 at (0, 2)
    ASSERT_TRUE(m.Place(0, 0, kA1, false));  // side 1 on side 0's map at the start
    ASSERT_TRUE(m.Place(1, 0, kB1, false));
    m.MutableArrivalRecord(0, kB0)->entry = 255;  // not at the start turn: becomes 254
    m.MutableArrivalRecord(0, kA0)->entry = 7;    // a victory location: replaced by 255
    m.MutableArrivalRecord(1, kA1)->entry = 9;    // kept: not its side's map
    m.MutableArrivalRecord(1, kA1)->value = 40;
    m.MutableArrivalRecord(1, kB1)->entry = 254;
    m.MutableArrivalRecord(1, kB1)->alternativeMap = 2;
    ASSERT_TRUE(m.PrepareRecord());
    struct Row {
        int bg, map, turn, alternative, entry, value;
    };
    const std::vector<Row> expected[2] = {
        {{kB0, 0, 2, 255, 254, 0}, {kC0, 0, 0, 255, 255, 0}, {kA0, 0, 0, 255, 255, 0}},
        {{kA1, 0, 0, 255, 9, 40}, {kB1, 1, 0, 255, 255, 0}},
    };
    for (int side = 0; side < 2; ++side) {
        ASSERT_EQ(m.Record().arrivals[side].size(), expected[side].size()) << side;
        for (size_t i = 0; i < expected[side].size(); ++i) {
            const BGArrival& a = m.Record().arrivals[side][i];
            const Row& e = expected[side][i];
            EXPECT_EQ((std::vector<int>{a.bgIndex, a.map, a.turn, a.alternativeMap, a.entry, a.value}),
                      (std::vector<int>{e.bg, e.map, e.turn, e.alternative, e.entry, e.value}))
                << side << "/" << i;
        }
    }
    EXPECT_EQ(m.Record().header.kind, 3);
}

// The node check runs in a strategic map of its own: 32356 + 6 for a map
// not reached, + 7 for a side without home; the game's map, its turn and the
// random generator stay as they were.
TEST_F(EditorModelDemo, NodeCheckRefusesAndLeavesTheGameAlone) {
    CreateStrategicMap();
    InstallLayerHooks();
    ASSERT_EQ(LoadGameIntoHolder("DemoSaves/River Crossing", true), 1);
    StrategicMap* game = GetStrategicMap();
    ASSERT_NE(game, nullptr);
    const uint64_t hash = StrategicStateHash(*game);
    const uint64_t draws = GameRandomDrawCount();
    GameState* state = GameStateHolder::Current();

    auto twoMaps = [](EditorModel& m) {
        ASSERT_TRUE(m.Place(0, 0, kA0, false));
        ASSERT_TRUE(m.Place(1, 0, kA1, false));
        m.Record().mapOwner[0] = 0;
        m.Record().mapOwner[1] = 1;
    };
    struct Case {
        const char* what;
        uint8_t home0, home1;
        bool noLinks;
        int error;
    } cases[] = {
        {"both homes, linked", 0, 1, false, -1},
        {"limited homes", 3, 4, false, -1},
        {"no home of side 1", 0, 255, false, 7},
        {"no home of side 0", 255, 4, false, 7},
        {"maps not linked", 0, 1, true, 6},
    };
    for (const Case& c : cases) {
        EditorModel m;
        twoMaps(m);
        m.Record().mapFlag[0] = c.home0;
        m.Record().mapFlag[1] = c.home1;
        if (c.noLinks)
            m.SetZoneReader([](int, MapZone zones[kMapZones]) {
                std::memset(zones, 0, sizeof(MapZone) * kMapZones);
                return true;
            });
        const std::string path = Path("nodes");
        std::filesystem::remove(path);
        int error = -1;
        const EditorSaveResult r = m.SaveRecordTo(path, &error);
        EXPECT_EQ(r, c.error == -1 ? EditorSaveResult::kSaved : EditorSaveResult::kNodes) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(std::filesystem::exists(path), c.error == -1) << c.what;
        EXPECT_EQ(GetStrategicMap(), game) << c.what;
        EXPECT_EQ(StrategicStateHash(*game), hash) << c.what;
        EXPECT_EQ(GameStateHolder::Current(), state) << c.what;
    }
    EXPECT_EQ(GameRandomDrawCount(), draws);
    GameStateHolder::Free();
    FreeStrategicMap();
}

// A scenario made in the editor, saved, loaded and saved again: the same bytes.
TEST_F(EditorModelDemo, SaveLoadSaveIsByteIdentical) {
    EditorModel m;
    m.Record().mapOwner[0] = 0;
    m.Record().mapFlag[0] = 0;
    m.Record().mapOwner[1] = 1;
    m.Record().mapFlag[1] = 4;
    m.Record().mapOwner[2] = 2;
    ASSERT_TRUE(m.MoveEndMarker(5));
    ASSERT_TRUE(m.Drop(0, kA0));
    ASSERT_TRUE(m.Drop(0, kB0));
    ASSERT_TRUE(m.Drop(1, kA1));
    ASSERT_TRUE(m.ChooseTurn(2));
    ASSERT_TRUE(m.Drop(2, kC0));
    ASSERT_TRUE(m.Drop(2, kB1));
    m.MutableArrivalRecord(1, kB1)->entry = 3;
    m.MutableArrivalRecord(1, kB1)->value = 100;
    m.Record().weatherSetting = 1;
    m.Record().supplyLevel[1] = 2;
    std::strcpy(m.Record().briefing[0], "Take the woods.");
    const std::string first = Path("first"), second = Path("second");
    ASSERT_EQ(m.SaveAs(Documents().string(), "first", "Three maps"), EditorSaveResult::kSaved);
    EditorModel back;
    ASSERT_TRUE(back.Load(first.c_str()));
    EXPECT_EQ(back.PlacedCount(0), 3);
    EXPECT_EQ(back.PlacedCount(1), 2);
    EXPECT_EQ(back.CurrentTurn(), 0);
    EXPECT_EQ(back.Cell(2, 2).bg[2], kB1);
    EXPECT_EQ(back.ArrivalRecord(1, kB1).entry, 3);
    ASSERT_EQ(back.SaveRecordTo(second), EditorSaveResult::kSaved);
    EXPECT_EQ(FileBytes(first), FileBytes(second));
    EXPECT_EQ(back.Record().header.kind, 3);
    // A name that would leave the folder is refused before anything is written.
    EXPECT_EQ(m.SaveAs(Documents().string(), "../outside", "x"), EditorSaveResult::kBadName);
    EXPECT_FALSE(std::filesystem::exists(Documents().parent_path() / "outside"));
    // A file whose header does not read leaves the model reset.
    EXPECT_FALSE(back.Load(Path("missing").c_str()));
    EXPECT_EQ(back.PlacedCount(0), 0);
}

// The shipped campaign is the editor's: loaded and saved again it gives the
// same bytes. (The demo operation fields two BGs on side 0, which the
// editor's kind rule makes a campaign: it stays written by hand.)
TEST_F(EditorModelDemo, DemoCampaignLoadsAndSavesByteIdentical) {
    for (const char* file : {"Data/Campaign/Hollow Crossing"}) {
        EditorModel m;
        ASSERT_TRUE(m.Load(file)) << file;
        const std::string again = Path("again");
        ASSERT_EQ(m.SaveRecordTo(again), EditorSaveResult::kSaved) << file;
        EXPECT_EQ(FileBytes(again), FileBytes(file)) << file;
    }
}

// The information panel's formations: the top formations of the row's force
// pool at the turn (the demo pool 0 gains "Late Armour" at turn 2), built
// without moving the game's generator, the formation ids or the pool's
// scheduled-change flags, so a game started after the editor is not changed.
TEST_F(EditorModelDemo, InfoPanelListsThePoolsFormationsAndLeavesTheGameAlone) {
    SetRandomSeed(4242);
    const int32_t seed = GetRandomSeed();
    const uint64_t draws = GameRandomDrawCount();
    const PerGameGlobals before = CapturePerGameGlobals();
    const std::vector<std::string> early = {"1st Rifle Company", "Armour Support", "AT Section"};
    const std::vector<std::string> late = {"1st Rifle Company", "Armour Support", "AT Section", "Late Armour"};
    struct Case {
        int row;
        int32_t turn;
        std::vector<std::string> names;
    } cases[] = {{kA0, 0, early}, {kA0, 1, early}, {kA0, 2, late}, {kA0, 0, early}, {-1, 0, {}}, {kEditorBGRows, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " turn " << c.turn);
        EXPECT_EQ(EditorBGFormationNames(c.row, c.turn), c.names);
        EXPECT_EQ(GetRandomSeed(), seed);
        EXPECT_EQ(GameRandomDrawCount(), draws);
        const PerGameGlobals after = CapturePerGameGlobals();
        EXPECT_EQ(after.nextFormationId, before.nextFormationId);
        EXPECT_EQ(after.changeDone, before.changeDone);
    }
}
