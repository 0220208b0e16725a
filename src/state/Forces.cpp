// Campaign forces: build, lists of formations, choices for battle groups,
// returning teams, scheduled changes, the force list and the saved forms.
#include "state/Forces.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/UnitClasses.h"
#include "state/BattleGroupTables.h"
#include "state/BinaryFields.h"
#include "state/CampaignCalendar.h"
#include "state/ForcePoolTable.h"
#include "state/Roster.h"

namespace {
bool Contains(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

bool HeldOrAssigned(const FormationNode& n) { return n.held || n.HasAssignedTeams(); }


// Children first, then the node (the order of CollectFormations).
void CollectBelowAndSelf(FormationNode* n, std::vector<FormationNode*>* out, int32_t classId, int32_t kind,
                         bool skipHeld) {
    CollectFormations(n->children, out, classId, kind, skipHeld);
    // A held node is left out itself, but its children have already been searched above.
    if (skipHeld && n->held) return;
    if (classId != -1 && n->Class() != classId) return;
    if (kind != -1 && n->Kind() != kind) return;
    out->push_back(n);
}

// The strongest of a class (-1 any) among the list; a formation without
// strength is never chosen; the first of equals wins.
FormationNode* StrongestOf(const std::vector<FormationNode*>& list, int32_t classId, bool skipHeld) {
    FormationNode* best = nullptr;
    int32_t bestStrength = 0;
    for (FormationNode* n : list) {
        if (!n || (skipHeld && n->held) || (classId != -1 && n->Class() != classId)) continue;
        const int32_t s = n->Strength(false);
        if (s > bestStrength) {
            best = n;
            bestStrength = s;
        }
    }
    return best;
}

// Maps a slot kind to the formation kind that may fill it. Callers must stop on -1, because the
// collecting functions take a kind of -1 as "any kind".
int32_t FormationKindForSlot(int32_t slotKind) {
    if (slotKind == 1) return 0;
    if (slotKind == 2 || slotKind == 3) return 2;
    return -1;
}

// Climbs the parent links from n, so the nodes must still be alive. A tree counts as part of
// itself, and a null n gives false.
bool InSubtree(const FormationNode* tree, const FormationNode* n) {
    for (; n; n = n->parent)
        if (n == tree) return true;
    return false;
}

// Gathers every node still owned, inactive ones included, so that a pointer can be checked by its
// address without being followed.
void CollectLive(const FormationList& list, std::vector<const FormationNode*>* out) {
    for (const auto& n : list) {
        if (!n) continue;
        out->push_back(n.get());
        CollectLive(n->children, out);
        CollectLive(n->inactiveChildren, out);
    }
}
}  // namespace

// --- life cycle ------------------------------------------------------------------

CampaignForce::CampaignForce(const CampaignForce& other) { Assign(other); }

CampaignForce::~CampaignForce() { Clear(); }

// Drops the raw pointers in the lists and root before the trees that own the nodes. The id and
// poolEntry are kept, so callers set those themselves.
void CampaignForce::Clear() {
    replacementPool.reset();
    classes.clear();
    available.clear();
    detached.clear();
    root = nullptr;
    trees.clear();
}

void CampaignForce::BuildFromPool(ForcePoolEntry& entry, int32_t turn, int32_t strengthSetting) {
    Clear();
    id = entry.id;
    // The entry must outlive the force: its side is read through this pointer, and scheduled
    // changes are marked done in it.
    poolEntry = &entry;
    for (const ForcePoolUnitLine& line : entry.unitLines) {
        if (!gUnitStructureTable) break;
        if (FormationNode* tree = gUnitStructureTable->Instantiate(line.templateNumber, line.name, nullptr))
            trees.emplace_back(tree);
    }
    classes = {0};
    int32_t day = 0;
    CampaignTurnToDay(turn, &day, nullptr, nullptr);
    // The day's losses come before the scheduled changes, so trees added by a change join without
    // them. The lists and the replacement needs follow last, because they depend on the teams that
    // remain.
    ApplyDayAvailability(entry, day, strengthSetting);
    // With threshold 3, due changes that ask for 3 or less are applied. Those that ask for more
    // are dropped, unless they are optional.
    ApplyScheduledChanges(turn, strengthSetting, 3);
    RebuildAvailable();
    RebuildDetached(false);
    CollectReplacements();
}

void CampaignForce::Assign(const CampaignForce& other) {
    if (&other == this) return;
    Clear();
    id = other.id;
    // Each tree is copied whole with no parent, so the two forces share no formations.
    for (const auto& t : other.trees)
        if (t) trees.push_back(std::make_unique<FormationNode>(*t, nullptr));
    classes = other.classes;
    // The pool entry itself is shared, and with it the done marks of its changes.
    poolEntry = other.poolEntry;
    RebuildAvailable();
    // The other force's root points into its own trees, so the counterpart is looked up by id.
    // That needs the available list just built, and the detached list below in turn needs the
    // root.
    root = other.root ? FindAvailable(other.root->id) : nullptr;
    if (other.replacementPool) {
        replacementPool = std::make_unique<ReplacementPool>();
        replacementPool->Assign(*other.replacementPool);
    }
    RebuildDetached(false);
}

CampaignForce* ForcePoolEntry::CreateForce(int32_t strengthSetting, int32_t turn) {
    // The caller owns the new force; ForceList::AddFromPool stores it in its items.
    auto* force = new (std::nothrow) CampaignForce;
    if (force) force->BuildFromPool(*this, turn, strengthSetting);
    return force;
}

int32_t ForcePoolEntry::Strength(int ignored, int32_t day) const {
    if (day < 0 || day >= gCampaignRules.days || day >= kCampaignMaxDays) day = 0;
    if (!gUnitStructureTable) return 0;
    int32_t sum = 0;
    for (const ForcePoolUnitLine& line : unitLines)
        sum += gUnitStructureTable->CostOf(line.templateNumber, ignored, factorA[day], factorB[day]);
    return sum;
}

int32_t BGTableEntry::PoolStrength(int ignored, int32_t day) const {
    if (forcePool < 0 || forcePool >= gForcePoolTable.Count()) return 0;
    return gForcePoolTable.Entry(forcePool).Strength(ignored, day);
}

// --- queries -----------------------------------------------------------------------

uint8_t CampaignForce::Side() const { return poolEntry ? poolEntry->side : 255; }

FormationNode* CampaignForce::FindAvailable(int32_t formationId) const { return FindFormationInList(available, formationId); }

void CampaignForce::CollectInactive(std::vector<FormationNode*>* list) const {
    for (const auto& t : trees)
        if (t) t->CollectInactive(list);
}

// Searches the available list, the detached list, the trees and finally the inactive formations.
// The two flags say whether one of the last two places gave the result; both stay false for a
// listed formation and for one not found. AfterReturn relies on this to decide what must be
// rebuilt.
FormationNode* CampaignForce::FindFormation(int32_t formationId, bool* foundInTrees, bool* foundInactive) const {
    bool inTrees = false, inactive = false;
    FormationNode* f = FindFormationInList(available, formationId);
    if (!f) f = FindFormationInList(detached, formationId);
    if (!f) {
        f = FindFormationById(trees, formationId);
        inTrees = f != nullptr;
    }
    if (!f) {
        std::vector<FormationNode*> list;
        CollectInactive(&list);
        f = FindFormationInList(list, formationId);
        inactive = f != nullptr;
    }
    if (foundInTrees) *foundInTrees = inTrees;
    if (foundInactive) *foundInactive = inactive;
    return f;
}

bool CampaignForce::IsInTree(int32_t rootId, int32_t formationId) const {
    // Equal ids count as a match without checking that such a formation exists.
    if (rootId == formationId) return true;
    FormationNode* r = FindFormationById(trees, rootId);
    if (!r) return false;
    // The sub-tree starts at the node itself: its own teams are in it too.
    if ((r->id & ~0xFF) == (formationId & ~0xFF)) return true;
    return FindFormationById(r->children, formationId) != nullptr;
}

void CampaignForce::CollectAvailableOfKind(std::vector<FormationNode*>* list, int32_t kind) const {
    for (FormationNode* n : available)
        if (n && n->Kind() == kind) list->push_back(n);
}

void CampaignForce::CollectDetachedUpToKind(std::vector<FormationNode*>* list, int32_t kind) const {
    for (FormationNode* n : detached)
        if (n && n->Kind() <= kind) list->push_back(n);
}

void CampaignForce::CollectHeldOrAssignedAvailable(std::vector<FormationNode*>* list) const {
    // Listed formations go in first, then those gathered from them in a second pass, so the result
    // is ordered by pass and not by tree.
    for (FormationNode* n : available)
        if (n && HeldOrAssigned(*n)) list->push_back(n);
    for (FormationNode* n : available)
        if (n) n->CollectHeldOrAssigned(list);
}

void CampaignForce::CollectHeldOrAssignedDetached(std::vector<FormationNode*>* list) const {
    for (FormationNode* n : detached)
        if (n && HeldOrAssigned(*n)) list->push_back(n);
    for (FormationNode* n : detached)
        if (n) n->CollectHeldOrAssigned(list);
}

int32_t CampaignForce::TeamFormationIdAt(int n) const {
    std::vector<FormationNode*> list;
    CollectHeldOrAssignedDetached(&list);
    int k = 0;
    for (FormationNode* f : list) {
        if (!f->roster) continue;
        for (int i = 0; i < f->roster->TeamCount(); ++i) {
            // Teams without a slot are not counted. With slots -1, 4 and 7, n = 0 finds the second
            // row and n = 1 the third.
            if (f->roster->TeamSlot(i) == -1) continue;
            if (k++ == n) return f->roster->TeamFormationId(i);
        }
    }
    return -1;
}

int32_t CampaignForce::SizeClass() const {
    int n = 0;
    for (FormationNode* f : available)
        if (f && f->Kind() == 3) ++n;
    // Three or four available formations of kind 3 give 1, five to seven give 2, eight or more
    // give 3, and fewer than three give 0.
    return n >= 8 ? 3 : n >= 5 ? 2 : n >= 3 ? 1 : 0;
}

int32_t CampaignForce::AverageLevel() const {
    int32_t sum = 0;
    for (const auto& t : trees)
        if (t) sum += t->Level();
    // A force without trees divides by 1 and so gets 0 / 1 + 1 = 1.
    const int32_t count = trees.empty() ? 1 : static_cast<int32_t>(trees.size());
    // The average is cut to a whole number before 1 is added: levels 1, 2, 2 give 5 / 3 = 1 and
    // then 2.
    return sum / count + 1;
}

int32_t CampaignForce::AssignedPercent() const {
    int64_t assigned = 0, total = 0;
    for (const auto& t : trees) {
        if (!t) continue;
        assigned += t->Strength(true);
        total += t->Strength(false);
    }
    if (total <= 0) return 0;
    // The product is taken in 64 bits, and the division cuts: 1 of 3 gives 33.
    return static_cast<int32_t>(assigned * 100 / total);
}

// --- lists of formations -------------------------------------------------------------

void CampaignForce::SetClasses(int32_t code) {
    // Class 0 is always present. Codes 1 and 2 add the class of the same number, code 5 adds class
    // 4, and other codes add nothing.
    classes = {0};
    if (code == 1) classes.push_back(1);
    else if (code == 2) classes.push_back(2);
    else if (code == 5) classes.push_back(4);
    RebuildAvailable();
    RebuildDetached(true);
}

// Lists the kind 3 formations class by class, in the order of the class list. It reads only trees
// and classes, so both must be set before the call.
bool CampaignForce::RebuildAvailable() {
    available.clear();
    for (int32_t c : classes) {
        std::vector<FormationNode*> found;
        CollectFormations(trees, &found, c, 3, false);
        for (FormationNode* f : found)
            if (f->held || f->AnyChildHeldOrAssigned() || f->HasTeams()) available.push_back(f);
    }
    return !available.empty();
}

// Gathers what can fight outside the available formations: class 6 formations around the root,
// then whole trees whose class the force does not list. It depends on root and classes. With
// collapse set it may delete nodes, so formation pointers kept across the call can become invalid.
bool CampaignForce::RebuildDetached(bool collapse) {
    detached.clear();
    if (root) {
        CollectFormations(root->children, &detached, 6, -1, true);
        // Climbs from the root and takes the class 6 children directly under each ancestor, which
        // the search below the root cannot reach.
        for (FormationNode* a = root->parent; a; a = a->parent)
            for (auto& c : a->children)
                if (c && c->Class() == 6) detached.push_back(c.get());
    }
    for (auto& t : trees) {
        if (!t || Contains(classes, t->Class())) continue;
        // A tree without teams is never listed; it is only collapsed, and only on request.
        if (t->HasTeams()) detached.push_back(t.get());
        else if (collapse) t->CollapseToKind(2);
    }
    if (collapse) {
        // Collapsing deletes the children of kind-2 formations; a later entry
        // of the list, the root or an available formation may have been among them.
        std::vector<FormationNode*> list = detached;
        // The live nodes are collected again for each entry, because collapsing one entry may have
        // deleted the next. Comparing addresses first keeps a deleted node from being used.
        for (FormationNode* d : list) {
            std::vector<const FormationNode*> live;
            CollectLive(trees, &live);
            if (std::find(live.begin(), live.end(), d) != live.end()) d->CollapseToKind(2);
        }
        // Collected once more after the last collapse, then used to remove dead pointers from both
        // lists and the root.
        std::vector<const FormationNode*> live;
        CollectLive(trees, &live);
        auto dead = [&live](FormationNode* n) { return std::find(live.begin(), live.end(), n) == live.end(); };
        detached.erase(std::remove_if(detached.begin(), detached.end(), dead), detached.end());
        available.erase(std::remove_if(available.begin(), available.end(), dead), available.end());
        if (root && dead(root)) root = nullptr;
    }
    return !detached.empty();
}

bool CampaignForce::SetRoot(int32_t formationId, bool releaseOld) {
    if (releaseOld && root) {
        // The old root and what is held or assigned below it are released while root still points
        // to it; after the assignment below they could no longer be reached this way.
        if (HeldOrAssigned(*root)) root->SetHeld(false);
        std::vector<FormationNode*> below;
        root->CollectHeldOrAssigned(&below);
        for (FormationNode* n : below) n->SetHeld(false);
    }
    // The new root must be an available formation. Either -1 or an id not in the list clears the
    // root and makes the result false.
    root = formationId == -1 ? nullptr : FindAvailable(formationId);
    RebuildDetached(false);
    return root != nullptr;
}

int32_t CampaignForce::ChooseRoot(int32_t classId) {
    std::vector<FormationNode*> list;
    CollectAvailableOfKind(&list, 3);
    // Held formations are not skipped, so the current root can be chosen again.
    FormationNode* best = StrongestOf(list, classId, false);
    if (!best) return -1;
    const int32_t chosen = best->id;
    // Releases the old root's holds and rebuilds the detached list around the new one.
    SetRoot(chosen, true);
    return chosen;
}

int32_t CampaignForce::ChooseFormation(int32_t formationId, int32_t slotKind, int32_t classId) {
    const int32_t kind = FormationKindForSlot(slotKind);
    if (kind == -1) return -1;
    FormationNode* chosen = nullptr;
    if (formationId == -1) {
        std::vector<FormationNode*> list;
        // Without a given formation, each available one is searched together with everything below
        // it.
        for (FormationNode* a : available)
            if (a) CollectBelowAndSelf(a, &list, classId, kind, true);
        chosen = StrongestOf(list, -1, true);
    } else {
        FormationNode* f = FindFormationInList(available, formationId);
        if (!f) return -1;
        // A formation named by the caller is taken as it is when its kind fits, without regard to
        // its class or whether it is held. Otherwise the strongest fitting one below it is chosen.
        if (f->Kind() == kind) {
            chosen = f;
        } else {
            std::vector<FormationNode*> list;
            CollectFormations(f->children, &list, classId, kind, true);
            chosen = StrongestOf(list, -1, true);
        }
    }
    if (!chosen) return -1;
    // The hold reserves the formation: the searches that skip held ones pass it over on the next
    // call.
    chosen->SetHeld(true);
    return chosen->id;
}

int32_t CampaignForce::ChooseFromRoot(int32_t slotKind) {
    const int32_t kind = FormationKindForSlot(slotKind);
    if (kind == -1 || !root) return -1;
    std::vector<FormationNode*> list;
    CollectFormationsOfClasses(root->children, &list, classes, kind, true);
    FormationNode* best = nullptr;
    int32_t bestStrength = 0;
    for (int32_t c : classes) {
        FormationNode* n = StrongestOf(list, c, true);
        // The strict comparison lets the class listed earlier win when two classes offer equal
        // strength.
        if (n && n->Strength(false) > bestStrength) {
            best = n;
            bestStrength = n->Strength(false);
        }
    }
    if (!best) return -1;
    best->SetHeld(true);
    return best->id;
}

bool CampaignForce::SetHeldById(int32_t formationId, bool flag) {
    FormationNode* f = FindAvailable(formationId);
    if (!f) return false;
    f->SetHeld(flag);
    return true;
}

bool CampaignForce::HoldTeamById(int32_t formationId, bool flag, int32_t slot, Roster* target) {
    // Only the detached list is searched, so teams of other formations cannot be held through this
    // call.
    FormationNode* f = FindFormationInList(detached, formationId);
    if (!f) return false;
    return f->HoldTeam(flag, formationId, slot, target);
}

bool CampaignForce::RenameTeamById(int32_t formationId, const char* name) {
    FormationNode* f = FindFormationById(trees, formationId);
    return f && f->RenameTeam(formationId, name);
}

bool CampaignForce::ReleaseAll() {
    std::vector<FormationNode*> list;
    CollectHeldOrAssignedAvailable(&list);
    for (FormationNode* n : list) n->SetHeld(false);
    // The second list is gathered after the first has been released, so formations reachable from
    // both are not picked up again needlessly.
    list.clear();
    CollectHeldOrAssignedDetached(&list);
    for (FormationNode* n : list) n->SetHeld(false);
    return true;
}

// Holds up to n detached teams, one per round, taking the most valuable free team of one of two
// kinds. Returns how many holds succeeded, which can be fewer than n.
int CampaignForce::HoldDetachedTeams(int n, int32_t firstSlot, int16_t balanceA, int16_t balanceB) {
    if (!root) return 0;
    std::vector<FormationNode*> formations;
    struct Walker {
        static void Add(FormationNode* f, std::vector<FormationNode*>* out) {
            // A held formation hides everything below it as well.
            if (!f || f->held) return;
            out->push_back(f);
            for (auto& c : f->children) Add(c.get(), out);
        }
    };
    for (FormationNode* d : detached) Walker::Add(d, &formations);
    // Each pick lowers the balance of the kind just served by the value of the
    // team picked, so that the other kind is favoured next when it falls behind.
    int32_t a = balanceA, b = balanceB;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        FormationNode* setFrom = nullptr;
        FormationNode* otherFrom = nullptr;
        int setRow = -1, otherRow = -1;
        int16_t setBest = 0, otherBest = 0;
        for (FormationNode* f : formations) {
            if (!f->roster) continue;
            for (int t = 0; t < f->roster->TeamCount(); ++t) {
                const RosterTeamData* d = f->roster->TeamEntry(t);
                // Teams that already have a slot and teams without value are passed over.
                if (d->slot != -1 || d->pointValue <= 0) continue;
                if (TeamTypeInClassSet(Side(), d->teamType)) {
                    if (d->pointValue > setBest) {
                        setBest = d->pointValue;
                        setFrom = f;
                        setRow = t;
                    }
                } else if (d->pointValue > otherBest) {
                    otherBest = d->pointValue;
                    otherFrom = f;
                    otherRow = t;
                }
            }
        }
        FormationNode* from = nullptr;
        int row = -1;
        // With a = 10 and b = 12 a team of the class set worth 5 is taken and b drops to 7. Now a
        // is larger, so another team worth 4 follows and a drops to 6, which favours the class set
        // again. If b leads but no set team is left, the other kind is served.
        if (b > a && setFrom) {
            from = setFrom;
            row = setRow;
            b -= setBest;
        } else if (otherFrom) {
            from = otherFrom;
            row = otherRow;
            a -= otherBest;
        }
        if (!from) break;
        const int32_t formationId = from->roster->TeamFormationId(row);
        // The slot follows the round number and not the count, so a refused hold leaves its slot
        // number unused.
        if (from->HoldTeam(true, formationId, firstSlot + i, nullptr)) ++count;
    }
    return count;
}

