// Fire allocation: the order of choice by candidate count and within a
// bucket, the tie-break chain, the assigned counts, the candidate values
// (zero strength, halving, rounding up to the next multiple of 5, the pairing
// bonus), the targeted strengths and counts, who may be chosen, and the
// what-if evaluation putting every fire target back. The fire effects are the
// real ones of the probe's teams (FireWorld.h), so each is one of the values
// a fire effect takes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../FireWorld.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/units/CommandTeams.h"

using namespace firetest;

namespace {

// What a run does before its choices, by hand: allocation cells at the
// teams' places, everyone eligible, the given assigned counts.
void PrepareRun() {
    for (const auto& t : CommandTeamsOf().global) {
        t->planningPosition = t->position;
        t->flagsC |= kCmdFireTarget;
        t->shootersAssigned = 0;
        t->assignedTarget = nullptr;
        t->candidateList = nullptr;
    }
}

CommandTeam* Choose(CommandTeam* shooter) {
    BuildFireCandidates(shooter, false, true);
    PickFireTarget(shooter);
    return shooter->assignedTarget;
}

void Place(CommandTeam* t) { t->flagsA |= kCmdPlaced; }

}  // namespace

// A team with one candidate chooses before a team with two, whatever their
// order in the side's list; so the one with two takes its second best. (The
// one with one candidate stands east of both enemies, the other north: E2
// turns its protection against fire from the east.)
TEST(FireAllocationTest, FewerCandidatesChooseFirst) {
    for (bool twoFirst : {false, true}) {
        SCOPED_TRACE(twoFirst);
        FireWorld w;
        CommandTeam* e1 = w.Team(1, 1, 5, 5);
        CommandTeam* e2 = w.Team(1, 1, 6, 5);
        Place(e1);
        Place(e2);
        CommandTeam *two = nullptr, *one = nullptr;
        if (twoFirst) {
            two = w.Team(0, 1, 5, 1);
            one = w.Team(0, 1, 9, 5);
        } else {
            one = w.Team(0, 1, 9, 5);
            two = w.Team(0, 1, 5, 1);
        }
        w.fire.Set(two, e1, 33);
        w.fire.Set(two, e2, 20);
        w.fire.Set(one, e1, 33);
        ASSERT_EQ(TeamFireEffectOn(one, e2), 0);
        RunFireAllocation(nullptr, 0, false, true, false);
        EXPECT_EQ(one->assignedTarget, e1);
        EXPECT_EQ(two->assignedTarget, e2);
        EXPECT_EQ(e1->shootersAssigned, 2);
        EXPECT_EQ(e2->shootersAssigned, 2);
    }
}

// Within a bucket the team later in the side's list chooses first.
TEST(FireAllocationTest, LaterTeamOfABucketChoosesFirst) {
    FireWorld w;
    CommandTeam* e1 = w.Team(1, 1, 5, 5);
    CommandTeam* e2 = w.Team(1, 1, 6, 5);
    Place(e1);
    Place(e2);
    CommandTeam* a = w.Team(0, 1, 5, 1);
    CommandTeam* b = w.Team(0, 1, 6, 1);  // the newest: first in the lists
    ASSERT_EQ(CommandTeamsOf().side[0].front(), b);
    for (CommandTeam* s : {a, b}) {
        w.fire.Set(s, e1, 33);
        w.fire.Set(s, e2, 20);
    }
    RunFireAllocation(nullptr, 0, false, true, false);
    EXPECT_EQ(a->assignedTarget, e1);
    EXPECT_EQ(b->assignedTarget, e2);
}

TEST(FireAllocationTest, FireDistance) {
    struct Case {
        int column, row, distance;
    };
    // From cell (5, 5): (7 x max + 3 x min) x 3 / 7.
    const Case cases[] = {{5, 1, 12}, {7, 5, 6}, {8, 4, 10}, {6, 6, 4}, {5, 5, 0}, {0, 0, 21}};
    FireWorld w;
    CommandTeam* s = w.Team(0, 1, 5, 5);
    for (const Case& c : cases) {
        CommandTeam* e = w.Team(1, 1, c.column, c.row);
        PrepareRun();
        EXPECT_EQ(FireDistance(s, e), c.distance) << c.column << "," << c.row;
        EXPECT_EQ(FireDistance(e, s), c.distance);
    }
}

