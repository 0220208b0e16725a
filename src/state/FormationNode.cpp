// Formation nodes: construction, copies, queries, searches and the saved block.
#include <algorithm>
#include <cstring>

#include "state/RosterServices.h"
#include "state/BinaryFields.h"
#include "state/DataLineFields.h"
#include "state/Roster.h"
#include "state/UnitStructure.h"

// A non-empty name from the caller wins; otherwise the template makes one from the parent. Teams
// are created here from the template, the head team before the listed types, and each carries this
// node's id.
FormationNode::FormationNode(const char* nodeName, int32_t nodeId, const UnitStructure* t, FormationNode* p)
    : id(nodeId), parent(p), templ(t) {
    if (nodeName && nodeName[0] != '\0') CopyBounded(name, sizeof name, nodeName);
    else if (t) t->MakeName(p, name, sizeof name);
    hasHeadTeam = t && t->headTeamType != -1;
    // Without a template or team types the roster stays null, so the other methods test it before
    // use.
    if (!t || (!hasHeadTeam && t->teamTypes.empty())) return;
    roster = std::make_unique<Roster>(t->side);
    if (hasHeadTeam) CreateRosterTeam(t->headTeamType, t->side, roster.get(), -1, id);
    for (int16_t type : t->teamTypes) CreateRosterTeam(type, t->side, roster.get(), -1, id);
}

// Deep copy under a new parent: ids, flags and teams are carried over rather than recruited again,
// while the template pointer is shared. Passing this to the child copies keeps parent links inside
// the new tree.
FormationNode::FormationNode(const FormationNode& other, FormationNode* p)
    : id(other.id), hasHeadTeam(other.hasHeadTeam), held(other.held), parent(p), templ(other.templ) {
    std::memcpy(name, other.name, sizeof name);
    const uint8_t side = templ ? templ->side : 255;
    if (other.roster) {
        roster = std::make_unique<Roster>(side);
        roster->Assign(*other.roster);
    }
    if (other.reserve) {
        reserve = std::make_unique<Roster>(side);
        reserve->Assign(*other.reserve);
    }
    for (const auto& c : other.children) children.push_back(std::make_unique<FormationNode>(*c, this));
    for (const auto& c : other.inactiveChildren) inactiveChildren.push_back(std::make_unique<FormationNode>(*c, this));
}

FormationNode::~FormationNode() = default;

int32_t FormationNode::Kind() const { return templ ? templ->kind : -1; }
int32_t FormationNode::Class() const { return templ ? templ->classId : -1; }
int32_t FormationNode::Level() const { return templ ? templ->level : 0; }
int32_t FormationNode::TemplateId() const { return templ ? templ->id : -1; }

// Looks at the node's own roster, then down the active children; teams in the reserve or under
// inactive children do not count.
bool FormationNode::HasTeams() const {
    if (roster && roster->TeamCount() > 0) return true;
    for (const auto& c : children)
        if (c && c->HasTeams()) return true;
    return false;
}

// Covers this node's roster alone, so callers that need the levels below walk them themselves.
bool FormationNode::HasAssignedTeams() const {
    if (!roster) return false;
    for (int i = 0; i < roster->TeamCount(); ++i)
        if (roster->TeamAssigned(i)) return true;
    return false;
}

// Adds the point values of the roster to the totals of the active children, leaving out the
// reserve and inactive children. With assignedOnly false, own teams of 10 and 15 and a child
// totalling 30 give 55.
int32_t FormationNode::Strength(bool assignedOnly) const {
    int32_t sum = 0;
    if (roster)
        for (int i = 0; i < roster->TeamCount(); ++i)
            if (!assignedOnly || roster->TeamAssigned(i)) sum += roster->TeamEntry(i)->pointValue;
    for (const auto& c : children)
        if (c) sum += c->Strength(false);
    return sum;
}

// Takes ownership and returns the new index, or -1 for null. The node's parent pointer is left as
// it was, so it must be right already.
int FormationNode::AddChild(std::unique_ptr<FormationNode> node) {
    if (!node) return -1;
    children.push_back(std::move(node));
    return static_cast<int>(children.size()) - 1;
}

// Tests the descendants, not this node itself, and lists a parent before its children. A listed
// node is still descended into, so both it and its children can appear.
void FormationNode::CollectHeldOrAssigned(std::vector<FormationNode*>* out) {
    for (auto& c : children) {
        if (!c) continue;
        if (c->held || c->HasAssignedTeams()) out->push_back(c.get());
        c->CollectHeldOrAssigned(out);
    }
}

