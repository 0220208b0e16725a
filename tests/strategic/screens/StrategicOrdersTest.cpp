// The strategic screen's orders without drawing: moves dropped on maps, the
// support orders and their markers within the allowances, the BG and map
// menus, withdraw and merge questions, slot swaps, and the markers the icon
// list rebuilds from the model's lists.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../StrategicFixture.h"
#include "state/StratMapSections.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicMapView.h"
#include "strategic/screens/StrategicOrders.h"

namespace {

// Three maps in a row 0 - 1 - 2 (owners 0, 0, 1; homes 0, 255, 1); side 0
// (the local side) has two BGs on map 0, side 1 one on map 2. Map 0 is a
// naval map of side 0.
class OrdersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedLayout_ = gStratMapLayout;
        gStratMapLayout.navalMaps[0] = {"0"};
        gStratMapLayout.navalMaps[1].clear();
        f.Node(0, 0, 0).Node(1, 0).Node(2, 1, 1);
        f.Connect(0, 1).Connect(1, 2);
        a = f.BG(0, 1);
        b = f.BG(0, 1);
        enemy = f.BG(1, 1);
        ASSERT_TRUE(f.Build());
        f.Place(a, 0);
        f.Place(b, 0);
        f.Place(enemy, 2);
        SideOrders& o = f.map->Orders(0);
        o.airResupplyAllowance = 1;
        o.airSupportAllowance = 1;
        o.mortarAllowance = 2;
        o.navalAllowance = 2;

        StratMapLayout lines;
        lines.centreCoords = {"200,300", "600,300", "1000,300"};
        lines.tileCoords = {"100,200,200,200", "500,200,200,200", "900,200,200,200"};
        lines.arrowCoords = {"300,280,200,40", "700,280,200,40"};
        lines.holderCoords = {"390,260,24,24", "790,260,24,24"};
        lines.tintColours = {"0x80404040", "0x600000FF", "0x60FF0000", "0x60FFFF00"};
        lines.offsetCoords = {"8,-40,32,32", "44,-40,16,16", "44,-22,16,16", "44,-4,16,16", "8,-6,20,10",
                              "-12,30,24,24", "-16,-84,32,32", "-48,30,24,24", "-40,-40,32,32", "-60,-40,16,16",
                              "-60,-22,16,16", "-60,-4,16,16", "-40,-6,20,10", "40,62,24,24", "-64,62,24,24",
                              "12,62,24,24", "-36,62,24,24", "68,62,24,24", "-92,62,24,24"};
        BuildStrategicLayout(lines, gMaps, gCampaignRules, nullptr, &layout);
        view.BuildWithPictureSize(layout, f.map.get(), StrategicViewTurn{0, true, 0}, 0, 0, 1400, 840);
        orders = std::make_unique<StrategicOrders>(f.map.get(), &view, 0);
        orders->showError = [this](int id) { errors.push_back(id); };
        orders->confirm = [this](int id) {
            questions.push_back(id);
            return answer;
        };
    }
    void TearDown() override { gStratMapLayout = savedLayout_; }
    void Rebuild(int state = 0) { view.RebuildIcons(f.map.get(), StrategicViewTurn{state, true, 0}); }
    int Count(int image) const {
        int n = 0;
        for (const MapViewItem& i : view.icons) n += i.shown && i.imageSet == image;
        return n;
    }
    int MoveTarget(int bg) {
        StrategicNode* n = f.map->FindNodeOfBG(bg);
        return n->moveTarget[n->SideOfBG(bg) * 2 + n->SlotOfBG(bg)];
    }

    StratMapLayout savedLayout_;
    StrategicFixture f;
    int a = -1, b = -1, enemy = -1;
    StrategicScreenLayout layout;
    StrategicMapView view;
    std::unique_ptr<StrategicOrders> orders;
    std::vector<int> errors, questions;
    bool answer = true;
};

TEST(StrategicOrderErrors, ErrorStringsOnlyForCodesThatHaveOne) {
    const int cases[][2] = {{-1, 0}, {0, 32356}, {7, 32363}, {8, 0}, {9, 0}, {10, 32366}, {22, 32378}, {23, 0}};
    for (const auto& c : cases) EXPECT_EQ(OrderErrorString(c[0]), c[1]) << c[0];
}

