// Order supervision: an engagement follows its moving target and times out
// when never engaged, orders of computer teams time out by their duration,
// an anti-tank team switches to its fire target when enemy armour it can
// hurt is known, the approach sub-position, the order against a team, the
// planned-route copy and the release of an order's route.
#include <gtest/gtest.h>

#include "../FireWorld.h"
#include "../OrderWorld.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamPlacement.h"

using namespace ordertest;
using battletest::TileAt;

namespace {
CommandOrderRecord* Head(CommandTeam* t) { return AsRecord(t->queuedOrder.get()); }

MapPosition CellPosition(int column, int row, int sub) {
    MapPosition p;
    p.Set(column, row, sub, 5, nullptr);
    return p;
}
}  // namespace

TEST(OrderSupervisionTest, EngagementFollowsItsMovingTarget) {
    OrderWorld w;
    w.rifle->controller = 2;
    SetChainHead(w.rifle, EngageTeamOrder(w.rifle, w.enemy));
    w.enemy->flagsA |= kCmdPlaced;
    for (int tile : {TileAt(8, 36), TileAt(12, 28), TileAt(20, 24)}) {
        SetCommandTeamPosition(w.enemy, tile, 6);
        SuperviseTeamOrders(1);
        ASSERT_NE(Head(w.rifle), nullptr);
        EXPECT_TRUE(SameMapPlace(Head(w.rifle)->aimPoint, w.enemy->position));
    }
}

// (engagement count, periods since creation) -> the automatic engagement stays.
TEST(OrderSupervisionTest, UnengagedAutomaticEngagementEndsAfterThreePeriods) {
    struct Case {
        int count, age;
        bool stays;
    };
    const Case cases[] = {{0, 2, true}, {0, 3, false}, {1, 3, true}, {1, 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count * 100 + c.age);
        OrderWorld w;
        w.rifle->controller = 2;  // no time-out by duration, no retreat of a lost target
        w.enemy->flagsA |= kCmdPlaced;
        CommandLayer().commandPeriod = 10;
        auto o = EngageTeamOrder(w.rifle, w.enemy);
        o->orderFlags |= static_cast<uint32_t>(c.count) << kOrderEngageShift;
        SetChainHead(w.rifle, std::move(o));
        CommandLayer().commandPeriod = static_cast<int16_t>(10 + c.age);
        SuperviseTeamOrders(1);
        EXPECT_EQ(w.rifle->queuedOrder != nullptr, c.stays);
    }
}

// (controller, age) -> the defend step (duration 4) stays.
TEST(OrderSupervisionTest, ComputerOrdersTimeOutByTheirDuration) {
    struct Case {
        int controller, age;
        bool stays;
    };
    const Case cases[] = {{0, 3, true}, {0, 4, false}, {2, 4, true}, {2, 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller * 1000 + c.age);
        OrderWorld w;
        w.rifle->controller = c.controller;
        CommandLayer().commandPeriod = 20;
        SetChainHead(w.rifle, DefendOrder(w.rifle, 1, 0, 4));
        CommandLayer().commandPeriod = static_cast<int16_t>(20 + c.age);
        SuperviseTeamOrders(1);
        EXPECT_EQ(w.rifle->queuedOrder != nullptr, c.stays);
    }
}

// An anti-tank team moving under a route step turns on its fire target once
// a known enemy armour team is one its fire effect (26 or more) can hurt.
// The effect is the squad's real fire, the enemy's protection toward it set
// to give the case's value (20 is the effect just below 26).
TEST(OrderSupervisionTest, AntiTankTeamEngagesKnownArmour) {
    struct Case {
        int effect;
        bool known;
        bool switched;
    };
    const Case cases[] = {{26, true, true}, {20, true, false}, {58, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect * 10 + c.known);
        OrderWorld w;
        ASSERT_EQ(ResetContactGrid(), 1);
        w.SightEnemy(w.rifle);
        SetCommandTeamClass(w.rifle, 4);
        w.rifle->controller = 0;
        SetCommandTeamClass(w.enemy, 11);
        firetest::SetFireEffectByProtection(w.rifle, w.rifle->position, w.enemy, w.enemy->position, c.effect);
        w.enemy->flagsA |= kCmdPlaced;
        w.f.Team(1, 0).spotted = 1;
        SideContacts& row = CurrentBattleState().contact.sides[0];
        row.entries[static_cast<size_t>(w.f.Team(0, 0).id) * row.columns + w.f.Team(1, 0).id].spotted = c.known ? 1 : 0;
        // The enemy in the squad's sight, its fire reaching it, is its fire target.
        EXPECT_EQ(GetFireTarget(w.rifle), w.enemy);
        SetChainHead(w.rifle, RouteStepOrder(w.rifle, w.rifle->position, 2, 3, 3, 0));
        SuperviseTeamOrders(1);
        ASSERT_NE(Head(w.rifle), nullptr);
        if (c.switched) {
            // Not sighted and in range: a computer team engages the position.
            EXPECT_EQ(Head(w.rifle)->type, 7);
            EXPECT_TRUE(SameMapPlace(Head(w.rifle)->goal, w.enemy->position));
            EXPECT_TRUE(w.rifle->flagsC & kCmdHandled);
        } else {
            EXPECT_EQ(Head(w.rifle)->type, 1);
        }
    }
}

