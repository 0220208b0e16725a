// The team roster and the soldier monitor: the rows from the first 21 slots,
// presses and the wheel, the order status codes by machine role and phase,
// the rounds left and the weapon display, the monitor's docking and drag,
// the rows of the other side, and what the rows draw (through the draw-call
// recorder), with the joining machine's copied values.
#include "battle/view/Roster.h"
#include "battle/view/SoldierMonitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../gfx/DrawingFixture.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/InsetMap.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "ui/GadgetBank.h"

namespace {

void SetJoiner(bool joiner) {
    MapServiceHooks hooks;
    if (joiner) hooks.net.isNetworkJoiner = [] { return true; };
    else hooks.net.isNetworkJoiner = [] { return false; };
    InstallMapServiceHooks(hooks);
}

// Records of their own: side 0 (local) and side 1 with `teams` teams of team
// type 0 on a 40 x 40 tile map, each team with one soldier (soldier t in
// member slot 0).
struct OwnRecords {
    void Start() {
        savedTables = GameTypeTables();
        previousMap = SetCurrentBattleMap(&map);
        InitEmptyMap(map, 40, 40);
        previousUnits = SetCurrentBattleUnits(&units);
        MakeTeams(3);
        units.battle.localSide = 0;
        units.battle.battlePhase = true;
    }
    void Stop() {
        SetJoiner(false);
        SetCurrentBattleUnits(previousUnits);
        SetCurrentBattleMap(previousMap);
        GameTypeTables() = savedTables;
    }
    void MakeTeams(int count) {
        for (int side = 0; side < 2; ++side) {
            SideUnits& s = units.sides[side];
            s.teams.assign(static_cast<size_t>(count), BattleTeam{});
            s.soldiers.assign(static_cast<size_t>(count), BattleSoldier{});
            s.teamsInUse = static_cast<int16_t>(count);
            for (int t = 0; t < count; ++t) {
                BattleTeam& team = s.teams[static_cast<size_t>(t)];
                team.id = static_cast<int16_t>(t);
                team.side = static_cast<int8_t>(side);
                team.teamClass = 0;
                team.status = kTeamInPlay;
                team.data.teamType = 0;
                for (int16_t& m : team.data.members) m = -1;
                team.data.members[0] = static_cast<int16_t>(t);
                team.tile = static_cast<int16_t>(20 * 40 + 20 + t);
                team.element = 5;
                BattleSoldier& soldier = s.soldiers[static_cast<size_t>(t)];
                soldier.id = static_cast<int16_t>(t);
                soldier.side = static_cast<int8_t>(side);
                soldier.team = static_cast<int16_t>(t);
                soldier.kind = 1;
                soldier.health = kHealthFit;
            }
        }
    }
    BattleTeam& Team(int side, int t) { return units.sides[side].teams[static_cast<size_t>(t)]; }
    BattleSoldier& Soldier(int side, int s) { return units.sides[side].soldiers[static_cast<size_t>(s)]; }

    TypeTables savedTables;
    BattleMap map;
    BattleMap* previousMap = nullptr;
    BattleUnits units;
    BattleUnits* previousUnits = nullptr;
};

class RosterRecords : public ::testing::Test {
protected:
    void SetUp() override { r_.Start(); }
    void TearDown() override { r_.Stop(); }
    BattleTeam& Team(int side, int t) { return r_.Team(side, t); }
    BattleSoldier& Soldier(int side, int s) { return r_.Soldier(side, s); }
    OwnRecords r_;
    BattleUnits& units_ = r_.units;
};

// The same records with the panels on a 1024 x 768 screen and the demo
// battle gadget bank: the roster at (0, 2) with rows 150 x 26, the HUD bar
// 430 x 186 at the bottom-right corner, the monitor's rows 164 x 24.
class RosterPanels : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        records_.Start();
        ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
        ResetViewState();
        SetViewMapSize(2560, 2560);
        GetViewState().screen = Rect{0, 0, 1024, 768};
        InitBattlePanels();
        InitSoldierMonitor();
        BuildRosterRows();
    }
    void TearDown() override {
        InstallDrawRecorder(nullptr);
        FreeRosterRows();
        FreeSoldierMonitor();
        FreeBattlePanels();
        ResetViewState();
        UnloadGadgetBank();
        records_.Stop();
        DrawingTest::TearDown();
    }
    // Rows hold pointers: rebuild after the teams change.
    void Teams(int count) {
        records_.MakeTeams(count);
        BuildRosterRows();
    }
    std::vector<std::string> Record(void (*draw)()) {
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        draw();
        InstallDrawRecorder(nullptr);
        return recorder.Lines();
    }

    OwnRecords records_;
};