TEST_F(OrdersFixture, MovesDroppedOnMapsReplaceEachOtherAndStayWhenDroppedHome) {
    ASSERT_TRUE(orders->DropBGMove(a, 1));
    EXPECT_EQ(MoveTarget(a), 1);
    EXPECT_EQ(f.map->TurnState(a), 1);
    // The slot-0 arrow of connection 0 shows the move.
    EXPECT_TRUE(view.arrows[0].shown);
    EXPECT_NE(view.arrows[0].frame, 0);

    // Dropped on its own map: nothing ordered, the earlier move stays.
    EXPECT_FALSE(orders->DropBGMove(a, 0));
    EXPECT_EQ(MoveTarget(a), 1);
    EXPECT_TRUE(errors.empty());

    // A drop on a map it cannot reach: the first move goes before the refusal.
    EXPECT_FALSE(orders->DropBGMove(a, 2));
    EXPECT_EQ(MoveTarget(a), 255);
    EXPECT_EQ(f.map->TurnState(a), -1);
    EXPECT_FALSE(view.arrows[0].shown);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], OrderErrorString(f.map->LastError()));
    EXPECT_EQ(orders->MoveTargets(a), std::vector<int>{1});
}

TEST_F(OrdersFixture, AMoveOffTheNavalMapTakesTheNavalSupportBack) {
    ASSERT_TRUE(orders->AddBGSupportIcon(a, kOrderNaval, false));
    EXPECT_EQ(f.map->Orders(0).navalAllowance, 1);
    EXPECT_EQ(Count(235), 1);
    ASSERT_TRUE(orders->DropBGMove(a, 1));
    EXPECT_FALSE(f.map->HasNavalSupport(a));
    EXPECT_EQ(f.map->Orders(0).navalAllowance, 2) << "the use is given back";
    EXPECT_EQ(Count(235), 0);
}

// The order is the map's, not its marker's: one the map took without the
// screen (no marker laid yet) goes with the move off the naval map all the same.
TEST_F(OrdersFixture, AMoveOffTheNavalMapTakesBackAnOrderWithoutMarker) {
    ASSERT_TRUE(f.map->AssignNavalSupport(b, 0));
    ASSERT_EQ(orders->FindBGMarker(b, 235), -1);
    ASSERT_TRUE(orders->DropBGMove(b, 1));
    EXPECT_FALSE(f.map->HasNavalSupport(b));
    EXPECT_EQ(f.map->Orders(0).navalAllowance, 2);
}

// A BG on map 1 (not a naval map) ordered toward the naval map 0 takes a
// naval/artillery order, which is weighed against its move target. Dropped
// again, the order stays with its marker and its use spent while the new
// target is a naval map of its side: map 0 again by the other menu row's drag
// or by a drag of its own, or map 2 when that is a naval map too; toward map 2
// when only map 0 is naval, it goes and its use comes back.
struct SecondDrop {
    const char* what;
    std::vector<std::string> naval;
    int row;  // the BG menu's row chosen before the drop (-1 a drag of the icon)
    int target;
    bool kept;
    int navalLeft;
};
void PrintTo(const SecondDrop& k, std::ostream* out) { *out << k.what; }
class SecondDropFixture : public OrdersFixture, public ::testing::WithParamInterface<SecondDrop> {};

