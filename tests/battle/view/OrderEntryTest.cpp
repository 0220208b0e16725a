// Order entry: each row of the order table giving its node; Move turning into
// Fire and back; an indirect-fire team never attaching the pointed enemy;
// a starter while another pointer mode is active making no node; Halt during
// deployment; the order menu's rows with and without a selection; presses on
// an order marker (the path, the double press centring with 'J', the order
// restarted as a drag target while the button is held); a team's current
// order line; the menu refusing a team out of play; the team action's
// modes; re-placing a team; the route pool's readers; a Move chosen on a
// carrier turning into a ride with the chosen point (demo battle).
// Before the units' hooks (see ScriptedInput.h).
#include "../../support/ScriptedInput.h"

#include "battle/view/controls/OrderEntry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Selection.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/TargetModes.h"
#include "core/InputState.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/PointerMode.h"

using namespace battletest;
using scripted::OrderRecord;

namespace {

// Side 0: team 0 a rifle squad on tile 65 (column 5, row 5: point 352, 352),
// team 1 a tank on tile 41 (column 5, row 3), team 2 an MG team whose gunner
// carries a mortar on tile 89 (column 5, row 7). Side 1: team 0 an MG team.
constexpr int kSquadTile = 5 * 12 + 5;
constexpr int kTankTile = 3 * 12 + 5;
constexpr int kMortarTile = 7 * 12 + 5;
constexpr int kEnemyTile = 14;

struct OrderEntryTest : ::testing::Test {
    std::unique_ptr<BattleFixture> f = std::make_unique<BattleFixture>();
    std::unique_ptr<CommandTeam> commands[3];
    uint32_t now = 1000;

    void SetUp() override {
        f->AddTeam(0, kTRifleSquad);
        f->AddTeam(0, kTTank);
        f->AddTeam(0, kTMGTeam);
        f->AddTeam(1, kTMGTeam);
        f->Build();
        ASSERT_EQ(f->Place(0, 0, kSquadTile, 5), 1);
        ASSERT_EQ(f->Place(0, 1, kTankTile, 5), 1);
        ASSERT_EQ(f->Place(0, 2, kMortarTile, 5), 1);
        ASSERT_EQ(f->Place(1, 0, kEnemyTile, 5), 1);
        // The MG team's gunner fires a mortar with high-explosive rounds.
        BattleTeam& mortar = f->Team(0, 2);
        ASSERT_NE(mortar.gunner, -1);
        BattleSoldier* gunner = FindSoldier(0, mortar.gunner);
        ASSERT_NE(gunner, nullptr);
        WeaponInstanceAt(gunner->weapons[0]).weaponType = kWMortar;
        gunner->stock[0][1] = 4;
        for (int t = 0; t < 3; ++t) {
            commands[t] = std::make_unique<CommandTeam>();
            f->Team(0, t).commandTeam = commands[t].get();
        }
        f->units.battle.localSide = 0;
        f->units.battle.battlePhase = true;
        f->units.battle.setupPhase = false;
        scripted::ResetNetworkRole();
        ResetViewState();
        SetViewMapSize(768, 768);
        PlaceView(Rect{0, 0, 640, 480}, 0, 0);
        InitScenePools();
        CreateOrderLists();
        CreateOrderMenuList();
        ResetOrderEntry();
        ReleasePointerCapture();
        GetPointerState() = PointerState{};
        SetPlatformClockOverride([this] { return now; });
    }
    void TearDown() override {
        SetPlatformClockOverride({});
        GetSelectionGroups().Free();
        ReleasePointerCapture();
        GetPointerState() = PointerState{};
        ResetOrderEntry();
        FreeOrderMenuList();
        FreeOrderLists();
        FreeScenePools();
        DeselectTeam();
        ResetViewState();
        scripted::ResetNetworkRole();
        for (int t = 0; t < 3; ++t) f->Team(0, t).commandTeam = nullptr;
        f.reset();
        ResetUnitHooks();
    }
    BattleTeam& Squad() { return f->Team(0, 0); }
    BattleTeam& Tank() { return f->Team(0, 1); }
    BattleTeam& Mortar() { return f->Team(0, 2); }
    BattleTeam& Enemy() { return f->Team(1, 0); }

