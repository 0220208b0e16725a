// The current selection, the numbered groups, the copies of an order to the
// selection and the band selection (pointer mode 16).
#include "battle/view/Selection.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Before the units' hooks, whose ViewHooks() would hide the view's type of that name.
#include "battle/view/ViewHooks.h"

#include "../../../tools/writers/DrawingFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "../BattleFixture.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "gfx/DrawRecorder.h"
#include "gfx/SpriteSet.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/PointerMode.h"
#include "SolidSoldierSet.h"

using namespace drawing_formats;

namespace {

// Teams per side; each team has one soldier (soldier t in member slot 0).
constexpr int kTeams = 22;
constexpr int kMapTiles = 40;  // 2560 x 2560 map pixels
uint32_t gFakeNow = 1000;

void MoveTo(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    PlatformTranslateEvent(e);
}
void LeftButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    PlatformTranslateEvent(e);
}

class SelectionGroupsTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        if (HasFatalFailure()) return;
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, kMapTiles, kMapTiles);
        previousUnits_ = SetCurrentBattleUnits(&units_);
        for (int side = 0; side < 2; ++side) {
            SideUnits& s = units_.sides[side];
            s.teams.assign(kTeams, BattleTeam{});
            s.soldiers.assign(kTeams, BattleSoldier{});
            s.teamsInUse = kTeams;
            for (int t = 0; t < kTeams; ++t) {
                BattleTeam& team = s.teams[static_cast<size_t>(t)];
                team.id = static_cast<int16_t>(t);
                team.side = static_cast<int8_t>(side);
                team.teamClass = 0;
                team.status = kTeamInPlay;
                team.data.teamType = 0;
                for (int16_t& m : team.data.members) m = -1;
                team.data.members[0] = static_cast<int16_t>(t);
                // Tile (t, 10): the point (64 t + 24, 664) with element 5.
                team.tile = static_cast<int16_t>(10 * kMapTiles + t);
                team.element = 5;
                BattleSoldier& soldier = s.soldiers[static_cast<size_t>(t)];
                soldier.id = static_cast<int16_t>(t);
                soldier.side = static_cast<int8_t>(side);
                soldier.team = static_cast<int16_t>(t);
                soldier.kind = 1;
                soldier.health = kHealthFit;
            }
        }
        units_.battle.localSide = 0;
        units_.battle.battlePhase = true;
        units_.battle.setupPhase = false;
        MapServiceHooks roles;
        roles.net.isNetworkJoiner = [] { return false; };
        InstallMapServiceHooks(roles);
        ResetViewState();
        SetViewMapSize(kMapTiles * 64, kMapTiles * 64);
        PlaceView(Rect{0, 0, 640, 480}, 0, 0);
        gFakeNow = 1000;
        SetPlatformClockOverride([] { return gFakeNow; });
        PlatformResetInputState();
        ResetInputStateForTests();
        SetWindowFocus(true);
        ResetPointerModeHandlers();
        ResetPointerHooks();
        GetPointerState() = PointerState{};
        InstallBandSelectMode();
        CreateOrderLists();
        GetSelectionGroups().Free();
        DeselectTeam();
    }
    void TearDown() override {
        GetSelectionGroups().Free();
        DeselectTeam();
        FreeOrderLists();
        ReleasePointerCapture();
        GetPointerState() = PointerState{};
        ResetPointerModeHandlers();
        ResetPointerHooks();
        SetPlatformClockOverride({});
        PlatformResetInputState();
        ResetInputStateForTests();
        if (spritesMade_) {
            FreeSoldierSprites();
            ReleaseScenePools();
            FreeScenePools();
            FreeSpriteBankSlot(&GetSpriteBank(), 0);
        }
        ResetMapServiceHooks();
        ResetViewState();
        SetCurrentBattleUnits(previousUnits_);
        SetCurrentBattleMap(previousMap_);
        DrawingTest::TearDown();
    }

    BattleTeam* Own(int t) { return &units_.sides[0].teams[static_cast<size_t>(t)]; }
    BattleTeam* Enemy(int t) { return &units_.sides[1].teams[static_cast<size_t>(t)]; }

    // The teams of a list by id, in order.
    static std::vector<int> Ids(const TeamGroup* group) {
        std::vector<int> ids;
        if (group == nullptr) return {-1};
        for (int i = 0; i < group->List().count; ++i) ids.push_back(group->List().teams[i]->id);
        return ids;
    }
    static std::vector<int> Ids(const SelectionList& list) {
        std::vector<int> ids;
        for (int i = 0; i < list.count; ++i) ids.push_back(list.teams[i]->id);
        return ids;
    }
    static SelectionList ListOf(std::initializer_list<BattleTeam*> teams) {
        SelectionList list;
        for (BattleTeam* t : teams) list.teams[list.count++] = t;
        return list;
    }
    static int SelectedId() {
        const BattleTeam* t = GetSelectedTeam();
        return t != nullptr ? t->id : -1;
    }

    // The soldiers' sprites (one solid 8 x 8 frame for every sequence), at
    // their members' points.
    void MakeSoldierSprites() {
        LoadOneAnimationRule();
        LoadSolidSoldierSet();
        InitScenePools();
        CreateSoldierSpritePool();
        CreateSoldierSprites();
        spritesMade_ = true;
    }
    void PutSoldier(int side, int t, int x, int y) {
        SpriteObject* sprite = GetSoldierSprite(t, side);
        ASSERT_NE(sprite, nullptr);
        sprite->x = x;
        sprite->y = y;
    }

    // The submitted list's nodes.
    static std::vector<const OrderNode*> Submitted() {
        std::vector<const OrderNode*> nodes;
        for (const OrderNode* n = SubmittedOrderList()->first; n != nullptr; n = n->next) nodes.push_back(n);
        return nodes;
    }

    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
    bool spritesMade_ = false;
};

}  // namespace

