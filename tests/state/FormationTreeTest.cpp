// Formation trees built from the demo templates: ids, names, costs, searches
// and the saved block.
#include <gtest/gtest.h>

#include <cstring>

#include "CampaignTestSupport.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "state/Recruits.h"
#include "state/Roster.h"
#include "state/RosterInvariants.h"
#include "state/RosterServices.h"
#include "state/UnitStructure.h"
#include "data/Nations.h"

namespace {
// Demo templates (unitstructure.txt).
enum : int { kCompany = 0, kPlatoon = 1, kArmour = 2, kATSection = 3, kPanzerzug = 6 };

std::string TreeBytes(const FormationNode& node) {
    ScopedStream f(std::tmpfile());
    EXPECT_TRUE(node.Write(f.get()));
    long n = std::ftell(f.get());
    std::string out(static_cast<size_t>(n), '\0');
    std::rewind(f.get());
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f.get()), out.size());
    return out;
}

class FormationTree : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        ASSERT_NE(gUnitStructureTable, nullptr);
        SetRandomSeed(99);
        ClearUsedNames();
    }
    int32_t TeamValue(int side, int type) { return TeamTypeAt(side, type).value; }
};

void ExpectSoundRosters(const FormationNode& n) {
    for (const Roster* r : {n.roster.get(), n.reserve.get()}) {
        std::string why;
        if (r) EXPECT_TRUE(CheckRosterInvariants(*r, &why)) << n.name << ": " << why;
    }
    for (const auto& c : n.children) ExpectSoundRosters(*c);
    for (const auto& c : n.inactiveChildren) ExpectSoundRosters(*c);
}
}  // namespace

TEST_F(FormationTree, InstantiationGivesIdsNamesTeamsAndCosts) {
    std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->id, 256);
    EXPECT_STREQ(company->name, "Rifle Company");
    ASSERT_EQ(company->children.size(), 2u);
    EXPECT_EQ(company->children[0]->id, 512);
    EXPECT_EQ(company->children[1]->id, 768);
    EXPECT_STREQ(company->children[0]->name, "1st Rifle Platoon");
    EXPECT_STREQ(company->children[1]->name, "2nd Rifle Platoon");
    EXPECT_EQ(company->children[1]->parent, company.get());
    EXPECT_EQ(gUnitStructureTable->nextFormationId, 1024);
    ExpectSoundRosters(*company);

    // Own teams carry the node's id in their upper bits and numbers 1.. below.
    ASSERT_NE(company->roster, nullptr);
    ASSERT_EQ(company->roster->TeamCount(), 3);
    EXPECT_EQ(company->roster->TeamTypeId(0), 4);  // the head team first
    for (int t = 0; t < 3; ++t) EXPECT_EQ(company->roster->TeamFormationId(t), 256 | (t + 1));
    EXPECT_EQ(company->children[0]->roster->TeamCount(), 5);
    EXPECT_EQ(company->children[0]->roster->TeamFormationId(4), 512 | 5);
    EXPECT_EQ(gUnitStructureTable->At(kCompany)->TotalTeamCount(), 3 + 2 * 5);

    const int32_t expected = TeamValue(0, 4) + TeamValue(0, 2) + TeamValue(0, 1) +
                             2 * (TeamValue(0, 4) + 3 * TeamValue(0, 0) + TeamValue(0, 3));
    EXPECT_EQ(gUnitStructureTable->CostOf(kCompany, 0, 1.0f, 1.0f), expected);
    EXPECT_EQ(company->Strength(false), expected);
    EXPECT_EQ(gUnitStructureTable->CostOf(kArmour, 0, 1.0f, 0.5f),
              static_cast<int32_t>(TeamValue(0, 7) * 0.5f) + static_cast<int32_t>(TeamValue(0, 6) * 0.5f));
    EXPECT_EQ(gUnitStructureTable->CostOf(99, 0, 1.0f, 1.0f), 0);
    std::vector<int16_t> types;
    gUnitStructureTable->At(kCompany)->AllTeamTypes(&types);
    EXPECT_EQ(types, (std::vector<int16_t>{2, 1, 0, 0, 0, 3, 0, 0, 0, 3}));

    // A class-6 sibling neither takes a number nor advances the numbering.
    FormationNode* armour = gUnitStructureTable->Instantiate(kArmour, "", company.get());
    EXPECT_STREQ(armour->name, "Armour Support");
    company->AddChild(std::unique_ptr<FormationNode>(armour));
    company->children.erase(company->children.begin() + 1);  // now: platoon, armour
    std::unique_ptr<FormationNode> next(gUnitStructureTable->Instantiate(kPlatoon, nullptr, company.get()));
    EXPECT_STREQ(next->name, "2nd Rifle Platoon");
    EXPECT_EQ(next->id, 1280);
}