std::string R(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

// --- values -----------------------------------------------------------------------------------

TEST(RosterValues, MoralePictureAndNameColour) {
    const struct {
        int morale, picture, colour;
    } cases[] = {{-3, -1, 3}, {161, -1, 3}, {162, 18, 255}, {228, 18, 255}, {229, 17, 255}, {282, 17, 255},
                 {283, 16, 255}, {349, 16, 255}, {350, 15, 1}, {512, 15, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(RosterMoralePicture(c.morale), c.picture) << c.morale;
        EXPECT_EQ(RosterTextColour(RosterMoralePicture(c.morale)), c.colour) << c.morale;
    }
}

TEST(MonitorValues, StateColours) {
    const struct {
        int state, colour;
    } cases[] = {{-1, 93}, {0, 93}, {1, 40},  {2, 24},  {3, 24},  {4, 56},  {5, 56},  {6, 24},  {7, 40}, {8, 24},
                 {9, 40},  {10, 24}, {11, 93}, {12, 40}, {15, 40}, {16, 56}, {17, 93}, {255, 93}};
    for (const auto& c : cases) EXPECT_EQ(StateColourOf(c.state), c.colour) << c.state;
}

TEST_F(RosterRecords, RankTexts) {
    const struct {
        int side, rank, id;
    } cases[] = {{0, 0, 600}, {0, 8, 608}, {0, 11, 611}, {1, 0, 612}, {1, 1, 601},
                 {0, 12, -1}, {1, 255, -1}, {0, 128, -1}};
    for (const auto& c : cases) {
        BattleSoldier& s = Soldier(c.side, 0);
        s.data.rank = static_cast<uint8_t>(c.rank);
        EXPECT_EQ(RankStringId(s), c.id) << c.side << " " << c.rank;
    }
}

// The order status code of a team by machine role, phase, submitted kind or
// current command, and the two raises.
TEST_F(RosterRecords, TeamOrderIcon) {
    CreateOrderLists();
    BattleTeam& team = Team(0, 1);
    auto submit = [&](int kind) {
        EmptyOrderNodeList(SubmittedOrderList());
        if (kind < 0) return;
        std::unique_ptr<OrderNode> node = NewOrderNode();
        node->kind = kind;
        node->side = 0;
        node->teamId = team.id;
        AppendOrderNode(SubmittedOrderList(), std::move(node));
    };
    CommandTeam command;
    command.battleTeam = &team;
    auto order = [&](int type, int modeB, uint32_t autoFlag) {
        if (type < 0) {
            command.currentOrder.reset();
            return;
        }
        auto record = std::make_unique<CommandOrderRecord>();
        record->type = type;
        record->modeB = modeB;
        record->newOrderFlags = autoFlag;
        command.currentOrder = std::move(record);
    };

    // This machine: no command record, none at all.
    units_.battle.battlePhase = true;
    EXPECT_EQ(GetTeamOrderIcon(team), -1);
    team.commandTeam = &command;
    const struct {
        int type, modeB;
        uint32_t autoFlag;
        int status;
        uint8_t alternate;
        int code;
    } battle[] = {{-1, 3, 0, 0, 0, 42},  {-1, 3, 0, 0, 1, 43},  {2, 0, 0, 0, 0, 49},  {2, 1, 0, 0, 0, 18},
                  {2, 2, 0, 0, 0, 51},   {1, 3, 0, 0, 0, -1},   {3, 3, 0, 0, 0, 60},  {5, 3, 1, 0, 0, 15},
                  {7, 3, 0, 0, 0, 7},    {8, 3, 0, 0, 0, 5},    {13, 3, 0, 0, 0, 16}, {13, 3, 1, 0, 0, 18},
                  {11, 3, 1, 0, 0, 45},  {11, 3, 1, 0, 1, 44},  {9, 3, 1, 0, 0, 44},  {15, 3, 1, 0, 0, 35},
                  {3, 3, 0, kTeamEliminated, 0, 61}};
    for (const auto& c : battle) {
        order(c.type, c.modeB, c.autoFlag);
        team.status = c.status;
        team.alternatePicture = c.alternate;
        EXPECT_EQ(GetTeamOrderIcon(team), c.code) << c.type << " " << c.modeB << " " << c.autoFlag;
    }
    team.status = kTeamInPlay;
    team.alternatePicture = 0;

    // Deployment: the submitted order's kind; the current order's flag counts only in battle.
    units_.battle.battlePhase = false;
    order(11, 3, 1);
    const struct {
        int kind, code;
    } kinds[] = {{-1, 41}, {0, 18}, {1, 49}, {2, 51}, {3, 5}, {4, 35}, {5, 43}, {6, 15}, {7, -1}, {12, -1}};
    for (const auto& c : kinds) {
        submit(c.kind);
        EXPECT_EQ(GetTeamOrderIcon(team), c.code) << c.kind;
    }
    team.status = kTeamEliminated;
    EXPECT_EQ(GetTeamOrderIcon(team), 61);
    team.status = kTeamInPlay;

    // A joining machine: deployment from the submitted kind (no command
    // record needed), battle from the host's copy.
    SetJoiner(true);
    team.commandTeam = nullptr;
    submit(4);
    EXPECT_EQ(GetTeamOrderIcon(team), 35);
    submit(-1);
    EXPECT_EQ(GetTeamOrderIcon(team), 41);
    team.status = kTeamEliminated;
    EXPECT_EQ(GetTeamOrderIcon(team), 61);
    units_.battle.battlePhase = true;
    const struct {
        int command, move;
        uint8_t flag;
        int code;
    } copies[] = {{1, 0, 0, 49}, {2, 1, 0, 18}, {2, 2, 0, 51}, {1, 5, 0, -1}, {3, 0, 0, 60}, {6, 0, 0, 7},
                  {12, 0, 0, 7}, {14, 0, 0, 7}, {8, 0, 0, 5},  {11, 0, 0, 43}, {11, 0, 1, 45}, {13, 0, 1, 18},
                  {15, 0, 1, 35}, {-1, -1, 0, 42}, {-1, -1, 1, 44}, {32000, 9, 0, 42}};
    for (const auto& c : copies) {
        team.shownOrderCommand = static_cast<int16_t>(c.command);
        team.shownOrderMove = static_cast<int16_t>(c.move);
        team.shownOrderFlag = c.flag;
        EXPECT_EQ(GetTeamOrderIcon(team), c.code) << c.command << " " << c.move << " " << int{c.flag};
    }
    EmptyOrderNodeList(SubmittedOrderList());
    FreeOrderLists();
}

// Rounds left of the selected slot and kind: the soldier's stock, or the
// team vehicle's for a mounted weapon; single-round loads; the chambered round.
TEST_F(RosterRecords, RoundsLeftAndWeaponDisplay) {
    TypeTables& tables = GameTypeTables();
    tables.weapons.assign(3, WeaponTypeRecord{});
    tables.weapons[1].roundsPerLoad = 10;
    tables.weapons[1].icon = 4;
    tables.weapons[1].flagByte = 0x08;
    tables.weapons[2].roundsPerLoad = 1;
    tables.weapons[2].icon = 9;
    tables.weapons[2].flagByte = 0x10 | 0x40;
    units_.weapons.assign(4, WeaponInstance{});
    for (int i = 0; i < 4; ++i) units_.weapons[static_cast<size_t>(i)].id = static_cast<int16_t>(i);
    units_.weapons[1].weaponType = 1;   // the grenade record
    units_.weapons[2].weaponType = 2;
    units_.weapons[2].roundsLeft = 1;
    units_.weapons[3].weaponType = 2;   // mounted: vehicle 0, mount 1, gun 2
    units_.weapons[3].vehicle = 0;
    units_.weapons[3].vehicleSide = 1;
    units_.weapons[3].mount = 1;
    units_.weapons[3].gun = 2;
    units_.weapons[3].roundsLeft = 1;
    units_.sides[1].vehicles.assign(1, BattleVehicle{});
    units_.sides[1].vehicles[0].mount[1].rounds[2][0] = 6;
    units_.sides[1].vehicles[0].mount[1].rounds[2][1] = 2;
    Team(1, 0).data.vehicle = 0;

    BattleSoldier& s = Soldier(1, 0);
    s.weapons[0] = 1;
    s.weapons[1] = 2;
    s.weapons[2] = 3;
    s.stock[0][0] = 5;
    s.stock[0][3] = 2;
    s.stock[1][1] = 3;
    s.stock[1][0] = 4;
    const struct {
        int slot, kind;
        uint32_t state;
        int16_t loaded;
        int rounds;
    } cases[] = {{255, 0, 0, 0, 0},  {0, 255, 0, 0, 0},  {4, 0, 0, 0, 0},   // no slot, no kind, an empty slot
                 {0, 0, 0, 7, 57},   {0, 0, 8, 7, 58},   {0, 3, 0, 0, 20},  // 5 x 10 + 7, chambered, kind 3
                 {1, 1, 0, 1, 3},    {1, 0, 0, 1, 5},                       // single-round loads of kind 1; kind 0: 4 x 1 + 1
                 {2, 1, 0, 1, 2},    {2, 0, 0, 1, 7}};                      // the vehicle's stock: 2; 6 x 1 + 1
    for (const auto& c : cases) {
        s.weaponState.selectedSlot = static_cast<uint8_t>(c.slot);
        s.weaponState.selectedKind = static_cast<uint8_t>(c.kind);
        if (c.slot == 0) {
            units_.weapons[1].state = c.state;
            units_.weapons[1].roundsLeft = c.loaded;
        }
        EXPECT_EQ(GetSoldierRoundsLeft(s), c.rounds) << c.slot << " " << c.kind;
    }

    // The picture (+ 1 for weapon record 1 of a side-1 soldier), the jam bit
    // and the ammunition code (3 shown as 5 with flag 0x08, 4 as 6 with 0x40).
    const struct {
        int side, slot, kind;
        uint32_t state;
        int picture, ammo;
        bool jammed;
    } shown[] = {{1, 0, 3, 0, 5, 5, false}, {0, 0, 3, 1, 4, 5, true},  {1, 0, 4, 0, 5, 4, false},
                 {1, 1, 4, 0, 9, 6, false}, {1, 1, 3, 0, 9, 3, false}, {1, 1, 255, 0, 9, -1, false}};
    for (const auto& c : shown) {
        BattleSoldier& who = Soldier(c.side, 0);
        who.weapons[0] = 1;
        who.weapons[1] = 2;
        who.weaponState.selectedSlot = static_cast<uint8_t>(c.slot);
        who.weaponState.selectedKind = static_cast<uint8_t>(c.kind);
        units_.weapons[1].state = c.state;
        WeaponDisplay d;
        ASSERT_TRUE(GetSoldierWeaponDisplay(nullptr, who, &d)) << c.side << " " << c.slot << " " << c.kind;
        EXPECT_EQ(d.picture, c.picture) << c.side << " " << c.slot;
        EXPECT_EQ(d.ammoCode, c.ammo) << c.side << " " << c.slot << " " << c.kind;
        EXPECT_EQ(d.jammed, c.jammed);
    }
    s.weaponState.selectedSlot = 4;
    EXPECT_FALSE(GetSoldierWeaponDisplay(nullptr, s, nullptr));
    units_.weapons[2].weaponType = 7;  // beyond the table
    s.weaponState.selectedSlot = 1;
    EXPECT_FALSE(GetSoldierWeaponDisplay(nullptr, s, nullptr));
    EXPECT_EQ(GetSoldierRoundsLeft(s), 0);
}

TEST_F(RosterRecords, MonitorRowsOfTheOtherSideNeedFullInfo) {
    EXPECT_TRUE(IsMonitorRowShown(Soldier(0, 0)));
    EXPECT_FALSE(IsMonitorRowShown(Soldier(1, 0)));
    units_.battle.fullInfo[1] = true;  // the other side's option does not count
    EXPECT_FALSE(IsMonitorRowShown(Soldier(1, 0)));
    units_.battle.fullInfo[0] = true;
    EXPECT_TRUE(IsMonitorRowShown(Soldier(1, 0)));
}

// --- the roster ---------------------------------------------------------------------------------

TEST_F(RosterPanels, RowsFromTheFirstTwentyOneSlots) {
    Teams(25);
    EXPECT_EQ(RosterRowCount(), 21);
    EXPECT_EQ(GetRosterRow(0)->slot, 0);
    EXPECT_EQ(R(GetRosterRow(0)->rect), "0,2,150,28");
    EXPECT_EQ(GetRosterRow(20)->slot, 20);
    EXPECT_EQ(R(GetRosterRow(20)->rect), "0,522,150,548");
    EXPECT_EQ(GetRosterRow(21), nullptr);

    // Empty leading slots: fewer rows, packed from the top.
    records_.Team(0, 0).data.teamType = -1;
    records_.Team(0, 1).data.teamType = -1;
    BuildRosterRows();
    EXPECT_EQ(RosterRowCount(), 19);
    EXPECT_EQ(GetRosterRow(0)->slot, 2);
    EXPECT_EQ(GetRosterRow(18)->slot, 20);
    EXPECT_EQ(GetRosterRow(19)->team, nullptr);
}

TEST_F(RosterPanels, PressesOnRows) {
    const int rowY = 2 + 26 + 10;  // inside row 1
    // A pure right press is left to the roster drag; with Shift it is taken.
    EXPECT_FALSE(OnRosterClick(20, rowY, kModRightButton));
    EXPECT_EQ(GetSelectedTeam(), nullptr);
    EXPECT_TRUE(OnRosterClick(20, rowY, 0));
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 1));
    EXPECT_TRUE(OnRosterClick(20, rowY + 26, kModRightButton | kModShift));
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 2));

    // The selected team's row centres the view on it: element 5 of tile
    // (22, 20) is the point (1432, 1304); left 64 x ((1432 - 512) / 64) = 896,
    // top 64 x ((1304 - 384) / 64) = 896.
    PlaceView(GetViewState().viewScreen, 0, 0);
    EXPECT_TRUE(OnRosterClick(20, rowY + 26, 0));
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 2));
    EXPECT_EQ(R(GetViewState().viewMap), "896,896,1920,1664");

    // Inside the roster but below the rows: taken, nothing happens; outside: not taken.
    EXPECT_TRUE(OnRosterClick(20, 2 + 26 * 10, 0));
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 2));
    EXPECT_FALSE(OnRosterClick(200, rowY, 0));
    ShowBattlePanel(kPanelRoster, false);
    EXPECT_FALSE(OnRosterClick(20, rowY, 0));
}

