// The player's BG orders as the strategic screen's menu and drags give them:
// the steps around the map's own operation (a pending move cancelled, the
// support orders a withdrawal or a move off a naval map leaves no room for).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StrategicFixture.h"
#include "state/StratMapSections.h"
#include "strategic/BGMenuOrders.h"
#include "strategic/StrategicNode.h"

namespace {

// Side 0's BGs a (and c when asked) on map 0, side 1's b on map 1; map 0 is
// a naval map of side 0 (with map 1 by default); two uses of every support
// allowance.
struct MenuFixture : StrategicFixture {
    int a = -1, b = -1, c = -1;
    std::vector<std::string> savedNaval;
    explicit MenuFixture(bool second = false, std::vector<std::string> naval = {"0", "1"}) {
        savedNaval = gStratMapLayout.navalMaps[0];
        gStratMapLayout.navalMaps[0] = naval;
        Node(0, 0, 0).Node(1, 1, 1).Node(2, 0, 0).Connect(0, 1).Connect(0, 2);
        a = BG(0, 0);
        b = BG(1, 0);
        if (second) c = BG(0, 0);
        EXPECT_TRUE(Build());
        Place(a, 0);
        if (second) Place(c, 0);
        Place(b, 1);
        for (int s = 0; s < 2; ++s) {
            SideOrders& o = map->Orders(s);
            o.airSupportAllowance = o.mortarAllowance = o.navalAllowance = 2;
        }
    }
    ~MenuFixture() { gStratMapLayout.navalMaps[0] = savedNaval; }
    int Target(int bg) {
        StrategicNode* n = map->FindNodeOfBG(bg);
        return n->moveTarget[n->SlotOfBG(bg)];
    }
};

// Each order against a BG that has a move to map 1 and air, mortar and
// naval/artillery support (maps 0 and 1 naval maps of its side, map 2 not): what stays of the move and the support, the turn
// state and the allowances left.
TEST(BGMenuOrders, WhatEachOrderLeaves) {
    struct Case {
        const char* what;
        int order;  // 0 hold, 1 withdraw, 2 move to map 2, 3 move to map 1 again (alternative form),
                    // 4 a drop on its own map
        int state, target;
        bool air, mortar, naval;
        int airLeft, mortarLeft, navalLeft;
    } cases[] = {
        {"hold", 0, 3, 255, true, true, true, 1, 1, 1},
        {"withdraw", 1, 5, 255, false, false, false, 2, 2, 2},
        {"move to map 2 (no naval map)", 2, 1, 2, true, true, false, 1, 1, 2},
        {"move again, alternative form", 3, 0, 1, true, true, true, 1, 1, 1},
        {"drop on its own map: the earlier move stays", 4, 1, 1, true, true, true, 1, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MenuFixture f;
        ASSERT_TRUE(GiveBGSupport(*f.map, f.a, kOrderAirSupport));
        ASSERT_TRUE(GiveBGSupport(*f.map, f.a, kOrderMortar));
        ASSERT_TRUE(GiveBGSupport(*f.map, f.a, kOrderNaval));
        ASSERT_EQ(DropBGMove(*f.map, f.a, 1), BGMoveDrop::Ordered);
        ASSERT_EQ(f.Target(f.a), 1);
        ASSERT_TRUE(f.map->HasNavalSupport(f.a));  // map 1 is a naval map of side 0 too
        switch (k.order) {
            case 0: ToggleHoldBG(*f.map, f.a); break;
            case 1: ToggleWithdrawBG(*f.map, f.a); break;
            case 2:
                EXPECT_EQ(DropBGMove(*f.map, f.a, 2), BGMoveDrop::Ordered);
                EXPECT_EQ(f.map->LastError(), -1) << "the naval order's drop leaves no error";
                break;
            case 3: EXPECT_EQ(DropBGMove(*f.map, f.a, 1, true), BGMoveDrop::Ordered); break;
            case 4: EXPECT_EQ(DropBGMove(*f.map, f.a, 0), BGMoveDrop::OwnMap); break;
        }
        EXPECT_EQ(f.map->TurnState(f.a), k.state);
        EXPECT_EQ(f.Target(f.a), k.target);
        EXPECT_EQ(f.map->HasAirSupport(f.a), k.air);
        EXPECT_EQ(f.map->HasMortarSupport(f.a), k.mortar);
        EXPECT_EQ(f.map->HasNavalSupport(f.a), k.naval);
        const SideOrders& o = f.map->Orders(0);
        EXPECT_EQ(o.airSupportAllowance, k.airLeft);
        EXPECT_EQ(o.mortarAllowance, k.mortarLeft);
        EXPECT_EQ(o.navalAllowance, k.navalLeft);
    }
}

// Merge needs both of the side's slots on the node: a lone BG is refused and
// keeps its move; with two, both lose their moves and get state 4.
TEST(BGMenuOrders, MergeTakesBothBGsOfTheSide) {
    MenuFixture lone;
    ASSERT_EQ(DropBGMove(*lone.map, lone.a, 1), BGMoveDrop::Ordered);
    EXPECT_FALSE(ToggleMergeBGs(*lone.map, lone.a));
    EXPECT_EQ(lone.map->TurnState(lone.a), 1);
    EXPECT_EQ(lone.Target(lone.a), 1);

    MenuFixture two(true);
    ASSERT_EQ(DropBGMove(*two.map, two.a, 1), BGMoveDrop::Ordered);
    EXPECT_TRUE(ToggleMergeBGs(*two.map, two.c));
    for (int bg : {two.a, two.c}) {
        EXPECT_EQ(two.map->TurnState(bg), 4);
        EXPECT_EQ(two.Target(bg), 255);
    }
}

// Naval/artillery support is given on the BG's own map: with only the
// enemy's map 1 a naval map of side 0, it is refused (error 11), where the
// map's operation named with map 1 would take it.
TEST(BGMenuOrders, NavalSupportOnTheBGsOwnMap) {
    MenuFixture f(false, {"1"});
    EXPECT_FALSE(GiveBGSupport(*f.map, f.a, kOrderNaval));
    EXPECT_EQ(f.map->LastError(), 11);
    EXPECT_EQ(f.map->Orders(0).navalAllowance, 2);
    EXPECT_FALSE(GiveBGSupport(*f.map, f.a, 5));  // no such kind
    EXPECT_TRUE(f.map->AssignNavalSupport(f.a, 1));
}

// Hold, merge and withdraw are toggles, as the menu rows are: chosen again
// they give the BG (and a merge's partner) no order; the support orders a
// withdrawal took stay gone with their uses given back.
TEST(BGMenuOrders, ChosenAgainTheOrderGoes) {
    struct Case {
        const char* what;
        void (*give)(StrategicMap&, int bg);
        int state;
    } cases[] = {
        {"hold", [](StrategicMap& m, int bg) { ToggleHoldBG(m, bg); }, 3},
        {"merge", [](StrategicMap& m, int bg) { EXPECT_TRUE(ToggleMergeBGs(m, bg)); }, 4},
        {"withdraw", [](StrategicMap& m, int bg) { ToggleWithdrawBG(m, bg); }, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MenuFixture f(true);
        ASSERT_TRUE(GiveBGSupport(*f.map, f.a, kOrderMortar));
        k.give(*f.map, f.a);
        EXPECT_EQ(f.map->TurnState(f.a), k.state);
        k.give(*f.map, f.a);
        EXPECT_EQ(f.map->TurnState(f.a), -1);
        EXPECT_EQ(f.map->TurnState(f.c), -1);
        EXPECT_EQ(f.map->HasMortarSupport(f.a), k.state != 5);
        EXPECT_EQ(f.map->Orders(0).mortarAllowance, k.state != 5 ? 1 : 2);
    }
}

// The alternative move form marks the target's incoming BGs: another BG
// already on its way there in state 0 goes to state 1; the plain form leaves it.
TEST(BGMenuOrders, AlternativeMoveMarksIncomingBGs) {
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "alternative" : "plain");
        MenuFixture f(true);
        ASSERT_EQ(DropBGMove(*f.map, f.c, 1, true), BGMoveDrop::Ordered);
        ASSERT_EQ(f.map->TurnState(f.c), 0);
        ASSERT_EQ(DropBGMove(*f.map, f.a, 1, alt), BGMoveDrop::Ordered);
        EXPECT_EQ(f.map->TurnState(f.a), alt ? 0 : 1);
        EXPECT_EQ(f.map->TurnState(f.c), alt ? 1 : 0);
    }
}

// The naval/artillery order is weighed against the map the BG is headed for,
// not the one it stands on: with its move to map 1 standing, it stays when
// map 1 is a naval map of its side and goes (its use given back) when only
// its own map 0 is.
TEST(BGMenuOrders, NavalOrderFollowsTheMoveTarget) {
    struct Case {
        std::vector<std::string> naval;
        bool kept;
        int left;
    } cases[] = {{{"1"}, true, 1}, {{"0"}, false, 2}};
    for (const Case& k : cases) {
        MenuFixture f;
        ASSERT_TRUE(GiveBGSupport(*f.map, f.a, kOrderNaval));
        ASSERT_EQ(DropBGMove(*f.map, f.a, 1), BGMoveDrop::Ordered);
        gStratMapLayout.navalMaps[0] = k.naval;
        DropNavalSupportOffNavalMap(*f.map, 0, f.a, f.map->FindNodeOfBG(f.a));
        EXPECT_EQ(f.map->HasNavalSupport(f.a), k.kept) << k.naval[0];
        EXPECT_EQ(f.map->Orders(0).navalAllowance, k.left) << k.naval[0];
    }
}

}  // namespace