TEST(OrderSupervisionTest, ATeamThatCannotMoveDropsItsRoute) {
    OrderWorld w;
    w.rifle->moveRate = 0;
    SetChainHead(w.rifle, RouteStepOrder(w.rifle, w.rifle->position, 2, 3, 3, 0));
    SuperviseTeamOrders(1);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
}

TEST(OrderSupervisionTest, SmokeWithoutSmokeIsDropped) {
    OrderWorld w;
    w.rifle->controller = 2;
    SetChainHead(w.rifle, EngagePositionOrder(w.rifle, w.enemy->position, 1));
    w.rifle->flagsA &= ~kCmdCanFireSmoke;
    SuperviseTeamOrders(1);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
}

// The approach sub-position with the target three cells away (no line of
// sight rule): its own sub-position when it faces the team and no friend
// aims at it; else an enemy-held sub-position facing the team with the
// fewest friends aiming at it; else the direction toward the team.
TEST(OrderSupervisionTest, ApproachSubPosition) {
    OrderWorld w;
    const MapPosition targetCell = CellPosition(0, 3, 0);
    const int d = targetCell.DirectionTo(w.rifle->position);
    ASSERT_GE(d, 0);
    ASSERT_LE(d, 7);
    w.enemy->position = CellPosition(0, 3, d);
    EXPECT_EQ(ChooseApproachSubCell(w.rifle, w.enemy), d);
    // The tank aims at that sub-position.
    SetChainHead(w.tank, EngagePositionOrder(w.tank, CellPosition(0, 3, d), 0));
    EXPECT_EQ(ChooseApproachSubCell(w.rifle, w.enemy), d);  // the target is the only enemy there
    // A marker of the enemy side at the neighbouring sub-position.
    const int next = (d + 1) % 8;
    MapPosition at = CellPosition(0, 3, next);
    CommandTeam* marker = CreateCommandTeam("marker", 1, &at, nullptr, 0, 3, 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(ChooseApproachSubCell(w.rifle, w.enemy), next);
    // A sub-position away from the team is never taken.
    marker->position = CellPosition(0, 3, (d + 4) % 8);
    EXPECT_EQ(ChooseApproachSubCell(w.rifle, w.enemy), d);
}

// (controller, mortar, movable) -> the order's type and duration.
TEST(OrderSupervisionTest, OrderAgainstATeam) {
    struct Case {
        int controller;
        bool mortar, movable;
        int type, duration;
    };
    const Case cases[] = {
        {0, false, false, 7, 1},      // not seen: the position
        {0, true, false, 7, 16000},   // a mortar team keeps it
        {2, false, false, 7, 16000},  // a player's team keeps it
        {0, false, true, 7, 1},       // seen (movable), not sighted and in range
        {2, false, true, 6, 16000},   // seen: a player's team engages the team
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller * 100 + c.mortar * 10 + c.movable);
        OrderWorld w;
        w.rifle->controller = c.controller;
        if (c.mortar) w.rifle->flagsA |= 0x800000u;
        else w.rifle->flagsA &= ~0x800000u;
        if (c.movable) w.rifle->flagsA |= kCmdMovable;
        else w.rifle->flagsA &= ~kCmdMovable;
        auto o = ChooseOrderAgainstTeam(w.rifle, w.enemy);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->type, c.type);
        EXPECT_EQ(o->duration, c.duration);
    }
}

