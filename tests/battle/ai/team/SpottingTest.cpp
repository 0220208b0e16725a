// Spotting and smoke screens: the re-targeting pass on first sight only, one
// ghost marker a cell, the ghost of a player-placed team, the marking of a
// player's team, the support team's choice (exclusions, one draw) and no
// smoke plan for a player's team. The fire effects are real ones of the
// probe's teams (FireWorld.h).
#include <gtest/gtest.h>

#include <memory>

#include "../FireWorld.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/team/Spotting.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapPosition.h"
#include "battle/units/CommandTeams.h"
#include "rules/GameRandom.h"

using namespace firetest;

namespace {

int MarkersIn(const MapPosition& cell, int side) {
    int n = 0;
    for (const auto& t : CommandTeamsOf().global)
        if (t->real == 0 && t->side == side && t->position.cellColumn == cell.cellColumn &&
            t->position.cellRow == cell.cellRow)
            ++n;
    return n;
}

const CommandTeam* MarkerIn(const MapPosition& cell) {
    for (const auto& t : CommandTeamsOf().global)
        if (t->real == 0 && t->position.cellColumn == cell.cellColumn && t->position.cellRow == cell.cellRow)
            return t.get();
    return nullptr;
}

void Queue(CommandTeam* t, int type, int variant = 0) {
    auto o = std::make_unique<CommandOrderRecord>();
    o->type = type;
    o->variant = static_cast<uint8_t>(variant);
    o->goal = FireWorld::Cell(5, 5);
    t->queuedOrder = std::move(o);
}

// A mortar-smoke range (stored / 24) with its presence bit.
void SmokeRange(CommandTeam* t, int range) {
    t->flagsB |= 0x80000000u;
    t->rangeWord = (t->rangeWord & ~0x7Fu) | static_cast<uint32_t>(range);
}

}  // namespace

// A team the enemy sees for the first time runs one re-targeting pass;
// staying in sight runs none; out of sight and seen again, one more. The
// pass shows in the computer team's queued engagement of no team: once the
// seen team is its fire target, the pass clears it (each check queues it
// anew).
TEST(SpottingTest, OneRetargetingPassOnFirstSight) {
    FireWorld w;
    CommandTeam* engaged = w.Team(0, 1, 2, 2);  // a computer team with a queued engagement
    CommandTeam* seen = w.Team(1, 1, 7, 7);
    w.fire.Set(engaged, seen, 33);
    auto passRan = [&] {
        const bool cleared = engaged->queuedOrder == nullptr;
        Queue(engaged, 6);
        return cleared;
    };
    Queue(engaged, 6);
    w.sim.seen.insert(seen->serial);
    UpdateSpottedTeams();
    EXPECT_TRUE(passRan());
    EXPECT_TRUE(seen->flagsA & kCmdPlaced);
    EXPECT_TRUE(seen->flagsC & 0x80u);  // seen now
    UpdateSpottedTeams();
    EXPECT_FALSE(passRan());
    w.sim.seen.clear();
    UpdateSpottedTeams();
    EXPECT_FALSE(passRan());
    EXPECT_FALSE(seen->flagsA & kCmdPlaced);
    w.sim.seen.insert(seen->serial);
    UpdateSpottedTeams();
    EXPECT_TRUE(passRan());
}

// A placed team that drops out of sight leaves one ghost marker in its cell;
// a second team dropping out in the same cell leaves none; a team in a cell
// where a placed friend stands leaves none either. Without the placed-by-
// player bit the ghost is a class-1 marker with the defaults.
TEST(SpottingTest, OneGhostMarkerACell) {
    FireWorld w;
    CommandTeam* a = w.Team(1, 11, 4, 4);
    CommandTeam* b = w.Team(1, 11, 4, 4);
    CommandTeam* c = w.Team(1, 11, 7, 7);
    CommandTeam* stays = w.Team(1, 1, 7, 7);
    for (CommandTeam* t : {a, b, c, stays}) t->flagsA |= kCmdPlaced;
    w.sim.seen.insert(stays->serial);
    UpdateSpottedTeams();
    EXPECT_EQ(MarkersIn(a->position, 1), 1);
    EXPECT_EQ(MarkersIn(c->position, 1), 0);
    const CommandTeam* ghost = MarkerIn(a->position);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->commandClass, 1);
    EXPECT_EQ(ghost->maxStrength, 3);  // class 1's default
    EXPECT_EQ(ghost->side, 1);
    EXPECT_EQ(ghost->battleTeam, nullptr);
    UpdateSpottedTeams();  // not placed before: no more ghosts
    EXPECT_EQ(MarkersIn(a->position, 1), 1);
}