// The running best: fewer assigned shooters (halved), then the higher value,
// then the nearer; at a full tie the front of the candidate list (the enemy
// later in its side's list).
TEST(FireAllocationTest, TieBreakChain) {
    struct Case {
        const char* what;
        int assigned1, assigned2;  // E1, E2
        int effect1, effect2;
        int column1, column2;  // row 5; the shooter stands at (5, 5)
        int winner;            // 1 or 2
    };
    const Case cases[] = {
        {"fewer assigned beats the higher value", 2, 0, 33, 13, 7, 3, 2},
        {"3 and 2 halve to 1: the higher value", 3, 2, 33, 20, 7, 3, 1},
        {"equal value: the nearer", 0, 0, 33, 33, 9, 7, 2},
        {"equal value, the nearer first in the list", 0, 0, 33, 33, 7, 9, 1},
        {"full tie: the front of the list", 0, 0, 33, 33, 3, 7, 1},
        {"a value one step higher wins over distance", 0, 0, 39, 33, 9, 6, 1},  // 40 against 35
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireWorld w;
        CommandTeam* e1 = w.Team(1, 1, c.column1, 5);
        CommandTeam* e2 = w.Team(1, 1, c.column2, 5);
        CommandTeam* s = w.Team(0, 1, 5, 5);
        w.fire.Set(s, e1, c.effect1);
        w.fire.Set(s, e2, c.effect2);
        PrepareRun();
        e1->shootersAssigned = static_cast<int16_t>(c.assigned1);
        e2->shootersAssigned = static_cast<int16_t>(c.assigned2);
        // E1 was made first, so it is the later of the two in the enemy list
        // and the front of the shooter's candidate list.
        ASSERT_EQ(BuildFireCandidates(s, false, true), 2);
        ASSERT_EQ(FireCandidatesOf(s)->enemy, e1);
        PickFireTarget(s);
        CommandTeam* winner = c.winner == 1 ? e1 : e2;
        EXPECT_EQ(s->assignedTarget, winner);
        EXPECT_EQ(winner->shootersAssigned, (c.winner == 1 ? c.assigned1 : c.assigned2) + 2);
    }
}

// Two full-strength shooters put an enemy at 4 (halved 2); a third shooter
// takes a fresh enemy of the lowest value instead (it alone stands east of
// E2, which turns its protection against fire from the north). A shooter
// below half strength counts 1.
TEST(FireAllocationTest, AssignedCountsSteerTheThirdShooter) {
    FireWorld w;
    CommandTeam* e1 = w.Team(1, 1, 5, 5);
    CommandTeam* e2 = w.Team(1, 1, 6, 5);
    CommandTeam* s1 = w.Team(0, 1, 4, 1);
    CommandTeam* s2 = w.Team(0, 1, 5, 1);
    CommandTeam* s3 = w.Team(0, 1, 9, 5);
    for (CommandTeam* s : {s1, s2, s3}) w.fire.Set(s, e1, 58);
    w.fire.Set(s3, e2, 7);
    for (CommandTeam* s : {s1, s2}) ASSERT_EQ(TeamFireEffectOn(s, e2), 0);
    PrepareRun();
    EXPECT_EQ(Choose(s1), e1);
    EXPECT_EQ(Choose(s2), e1);
    EXPECT_EQ(e1->shootersAssigned, 4);
    EXPECT_EQ(Choose(s3), e2);
    EXPECT_EQ(e2->shootersAssigned, 2);

    struct Weight {
        int strength, maxStrength, weight;
    };
    const Weight weights[] = {{10, 20, 2}, {9, 20, 1}, {11, 21, 2}, {9, 21, 1}, {0, 0, 2}, {0, 1, 2}, {0, 2, 1}};
    for (const Weight& c : weights) {
        s1->strength = static_cast<int16_t>(c.strength);
        s1->maxStrength = static_cast<int16_t>(c.maxStrength);
        EXPECT_EQ(StrengthWeight(s1), c.weight) << c.strength << "/" << c.maxStrength;
    }
}