// An inactive child is listed as one entry without looking below it; only active children are
// searched further.
void FormationNode::CollectInactive(std::vector<FormationNode*>* out) {
    for (auto& c : inactiveChildren)
        if (c) out->push_back(c.get());
    for (auto& c : children)
        if (c) c->CollectInactive(out);
}

bool FormationNode::AnyChildHeldOrAssigned() const {
    for (const auto& c : children)
        if (c && (c->held || c->HasAssignedTeams())) return true;
    return false;
}

// --- saved block ----------------------------------------------------------------

bool FormationNode::Write(FILE* file) const {
    if (!file) return false;
    // The 63-character cap keeps the length within its single byte; no terminator is stored.
    const size_t length = strnlen(name, 63);
    // Field order and widths here must match ReadNode exactly. Once a write fails, ok stays false
    // and the remaining writes are skipped.
    bool ok = WriteI16(file, static_cast<int16_t>(TemplateId())) && WriteU8(file, static_cast<uint8_t>(length)) &&
              WriteBytes(file, name, length) && WriteI32(file, id) && WriteU8(file, hasHeadTeam) && WriteU8(file, held);
    ok = ok && WriteU8(file, roster ? 1 : 0) && (!roster || roster->Write(file));
    ok = ok && WriteU8(file, reserve ? 1 : 0) && (!reserve || reserve->Write(file));
    ok = ok && WriteU16(file, static_cast<uint16_t>(children.size()));
    for (const auto& c : children) ok = ok && c->Write(file);
    ok = ok && WriteU16(file, static_cast<uint16_t>(inactiveChildren.size()));
    for (const auto& c : inactiveChildren) ok = ok && c->Write(file);
    return ok;
}

namespace {
// Passed by reference through the whole recursion, so it limits the nodes of a tree in total,
// however they are spread over branches.
struct ReadBudget {
    int nodes = 0;
};

bool ReadOptionalRoster(FILE* file, uint8_t side, std::unique_ptr<Roster>* out) {
    uint8_t present = 0;
    // The presence flag must be 0 or 1. An absent roster counts as success and leaves the pointer
    // null; false means a short or malformed block.
    if (!ReadU8(file, &present) || present > 1) return false;
    if (!present) return true;
    auto r = std::make_unique<Roster>(side);
    if (!r->Read(file)) return false;
    *out = std::move(r);
    return true;
}

std::unique_ptr<FormationNode> ReadNode(FILE* file, FormationNode* parent, int depth, ReadBudget& budget) {
    // Checked before anything is read or allocated, which bounds both the recursion and the memory
    // a malformed block can claim. The root has depth 0.
    if (depth > kMaxFormationDepth || ++budget.nodes > kMaxSavedFormationNodes) return nullptr;
    int16_t templateId = -1;
    uint8_t length = 0;
    if (!ReadI16(file, &templateId) || !ReadU8(file, &length)) return nullptr;
    // A length byte is at most 255, so the zeroed buffer always keeps a terminator.
    char text[256] = {};
    if (!ReadBytes(file, text, length)) return nullptr;
    const UnitStructure* t = templateId >= 0 && gUnitStructureTable ? gUnitStructureTable->At(templateId) : nullptr;
    // Built without a template so that no teams are recruited; the template is set after.
    auto node = std::make_unique<FormationNode>("", -1, nullptr, parent);
    node->templ = t;
    CopyBounded(node->name, sizeof node->name, text);  // a longer stored name keeps 63 characters
    if (!ReadI32(file, &node->id) || !ReadU8(file, &node->hasHeadTeam) || !ReadU8(file, &node->held)) return nullptr;
    const uint8_t side = t ? t->side : 255;
    if (!ReadOptionalRoster(file, side, &node->roster) || !ReadOptionalRoster(file, side, &node->reserve)) return nullptr;
    // Active children come first, then inactive ones, as Write stores them.
    for (auto* list : {&node->children, &node->inactiveChildren}) {
        uint16_t count = 0;
        if (!ReadU16(file, &count)) return nullptr;
        for (int i = 0; i < count; ++i) {
            // The raw parent pointer stays valid when the owning pointer is moved later, as the
            // node itself does not move. If a child fails, the partly built tree is freed on
            // return.
            auto child = ReadNode(file, node.get(), depth + 1, budget);
            if (!child) return nullptr;
            list->push_back(std::move(child));
        }
    }
    return node;
}
}  // namespace

std::unique_ptr<FormationNode> ReadFormationNode(FILE* file, FormationNode* parent) {
    if (!file) return nullptr;
    ReadBudget budget;
    return ReadNode(file, parent, 0, budget);
}

// --- lists of nodes ----------------------------------------------------------------

