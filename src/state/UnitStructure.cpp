// Unit-structure templates: reading unitstructure.txt, costs, team counts and
// instantiation into formation trees.
#include "state/UnitStructure.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/TextFile.h"
#include "state/CampaignRules.h"
#include "state/DataLineFields.h"
#include "state/Roster.h"
#include "state/TypeTableQueries.h"

UnitStructureTable* gUnitStructureTable = nullptr;

namespace {
constexpr int kLineLength = 1024;

// A missing table and a bad position both give null, so the recursive helpers below need one test
// per child.
const UnitStructure* TemplateAt(int n) { return gUnitStructureTable ? gUnitStructureTable->At(n) : nullptr; }

// Counts a template's own teams plus those of its sub-tree. A child named by two parents is
// counted under both, because each use becomes separate nodes when instantiated.
int TotalTeams(const UnitStructure& u, int depth) {
    if (depth > kMaxFormationDepth) return 0;
    int n = u.OwnTeamCount();
    for (int16_t c : u.children)
        if (const UnitStructure* child = TemplateAt(c)) n += TotalTeams(*child, depth + 1);
    return n;
}

// Lists a template's own teams before its children's. Head team types are not added, so the list
// can be shorter than TotalTeams says.
void CollectTeamTypes(const UnitStructure& u, std::vector<int16_t>* list, int depth) {
    if (depth > kMaxFormationDepth) return;
    list->insert(list->end(), u.teamTypes.begin(), u.teamTypes.end());
    for (int16_t c : u.children)
        if (const UnitStructure* child = TemplateAt(c)) CollectTeamTypes(*child, list, depth + 1);
}

// The product is cut toward zero for each team, not for the sum: two teams of value 25 at factor
// 0.5 cost 12 + 12 = 24, not 25. An unknown team type costs 0.
int32_t TeamCost(int side, int16_t teamType, float infantryFactor, float vehicleFactor) {
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(side, teamType, &info)) return 0;
    return static_cast<int32_t>(info.derivedValue * (info.HasVehicle() ? vehicleFactor : infantryFactor));
}

int32_t TemplateCost(const UnitStructure& u, int ignored, float inf, float veh, int depth) {
    // A template without a side (255) costs nothing, and its children are then not priced either.
    if (u.side == 255 || depth > kMaxFormationDepth) return 0;
    // A head team type of -1 needs no test here, since GetTeamTypeInfo refuses negative rows and
    // the cost is 0.
    int32_t cost = TeamCost(u.side, u.headTeamType, inf, veh);
    for (int16_t t : u.teamTypes) cost += TeamCost(u.side, t, inf, veh);
    for (int16_t c : u.children)
        if (const UnitStructure* child = TemplateAt(c)) cost += TemplateCost(*child, ignored, inf, veh, depth + 1);
    return cost;
}

// Builds parents before children, so with a fresh table the root takes id 256, its first child 512
// and that child's own first child 768.
FormationNode* InstantiateTree(UnitStructureTable& table, int n, const char* name, FormationNode* parent, int depth) {
    const UnitStructure* u = table.At(n);
    if (!u || depth > kMaxFormationDepth) return nullptr;
    FormationNode* node = u->Instantiate(name, table.TakeFormationId(), parent);
    if (!node) return nullptr;
    for (int16_t c : u->children) {
        if (c < 0) break;
        FormationNode* child = InstantiateTree(table, c, nullptr, node, depth + 1);
        // The child joins the list after its own sub-tree is built. During its construction the
        // parent therefore holds just the earlier siblings, which is the count MakeName needs.
        if (child) node->children.emplace_back(child);
    }
    return node;
}
}  // namespace

// --- template ------------------------------------------------------------------