// One shooter, one enemy: the candidate's value (0: no candidate).
TEST(FireAllocationTest, CandidateValues) {
    struct Case {
        int shooterClass, targetClass, effect, strength, value;  // the target's maximum strength is 20
    };
    const Case cases[] = {
        {1, 1, 20, 20, 25},    // a multiple of 5 goes up a whole step
        {1, 1, 7, 20, 10},     // the least effect kept
        {1, 1, 0, 20, 0},      // below 7: no candidate
        {1, 1, 13, 20, 15},
        {1, 1, 39, 0, 5},      // zero strength: base value 1
        {1, 1, 33, 9, 20},     // below half strength: 33 halved to 16
        {1, 1, 33, 10, 35},    // at half strength: not halved
        {4, 11, 13, 20, 115},  // anti-tank against armour
        {4, 9, 13, 20, 65},    // anti-tank against another vehicle
        {15, 19, 13, 20, 115}, // a static gun against armour
        {11, 15, 13, 20, 115}, // armour against a static gun
        {11, 12, 13, 20, 115}, // armour against armour
        {11, 4, 13, 20, 65},   // armour against anti-tank
        {11, 18, 13, 20, 45},  // armour against another vehicle
        {8, 14, 13, 20, 115},  // a vehicle against a static gun
        {8, 4, 13, 20, 65},
        {8, 11, 13, 20, 15},
        {1, 11, 13, 20, 15},   // foot against armour: no bonus
        {4, 11, 39, 0, 105},   // zero strength keeps the bonus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shooterClass << " on " << c.targetClass << " effect " << c.effect
                                        << " strength " << c.strength);
        FireWorld w;
        CommandTeam* e = w.Team(1, c.targetClass, 5, 5);
        CommandTeam* s = w.Team(0, c.shooterClass, 5, 2);
        s->flagsA &= ~static_cast<uint32_t>(kCmdMovable);
        e->maxStrength = 20;
        e->strength = static_cast<int16_t>(c.strength);
        w.fire.Set(s, e, c.effect);
        PrepareRun();
        const int n = BuildFireCandidates(s, false, true);
        if (c.value == 0) {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_EQ(n, 1);
        EXPECT_EQ(FireCandidatesOf(s)->value, c.value);
    }
}

// Who may be chosen in a run for side 0: placed real enemies; markers only
// when marker targets are allowed; an enemy off the grid never.
TEST(FireAllocationTest, EligibleTargets) {
    FireWorld w;
    CommandTeam* hidden = w.Team(1, 1, 5, 5);
    CommandTeam* marker = w.Team(1, 1, 6, 5, false);
    CommandTeam* s = w.Team(0, 1, 5, 2);
    w.fire.SetOnPlace(s, marker->commandClass, marker->position, 33);  // a marker is a place
    w.fire.Set(s, hidden, 33);
    EXPECT_EQ(GetFireTarget(s), nullptr);  // real targets only, the real one not placed
    RunFireAllocation(nullptr, 0, false, false, false);
    EXPECT_EQ(s->assignedTarget, marker);
    Place(hidden);
    EXPECT_EQ(GetFireTarget(s), hidden);
    EXPECT_EQ(hidden->shootersAssigned, 2);
    hidden->position.Invalidate();
    EXPECT_EQ(GetFireTarget(s), nullptr);
    EXPECT_EQ(FireCandidatesOf(s), nullptr);  // freed after the run
}

