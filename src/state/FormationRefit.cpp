// Formation refit and team movement: holding formations and single teams for
// battle groups, handing teams out and taking them back, losses, repairs of
// reserve vehicles and the refit that keeps formations up to strength.
#include <cstring>
#include <memory>

#include "rules/GameRandom.h"
#include "data/WeaponQueries.h"
#include "state/DataLineFields.h"
#include "state/Replacements.h"
#include "state/Roster.h"
#include "state/TypeTableQueries.h"
#include "state/UnitStructure.h"

namespace {
uint8_t TemplateSide(const FormationNode& n) { return n.templ ? n.templ->side : 255; }

Roster& EnsureRoster(FormationNode& n) {
    if (!n.roster) n.roster = std::make_unique<Roster>(TemplateSide(n));
    return *n.roster;
}

// The low eight bits do not take part in the comparison: 0x1203 and 0x1200 match, 0x1300 does not.
bool SameFormation(int32_t a, int32_t b) { return (a & ~0xFF) == (b & ~0xFF); }
}  // namespace

// The hold is written over the slot: teams here and in active and inactive children get 22 when
// held and -1 when released, so the slot they had before is lost. DistributeTeams in mode 0 later
// picks teams whose slot is not -1.
bool FormationNode::SetHeld(bool flag) {
    held = flag ? 1 : 0;
    if (roster)
        for (int i = 0; i < roster->TeamCount(); ++i) roster->TeamEntry(i)->slot = flag ? 22 : -1;
    for (auto& c : children)
        if (c) c->SetHeld(flag);
    for (auto& c : inactiveChildren)
        if (c) c->SetHeld(flag);
    return flag;
}

// Once the team is found the result is true, whether or not it then moves to the target; otherwise
// the caller gets its own flag back. Children are not searched.
bool FormationNode::HoldTeam(bool flag, int32_t formationId, int32_t slot, Roster* target) {
    if (!roster) return flag;
    const int row = roster->FindTeamByFormationId(formationId);
    if (row < 0) return flag;
    roster->TeamEntry(row)->slot = flag ? 22 : -1;
    if (flag && slot != -1 && target) target->TransferTeam(*roster, row, slot);
    return true;
}

bool FormationNode::RenameTeam(int32_t formationId, const char* newName) {
    if (!roster || !newName) return false;
    const int row = roster->FindTeamByFormationId(formationId);
    if (row < 0) return false;
    CopyBounded(roster->TeamEntry(row)->name, sizeof roster->TeamEntry(row)->name, newName);
    return true;
}

bool FormationNode::TakeBackTeam(Roster& source, int row) {
    const RosterTeamData* d = source.TeamEntry(row);
    if (!d || !SameFormation(d->formationId, id)) return false;
    return EnsureRoster(*this).TransferTeam(source, row, -1) >= 0;
}

bool FormationNode::TakeBackTeams(Roster& source) {
    if (source.TeamCount() == 0) return true;
    bool any = false;
    // First to last, so the teams come back in the order they went: a
    // formation given back and chosen again fills its slots as before (taken
    // from the last, the platoon's headquarters came back last and took the
    // last slot, and each return turned the order round again).
    for (int i = 0; i < source.TeamCount();) {
        if (SameFormation(source.TeamFormationId(i), id) &&
            EnsureRoster(*this).TransferTeam(source, i, source.TeamSlot(i)) >= 0) {
            any = true;  // the next team now sits at position i
            continue;
        }
        ++i;
    }
    for (auto& c : children) {
        if (source.TeamCount() == 0) break;
        if (c && c->TakeBackTeams(source)) any = true;
    }
    return any;
}