// --- clicks ------------------------------------------------------------------------------------

TEST_F(SelectionGroupsTest, ClicksWithAndWithoutShift) {
    SelectionGroups& g = GetSelectionGroups();
    Own(5)->status = 2;  // not usable
    // (team, Shift, select flag) -> result, selection, group 0, selected team
    const struct {
        int side, team;
        bool shift, select, result;
        std::vector<int> selection, group0;
        int selected;
    } cases[] = {
        {0, 1, false, false, true, {1}, {1}, -1},           // a plain click selects alone
        {0, 2, true, true, true, {1, 2}, {1}, 2},           // Shift adds; group 0 keeps the plain click's
        {0, 1, false, true, true, {1, 2}, {1}, 1},          // already selected: unchanged
        {0, 1, true, false, false, {2}, {1}, 1},            // Shift removes: false
        {0, 5, false, false, true, {-1}, {1}, 1},           // an own team that is not usable: the selection deleted
        {0, 5, true, true, false, {-1}, {1}, 1},            // ... and its Shift-click refused
        {1, 0, false, true, true, {-1}, {1}, 1},            // an enemy: the selection deleted, accepted
        {0, 3, true, false, true, {3}, {3}, 1},             // Shift without selection: a new one, and group 0
        {0, 3, true, false, false, {}, {3}, 1},             // Shift on the only team: an empty selection
    };
    for (const auto& c : cases) {
        BattleTeam* team = c.side == 0 ? Own(c.team) : Enemy(c.team);
        EXPECT_EQ(g.ClickTeam(team, c.shift ? kModShift : 0, c.select), c.result) << c.side << " " << c.team;
        EXPECT_EQ(Ids(g.Current()), c.selection) << c.side << " " << c.team;
        EXPECT_EQ(Ids(g.Group(0)), c.group0) << c.side << " " << c.team;
        EXPECT_EQ(SelectedId(), c.selected) << c.side << " " << c.team;
    }
    // The empty selection is deleted on the next frame.
    g.Refresh();
    EXPECT_EQ(g.Current(), nullptr);
    EXPECT_FALSE(g.ClickTeam(nullptr, 0, true));
}

// Only a Shift-click refuses an own team that is not usable; a plain click
// makes no selection of it but still makes it the selected team.
TEST_F(SelectionGroupsTest, AnOwnTeamThatIsNotUsable) {
    SelectionGroups& g = GetSelectionGroups();
    Own(5)->status = kTeamDetached;
    // (selection before, modifiers, select flag) -> result, selection, selected team
    const struct {
        std::vector<int> before;
        uint16_t modifiers;
        bool select, result;
        std::vector<int> selection;
        int selected;
    } cases[] = {
        {{1, 2}, 0, true, true, {-1}, 5},          // not in the selection: it is deleted, no new one
        {{1, 2}, 0, false, true, {-1}, 1},
        {{1, 5}, 0, true, true, {1, 5}, 5},        // already in it: unchanged
        {{1, 2}, kModShift, true, false, {1, 2}, 1},  // Shift: refused
        {{}, kModShift, true, false, {-1}, 1},
    };
    for (const auto& c : cases) {
        g.Free();
        if (!c.before.empty()) {
            SelectionList list;
            for (int id : c.before) list.teams[list.count++] = Own(id);
            g.SetSelection(list);
        }
        SelectTeam(Own(1));
        EXPECT_EQ(g.ClickTeam(Own(5), c.modifiers, c.select), c.result) << c.before.size() << " " << c.modifiers;
        EXPECT_EQ(Ids(g.Current()), c.selection) << c.before.size() << " " << c.modifiers;
        EXPECT_EQ(SelectedId(), c.selected) << c.before.size() << " " << c.modifiers;
    }
}

