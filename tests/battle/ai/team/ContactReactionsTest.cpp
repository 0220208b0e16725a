// Reactions to contact and fire: the engagement counts in bits 13..20 of an
// order's flags (engage-team stops at 50, engage-position wraps within its
// eight bits), the contact-made flag and the one order refresh per battle,
// the directional marks, the re-pacing and stopping of moving teams, the
// freeing of start-deployed markers while the lists change, the move pace by
// command class, the team reports and the burning mark of a macro cell.
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/tick/OrdersHash.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"

using namespace ordertest;
using battletest::TileAt;

namespace {

CommandOrderRecord* Head(const CommandTeam* t) { return AsRecord(t->queuedOrder.get()); }
CommandOrderRecord* PushHead(CommandTeam* t, int type) {
    return AsRecord(SetChainHead(t, NewCommandOrder(t, type)));
}
CommandOrderRecord* SetCurrent(CommandTeam* t, int type) {
    SetCommandTeamCurrentOrder(t, NewCommandOrder(t, type));
    return AsRecord(t->currentOrder.get());
}
unsigned WithCount(unsigned flags, int count) {
    return (flags & ~static_cast<unsigned>(kOrderEngageMask)) | (static_cast<unsigned>(count) << kOrderEngageShift);
}
ContactGridEntry& Entry(const CommandTeam* a, const CommandTeam* b) {
    SideContacts& row = CurrentBattleState().contact.sides[a->side];
    return row.entries[static_cast<size_t>(a->battleTeam->id) * static_cast<size_t>(row.columns) + b->battleTeam->id];
}

// The re-plan requests that reached the commander's hook.
int gReplans = 0;

// An order world with the cell analysis allocated and the command layer's
// services recording; the commander's hook counts the re-plan requests.
struct ContactWorld {
    OrderWorld w;
    ContactWorld() {
        EXPECT_TRUE(AllocateCellAnalysis());
        EXPECT_EQ(ResetContactGrid(), 1);
        gReplans = 0;
        CommanderHooks hooks;
        hooks.flagGroupsForReplan = [] { ++gReplans; };
        SetCommanderHooks(hooks);
        ClearContactMade();
    }
    ~ContactWorld() {
        SetCommanderHooks(CommanderHooks());
        FreeCellAnalysis();
    }
    bool Released(int type, int code) const {
        for (const auto& r : w.services.released)
            if (r.first == type && r.second == code) return true;
        return false;
    }
};

}  // namespace

// Engage-team counts stop at 50; engage-position counts wrap 255 -> 0 and
// leave the start-deployed-target bit (21) and the bits below 13 alone.
TEST(ContactReactionsTest, EngagementCountsInBits13To20) {
    const unsigned low = kOrderValid | kOrderFinalLeg;  // bits 0 and 12
    struct Case {
        bool team;
        unsigned flags;
        unsigned after;
    };
    const Case cases[] = {
        {true, WithCount(low, 0), WithCount(low, 1)},
        {true, WithCount(low, 49), WithCount(low, 50)},
        {true, WithCount(low, 50), WithCount(low, 50)},
        {true, WithCount(low | kOrderStartDeployedTarget, 50), WithCount(low | kOrderStartDeployedTarget, 50)},
        {false, WithCount(low, 0), WithCount(low, 1)},
        {false, WithCount(low, 254), WithCount(low, 255)},
        {false, WithCount(low, 255), low},
        {false, WithCount(low | kOrderStartDeployedTarget, 255), low | kOrderStartDeployedTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " " << std::hex << c.flags);
        EXPECT_EQ(c.team ? RaiseEngageTeamCount(c.flags) : RaiseEngagePositionCount(c.flags), c.after);
    }
    EXPECT_EQ(OrderEngagementCount(0xFFu << 13), 255);
    EXPECT_EQ(OrderEngagementCount(kOrderStartDeployedTarget | kOrderFinalLeg), 0);
}