TEST(OrderSupervisionTest, StartDeployedTargetFreesTheOtherMarkers) {
    OrderWorld w;
    MapPosition a = CellPosition(0, 3, -1), b = CellPosition(3, 3, -1);
    CommandTeam* target = CreateCommandTeam("a", 1, &a, nullptr, 0, 3, 0);
    CommandTeam* other = CreateCommandTeam("b", 1, &b, nullptr, 0, 3, 0);
    target->flagsA |= kCmdStartDeployed;
    other->flagsA |= kCmdStartDeployed;
    const int16_t otherId = other->serial;
    auto o = ChooseOrderAgainstTeam(w.rifle, target);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, 11);
    EXPECT_EQ(o->duration, 1);
    EXPECT_EQ(FindCommandTeamById(otherId), nullptr);
    EXPECT_EQ(FindCommandTeamById(target->serial), target);
}

TEST(OrderSupervisionTest, PlannedRouteCopyStopsAt127) {
    OrderWorld w;
    std::unique_ptr<CommandOrder> chain;
    for (int i = 0; i < kMaxRouteSteps; ++i) {
        MapPosition p;
        p.SetTile(i % 100, i % 16, nullptr);
        auto step = RouteStepOrder(w.rifle, p, 2, 3, 3, i == 5 ? 1 : 0);
        ASSERT_NE(step, nullptr);
        step->next = std::move(chain);
        chain = std::move(step);
    }
    SetChainHead(w.rifle, std::move(chain));
    Waypoint waypoints[kWaypoints];
    waypoints[0].tile = 77;
    EXPECT_EQ(CopyPlannedRoute(w.rifle, waypoints), 127);
    EXPECT_EQ(waypoints[0].tile, 77);
    // The head is the step made last (i = 127).
    EXPECT_EQ(waypoints[1].tile, 27);
    EXPECT_EQ(waypoints[1].element, 127 % 16);
    EXPECT_EQ(waypoints[127].tile, 1);
    EXPECT_EQ(waypoints[123].facing, 1);  // the step with the waypoint mark (i = 5)
    EXPECT_EQ(waypoints[122].facing, 0);
    // Not a route step at the head: nothing.
    SetChainHead(w.rifle, DefendOrder(w.rifle, 1, 0, 1));
    EXPECT_EQ(CopyPlannedRoute(w.rifle, waypoints), 0);
}

TEST(OrderSupervisionTest, ReleaseStampsAPlayersOrderAndGivesBackTheRoute) {
    OrderWorld w;
    CommandLayer().commandPeriod = 40;
    const int node = BattleRoutePool().AddNode(w.rifle->position, 1);
    ASSERT_GE(node, 0);
    w.rifle->routeNode = static_cast<uint16_t>(node);
    w.rifle->secondRouteNode = 3;
    w.rifle->flagsC |= kCmdInitiativeTaken;
    w.rifle->lastInitiativeCheck = 2;
    auto o = DefendOrder(w.rifle, 1, 0, 1);
    o->setAutoFlag(0);
    ReleaseOrderRoute(*o, 2);
    EXPECT_EQ(w.rifle->lastInitiativeCheck, 40);
    EXPECT_FALSE(w.rifle->flagsC & kCmdInitiativeTaken);
    EXPECT_EQ(w.rifle->routeNode, 0xFFFF);
    EXPECT_EQ(w.rifle->secondRouteNode, -1);
    EXPECT_EQ(BattleRoutePool().Node(node)->inUse, 0);
    // An automatic order leaves the initiative as it is.
    w.rifle->lastInitiativeCheck = 2;
    o->setAutoFlag(1);
    ReleaseOrderRoute(*o, 2);
    EXPECT_EQ(w.rifle->lastInitiativeCheck, 2);
    BattleRoutePool().Clear();
}

// (controller, current order type) -> computer-managed.
TEST(OrderSupervisionTest, ComputerManaged) {
    struct Case {
        int controller, current;
        bool managed;
    };
    const Case cases[] = {{0, -1, true}, {0, 14, false}, {1, 11, true}, {1, 13, false}, {2, 11, false}, {2, -1, false}};
    for (const Case& c : cases) {
        OrderWorld w;
        w.rifle->controller = c.controller;
        if (c.current >= 0) {
            w.rifle->currentOrder = NewCommandOrder(w.rifle, c.current);
        }
        EXPECT_EQ(IsComputerManaged(w.rifle), c.managed) << c.controller << " " << c.current;
    }
    EXPECT_FALSE(IsComputerManaged(nullptr));
}

