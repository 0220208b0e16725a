// Victory locations: the list, its searches and their tie rules, the
// holders, the priorities the battle AI takes from the campaign, and the zone
// values of map positions.
#include <gtest/gtest.h>

#include <vector>

#include "MapServicesTestSupport.h"
#include "battle/map/MapControl.h"
#include "battle/map/VictoryLocations.h"

using namespace maptest;

namespace {
MapPosition Cell(int c, int r) {
    MapPosition p;
    p.Set(c, r, -1, 5, nullptr);
    return p;
}
}  // namespace

TEST(VictoryLocations, AddKeepsOrderAndRaisesEntryZonesInCampaigns) {
    ServicesMap m(21, 21);
    struct {
        int gameKind, value, stored;
    } cases[] = {{1, 50, 50}, {2, 50, 100}, {3, 50, 100}, {4, 50, 50}, {3, 200, 200}};
    for (const auto& c : cases) {
        m.gs->campaign.params.gameKind = c.gameKind;
        ClearVictoryLocations();
        const VictoryLocation* v = AddVictoryLocation(0, 2, 3, c.value);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->value, c.stored) << c.gameKind;
    }
    EXPECT_EQ(CellAnalysisAt(2, 3)->victoryLocationHere, 1);
    EXPECT_EQ(AddVictoryLocation(0, 7, 0, 100), nullptr);  // off the grid
    EXPECT_EQ(AddVictoryLocation(0, 0, 255, 100), nullptr);
    ClearVictoryLocations();
    AddVictoryLocation(1, 1, 1, 100);
    AddVictoryLocation(2, 4, 4, 100);  // a neutral holder byte is kept for the view
    AddVictoryLocation(255, 5, 1, 100);
    EXPECT_EQ(VictoryLocationCount(), 3);
    const VictoryLocation* first = NextVictoryLocation(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position.cellColumn, 1);
    EXPECT_EQ(NextVictoryLocation(first)->holder, 2);
    EXPECT_EQ(NextVictoryLocation(GetVictoryLocation(2)), nullptr);
    EXPECT_EQ(GetVictoryLocation(3), nullptr);
    EXPECT_EQ(GetVictoryLocationPosition(3), nullptr);
    EXPECT_EQ(GetVictoryLocationPosition(1)->tileIndex, 13 * 21 + 13);  // centre tile of cell (4, 4)
    EXPECT_EQ(GetVictoryLocationPosition(1)->element, 5);
}

TEST(VictoryLocations, RegistrationTakesTheZoneOwners) {
    ServicesMap m(21, 21);
    m.Zone(0, 100, 1, 1, 0);
    m.Zone(1, 50, 5, 5, 1);
    m.Zone(2, 200, 3, 3, 2);
    m.Zone(3, 100, 6, 0, 7);    // a byte that is no side: neutral
    m.Zone(4, 100, 9, 0, 0);    // off the grid: nothing
    m.Zone(5, 0, 2, 2, 0);      // no value: nothing
    m.gs->campaign.params.gameKind = 1;
    RegisterZoneVictoryLocations(*m.gs);
    ASSERT_EQ(VictoryLocationCount(), 4);
    const uint8_t holders[] = {0, 1, 2, 2};
    const int values[] = {100, 50, 200, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetVictoryLocation(i)->holder, holders[i]) << i;
        EXPECT_EQ(GetVictoryLocation(i)->value, values[i]) << i;
    }
    EXPECT_TRUE(FindVictoryLocationAtCell(3, 3, *m.gs));
    EXPECT_FALSE(FindVictoryLocationAtCell(2, 2, *m.gs));
}