// Through the reports: the shooter's engage head counts only shots of its
// main weapon; the engage-team count stays at 50.
TEST(ContactReactionsTest, ReportsCountTheShootersEngagement) {
    ContactWorld cw;
    OrderWorld& w = cw.w;
    CommandOrderRecord* engage = AsRecord(SetChainHead(w.enemy, EngageTeamOrder(w.enemy, w.rifle)));
    ASSERT_NE(engage, nullptr);
    engage->orderFlags = WithCount(engage->orderFlags, 49);
    ReportTeamContact(w.f.Team(1, 0), &w.f.Team(0, 0), w.f.Team(0, 0).tile, false);
    EXPECT_EQ(OrderEngagementCount(Head(w.enemy)->orderFlags), 49);
    ReportTeamContact(w.f.Team(1, 0), &w.f.Team(0, 0), w.f.Team(0, 0).tile, true);
    EXPECT_EQ(OrderEngagementCount(Head(w.enemy)->orderFlags), 50);
    ReportTeamContact(w.f.Team(1, 0), &w.f.Team(0, 0), w.f.Team(0, 0).tile, true);
    EXPECT_EQ(OrderEngagementCount(Head(w.enemy)->orderFlags), 50);

    // At a position: 255 wraps to 0, bit 21 stays (and a count below 3 frees nothing).
    CommandOrderRecord* at = PushHead(w.rifle, 7);
    at->orderFlags = WithCount(at->orderFlags | kOrderStartDeployedTarget, 255);
    ReportTeamContact(w.f.Team(0, 0), nullptr, TileAt(8, 40), true);
    ASSERT_EQ(Head(w.rifle), at);
    EXPECT_EQ(OrderEngagementCount(at->orderFlags), 0);
    EXPECT_TRUE(at->orderFlags & kOrderStartDeployedTarget);
}

// Only the first contact of a battle refreshes the orders: a pause at the
// head of a real team's chain is dropped (code 8), a plan whose goal lies in
// another cell is cancelled (code 8) and the commander re-plans once. Later
// reports and wake-ups leave a new pause alone.
TEST(ContactReactionsTest, OnlyTheFirstContactRefreshesOrders) {
    ContactWorld cw;
    OrderWorld& w = cw.w;
    PushHead(w.tank, 5);
    CommandOrderRecord* far = SetCurrent(w.rifle, 8);
    far->goal.Set(2, 2, -1, 5, nullptr);
    CommandOrderRecord* near = SetCurrent(w.enemy, 8);
    near->goal = w.enemy->position;
    EXPECT_FALSE(HasContactBeenMade());

    ReportTeamContact(w.f.Team(1, 0), &w.f.Team(0, 0), w.f.Team(0, 0).tile, true);
    EXPECT_TRUE(HasContactBeenMade());
    EXPECT_EQ(gReplans, 1);
    EXPECT_EQ(w.tank->queuedOrder, nullptr);
    EXPECT_EQ(w.rifle->currentOrder, nullptr);
    EXPECT_TRUE(cw.Released(8, 8));
    ASSERT_NE(w.enemy->currentOrder, nullptr);
    EXPECT_EQ(w.enemy->currentOrder->type, 8);

    PushHead(w.tank, 5);
    ReportTeamContact(w.f.Team(1, 0), &w.f.Team(0, 0), w.f.Team(0, 0).tile, true);
    CurrentBattleAI().aiSide = 0;
    WakeAIOnContact(0);
    EXPECT_EQ(gReplans, 1);
    ASSERT_NE(w.tank->queuedOrder, nullptr);
    EXPECT_EQ(w.tank->queuedOrder->type, 5);

    // The flag is the command layer's: the orders' hash walks it and its
    // reset clears it.
    const uint64_t made = HashCommandOrders();
    ClearContactMade();
    EXPECT_FALSE(HasContactBeenMade());
    EXPECT_NE(HashCommandOrders(), made);
    RefreshTeamOrders();
    ASSERT_TRUE(HasContactBeenMade());
    ResetCommandLayer();
    EXPECT_FALSE(HasContactBeenMade());
}

// A contact row wakes only the battle AI's side, and only before contact.
TEST(ContactReactionsTest, WakeRefreshesOnlyTheAISideBeforeContact) {
    ContactWorld cw;
    CurrentBattleAI().aiSide = 1;
    WakeAIOnContact(0);
    WakeAIOnContact(7);
    EXPECT_FALSE(HasContactBeenMade());
    EXPECT_EQ(gReplans, 0);
    WakeAIOnContact(1);
    EXPECT_TRUE(HasContactBeenMade());
    WakeAIOnContact(1);
    EXPECT_EQ(gReplans, 1);
}