TEST_F(RosterPanels, WheelWrapsOverTheSlots) {
    records_.Team(0, 0).status = kTeamEliminated;  // slot 0 not usable
    SelectTeam(&records_.Team(0, 2));
    SelectNextTeam(1);  // wraps to slot 0, even though its team is not usable
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 0));
    SelectNextTeam(1);
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 1));
    records_.Team(0, 0).status = kTeamInPlay;
    SelectNextTeam(-1);
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 0));
    SelectNextTeam(-1);  // below 0: the last slot
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 2));
    DeselectTeam();
    SelectNextTeam(-1);  // nothing selected: slot 0
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 0));
}

// A row draws its picture, the team type's picture, the morale picture, the
// name and the status in its colours, then the outline of the pointed or
// selected team; the update reports a change only when a value changed.
TEST_F(RosterPanels, RowDrawingAndChanges) {
    Teams(2);
    GameTypeTables().teams[0].assign(1, TeamTypeRecord{});
    GameTypeTables().teams[0][0].icon = 3;
    SetJoiner(true);
    records_.Team(0, 0).shownStatus = 41;
    records_.Team(0, 0).teamMorale = 300;
    records_.Team(0, 1).shownStatus = 63;  // outside the table: no text
    records_.Team(0, 1).teamMorale = 100;
    std::strncpy(records_.Team(0, 0).data.name, "Able", sizeof records_.Team(0, 0).data.name);
    std::strncpy(records_.Team(0, 1).data.name, "Baker", sizeof records_.Team(0, 1).data.name);
    SelectTeam(&records_.Team(0, 1));
    EXPECT_TRUE(UpdateRosterRows(false));
    const std::vector<std::string> lines = Record(DrawRosterRows);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         // Morale 300: picture 16, the name in colour 255 (black in the test palette).
                         "frame \"set 13:0\" at=0,2 colour=ffffffff blend=1",
                         "frame \"set 38:3\" at=2,4 colour=ffffffff blend=1",
                         "frame \"set 16:0\" at=48,4 colour=ffffffff blend=1",
                         "text \"\" rect=50,5,137,15 colour=ff000000 size=9 bold=1 format=40000020 text=\"Able\"",
                         "text \"\" rect=50,18,137,28 colour=ffffded0 size=8 bold=1 format=40000020 text=\"Holding\"",
                         // Morale 100: no picture, colour 3; code 63: no status text; the selected outline.
                         "frame \"set 13:0\" at=0,28 colour=ffffffff blend=1",
                         "frame \"set 38:3\" at=2,30 colour=ffffffff blend=1",
                         "text \"\" rect=50,31,137,41 colour=fffcfcfc size=9 bold=1 format=40000020 text=\"Baker\"",
                         "line \"\" from=0,28 to=150,28 colour=fffff9c2 width=2 pattern=ffffffff",
                         "line \"\" from=150,28 to=150,54 colour=fffff9c2 width=2 pattern=ffffffff",
                         "line \"\" from=0,54 to=150,54 colour=fffff9c2 width=2 pattern=ffffffff",
                         "line \"\" from=0,28 to=0,54 colour=fffff9c2 width=2 pattern=ffffffff"}));
    // Drawn: no change until a value moves (the morale picture here).
    EXPECT_FALSE(UpdateRosterRows(false));
    records_.Team(0, 0).teamMorale = 360;
    EXPECT_TRUE(UpdateRosterRows(false));
}

