// Picking and marks: a name label over another unit's sprite wins the
// pointer; the markers of orders aimed at one target (the tenth and the
// nineteenth); the half-open grab square; the enemy last-seen mark fading
// and forgotten without the battle's record changing; the move previews
// leaving the occupancy map, the units and the game generator as they were,
// and the vehicle preview's offset.
#include "battle/view/Picking.h"

#include <gtest/gtest.h>
#include <string>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

// Before the units' hooks, whose ViewHooks() would hide the view's type of that name.
#include "battle/view/ViewHooks.h"

#include "../../../tools/writers/DrawingFormats.h"
#include "../BattleFixture.h"
#include "SolidSoldierSet.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/MapStateHash.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/UnitsHash.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/SpriteSet.h"
#include "platform/window.h"
#include "rules/GameRandom.h"

using namespace battletest;
using namespace drawing_formats;

namespace {

// The resource strings, and one animation rule: every soldier shows sequence 0.
void LoadTextsAndOneRule() {
    std::string error;
    if (!IsResourceLibraryLoaded())
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    LoadOneAnimationRule();
    // Settings the tests change are written to a scratch folder of this
    // process (ctest runs the tests in parallel processes).
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("varnok-picking-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    CheckRegistryKeyIn(folder.string());
}

// The enemy MG team stands on tile 14 (column 2, row 1), element 6
// (column 2, row 1): its point is (168, 88).
constexpr int kTargetTile = 14, kTargetElement = 6;

struct PickingTest : ::testing::Test {
    std::unique_ptr<BattleFixture> f = std::make_unique<BattleFixture>();
    int32_t clock = 0;

    void SetUp() override {
        f->AddTeam(0, kTRifleSquad);  // side 0 team 0: soldiers 0..4
        f->AddTeam(1, kTMGTeam);      // side 1 team 0: soldiers 0..2
        f->Build();
        ASSERT_EQ(f->Place(0, 0, 5 * 12 + 5, 5), 1);
        ASSERT_EQ(f->Place(1, 0, kTargetTile, kTargetElement), 1);
        Enemy().tile = kTargetTile;
        Enemy().element = kTargetElement;
        f->units.battle.localSide = 0;
        f->units.battle.battlePhase = true;
        f->units.battle.setupPhase = false;
        ResetViewState();
        ResetViewHooks();
        MapServiceHooks roles;  // not a joining machine, whatever ran before
        roles.net.isNetworkJoiner = [] { return false; };
        InstallMapServiceHooks(roles);
        SetViewMapSize(768, 768);
        PlaceView(Rect{0, 0, 640, 480}, 0, 0);
        ViewClocks clocks;
        clocks.battleClock = [this] { return clock; };
        SetViewClocks(clocks);
        InitOverlayPool();
        CreateOrderLists();
        ResetPicking();
    }
    void TearDown() override {
        ResetPicking();
        FreeOrderLists();
        FreeOverlayPool();
        SetViewClocks(ViewClocks{});
        ResetViewHooks();
        ResetViewState();
        f.reset();
        ResetUnitHooks();
    }
    BattleTeam& Own() { return f->Team(0, 0); }
    BattleTeam& Enemy() { return f->Team(1, 0); }
    // The enemy team unseen, last seen at clock 100 on the target tile.
    BattleTeam& EnemyLastSeenAt100() {
        BattleTeam& e = Enemy();
        e.spotted = 0;
        e.lastSeenTile = kTargetTile;
        e.lastSeenElement = kTargetElement;
        e.lastSeenTime = 100;
        return e;
    }

    OrderNode* AddOrder(OrderNodeList* list, BattleTeam* team, BattleTeam* target) {
        std::unique_ptr<OrderNode> node = NewOrderNode();
        OrderNode* raw = node.get();
        raw->kind = 7;
        raw->team = team;
        raw->teamId = team->id;
        raw->side = static_cast<uint8_t>(team->side);
        raw->targetTeam = target;
        AppendOrderNode(list, std::move(node));
        return raw;
    }
};

TEST_F(PickingTest, OrdersOnOneTargetTakeTheNineOffsetsThenThreeFurtherForEachNine) {
    Enemy().spotted = 3;
    std::vector<OrderNode*> orders;
    for (int i = 0; i < 19; ++i) orders.push_back(AddOrder(GetActiveOrderList(), &Own(), &Enemy()));
    struct Case {
        int index, x, y;
    } cases[] = {{0, 168, 88},  {1, 162, 82},  {2, 174, 82}, {3, 162, 94}, {4, 174, 94},
                 {5, 160, 88},  {6, 168, 80},  {7, 176, 88}, {8, 168, 96}, {9, 171, 91},
                 {10, 165, 85}, {17, 171, 99}, {18, 174, 94}};
    for (const Case& c : cases) {
        int x = 0, y = 0;
        ASSERT_TRUE(PlaceOrderMarker(orders[static_cast<size_t>(c.index)], &x, &y));
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
    // An order of command type 13 without a target marks its own team's
    // point, 5 up and left for a team of one.
    OrderNode* hold = AddOrder(GetActiveOrderList(), &Enemy(), nullptr);
    hold->commandType = 13;
    Enemy().memberCount = 1;
    int x = 0, y = 0;
    ASSERT_TRUE(PlaceOrderMarker(hold, &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(163, 83));
    EXPECT_FALSE(PlaceOrderMarker(nullptr, &x, &y));
}

// The grab square runs from -8 up to below +8 around the marker; a hit on
// an order with waypoints grabs the last one.
TEST_F(PickingTest, TheGrabSquareIsHalfOpen) {
    f->units.battle.battlePhase = false;  // deployment: the submitted list
    OrderNode* order = AddOrder(SubmittedOrderList(), &Own(), nullptr);
    order->targetX = 200;
    order->targetY = 200;
    order->waypointCount = 3;
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{192, 192, true}, {207, 207, true}, {191, 200, false},
                 {200, 191, false}, {208, 200, false}, {200, 208, false}};
    for (const Case& c : cases) {
        order->editedWaypoint = 0;
        order->editingWaypoint = 0;
        EXPECT_EQ(FindOrderMarkerAt(c.x, c.y), c.hit ? order : nullptr) << c.x << "," << c.y;
        EXPECT_EQ(order->editedWaypoint, c.hit ? 2 : 0) << c.x << "," << c.y;
        EXPECT_EQ(order->editingWaypoint, c.hit ? 1 : 0) << c.x << "," << c.y;
    }
}

// The mark of a team last seen at clock 100 on tile 14 element 6: alpha 192
// less 192 per 300 tenths; forgotten after 300 tenths or when the team is
// seen again, while the battle's record keeps its stamp.
TEST_F(PickingTest, TheLastSeenMarkFadesAndIsForgottenWithoutTouchingTheBattle) {
    BattleTeam& e = EnemyLastSeenAt100();
    struct Case {
        int32_t now;
        int items;
        int alpha;
    } cases[] = {{100, 1, 192}, {250, 1, 96}, {400, 1, 0}, {401, 0, 0}, {250, 0, 0}};
    for (const Case& c : cases) {
        clock = c.now;
        ResetOverlayList();
        DrawEnemyLastSeenMarks();
        ASSERT_EQ(OverlayItemCount(), c.items) << c.now;
        if (c.items == 0) continue;
        const OverlayItem& item = *OverlayItemAt(0);
        EXPECT_EQ(item.kind, kOverlayGadgetPicture);
        EXPECT_EQ(item.spriteSet, 88);
        EXPECT_EQ(item.frame, 10);  // the generic icon of side 1
        EXPECT_EQ(item.depth, 9);
        EXPECT_EQ(std::make_pair(item.x, item.y), std::make_pair(168, 88));
        EXPECT_EQ(item.parameter, c.alpha) << c.now;
    }
    EXPECT_EQ(e.lastSeenTime, 100);
    EXPECT_FALSE(TeamLastSeen(e, nullptr, nullptr, nullptr));
    // A new stamp shows again, until the team is seen.
    e.lastSeenTime = 500;
    clock = 510;
    int32_t time = 0;
    int tile = 0, element = 0;
    ASSERT_TRUE(TeamLastSeen(e, &time, &tile, &element));
    EXPECT_EQ(std::make_tuple(time, tile, element), std::make_tuple(500, kTargetTile, kTargetElement));
    e.spotted = 1;
    ResetOverlayList();
    DrawEnemyLastSeenMarks();
    EXPECT_EQ(OverlayItemCount(), 0);
    EXPECT_FALSE(TeamLastSeen(e, nullptr, nullptr, nullptr));
    EXPECT_EQ(e.lastSeenTime, 500);
}

// A mark forgotten in one battle is not carried into the next: after the
// view's teardown the same team slot last seen at the same clock shows again.
TEST_F(PickingTest, ForgottenMarksEndWithTheBattleView) {
    BattleTeam& e = EnemyLastSeenAt100();
    clock = 401;
    ResetOverlayList();
    DrawEnemyLastSeenMarks();
    ASSERT_FALSE(TeamLastSeen(e, nullptr, nullptr, nullptr));
    BattleViewSteps steps;
    steps.FreeBattleView();
    clock = 120;
    EXPECT_TRUE(TeamLastSeen(e, nullptr, nullptr, nullptr));
    ResetOverlayList();
    DrawEnemyLastSeenMarks();
    EXPECT_EQ(OverlayItemCount(), 1);
}

// A position search that draws from the game generator, as the battle's does.
struct DrawingSearch : UnitAIServices {
    int calls = 0;
    int ChooseBestPosition(BattleTeam& team, BattleSoldier* soldier, BattleVehicle* vehicle, int* tile, int* element,
                           int weight) override {
        ++calls;
        GameRandom();
        return UnitAIServices::ChooseBestPosition(team, soldier, vehicle, tile, element, weight);
    }
};

TEST_F(PickingTest, ThePreviewLeavesTheMapTheUnitsAndTheGeneratorAsTheyWere) {
    DrawingSearch search;
    UnitHookSet hooks;
    hooks.ai = &search;
    InstallUnitHooks(hooks);
    SetRandomSeed(4242);
    Own().currentOrder.kind = 7;
    Own().currentOrder.targetTeam = 0;
    const int destination = 9 * 12 + 9;
    for (const bool occupy : {false, true}) {
        ResetPicking();
        const uint64_t map = BattleMapStateHash(nullptr);
        const uint64_t units = HashBattleUnits();
        const uint64_t draws = GameRandomDrawCount();
        const int calls = search.calls;
        {
            GameRandomDrawBan ban;  // as in a frame of the view
            ComputeTeamMovePreview(&Own(), destination, 5, occupy, 11);
        }
        EXPECT_EQ(search.calls - calls, 5) << occupy;
        EXPECT_EQ(BattleMapStateHash(nullptr), map) << occupy;
        EXPECT_EQ(HashBattleUnits(), units) << occupy;
        EXPECT_EQ(GetRandomSeed(), 4242) << occupy;
        EXPECT_EQ(GameRandomDrawCount(), draws) << occupy;
        EXPECT_EQ(Own().currentOrder.kind, 7) << occupy;
        EXPECT_EQ(Own().currentOrder.targetTeam, 0) << occupy;
        const MovePreview& p = GetMovePreview();
        EXPECT_TRUE(p.valid);
        std::vector<int> members;
        for (const MovePreviewEntry& e : p.entries) members.push_back(e.member);
        EXPECT_EQ(members, (std::vector<int>{0, 1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1})) << occupy;
        // The same key again: nothing is searched.
        ComputeTeamMovePreview(&Own(), destination, 5, occupy, 11);
        EXPECT_EQ(search.calls - calls, 5) << occupy;
    }
    // A destination with the invalid bit clears the preview.
    ComputeTeamMovePreview(&Own(), destination | 0x8000, 5, false, 11);
    EXPECT_FALSE(GetMovePreview().valid);
    EXPECT_EQ(GetMovePreview().team, -1);
}

// A position search that answers a fixed place: tile 51 (column 3, row 4),
// element 10 (column 2, row 2).
struct FixedSearch : UnitAIServices {
    int ChooseBestPosition(BattleTeam&, BattleSoldier*, BattleVehicle*, int* tile, int* element, int) override {
        GameRandom();
        *tile = 51;
        *element = 10;
        return 1;
    }
};

// The vehicle's offset: 16 x the difference in element columns (four a tile
// column) and rows between the chosen and the clicked place (tile 50,
// element 5: column 9, row 17; chosen: column 14, row 18).
TEST_F(PickingTest, TheVehiclePreviewOffsetCountsElementColumnsAndRows) {
    f.reset();
    f = std::make_unique<BattleFixture>();
    const int tank = f->AddTeam(0, kTTank);
    f->Build();
    ASSERT_EQ(f->Place(0, tank, 2 * 12 + 2, 5), 1);
    f->units.battle.setupPhase = false;
    FixedSearch search;
    UnitHookSet hooks;
    hooks.ai = &search;
    InstallUnitHooks(hooks);
    SetRandomSeed(99);
    const uint64_t map = BattleMapStateHash(nullptr);
    const uint64_t units = HashBattleUnits();
    int x = -1, y = -1;
    {
        GameRandomDrawBan ban;
        ComputeVehicleMovePreview(&f->Team(0, tank), &x, &y, 50, 5, true, 11);
    }
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(80, 16));
    EXPECT_EQ(BattleMapStateHash(nullptr), map);
    EXPECT_EQ(HashBattleUnits(), units);
    EXPECT_EQ(GetRandomSeed(), 99);
    // A destination with the invalid bit clears the preview: no offset.
    ComputeVehicleMovePreview(&f->Team(0, tank), &x, &y, 50 | 0x8000, 5, false, 11);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
}

// The own team's name label (its indicator box, 16 x 16 without a gadget
// bank) lies over an enemy soldier's sprite: the label's team wins.
TEST_F(PickingTest, ANameLabelOverAnotherUnitsSpriteWinsThePointer) {
    InitScenePools();
    LoadTextsAndOneRule();
    LoadSolidSoldierSet();
    CreateSoldierSpritePool();
    CreateSoldierSprites();
    Enemy().spotted = 3;
    auto put = [](BattleSoldier& s, int x, int y) {
        s.spotted = 1;
        SpriteObject* sp = GetSoldierSprite(s.id, s.side);
        ASSERT_NE(sp, nullptr);
        sp->x = x;
        sp->y = y;
        sp->spriteSet = 0;
        sp->frame = 0;
    };
    for (int slot = 0; slot < 5; ++slot) put(f->Member(0, 0, slot), 600, 600);
    for (int slot = 0; slot < 3; ++slot) put(f->Member(1, 0, slot), 200, 200);
    // The own team's indicator box: 16 x 16 at (point x - 24, point y - 16).
    Own().tile = static_cast<int16_t>(3 * 12 + 3);
    Own().element = 5;  // point (216, 216): the box covers x 192..207, y 200..215
    int px = 0, py = 0;
    PlatformCursorPos(&px, &py);
    SetCursorOffset(200 - px, 200 - py);
    SetSetting(kSetBarType, 0);
    UpdatePointedUnit();
    EXPECT_EQ(GetPointedTeam(), &Enemy());  // names off: the sprite
    SetSetting(kSetBarType, 1);
    UpdatePointedUnit();
    EXPECT_EQ(GetPointedTeam(), &Own());
    EXPECT_EQ(GetPointedSprite(), GetSoldierSprite(f->Member(0, 0, 0).id, 0));
    // On a joining machine the pointed team goes to the host once per change.
    struct Sent : ViewNetHooks {
        std::vector<std::pair<int, int>> teams;
        void SendPointedTeam(int side, int team) override { teams.emplace_back(side, team); }
    } net;
    InstallViewNetHooks(&net);
    MapServiceHooks roles;
    roles.net.isNetworkJoiner = [] { return true; };
    InstallMapServiceHooks(roles);
    GetPointedTeam();
    GetPointedTeam();
    SetSetting(kSetBarType, 0);
    UpdatePointedUnit();
    GetPointedTeam();
    EXPECT_EQ(net.teams, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    ResetMapServiceHooks();
    InstallViewNetHooks(nullptr);
    ClearCursorOffset();
    ForgetPointedSprites();
    FreeSoldierSprites();
    ReleaseScenePools();
    FreeScenePools();
    FreeAnimationRules();
    GetSpriteBank().slots[0] = SpriteSetSlot{};
}

// Items of the frame as (kind, set, frame, depth, x, y), in the order added.
using ItemRow = std::tuple<int, int, int, int, int, int>;
std::vector<ItemRow> FrameItems() {
    std::vector<ItemRow> rows;
    for (int i = 0; i < OverlayItemCount(); ++i) {
        const OverlayItem& it = *OverlayItemAt(i);
        const int frame = it.kind == kOverlayMarker ? it.colourOrFrame : it.frame;
        rows.emplace_back(it.kind, it.spriteSet, frame, it.depth, it.x, it.y);
    }
    return rows;
}

// The marks of sprite set 3 (267 plain frames) and the soldiers' set 0 with
// their sprites made; released again at the end.
struct MarkSets {
    MarkSets() {
        InitScenePools();
        LoadTextsAndOneRule();
        LoadSolidSoldierSet();
        EXPECT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[3], WritePlainTerrainSet(0x7FFF), 2));
        CreateSoldierSpritePool();
        CreateSoldierSprites();
        monitor = GetSettingInt(kSetSoldierMon);
        SetSetting(kSetSoldierMon, 0);
    }
    ~MarkSets() {
        SetSetting(kSetSoldierMon, monitor);
        DeselectTeam();
        SetPointedSoldier(nullptr);
        FreeSoldierSprites();
        ReleaseScenePools();
        FreeScenePools();
        FreeAnimationRules();
        GetSpriteBank().slots[0] = SpriteSetSlot{};
        GetSpriteBank().slots[3] = SpriteSetSlot{};
    }
    int monitor = 0;
};

// The own leader (prone, command value in force 4, highest command value 0)
// whose sprite is marked and was clicked: mark 206 at depth 10, command mark
// 209 at depth 0, then his picture at depth 1; a standing member only his
// picture at depth 2; a rider and a soldier whose step tile differs while he
// moves nothing.
TEST_F(PickingTest, SoldierMarksByLeaderCommandValueAndPosture) {
    MarkSets sets;
    BattleSoldier& leader = f->Member(0, 0, 0);
    BattleSoldier& rifleman = f->Member(0, 0, 1);
    Own().leader = leader.id;
    Own().commandInForce = 4;
    Own().commandMark = 0;
    leader.posture = 0;
    rifleman.posture = 2;
    SpriteObject* a = GetSoldierSprite(leader.id, 0);
    SpriteObject* b = GetSoldierSprite(rifleman.id, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (SpriteObject* sp : {a, b}) {
        sp->x = 100;
        sp->y = 120;
        sp->frame = 0;
    }
    a->flags |= kSpriteFlagMarked;
    SetPointedSoldier(&leader);
    ResetOverlayList();
    DrawSoldierMarks(a);
    DrawSoldierMarks(b);
    EXPECT_EQ(FrameItems(), (std::vector<ItemRow>{{kOverlaySpriteFrame, 3, 206, 10, 100, 120},
                                                  {kOverlaySpriteFrame, 3, 209, 0, 100, 120},
                                                  {kOverlayRemappedFrame, 0, 0, 1, 100, 120},
                                                  {kOverlayRemappedFrame, 0, 0, 2, 100, 120}}));
    struct Case {
        int command, mark;
    } marks[] = {{5, 208}, {8, 208}, {3, 210}, {2, 211}, {0, 211}};
    for (const Case& c : marks) {
        Own().commandInForce = static_cast<int16_t>(c.command);
        Own().commandMark = 9;
        ResetOverlayList();
        DrawSoldierMarks(a);
        ASSERT_EQ(OverlayItemCount(), 3) << c.command;
        EXPECT_EQ(OverlayItemAt(1)->frame, c.mark) << c.command;
    }
    ResetOverlayList();
    rifleman.homeTeam = 0;  // rides another team's vehicle
    DrawSoldierMarks(b);
    rifleman.homeTeam = -1;
    rifleman.progressFlag = 1;
    rifleman.keptStepTile = static_cast<int16_t>(rifleman.tile + 1);
    DrawSoldierMarks(b);
    rifleman.keptStepTile = rifleman.tile;
    rifleman.keptStepElement = rifleman.element;
    DrawSoldierMarks(b);  // moving, but the step is where he stands
    EXPECT_EQ(FrameItems(), (std::vector<ItemRow>{{kOverlayRemappedFrame, 0, 0, 2, 100, 120}}));
}

// Teams of class 12, 38 and 39: mark 218 at the centre of each fixed marker
// tile of the selected own team (tile 14: (160, 96); tile 27: (224, 160)).
TEST_F(PickingTest, TargetMarksOfTheSelectedTeamsMarkerTiles) {
    MarkSets sets;
    Own().markerTiles[0] = 14;
    Own().markerTiles[1] = -1;
    Own().markerTiles[2] = 27;
    SelectTeam(&Own());
    ASSERT_EQ(GetSelectedTeam(), &Own());
    for (const int teamClass : {12, 38, 39, 11}) {
        Own().teamClass = teamClass;
        ResetOverlayList();
        DrawTeamTargetMarks();
        const std::vector<ItemRow> want =
            teamClass == 11 ? std::vector<ItemRow>{}
                            : std::vector<ItemRow>{{kOverlaySpriteFrame, 3, 218, -1, 160, 96},
                                                   {kOverlaySpriteFrame, 3, 218, -1, 224, 160}};
        EXPECT_EQ(FrameItems(), want) << teamClass;
    }
    DeselectTeam();
    Own().teamClass = 12;
    ResetOverlayList();
    DrawTeamTargetMarks();
    EXPECT_EQ(OverlayItemCount(), 0);
}

// Deployment (the submitted list): the selected team's order with waypoints
// draws marks 91 and 92 at them, its order without waypoints its marker at
// its point; unselected, the order with waypoints draws its marker; the other
// side's orders draw nothing.
TEST_F(PickingTest, OrderMarkersAndTheSelectedTeamsWaypoints) {
    MarkSets sets;
    f->units.battle.battlePhase = false;
    OrderNode* route = AddOrder(SubmittedOrderList(), &Own(), nullptr);
    route->targetX = 300;
    route->targetY = 310;
    route->markerPicture = 4;
    route->waypointCount = 2;
    route->waypoints[0] = PixelPoint{100, 110};
    route->waypoints[1] = PixelPoint{200, 210};
    OrderNode* plain = AddOrder(SubmittedOrderList(), &Own(), nullptr);
    plain->targetX = 250;
    plain->targetY = 260;
    plain->markerPicture = 3;
    OrderNode* enemy = AddOrder(SubmittedOrderList(), &Enemy(), nullptr);
    enemy->targetX = 50;
    enemy->targetY = 60;
    SelectTeam(&Own());
    ResetOverlayList();
    DrawOrderMarkers();
    EXPECT_EQ(FrameItems(), (std::vector<ItemRow>{{kOverlaySpriteFrame, 3, 91, 10, 100, 110},
                                                  {kOverlaySpriteFrame, 3, 92, 10, 200, 210},
                                                  {kOverlayMarker, 0, 3, 0, 250, 260}}));
    DeselectTeam();
    ResetOverlayList();
    DrawOrderMarkers();
    EXPECT_EQ(FrameItems(), (std::vector<ItemRow>{{kOverlayMarker, 0, 4, 0, 300, 310},
                                                  {kOverlayMarker, 0, 3, 0, 250, 260}}));
}

// The selected team's own waypoints are grabbed in their half-open squares
// (the first that holds the point); its marker point is not tried.
TEST_F(PickingTest, TheSelectedTeamGrabsItsOwnWaypoints) {
    MarkSets sets;
    f->units.battle.battlePhase = false;
    OrderNode* route = AddOrder(SubmittedOrderList(), &Own(), nullptr);
    route->targetX = 400;
    route->targetY = 400;
    route->waypointCount = 3;
    route->waypoints[0] = PixelPoint{100, 100};
    route->waypoints[1] = PixelPoint{200, 200};
    route->waypoints[2] = PixelPoint{206, 206};
    SelectTeam(&Own());
    struct Case {
        int x, y;
        bool hit;
        int grabbed;
    } cases[] = {{92, 92, true, 0},   {107, 107, true, 0},  {108, 100, false, -1}, {192, 200, true, 1},
                 {207, 207, true, 1}, {213, 213, true, 2},  {214, 206, false, -1}, {400, 400, false, -1}};
    for (const Case& c : cases) {
        route->editedWaypoint = -1;
        route->editingWaypoint = 0;
        EXPECT_EQ(FindOrderMarkerAt(c.x, c.y), c.hit ? route : nullptr) << c.x << "," << c.y;
        EXPECT_EQ(route->editedWaypoint, c.grabbed) << c.x << "," << c.y;
        EXPECT_EQ(route->editingWaypoint, c.hit ? 1 : 0) << c.x << "," << c.y;
    }
}

// The roof-cover pass asks the roofs for every member sprite of a team in
// play (with no roofs loaded that only empties the sprite's roof list): not
// for a member gone from the map, a team off the battle (status 4) or
// without a class, and nothing without the flag.
TEST_F(PickingTest, TheRoofCoverPassVisitsTheMembersOfTeamsInPlay) {
    MarkSets sets;
    auto counts = [this] {
        std::vector<int> c;
        for (int slot = 0; slot < 5; ++slot) c.push_back(GetSoldierSprite(f->Member(0, 0, slot).id, 0)->roofCount);
        for (int slot = 0; slot < 3; ++slot) c.push_back(GetSoldierSprite(f->Member(1, 0, slot).id, 1)->roofCount);
        return c;
    };
    auto fill = [this] {
        for (int slot = 0; slot < 5; ++slot) GetSoldierSprite(f->Member(0, 0, slot).id, 0)->roofCount = 5;
        for (int slot = 0; slot < 3; ++slot) GetSoldierSprite(f->Member(1, 0, slot).id, 1)->roofCount = 5;
    };
    f->Member(0, 0, 2).kind = kKindGone;
    Enemy().status = kTeamEliminated;
    fill();
    UpdateUnitRoofCover(false);
    EXPECT_EQ(counts(), (std::vector<int>{5, 5, 5, 5, 5, 5, 5, 5}));
    UpdateUnitRoofCover(true);
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 5, 0, 0, 5, 5, 5}));
    Enemy().status = kTeamInPlay;
    Enemy().teamClass = -1;
    fill();
    UpdateUnitRoofCover(true);
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 5, 0, 0, 5, 5, 5}));
}