// The enemy (cell 0,3) fires at the rifles (cell 0,0): step distance 3. The
// rifles' cell gets 3 toward the enemy unless its mark is above; the enemy's
// cell gets 3 toward the rifles and direction code 3 for side 1.
TEST(ContactReactionsTest, DirectionalMarksKeepAHigherMark) {
    for (int before : {0, 2, 5}) {
        SCOPED_TRACE(before);
        ContactWorld cw;
        OrderWorld& w = cw.w;
        const int c = w.rifle->position.DirectionTo(w.enemy->position);
        ASSERT_EQ(c, 4);
        SetCellDirectionCover(w.rifle->position, c, before);
        ReactToFireAtTeam(w.enemy, w.rifle, true);
        EXPECT_EQ(GetCellDirectionCover(w.rifle->position, c), before > 3 ? before : 3);
        EXPECT_EQ(GetCellDirectionCover(w.enemy->position, 0), 3);
        EXPECT_EQ(GetCellDirectionCode(true, w.enemy->position, 0), 3);
        EXPECT_EQ(GetCellDirectionCode(false, w.enemy->position, 0), 0);
        EXPECT_EQ(w.rifle->lastContactPeriod, 0);
        EXPECT_EQ(w.enemy->lastContactPeriod, -1);
    }
}

// A computer's target that the shooter sees gives up its move, unless the
// shooter is known to the player already (placed and placed-by-player).
TEST(ContactReactionsTest, SeenTargetGivesUpItsMove) {
    struct Case {
        uint8_t lineOfSight;
        uint32_t shooterFlags;
        bool cancelled;
    };
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {1, kCmdPlaced, true},
                          {1, kCmdPlaced | kCmdPlacedByPlayer, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineOfSight * 10 + c.shooterFlags);
        ContactWorld cw;
        OrderWorld& w = cw.w;
        w.rifle->controller = 0;
        SetCurrent(w.rifle, 2);
        w.enemy->flagsA |= c.shooterFlags;
        Entry(w.enemy, w.rifle).lineOfSight = c.lineOfSight;
        ReactToFireAtTeam(w.enemy, w.rifle, true);
        EXPECT_EQ(w.rifle->currentOrder == nullptr, c.cancelled);
        EXPECT_EQ(cw.Released(2, 4), c.cancelled);
    }
}

// Fire at a position: a computer team of the AI side moving within one cell
// is stopped when the pace changes; one hiding (arrival kind 13) has its
// move cancelled (code 4) instead of being re-paced.
TEST(ContactReactionsTest, MovingTeamsNearTheImpact) {
    {
        ContactWorld cw;
        OrderWorld& w = cw.w;
        CurrentBattleAI().aiSide = 1;
        w.enemy->controller = 0;
        CommandOrderRecord* move = SetCurrent(w.enemy, 2);
        move->arrivalKind = 13;
        PushHead(w.enemy, 1);
        ReactToFireAtPosition(w.rifle, w.enemy->position.tileIndex, true);
        EXPECT_EQ(w.enemy->currentOrder, nullptr);
        EXPECT_TRUE(cw.Released(2, 4));
        EXPECT_EQ(w.enemy->queuedOrder, nullptr);  // the cancel takes the chain with it
        EXPECT_EQ(w.enemy->lastContactPeriod, 0);
    }
    {
        // No contact yet, not fresh... the stamp makes it fresh: class 3 -> modeB 0,
        // foot modeA 0; the head keeps 3/3, so the computer's team stops.
        ContactWorld cw;
        OrderWorld& w = cw.w;
        CurrentBattleAI().aiSide = 1;
        w.enemy->controller = 0;
        w.enemy->mobilityClass = 0;
        PushHead(w.enemy, 1);
        ReactToFireAtPosition(w.rifle, w.enemy->position.tileIndex, true);
        EXPECT_EQ(w.enemy->queuedOrder, nullptr);
    }
    {
        // The same for a side the computer does not play: re-paced, not stopped.
        ContactWorld cw;
        OrderWorld& w = cw.w;
        CurrentBattleAI().aiSide = 0;
        w.enemy->controller = 0;
        w.enemy->mobilityClass = 0;
        PushHead(w.enemy, 1);
        ReactToFireAtPosition(w.rifle, w.enemy->position.tileIndex, true);
        EXPECT_NE(w.enemy->queuedOrder, nullptr);
    }
}