TEST(VictoryLocations, SearchesAndTheirTieRules) {
    ServicesMap m(21, 21);
    AddVictoryLocation(0, 1, 3, 100);  // 0: two cells west of (3, 3)
    AddVictoryLocation(0, 5, 3, 200);  // 1: two cells east, higher value
    AddVictoryLocation(1, 3, 5, 300);  // 2: two cells south, side 1
    AddVictoryLocation(0, 3, 0, 100);  // 3: three cells north
    const MapPosition here = Cell(3, 3);
    // Nearest: the first found of the three at distance 2.
    EXPECT_EQ(NearestVictoryLocation(here, 6)->index, 0);
    EXPECT_EQ(NearestVictoryLocation(here, 1), nullptr);
    EXPECT_EQ(NearestVictoryLocation(Cell(3, 1), 6)->index, 3);
    struct {
        int side, direction, maxDistance, found;
    } cases[] = {
        {0, -1, 6, 1},   // equal distance: the higher value
        {0, -1, -1, 1},  // no limit
        {0, -1, 1, -1},  // nothing within one cell
        {0, 6, 6, 0},    // toward the west only
        {0, 0, 6, 3},    // toward the north: the one three cells away
        {1, -1, 6, 2},
        {1, 0, 6, -1},
        {2, -1, 6, -1},  // searches by side match 0 and 1 only
    };
    for (const auto& c : cases) {
        const VictoryLocation* v = FindVictoryLocation(here, c.side, c.direction, c.maxDistance);
        EXPECT_EQ(v != nullptr ? v->index : -1, c.found) << c.side << " " << c.direction << " " << c.maxDistance;
    }
    EXPECT_EQ(FindVictoryLocationNode(Cell(5, 3))->index, 1);
    EXPECT_EQ(FindVictoryLocationNode(Cell(4, 3)), nullptr);
}

TEST(VictoryLocations, HolderChangesOnlyToASideOrNone) {
    ServicesMap m(21, 21);
    AddVictoryLocation(0, 2, 2, 100);
    EXPECT_FALSE(SetVictoryLocationHolder(2, 2, 2));
    EXPECT_EQ(GetVictoryLocation(0)->holder, 0);
    EXPECT_TRUE(SetVictoryLocationHolder(2, 2, 1));
    EXPECT_EQ(GetVictoryLocation(0)->holder, 1);
    EXPECT_TRUE(SetVictoryLocationHolder(2, 2, 255));
    EXPECT_EQ(GetVictoryLocation(0)->holder, 255);
    EXPECT_FALSE(SetVictoryLocationHolder(3, 2, 0));  // no node there
    EXPECT_FALSE(SetVictoryLocationHolder(7, 2, 0));  // off the grid
}

TEST(VictoryLocations, StrategicObjectiveByPlanKind) {
    ServicesMap m(21, 21);
    for (int i = 0; i < 3; ++i) AddVictoryLocation(0, i * 2, 0, 100);
    std::vector<int> asked;
    MapServiceHooks h;
    int plan = 0;
    h.ai.getAISide = [] { return 1; };
    h.ai.planKind = [&plan](int) { return plan; };
    h.ai.battleGroup = [](int) { return 7; };
    h.strategic.objectiveZoneOfBG = [&asked](int bg) {
        asked.push_back(bg);
        return 1;
    };
    h.strategic.getBGSlotByte = [&asked](int bg) {
        asked.push_back(-bg);
        return 2;
    };
    InstallMapServiceHooks(h);
    MarkStrategicObjective();
    EXPECT_EQ(GetVictoryLocation(1)->value, 300);
    plan = 4;
    MarkStrategicObjective();
    EXPECT_EQ(GetVictoryLocation(2)->value, 300);
    plan = 5;  // no query
    MarkStrategicObjective();
    EXPECT_EQ(asked, (std::vector<int>{7, -7}));
    EXPECT_EQ(GetVictoryLocation(0)->value, 100);
}