TEST_F(SelectionGroupsTest, AShiftClickAddsNoTwentySecondTeam) {
    SelectionGroups& g = GetSelectionGroups();
    for (int t = 0; t < 21; ++t) EXPECT_TRUE(g.ClickTeam(Own(t), kModShift, false)) << t;
    EXPECT_FALSE(g.ClickTeam(Own(21), kModShift, false));
    EXPECT_EQ(g.Current()->List().count, 21);
    EXPECT_FALSE(g.IsSelected(Own(21)));
}

// --- groups ------------------------------------------------------------------------------------

TEST_F(SelectionGroupsTest, StoringMovesTeamsBetweenTheGroupsOfOneToNine) {
    SelectionGroups& g = GetSelectionGroups();
    BattleTeam *a = Own(0), *b = Own(1), *c = Own(2);
    g.SetSelection(ListOf({a, c}));
    EXPECT_TRUE(g.OnKey('3', kModCtrl));
    g.SetSelection(ListOf({a, b}));
    EXPECT_TRUE(g.OnKey('5', kModCtrl));
    EXPECT_EQ(Ids(g.Group(3)), (std::vector<int>{2}));
    EXPECT_EQ(Ids(g.Group(5)), (std::vector<int>{0, 1}));
    EXPECT_EQ(g.FindGroupOf(a), 5);
    EXPECT_EQ(g.FindGroupOf(c), 3);
    // Group 0 is outside the rule: A stays in group 5 as well.
    g.SetSelection(ListOf({a}));
    EXPECT_TRUE(g.OnKey('0', kModCtrl));
    EXPECT_EQ(Ids(g.Group(0)), (std::vector<int>{0}));
    EXPECT_EQ(Ids(g.Group(5)), (std::vector<int>{0, 1}));
    EXPECT_EQ(g.FindGroupOf(a), 5);
    // A group emptied by the move goes: C to group 7 leaves group 3 empty.
    g.SetSelection(ListOf({c}));
    EXPECT_TRUE(g.OnKey('7', kModCtrl));
    EXPECT_EQ(g.Group(3), nullptr);
    EXPECT_FALSE(g.OnKey('3', 0));
    EXPECT_TRUE(g.IsSelectedOrGrouped(b));
    EXPECT_FALSE(g.IsSelectedOrGrouped(Own(9)));
}

TEST_F(SelectionGroupsTest, GroupKeys) {
    SelectionGroups& g = GetSelectionGroups();
    // Without a selection Ctrl+digit is not taken; an empty group's digit
    // neither, nor any other key.
    EXPECT_FALSE(g.OnKey('4', kModCtrl));
    EXPECT_FALSE(g.OnKey('4', 0));
    EXPECT_FALSE(g.OnKey('a', 0));
    EXPECT_FALSE(g.OnKey('a', kModCtrl));
    // Team 20 stands at (1304, 664): far from the view at the origin.
    g.SetSelection(ListOf({Own(2), Own(20)}));
    EXPECT_TRUE(g.OnKey('4', kModCtrl));
    g.ClearSelection();
    EXPECT_EQ(g.Current(), nullptr);
    const Rect home = GetViewState().viewMap;
    // The first press recalls and selects the last usable team ...
    EXPECT_TRUE(g.OnKey('4', 0));
    EXPECT_EQ(Ids(g.Current()), (std::vector<int>{2, 20}));
    EXPECT_EQ(SelectedId(), 20);
    EXPECT_EQ(GetViewState().viewMap.left, home.left);
    EXPECT_EQ(GetViewState().viewMap.top, home.top);
    // ... the second, with the same selected team, centres the view on it:
    // whole tiles around (1304, 664): left 64 x ((1304 - 320) / 64) = 960,
    // top 64 x ((664 - 240) / 64) = 384.
    EXPECT_TRUE(g.OnKey('4', 0));
    EXPECT_EQ(GetViewState().viewMap.left, 960);
    EXPECT_EQ(GetViewState().viewMap.top, 384);
    // A recall keeps a selected team that is in the group.
    SelectTeam(Own(2));
    EXPECT_TRUE(g.OnKey('4', 0));
    EXPECT_EQ(SelectedId(), 2);
}