// An engage-position order whose count reaches 3 with bit 21 frees every
// start-deployed marker outside the impact cell, while the walk over the
// lists goes on, and clears the shooter's chain; a real enemy in the cell is
// stamped.
TEST(ContactReactionsTest, StartDeployedMarkersFreedAtTheThirdShot) {
    ContactWorld cw;
    OrderWorld& w = cw.w;
    MapPosition in = w.enemy->position, away;
    away.Set(3, 1, -1, 5, nullptr);
    CommandTeam* inside = CreateCommandTeam("m1", 1, &in, nullptr, 0, 1, 0);
    CommandTeam* outside = CreateCommandTeam("m2", 1, &away, nullptr, 0, 1, 0);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    inside->flagsA |= kCmdStartDeployed;
    outside->flagsA |= kCmdStartDeployed;
    const int16_t insideId = inside->serial, outsideId = outside->serial;
    // The enemy moves near the impact too, so step 2 walks the lists first.
    CurrentBattleAI().aiSide = 1;
    w.enemy->controller = 0;
    PushHead(w.enemy, 1);

    CommandOrderRecord* at = PushHead(w.rifle, 7);
    at->orderFlags = WithCount(at->orderFlags | kOrderStartDeployedTarget, 1);
    ReactToFireAtPosition(w.rifle, w.enemy->position.tileIndex, true);
    ASSERT_EQ(Head(w.rifle), at);
    EXPECT_EQ(OrderEngagementCount(at->orderFlags), 2);
    EXPECT_NE(FindCommandTeamById(outsideId), nullptr);

    w.enemy->lastContactPeriod = -1;
    CommandLayer().commandPeriod = 4;
    ReactToFireAtPosition(w.rifle, w.enemy->position.tileIndex, true);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
    EXPECT_EQ(FindCommandTeamById(outsideId), nullptr);
    EXPECT_NE(FindCommandTeamById(insideId), nullptr);
    EXPECT_EQ(w.enemy->lastContactPeriod, 4);
    // Without the main weapon the count does not rise.
    CommandOrderRecord* again = PushHead(w.rifle, 7);
    again->orderFlags = WithCount(again->orderFlags | kOrderStartDeployedTarget, 2);
    ReactToFireAtPosition(w.rifle, w.enemy->position.tileIndex, false);
    EXPECT_EQ(Head(w.rifle), again);
    EXPECT_EQ(OrderEngagementCount(again->orderFlags), 2);
}

// A player's shooter seen by an enemy (in sight and spotted) is marked; a
// computer's is not.
TEST(ContactReactionsTest, ShooterSeenAtAPositionIsMarked) {
    struct Case {
        int controller;
        uint8_t inSight, spotted;
        uint32_t flags;
    };
    const Case cases[] = {{2, 1, 1, kCmdPlaced | kCmdPlacedByPlayer}, {2, 1, 0, 0}, {0, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller * 100 + c.inSight * 10 + c.spotted);
        ContactWorld cw;
        OrderWorld& w = cw.w;
        w.rifle->controller = c.controller;
        w.rifle->flagsA = 0;
        Entry(w.rifle, w.enemy).inSight = c.inSight;
        Entry(w.rifle, w.enemy).spotted = c.spotted;
        ReactToFireAtPosition(w.rifle, TileAt(40, 40), false);
        EXPECT_EQ(w.rifle->flagsA & (kCmdPlaced | kCmdPlacedByPlayer), c.flags);
    }
}

// (mobility, controller, class, arrival kind, modeA, modeB, fresh, made) -> modeA, modeB.
TEST(ContactReactionsTest, MovePaceByCommandClass) {
    struct Case {
        int mobility, controller, cls, arrival, a, b;
        bool fresh, made;
        int outA, outB;
    };
    const Case cases[] = {
        {1, 0, 8, 0, 3, 3, false, false, 0, 0},    // a vehicle with both 3
        {2, 0, 13, 0, 3, 1, false, false, 0, 1},   // a vehicle with modeB set: modeA 0
        {0, 0, 1, 13, 3, 3, false, false, 2, 2},   // hiding
        {0, 0, 1, 13, 1, 3, false, false, 1, 2},
        {0, 0, 0, 0, 3, 3, true, false, 0, 0},     // class 0
        {0, 0, 0, 0, 3, 3, false, true, 2, 2},
        {0, 0, 3, 0, 3, 3, false, true, 1, 0},     // class 1, 3, 4, 5
        {0, 0, 5, 0, 3, 3, false, false, 2, 2},
        {0, 0, 6, 0, 3, 3, false, false, 2, 2},    // class 6 without contact: 2
        {0, 0, 7, 0, 3, 3, false, true, 1, 1},
        {0, 0, 6, 0, 3, 3, true, true, 1, 0},
        {0, 0, 2, 0, 3, 3, false, false, 0, 1},    // class 2 without contact: 1
        {0, 0, 17, 0, 3, 3, false, true, 1, 0},
        {0, 2, 0, 0, 3, 3, false, false, 0, 3},    // a player's team keeps modeB
        {0, 0, 0, 0, 3, 1, false, true, 1, 1},     // modeB set: only modeA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mobility << "/" << c.controller << "/" << c.cls << "/" << c.arrival
                                        << "/" << c.a << c.b << "/" << c.fresh << c.made);
        OrderWorld w;
        CommandTeam* t = w.rifle;
        t->mobilityClass = static_cast<int8_t>(c.mobility);
        t->controller = c.controller;
        t->commandClass = static_cast<uint8_t>(c.cls);
        CommandLayer().commandPeriod = 7;
        t->lastContactPeriod = static_cast<int16_t>(c.fresh ? 7 : 6);
        CommandLayer().firstContact = c.made;
        int a = c.a, b = c.b;
        ChooseMovePace(t, c.arrival, &a, &b);
        EXPECT_EQ(a, c.outA);
        EXPECT_EQ(b, c.outB);
    }
}