// The bridge zones are nodes 0 and 1; node 2 lies within six cells of both.
TEST(VictoryLocations, BridgePriorities) {
    struct {
        int bridgeSide, timer;
        uint8_t holder0;
        int value0, value2, refreshes;
    } cases[] = {
        {1, -1, 0, 200, 100, 0},     // the AI holds the bridge: guard, the enemy-held node 200
        {1, -1, 1, 100, 100, 0},     // a node held by the AI keeps its value
        {1, 500, 0, 500, 200, 0},    // a demolition of its own: attack, and secure the near own node
        {0, 5000, 0, 500, 100, 0},   // the enemy demolishes: attack
        {0, 3000, 0, 500, 100, 1},   // at 3000 or less the AI's orders are re-evaluated
        {0, -1, 0, 100, 100, 0},     // nothing under way
    };
    for (const auto& c : cases) {
        ServicesMap m(21, 21);
        AddVictoryLocation(c.holder0, 3, 1, 100);
        AddVictoryLocation(0, 3, 5, 100);
        AddVictoryLocation(1, 5, 3, 100);
        int refreshes = 0;
        MapServiceHooks h;
        h.ai.getAISide = [] { return 1; };
        h.ai.refreshTeamOrders = [&refreshes] { ++refreshes; };
        h.strategic.getMapBridge = [&c](int) {
            MapBridgeInfo b;
            b.side = c.bridgeSide;
            b.timer = c.timer;
            b.zones[0] = 0;
            b.zones[1] = 9;  // no such node
            return b;
        };
        InstallMapServiceHooks(h);
        SetBridgeObjectivePriorities();
        EXPECT_EQ(GetVictoryLocation(0)->value, c.value0) << c.bridgeSide << " " << c.timer;
        EXPECT_EQ(GetVictoryLocation(2)->value, c.value2) << c.bridgeSide << " " << c.timer;
        EXPECT_EQ(refreshes, c.refreshes);
    }
    {
        // A bridge cell is not secured: the next own node is.
        ServicesMap m(21, 21);
        AddVictoryLocation(1, 3, 1, 100);
        AddVictoryLocation(1, 3, 2, 100);
        AddVictoryLocation(1, 3, 5, 100);
        CellAnalysisAt(3, 2)->bridge = 1;
        MapServiceHooks h;
        h.ai.getAISide = [] { return 1; };
        h.strategic.getMapBridge = [](int) {
            MapBridgeInfo b;
            b.side = 1;
            b.timer = 100;
            b.zones[0] = 1;
            return b;
        };
        InstallMapServiceHooks(h);
        SetBridgeObjectivePriorities();
        EXPECT_EQ(GetVictoryLocation(1)->value, 100);
        EXPECT_EQ(GetVictoryLocation(0)->value, 200);
        EXPECT_EQ(GetVictoryLocation(2)->value, 100);
    }
}

TEST(VictoryLocations, ZoneValuesOfPositions) {
    ServicesMap m(21, 21);
    AddVictoryLocation(0, 3, 1, 100);  // two cells north of (3, 3)
    AddVictoryLocation(1, 4, 0, 200);  // three north, one east
    AddVictoryLocation(1, 3, 5, 50);   // two south
    AddVictoryLocation(0, 6, 3, 25);   // three east
    const MapPosition here = Cell(3, 3);
    EXPECT_EQ(here.ZoneValueWithin(2), 150);
    EXPECT_EQ(here.ZoneValueWithin(3), 375);
    EXPECT_EQ(here.ZoneValueWithin(-1), 0);
    EXPECT_EQ(here.SideZoneValueWithin(3, 0), 125);
    EXPECT_EQ(here.SideZoneValueWithin(3, 1), 250);
    EXPECT_EQ(here.SideZoneValueWithin(3, 2), 0);
    // Behind, facing south (4): north of here, within one cell of the column.
    EXPECT_EQ(here.ZoneValueBehind(4), 300);
    EXPECT_EQ(here.ZoneValueBehind(0), 50);
    EXPECT_EQ(here.ZoneValueBehind(6), 25);
    EXPECT_EQ(here.ZoneValueBehind(8), 0);
    MapPosition off;
    EXPECT_EQ(off.ZoneValueWithin(5), 0);
}