namespace {
// One template line into *u; false when its name is empty.
bool ReadTemplateLine(UnitStructure* u, const char* line) {
    // Column order: name, six single values, ten children (7 to 16), the head team type (17), then
    // sixteen team types (18 to 33). Changing kTemplateChildren would shift the fixed 17 and 18
    // below.
    std::vector<std::string> f = SplitTabFields(line);
    if (f.empty() || f[0].empty()) return false;
    CopyBounded(u->name, sizeof u->name, f[0].c_str());
    u->id = static_cast<int16_t>(FieldInt(f, 1));
    u->side = static_cast<uint8_t>(FieldInt(f, 2));
    u->nation = static_cast<uint8_t>(FieldInt(f, 3));
    u->kind = FieldInt(f, 4);
    u->classId = FieldInt(f, 5);
    u->level = FieldInt(f, 6);
    u->children.clear();
    for (int k = 0; k < kTemplateChildren; ++k) {
        int v = FieldInt(f, 7 + k);
        // Negative entries are dropped and the rest close up: columns 5, -1, 9 become the list {5,
        // 9}.
        if (v >= 0) u->children.push_back(static_cast<int16_t>(v));
    }
    // Unlike the lists, the head type is stored even when it is -1, the value OwnTeamCount takes
    // as no head team.
    u->headTeamType = static_cast<int16_t>(FieldInt(f, 17));
    u->teamTypes.clear();
    for (int k = 0; k < kTemplateTeamTypes; ++k) {
        int v = FieldInt(f, 18 + k);
        if (v >= 0) u->teamTypes.push_back(static_cast<int16_t>(v));
    }
    return true;
}
}  // namespace

bool UnitStructure::Read(FILE* file) {
    char line[kLineLength];
    if (ReadDataLine(line, sizeof line, file) == 0) return false;
    return ReadTemplateLine(this, line);
}

// The number of the parent's present children outside class 6 picks the word: the first child gets
// word 0, the third word 2. Call it before the node joins the parent's list, or the node counts
// itself. Without a word the plain name stays.
void UnitStructure::MakeName(const FormationNode* parent, char* out, size_t size) const {
    if (size == 0) return;
    std::string result = name;
    if (parent && parent->Class() != 6 && classId != 6) {
        int k = 0;
        for (const auto& child : parent->children)
            if (child && child->Class() != 6) ++k;
        const char* word = NationNameField(nation, k);
        // The word stands in front of the name as it is (the nations' words
        // carry their own separator).
        if (word) result = std::string(word) + name;
    }
    CopyBounded(out, size, result.c_str());
}

int UnitStructure::OwnTeamCount() const { return (headTeamType != -1 ? 1 : 0) + static_cast<int>(teamTypes.size()); }

int UnitStructure::TotalTeamCount() const { return TotalTeams(*this, 0); }

void UnitStructure::AllTeamTypes(std::vector<int16_t>* list) const { CollectTeamTypes(*this, list, 0); }

int32_t UnitStructure::Cost(int ignored, float infantryFactor, float vehicleFactor) const {
    return TemplateCost(*this, ignored, infantryFactor, vehicleFactor, 0);
}

FormationNode* UnitStructure::Instantiate(const char* nodeName, int32_t nodeId, FormationNode* parent) const {
    // Returns null instead of throwing when the node itself cannot be allocated; InstantiateTree
    // tests for that. The caller owns the node.
    return new (std::nothrow) FormationNode(nodeName, nodeId, this, parent);
}

// --- table -----------------------------------------------------------------------

bool UnitStructureTable::Read(FILE* file) {
    if (!file) return false;
    char line[kLineLength];
    if (ReadDataLine(line, sizeof line, file) == 0) return false;
    std::vector<std::string> f = SplitTabFields(line);
    const int count = FieldInt(f, 0);
    // Child positions are stored as int16_t, so a longer table would have templates that no child
    // entry could name.
    if (count <= 0 || count > 32767) return false;
    for (int i = 0; i < count; ++i) {
        // Fewer template lines than the count: a cut copy of the file.
        if (ReadDataLine(line, sizeof line, file) == 0) return false;
        auto u = std::make_unique<UnitStructure>();
        // A line with an empty name uses up one of the counted lines but takes no position, so
        // positions run over the named templates and Count() may be below the file's count.
        if (ReadTemplateLine(u.get(), line)) templates.push_back(std::move(u));
    }
    return true;
}

const UnitStructure* UnitStructureTable::At(int n) const {
    if (n < 0 || n >= Count()) return nullptr;
    return templates[n].get();
}