// The ghost of a team whose placed-by-player bit was set takes its class,
// strengths, morale, firepower, steady flag and member count.
TEST(SpottingTest, GhostOfAPlayerPlacedTeam) {
    FireWorld w;
    CommandTeam* r = w.Team(0, 11, 3, 6);
    r->controller = 2;
    MarkTeamSpotted(r);
    ASSERT_EQ(r->flagsA & (kCmdPlaced | kCmdPlacedByPlayer), static_cast<uint32_t>(kCmdPlaced | kCmdPlacedByPlayer));
    r->maxStrength = 40;
    r->maxBaseStrength = 36;
    r->strength = 31;
    r->baseStrength = 29;
    r->morale = 377;
    r->firepower = 299;
    r->steady = 0;
    r->memberCount = 4;
    UpdateSpottedTeams();
    const CommandTeam* g = MarkerIn(r->position);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->commandClass, 11);
    EXPECT_EQ(g->maxStrength, 40);
    EXPECT_EQ(g->maxBaseStrength, 36);
    EXPECT_EQ(g->strength, 31);
    EXPECT_EQ(g->baseStrength, 29);
    EXPECT_EQ(g->morale, 377);
    EXPECT_EQ(g->firepower, 299);
    EXPECT_EQ(g->steady, 0);
    EXPECT_EQ(g->memberCount, 4);
}

TEST(SpottingTest, OnlyAPlayersTeamIsMarkedSpotted) {
    FireWorld w;
    for (int controller : {0, 1, 2}) {
        CommandTeam* t = w.Team(0, 1, 2, 2);
        t->controller = controller;
        MarkTeamSpotted(t);
        EXPECT_EQ(t->flagsA & (kCmdPlaced | kCmdPlacedByPlayer),
                  controller == 0 ? 0u : static_cast<uint32_t>(kCmdPlaced | kCmdPlacedByPlayer))
            << controller;
    }
}

// Of the side's real teams, the asking team, a range below 20 or without its
// presence bit, a queued type-1 order and a queued smoke order are left out;
// the other side's teams never count. One draw mod the number marked picks
// among them in global-list order; none marked: no draw.
TEST(SpottingTest, SmokeSupportTeamExclusionsAndOneDraw) {
    FireWorld w;
    CommandTeam* asking = w.Team(0, 1, 1, 1);
    SmokeRange(asking, 30);
    CommandTeam* older = w.Team(0, 7, 2, 1);  // eligible, later in the list
    SmokeRange(older, 20);
    CommandTeam* shortRange = w.Team(0, 7, 3, 1);
    SmokeRange(shortRange, 19);
    CommandTeam* noPresence = w.Team(0, 7, 4, 1);
    noPresence->rangeWord = 40;
    CommandTeam* moving = w.Team(0, 7, 5, 1);
    SmokeRange(moving, 40);
    Queue(moving, 1);
    CommandTeam* smoking = w.Team(0, 7, 6, 1);
    SmokeRange(smoking, 40);
    Queue(smoking, 7, 1);
    CommandTeam* enemy = w.Team(1, 7, 7, 1);
    SmokeRange(enemy, 40);
    CommandTeam* engaging = w.Team(0, 7, 8, 1);  // eligible: an engagement without the smoke variant
    SmokeRange(engaging, 25);
    Queue(engaging, 7, 0);
    const CommandTeam* inOrder[2] = {engaging, older};  // global-list order: newest first
    for (int32_t seed : {11, 12, 13, 14}) {
        SetRandomSeed(seed);
        const int r = GameRandom() % 2;
        SetRandomSeed(seed);
        const uint64_t before = GameRandomDrawCount();
        EXPECT_EQ(PickSmokeSupportTeam(asking), inOrder[r]) << seed;
        EXPECT_EQ(GameRandomDrawCount() - before, 1u);
    }
    const uint64_t before = GameRandomDrawCount();
    EXPECT_EQ(PickSmokeSupportTeam(enemy), nullptr);  // side 1 has no other team
    EXPECT_EQ(GameRandomDrawCount() - before, 0u);
}