// A pick at a point tries the team pointed at now first: the own soldier at
// (100, 100) and the enemy soldier at (104, 100) both cover (101, 100); the
// enemy was pointed a frame earlier, the own team now.
TEST_F(PickingTest, APickAtAPointTriesThePointedTeamFirst) {
    MarkSets sets;
    Enemy().spotted = 3;
    auto put = [](BattleSoldier& s, int x, int y) {
        s.spotted = 1;
        SpriteObject* sp = GetSoldierSprite(s.id, s.side);
        ASSERT_NE(sp, nullptr);
        sp->x = x;
        sp->y = y;
        sp->frame = 0;
    };
    put(f->Member(0, 0, 0), 100, 100);
    for (int slot = 1; slot < 5; ++slot) put(f->Member(0, 0, slot), 400, 400);
    put(f->Member(1, 0, 0), 104, 100);
    for (int slot = 1; slot < 3; ++slot) put(f->Member(1, 0, slot), 200, 200);
    const int bars = GetSettingInt(kSetBarType);
    SetSetting(kSetBarType, 0);
    int px = 0, py = 0;
    PlatformCursorPos(&px, &py);
    SetCursorOffset(200 - px, 200 - py);
    UpdatePointedUnit();
    ASSERT_EQ(GetPointedTeam(), &Enemy());
    SetCursorOffset(400 - px, 400 - py);
    UpdatePointedUnit();
    ASSERT_EQ(GetPointedTeam(), &Own());
    SpriteObject* found = nullptr;
    EXPECT_TRUE(PickSpriteAt(101, 100, &found));
    EXPECT_EQ(found, GetSoldierSprite(f->Member(0, 0, 0).id, 0));
    EXPECT_FALSE(PickSpriteAt(300, 300, &found));
    EXPECT_EQ(found, nullptr);
    SetSetting(kSetBarType, bars);
    ClearCursorOffset();
    ForgetPointedSprites();
}

}  // namespace