// --- returning teams ----------------------------------------------------------------

bool CampaignForce::AfterReturn(FormationNode* formation, bool foundInTrees, bool foundInactive, bool result) {
    // An inactive formation that got teams back must first be restored through its ancestors; only
    // if that works are the lists rebuilt.
    if (foundInactive) {
        if (!result) return false;
        result = formation->RefitAncestors();
        if (result) {
            RebuildAvailable();
            RebuildDetached(true);
        }
        return result;
    }
    // A formation found in the trees but in neither list may qualify now that it has teams. One
    // found in a list needs no rebuild.
    if (foundInTrees) {
        RebuildAvailable();
        RebuildDetached(true);
    }
    return result;
}

bool CampaignForce::ReturnTeam(Roster& roster, int row) {
    const RosterTeamData* d = roster.TeamEntry(row);
    if (!d) return false;
    bool inTrees = false, inactive = false;
    // The id is read before the team is taken back, since that call works on the same roster row.
    FormationNode* f = FindFormation(d->formationId, &inTrees, &inactive);
    if (!f) return false;
    return AfterReturn(f, inTrees, inactive, f->TakeBackTeam(roster, row));
}

bool CampaignForce::ReturnFormationTeams(Roster& roster, int32_t formationId) {
    bool inTrees = false, inactive = false;
    FormationNode* f = FindFormation(formationId, &inTrees, &inactive);
    if (!f) return false;
    f->TakeBackTeams(roster);
    return AfterReturn(f, inTrees, inactive, true);
}