TEST(SpottingTest, NoSmokePlanForAPlayersTeam) {
    FireWorld w;
    CommandTeam* t = w.Team(0, 1, 2, 2);
    CommandTeam* enemy = w.Team(1, 1, 2, 6);
    enemy->flagsA |= kCmdPlaced;
    const MapPosition a = FireWorld::Cell(2, 4);
    FireWorld::SeeBoth(enemy->position, a);
    w.fire.SetAt(enemy, enemy->position, t, a, 58);  // its fire on the team at A
    t->reporting = 1;
    const uint64_t before = GameRandomDrawCount();
    EXPECT_EQ(PlanSmokeScreen(t, a, FireWorld::Cell(2, 5)), nullptr);
    EXPECT_EQ(GameRandomDrawCount() - before, 0u);
}

// At battle start a marker that an enemy real team sees in poor cover
// (terrain score below 58) is dropped; one that no enemy real team sees stays,
// also when an enemy marker's cell sees it.
TEST(SpottingTest, VisibleMarkersInTheOpenAreDropped) {
    FireWorld w;
    CommandTeam* seen = w.Team(0, 1, 2, 2, false);
    CommandTeam* unseen = w.Team(0, 1, 7, 2, false);
    CommandTeam* enemy = w.Team(1, 1, 2, 7);
    CommandTeam* enemyMarker = w.Team(1, 1, 7, 7, false);
    FireWorld::SeeBoth(enemy->position, seen->position);
    FireWorld::SeeBoth(enemyMarker->position, unseen->position);
    ASSERT_LT(GetPositionTerrainScore(1, seen->position, enemy->position.DirectionTo(seen->position)), 58);
    const int16_t a = seen->serial, b = unseen->serial, c = enemyMarker->serial;
    DropVisibleMarkers();
    EXPECT_EQ(FindCommandTeamById(a), nullptr);
    EXPECT_NE(FindCommandTeamById(b), nullptr);
    EXPECT_NE(FindCommandTeamById(c), nullptr);
}

// A computer team about to move under fire into the open, an enemy's
// engagement aimed at its goal: with a smoke support team the support team
// smokes the cell next to the enemy toward the team (a type-7 smoke order,
// variant 1, the team its partner) and the team defends one period; without
// one the team engages the enemy (here its place: the team does not see it).
TEST(SpottingTest, SupportSmokeOrAnEngagement) {
    for (bool support : {true, false}) {
        SCOPED_TRACE(support);
        FireWorld w;
        CommandTeam* t = w.Team(0, 1, 2, 2);
        t->flagsA &= ~static_cast<uint32_t>(kCmdCanFireSmoke);  // no smoke of its own
        CommandTeam* s = w.Team(0, 7, 6, 1);
        if (support) SmokeRange(s, 25);
        CommandTeam* e = w.Team(1, 1, 2, 8);
        e->flagsA |= kCmdPlaced | kCmdMovable;
        const MapPosition a = FireWorld::Cell(2, 4);
        Queue(e, 6);
        e->queuedOrder->goal = a;
        FireWorld::SeeBoth(e->position, a);
        w.fire.SetAt(e, e->position, t, a, 20);
        ASSERT_LE(GetPositionTerrainScore(1, a, a.DirectionTo(e->position)), 58);
        const uint64_t before = GameRandomDrawCount();
        auto made = PlanSmokeScreen(t, a, FireWorld::Cell(2, 3));
        ASSERT_NE(made, nullptr);
        if (support) {
            EXPECT_EQ(GameRandomDrawCount() - before, 1u);
            EXPECT_EQ(made->type, 11);
            EXPECT_EQ(made->duration, 1);
            const CommandOrderRecord* smoke = AsRecord(s->currentOrder.get());
            ASSERT_NE(smoke, nullptr);
            EXPECT_EQ(smoke->type, 7);
            EXPECT_EQ(smoke->variant, 1);
            EXPECT_EQ(smoke->secondTeam, t);
            EXPECT_EQ(smoke->goal.cellColumn, 2);
            EXPECT_EQ(smoke->goal.cellRow, 7);
        } else {
            EXPECT_EQ(GameRandomDrawCount() - before, 0u);
            // Not in the team's sight: an engagement of the enemy's place.
            EXPECT_EQ(made->type, 7);
            EXPECT_EQ(made->goal.cellColumn, 2);
            EXPECT_EQ(made->goal.cellRow, 8);
            EXPECT_EQ(s->currentOrder, nullptr);
        }
    }
}