// --- the soldier monitor ---------------------------------------------------------------------

// Docked above the HUD bar (its top at 768 - 186 = 582), at the view's
// bottom edge, then free after a drag; laid out too low later, it docks at
// the view's bottom edge again.
TEST_F(RosterPanels, MonitorDocksAndDrags) {
    Teams(5);
    for (int k = 0; k < 5; ++k) records_.Team(0, 1).data.members[k] = static_cast<int16_t>(k);  // five members
    SelectTeam(&records_.Team(0, 1));
    SoldierMonitor& m = GetSoldierMonitor();
    EXPECT_EQ(m.dock, kDockAboveHud);
    LayoutSoldierMonitor();  // 5 rows of 24 + 6 high, 164 + 6 wide
    EXPECT_TRUE(m.shown);
    EXPECT_EQ(R(m.rect), "849,456,1019,582");
    EXPECT_EQ(R(m.dragRect), "-85,-63,85,63");
    EXPECT_EQ(m.items.size(), 5u);

    m.dock = kDockViewBottom;
    LayoutSoldierMonitor();
    EXPECT_EQ(R(m.rect), "849,642,1019,768");

    SetSetting(kSetSoldierMon, 1);
    EXPECT_FALSE(OnSoldierMonitorPress(900, 700, 0));  // a left press is not the monitor's
    EXPECT_FALSE(OnSoldierMonitorPress(800, 700, kModRightButton));
    EXPECT_TRUE(OnSoldierMonitorPress(900, 700, kModRightButton));
    DragSoldierMonitor(300, 300);
    EXPECT_EQ(m.dock, kDockFree);
    EXPECT_EQ(R(m.rect), "215,237,385,363");
    DragSoldierMonitor(500, 740);  // fitted into the view
    EXPECT_EQ(R(m.rect), "415,642,585,768");
    LayoutSoldierMonitor();  // free: keeps its place while it fits
    EXPECT_EQ(m.dock, kDockFree);
    records_.Team(0, 1).ridersAway[0] = 2;
    records_.Team(0, 1).ridersAway[3] = 3;
    LayoutSoldierMonitor();  // 7 rows: 174 high, too low at 642
    EXPECT_EQ(m.dock, kDockViewBottom);
    EXPECT_EQ(R(m.rect), "415,594,585,768");
    EXPECT_EQ(m.items.size(), 7u);

    // A team without soldier rows hides the monitor and forgets its area.
    for (int16_t& k : records_.Team(0, 1).data.members) k = -1;
    for (int16_t& k : records_.Team(0, 1).ridersAway) k = -1;
    m.lastDrawn = Rect{1, 2, 3, 4};
    LayoutSoldierMonitor();
    EXPECT_FALSE(m.shown);
    EXPECT_EQ(R(m.lastDrawn), "0,0,0,0");
}