bool CampaignForce::ReturnAllTeams(Roster& roster) {
    bool result = true;
    // Each round takes the formation of the last row and returns all its teams. The formation is
    // looked up afresh every time, because AfterReturn may rebuild the lists and collapse nodes.
    while (roster.TeamCount() > 0 && result) {
        bool inTrees = false, inactive = false;
        FormationNode* f = FindFormation(roster.TeamFormationId(roster.TeamCount() - 1), &inTrees, &inactive);
        if (!f) return false;
        result = AfterReturn(f, inTrees, inactive, f->TakeBackTeams(roster));
    }
    return result;
}

// --- changes over time ---------------------------------------------------------------

void CampaignForce::DropTreeFromLists(const FormationNode* tree) {
    // The test climbs parent links, so the tree must still exist: call this before erasing it.
    auto inTree = [tree](FormationNode* n) { return InSubtree(tree, n); };
    available.erase(std::remove_if(available.begin(), available.end(), inTree), available.end());
    detached.erase(std::remove_if(detached.begin(), detached.end(), inTree), detached.end());
    if (root && InSubtree(tree, root)) root = nullptr;
}

// Applies the changes due by this turn, each at most once. The lists are not rebuilt for added
// trees, so the caller has to do that, as BuildFromPool does.
bool CampaignForce::ApplyScheduledChanges(int32_t turn, int32_t, int32_t threshold) {
    if (!poolEntry) return false;
    bool applied = false;
    // The done marks live in the pool entry, so they hold for every force that points to the same
    // entry.
    for (ForcePoolChange& c : poolEntry->changes) {
        if (c.done || c.turn > turn) continue;
        if (threshold >= c.threshold) {
            if (c.add) {
                if (gUnitStructureTable)
                    if (FormationNode* tree = gUnitStructureTable->Instantiate(c.templateNumber, c.name, nullptr))
                        trees.emplace_back(tree);
            } else {
                // A template number that names no template matches no tree (not
                // even one read without its template).
                const UnitStructure* t = gUnitStructureTable ? gUnitStructureTable->At(c.templateNumber) : nullptr;
                for (size_t i = 0; t && i < trees.size(); ++i) {
                    // Template and name must both match, and only the first such tree is removed.
                    if (!trees[i] || trees[i]->templ != t || std::strcmp(trees[i]->name, c.name) != 0) continue;
                    DropTreeFromLists(trees[i].get());
                    trees.erase(trees.begin() + static_cast<long>(i));
                    break;
                }
            }
            c.done = 1;
            applied = true;
        } else if (!c.optional) {
            c.done = 1;  // dropped for good
        }
    }
    return applied;
}