// Fixed-gun armour: an armour class (11, 12, 13 or 19) whose team type has
// the fixed-gun flag. The vehicle flag, set on every vehicle team type, plays
// no part; a marker team (no battle team) never is.
TEST(OrderSupervisionTest, FixedGunArmourNeedsAnArmourClassAndTheTeamTypesFixedGunFlag) {
    struct Case {
        int commandClass, fixedGun, vehicleFlag;
        bool fixed;
    };
    const Case cases[] = {{12, 1, 0, true}, {19, 1, 1, true}, {11, 0, 1, false},
                          {13, 0, 1, false}, {10, 1, 1, false}, {15, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandClass * 100 + c.fixedGun * 10 + c.vehicleFlag);
        OrderWorld w;
        TeamTypeRecord& type = GameTypeTables().teams[0][w.tank->battleTeam->data.teamType];
        type.fixedGunFlag = static_cast<uint8_t>(c.fixedGun);
        type.vehicleFlag = static_cast<uint8_t>(c.vehicleFlag);
        SetCommandTeamClass(w.tank, c.commandClass);
        EXPECT_EQ(IsFixedGunArmour(w.tank), c.fixed);
        MapPosition p;
        p.SetTile(w.tank->battleTeam->tile, w.tank->battleTeam->element, nullptr);
        CommandTeam* marker = CreateCommandTeam("marker", 0, &p, nullptr, 0, c.commandClass, 0);
        EXPECT_FALSE(IsFixedGunArmour(marker));
    }
    EXPECT_FALSE(IsFixedGunArmour(nullptr));
}

// Rule 4b: a computer team whose engaged team is no longer placed turns on
// the place where it was, from the ring place facing the team, for one
// period; an order chained behind the engagement takes over instead; a
// player's team keeps its engagement.
TEST(OrderSupervisionTest, LostTargetBecomesAnEngagementOfItsPlace) {
    {
        OrderWorld w;
        w.rifle->controller = 0;
        CommandLayer().commandPeriod = 10;
        SetChainHead(w.rifle, EngageTeamOrder(w.rifle, w.enemy));  // the machine gun is not placed
        SuperviseTeamOrders(1);
        const CommandOrderRecord* h = Head(w.rifle);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->type, 7);
        // The machine gun stands on tile (2, 10), the east ring place (2) of
        // cell (0, 3). Toward the squad is north (0); no enemy holds 7, 0 or 1:
        // the north ring place of that cell, tile (1, 9).
        EXPECT_EQ(h->goal.cellColumn, 0);
        EXPECT_EQ(h->goal.cellRow, 3);
        EXPECT_EQ(h->goal.subPosition, 0);
        EXPECT_EQ(h->goal.tileIndex, 9 * 12 + 1);
        EXPECT_EQ(h->duration, 1);
        EXPECT_TRUE(h->orderFlags & kOrderNew);
        EXPECT_EQ(h->next, nullptr);
    }
    {
        OrderWorld w;
        w.rifle->controller = 0;
        auto o = EngageTeamOrder(w.rifle, w.enemy);
        o->next = DefendOrder(w.rifle, 1, 0, 900);
        SetChainHead(w.rifle, std::move(o));
        SuperviseTeamOrders(1);
        ASSERT_NE(Head(w.rifle), nullptr);
        EXPECT_EQ(Head(w.rifle)->type, 11);
        EXPECT_EQ(Head(w.rifle)->duration, 900);
        EXPECT_EQ(Head(w.rifle)->next, nullptr);
    }
    {
        OrderWorld w;
        w.rifle->controller = 2;
        SetChainHead(w.rifle, EngageTeamOrder(w.rifle, w.enemy));
        SuperviseTeamOrders(1);
        ASSERT_NE(Head(w.rifle), nullptr);
        EXPECT_EQ(Head(w.rifle)->type, 6);
    }
}

