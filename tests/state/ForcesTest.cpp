// Forces on the demo templates: the choice of formations for battle groups,
// single teams held back, the scheduled changes and the size class.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CampaignTestSupport.h"
#include "state/ForcePoolTable.h"
#include "state/Forces.h"
#include "state/Recruits.h"
#include "state/Roster.h"
#include "state/RosterServices.h"
#include "state/UnitStructure.h"
#include "rules/GameRandom.h"

namespace {
// Demo templates: a company (kind 3, class 0) holds two platoons (kind 2);
// the armour (class 6) holds a Sherman and a Stuart team.
enum : int { kCompany = 0, kArmour = 2, kATSection = 3 };

ForcePoolChange Change(int16_t turn, int16_t threshold, bool optional, bool add, const char* name, int16_t templ) {
    ForcePoolChange c;
    c.turn = turn;
    c.threshold = threshold;
    c.optional = optional ? 1 : 0;
    c.add = add ? 1 : 0;
    std::strcpy(c.name, name);
    c.templateNumber = templ;
    return c;
}

ForcePoolUnitLine Line(const char* name, int16_t templ) {
    ForcePoolUnitLine l;
    std::strcpy(l.name, name);
    l.templateNumber = templ;
    return l;
}

std::vector<std::string> TreeNames(const CampaignForce& f) {
    std::vector<std::string> names;
    for (const auto& t : f.trees) names.push_back(t->name);
    return names;
}

class Forces : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        SetRandomSeed(42);
        ClearUsedNames();
        gUnitStructureTable->nextFormationId = 256;
        entry.id = 7;
        entry.side = 0;
        // Ids: Able 256 (platoons 512, 768), Baker 1024 (1280, 1536), Tanks 1792.
        entry.unitLines = {Line("Able", kCompany), Line("Baker", kCompany), Line("Tanks", kArmour)};
    }
    ForcePoolEntry entry;
};
}  // namespace

TEST_F(Forces, FormationChoiceHoldsTheStrongestOfTheKindAsked) {
    CampaignForce force;
    force.BuildFromPool(entry, 0, 2);
    ASSERT_EQ(TreeNames(force), (std::vector<std::string>{"Able", "Baker", "Tanks"}));
    EXPECT_EQ(force.classes, std::vector<int32_t>{0});
    ASSERT_EQ(force.available.size(), 2u);  // the two companies; the armour is of class 6
    EXPECT_EQ(force.SizeClass(), 0);
    struct Case {
        const char* what;
        int32_t id, slotKind, classId;
        int32_t chosen;
    } cases[] = {
        {"any platoon: the first of equals", -1, 2, 0, 512},
        {"the next one not held", -1, 3, 0, 768},
        {"a company's id asks below it", 1024, 2, 0, 1280},
        {"a platoon of the kind asked", 1536, 2, 0, 1536},
        {"slot kind 1 asks kind 0: none below a platoon", 1536, 1, 0, -1},
        {"slot kind 4 asks nothing", -1, 4, 0, -1},
        {"an id nobody has", 8192, 2, 0, -1},
        {"no platoon of class 6", -1, 2, 6, -1},
        {"every platoon held", -1, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(force.ChooseFormation(c.id, c.slotKind, c.classId), c.chosen);
        if (c.chosen == -1) continue;
        FormationNode* f = force.FindAvailable(c.chosen);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->held, 1);
        for (int t = 0; t < f->roster->TeamCount(); ++t) EXPECT_EQ(f->roster->TeamSlot(t), 22);
    }
    EXPECT_TRUE(force.SetHeldById(512, false));
    EXPECT_EQ(force.FindAvailable(512)->roster->TeamSlot(0), -1);
    EXPECT_FALSE(force.SetHeldById(8192, false));

    EXPECT_EQ(force.ChooseRoot(0), 256);
    EXPECT_EQ(force.root, force.FindAvailable(256));
    force.SetClasses(5);
    EXPECT_EQ(force.classes, (std::vector<int32_t>{0, 4}));
    force.SetClasses(3);
    EXPECT_EQ(force.classes, std::vector<int32_t>{0});
}

TEST_F(Forces, SizeClassCountsTheAvailableCompanies) {
    struct Case {
        int companies, sizeClass;
    } cases[] = {{2, 0}, {3, 1}, {4, 1}, {5, 2}, {7, 2}, {8, 3}};
    for (const Case& c : cases) {
        entry.unitLines.clear();
        for (int k = 0; k < c.companies; ++k) entry.unitLines.push_back(Line("C", kCompany));
        CampaignForce force;
        force.BuildFromPool(entry, 0, 2);
        EXPECT_EQ(force.SizeClass(), c.sizeClass) << c.companies;
    }
}