bool CampaignForce::AdoptTrees(CampaignForce* other) {
    if (!other) return false;
    if (other == this) return true;
    // Moving the owning pointers leaves the nodes at their addresses, so this force's own root
    // remains valid.
    for (auto& t : other->trees)
        if (t) trees.push_back(std::move(t));
    other->trees.clear();
    // These pointers lead into trees that now belong to this force, so the other force must forget
    // them.
    other->root = nullptr;
    other->available.clear();
    other->detached.clear();
    RebuildAvailable();
    RebuildDetached(true);
    return true;
}

// --- saved form --------------------------------------------------------------------------

bool CampaignForce::Write(FILE* file) const {
    // The limits are those Read checks, so a force it would refuse for its size is not written.
    if (!file || trees.size() > kMaxSavedTrees || classes.size() > kMaxSavedClasses) return false;
    bool ok = WriteI16(file, id) && WriteU16(file, static_cast<uint16_t>(trees.size()));
    for (const auto& t : trees) ok = ok && t->Write(file);
    ok = ok && WriteU16(file, static_cast<uint16_t>(classes.size()));
    for (int32_t c : classes) ok = ok && WriteI16(file, static_cast<int16_t>(c));
    // The root is saved by id, with -1 for none. The lists are not saved, because Read derives
    // them from the trees and classes.
    ok = ok && WriteI32(file, root ? root->id : -1) && WriteI32(file, replacementPool ? 1 : 0);
    if (replacementPool) ok = ok && replacementPool->Write(file);
    return ok;
}