// A team with a planned goal (current order of type 8 or 2 on the grid)
// shoots from it in a run from planned positions; facing -2 there.
TEST(FireAllocationTest, PlannedPositions) {
    FireWorld w;
    CommandTeam* e = w.Team(1, 1, 5, 8);
    Place(e);
    CommandTeam* s = w.Team(0, 1, 5, 1);
    auto o = std::make_unique<CommandOrder>();
    o->type = 8;
    o->goal = FireWorld::Cell(5, 6);
    SetCommandTeamCurrentOrder(s, std::move(o));
    w.fire.SetAt(s, FireWorld::Cell(5, 6), e, e->position, 33);  // from its goal
    RunFireAllocation(nullptr, 0, false, true, true);
    EXPECT_EQ(s->planningPosition.cellRow, 6);
    EXPECT_EQ(s->savedSubPosition, -2);
    EXPECT_EQ(e->planningPosition.cellRow, 8);
    RunFireAllocation(nullptr, 0, false, true, false);
    EXPECT_EQ(s->planningPosition.cellRow, 1);
    EXPECT_EQ(s->savedSubPosition, s->facing);
}

// The targeted strength: the target's maximum, halved for a real shooter
// below half its maximum base strength and again for a real target below
// half strength. The counts: 2 for a target above half strength, else 1,
// halved per side.
TEST(FireAllocationTest, TargetedStrengthAndCounts) {
    struct Case {
        bool shooterWeak, targetWeak, markerShooter;
        int strength, ownCount;
    };
    const Case cases[] = {
        {false, false, false, 40, 1}, {true, false, false, 20, 1}, {true, true, false, 10, 0},
        {false, true, false, 20, 0},  {true, true, true, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shooterWeak << c.targetWeak << c.markerShooter);
        FireWorld w;
        CommandTeam* t = w.Team(1, 1, 5, 5);
        CommandTeam* s = w.Team(0, 1, 5, 1, !c.markerShooter);
        t->maxStrength = 40;
        t->strength = c.targetWeak ? 19 : 40;
        s->maxBaseStrength = 30;
        s->baseStrength = c.shooterWeak ? 14 : 30;
        s->assignedTarget = t;
        EXPECT_EQ(TargetedStrength(0), c.strength);
        EXPECT_EQ(TargetedStrength(1), 0);
        int own = -1, other = -1;
        CountTargetedTeams(1, &own, &other);
        EXPECT_EQ(own, c.ownCount);
        EXPECT_EQ(other, 0);
    }
}

// EvaluateFireAt leaves every team's fire target, and the team's allocation
// cell and facing, as it found them (random fixtures).
TEST(FireAllocationTest, EvaluateFireAtPutsEveryFireTargetBack) {
    const int classes[] = {0, 1, 3, 4, 7, 8, 9, 11, 14, 18, 19, 20};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        FireWorld w;
        std::vector<CommandTeam*> teams;
        for (int side = 0; side < 2; ++side) {
            const int n = 2 + pick(6);
            for (int i = 0; i < n; ++i) {
                CommandTeam* t = w.Team(side, classes[pick(12)], pick(10), pick(10), pick(5) != 0);
                if (pick(3) != 0) Place(t);
                t->strength = static_cast<int16_t>(pick(t->maxStrength + 1));
                teams.push_back(t);
            }
        }
        for (CommandTeam* a : teams)
            for (CommandTeam* b : teams) {
                if (a->side == b->side) continue;
                // A marker fires with the map's exposure, and on a marker
                // by its soldiers' firepower: only two real teams' effect
                // is set.
                const int effect = pick(4) == 0 ? 0 : kFireEffectValues[pick(12)];
                if (a->real != 0 && b->real != 0) w.fire.Set(a, b, effect);
                if (pick(2) == 0) FireWorld::SeeBoth(a->position, b->position);
            }
        if (pick(2) == 0) {
            int32_t s1, s2;
            int c1, c2;
            SideFireReference(pick(2), &s1, &s2, &c1, &c2);
        }
        for (CommandTeam* t : teams) {
            if (pick(2) == 0) continue;
            std::vector<CommandTeam*> enemies;
            for (CommandTeam* e : teams)
                if (e->side != t->side) enemies.push_back(e);
            t->assignedTarget = enemies[static_cast<size_t>(pick(static_cast<int>(enemies.size())))];
        }
        std::vector<CommandTeam*> before;
        for (CommandTeam* t : teams) before.push_back(t->assignedTarget);
        CommandTeam* team = teams[static_cast<size_t>(pick(static_cast<int>(teams.size())))];
        const MapPosition cell = team->planningPosition;
        const int16_t facing = team->savedSubPosition;
        int32_t other = 0, own = 0;
        int ownCount = 0, otherCount = 0;
        EvaluateFireAt(team, FireWorld::Cell(pick(10), pick(10)), &other, &own, &ownCount, &otherCount);
        for (size_t i = 0; i < teams.size(); ++i) {
            EXPECT_EQ(teams[i]->assignedTarget, before[i]) << "team " << i;
            EXPECT_EQ(FireCandidatesOf(teams[i]), nullptr);
        }
        EXPECT_EQ(team->planningPosition.cellColumn, cell.cellColumn);
        EXPECT_EQ(team->planningPosition.cellRow, cell.cellRow);
        EXPECT_EQ(team->planningPosition.tileIndex, cell.tileIndex);
        EXPECT_EQ(team->savedSubPosition, facing);
    }
}