TEST_F(SelectionGroupsTest, GroupZeroHoldsTheLastPlainOrBandSelection) {
    SelectionGroups& g = GetSelectionGroups();
    g.ClickTeam(Own(1), 0, true);
    g.ClickTeam(Own(2), kModShift, true);
    g.ClickTeam(Own(3), kModShift, true);
    EXPECT_EQ(Ids(g.Group(0)), (std::vector<int>{1}));
    g.ClickTeam(Own(4), 0, true);
    EXPECT_TRUE(g.OnKey('0', 0));
    EXPECT_EQ(Ids(g.Current()), (std::vector<int>{4}));
    // A band's selection overwrites it too.
    BeginBandSelect(0, 0);
    ASSERT_NE(CurrentBandSelection(), nullptr);
    const_cast<BandSelection*>(CurrentBandSelection())->UpdateAt(0, 0);
    EndBandSelect(true);  // empty: nothing changes
    EXPECT_EQ(Ids(g.Group(0)), (std::vector<int>{4}));
    g.SetSelection(ListOf({Own(6), Own(7)}));
    EXPECT_EQ(Ids(g.Group(0)), (std::vector<int>{6, 7}));
}

TEST_F(SelectionGroupsTest, DestroyedTeamsLeaveTheirGroupsOnTheNextFrame) {
    SelectionGroups& g = GetSelectionGroups();
    g.SetSelection(ListOf({Own(1), Own(2), Own(3)}));
    EXPECT_TRUE(g.OnKey('2', kModCtrl));
    g.SetSelection(ListOf({Own(4)}));
    EXPECT_TRUE(g.OnKey('6', kModCtrl));
    SelectTeam(Own(4));
    Own(2)->status = kTeamEliminated;
    Own(4)->status = kTeamEliminated;
    units_.sides[0].soldiers[3].kind = kKindGone;  // team 3 has left the map
    g.Refresh();
    EXPECT_EQ(Ids(g.Group(2)), (std::vector<int>{1}));
    EXPECT_EQ(g.Group(6), nullptr);
    EXPECT_EQ(g.Current(), nullptr);  // only team 4 was selected
    EXPECT_FALSE(g.OnKey('6', 0));
    // A surviving selection picks its last usable team when the selected one goes.
    EXPECT_TRUE(g.OnKey('2', 0));
    EXPECT_EQ(SelectedId(), 1);
    g.SetSelection(ListOf({Own(7), Own(8), Own(9)}));
    SelectTeam(Own(9));
    Own(9)->status = kTeamEliminated;
    g.Refresh();
    EXPECT_EQ(Ids(g.Current()), (std::vector<int>{7, 8}));
    EXPECT_EQ(SelectedId(), 8);
    // Storing a selection without a usable team deletes it and stores nothing.
    g.SetSelection(ListOf({Own(9)}));
    EXPECT_TRUE(g.OnKey('8', kModCtrl));
    EXPECT_EQ(g.Current(), nullptr);
    EXPECT_EQ(g.Group(8), nullptr);
}

TEST_F(SelectionGroupsTest, ListsDropEntriesThatAreNotTeamsOfTheBattle) {
    BattleTeam stray = *Own(1);
    // An address inside team 2's record, not at its start.
    BattleTeam* inside = reinterpret_cast<BattleTeam*>(reinterpret_cast<char*>(Own(2)) + alignof(BattleTeam));
    SelectionList list = ListOf({Own(1), &stray, nullptr, inside, Own(3)});
    EXPECT_TRUE(list.HasUsableTeam());
    list.Compact();
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.teams[2], nullptr);
    SelectionList none = ListOf({&stray});
    EXPECT_FALSE(none.HasUsableTeam());
    EXPECT_EQ(none.count, 0);  // compacted when none was found
}

// --- the order menu's rows and the copies -------------------------------------------------------

TEST_F(SelectionGroupsTest, MenuRowsOfASelectionWithoutVehicles) {
    TeamGroup group(ListOf({Own(1), Own(2)}));
    uint8_t rows[kOrderMenuRowCount];
    group.GetMenuRows(rows);
    // Move, Move fast, Sneak (no vehicle), no weapons: no Fire, no Smoke;
    // Defend and Hide; no vehicle carries riders: no Halt.
    EXPECT_EQ(std::vector<int>(rows, rows + kOrderMenuRowCount), (std::vector<int>{1, 1, 1, 0, 0, 1, 1, 0}));
    TeamGroup empty{SelectionList{}};
    empty.GetMenuRows(rows);
    EXPECT_EQ(std::vector<int>(rows, rows + kOrderMenuRowCount), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 0}));
}