bool CampaignForce::Read(FILE* file, int32_t stamp) {
    Clear();
    id = -1;
    poolEntry = nullptr;
    if (!file) return false;
    // For stamps up to this limit nothing is read from the file, and an empty force counts as
    // success.
    if (stamp <= 20121103) return true;
    auto fail = [this]() {
        Clear();
        id = -1;
        poolEntry = nullptr;
        return false;
    };
    uint16_t count = 0;
    if (!ReadI16(file, &id) || !ReadU16(file, &count) || count > kMaxSavedTrees) return fail();
    // The saved id serves as an index into the pool table, so that table must be loaded first. An
    // id outside it leaves no entry, and Side() then gives 255.
    poolEntry = id >= 0 && id < gForcePoolTable.Count() ? &gForcePoolTable.Entry(id) : nullptr;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<FormationNode> tree = ReadFormationNode(file, nullptr);
        if (!tree) return fail();
        trees.push_back(std::move(tree));
    }
    if (!ReadU16(file, &count) || count > kMaxSavedClasses) return fail();
    for (int i = 0; i < count; ++i) {
        int16_t c = 0;
        if (!ReadI16(file, &c)) return fail();
        classes.push_back(c);
    }
    int32_t rootId = -1, hasPool = 0;
    if (!ReadI32(file, &rootId) || !ReadI32(file, &hasPool) || (hasPool != 0 && hasPool != 1)) return fail();
    // The available list needs trees and classes, the root is looked up in that list, and the
    // detached list at the end needs the root. Another order would lose the root or the formations
    // around it.
    RebuildAvailable();
    root = rootId == -1 ? nullptr : FindAvailable(rootId);
    if (hasPool) {
        replacementPool = std::make_unique<ReplacementPool>();
        if (!replacementPool->Read(file)) return fail();
    }
    RebuildDetached(false);
    return true;
}