TEST_P(SecondDropFixture, KeepsTheNavalOrderWhileHeadedForANavalMap) {
    const SecondDrop& k = GetParam();
    gStratMapLayout.navalMaps[0] = k.naval;
    const int c = f.BG(0, 1);
    ASSERT_EQ(f.Place(c, 1), 0);
    Rebuild();
    ASSERT_TRUE(orders->DropBGMove(c, 0));
    ASSERT_EQ(f.map->TurnState(c), 1);
    ASSERT_TRUE(orders->DropSupport(3, c));
    ASSERT_EQ(f.map->Orders(0).navalAllowance, 1);
    if (k.row >= 0) {
        MenuRowState rows[kBGMenuRows];
        orders->BGMenuRows(c, rows);
        ASSERT_TRUE(orders->ChooseBGMenuRow(c, k.row)) << "the row starts a drag";
    }
    ASSERT_TRUE(orders->DropBGMove(c, k.target));
    EXPECT_EQ(MoveTarget(c), k.target);
    EXPECT_EQ(f.map->TurnState(c), k.row == 0 ? 0 : 1);
    EXPECT_EQ(f.map->HasNavalSupport(c), k.kept);
    EXPECT_EQ(orders->FindBGMarker(c, 235) >= 0, k.kept) << "the marker";
    EXPECT_EQ(f.map->Orders(0).navalAllowance, k.navalLeft);
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(StrategicOrders, SecondDropFixture,
                         ::testing::Values(SecondDrop{"map 0 again by the other row", {"0"}, 0, 0, true, 1},
                                           SecondDrop{"map 0 again by a drag", {"0"}, -1, 0, true, 1},
                                           SecondDrop{"map 2, a naval map too", {"0", "2"}, -1, 2, true, 1},
                                           SecondDrop{"map 2, not a naval map", {"0"}, -1, 2, false, 2}));

TEST_F(OrdersFixture, AirStrikeAndAirSupportShareOneAllowance) {
    EXPECT_TRUE(orders->CanStartSupportDrag(1));
    EXPECT_EQ(orders->SupportDropTargets(4), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(orders->DropSupport(4, 2));
    EXPECT_EQ(Count(215), 1);
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 0);
    EXPECT_FALSE(orders->CanStartSupportDrag(1));
    EXPECT_FALSE(orders->CanStartSupportDrag(4));
    EXPECT_TRUE(orders->CanStartSupportDrag(2));
    // A BG support drop with nothing left is refused with error 12.
    EXPECT_FALSE(orders->DropSupport(1, a));
    EXPECT_EQ(errors, std::vector<int>{OrderErrorString(12)});

    // The marker cancels the strike and gives the use back.
    const int marker = orders->FindMapMarker(2, 215);
    ASSERT_GE(marker, 0);
    EXPECT_TRUE(orders->ClickMarker(marker));
    EXPECT_EQ(Count(215), 0);
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 1);
    EXPECT_TRUE(orders->CanStartSupportDrag(1));
}

TEST_F(OrdersFixture, SupportMarkersFollowTheModelsListsAfterARebuild) {
    ASSERT_TRUE(orders->DropSupport(1, a));   // air support on a
    ASSERT_TRUE(orders->DropSupport(2, a));   // mortar on a
    ASSERT_TRUE(orders->DropSupport(5, 2));   // bombardment of map 2
    ASSERT_TRUE(orders->DropSupport(0, 0));   // air re-supply of map 0
    const int before[] = {Count(233), Count(234), Count(217), Count(214)};
    EXPECT_EQ(before[0], 1);
    EXPECT_EQ(before[1], 1);
    EXPECT_EQ(before[2], 1);
    EXPECT_EQ(before[3], 1);
    Rebuild();
    EXPECT_EQ(Count(233), 1) << "air support";
    EXPECT_EQ(Count(234), 1) << "mortar";
    EXPECT_EQ(Count(217), 1) << "the bombardment is made again too";
    EXPECT_EQ(Count(214), 1) << "air re-supply";
    // Outside the order phase they are shown but cannot be clicked.
    Rebuild(2);
    const int m = orders->FindMapMarker(2, 217);
    ASSERT_GE(m, 0);
    EXPECT_FALSE(view.icons[static_cast<size_t>(m)].enabled);
    EXPECT_FALSE(orders->ClickMarker(m));
    EXPECT_TRUE(f.map->HasBombardment(0, 2));
}

// The BG in the second slot keeps its support markers through a rebuild,
// at its own slot, and they still cancel its orders.
TEST_F(OrdersFixture, SlotOneMarkersComeBackAfterARebuild) {
    const StrategicNode& node = f.NodeOf(0);
    const int second = node.bg[1];
    ASSERT_NE(second, -1);
    ASSERT_EQ(node.SlotOfBG(second), 1);
    ASSERT_TRUE(orders->DropSupport(1, second));  // air support
    ASSERT_TRUE(orders->DropSupport(3, second));  // naval/artillery (map 0 is naval)
    Rebuild();
    struct Case {
        int image, entry;
    };
    for (const Case& c : {Case{233, kOffsetAirSupportSide0}, Case{235, kOffsetNavalSide0}}) {
        const int marker = orders->FindBGMarker(second, c.image);
        ASSERT_GE(marker, 0) << c.image << " lost in the rebuild";
        const Rect at = view.icons[static_cast<size_t>(marker)].rect;
        const Rect want = view.IconRect(c.entry, 0, 1);
        EXPECT_EQ(at.left, want.left) << c.image;
        EXPECT_EQ(at.top, want.top) << c.image;
        EXPECT_TRUE(view.icons[static_cast<size_t>(marker)].enabled) << c.image;
    }
    EXPECT_EQ(Count(233), 1);
    EXPECT_EQ(Count(235), 1);
    // The rebuilt marker cancels the order and gives the use back.
    ASSERT_TRUE(orders->ClickMarker(orders->FindBGMarker(second, 233)));
    EXPECT_FALSE(f.map->HasAirSupport(second));
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 1);
}