// nextSlot and remaining are shared by reference down the tree, so children go on numbering where
// the parent stopped. Mode 0 hands out only teams whose slot is not -1 and returns true even if
// none moved; other modes ignore the mark.
bool FormationNode::DistributeTeams(Roster& target, int32_t& nextSlot, int& remaining, int mode) {
    if (!roster || (roster->TeamCount() == 0 && children.empty())) return false;
    if (mode == 0) {
        int i = 0;
        while (i < roster->TeamCount() && remaining > 0) {
            // With slots 22, -1, 22, nextSlot 5 and remaining 2, the first team goes to slot 5,
            // the second is stepped over, and the third goes to slot 6, which brings remaining to
            // 0.
            if (roster->TeamSlot(i) == -1 || target.TransferTeam(*roster, i, nextSlot) < 0) {
                ++i;
                continue;
            }
            ++nextSlot;  // the next team now sits at position i
            --remaining;
        }
        for (auto& c : children) {
            if (remaining <= 0) break;
            if (c) c->DistributeTeams(target, nextSlot, remaining, mode);
        }
        return true;
    }
    // Row 0 is taken each time, so a failed transfer has to break or the loop would repeat it for
    // ever. The count is tested before the transfer, so the target can reach 21 teams here.
    while (roster->TeamCount() > 0 && target.TeamCount() <= 20 && remaining >= 1) {
        if (target.TransferTeam(*roster, 0, nextSlot) < 0) break;
        ++nextSlot;
        --remaining;
    }
    for (auto& c : children) {
        if (remaining <= 0) break;
        if (c) c->DistributeTeams(target, nextSlot, remaining, mode);
    }
    return roster->TeamCount() == 0 || remaining < 1;
}

bool FormationNode::Attrition(float soldierLoss, float vehicleLoss, float classOneVehicleLoss) {
    for (auto& c : children)
        if (c) c->Attrition(soldierLoss, vehicleLoss, classOneVehicleLoss);
    if (roster) roster->Attrition(soldierLoss, vehicleLoss, classOneVehicleLoss);
    return true;
}

bool FormationNode::RepairReserve(Roster& target, float chance) {
    if (!reserve) return true;
    const int32_t threshold = ChanceInThousand(chance);
    for (int v = reserve->VehicleCount() - 1; v >= 0; --v) {
        if (!reserve->VehicleDamaged(v)) continue;
        // The draw runs from 0 to 999: with a threshold of 250, draws 0 to 249 repair the vehicle.
        // Undamaged vehicles use up no draw.
        if (GameRandom() % 1000 >= threshold) continue;
        reserve->RepairVehicle(v);
        target.TransferVehicle(*reserve, v);
    }
    return false;
}

// The pointers carry the best soldier so far through the whole walk. index is a row in one
// formation's roster, so it means nothing without the formationId set along with it.
void FormationNode::FindBestSoldier(uint8_t* rank, int16_t* rating, int* index, int32_t* formationId) const {
    for (const auto& c : children)
        if (c) c->FindBestSoldier(rank, rating, index, formationId);
    if (roster && roster->FindBestSoldier(rank, rating, index)) *formationId = id;
}

bool FormationNode::Refit(Roster& pool) {
    // Children go first because one that dissolves empties its roster into the pool, from which
    // this node can then fill its own teams.
    const bool childrenStand = RefitChildren(pool);
    // Lies between 0 and 2, since a team list counts once however long it is: a head type with
    // three team types gives 2, not 4.
    const int minimumTeams =
        (templ && templ->headTeamType != -1 ? 1 : 0) + (templ && !templ->teamTypes.empty() ? 1 : 0);
    bool result = childrenStand;
    if (roster) {
        bool stands = roster->RefitTeams(pool);
        if (pool.SoldierCount() > 0 && templ) {
            // A node whose template has children but which has none itself, as CollapseToKind
            // leaves it, stands for the whole subtree and is filled from the team types of the
            // full template.
            if (!templ->children.empty() && children.empty() && inactiveChildren.empty() &&
                roster->TeamCount() < templ->TotalTeamCount()) {
                std::vector<int16_t> all;
                templ->AllTeamTypes(&all);
                roster->FillTeamsFromList(id, pool, all);
            } else if (roster->TeamCount() < templ->OwnTeamCount()) {
                roster->FillTeamsFromList(id, pool, templ->teamTypes);
            }
        }
        if (hasHeadTeam && !children.empty()) stands = EnsureHeadTeam(pool);
        if (roster->TeamCount() >= minimumTeams) stands = true;
        result = stands;
    }
    if (!templ) return result;
    if (templ->children.empty() && templ->OwnTeamCount() == 0) return result;
    if (!children.empty() || held) return result;
    if (!roster) return false;
    // With a minimum of 2 and one team left, that team goes to the pool, and the false result
    // makes the parent's RefitChildren move this node to inactiveChildren.
    if (roster->TeamCount() >= minimumTeams) return result;
    roster->MoveAll(pool);  // the formation dissolves into the pool
    return false;
}