TEST_F(FormationTree, SearchesOverTheTree) {
    FormationList force;
    force.emplace_back(gUnitStructureTable->Instantiate(kCompany, "Able", nullptr));
    force.emplace_back(gUnitStructureTable->Instantiate(kATSection, "", nullptr));
    FormationNode* able = force[0].get();
    EXPECT_EQ(FindFormationById(force, 768 | 3), able->children[1].get());
    EXPECT_EQ(FindFormationById(force, 1024), force[1].get());
    EXPECT_EQ(FindFormationById(force, 4096), nullptr);
    std::vector<FormationNode*> kind2;
    CollectFormations(force, &kind2, 0, 2, false);
    ASSERT_EQ(kind2.size(), 2u);
    EXPECT_EQ(kind2[0], able->children[0].get());
    able->children[0]->held = 1;
    kind2.clear();
    CollectFormations(force, &kind2, -1, -1, true);
    EXPECT_EQ(kind2.size(), 3u);  // the held platoon is left out; children come before their parent
    EXPECT_EQ(kind2[1], able);
    EXPECT_EQ(FindStrongestFormation(force, -1, false), able);
    EXPECT_EQ(FindStrongestFormation(force, 6, false), force[1].get());
    EXPECT_EQ(FindStrongestOfClasses(force, {6, 0}, false), able);
    std::vector<FormationNode*> heldOrAssigned;
    able->CollectHeldOrAssigned(&heldOrAssigned);
    EXPECT_EQ(heldOrAssigned.size(), 1u);
    EXPECT_TRUE(able->AnyChildHeldOrAssigned());
    EXPECT_EQ(MoveFormationChild(able->inactiveChildren, able->children, 1), 1);
    EXPECT_EQ(MoveFormationChild(able->inactiveChildren, able->children, 5), -1);
    std::vector<FormationNode*> inactive;
    able->CollectInactive(&inactive);
    EXPECT_EQ(inactive.size(), 1u);
}