// The move arrows: the second BG of a map keeps its arrow (the second copy)
// through a rebuild; two own BGs moving toward each other share an arrow,
// and cancelling one move leaves the other's arrow shown.
TEST_F(OrdersFixture, MoveArrowsOfBothSlotsAndSharedArrows) {
    const StrategicNode& node = f.NodeOf(0);
    const int second = node.bg[1];
    ASSERT_EQ(node.SlotOfBG(second), 1);
    ASSERT_TRUE(orders->DropBGMove(second, 1));
    const int at = node.EntryPointPosition(0, 1);
    ASSERT_EQ(at, 2) << "copy 1 of connection 0";
    const int frame = view.arrows[2].frame;
    EXPECT_NE(frame, 0);
    Rebuild();
    EXPECT_TRUE(view.arrows[2].shown) << "the slot-1 move keeps its arrow";
    EXPECT_EQ(view.arrows[2].frame, frame);
    EXPECT_EQ(MoveTarget(second), 1);

    // An own BG on map 1 ordered toward map 0, and the first BG toward map 1.
    const int c = f.BG(0, 1);
    ASSERT_EQ(f.Place(c, 1), 0);
    const int first = node.bg[0];
    ASSERT_TRUE(orders->DropBGMove(c, 0));
    ASSERT_TRUE(orders->DropBGMove(first, 1));
    ASSERT_TRUE(view.arrows[0].shown);
    const int both = view.arrows[0].frame;
    // Cancel the first BG's move: the arrow stays for c's move, as a rebuild makes it.
    orders->CancelBGMove(&f.NodeOf(0), 0);
    EXPECT_EQ(MoveTarget(first), 255);
    EXPECT_TRUE(view.arrows[0].shown) << "c still moves on this arrow";
    const MapViewItem afterCancel = view.arrows[0];
    EXPECT_NE(afterCancel.frame, both);
    Rebuild();
    EXPECT_EQ(view.arrows[0].frame, afterCancel.frame);
    EXPECT_TRUE(view.arrows[0].shown);
}

// The arrow preview of a BG drag over map 0, map 2 and off every target: the
// hovered map's arrow shows the move the drop would give, the one before gets
// its frame back; off every target the BG's move target counts as hovered. A
// refused drop leaves the arrow toward the refused map to a move back along it.
TEST_F(OrdersFixture, DragPreviewsTheHoveredArrow) {
    const int c = f.BG(0, 1);
    ASSERT_EQ(f.Place(c, 1), 0);
    const int first = f.NodeOf(0).bg[0];
    ASSERT_TRUE(orders->DropBGMove(first, 1));  // arrow 0 (maps 0 - 1): side 0, 0 below 1
    const auto arrow = [&](int i) { return std::make_pair(view.arrows[static_cast<size_t>(i)].frame,
                                                          view.arrows[static_cast<size_t>(i)].shown); };
    using A = std::pair<int, bool>;
    EXPECT_EQ(arrow(0), A(1, true));
    EXPECT_EQ(arrow(1), A(0, false));

    struct Step {
        int target;
        A arrow0, arrow1;
        int previewed;
    };
    const Step steps[] = {
        {0, {3, true}, {0, false}, 0},    // toward map 0: the first BG comes the other way
        {2, {1, true}, {1, true}, 2},     // toward map 2 (1 below 2); arrow 0 back to 1
        {-1, {1, true}, {0, false}, -1},  // off every target, no move: arrow 1 back
    };
    for (const Step& s : steps) {
        orders->PreviewMove(c, s.target);
        EXPECT_EQ(arrow(0), s.arrow0) << s.target;
        EXPECT_EQ(arrow(1), s.arrow1) << s.target;
        EXPECT_EQ(orders->PreviewTarget(), s.previewed);
    }

    ASSERT_TRUE(orders->DropBGMove(c, 2));
    EXPECT_EQ(arrow(1), A(1, true));
    orders->PreviewMove(c, -1);  // the move target counts as hovered
    EXPECT_EQ(orders->PreviewTarget(), 2);
    EXPECT_EQ(arrow(1), A(1, true));
    orders->PreviewMove(c, 0);
    EXPECT_EQ(arrow(0), A(3, true));
    EXPECT_EQ(arrow(1), A(1, true));
    orders->EndMovePreview();
    EXPECT_EQ(arrow(0), A(1, true));
    EXPECT_EQ(orders->PreviewTarget(), -1);

    // A refused drop on map 0: c's move to map 2 goes (its arrow hidden), the
    // arrow toward map 0 keeps the first BG's move; as a rebuild makes them.
    orders->PreviewMove(c, 0);
    f.NodeOf(1).slotFlags[0] |= kSlotMoveBarred;
    EXPECT_FALSE(orders->DropBGMove(c, 0));
    EXPECT_EQ(errors.back(), 32356 + 14);
    EXPECT_EQ(MoveTarget(c), 255);
    EXPECT_EQ(arrow(0), A(1, true));
    EXPECT_EQ(arrow(1), A(0, false));
    Rebuild();
    EXPECT_EQ(arrow(0), A(1, true));
    EXPECT_EQ(arrow(1), A(0, false));
}