// Rules 5 and 6: (class, mortar high explosive, engagement count, current
// order type) -> the engagement stays, the current order stays. A class-5
// team gives up after 3 engagements (and its type-14 current order with it);
// a mortar team after 6, always with its current order.
TEST(OrderSupervisionTest, EngagementsThatWentOnTooLong) {
    struct Case {
        int commandClass;
        bool mortar;
        int count, current;
        bool chainStays, currentStays;
    };
    const Case cases[] = {
        {5, false, 2, 14, true, true},  {5, false, 3, 11, false, true}, {5, false, 3, 14, false, false},
        {1, true, 5, 11, true, true},   {1, true, 6, 11, false, false}, {1, false, 6, 11, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandClass * 1000 + c.mortar * 100 + c.count * 10);
        OrderWorld w;
        w.rifle->controller = 2;
        SetCommandTeamClass(w.rifle, c.commandClass);
        if (c.mortar) w.rifle->flagsA |= 0x800000u;
        else w.rifle->flagsA &= ~0x800000u;
        if (c.current == 11) SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
        else w.rifle->currentOrder = NewCommandOrder(w.rifle, c.current);
        auto o = EngagePositionOrder(w.rifle, w.enemy->position, 0);
        o->orderFlags |= static_cast<uint32_t>(c.count) << kOrderEngageShift;
        SetChainHead(w.rifle, std::move(o));
        w.services.released.clear();
        SuperviseTeamOrders(1);
        EXPECT_EQ(w.rifle->queuedOrder != nullptr, c.chainStays);
        EXPECT_EQ(w.rifle->currentOrder != nullptr, c.currentStays);
        if (!c.currentStays) EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{c.current, 2}}));
    }
}

// Rule 12: a smoke current order without smoke is cancelled; a type-14
// current order aims where its engagement's target stands; a computer team's
// current order runs out when its age reaches its duration.
TEST(OrderSupervisionTest, CurrentOrderChecks) {
    {
        OrderWorld w;
        w.rifle->controller = 2;
        SetCommandTeamCurrentOrder(w.rifle, EngagePositionOrder(w.rifle, w.enemy->position, 1));
        w.rifle->flagsA &= ~kCmdCanFireSmoke;
        SetChainHead(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
        w.services.released.clear();
        SuperviseTeamOrders(1);
        EXPECT_EQ(w.rifle->currentOrder, nullptr);
        EXPECT_EQ(w.rifle->queuedOrder, nullptr);
        EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{7, 2}}));
    }
    {
        OrderWorld w;
        w.rifle->controller = 2;
        w.enemy->flagsA |= kCmdPlaced;
        w.rifle->currentOrder = NewCommandOrder(w.rifle, 14);
        SetChainHead(w.rifle, EngageTeamOrder(w.rifle, w.enemy));
        SetCommandTeamPosition(w.enemy, TileAt(20, 24), 6);
        SuperviseTeamOrders(1);
        ASSERT_NE(w.rifle->currentOrder, nullptr);
        EXPECT_TRUE(SameMapPlace(AsRecord(w.rifle->currentOrder.get())->aimPoint, w.enemy->position));
        EXPECT_EQ(AsRecord(w.rifle->currentOrder.get())->aimPoint.tileIndex, 6 * 12 + 5);
    }
    // (controller, age) -> the defend current order (duration 5) stays.
    struct Case {
        int controller, age;
        bool stays;
    };
    const Case cases[] = {{0, 4, true}, {0, 5, false}, {1, 5, true}, {2, 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller * 1000 + c.age);
        OrderWorld w;
        w.rifle->controller = c.controller;
        CommandLayer().commandPeriod = 20;
        SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 5));
        SetChainHead(w.rifle, DefendOrder(w.rifle, 1, 0, 1000));
        CommandLayer().commandPeriod = static_cast<int16_t>(20 + c.age);
        w.services.released.clear();
        SuperviseTeamOrders(1);
        EXPECT_EQ(w.rifle->currentOrder != nullptr, c.stays);
        if (!c.stays) EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{11, 2}}));
    }
}