// --- force list ----------------------------------------------------------------------------

bool ForceList::AddFromPool(int poolIndex, int32_t strengthSetting, int32_t turn) {
    // An unknown pool index adds nothing and still returns true, so the result does not tell
    // whether a force was added.
    if (poolIndex < 0 || poolIndex >= gForcePoolTable.Count()) return true;
    CampaignForce* force = gForcePoolTable.Entry(poolIndex).CreateForce(strengthSetting, turn);
    if (force) items.emplace_back(force);
    return true;
}

bool ForceList::HasPool(int16_t poolId) const { return IndexOfPool(poolId) != -1; }

int ForceList::IndexOfPool(int16_t poolId) const {
    for (int i = 0; i < Count(); ++i)
        if (items[i]->id == poolId) return i;
    return -1;
}

bool ForceList::NoForceOfSide(uint8_t side) const {
    for (const auto& f : items)
        if (f->Side() == side) return false;
    return true;
}

void ForceList::Assign(const ForceList& other) {
    if (&other == this) return;
    Clear();
    // Each force is copied through its copy constructor, so the lists own separate forces.
    for (const auto& f : other.items) items.push_back(std::make_unique<CampaignForce>(*f));
}

bool ForceList::Write(FILE* file) const {
    if (!file || !WriteI32(file, Count())) return false;
    for (const auto& f : items)
        if (!f->Write(file)) return false;
    return true;
}

bool ForceList::Read(FILE* file, int32_t stamp) {
    Clear();
    int32_t count = 0;
    if (!file || !ReadI32(file, &count) || count > kMaxSavedForces) return false;
    for (int32_t i = 0; i < count; ++i) {
        auto force = std::make_unique<CampaignForce>();
        if (!force->Read(file, stamp)) {
            // One unreadable force empties the whole list, so no partly loaded list remains.
            Clear();
            return false;
        }
        items.push_back(std::move(force));
    }
    return true;
}

int32_t ForceList::LargestFormationId() const {
    int32_t largest = 0;
    // The leading :: selects the free function that searches a list of trees instead of this
    // method. An empty list gives 0.
    for (const auto& f : items) largest = std::max(largest, ::LargestFormationId(f->trees));
    return largest;
}