// The state badges of the movable BG icons follow the BGs' turn states.
TEST_F(OrdersFixture, StateBadgesFollowTheTurnStates) {
    const auto badgeOf = [&](int bg) {
        for (const MapViewItem& i : view.icons)
            if (i.movable && i.value == bg) return i.badge;
        return -2;
    };
    Rebuild();
    EXPECT_EQ(badgeOf(a), -1) << "no order, no badge";
    struct Case {
        int state, badge;
    };
    for (const Case& c : {Case{0, 921}, Case{1, 922}, Case{3, 923}, Case{4, 925}, Case{5, 924}, Case{-1, -1}}) {
        f.map->SetTurnState(a, c.state);
        view.UpdateBGStateBadges(f.map.get());
        EXPECT_EQ(badgeOf(a), c.badge) << c.state;
    }
    orders->ToggleHold(b);
    Rebuild();
    EXPECT_EQ(badgeOf(b), 923) << "a hold shows after a rebuild";
}

TEST_F(OrdersFixture, AMarkedMapMenuRowCancelsThenOrdersAgain) {
    MenuRowState rows[kMapMenuRows];
    orders->MapMenuRows(2, rows);
    EXPECT_EQ(rows[0], (MenuRowState{false, true}));
    orders->ChooseMapMenuRow(2, 0);
    EXPECT_TRUE(f.map->HasAirStrike(0, 2));
    orders->MapMenuRows(2, rows);
    EXPECT_EQ(rows[0], (MenuRowState{true, true})) << "marked: listed";
    orders->ChooseMapMenuRow(2, 0);
    EXPECT_FALSE(f.map->HasAirStrike(0, 2));
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 1);
    EXPECT_EQ(Count(215), 0);
    orders->MapMenuRows(2, rows);
    orders->ChooseMapMenuRow(2, 0);
    EXPECT_TRUE(f.map->HasAirStrike(0, 2));
    EXPECT_EQ(Count(215), 1);
    // Nothing left: the air support row of the BG menu and map 1's air strike row are disabled.
    MenuRowState bgRows[kBGMenuRows];
    orders->BGMenuRows(a, bgRows);
    EXPECT_EQ(bgRows[6], (MenuRowState{false, false}));
    EXPECT_EQ(bgRows[2], (MenuRowState{false, true})) << "both slots filled: swap";
    orders->MapMenuRows(1, rows);
    EXPECT_EQ(rows[0], (MenuRowState{false, false}));
}

TEST_F(OrdersFixture, WithdrawAsksEachTimeButNotToCancel) {
    gCampaignRules.withdrawalLosses = 1;
    answer = false;
    orders->Withdraw(a);
    EXPECT_EQ(questions, std::vector<int>{2129});
    EXPECT_EQ(f.map->TurnState(a), -1);
    gCampaignRules.withdrawalLosses = 0;
    answer = true;
    ASSERT_TRUE(orders->DropSupport(2, a));
    orders->Withdraw(a);
    EXPECT_EQ(questions, (std::vector<int>{2129, 2130}));
    EXPECT_EQ(f.map->TurnState(a), 5);
    EXPECT_FALSE(f.map->HasMortarSupport(a));
    EXPECT_EQ(Count(234), 0);
    orders->Withdraw(a);
    EXPECT_EQ(questions.size(), 2u) << "cancelling asks nothing";
    EXPECT_EQ(f.map->TurnState(a), -1);
}