// (head type, smoke, aimed at the fire target, controller) -> the chain stays.
TEST(OrderSupervisionTest, RetargetEngagements) {
    struct Case {
        int type;
        bool smoke, atTarget;
        int controller;
        bool stays;
    };
    const Case cases[] = {
        {7, false, false, 0, false}, {7, false, true, 0, true}, {7, true, false, 0, true},
        {6, false, true, 0, true},   {6, false, false, 0, false}, {7, false, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.smoke * 100 + c.atTarget * 10 + c.controller);
        OrderWorld w;
        // The squad's fire target: the enemy in its sight, its fire reaching it.
        w.SightEnemy(w.rifle);
        EXPECT_EQ(GetFireTarget(w.rifle), w.enemy);
        w.rifle->controller = c.controller;
        CommandTeam* aim = c.atTarget ? w.enemy : w.tank;
        if (c.type == 6) SetChainHead(w.rifle, EngageTeamOrder(w.rifle, aim));
        else SetChainHead(w.rifle, EngagePositionOrder(w.rifle, aim->position, c.smoke ? 1 : 0));
        RetargetEngagements();
        EXPECT_EQ(w.rifle->queuedOrder != nullptr, c.stays);
    }
    // Without a fire target (the enemy not placed) nothing changes.
    OrderWorld w;
    ASSERT_EQ(GetFireTarget(w.rifle), nullptr);
    w.rifle->controller = 0;
    SetChainHead(w.rifle, EngagePositionOrder(w.rifle, w.tank->position, 0));
    RetargetEngagements();
    EXPECT_NE(w.rifle->queuedOrder, nullptr);
}

// Step 1 of the approach: two real teams a cell apart that see each other
// (the command layer's team-to-team sight): the target's own sub-position,
// even with a friend aiming at it; with a static team the ring place
// toward the team.
TEST(OrderSupervisionTest, ApproachSubPositionOfATeamInSight) {
    for (bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic);
        OrderWorld w;
        BattleTeam& mg = w.f.Team(1, 0);
        RemoveTeamFromMap(mg);
        ASSERT_EQ(w.f.Place(1, 0, TileAt(8, 16)), 1);  // tile (2, 4): the east ring place of cell (0, 1)
        SetCommandTeamPosition(w.enemy, mg.tile, mg.element);
        ASSERT_EQ(w.enemy->position.subPosition, 2);
        ASSERT_EQ(w.enemy->position.DirectionTo(w.rifle->position), 0);
        SetChainHead(w.tank, EngagePositionOrder(w.tank, w.enemy->position, 0));  // a friend aims at 2
        if (isStatic) w.rifle->flagsC |= kCmdStatic;
        EXPECT_EQ(ChooseApproachSubCell(w.rifle, w.enemy), isStatic ? 0 : 2);
    }
}

// In a lesson (game kind 4) a team the lesson holds has its order cancelled
// with code 0, and the lesson hears that order's end; in other games the
// lesson is not asked.
TEST(OrderSupervisionTest, ATeamTheLessonHoldsHasItsOrderCancelled) {
    struct Lesson : LessonOrderServices {
        const CommandTeam* held = nullptr;
        int asked = 0;
        std::vector<int> ended;
        bool InBootCampLesson() override { return true; }
        void CompleteLessonStepForTeam(const OrderNode& n) override { ended.push_back(n.teamId); }
        bool LessonHoldsCommandTeam(const CommandTeam& t) override {
            ++asked;
            return &t == held;
        }
    };
    for (int gameKind : {1, 4}) {
        OrderWorld w;
        Lesson lesson;
        lesson.held = w.rifle;
        InstallLessonOrderServices(&lesson);
        w.f.units.battle.battlePhase = true;
        auto node = NewOrderNode();
        node->kind = 0;
        AttachOrderNodeTeam(node.get(), &w.f.Team(0, 0));
        SetOrderNodeCommand(node.get(), 2);
        SetOrderNodeTarget(node.get(), 300, 500);
        ASSERT_TRUE(SubmitOrderNode(std::move(node)));
        ExecuteSubmittedOrderNodes();
        ASSERT_NE(w.rifle->currentOrder, nullptr);
        const int team = FirstActiveOrderNode()->teamId;
        SuperviseTeamOrders(gameKind);
        if (gameKind == 4) {
            EXPECT_EQ(w.rifle->currentOrder, nullptr);
            EXPECT_EQ(lesson.ended, std::vector<int>{team});
            EXPECT_EQ(FirstActiveOrderNode(), nullptr);
        } else {
            EXPECT_EQ(lesson.asked, 0);
            EXPECT_NE(w.rifle->currentOrder, nullptr);
            EXPECT_TRUE(lesson.ended.empty());
        }
        InstallLessonOrderServices(nullptr);
    }
}
