/*
 * Checks a whole game state and stops at the first broken rule, whose text goes to the caller.
 * Battle groups are tested first, one by one, then the formation trees of the forces, then the
 * listed formations against those trees. A single NodeWalk lives across all forces, which is how
 * an identifier used in two different forces is noticed.
 */
#include "state/GameStateInvariants.h"

#include <algorithm>
#include <set>
#include <string>

#include "state/GameState.h"
#include "state/RosterInvariants.h"

namespace {
// Lets a check leave in one statement with false; the caller may pass null when it wants no text.
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Collects what has been seen over all the trees visited with it; error is filled only when Visit
// returns false.
struct NodeWalk {
    std::set<int32_t> ids;
    std::set<const FormationNode*> nodes;
    std::string error;

    bool Visit(const FormationNode& n, const std::string& where) {
        nodes.insert(&n);
        const std::string here = where + "/" + n.name;
        // The low byte is masked off, so 0x0200 and 0x0205 count as the same formation. A node
        // reached twice also fails here, which ends the recursion even if the links form a loop.
        if (!ids.insert(n.id & ~0xFF).second) return Note(here + ": formation id " + std::to_string(n.id) + " used twice");
        std::string why;
        for (const Roster* r : {n.roster.get(), n.reserve.get()}) {
            if (r && !CheckRosterInvariants(*r, &why)) return Note(here + ": " + why);
        }
        if (n.roster)
            for (int t = 0; t < n.roster->TeamCount(); ++t)
                if ((n.roster->TeamFormationId(t) & ~0xFF) != (n.id & ~0xFF))
                    return Note(here + ": team " + std::to_string(t) + " carries another formation's id");
        // Inactive children obey the same rules as active ones. The null test comes before the
        // parent test, which dereferences the child.
        for (const auto* list : {&n.children, &n.inactiveChildren})
            for (const auto& c : *list) {
                if (!c) return Note(here + ": a null child");
                if (c->parent != &n) return Note(here + ": a child with the wrong parent");
                if (!Visit(*c, here)) return false;
            }
        return true;
    }
    bool Note(const std::string& text) {
        error = text;
        return false;
    }
};
}  // namespace

bool CheckGameStateInvariants(const GameState& gs, std::string* why) {
    const BattleGroupList& list = gs.campaign.battleGroups;
    const ForceList& forces = gs.campaign.forces;
    if (list.staticCount < 0 || list.staticCount > list.Count()) return Fail(why, "bad static group count");
    for (int i = 0; i < list.Count(); ++i) {
        const BGROUP_data_class* g = list.At(i);
        const std::string name = "battle group " + std::to_string(i);
        if (!g) return Fail(why, name + " is null");
        // Static groups fill the tail of the list: with 10 groups and 3 static, indices 7 to 9
        // must be static and 0 to 6 must not.
        if (g->IsStatic() != (i >= list.Count() - list.staticCount)) return Fail(why, name + " stands in the wrong part");
        // A mobile group may have -1, meaning no force; any other index must be found in the force
        // list.
        if (g->IsStatic() ? g->forceIndex != -1 : (g->forceIndex != -1 && !forces.At(g->forceIndex)))
            return Fail(why, name + " refers to a force that does not exist");
        std::string rosterWhy;
        if (!CheckRosterInvariants(g->roster, &rosterWhy)) return Fail(why, name + ": " + rosterWhy);
        if (g->roster.TeamCount() > kBattleGroupSlots) return Fail(why, name + " holds more than 21 teams");
        std::set<int32_t> slots;
        for (int t = 0; t < g->roster.TeamCount(); ++t) {
            const int32_t slot = g->roster.TeamSlot(t);
            if (slot < 0 || slot >= kBattleGroupSlots || !slots.insert(slot).second)
                return Fail(why, name + ": team " + std::to_string(t) + " has slot " + std::to_string(slot));
        }
    }
    NodeWalk walk;
    for (int f = 0; f < forces.Count(); ++f) {
        const CampaignForce* force = forces.At(f);
        const std::string name = "force " + std::to_string(f);
        const size_t before = walk.nodes.size();
        std::set<const FormationNode*> own;
        for (const auto& t : force->trees) {
            if (!t) return Fail(why, name + ": a null tree");
            if (!walk.Visit(*t, name)) return Fail(why, walk.error);
        }
        (void)before;
        // Gathers this force's nodes alone, since walk.nodes mixes all forces. Visit has already
        // ruled out null children and loops, so this walk needs no tests and ends.
        for (const auto& t : force->trees) {
            std::vector<const FormationNode*> stack{t.get()};
            while (!stack.empty()) {
                const FormationNode* n = stack.back();
                stack.pop_back();
                own.insert(n);
                for (const auto& c : n->children) stack.push_back(c.get());
                for (const auto& c : n->inactiveChildren) stack.push_back(c.get());
            }
        }
        if (force->root && !own.count(force->root)) return Fail(why, name + ": the root is not in its trees");
        for (const auto* l : {&force->available, &force->detached})
            for (const FormationNode* n : *l)
                if (!own.count(n)) return Fail(why, name + ": a listed formation is not in its trees");
    }
    // The set is ordered, so its last element is the largest masked identifier; if that is below
    // the next one, all are.
    if (gUnitStructureTable && !walk.ids.empty() && *walk.ids.rbegin() >= gUnitStructureTable->nextFormationId)
        return Fail(why, "a formation id at or above the next id to be handed out");
    return true;
}