// The map is 2560 x 2560: the last pixel is 2559.
TEST_F(SelectionGroupsTest, CopiedPointsAreLimitedToTheMap) {
    const struct {
        int side;
        bool exit;
        int x, y, outX, outY;
    } cases[] = {
        {1, false, -100, 50, 65, 50},        // the left strip of a side-1 team
        {1, true, -100, 50, 0, 50},          // with the exit flag: the edge itself
        {0, false, -100, 50, 0, 50},
        {0, false, 2600, 2600, 2494, 2558},  // the right strip of a side-0 team, one pixel off the bottom
        {0, true, 2600, 2600, 2559, 2559},
        {1, false, 2600, -7, 2559, 0},
        {0, false, 2494, 2558, 2494, 2558},
        {1, false, 65, 2558, 65, 2558},
    };
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y;
        LimitCopiedPoint(c.side, c.exit, &x, &y);
        EXPECT_EQ(x, c.outX) << c.side << " " << c.exit << " " << c.x;
        EXPECT_EQ(y, c.outY) << c.side << " " << c.exit << " " << c.y;
    }
}

TEST_F(SelectionGroupsTest, AMoveCopiedToTeamsFurtherLeft) {
    // Side 1: the ordering team at tile (4, 10) element 4, the point
    // (264, 664); the other at tile (1, 10) element 4, the point (72, 664):
    // 192 pixels further left.
    BattleTeam* leader = Enemy(4);
    BattleTeam* other = Enemy(1);
    leader->element = 4;
    other->element = 4;
    GetSelectionGroups().SetSelection(ListOf({leader, other}));
    OrderNode order;
    AttachOrderNodeTeam(&order, leader);
    order.kind = 0;
    order.commandType = 2;
    order.modeA = 3;
    order.modeB = 1;
    order.markerPicture = 83;
    order.relayFlag = 1;
    SetOrderNodeTarget(&order, 100, 700);  // 100 pixels from the left edge
    order.waypointCount = 2;
    order.waypoints[0] = {400, 700};
    order.waypoints[1] = {150, 2600};
    for (bool exit : {false, true}) {
        EmptyOrderNodeList(SubmittedOrderList());
        GetSelectionGroups().CopyOrderToSelection(leader, &order, exit);
        const std::vector<const OrderNode*> nodes = Submitted();
        ASSERT_EQ(nodes.size(), 1u) << exit;
        const OrderNode& copy = *nodes[0];
        EXPECT_EQ(copy.team, other);
        EXPECT_EQ(copy.teamId, 1);
        EXPECT_EQ(copy.side, 1);
        EXPECT_EQ(copy.relayFlag, 0);
        EXPECT_EQ(copy.kind, 0);
        EXPECT_EQ(copy.commandType, 2);
        EXPECT_EQ(copy.modeB, 1);
        EXPECT_EQ(copy.markerPicture, 83);
        EXPECT_EQ(copy.targetX, exit ? 0 : 65);
        EXPECT_EQ(copy.targetY, 700);
        EXPECT_EQ(copy.cellColumn, 0);
        ASSERT_EQ(copy.waypointCount, 2);
        EXPECT_EQ(copy.waypoints[0].x, 208);
        EXPECT_EQ(copy.waypoints[0].y, 700);
        EXPECT_EQ(copy.waypoints[1].x, exit ? 0 : 65);
        EXPECT_EQ(copy.waypoints[1].y, exit ? 2559 : 2558);
    }
    // An ordering team outside the selection copies nothing.
    EmptyOrderNodeList(SubmittedOrderList());
    GetSelectionGroups().SetSelection(ListOf({other, Enemy(2)}));
    GetSelectionGroups().CopyOrderToSelection(leader, &order, false);
    EXPECT_TRUE(Submitted().empty());
}

TEST_F(SelectionGroupsTest, CopiesByKind) {
    BattleTeam* leader = Own(1);
    GetSelectionGroups().SetSelection(ListOf({Own(1), Own(2), Own(3)}));
    // The enemy pointed at during the choice.
    // (kind, pointed enemy: 0 none, 1 an enemy, 2 an own team) -> copies, marker, target team id
    const struct {
        int kind, pointed;
        size_t copies;
        int marker, targetTeam;
    } cases[] = {
        {3, 1, 2, 86, 7},    // Fire: the enemy attached to each copy
        {3, 0, 2, 88, -1},   // none pointed: the original's target team is not kept
        {3, 2, 2, 88, -1},   // a team of the copy's own side is not attached
        {4, 1, 2, 90, 7},    // Smoke: unchanged
        {7, 0, 2, 89, 7},    // Halt or ride: unchanged
        {5, 0, 2, 89, 7},    // Defend in battle: unchanged
        {6, 0, 2, 89, 7},
        {8, 0, 0, 0, 0},     // other kinds: no copy
        {12, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EmptyOrderNodeList(SubmittedOrderList());
        GetPointerState().pointedEnemy = c.pointed == 1 ? Enemy(7) : c.pointed == 2 ? Own(9) : nullptr;
        OrderNode order;
        AttachOrderNodeTeam(&order, leader);
        AttachOrderNodeTargetTeam(&order, Enemy(7));
        order.kind = c.kind;
        order.markerPicture = c.kind == 3 ? 86 : c.kind == 4 ? 90 : 89;
        order.direction = 2;
        SetOrderNodeTarget(&order, 500, 600);
        GetSelectionGroups().CopyOrderToSelection(leader, &order, false);
        const std::vector<const OrderNode*> nodes = Submitted();
        ASSERT_EQ(nodes.size(), c.copies) << c.kind;
        for (size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i]->team, Own(static_cast<int>(i) + 2)) << c.kind;
            EXPECT_EQ(nodes[i]->kind, c.kind);
            EXPECT_EQ(nodes[i]->markerPicture, c.marker) << c.kind << " " << c.pointed;
            EXPECT_EQ(nodes[i]->targetTeamId, c.targetTeam) << c.kind << " " << c.pointed;
            EXPECT_EQ(nodes[i]->targetX, 500);
            EXPECT_EQ(nodes[i]->targetY, 600);
            EXPECT_EQ(nodes[i]->direction, 2);
        }
    }
    GetPointerState().pointedEnemy = nullptr;
}