TEST_F(Forces, SingleTeamsAreHeldFromDetachedFormations) {
    CampaignForce force;
    force.BuildFromPool(entry, 0, 2);
    ASSERT_EQ(force.detached.size(), 1u);  // the armour stands apart
    const int32_t sherman = 1792 | 1, stuart = 1792 | 2;
    // Held without a target: the team stays and gets slot 22.
    EXPECT_TRUE(force.HoldTeamById(stuart, true, -1, nullptr));
    EXPECT_EQ(force.TeamFormationIdAt(0), stuart);
    EXPECT_EQ(force.TeamFormationIdAt(1), -1);
    // Held into a battle group's roster at slot 15.
    Roster group(0);
    EXPECT_TRUE(force.HoldTeamById(sherman, true, 15, &group));
    ASSERT_EQ(group.TeamCount(), 1);
    EXPECT_EQ(group.TeamFormationId(0), sherman);
    EXPECT_EQ(group.TeamSlot(0), 15);
    // A team that is no longer there answers with the flag; an unknown
    // formation with false.
    EXPECT_TRUE(force.HoldTeamById(sherman, true, 15, &group));
    EXPECT_FALSE(force.HoldTeamById(sherman, false, -1, nullptr));
    EXPECT_FALSE(force.HoldTeamById(8192 | 1, true, 15, &group));
    EXPECT_TRUE(force.HoldTeamById(stuart, false, -1, nullptr));
    EXPECT_EQ(force.TeamFormationIdAt(0), -1);

    // Giving the team back; a team of a formation the force does not have stays.
    EXPECT_TRUE(force.ReturnAllTeams(group));
    EXPECT_EQ(group.TeamCount(), 0);
    EXPECT_EQ(force.FindFormation(1792, nullptr, nullptr)->roster->TeamCount(), 2);
    RosterTeamData stray;
    InitRosterTeamData(&stray);
    stray.formationId = 8192 | 1;
    group.AddTeam(255, stray);
    EXPECT_FALSE(force.ReturnAllTeams(group));
    EXPECT_EQ(group.TeamCount(), 1);
}

TEST_F(Forces, ScheduledChangesApplyOnTheirTurnAndThreshold) {
    entry.changes = {
        Change(5, 2, false, true, "Reinforcement", kATSection),
        Change(5, 4, false, true, "Dropped", kATSection),
        Change(5, 4, true, true, "Waiting", kATSection),
        Change(5, 0, false, false, "tanks", kArmour),  // differs in letter case
        Change(9, 0, false, false, "Tanks", kArmour),
    };
    CampaignForce force;
    force.BuildFromPool(entry, 0, 2);  // turn 0: none is due
    auto done = [this] {
        std::vector<int16_t> d;
        for (const ForcePoolChange& c : entry.changes) d.push_back(c.done);
        return d;
    };
    EXPECT_EQ(done(), (std::vector<int16_t>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(force.ApplyScheduledChanges(5, 0, 3));
    EXPECT_EQ(TreeNames(force), (std::vector<std::string>{"Able", "Baker", "Tanks", "Reinforcement"}));
    EXPECT_EQ(done(), (std::vector<int16_t>{1, 1, 0, 1, 0}));
    EXPECT_FALSE(force.ApplyScheduledChanges(8, 0, 3));  // the optional one still waits for threshold 4
    force.detached.clear();
    force.RebuildDetached(false);
    ASSERT_EQ(force.detached.size(), 2u);
    EXPECT_TRUE(force.ApplyScheduledChanges(9, 0, 4));
    EXPECT_EQ(TreeNames(force), (std::vector<std::string>{"Able", "Baker", "Reinforcement", "Waiting"}));
    EXPECT_EQ(done(), (std::vector<int16_t>{1, 1, 1, 1, 1}));
    // The removed tree left the lists with it.
    for (FormationNode* d : force.detached) EXPECT_STRNE(d->name, "Tanks");
    EXPECT_FALSE(force.ApplyScheduledChanges(20, 0, 9));
}

// IsInTree: equal ids, or the sub-tree of the tree node with rootId holds the
// id, the node itself included; ids compare without their low 8 bits.
TEST_F(Forces, TreeMembershipStartsAtTheNodeItself) {
    CampaignForce force;
    force.BuildFromPool(entry, 0, 2);
    struct Case {
        const char* what;
        int32_t rootId, id;
        bool inTree;
    } cases[] = {
        {"equal ids", 256, 256, true},
        {"a team of the company itself", 256, 256 | 3, true},
        {"a company id with team bits", 256 | 5, 256 | 1, true},
        {"a team of a platoon below", 256, 768 | 2, true},
        {"a platoon of the other company", 256, 1280 | 1, false},
        {"the company is not below its platoon", 512, 256 | 1, false},
        {"a platoon's own team", 512, 512 | 4, true},
        {"equal ids nobody has", 8192, 8192, true},
        {"a root nobody has", 8192, 8192 | 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(force.IsInTree(c.rootId, c.id), c.inTree) << c.what;
}

// A removal whose template number names no template removes nothing (not even
// a tree read without a template under the same name), yet is done.
TEST_F(Forces, RemovalOfAnUnknownTemplateRemovesNothing) {
    entry.changes = {Change(5, 0, false, false, "Orphan", 999)};
    CampaignForce force;
    force.BuildFromPool(entry, 0, 2);
    force.trees.push_back(std::make_unique<FormationNode>("Orphan", 4096, nullptr, nullptr));
    EXPECT_TRUE(force.ApplyScheduledChanges(5, 0, 3));
    EXPECT_EQ(TreeNames(force), (std::vector<std::string>{"Able", "Baker", "Tanks", "Orphan"}));
    EXPECT_EQ(entry.changes[0].done, 1);
}
