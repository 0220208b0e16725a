// Formation trees built from the demo templates: ids, names, costs, searches
// and the saved block.
#include <gtest/gtest.h>

#include <cstring>

#include "CampaignTestSupport.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "campaign/state/Recruits.h"
#include "campaign/state/Roster.h"
#include "campaign/state/RosterInvariants.h"
#include "campaign/state/UnitStructure.h"

namespace {
// Demo templates (unitstructure.txt).
enum : int { kCompany = 0, kPlatoon = 1, kArmour = 2, kATSection = 3 };

// The saved form of a tree as a string, so that two trees can be compared byte for byte. The
// length is the stream position after Write, so Write must leave the stream at the end of what it
// wrote.
std::string TreeBytes(const FormationNode& node) {
    ScopedStream f(std::tmpfile());
    EXPECT_TRUE(node.Write(f.get()));
    long n = std::ftell(f.get());
    std::string out(static_cast<size_t>(n), '\0');
    std::rewind(f.get());
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f.get()), out.size());
    return out;
}

// Loads the demo data for each test and fixes the random seed, so names and rosters built from
// random draws come out the same on each run. The tests name ids outright, so the set-up must
// leave the id counter at 256.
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

// Walks the whole tree, inactive children included. A node may lack either roster, so a null one
// is passed over.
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
    // Ids go up in steps of 256, the parent before its children: 256, 512, 768, and 1024 is the
    // next free one. The step leaves the low eight bits for team numbers.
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

    // The company's own three teams, then two platoons of five: a head team of type 4, three of
    // type 0 and one of type 3.
    const int32_t expected = TeamValue(0, 4) + TeamValue(0, 2) + TeamValue(0, 1) +
                             2 * (TeamValue(0, 4) + 3 * TeamValue(0, 0) + TeamValue(0, 3));
    EXPECT_EQ(gUnitStructureTable->CostOf(kCompany, 0, 1.0f, 1.0f), expected);
    EXPECT_EQ(company->Strength(false), expected);
    // Each team's cost is cut to a whole number before the sum. Values 5 and 7 at one half would
    // give 2 + 3 = 5, not 6.
    EXPECT_EQ(gUnitStructureTable->CostOf(kArmour, 0, 1.0f, 0.5f),
              static_cast<int32_t>(TeamValue(0, 7) * 0.5f) + static_cast<int32_t>(TeamValue(0, 6) * 0.5f));
    EXPECT_EQ(gUnitStructureTable->CostOf(99, 0, 1.0f, 1.0f), 0);
    std::vector<int16_t> types;
    gUnitStructureTable->At(kCompany)->AllTeamTypes(&types);
    // Ten types for thirteen teams: the three head teams of type 4 are not listed.
    EXPECT_EQ(types, (std::vector<int16_t>{2, 1, 0, 0, 0, 3, 0, 0, 0, 3}));

    // A class-6 sibling neither takes a number nor advances the numbering.
    FormationNode* armour = gUnitStructureTable->Instantiate(kArmour, "", company.get());
    EXPECT_STREQ(armour->name, "Armour Support");
    company->AddChild(std::unique_ptr<FormationNode>(armour));
    // Dropping the second platoon frees its number but not its id. The armour took 1024, so the
    // next platoon is the 2nd again but gets id 1280.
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
    // The team number in the low bits is ignored: 768 | 3 = 771 finds the node 768.
    EXPECT_EQ(FindFormationById(force, 768 | 3), able->children[1].get());
    EXPECT_EQ(FindFormationById(force, 1024), force[1].get());
    EXPECT_EQ(FindFormationById(force, 4096), nullptr);
    std::vector<FormationNode*> kind2;
    CollectFormations(force, &kind2, 0, 2, false);
    ASSERT_EQ(kind2.size(), 2u);
    EXPECT_EQ(kind2[0], able->children[0].get());
    able->children[0]->held = 1;
    kind2.clear();
    // Here -1 accepts any value for both filters, and true leaves out held nodes: the second
    // platoon, the company and the section remain.
    CollectFormations(force, &kind2, -1, -1, true);
    EXPECT_EQ(kind2.size(), 3u);  // the held platoon is left out; children come before their parent
    EXPECT_EQ(kind2[1], able);
    EXPECT_EQ(FindStrongestFormation(force, -1, false), able);
    EXPECT_EQ(FindStrongestFormation(force, 6, false), force[1].get());
    // The company wins although class 6 is listed first.
    EXPECT_EQ(FindStrongestOfClasses(force, {6, 0}, false), able);
    std::vector<FormationNode*> heldOrAssigned;
    able->CollectHeldOrAssigned(&heldOrAssigned);
    EXPECT_EQ(heldOrAssigned.size(), 1u);
    EXPECT_TRUE(able->AnyChildHeldOrAssigned());
    // The destination list comes first, then the source and the index in it. One child is left
    // after this move, so index 5 is out of range and gives -1.
    EXPECT_EQ(MoveFormationChild(able->inactiveChildren, able->children, 1), 1);
    EXPECT_EQ(MoveFormationChild(able->inactiveChildren, able->children, 5), -1);
    std::vector<FormationNode*> inactive;
    able->CollectInactive(&inactive);
    EXPECT_EQ(inactive.size(), 1u);
}

TEST_F(FormationTree, SavedBlockRoundTripsByteForByte) {
    std::unique_ptr<FormationNode> company(gUnitStructureTable->Instantiate(kCompany, "", nullptr));
    // The tree gets a held child, a reserve, an assigned team, an inactive child and a long name,
    // so that a field lost in saving or loading shows up below. The child with the reserve is the
    // one made inactive.
    company->children[0]->held = 1;
    company->children[1]->reserve = std::make_unique<Roster>(0);
    company->roster->teams[1]->data.slot = 4;
    MoveFormationChild(company->inactiveChildren, company->children, 1);
    // With its closing zero the name takes 64 bytes, which the field must have room for.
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
    // The counter was set back to 256, so without this call the new formation could take an id
    // already in the tree. The largest, 768, belongs to the inactive child, so the search has to
    // look there too.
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
    // The explicit lengths keep the zero bytes; without the 12 the string would end after its
    // first two bytes.
    const std::string node = std::string("\xff\xff\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 12);
    for (int i = 0; i < 40; ++i) deep += node + std::string("\x01\x00", 2);
    ScopedStream g = TextStream(deep);
    EXPECT_EQ(ReadFormationNode(g.get(), nullptr), nullptr);
}