namespace {
void DrawMonitorForced() { DrawSoldierMonitor(true); }
}  // namespace

// On a joining machine the rows draw the host's copies; codes outside their
// tables draw no text (the rank, the ammunition, the status and the state).
TEST_F(RosterPanels, MonitorRowsWithCopiedValues) {
    GameTypeTables().weapons.assign(2, WeaponTypeRecord{});
    GameTypeTables().weapons[1].icon = 2;
    records_.units.weapons.assign(2, WeaponInstance{});
    records_.units.weapons[1].weaponType = 1;
    BattleSoldier& s = records_.Soldier(0, 1);
    std::strncpy(s.data.name, "Dawes", sizeof s.data.name);
    s.data.rank = 3;
    s.weapons[0] = 1;
    s.weaponState.selectedSlot = 0;
    SetJoiner(true);
    s.shownStatus = 5;
    s.shownState = 2;
    s.shownAmmoCode = 1;
    s.shownRounds = 12;
    SelectTeam(&records_.Team(0, 1));
    LayoutSoldierMonitor();  // one row: 849, 552 .. 1019, 582; the row at 852, 555
    const std::vector<std::string> lines = Record(DrawMonitorForced);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "frame \"set 14:0\" at=852,555 colour=ffffffff blend=1",
                         "text \"\" rect=920,556,962,566 colour=ffffded0 size=6 bold=0 format=40000020 text=\"Sgt\"",
                         "frame \"set 39:2\" at=937,567 colour=ffffffff blend=1",
                         "text \"\" rect=977,568,1013,578 colour=ffffded0 size=7 bold=0 format=40000020 text=\"HE\"",
                         "text \"\" rect=854,568,936,578 colour=ff22a522 size=7 bold=0 format=40000020 text=\"Firing\"",
                         "text \"\" rect=964,556,1014,566 colour=ffb83725 size=6 bold=0 format=40000020 text=\"Incapacitated\"",
                         "text \"\" rect=854,556,918,567 colour=ffffded0 size=8 bold=0 format=40000020 text=\"Dawes\"",
                         "text \"\" rect=992,568,1014,578 colour=ffffded0 size=7 bold=0 format=40000022 text=\"12\""}));
    EXPECT_EQ(R(GetSoldierMonitor().lastDrawn), "852,555,1016,579");

    s.data.rank = 200;
    s.shownStatus = 63;
    s.shownState = 17;
    s.shownAmmoCode = 7;
    s.shownRounds = -4;
    EXPECT_EQ(Record(DrawMonitorForced),
              (std::vector<std::string>{
                  "frame \"set 14:0\" at=852,555 colour=ffffffff blend=1",
                  "frame \"set 39:2\" at=937,567 colour=ffffffff blend=1",
                  "text \"\" rect=854,556,918,567 colour=ffffded0 size=8 bold=0 format=40000020 text=\"Dawes\"",
                  "text \"\" rect=992,568,1014,578 colour=ffffded0 size=7 bold=0 format=40000022 text=\"-4\""}));
}