int MoveFormationChild(FormationList& toList, FormationList& fromList, int i) {
    if (i < 0 || i >= static_cast<int>(fromList.size()) || !fromList[i]) return -1;
    std::unique_ptr<FormationNode> node = std::move(fromList[i]);
    // Later entries shift down by one, so a loop that moves several nodes must not advance past i
    // after a successful move.
    fromList.erase(fromList.begin() + i);
    toList.push_back(std::move(node));
    // The result is the new size of the target list, not an index, so success is at least 1 and
    // failure is -1.
    return static_cast<int>(toList.size());
}

FormationNode* FindFormationById(const FormationList& list, int32_t id) {
    // The low eight bits are ignored, so 773 finds the node with id 768.
    const int32_t key = id & ~0xFF;
    // This whole level is tried before any subtree; inactive children are not searched.
    for (const auto& n : list)
        if (n && (n->id & ~0xFF) == key) return n.get();
    for (const auto& n : list)
        if (n)
            if (FormationNode* found = FindFormationById(n->children, id)) return found;
    return nullptr;
}

FormationNode* FindFormationInList(const std::vector<FormationNode*>& list, int32_t id) {
    const int32_t key = id & ~0xFF;
    for (FormationNode* n : list)
        if (n && (n->id & ~0xFF) == key) return n;
    for (FormationNode* n : list)
        if (n)
            if (FormationNode* found = FindFormationById(n->children, id)) return found;
    return nullptr;
}

namespace {
// For classId and kind, -1 accepts anything. A node without a template reports -1 for both, so it
// passes only where the filter is -1.
bool Passes(const FormationNode& n, int32_t classId, int32_t kind, bool skipHeld) {
    if (skipHeld && n.held) return false;
    if (classId != -1 && n.Class() != classId) return false;
    if (kind != -1 && n.Kind() != kind) return false;
    return true;
}
}  // namespace

void CollectFormations(const FormationList& list, std::vector<FormationNode*>* out, int32_t classId, int32_t kind,
                       bool skipHeld) {
    for (const auto& n : list) {
        if (!n) continue;
        // Children are listed before their parent, and are visited even when the parent itself is
        // held or filtered out.
        CollectFormations(n->children, out, classId, kind, skipHeld);
        if (Passes(*n, classId, kind, skipHeld)) out->push_back(n.get());
    }
}

void CollectFormationsOfClasses(const FormationList& list, std::vector<FormationNode*>* out,
                                const std::vector<int32_t>& classes, int32_t kind, bool skipHeld) {
    // Results are grouped in the order of classes; a class given twice lists its nodes twice.
    for (int32_t c : classes) CollectFormations(list, out, c, kind, skipHeld);
}

// Only nodes directly in the list compete, though each strength includes its active children. Ties
// keep the earlier node, and a strength of 0 never wins, so the result may be null.
FormationNode* FindStrongestFormation(const FormationList& list, int32_t classId, bool skipHeld) {
    FormationNode* best = nullptr;
    int32_t bestStrength = 0;
    for (const auto& n : list) {
        if (!n || !Passes(*n, classId, -1, skipHeld)) continue;
        int32_t s = n->Strength(false);
        if (s > bestStrength) {
            best = n.get();
            bestStrength = s;
        }
    }
    return best;
}

FormationNode* FindStrongestOfClasses(const FormationList& list, const std::vector<int32_t>& classes, bool skipHeld) {
    FormationNode* best = nullptr;
    int32_t bestStrength = 0;
    for (int32_t c : classes) {
        FormationNode* n = FindStrongestFormation(list, c, skipHeld);
        // On equal strength the class named earlier keeps its place.
        if (n && n->Strength(false) > bestStrength) {
            best = n;
            bestStrength = n->Strength(false);
        }
    }
    return best;
}

int32_t LargestFormationId(const FormationList& list) {
    int32_t largest = 0;
    for (const auto& n : list) {
        if (!n) continue;
        largest = std::max(largest, n->id & ~0xFF);
        largest = std::max(largest, LargestFormationId(n->children));
        // Inactive nodes keep their ids too, so they must count or a new formation could reuse
        // one.
        largest = std::max(largest, LargestFormationId(n->inactiveChildren));
    }
    return largest;
}

void ReserveFormationIdsAbove(int32_t largestId) {
    // The counter is left alone when it is already above the largest id.
    if (!gUnitStructureTable || largestId < gUnitStructureTable->nextFormationId) return;
    // Ids advance in steps of 256, leaving the low byte free: 1300 gives 1280 + 256 = 1536. The
    // limit is the 32-bit maximum less 256; beyond it the sum could overflow, so numbering
    // restarts at 256.
    gUnitStructureTable->nextFormationId = largestId > 2147483391 ? 256 : (largestId & ~0xFF) + 256;
}