bool FormationNode::RefitChildren(Roster& pool) {
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i)
        if (children[i] && !children[i]->Refit(pool)) MoveFormationChild(inactiveChildren, children, i);
    // Formations that dissolved in the loop above are tried again with the pool they have just
    // emptied into, so one can stand again on the remains of several.
    if (pool.SoldierCount() > 0)
        for (int i = static_cast<int>(inactiveChildren.size()) - 1; i >= 0; --i)
            if (inactiveChildren[i] && inactiveChildren[i]->Refit(pool)) MoveFormationChild(children, inactiveChildren, i);
    return !children.empty();
}

bool FormationNode::RefitFromReserve() {
    // Refit needs a pool to dissolve into even when nothing is in reserve. An empty one is dropped
    // afterwards, so a null reserve means there is nothing in it.
    if (!reserve) reserve = std::make_unique<Roster>(TemplateSide(*this));
    const bool result = Refit(*reserve);
    if (reserve->IsEmpty()) reserve.reset();
    return result;
}

bool FormationNode::RefitAncestors() {
    for (FormationNode* p = parent; p; p = p->parent)
        if (!p->RefitFromReserve()) break;
    return parent != nullptr;
}

bool FormationNode::EnsureHeadTeam(Roster& pool) {
    const int16_t head = templ ? templ->headTeamType : -1;
    if (head == -1 || (roster && roster->FindTeamOfType(head, 0) >= 0)) return true;
    Roster& own = EnsureRoster(*this);
    TeamTypeInfo info;
    const bool known = GetTeamTypeInfo(TemplateSide(*this), head, &info);
    uint8_t rank = 255;  // -1 as a signed rank
    int16_t rating = 0;
    int index = -1;
    int32_t holder = -1;
    if (!known || !info.HasVehicle()) {
        if (!own.CreateTeamFromPool(id, pool, head)) {
            FindBestSoldier(&rank, &rating, &index, &holder);
            if (index < 0) return false;
            FormationNode* from = FindFormationById(children, holder);
            if (!from || !from->roster) return false;
            RosterSoldierData* s = from->roster->SoldierEntry(index);
            // This has to happen before MoveAll, while index still points at him: he is recast for
            // the head type's first slot before the second attempt to build the team from the
            // pool.
            if (s && known) {
                s->soldierType = info.slotSoldierType[0];
                s->role = info.slotRole[0];
            }
            from->roster->MoveAll(pool);
            if (!own.CreateTeamFromPool(id, pool, head)) return false;
        }
    } else {
        // For a head type with a vehicle the pool is not used: the best soldier's whole team moves
        // over under this node's id, provided it has a vehicle.
        FindBestSoldier(&rank, &rating, &index, &holder);
        FormationNode* from = index >= 0 ? FindFormationById(children, holder) : nullptr;
        if (from && from->roster) {
            const int team = from->roster->FindTeamOfSoldier(index);
            if (team >= 0) {
                if (!from->roster->TeamHasVehicle(team)) return false;
                own.TransferTeamAs(*from->roster, team, id, -1);
            }
        }
    }
    // A child may just have lost a team or its whole roster, so the children are refitted again;
    // the result tells whether an active child remains.
    return RefitChildren(pool);
}

bool FormationNode::CollapseToKind(int32_t kind) {
    if (Kind() != kind) {
        if (Kind() < kind && parent && parent->Kind() == kind) {
            if (!roster) return true;
            // A parent without a roster gets one of this node's side.
            if (!parent->roster) parent->roster = std::make_unique<Roster>(TemplateSide(*this));
            Roster& up = *parent->roster;
            while (roster->TeamCount() > 0)
                if (up.TransferTeamAs(*roster, 0, parent->id, -1) < 0) break;  // a full parent keeps the rest here
            return true;
        }
        for (auto& c : children)
            if (c) c->CollapseToKind(kind);
        return true;
    }
    // Children push their teams up into this node first, since clearing the lists destroys the
    // child nodes and any rosters they still own.
    for (auto& c : children)
        if (c) c->CollapseToKind(kind);
    children.clear();
    inactiveChildren.clear();
    return true;
}