// --- the band ----------------------------------------------------------------------------------

TEST_F(SelectionGroupsTest, ABandTakesTheFirstTwentyOneTeamsInside) {
    MakeSoldierSprites();
    if (HasFatalFailure()) return;
    // Soldier t at (20 t + 30, 100); team 5 not usable; team 10's soldier
    // outside the band.
    for (int t = 0; t < kTeams; ++t) PutSoldier(0, t, 20 * t + 30, 100);
    PutSoldier(0, 10, 30, 400);
    PutSoldier(1, 0, 60, 100);  // an enemy inside
    Own(5)->status = 2;
    BandSelection band(20, 90);
    band.UpdateAt(600, 110);
    EXPECT_FALSE(band.Degenerate());
    EXPECT_EQ(band.Left(), 20);
    EXPECT_EQ(band.Top(), 90);
    EXPECT_EQ(band.Right(), 600);
    EXPECT_EQ(band.Bottom(), 110);
    // 20 usable teams inside: 0..21 less 5 and 10.
    EXPECT_EQ(Ids(band.List()),
              (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
    // With team 10 back inside 21 are taken and the 22nd (team 21) is dropped.
    PutSoldier(0, 10, 400, 100);
    Own(5)->status = kTeamInPlay;
    band.UpdateAt(600, 110);
    ASSERT_EQ(band.List().count, 21);
    EXPECT_EQ(band.List().teams[20], Own(20));
    // Dragged back past the start: the corners are ordered; the edges count.
    band.UpdateAt(0, 0);
    EXPECT_EQ(band.Left(), 0);
    EXPECT_EQ(band.Right(), 20);
    EXPECT_EQ(band.Bottom(), 90);
    EXPECT_EQ(Ids(band.List()), std::vector<int>{});
    PutSoldier(0, 3, 20, 90);
    band.UpdateAt(0, 0);
    EXPECT_EQ(Ids(band.List()), std::vector<int>{3});
    // The cursor is kept inside the view (640 x 480).
    band.UpdateAt(900, 700);
    EXPECT_EQ(band.Right(), 640);
    EXPECT_EQ(band.Bottom(), 480);
}

TEST_F(SelectionGroupsTest, ALineBandSelectsNothingAndIsDrawnAsALine) {
    MakeSoldierSprites();
    if (HasFatalFailure()) return;
    PutSoldier(0, 1, 100, 150);
    BandSelection band(100, 100);
    band.UpdateAt(100, 300);  // vertical
    EXPECT_TRUE(band.Degenerate());
    EXPECT_EQ(band.List().count, 0);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    band.Draw();
    InstallDrawRecorder(nullptr);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{
                                    "line \"\" from=100,100 to=100,300 colour=ff000000 width=2 pattern=ffffffff",
                                }));
    band.UpdateAt(300, 100);  // horizontal
    EXPECT_TRUE(band.Degenerate());
    band.UpdateAt(300, 301);
    EXPECT_FALSE(band.Degenerate());
    EXPECT_EQ(Ids(band.List()), std::vector<int>{1});
}