TEST_F(FormationTree, SavedBlockRoundTripsByteForByte) {
    std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
    company->children[0]->held = 1;
    company->children[1]->reserve = std::make_unique<Roster>(0);
    company->roster->teams[1]->data.slot = 4;
    MoveFormationChild(company->inactiveChildren, company->children, 1);
    std::strcpy(company->name, std::string(63, 'X').c_str());
    const std::string bytes = TreeBytes(*company);

    gUnitStructureTable->nextFormationId = 256;  // as in a freshly started program
    ScopedStream f = TextStream(bytes);
    std::unique_ptr<FormationNode> back = ReadFormationNode(f.get(), nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(TreeBytes(*back), bytes);
    EXPECT_EQ(back->id, 256);
    EXPECT_EQ(std::string(back->name), std::string(63, 'X'));
    EXPECT_EQ(back->templ, gUnitStructureTable->At(kCompany));
    ASSERT_EQ(back->children.size(), 1u);
    ASSERT_EQ(back->inactiveChildren.size(), 1u);
    EXPECT_EQ(back->children[0]->held, 1);
    EXPECT_EQ(back->children[0]->parent, back.get());
    EXPECT_NE(back->inactiveChildren[0]->reserve, nullptr);
    EXPECT_TRUE(back->HasAssignedTeams());
    ExpectSoundRosters(*back);

    // New formations must not reuse the ids of the loaded ones.
    FormationList loaded;
    loaded.push_back(std::move(back));
    ReserveFormationIdsAbove(LargestFormationId(loaded));
    std::unique_ptr<FormationNode> fresh(gUnitStructureTable->Instantiate(kArmour, "", nullptr));
    EXPECT_GT(fresh->id, 768);

    // A copy is a deep copy with the same saved form.
    FormationNode copy(*loaded[0], nullptr);
    EXPECT_EQ(TreeBytes(copy), bytes);

    // Short blocks and trees that nest too deep are refused.
    for (size_t cut : {size_t{1}, size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
        ScopedStream g = TextStream(bytes.substr(0, cut));
        EXPECT_EQ(ReadFormationNode(g.get(), nullptr), nullptr) << cut;
    }
    std::string deep;
    const std::string node = std::string("\xff\xff\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 12);
    for (int i = 0; i < 40; ++i) deep += node + std::string("\x01\x00", 2);
    ScopedStream g = TextStream(deep);
    EXPECT_EQ(ReadFormationNode(g.get(), nullptr), nullptr);
}

TEST_F(FormationTree, NamesTakeTheNumberingWordAsItStands) {
    std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
    const UnitStructure* platoon = gUnitStructureTable->At(kPlatoon);
    char name[64];
    platoon->MakeName(company.get(), name, sizeof name);
    EXPECT_STREQ(name, "3rd Rifle Platoon");  // the demo words end in a blank
    std::strcpy(gNations.nations[0].unitNames[2], "No.");
    platoon->MakeName(company.get(), name, sizeof name);
    EXPECT_STREQ(name, "No.Rifle Platoon");  // nothing is put between the two
    platoon->MakeName(company.get(), name, 8);
    EXPECT_STREQ(name, "No.Rifl");  // cut to size - 1
    platoon->MakeName(nullptr, name, sizeof name);
    EXPECT_STREQ(name, "Rifle Platoon");
    for (int k = 0; k < 18; ++k)  // 20 children: the nation has no word 20
        company->AddChild(std::unique_ptr<FormationNode>(gUnitStructureTable->Instantiate(kPlatoon, "x", nullptr)));
    platoon->MakeName(company.get(), name, sizeof name);
    EXPECT_STREQ(name, "Rifle Platoon");
}

// Refit of a company whose second platoon kept only its head team (three
// soldiers): below its two teams it dissolves into the pool and goes to the
// inactive children, and the pool cannot re-form it; held, it stays.
TEST_F(FormationTree, RefitDissolvesAWeakLeafUnlessItIsHeld) {
    struct Case {
        bool held;
        size_t active, inactive;
        int poolSoldiers, platoonTeams;
    } cases[] = {{false, 1, 1, 3, 0}, {true, 2, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
        FormationNode* second = company->children[1].get();
        for (int t = second->roster->TeamCount() - 1; t >= 1; --t) second->roster->RemoveTeam(t, true);
        ASSERT_EQ(second->roster->SoldierCount(), 3);
        second->held = c.held;
        Roster pool(0);
        EXPECT_TRUE(company->Refit(pool));
        EXPECT_EQ(company->children.size(), c.active);
        EXPECT_EQ(company->inactiveChildren.size(), c.inactive);
        EXPECT_EQ(pool.SoldierCount(), c.poolSoldiers);
        EXPECT_EQ(second->roster->TeamCount(), c.platoonTeams);  // an inactive one keeps its empty roster
        EXPECT_EQ(company->roster->TeamCount(), 3);
        ExpectSoundRosters(*company);
    }
}

TEST_F(FormationTree, CollapseMovesTeamsIntoTheFormationOfTheKind) {
    // A platoon (kind 2) with two kind-0 children and one inactive child.
    std::unique_ptr<FormationNode> platoon(gUnitStructureTable->Instantiate(kPlatoon, "P", nullptr));  // 256
    for (int n : {kArmour, kATSection})
        platoon->AddChild(std::unique_ptr<FormationNode>(gUnitStructureTable->Instantiate(n, "", platoon.get())));
    platoon->inactiveChildren.emplace_back(gUnitStructureTable->Instantiate(kArmour, "", platoon.get()));
    ASSERT_TRUE(platoon->CollapseToKind(2));
    EXPECT_TRUE(platoon->children.empty());
    EXPECT_TRUE(platoon->inactiveChildren.empty());
    const Roster& r = *platoon->roster;
    // Its own five, then Sherman and Stuart, then the gun and the half-track;
    // the inactive child's teams go with it.
    const int16_t types[9] = {4, 0, 0, 0, 3, 7, 6, 5, 8};
    ASSERT_EQ(r.TeamCount(), 9);
    for (int t = 0; t < 9; ++t) {
        EXPECT_EQ(r.TeamTypeId(t), types[t]) << t;
        EXPECT_EQ(r.TeamFormationId(t), 256 | (t + 1)) << t;
        EXPECT_EQ(r.TeamSlot(t), -1) << t;
    }
    EXPECT_EQ(r.VehicleCount(), 4);
    ExpectSoundRosters(*platoon);

    // A parent without a roster gets one of the side of the node whose teams
    // move up (here a side-1 formation under a side-0 company).
    std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
    company->roster.reset();
    company->children.clear();
    company->AddChild(std::unique_ptr<FormationNode>(gUnitStructureTable->Instantiate(kPanzerzug, "", company.get())));
    ASSERT_TRUE(company->CollapseToKind(3));
    ASSERT_NE(company->roster, nullptr);
    EXPECT_EQ(company->roster->side, 1);
    EXPECT_EQ(company->roster->TeamCount(), 2);
    EXPECT_TRUE(company->children.empty());
    ExpectSoundRosters(*company);
}

TEST_F(FormationTree, DistributeTeamsFillsBattleGroupSlots) {
    // The platoon's teams: 0 head, 1..3 squads, 4 bazooka; id 256.
    struct Case {
        const char* what;
        int mode;
        int32_t nextSlot;
        int remaining;
        int targetTeamsBefore;   // blank teams already in the target
        bool result;
        int32_t nextSlotAfter;
        int remainingAfter;
        std::vector<int32_t> movedIds;  // formation ids of the moved teams, in target order
    } cases[] = {
        {"assigned teams only", 0, 7, 5, 0, true, 9, 3, {256 | 2, 256 | 4}},
        {"assigned, one place", 0, 7, 1, 0, true, 8, 0, {256 | 2}},
        {"any team, room for all", 1, 0, 10, 0, true, 5, 5, {256 | 1, 256 | 2, 256 | 3, 256 | 4, 256 | 5}},
        {"any team, three places", 1, 14, 3, 0, true, 17, 0, {256 | 1, 256 | 2, 256 | 3}},
        {"a target of 19 takes two", 2, 19, 5, 19, false, 21, 3, {256 | 1, 256 | 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gUnitStructureTable->nextFormationId = 256;
        std::unique_ptr<FormationNode> platoon(gUnitStructureTable->Instantiate(kPlatoon, "P", nullptr));
        platoon->roster->TeamEntry(1)->slot = 22;
        platoon->roster->TeamEntry(3)->slot = 22;
        Roster target(0);
        for (int k = 0; k < c.targetTeamsBefore; ++k) {
            RosterTeamData blank;
            InitRosterTeamData(&blank);
            blank.formationId = 4096 | (k + 1);
            target.AddTeam(255, blank);
        }
        int32_t next = c.nextSlot;
        int remaining = c.remaining;
        EXPECT_EQ(platoon->DistributeTeams(target, next, remaining, c.mode), c.result);
        EXPECT_EQ(next, c.nextSlotAfter);
        EXPECT_EQ(remaining, c.remainingAfter);
        std::vector<int32_t> moved;
        for (int t = c.targetTeamsBefore; t < target.TeamCount(); ++t) {
            moved.push_back(target.TeamFormationId(t));
            EXPECT_EQ(target.TeamSlot(t), c.nextSlot + (t - c.targetTeamsBefore));
        }
        EXPECT_EQ(moved, c.movedIds);
        EXPECT_EQ(platoon->roster->TeamCount(), 5 - static_cast<int>(moved.size()));
        ExpectSoundRosters(*platoon);
    }
    // Children follow their parent while places remain; no roster or nothing
    // to give is false.
    gUnitStructureTable->nextFormationId = 256;
    std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
    Roster target(0);
    int32_t next = 0;
    int remaining = 4;
    EXPECT_TRUE(company->DistributeTeams(target, next, remaining, 1));
    ASSERT_EQ(target.TeamCount(), 4);
    EXPECT_EQ(target.TeamFormationId(3), 512 | 1);  // the first platoon's head team
    FormationNode empty("E", 4096, nullptr, nullptr);
    EXPECT_FALSE(empty.DistributeTeams(target, next, remaining, 1));
}

// The company lost its head team (Platoon HQ: soldier types 7, 1, 0, roles 4,
// 1, 0) and the pool is empty: the best soldier below it (rank 9 in the second
// platoon) is promoted, his platoon dissolves into the pool and the head team
// is made from it.
TEST_F(FormationTree, EnsureHeadTeamPromotesTheBestSoldierBelow) {
    std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
    ASSERT_TRUE(company->roster->RemoveTeam(0, true));
    FormationNode* second = company->children[1].get();
    RosterSoldierData* best = second->roster->SoldierEntry(second->roster->TeamEntry(2)->members[5]);
    best->rank = 9;
    std::strcpy(best->name, "Best");
    const std::string firstBefore = TreeBytes(*company->children[0]);
    auto total = [&](const Roster& pool) {
        int n = pool.SoldierCount();
        std::vector<const FormationNode*> all = {company.get()};
        for (const auto& c : company->children) all.push_back(c.get());
        for (const auto& c : company->inactiveChildren) all.push_back(c.get());
        for (const FormationNode* f : all) n += f->roster ? f->roster->SoldierCount() : 0;
        return n;
    };
    Roster pool(0);
    const int before = total(pool);
    EXPECT_TRUE(company->EnsureHeadTeam(pool));
    const int head = company->roster->FindTeamOfType(4, 0);
    ASSERT_GE(head, 0);
    const RosterSoldierData* leader = company->roster->SoldierEntry(company->roster->TeamEntry(head)->members[0]);
    ASSERT_NE(leader, nullptr);
    EXPECT_STREQ(leader->name, "Best");
    EXPECT_EQ(leader->soldierType, 7);
    EXPECT_EQ(leader->role, 4);
    EXPECT_EQ(company->roster->TeamMemberCount(head), 3);
    EXPECT_EQ(company->roster->TeamFormationId(head) & ~0xFF, 256);
    EXPECT_EQ(TreeBytes(*company->children[0]), firstBefore);  // the first platoon is untouched
    EXPECT_EQ(total(pool), before);                             // nobody is lost
    ExpectSoundRosters(*company);

    // A head team already there: nothing to do.
    Roster none(0);
    const std::string bytes = TreeBytes(*company);
    EXPECT_TRUE(company->EnsureHeadTeam(none));
    EXPECT_EQ(TreeBytes(*company), bytes);
}