int32_t UnitStructureTable::TakeFormationId() {
    int32_t id = nextFormationId;
    // 2147483391 is the largest int32_t less 256; adding to anything above it would overflow. The
    // last id handed out is 2147483392, after which numbering starts again at 256.
    nextFormationId = nextFormationId > 2147483391 ? 256 : nextFormationId + 256;
    return id;
}

FormationNode* UnitStructureTable::Instantiate(int n, const char* nodeName, FormationNode* parent) {
    return InstantiateTree(*this, n, nodeName, parent, 0);
}

int32_t UnitStructureTable::CostOf(int n, int ignored, float infantryFactor, float vehicleFactor) const {
    const UnitStructure* u = At(n);
    return u ? TemplateCost(*u, ignored, infantryFactor, vehicleFactor, 0) : 0;
}

// Walks depth first with its own stack rather than by recursion, so a cyclic or very deep file
// cannot exhaust the call stack before it is rejected.
bool UnitStructureTable::IsAcyclic() const {
    // Longest child chain from every template; a template met again on its own
    // path is a cycle. depth[] caches finished templates.
    const int n = Count();
    std::vector<int> state(n, 0), depth(n, 0);  // 0 new, 1 on path, 2 done
    struct Frame {
        int t;
        size_t next;
    };
    for (int root = 0; root < n; ++root) {
        if (state[root] != 0) continue;
        std::vector<Frame> stack{{root, 0}};
        state[root] = 1;
        while (!stack.empty()) {
            // The push_back below may move the frames and leave this reference dangling, which is
            // why the loop continues right after it without using top again.
            Frame& top = stack.back();
            const auto& kids = templates[top.t]->children;
            if (top.next < kids.size()) {
                int c = kids[top.next++];
                // Positions outside the table are passed over, just as TemplateAt gives null for
                // them.
                if (c < 0 || c >= n) continue;
                // State 1 means the child is an ancestor on the current path, as with 0 -> 3 -> 0.
                // A child in state 2 is merely shared by several parents, which is allowed.
                if (state[c] == 1) return false;
                if (state[c] == 0) {
                    state[c] = 1;
                    stack.push_back({c, 0});
                }
                continue;
            }
            // The children are finished by now, so their depths are final. A leaf has depth 1 and
            // a chain of 17 templates gives its root 17, one over the bound.
            int d = 1;
            for (int16_t c : kids)
                if (c >= 0 && c < n) d = std::max(d, depth[c] + 1);
            depth[top.t] = d;
            state[top.t] = 2;
            if (d > kMaxFormationDepth) return false;
            stack.pop_back();
        }
    }
    return true;
}

// The new table replaces the old one before it is checked, so after a -1 the global still points
// at the rejected table until the next load or FreeUnitStructureTable.
int ReadUnitStructureFile(FILE* file, const char* path) {
    FreeUnitStructureTable();
    gUnitStructureTable = new UnitStructureTable;
    if (!gUnitStructureTable->Read(file)) {
        FatalDataError(FormatText("Invalid item(s) in file %s.", {path}));
        return -1;
    }
    const UnitStructureTable& t = *gUnitStructureTable;
    if (!t.IsAcyclic()) {
        FatalDataError(FormatText("A unit structure in %s contains itself or nests too deep.", {path}));
        return -1;
    }
    for (int i = 0; i < t.Count(); ++i) {
        const UnitStructure& u = *t.templates[i];
        // The side test comes first so that TeamTypeCount is not asked about a side above 1. A
        // template with such a side passes when it names no teams.
        auto bad = [&](int type) {
            return type != -1 && (u.side > 1 || type < 0 || type >= TeamTypeCount(u.side));
        };
        // -1 can mark "nothing wrong" because bad() never reports it. The head type is tested
        // first, and the first bad type found goes into the message.
        int wrong = bad(u.headTeamType) ? u.headTeamType : -1;
        for (int16_t type : u.teamTypes)
            if (wrong == -1 && bad(type)) wrong = type;
        if (wrong != -1) {
            FatalDataError(FormatText("Unit structure %d in %s names team type %d, which does not exist.", {i, path, wrong}));
            return -1;
        }
    }
    return 1;
}

void FreeUnitStructureTable() {
    delete gUnitStructureTable;
    // Null makes a second call harmless and lets TemplateAt answer null.
    gUnitStructureTable = nullptr;
}