TEST_F(SelectionGroupsTest, TheBandMode) {
    MakeSoldierSprites();
    if (HasFatalFailure()) return;
    PutSoldier(0, 2, 150, 150);
    PutSoldier(0, 3, 160, 160);
    SelectionGroups& g = GetSelectionGroups();
    // (how it ends) -> selection afterwards
    const struct {
        int end;  // 0 release, 1 Escape, 2 a press, 3 forced
        std::vector<int> selection;
    } cases[] = {{1, {-1}}, {2, {-1}}, {3, {-1}}, {0, {2, 3}}};
    for (const auto& c : cases) {
        g.Free();
        MoveTo(100, 100);
        LeftButton(true, 100, 100);
        BeginPendingPress(100, 100, 0, gFakeNow, nullptr, nullptr);
        GetPointerState().mode = kPointerNone;
        BeginBandSelect(100, 100);
        ASSERT_EQ(GetPointerMode(), kPointerBand);
        ASSERT_EQ(GetPointerState().band, CurrentBandSelection());
        MoveTo(200, 200);
        TrackPointerMode();
        EXPECT_EQ(Ids(CurrentBandSelection()->List()), (std::vector<int>{2, 3}));
        switch (c.end) {
        case 0:
            LeftButton(false, 200, 200);
            OnPointerModeRelease(200, 200, kModRelease);
            break;
        case 1: OnPointerModeKey(27); break;
        case 2: OnPointerModeClick(200, 200, 0); break;
        default: EndPointerMode(); break;
        }
        EXPECT_EQ(GetPointerMode(), kPointerNone) << c.end;
        EXPECT_EQ(CurrentBandSelection(), nullptr);
        EXPECT_EQ(GetPointerState().band, nullptr);
        EXPECT_EQ(Ids(g.Current()), c.selection) << c.end;
        LeftButton(false, 200, 200);
    }
    EXPECT_EQ(Ids(g.Group(0)), (std::vector<int>{2, 3}));
    EXPECT_EQ(SelectedId(), 3);
}

TEST_F(SelectionGroupsTest, ABandHeldStillOnThePressPointTurnsIntoGrabScrolling) {
    MoveTo(100, 100);
    LeftButton(true, 100, 100);
    BeginPendingPress(100, 100, 0, gFakeNow, nullptr, nullptr);
    GetPointerState().mode = kPointerNone;
    BeginBandSelect(100, 100);
    // (time from the first frame, mode afterwards)
    const struct {
        uint32_t at;
        int mode;
    } frames[] = {{0, kPointerBand}, {600, kPointerBand}, {601, kPointerGrabScroll}};
    const uint32_t start = gFakeNow;
    for (const auto& f : frames) {
        gFakeNow = start + f.at;
        TrackPointerMode();
        EXPECT_EQ(GetPointerMode(), f.mode) << f.at;
    }
    EXPECT_EQ(CurrentBandSelection(), nullptr);
    LeftButton(false, 100, 100);
    OnPointerModeRelease(100, 100, kModRelease);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(GetSelectionGroups().Current(), nullptr);
}

TEST_F(SelectionGroupsTest, ABandIsShadedAndOutlinedWhereItsEdgesLieInsideTheView) {
    BandSelection band(100, 100);
    band.UpdateAt(900, 300);  // kept at the view's right edge, 640
    ASSERT_FALSE(band.Degenerate());
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    band.Draw();
    InstallDrawRecorder(nullptr);
    // The shade over the part inside the view, then the left, top and
    // bottom edges in colour 255 (black in the test palette); the right
    // edge lies on the view's border, not inside.
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{
                                    "scaled \"shared grey\" rect=100,100,640,300 alpha=128",
                                    "line \"\" from=100,100 to=100,300 colour=ff000000 width=2 pattern=ffffffff",
                                    "line \"\" from=100,100 to=640,100 colour=ff000000 width=2 pattern=ffffffff",
                                    "line \"\" from=100,300 to=640,300 colour=ff000000 width=2 pattern=ffffffff",
                                }));
}