// The monitor made for side 0 while side 1 has become the local side: the
// rows of side 0's soldiers stay empty without the full-info option.
TEST_F(RosterPanels, MonitorRowsOfTheOtherSideStayEmpty) {
    SelectTeam(&records_.Team(0, 1));
    LayoutSoldierMonitor();
    records_.units.battle.localSide = 1;
    EXPECT_EQ(Record(DrawMonitorForced), std::vector<std::string>{});
    records_.units.battle.fullInfo[1] = true;
    EXPECT_EQ(Record(DrawMonitorForced).front(), "frame \"set 14:0\" at=852,555 colour=ffffffff blend=1");
}

namespace {
// A recorder colour field of a palette index.
std::string Colour(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", GetPaletteColor(static_cast<uint8_t>(index), 255));
    return text;
}
}  // namespace

// The vehicle header: picture 21's frame by the damage value, the mobility
// text by immobilised and ground state (only for a type that can move), the
// main gun's state (intact, damaged, lost; nothing without a main gun).
TEST_F(RosterPanels, VehicleHeaderRow) {
    GameTypeTables().weapons.assign(2, WeaponTypeRecord{});
    GameTypeTables().vehicles.assign(1, VehicleTypeRecord{});
    VehicleTypeRecord& type = GameTypeTables().vehicles[0];
    type.speed = 3;
    type.mountCount = 2;
    type.bestMount = 1;
    type.bestGun = 0;
    records_.units.weapons.assign(3, WeaponInstance{});
    records_.units.weapons[2].weaponType = 1;
    BattleVehicle v;
    v.data.vehicleType = 0;
    v.mount[1].weapons[0] = 2;
    const struct {
        uint8_t damage;
        int ground;
        uint32_t gunState;
        int frame;
        const char* mobility;
        int size, colour;
        bool bold;
        const char* gun;
        int gunColour;
    } cases[] = {{0, 0, 0, 0, "Mobile", 8, 93, true, "Gun OK", 93},
                 {kDamageImmobilised, 3, 2, 1, "Immobilised", 8, 24, true, "Gun damaged", 56},
                 {kDamageImmobilised, 1, 0, 1, "Bogged down", 6, 24, false, "Gun OK", 93},
                 {0, 1, 0, 0, "Bogged down", 6, 56, false, "Gun OK", 93},
                 {kDamageKnockedOut, 2, 4 | 2, 2, "Moving", 8, 40, true, "Gun lost", 24},
                 {3, 4, 0, 1, "Mobile", 8, 93, true, "Gun OK", 93}};  // gun damage bits only
    for (const auto& c : cases) {
        v.damage = c.damage;
        v.groundState = c.ground;
        records_.units.weapons[2].state = c.gunState;
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        DrawVehicleHeaderRow(v, 100, 200, true);
        InstallDrawRecorder(nullptr);
        EXPECT_EQ(recorder.Lines(),
                  (std::vector<std::string>{
                      "frame \"set 20:0\" at=100,200 colour=ffffffff blend=1",
                      "frame \"set 21:" + std::to_string(c.frame) + "\" at=102,201 colour=ffffffff blend=1",
                      "text \"\" rect=146,201,262,212 colour=" + Colour(c.colour) + " size=" + std::to_string(c.size) +
                          " bold=" + (c.bold ? "1" : "0") + " format=40000020 text=\"" + c.mobility + "\"",
                      "text \"\" rect=146,212,262,223 colour=" + Colour(c.gunColour) +
                          " size=8 bold=1 format=40000020 text=\"" + c.gun + "\""}))
            << int{c.damage} << " " << c.ground;
    }
    // A type that cannot move has no mobility text; without a main gun no gun text.
    type.speed = 0;
    type.bestMount = -1;
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    DrawVehicleHeaderRow(v, 100, 200, false);
    InstallDrawRecorder(nullptr);
    EXPECT_EQ(recorder.Lines(), std::vector<std::string>{"frame \"set 21:1\" at=102,201 colour=ffffffff blend=1"});
}