    // Ends the running target mode as the target modes do on a choice at
    // (x, y): mode 0, the chosen target stored, the callback told.
    void Choose(int x, int y, uint8_t success = 1) {
        PointerState& st = GetPointerState();
        const PointerCallback callback = st.callback;
        ASSERT_NE(callback, nullptr);
        st.targetX = x;
        st.targetY = y;
        st.mode = kPointerNone;
        callback(success);
    }
    static OrderRecord Expect(int kind, int command, int modeA, int modeB, int marker, int team, int targetSide,
                              int targetTeam, int x, int y) {
        OrderRecord r;
        r.kind = kind;
        r.command = command;
        r.modeA = modeA;
        r.modeB = modeB;
        r.marker = marker;
        r.side = 0;
        r.team = team;
        r.targetSide = targetSide;
        r.targetTeam = targetTeam;
        r.targetX = x;
        r.targetY = y;
        return r;
    }
    uint8_t MenuRows() const {
        const auto* list = static_cast<const ListData*>(OrderMenuList()->typeData);
        uint8_t bits = 0;
        for (int r = 0; r < kOrderRows; ++r)
            if ((list->rowFlags[r] & kGadgetDisabled) == 0) bits = static_cast<uint8_t>(bits | (1u << r));
        return bits;
    }
};

TEST_F(OrderEntryTest, EachTargetedRowGivesTheTableNode) {
    struct Case {
        int row;
        int team;
        int targetKind;
        OrderRecord expected;
    };
    const Case cases[] = {
        {kOrderMove, 0, kTargetMove, Expect(0, 2, 3, 1, 83, 0, -1, -1, 300, 200)},
        {kOrderMoveFast, 0, kTargetMoveFast, Expect(1, 2, 3, 0, 84, 0, -1, -1, 300, 200)},
        {kOrderSneak, 0, kTargetSneak, Expect(2, 2, 3, 2, 85, 0, -1, -1, 300, 200)},
        {kOrderFire, 0, kTargetDirectFire, Expect(3, 14, 3, 3, 88, 0, -1, -1, 300, 200)},
        {kOrderFire, 2, kTargetIndirectFire, Expect(3, 14, 3, 3, 87, 2, -1, -1, 300, 200)},
        {kOrderSmoke, 0, kTargetDirectFire, Expect(4, 15, 3, 3, 90, 0, -1, -1, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        scripted::SubmitRecorder submits;
        StartOrderFromMenu(&f->Team(0, c.team), c.row, 0, 0);
        ASSERT_EQ(GetPointerMode(), kPointerOrderTarget);
        EXPECT_EQ(GetPointerState().targetKind, c.targetKind);
        Choose(300, 200);
        ASSERT_EQ(submits.nodes.size(), 1u);
        EXPECT_EQ(scripted::Describe(submits.nodes[0]), scripted::Describe(c.expected));
        EXPECT_EQ(HeldOrderNode(), nullptr);
        EmptyOrderNodeList(SubmittedOrderList());
    }
}

TEST_F(OrderEntryTest, HaltIsSubmittedAtOnceInBattle) {
    scripted::SubmitRecorder submits;
    StartOrderFromMenu(&Squad(), kOrderHalt, 0, 0);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    ASSERT_EQ(submits.nodes.size(), 1u);
    EXPECT_EQ(scripted::Describe(submits.nodes[0]), scripted::Describe(Expect(7, 4, 3, 0, 89, 0, -1, -1, 0, 0)));
    EXPECT_EQ(scripted::SubmittedOrders().size(), 1u);
}

TEST_F(OrderEntryTest, ACancelledChoiceFreesTheNodeAndSubmitsNothing) {
    scripted::SubmitRecorder submits;
    StartMoveOrder(&Squad(), 0, 0);
    ASSERT_NE(HeldOrderNode(), nullptr);
    Choose(300, 200, 0);
    EXPECT_EQ(HeldOrderNode(), nullptr);
    EXPECT_TRUE(submits.nodes.empty());
}

TEST_F(OrderEntryTest, MoveTurnsIntoFireAndBack) {
    struct Case {
        int team;
        int fireMarker;
        int fireKind;
    };
    const Case cases[] = {{0, 88, kTargetDirectFire}, {2, 87, kTargetIndirectFire}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        StartMoveOrder(&f->Team(0, c.team), 0, 0);
        const OrderNode* n = HeldOrderNode();
        ASSERT_NE(n, nullptr);
        PointerState& st = GetPointerState();
        SwapMoveAndFireTarget();
        EXPECT_EQ((std::vector<int>{n->kind, n->commandType, n->modeA, n->modeB, n->markerPicture, st.targetKind}),
                  (std::vector<int>{3, 14, 3, 3, c.fireMarker, c.fireKind}));
        EXPECT_EQ(st.callback, &OnOrderTargetChosen);
        SwapMoveAndFireTarget();
        EXPECT_EQ((std::vector<int>{n->kind, n->commandType, n->modeA, n->modeB, n->markerPicture, st.targetKind}),
                  (std::vector<int>{0, 2, 3, 1, 83, kTargetMove}));
        EXPECT_EQ(st.callback, &OnMoveTargetChosen);
        EXPECT_EQ(n->team, &f->Team(0, c.team));
        Choose(300, 200, 0);
    }
}

TEST_F(OrderEntryTest, OnlyDirectFireAttachesThePointedEnemy) {
    struct Case {
        int team;
        int marker;
        int targetSide;
        int targetTeam;
    };
    const Case cases[] = {{0, 86, 1, 0}, {2, 87, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        scripted::SubmitRecorder submits;
        StartFireOrder(&f->Team(0, c.team), 0, 0);
        GetPointerState().pointedEnemy = &Enemy();
        Choose(168, 88);
        ASSERT_EQ(submits.nodes.size(), 1u);
        EXPECT_EQ(submits.nodes[0].marker, c.marker);
        EXPECT_EQ(submits.nodes[0].targetSide, c.targetSide);
        EXPECT_EQ(submits.nodes[0].targetTeam, c.targetTeam);
        EmptyOrderNodeList(SubmittedOrderList());
    }
}

TEST_F(OrderEntryTest, AStarterWhileAnotherModeIsActiveMakesNoNode) {
    using Start = void (*)(BattleTeam*);
    const Start starters[] = {
        [](BattleTeam* t) { StartMoveOrder(t, 0, 0); },     [](BattleTeam* t) { StartMoveFastOrder(t, 0, 0); },
        [](BattleTeam* t) { StartSneakOrder(t, 0, 0); },    [](BattleTeam* t) { StartFireOrder(t, 0, 0); },
        [](BattleTeam* t) { StartSmokeOrder(t, 0, 0); },    [](BattleTeam* t) { StartDefendOrder(t, 1); },
        [](BattleTeam* t) { StartHideOrder(t, 0); },        [](BattleTeam* t) { StartHaltOrder(t); },
    };
    scripted::SubmitRecorder submits;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        SetPointerMode(kPointerBand);
        starters[i](&Squad());
        EXPECT_EQ(GetPointerMode(), kPointerBand);
        EXPECT_EQ(HeldOrderNode(), nullptr);
    }
    EXPECT_TRUE(submits.nodes.empty());
    SetPointerMode(kPointerNone);
}

TEST_F(OrderEntryTest, HaltDuringDeploymentLeavesTheVehicleWithoutANode) {
    f->units.battle.battlePhase = false;
    scripted::SubmitRecorder submits;
    scripted::RecordingViewNetHooks net;
    scripted::SetNetworkRole(scripted::NetRole::kJoiner);
    StartHaltOrder(&Tank());
    EXPECT_EQ(net.sends, (std::vector<std::string>{"RequestDismount 0 1"}));
    scripted::SetNetworkRole(scripted::NetRole::kSingle);
    StartHaltOrder(&Tank());
    EXPECT_EQ(net.sends.size(), 1u);
    EXPECT_TRUE(submits.nodes.empty());
    EXPECT_EQ(HeldOrderNode(), nullptr);
}

TEST_F(OrderEntryTest, AJoiningMachinePlaysMWhenTheOrderGoesToTheHost) {
    scripted::SoundRecorder sounds;
    StartMoveOrder(&Squad(), 0, 0);
    Choose(300, 200);
    scripted::SetNetworkRole(scripted::NetRole::kJoiner);
    StartMoveOrder(&Squad(), 0, 0);
    Choose(310, 200);
    EXPECT_EQ(sounds.Text(), "M");
}

// Rows as bits (row n = bit n).
TEST_F(OrderEntryTest, MenuRowsWithoutASelection) {
    struct Case {
        const char* name;
        int team;
        scripted::NetRole role;
        bool immobile;
        uint8_t expected;
    };
    // The squad fires but lays no smoke; the tank does both.
    const Case cases[] = {
        {"squad", 0, scripted::NetRole::kSingle, false, 0x6F},
        {"immobilised tank", 1, scripted::NetRole::kSingle, true, 0x78},
        {"immobilised tank, host", 1, scripted::NetRole::kHost, true, 0x78},
        {"immobilised tank, joining machine", 1, scripted::NetRole::kJoiner, true, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->units.battle.networkGame = c.role != scripted::NetRole::kSingle;
        scripted::SetNetworkRole(c.role);
        BattleVehicle* v = TeamVehicle(f->Team(0, c.team));
        if (v != nullptr) v->damage = c.immobile ? kDamageImmobilised : 0;
        // Halt's row keeps what it had: off here.
        SetListRowEnabled(OrderMenuList(), kOrderHalt, false);
        EnableOrderMenuRows(&f->Team(0, c.team));
        EXPECT_EQ(MenuRows(), c.expected);
    }
}

TEST_F(OrderEntryTest, MenuRowsOfASelectionWithoutARiderCarrierTurnHaltOff) {
    SelectionList list;
    list.teams[0] = &Squad();
    list.teams[1] = &Tank();
    list.count = 2;
    GetSelectionGroups().SetSelection(list);
    ASSERT_NE(GetSelectionGroups().Current(), nullptr);
    SetListRowEnabled(OrderMenuList(), kOrderHalt, true);
    EnableOrderMenuRows(&Squad());
    EXPECT_EQ(MenuRows() & 0x80, 0);
    EXPECT_EQ(MenuRows() & 0x60, 0x60);
}

TEST_F(OrderEntryTest, TwoMarkerPressesWithinTheDoubleClickTimeCentreTheView) {
    scripted::SoundRecorder sounds;
    std::unique_ptr<OrderNode> node = NewOrderNode();
    node->kind = 0;
    AttachOrderNodeTeam(node.get(), &Squad());
    SetOrderNodeTarget(node.get(), 100, 120);
    OrderNode* order = node.get();
    AppendOrderNode(GetActiveOrderList(), std::move(node));
    PlaceView(Rect{0, 0, 640, 480}, 0, 0);
    // First press: the path from the order's target to the team, no sound.
    OnOrderMarkerClick(order, 10, 10, 0);
    const MovingObject* path = FirstActiveMovingObject();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ((std::vector<int>{path->x, path->y, path->colour, path->lineStyle, path->steps}),
              (std::vector<int>{100, 120, 56, 0, 10}));
    EXPECT_EQ(sounds.Text(), "");
    EXPECT_EQ(scripted::SelectedTeam(), (scripted::TeamRef{0, 0}));
    // 500 ms later: 'J' and the view centred on the team at (352, 352), on
    // whole tiles: top 64 * ((352 - 240) / 64).
    now += 500;
    OnOrderMarkerClick(order, 10, 10, 0);
    EXPECT_EQ(sounds.Text(), "J");
    EXPECT_EQ(GetViewState().viewMap.left, 0);
    EXPECT_EQ(GetViewState().viewMap.top, 64);
    // 501 ms after that: the path again, no sound.
    now += 501;
    OnOrderMarkerClick(order, 10, 10, 0);
    EXPECT_EQ(sounds.Text(), "J");
    int paths = 0;
    for (const MovingObject* m = FirstActiveMovingObject(); m != nullptr; m = m->next) ++paths;
    EXPECT_EQ(paths, 2);
}

// A press on a marker while the button is still held selects the team and
// restarts the same order (rows 0 to 4) as a drag target; a ride's marker
// (kind 7) restarts nothing. The held press's time is kept: a released
// press 400 ms later centres the view with 'J'.
TEST_F(OrderEntryTest, AMarkerPressWithTheButtonHeldRestartsTheOrderAsADragTarget) {
    scripted::SoundRecorder sounds;
    PlatformResetInputState();
    SetWindowFocus(true);
    struct Case {
        int kind;
        int mode;
        int heldKind;
    };
    const Case cases[] = {{0, kPointerOrderTarget, 0}, {3, kPointerOrderTarget, 3}, {7, kPointerNone, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<OrderNode> node = NewOrderNode();
        node->kind = c.kind;
        AttachOrderNodeTeam(node.get(), &Squad());
        SetOrderNodeTarget(node.get(), 100, 120);
        OrderNode* order = node.get();
        AppendOrderNode(GetActiveOrderList(), std::move(node));
        DeselectTeam();
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        PlatformTranslateEvent(down);
        ASSERT_TRUE(IsMouseButtonDown());
        OnOrderMarkerClick(order, 10, 10, 0);
        EXPECT_EQ(scripted::SelectedTeam(), (scripted::TeamRef{0, 0}));
        EXPECT_EQ(GetPointerMode(), c.mode);
        EXPECT_EQ(HeldOrderNode() != nullptr ? HeldOrderNode()->kind : -1, c.heldKind);
        if (c.mode == kPointerOrderTarget) {
            EXPECT_EQ(GetPointerState().dragTarget, 1);
            Choose(0, 0, 0);
        }
        EXPECT_EQ(FirstActiveMovingObject(), nullptr);
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.button = SDL_BUTTON_LEFT;
        PlatformTranslateEvent(up);
        ASSERT_FALSE(IsMouseButtonDown());
        now += 400;
        OnOrderMarkerClick(order, 10, 10, 0);
        EXPECT_EQ(sounds.Text(), "J");
        sounds.sounds.clear();
        now += 1000;
        EmptyOrderNodeList(GetActiveOrderList());
    }
    PlatformResetInputState();
}

// The team's current order line runs from the team's tile-and-element point
// (tile 65, element 1: 344, 328) to the order's target, found through the command record's current order (on a
// joining machine by side and team id); none for Defend and Hide.
TEST_F(OrderEntryTest, TheCurrentOrderLineRunsFromTheTeamToItsTarget) {
    struct Case {
        int kind;
        bool joiner;
        bool commandOrder;
        std::vector<int> line;  // x, y, colour, line style; empty: none
    };
    ASSERT_EQ((std::vector<int>{Squad().tile, Squad().element}), (std::vector<int>{65, 1}));
    const Case cases[] = {
        {0, false, true, {344, 328, 56, 0}},
        {3, true, false, {344, 328, 56, 0}},
        {0, false, false, {}},  // no current command order
        {5, false, true, {}},
        {6, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FreeScenePools();
        InitScenePools();
        scripted::SetNetworkRole(c.joiner ? scripted::NetRole::kJoiner : scripted::NetRole::kSingle);
        if (c.commandOrder) commands[0]->currentOrder = std::make_unique<CommandOrder>();
        std::unique_ptr<OrderNode> node = NewOrderNode();
        node->kind = c.kind;
        AttachOrderNodeTeam(node.get(), &Squad());
        SetOrderNodeTarget(node.get(), 100, 120);
        AppendOrderNode(GetActiveOrderList(), std::move(node));
        ShowTeamCurrentOrder(&Squad());
        const MovingObject* m = FirstActiveMovingObject();
        std::vector<int> line;
        if (m != nullptr) line = {m->x, m->y, m->colour, m->lineStyle};
        EXPECT_EQ(line, c.line);
        EmptyOrderNodeList(GetActiveOrderList());
        commands[0]->currentOrder.reset();
    }
}

// The menu's starters refuse a team whose status is above 1 or whose id is
// -1 (no node, no mode); status 1 is still served.
TEST_F(OrderEntryTest, TheMenuRefusesATeamOutOfPlayOrWithoutId) {
    struct Case {
        int status;
        int id;
        int mode;
    };
    const Case cases[] = {{2, 0, kPointerNone}, {0, -1, kPointerNone}, {1, 0, kPointerOrderTarget}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status * 10 + c.id);
        const int status = Squad().status;
        const int16_t id = Squad().id;
        Squad().status = c.status;
        Squad().id = static_cast<int16_t>(c.id);
        StartOrderFromMenu(&Squad(), kOrderMove, 0, 0);
        EXPECT_EQ(GetPointerMode(), c.mode);
        EXPECT_EQ(HeldOrderNode() != nullptr, c.mode != kPointerNone);
        if (c.mode != kPointerNone) Choose(0, 0, 0);
        Squad().status = status;
        Squad().id = id;
    }
}

TEST_F(OrderEntryTest, TheTeamActionByPhaseAndButton) {
    // In battle a left hold on a team that can move targets a Move that may
    // switch to Fire; an immobilised vehicle targets Fire.
    SetTeamPressLeft(true);
    OnTeamAction(&Squad(), nullptr, 20, 20);
    ASSERT_EQ(GetPointerMode(), kPointerOrderTarget);
    EXPECT_EQ(HeldOrderNode()->kind, kOrderMove);
    EXPECT_EQ(GetPointerState().autoSwitch, 1);
    Choose(0, 0, 0);
    TeamVehicle(Tank())->damage = kDamageImmobilised;
    OnTeamAction(&Tank(), nullptr, 20, 20);
    ASSERT_EQ(GetPointerMode(), kPointerOrderTarget);
    EXPECT_EQ(HeldOrderNode()->kind, kOrderFire);
    EXPECT_EQ(GetPointerState().autoSwitch, 0);
    Choose(0, 0, 0);
    // An enemy team, or one without a command record, gets nothing.
    OnTeamAction(&Enemy(), nullptr, 20, 20);
    Squad().commandTeam = nullptr;
    OnTeamAction(&Squad(), nullptr, 20, 20);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    Squad().commandTeam = commands[0].get();
    // A right press opens the order menu; its choice starts the row's order.
    SetTeamPressLeft(false);
    OnTeamAction(&Squad(), nullptr, 20, 20);
    EXPECT_EQ(GetPointerMode(), kPointerOrderMenu);
}

TEST_F(OrderEntryTest, TheTeamClickSelectsThenHoldsProbesOrActs) {
    struct Case {
        const char* name;
        bool battle;
        uint16_t modifiers;
        int mode;
        int targetKind;
    };
    const Case cases[] = {
        {"left in battle: a pending press", true, 0, kPointerPendingPress, 0},
        {"Alt+left in battle: a pending press", true, kModAlt, kPointerPendingPress, 0},
        {"Alt+left during deployment: the line-of-sight probe", false, kModAlt, kPointerOrderTarget,
         kTargetDirectFire},
        {"right: the order menu", true, kModRightButton, kPointerOrderMenu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->units.battle.battlePhase = c.battle;
        DeselectTeam();
        OnTeamClick(&Squad(), nullptr, 30, 40, c.modifiers);
        EXPECT_EQ(scripted::SelectedTeam(), (scripted::TeamRef{0, 0}));
        EXPECT_EQ(GetPointerMode(), c.mode);
        EXPECT_EQ(WasTeamPressLeft(), (c.modifiers & kModRightButton) == 0);
        if (c.mode == kPointerOrderTarget) {
            EXPECT_EQ(GetPointerState().targetKind, c.targetKind);
            EXPECT_EQ(GetTargetedOrder(), nullptr);
        }
        if (c.mode == kPointerPendingPress) EXPECT_EQ(GetPointerState().pending.team, &Squad());
        EXPECT_EQ(HeldOrderNode(), nullptr);
        ReleasePointerCapture();
        GetPointerState() = PointerState{};
    }
}

TEST_F(OrderEntryTest, TheOrderMenuChoiceStartsTheChosenRowForTheActedTeam) {
    PointerState& st = GetPointerState();
    st.team = &Squad();
    st.lastMenuRow = kOrderSneak;
    OnOrderMenuChoice(1);
    ASSERT_EQ(GetPointerMode(), kPointerOrderTarget);
    EXPECT_EQ(HeldOrderNode()->kind, kOrderSneak);
    Choose(0, 0, 0);
    OnOrderMenuChoice(0);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
}

struct FlagProbe : UnitViewHooks {
    std::vector<int> seen;
    void RefreshTeamSoldierSprites(const BattleTeam&) override { seen.push_back(IsTeamMoveUpdateInProgress()); }
};

TEST_F(OrderEntryTest, ReplacingATeamDropsItsSubmittedNodeOnlyOnSuccess) {
    FlagProbe probe;
    UnitHookSet hooks;
    hooks.view = &probe;
    InstallUnitHooks(hooks);
    struct Case {
        int tile;
        int result;
        size_t submittedAfter;
        std::vector<int> seen;
    };
    const Case cases[] = {{-5, -1, 1, {}}, {kSquadTile + 2, 1, 0, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        probe.seen.clear();
        std::unique_ptr<OrderNode> node = NewOrderNode();
        node->kind = 0;
        AttachOrderNodeTeam(node.get(), &Squad());
        AppendOrderNode(SubmittedOrderList(), std::move(node));
        EXPECT_EQ(UpdateTeamAfterMove(&Squad(), c.tile, 5), c.result);
        EXPECT_EQ(SubmittedOrderList()->count, static_cast<int>(c.submittedAfter));
        EXPECT_EQ(probe.seen, c.seen);
        EXPECT_FALSE(IsTeamMoveUpdateInProgress());
        EmptyOrderNodeList(SubmittedOrderList());
    }
}

TEST(OrderMenuRows, IconsAndLabelColours) {
    const int icons[kOrderRows] = {83, 84, 85, 86, 90, -1, -1, -1};
    for (int row = 0; row < kOrderRows; ++row) EXPECT_EQ(OrderMenuRowIcon(row), icons[row]) << row;
    struct Case {
        uint32_t flags;
        uint32_t colour;
    };
    const Case cases[] = {
        {0x00, 0xFFBFD5BDu}, {0x10, 0xFFFFEF99u}, {0x04, 0x60000000u}, {0x14, 0x60000000u}, {0x02, 0xFFBFD5BDu}};
    for (const Case& c : cases) EXPECT_EQ(OrderMenuRowColour(c.flags), c.colour) << c.flags;
}

TEST(RoutePlannerReaders, AnswerOnlyUsedNodesInsideThePool) {
    RoutePool& pool = BattleRoutePool();
    pool.Clear();
    MapPosition at;
    const int a = pool.AddNode(at, 1);
    const int b = pool.AddNode(at, 2);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    pool.Node(b)->next = static_cast<int16_t>(a);
    pool.FreeNode(a);
    struct Case {
        int index;
        int parent;
        bool position;
    };
    const Case cases[] = {{-1, -1, false}, {pool.NodeCount(), -1, false}, {a, -1, false}, {b, a, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        MapPosition out;
        EXPECT_EQ(RoutePlanner::ParentOf(c.index), c.parent);
        EXPECT_EQ(RoutePlanner::NodePosition(c.index, &out), c.position);
    }
    pool.Clear();
}

}  // namespace

#include "../../support/ScriptedBattle.h"
#include "battle/units/Boarding.h"
#include "battle/view/Picking.h"
#include "battle/view/VehicleSprites.h"

namespace {

// The demo single battle of the driver: side 0's team 1 is infantry, team 6
// the half-track.
class OrderEntryDemoTest : public ScriptedDemoBattle {
protected:
    static BattleTeam* Own(int index) { return scripted::TeamOf({0, index}); }
};

// A Move whose target is chosen on a carrier the team can ride becomes a
// ride on it (kind 7, command 3, the carrier as target team) whose target is
// the chosen point, not the carrier's own.
TEST_F(OrderEntryDemoTest, AMoveChosenOnACarrierRidesItWithTheChosenPoint) {
    // The roster folded away (the Expanded setting off): the half-track
    // stands by the view's left edge, which the roster would cover.
    const int expanded = GetSetting(kSetExpanded);
    SetSetting(kSetExpanded, 0);
    struct Restore {
        int value;
        ~Restore() { SetSetting(kSetExpanded, value); }
    } restore{expanded};
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    BattleTeam* riders = Own(1);
    BattleTeam* carrier = Own(6);
    ASSERT_TRUE(CanTeamRideWith(*riders, *carrier));
    CentreViewOnTeam(carrier);
    input->RunFor(20);
    const SpriteObject* hull = GetVehicleSprite(TeamVehicleIndex(*carrier), 0);
    ASSERT_NE(hull, nullptr);
    int tx = 0, ty = 0;
    TileElementToPoint(carrier->tile, carrier->element, &tx, &ty);
    // The half-track stands at its tile element's point (856, 856); the
    // target is chosen 3 pixels right of and 2 below it, on its hull.
    ASSERT_EQ((std::vector<int>{hull->x, hull->y, tx, ty}), (std::vector<int>{856, 856, 856, 856}));
    const int mx = 859, my = 858;
    ViewPoint s;
    MapToScreen(mx, my, &s);
    ASSERT_TRUE(input->Play("at 0 move " + std::to_string(s.x) + " " + std::to_string(s.y)));
    input->RunFor(30);
    ASSERT_EQ(GetPointedTeam(), carrier);
    submits->nodes.clear();
    StartMoveOrder(riders, 0, 0);
    ASSERT_EQ(GetPointerMode(), kPointerOrderTarget);
    ASSERT_TRUE(input->Play("at 0 down L\nat 30 up L"));
    input->RunFor(20);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    ASSERT_EQ(submits->nodes.size(), 1u);
    OrderRecord expected;
    expected.kind = 7;
    expected.command = 3;
    expected.modeA = 3;
    expected.modeB = 1;
    expected.marker = 83;
    expected.side = 0;
    expected.team = 1;
    expected.targetSide = 0;
    expected.targetTeam = 6;
    expected.targetX = mx;
    expected.targetY = my;
    EXPECT_EQ(scripted::Describe(submits->nodes[0]), scripted::Describe(expected));
}

}  // namespace