// On the fixture battle's map: the copy of a facing order during deployment
// goes through the facing drag's apply step for the copy's team: the
// order's direction is kept (from the team's point on the screen, the view
// being away from the map's origin) and the target is that team's point.
TEST(SelectionFacingCopy, DuringDeploymentACopyAppliesTheFacingForItsOwnTeam) {
    auto f = std::make_unique<battletest::BattleFixture>();
    f->AddTeam(0, battletest::kTRifleSquad);
    f->AddTeam(0, battletest::kTRifleSquad);
    f->Build();
    ASSERT_EQ(f->Place(0, 0, 5 * 12 + 5, 5), 1);
    ASSERT_EQ(f->Place(0, 1, 5 * 12 + 8, 5), 1);
    // Placed, the team stands at tile (8, 5) element 1: the point (536, 328).
    ASSERT_EQ(f->Team(0, 1).element, 1);
    f->units.battle.localSide = 0;
    f->units.battle.battlePhase = false;
    MapServiceHooks roles;
    roles.net.isNetworkJoiner = [] { return false; };
    InstallMapServiceHooks(roles);
    ResetViewState();
    SetViewMapSize(768, 768);
    PlaceView(Rect{0, 0, 640, 480}, 64, 128);  // the screen is not the map
    CreateOrderLists();
    BattleTeam* leader = &f->Team(0, 0);
    BattleTeam* other = &f->Team(0, 1);
    SelectionList both;
    both.teams[both.count++] = leader;
    both.teams[both.count++] = other;
    GetSelectionGroups().SetSelection(both);
    for (int direction = 0; direction < 8; ++direction) {
        EmptyOrderNodeList(SubmittedOrderList());
        other->facing = static_cast<uint8_t>((direction + 4) & 7);
        OrderNode order;
        AttachOrderNodeTeam(&order, leader);
        order.kind = direction % 2 == 0 ? 5 : 6;
        order.commandType = direction % 2 == 0 ? 11 : 13;
        order.markerPicture = 89;
        order.direction = static_cast<uint8_t>(direction);
        order.targetX = 344;  // the leader's point
        order.targetY = 344;
        GetSelectionGroups().CopyOrderToSelection(leader, &order, false);
        std::vector<const OrderNode*> nodes;
        for (const OrderNode* n = SubmittedOrderList()->first; n != nullptr; n = n->next) nodes.push_back(n);
        ASSERT_EQ(nodes.size(), 1u) << direction;
        EXPECT_EQ(nodes[0]->team, other);
        EXPECT_EQ(nodes[0]->direction, direction);
        EXPECT_EQ(nodes[0]->targetX, 536);
        EXPECT_EQ(nodes[0]->targetY, 328);
        EXPECT_EQ(other->facing, direction);  // turned at once, where it stands
        EXPECT_EQ(other->tile, 5 * 12 + 8);
    }
    GetSelectionGroups().Free();
    FreeOrderLists();
    ResetMapServiceHooks();
    ResetViewState();
    f.reset();
    ResetUnitHooks();
}

// Fire copied to the selection on the fixture battle: each copy decides its
// marker and target team for its own team; the team whose gunner carries a
// mortar (indirect fire) never gets the pointed enemy attached.
TEST(SelectionFireCopy, AnIndirectFireTeamNeverGetsThePointedEnemy) {
    using namespace battletest;
    auto f = std::make_unique<BattleFixture>();
    f->AddTeam(0, kTRifleSquad);
    f->AddTeam(0, kTMGTeam);
    f->AddTeam(0, kTRifleSquad);
    f->AddTeam(1, kTMGTeam);
    f->Build();
    ASSERT_EQ(f->Place(0, 0, 5 * 12 + 5, 5), 1);
    ASSERT_EQ(f->Place(0, 1, 7 * 12 + 5, 5), 1);
    ASSERT_EQ(f->Place(0, 2, 7 * 12 + 2, 5), 1);
    ASSERT_EQ(f->Place(1, 0, 14, 5), 1);
    BattleSoldier* gunner = FindSoldier(0, f->Team(0, 1).gunner);
    ASSERT_NE(gunner, nullptr);
    WeaponInstanceAt(gunner->weapons[0]).weaponType = kWMortar;
    gunner->stock[0][1] = 4;
    f->units.battle.localSide = 0;
    f->units.battle.battlePhase = true;
    f->units.battle.setupPhase = false;
    MapServiceHooks roles;
    roles.net.isNetworkJoiner = [] { return false; };
    InstallMapServiceHooks(roles);
    ResetViewState();
    SetViewMapSize(768, 768);
    PlaceView(Rect{0, 0, 640, 480}, 0, 0);
    CreateOrderLists();
    BattleTeam* leader = &f->Team(0, 0);
    SelectionList all;
    for (int t = 0; t < 3; ++t) all.teams[all.count++] = &f->Team(0, t);
    GetSelectionGroups().SetSelection(all);
    GetPointerState().pointedEnemy = &f->Team(1, 0);
    OrderNode order;
    AttachOrderNodeTeam(&order, leader);
    AttachOrderNodeTargetTeam(&order, &f->Team(1, 0));
    order.kind = 3;
    order.commandType = 14;
    order.markerPicture = 86;
    SetOrderNodeTarget(&order, 300, 200);
    GetSelectionGroups().CopyOrderToSelection(leader, &order, false);
    // (team, marker, target side, target team)
    std::vector<std::vector<int>> copies;
    for (const OrderNode* n = SubmittedOrderList()->first; n != nullptr; n = n->next)
        copies.push_back({n->teamId, n->markerPicture, n->targetSide == 255 ? -1 : n->targetSide, n->targetTeamId});
    EXPECT_EQ(copies, (std::vector<std::vector<int>>{{1, 87, -1, -1}, {2, 86, 1, 0}}));
    GetPointerState().pointedEnemy = nullptr;
    GetSelectionGroups().Free();
    FreeOrderLists();
    ResetMapServiceHooks();
    ResetViewState();
    f.reset();
    ResetUnitHooks();
}