TEST_F(OrdersFixture, MergeAndHoldToggle) {
    orders->ToggleMerge(a);
    EXPECT_EQ(questions, std::vector<int>{2131});
    EXPECT_EQ(f.map->TurnState(a), 4);
    EXPECT_EQ(f.map->TurnState(b), 4);
    orders->ToggleMerge(b);
    EXPECT_EQ(f.map->TurnState(a), -1);
    EXPECT_EQ(f.map->TurnState(b), -1);
    ASSERT_TRUE(orders->DropBGMove(b, 1));
    orders->ToggleHold(b);
    EXPECT_EQ(f.map->TurnState(b), 3);
    EXPECT_EQ(MoveTarget(b), 255) << "a hold cancels the move";
    orders->ToggleHold(b);
    EXPECT_EQ(f.map->TurnState(b), -1);
}

TEST_F(OrdersFixture, ASwapKeepsTheOrdersAndMovesTheMarkers) {
    ASSERT_TRUE(orders->DropSupport(1, a));
    StrategicNode& node = f.NodeOf(0);
    const int slotBefore = node.SlotOfBG(a);
    const int marker = orders->FindBGMarker(a, 233);
    ASSERT_GE(marker, 0);
    const Rect before = view.icons[static_cast<size_t>(marker)].rect;
    orders->SwapSlot(a);
    EXPECT_NE(node.SlotOfBG(a), slotBefore);
    EXPECT_TRUE(f.map->HasAirSupport(a));
    EXPECT_EQ(Count(233), 1);
    const int after = orders->FindBGMarker(a, 233);
    ASSERT_GE(after, 0);
    const Rect moved = view.icons[static_cast<size_t>(after)].rect;
    const Rect want = view.IconRect(kOffsetAirSupportSide0, 0, node.SlotOfBG(a));
    EXPECT_FALSE(moved.left == before.left && moved.top == before.top) << "the marker moved with its BG";
    EXPECT_EQ(moved.left, want.left);
    EXPECT_EQ(moved.top, want.top);
}

TEST_F(OrdersFixture, IconsOfEachTurnState) {
    // State 0: own BGs movable, the enemy's unseen, owner icons and flags.
    Rebuild(0);
    int movable = 0;
    for (const MapViewItem& i : view.icons) movable += i.movable;
    EXPECT_EQ(movable, 2);
    for (const MapViewItem& i : view.icons) EXPECT_NE(i.value, enemy) << "the enemy's BG is not known";
    // State 1: nothing movable; a BG with a per-BG result shows its marker.
    f.map->SetTurnValue(a, 2);
    Rebuild(1);
    movable = 0;
    for (const MapViewItem& i : view.icons) movable += i.movable;
    EXPECT_EQ(movable, 0);
    const int result = orders->FindBGMarker(f.NodeOf(0).bg[0], 246);
    if (f.NodeOf(0).bg[0] == a) {
        ASSERT_GE(result, 0);
        EXPECT_EQ(view.icons[static_cast<size_t>(result)].frame, 2);
    }
    // Another turn shown without arrivals: no BG icons.
    int32_t none[128];
    std::fill(std::begin(none), std::end(none), -1);
    StrategicViewTurn other{0, false, 0};
    other.arrivals = none;
    view.RebuildIcons(f.map.get(), other);
    for (const MapViewItem& i : view.icons) EXPECT_FALSE(i.imageSet >= 833 && i.imageSet <= 898) << i.imageSet;
    // The seen enemy: with the option to see the enemy its icon is there, still.
    f.gs->campaign.params.options.seeEnemy[0] = 1;
    Rebuild(0);
    bool seen = false;
    for (const MapViewItem& i : view.icons)
        if (i.value == enemy && i.imageSet >= 833 && i.imageSet <= 896) {
            seen = true;
            EXPECT_FALSE(i.movable);
        }
    EXPECT_TRUE(seen);
}

}  // namespace