// Above the inset map (bottom-left, 176 high): 5 pixels right of the view's
// left edge, ending at 768 - 176 = 592. A free monitor whose rows reach the
// F2 hides the panels: the monitor draws nothing and takes no press until
// F2 shows them again; selecting a team lays the monitor out and shows it.
TEST_F(RosterPanels, HiddenPanelsHideTheMonitor) {
    Teams(5);
    for (int k = 0; k < 5; ++k) records_.Team(0, 1).data.members[k] = static_cast<int16_t>(k);
    SelectTeam(&records_.Team(0, 1));
    SetSetting(kSetSoldierMon, 1);
    LayoutSoldierMonitor();  // 849, 456 .. 1019, 582
    ASSERT_FALSE(Record(DrawMonitorForced).empty());
    ASSERT_TRUE(OnSoldierMonitorPress(900, 500, kModRightButton));
    ToggleHudPanels();
    EXPECT_EQ(Record(DrawMonitorForced), std::vector<std::string>{});
    EXPECT_FALSE(OnSoldierMonitorPress(900, 500, kModRightButton));
    ToggleHudPanels();
    EXPECT_FALSE(Record(DrawMonitorForced).empty());
    EXPECT_TRUE(OnSoldierMonitorPress(900, 500, kModRightButton));
    ToggleHudPanels();
    SelectTeam(&records_.Team(0, 1));
    LayoutSoldierMonitor();
    EXPECT_FALSE(Record(DrawMonitorForced).empty());
    ToggleHudPanels();
    ToggleHudPanels();
}

