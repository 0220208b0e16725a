// Force replacements, resupply and losses on the demo tables: the chances in
// single precision, deliveries and day losses with fixed seeds. The draws
// named in the cases were worked out by hand from the generator's rule
// (seed = 31415621 x seed mod 10^8 + 1, value = |seed mod 32767|).
#include <gtest/gtest.h>

#include <vector>

#include "CampaignTestSupport.h"
#include "state/ForcePoolTable.h"
#include "state/Forces.h"
#include "state/GameState.h"
#include "state/Recruits.h"
#include "state/Replacements.h"
#include "state/Roster.h"
#include "state/RosterInvariants.h"
#include "state/UnitStructure.h"
#include "rules/GameRandom.h"

namespace {
enum : int { kPlatoon = 1 };  // demo template: head team and four teams, 35 soldiers

class ForceSupply : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        saved_ = gForcePoolTable;
        ClearUsedNames();
    }
    void TearDown() override {
        gForcePoolTable = saved_;
        GameStateHolder::Free();
        DemoGameData::TearDown();
    }
    ForcePoolTable saved_;
};

int SoldiersIn(const FormationNode& n) {
    int count = (n.roster ? n.roster->SoldierCount() : 0) + (n.reserve ? n.reserve->SoldierCount() : 0);
    for (const auto& c : n.children) count += SoldiersIn(*c);
    for (const auto& c : n.inactiveChildren) count += SoldiersIn(*c);
    return count;
}
}  // namespace