// A tank tries a forward cell. The enemy gun had the tank as its target: it
// loses it (step 2), the tank chooses the gun, and the gun, left without a
// target, chooses anew and takes the tank again (2 more on the tank's count).
// Strengths under fire: own 30 (the gun's maximum), other 50 (the tank's);
// both targets above half strength: counts 1 and 1. The rifles and the other
// team fire with effect 0 (soldiers without experience).
TEST(FireAllocationTest, EvaluateFireAtCountsWhoWouldShoot) {
    FireWorld w;
    CommandTeam* gun = w.Team(1, 15, 5, 8);
    CommandTeam* rifles = w.Team(1, 1, 2, 8);
    Place(gun);
    Place(rifles);
    CommandTeam* tank = w.Team(0, 11, 5, 1);
    CommandTeam* other = w.Team(0, 1, 8, 1);  // not placed: never a target
    Place(tank);
    ASSERT_EQ(tank->mobilityClass, 1);
    gun->maxStrength = gun->strength = 30;
    tank->maxStrength = tank->strength = 50;
    tank->maxBaseStrength = tank->baseStrength = 50;
    // The effects with the tank at the forward cell (from where it stands,
    // farther off, the same protection gives less).
    const MapPosition ahead = FireWorld::Cell(5, 5);
    w.fire.SetAt(tank, ahead, gun, gun->position, 20);
    w.fire.SetAt(gun, gun->position, tank, ahead, 39);
    w.fire.Set(gun, other, 39);
    w.fire.Silence(rifles);
    w.fire.Silence(other);
    RunFireAllocation(nullptr, 1, false, false, false);
    ASSERT_EQ(gun->assignedTarget, tank);
    ASSERT_EQ(rifles->assignedTarget, nullptr);
    const MapPosition forward = FireWorld::Cell(5, 5);
    int32_t otherStrength = -1, ownStrength = -1;
    int ownCount = -1, otherCount = -1;
    CommandTeam* chosen = EvaluateFireAt(tank, forward, &otherStrength, &ownStrength, &ownCount, &otherCount);
    EXPECT_EQ(chosen, gun);
    EXPECT_EQ(ownStrength, 30);
    EXPECT_EQ(otherStrength, 50);
    EXPECT_EQ(ownCount, 1);
    EXPECT_EQ(otherCount, 1);
    EXPECT_EQ(tank->shootersAssigned, 2);  // left as the evaluation made it
    EXPECT_EQ(gun->shootersAssigned, 2);
    EXPECT_EQ(gun->assignedTarget, tank);  // put back
    EXPECT_EQ(tank->assignedTarget, nullptr);
    EXPECT_EQ(tank->planningPosition.cellRow, 1);
}