// A team that can fire smoke, its reference 2 or 3 cells away, smokes the
// tile two tiles from its own toward the enemy (no support team asked, no
// draw); with the reference 4 cells away it does not.
TEST(SpottingTest, SelfSmokeTwoTilesTowardTheEnemy) {
    for (int referenceRow : {4, 5, 6}) {
        SCOPED_TRACE(referenceRow);
        FireWorld w;
        CommandTeam* t = w.Team(0, 1, 2, 2);  // centre tile (7, 7)
        t->flagsA |= kCmdCanFireSmoke;
        CommandTeam* s = w.Team(0, 7, 6, 1);
        SmokeRange(s, 25);
        CommandTeam* e = w.Team(1, 1, 2, 8);
        e->flagsA |= kCmdPlaced | kCmdMovable;
        const MapPosition a = FireWorld::Cell(2, 4);
        Queue(e, 6);
        e->queuedOrder->goal = a;
        FireWorld::SeeBoth(e->position, a);
        w.fire.SetAt(e, e->position, t, a, 20);
        const uint64_t before = GameRandomDrawCount();
        auto made = PlanSmokeScreen(t, a, FireWorld::Cell(2, referenceRow));
        ASSERT_NE(made, nullptr);
        if (referenceRow <= 5) {
            EXPECT_EQ(GameRandomDrawCount() - before, 0u);
            EXPECT_EQ(made->type, 7);
            EXPECT_EQ(made->variant, 1);
            EXPECT_EQ(made->goal.tileX, 7);
            EXPECT_EQ(made->goal.tileY, 9);
        } else {
            EXPECT_EQ(GameRandomDrawCount() - before, 1u);  // the support team instead
            EXPECT_EQ(made->type, 11);
        }
    }
}

// The enemy that makes A dangerous is found as the plans' threat direction
// finds it: its cell sees A in the sets of kind 1 against the team's sight
// kind (0 for a foot team), whatever its own sight kind. A foot enemy seen
// only in its set 1/0 counts (the team then engages it: no smoke team, no
// draw); one seen only in its set 0/0 does not (no plan at all).
TEST(SpottingTest, TheThreateningEnemyIsSeenWithKindOne) {
    struct Case {
        int observerKind, targetKind;
        bool plan;
    };
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.observerKind << "/" << c.targetKind);
        FireWorld w;
        CommandTeam* t = w.Team(0, 1, 2, 2);
        t->flagsA &= ~static_cast<uint32_t>(kCmdCanFireSmoke);
        CommandTeam* e = w.Team(1, 1, 2, 8);
        ASSERT_EQ(t->sightKind, 0u);
        ASSERT_EQ(e->sightKind, 0u);
        e->flagsA |= kCmdPlaced | kCmdMovable;
        const MapPosition a = FireWorld::Cell(2, 4);
        Queue(e, 6);
        e->queuedOrder->goal = a;
        SetCellVisibleBit(e->position, a, true, c.observerKind, c.targetKind);
        w.fire.SetAt(e, e->position, t, a, 20);
        const uint64_t before = GameRandomDrawCount();
        auto made = PlanSmokeScreen(t, a, FireWorld::Cell(2, 3));
        EXPECT_EQ(GameRandomDrawCount() - before, 0u);
        if (!c.plan) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->type, 7);
        EXPECT_EQ(made->goal.cellColumn, 2);
        EXPECT_EQ(made->goal.cellRow, 8);
    }
}