// A rate of 0.005 is 5 in 1000, 6 with the bonus: the product is taken in
// single precision (widened to double first it truncates to 4 and 5).
TEST_F(ForceSupply, ResupplyChancesAreSinglePrecisionThousandths) {
    GameStateHolder::CreateNew();
    struct Case {
        const char* what;
        float modifiers[5];
        int32_t strength;  // side 0's setting
        int32_t level;
        bool bonus;
        int32_t soldier, vehicle;  // ChanceInThousand of each
    } cases[] = {
        {"full supply", {1, 1, 1, 1, 1}, 2, 2, false, 5, 400},
        {"full supply with bonus", {1, 1, 1, 1, 1}, 2, 2, true, 6, 480},
        {"half supply", {1, 1, 1, 1, 1}, 2, 1, false, 2, 200},
        {"half supply with bonus", {1, 1, 1, 1, 1}, 2, 1, true, 3, 240},
        {"level 3 is full", {1, 1, 1, 1, 1}, 2, 3, false, 5, 400},
        {"strength 4 of 0.5..1.5", {0.5f, 0.75f, 1.0f, 1.25f, 1.5f}, 4, 2, false, 7, 600},
        {"strength 4 with bonus", {0.5f, 0.75f, 1.0f, 1.25f, 1.5f}, 4, 2, true, 9, 720},
        {"strength 0", {0.5f, 0.75f, 1.0f, 1.25f, 1.5f}, 0, 2, false, 2, 200},
        {"strength 1, half, bonus", {0.5f, 0.75f, 1.0f, 1.25f, 1.5f}, 1, 1, true, 2, 180},
        {"strength outside 0..4", {0.5f, 0.75f, 1.0f, 1.25f, 1.5f}, 7, 2, false, 5, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(std::begin(c.modifiers), std::end(c.modifiers), gForcePoolTable.difficultyModifiers);
        gForcePoolTable.repairRate[0] = 0.4f;
        gForcePoolTable.replacementRate[0] = 0.005f;
        GameStateHolder::Current()->campaign.params.options.strength[0] = c.strength;
        const ResupplyChances chances = GetResupplyChances(0, c.level, c.bonus);
        EXPECT_EQ(ChanceInThousand(chances.soldier), c.soldier);
        EXPECT_EQ(ChanceInThousand(chances.vehicle), c.vehicle);
    }
    const ResupplyChances none = GetResupplyChances(255, 2, false);
    EXPECT_EQ(none.soldier, 0.0f);
    EXPECT_EQ(none.vehicle, 0.0f);
}

TEST_F(ForceSupply, DeliveryDrawsOncePerUnitWithFixedSeeds) {
    // The rate of the chances below (5 in 1000 at full supply, 6 with the
    // bonus), whatever the demo pools give.
    gForcePoolTable.replacementRate[0] = 0.005f;
    // Soldier needs: one need of count 3. Seed 865 draws 8, 106 and 4 (mod
    // 1000); seed 723 draws 747, 379 and 5.
    struct Case {
        int32_t seed;
        int32_t level;
        bool bonus;
        int delivered;
    } cases[] = {
        {865, 2, false, 1},  // 4 < 5
        {723, 2, false, 0},  // 5 is not below 5
        {723, 2, true, 1},   // 5 < 6
        {865, 1, false, 0},  // 4 is not below 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        ReplacementPool pool;
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(pool.AddSoldierNeed(0, 0, 3, 0));
        ASSERT_EQ(pool.soldierNeedCounts, std::vector<uint16_t>{3});
        const ResupplyChances chances = GetResupplyChances(0, c.level, c.bonus);
        Roster roster(0);
        SetRandomSeed(c.seed);
        EXPECT_TRUE(pool.Deliver(roster, chances.soldier, chances.vehicle));
        EXPECT_TRUE(pool.IsEmpty());
        ASSERT_EQ(roster.SoldierCount(), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(roster.SoldierEntry(0)->soldierType, 0);
            EXPECT_EQ(roster.SoldierEntry(0)->role, 3);
        }
    }

    // Vehicles at 0.4: seed 0 draws 1, 836 and 8 (mod 1000). Type 5 is no
    // team type's vehicle, so it comes without a crew.
    ReplacementPool planes;
    for (int k = 0; k < 3; ++k) planes.AddVehicleNeed(5);
    Roster airfield(0);
    SetRandomSeed(0);
    planes.Deliver(airfield, 0.0f, 0.4f);
    EXPECT_EQ(airfield.VehicleCount(), 2);
    EXPECT_EQ(airfield.VehicleType(1), 5);
    EXPECT_EQ(airfield.SoldierCount(), 0);
    EXPECT_TRUE(planes.IsEmpty());

    // A Stuart (team type 6: four crew of soldier type 6, roles 1, 2, 0, 0).
    ReplacementPool tank;
    tank.AddVehicleNeed(0);
    Roster depot(0);
    SetRandomSeed(0);
    tank.Deliver(depot, 0.0f, 0.4f);
    ASSERT_EQ(depot.VehicleCount(), 1);
    EXPECT_EQ(depot.VehicleType(0), 0);
    ASSERT_EQ(depot.SoldierCount(), 4);
    const int16_t roles[4] = {1, 2, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(depot.SoldierEntry(i)->soldierType, 6) << i;
        EXPECT_EQ(depot.SoldierEntry(i)->role, roles[i]) << i;
    }
}

// The 35 soldiers of a platoon each draw once (teams from the last, members
// from slot 9 down). Seed 3 draws, mod 100: 72 3 17 14 95 57 88 5 43 95 29 80
// 28 47 18 58 97 66 0 10 27 6 66 43 20 69 91 24 31 92 50 16 36 37 21.
TEST_F(ForceSupply, DayAvailabilityLosesWholePercentsInSinglePrecision) {
    struct Case {
        float personnel;  // first availability factor of the day
        int32_t day;
        int lost;
    } cases[] = {
        {0.30f, 0, 27},   // 1 - 0.3f is 70 in single precision (69 in double: 26 lost)
        {0.5f, 0, 21},    // 50
        {0.30f, 99, 27},  // a day outside the calendar counts as day 0
        {1.0f, 0, 0},     // both factors 1: nothing is drawn
        {1.5f, 0, 0},     // clamped to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.personnel);
        SetRandomSeed(5);
        CampaignForce force;
        force.trees.emplace_back(gUnitStructureTable->Instantiate(kPlatoon, "Test", nullptr));
        ASSERT_EQ(SoldiersIn(*force.trees[0]), 35);
        ForcePoolEntry entry;
        entry.side = 0;
        entry.factorA[0] = c.personnel;
        entry.factorA[1] = 0.0f;
        entry.factorB[0] = 1.0f;
        SetRandomSeed(3);
        force.ApplyDayAvailability(entry, c.day, 2);
        EXPECT_EQ(SoldiersIn(*force.trees[0]), 35 - c.lost);
        if (c.lost == 0) EXPECT_EQ(GetRandomSeed(), 3);
        std::string why;
        if (force.trees[0]->roster) EXPECT_TRUE(CheckRosterInvariants(*force.trees[0]->roster, &why)) << why;
    }
}