// view's bottom when drawn docks at the bottom edge; one that stops short
// stays free.
TEST_F(RosterPanels, MonitorAboveTheInsetAndDrawnDownToTheBottom) {
    Teams(5);
    for (int k = 0; k < 5; ++k) records_.Team(0, 1).data.members[k] = static_cast<int16_t>(k);
    SelectTeam(&records_.Team(0, 1));
    MakeInsetMap(kInsetBottomLeft);
    ASSERT_NE(TheInsetMap(), nullptr);
    ASSERT_EQ(RectHeight(TheInsetMap()->PanelRect()), 176);
    SoldierMonitor& m = GetSoldierMonitor();
    m.dock = kDockAboveInset;
    LayoutSoldierMonitor();
    EXPECT_EQ(R(m.rect), "5,466,175,592");
    EXPECT_EQ(m.dock, kDockAboveInset);
    FreeInsetMap();

    // Five rows of 24 from the top + 3: 642 + 3 + 120 = 765 stays short of 768.
    m.dock = kDockFree;
    m.rect = Rect{300, 642, 470, 768};
    DrawSoldierMonitor(true);
    EXPECT_EQ(R(m.lastDrawn), "303,645,467,765");
    EXPECT_EQ(m.dock, kDockFree);
    // From 648 the area (120 high) reaches 768.
    m.rect = Rect{300, 648, 470, 774};
    DrawSoldierMonitor(true);
    EXPECT_EQ(m.dock, kDockViewBottom);
}

// The roster follows the pointer's movement inside the view; its rows are
// laid again from its new corner. A move past the bottom stops at the
// bottom edge (the panel is 150 x 21 x 26 + 41 = 587).
TEST_F(RosterPanels, RosterDragKeepsItInsideTheView) {
    ASSERT_NE(GetBattlePanel(kPanelRoster), nullptr);
    EXPECT_EQ(R(GetBattlePanel(kPanelRoster)->outer), "0,2,150,589");
    DragRoster(100, 50);
    EXPECT_EQ(R(GetBattlePanel(kPanelRoster)->outer), "100,52,250,639");
    EXPECT_EQ(R(GetRosterRow(0)->rect), "100,52,250,78");
    EXPECT_EQ(GetRosterRow(0)->slot, 0);
    DragRoster(0, 300);
    EXPECT_EQ(R(GetBattlePanel(kPanelRoster)->outer), "100,181,250,768");
    EXPECT_EQ(R(GetRosterRow(2)->rect), "100,233,250,259");
    // Taken at its new place only.
    EXPECT_FALSE(OnRosterClick(20, 40, 0));
    EXPECT_TRUE(OnRosterClick(120, 240, 0));
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 2));
}

// Nothing of the roster acts while the overview map is open.
TEST_F(RosterPanels, OverviewOpenStopsRosterPressesAndTheWheel) {
    // The overview panel without its picture (no view area while it is made).
    ASSERT_TRUE(OpenImageArchiveFile((std::string(VARNOK_GAME_DIR) + "/Graphics/QVImages.pix").c_str()));
    GraphicsPort* screen = CreateScreenPort(Rect{0, 0, 1024, 768});
    ASSERT_NE(screen, nullptr);
    const Rect view = GetViewState().viewScreen;
    GetViewState().viewScreen = Rect{};
    MakeOverviewPanel();
    GetViewState().viewScreen = view;
    SetFullOverviewOpen(true);
    ASSERT_TRUE(IsFullOverviewOpen());
    EXPECT_FALSE(OnRosterClick(20, 2 + 26 + 10, 0));
    SelectNextTeam(1);
    EXPECT_EQ(GetSelectedTeam(), nullptr);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    UpdateAndDrawRoster(true, true);
    InstallDrawRecorder(nullptr);
    EXPECT_EQ(recorder.Lines(), std::vector<std::string>{});
    SetFullOverviewOpen(false);
    FreeOverviewPanel();
    DisposePort(screen);
    CloseImageArchive();
    SelectNextTeam(1);
    EXPECT_EQ(GetSelectedTeam(), &records_.Team(0, 0));
}