// A report marks the team once and drops the enemy engagements aimed at its
// cell whose team has nothing else to do (no current order, a plan or a
// defend order).
TEST(ContactReactionsTest, TeamReportDropsEngagementsAtItsCell) {
    struct Case {
        int current;  // -1 none
        bool dropped;
    };
    const Case cases[] = {{-1, true}, {8, true}, {11, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        ContactWorld cw;
        OrderWorld& w = cw.w;
        w.rifle->reporting = 1;
        if (c.current >= 0) SetCurrent(w.enemy, c.current);
        CommandOrderRecord* engage = PushHead(w.enemy, 7);
        engage->aimPoint = w.rifle->position;
        const int smoke = NoteTeamReport(*w.rifle);
        EXPECT_TRUE(w.rifle->flagsC & kCmdReportNoted);
        EXPECT_EQ(w.enemy->queuedOrder == nullptr, c.dropped);
        EXPECT_EQ((w.rifle->flagsA & kCmdCanFireSmoke) != 0, smoke != 0);
        // Noted once: a second report drops nothing.
        if (c.dropped) {
            PushHead(w.enemy, 7)->aimPoint = w.rifle->position;
            NoteTeamReport(*w.rifle);
            EXPECT_NE(w.enemy->queuedOrder, nullptr);
        }
    }
    // A team that does not report, or a vehicle class, is not marked.
    ContactWorld cw;
    cw.w.rifle->reporting = 0;
    NoteTeamReport(*cw.w.rifle);
    EXPECT_FALSE(cw.w.rifle->flagsC & kCmdReportNoted);
    cw.w.tank->reporting = 1;
    NoteTeamReport(*cw.w.tank);
    EXPECT_FALSE(cw.w.tank->flagsC & kCmdReportNoted);
}

// The burning mark keeps the first word's top four bits (the fire marks go)
// and sets or clears bit 4 of the fifth; a tile of a partial last column, or
// off the map, changes nothing.
TEST(ContactReactionsTest, BurningCellFlag) {
    battletest::BattleFixture f(13, 13);
    f.Build();
    ASSERT_TRUE(AllocateCellAnalysis());
    CellAnalysis* cell = CellAnalysisAt(1, 2);
    ASSERT_NE(cell, nullptr);
    cell->aiFlagsA = 0xDFFFFFFFu;
    cell->aiFlagsC = 0x0000000Fu;
    cell->aiFlagsB = 0x00000010u;
    const int tile = 7 * 13 + 4;  // tile (4, 7): cell (1, 2)
    SetCellBurningFlag(tile, true);
    EXPECT_EQ(cell->aiFlagsA, 0xD0000000u);
    EXPECT_EQ(cell->aiFlagsC, 0x0000001Fu);
    EXPECT_EQ(cell->aiFlagsB, 0x00000010u);
    EXPECT_TRUE(IsCellBurning(tile));
    cell->aiFlagsA = 0x0000007Fu;
    SetCellBurningFlag(tile, false);
    EXPECT_EQ(cell->aiFlagsA, 0u);
    EXPECT_EQ(cell->aiFlagsC, 0x0000000Fu);
    EXPECT_FALSE(IsCellBurning(tile));

    // Column 12 of a 13-wide map has no cell.
    CellAnalysis* last = CellAnalysisAt(3, 2);
    ASSERT_NE(last, nullptr);
    last->aiFlagsA = 0x12345678u;
    SetCellBurningFlag(7 * 13 + 12, true);
    SetCellBurningFlag(-1, true);
    SetCellBurningFlag(13 * 13, true);
    EXPECT_EQ(last->aiFlagsA, 0x12345678u);
    EXPECT_EQ(last->aiFlagsC, 0u);
    EXPECT_FALSE(IsCellBurning(7 * 13 + 12));

    // The map's hook (cell column and row) reaches it once the AI is installed.
    InstallContactReactionMapHooks(true);
    MapServiceHooksInForce().ai.setCellBurningFlag(3, 2, true);
    MapServiceHooksInForce().ai.setCellBurningFlag(4, 2, true);  // off the grid: nothing
    EXPECT_EQ(last->aiFlagsA, 0x10000000u);
    EXPECT_EQ(last->aiFlagsC, 0x10u);
    InstallContactReactionMapHooks(false);
    MapServiceHooksInForce().ai.setCellBurningFlag(3, 2, false);
    EXPECT_EQ(last->aiFlagsC, 0x10u);
    FreeCellAnalysis();
}

// The battle AI answers the layers' hooks with the reactions.
TEST(ContactReactionsTest, InstalledAsTheBattleAIsEntries) {
    ContactWorld cw;
    InstallBattleAI();
    AIServices().ReportTeamContact(cw.w.f.Team(1, 0), &cw.w.f.Team(0, 0), cw.w.f.Team(0, 0).tile, true);
    EXPECT_TRUE(HasContactBeenMade());
    cw.w.rifle->reporting = 1;
    AIServices().NoteTeamReport(*cw.w.rifle);
    EXPECT_TRUE(cw.w.rifle->flagsC & kCmdReportNoted);
    UninstallBattleAI();
    InstallSimOrderHooks(nullptr);
}

// Fire at a computer's team that is moving: every team of its side within
// one cell whose head is a route step is stamped and re-paced; a pace that
// differs from its head's stops it (code 4), an equal one keeps it. For a
// player's target the teams are only stamped.
TEST(ContactReactionsTest, MovingTargetSideIsRepacedOrStopped) {
    for (int controller : {0, 2}) {
        SCOPED_TRACE(controller);
        ContactWorld cw;
        OrderWorld& w = cw.w;
        CommandLayer().commandPeriod = 9;
        w.rifle->controller = controller;
        w.rifle->mobilityClass = 0;
        w.tank->controller = 0;
        w.tank->mobilityClass = 1;
        PushHead(w.rifle, 1);             // modes 3/3: a computer rifle squad now gets 0/0
        CommandOrderRecord* tankStep = PushHead(w.tank, 1);
        tankStep->modeA = 0;              // a vehicle gets 0/0: equal
        tankStep->modeB = 0;
        ReactToFireAtTeam(w.enemy, w.rifle, true);
        EXPECT_EQ(w.rifle->lastContactPeriod, 9);
        EXPECT_EQ(w.tank->lastContactPeriod, 9);
        EXPECT_EQ(w.tank->queuedOrder != nullptr, true);
        // Only a computer's target has its side's moving teams stopped.
        EXPECT_EQ(w.rifle->queuedOrder == nullptr, controller == 0);
    }
}

// A light vehicle (class 11, 12, 13 or 19) managed by the computer and fired
// on by a heavy class gives up an engagement of a target that is not heavy.
TEST(ContactReactionsTest, LightVehicleGivesUpAHopelessEngagement) {
    struct Case {
        int shooterClass, targetClass, controller;
        bool dropped;
    };
    const Case cases[] = {{4, 1, 0, true}, {19, 3, 0, true}, {4, 12, 0, false}, {3, 1, 0, false}, {4, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shooterClass << "/" << c.targetClass << "/" << c.controller);
        ContactWorld cw;
        OrderWorld& w = cw.w;
        MapPosition at;
        at.Set(2, 2, -1, 5, nullptr);
        CommandTeam* target = CreateCommandTeam("m", 1, &at, nullptr, 0, 1, 0);
        ASSERT_NE(target, nullptr);
        target->commandClass = static_cast<uint8_t>(c.targetClass);
        w.enemy->commandClass = static_cast<uint8_t>(c.shooterClass);
        w.tank->commandClass = 11;
        w.tank->controller = c.controller;
        CommandOrderRecord* engage = PushHead(w.tank, 6);
        engage->targetTeam = target;
        ReactToFireAtTeam(w.enemy, w.tank, true);
        EXPECT_EQ(w.tank->queuedOrder == nullptr, c.dropped);
    }
}
