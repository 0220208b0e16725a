// Battle groups: making them, their turn updates, formations chosen from
// their force, their saved form and the battle-group list.
#include "state/BattleGroups.h"

#include <algorithm>

#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"
#include "data/WeaponQueries.h"
#include "state/BattleGroupTables.h"
#include "state/BinaryFields.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignHooks.h"
#include "state/CampaignRules.h"
#include "state/DataLineFields.h"
#include "state/GameState.h"
#include "state/RosterServices.h"
#include "state/TypeTableQueries.h"

namespace {
// Per formationType and formation slot: the slot kind, the first battle-group
// slot it fills and the number of battle-group slots.
constexpr int kFormationSlots[4][3][3] = {
    {{3, 0, 7}, {0, 8, 0}, {0, 15, 2}},
    {{3, 0, 7}, {1, 8, 2}, {0, 15, 3}},
    {{3, 0, 7}, {2, 7, 5}, {0, 15, 4}},
    {{3, 0, 7}, {3, 7, 7}, {0, 14, 7}},
};

// An out-of-range formationType or slot falls back to row 0 or slot 0, so the lookup stays inside
// the table. For example, formationType 2 with slot 1 gives {2, 7, 5}: a formation of kind 2
// filling battle-group slots 7 to 11, while its slot 2 gives four places, 15 to 18.
const int* SlotRow(int32_t formationType, int slot) {
    const int ft = formationType >= 0 && formationType <= 3 ? formationType : 0;
    return kFormationSlots[ft][slot >= 0 && slot <= 2 ? slot : 0];
}
int SlotKind(const BGROUP_data_class& g, int slot) { return SlotRow(g.formationType, slot)[0]; }
int FirstSlot(const BGROUP_data_class& g, int slot) { return SlotRow(g.formationType, slot)[1]; }
int SlotCount(const BGROUP_data_class& g, int slot) { return SlotRow(g.formationType, slot)[2]; }


// The floor is 1, not 0, so a group whose strength is worn right down still keeps a positive
// value; 512 is the top of the scale.
int32_t ClampStrength(int32_t v) { return std::clamp<int32_t>(v, 1, 512); }

// Saturates before the 16-bit trait arithmetic, so a large 32-bit value stops at the limit instead
// of wrapping to the other sign.
int16_t Trait(int32_t v) { return SaturateToInt16(v); }

// The scenario's 32-bit supply level of the side, as it stands.
int32_t SupplyOfSide(const GameState* gs, uint8_t side) { return gs && side <= 1 ? gs->scenario.supplyLevel[side] : 0; }

// The running campaign's options come first, then the setup supplied by the hook; if neither
// serves, or the side is not 0 or 1, the setting is 2.
int32_t StrengthSettingOf(const GameState* gs, uint8_t side) {
    if (gs && side <= 1) return gs->campaign.params.options.strength[side];
    GameSetupValues setup;
    return CampaignStateHooks().readGameSetup(&setup) && side <= 1 ? setup.strength[side] : 2;
}
}  // namespace

// Kinds without a class of their own give 0, the same class that AutoChooseFormations falls back
// to when the preferred one finds nothing.
int32_t ClassOfBGKind(int32_t kind) {
    switch (kind) {
        case 1: return 1;
        case 2: return 2;
        case 5: return 4;
        default: return 0;
    }
}

// A row without a team entry counts as 0, so sums over rows need no check of their own.
int32_t RosterTeamValue(const Roster& roster, int row) {
    const RosterTeamData* d = roster.TeamEntry(row);
    return d ? d->pointValue : 0;
}

// --- life cycle ----------------------------------------------------------------------

BGROUP_data_class::BGROUP_data_class(const BGROUP_data_class& o)
    : side(o.side), position(o.position), tableIndex(o.tableIndex), kind(o.kind), forceIndex(o.forceIndex),
      supplyLevel(o.supplyLevel), supplyA(o.supplyA), supplyB(o.supplyB), returnTurn(o.returnTurn),
      bonusFlag(o.bonusFlag), offMap(o.offMap), strength(o.strength), previousStrength(o.previousStrength),
      fatigue(o.fatigue), teamValueA(o.teamValueA), teamValueB(o.teamValueB), teamValueC(o.teamValueC),
      formationType(o.formationType), screenValueA(o.screenValueA), screenValueB(o.screenValueB), forces(o.forces) {
    // The forces pointer was copied above as a pointer, so the new group works on the same
    // campaign forces as its source until someone redirects it, as the list assignment does. The
    // roster and the arrays need copying here because the initializer list leaves them out.
    roster.Assign(o.roster);
    std::copy(std::begin(o.slotFormation), std::end(o.slotFormation), slotFormation);
    std::copy(std::begin(o.previousTeamValues), std::end(o.previousTeamValues), previousTeamValues);
}

BGROUP_data_class::~BGROUP_data_class() = default;

// The caller owns the returned object; the list assignment puts it straight into a unique_ptr.
BGROUP_data_class* BGROUP_data_class::Clone() const { return new BGROUP_data_class(*this); }
// Cloning through a base pointer has to give a static group again, or a copied list would lose the
// garrison behaviour and its active state.
BGROUP_data_class* BGROUP_static_data_class::Clone() const { return new BGROUP_static_data_class(*this); }

// Looked up on each call rather than stored, so a changed forces pointer takes effect at once.
// Null without a forces list or for an index that names no force; garrisons carry index -1.
CampaignForce* BGROUP_data_class::Force() const { return forces ? forces->At(forceIndex) : nullptr; }

// --- the virtual operations ---------------------------------------------------------------

int BGROUP_data_class::Refresh(GameState* gs) {
    // The group comes back onto the map only if the rebuild gave it teams; otherwise offMap keeps
    // its value.
    const int result = RebuildRoster(gs);
    if (result != 0) offMap = 0;
    return result;
}

// HasFormations has to run first, since it releases the old choice and picks the root that
// RebuildFromForce draws from. The result is the team count, but 0 when the main slot stayed
// empty, even if other slots received teams.
int BGROUP_data_class::RebuildRoster(GameState* gs) {
    if (!HasFormations()) return 0;
    RebuildFromForce(gs);
    RecountTeams(true);
    return slotFormation[0] != -1 ? roster.TeamCount() : 0;
}

// Without a force there is nowhere to return teams to, so this succeeds only if the roster is
// already empty.
bool BGROUP_data_class::ReturnTeams() {
    CampaignForce* f = Force();
    return f ? f->ReturnAllTeams(roster) : roster.TeamCount() == 0;
}

// Off the map, a group does at most a daily resupply. On the map it gives its teams back, refits
// the force, hands out the formations that are still available and lets AutoChooseFormations fill
// the gaps. False means there is no force, the refit failed or no usable main formation was left.
bool BGROUP_data_class::TurnUpdate(GameState* gs, bool dayChanged) {
    if (offMap) {
        if (!dayChanged) return true;
        // The group's own arrival record: its rank among the mobile groups of
        // its side (its list position counts the other side's groups too).
        if (gs && side <= 1) {
            // With a list of side 0, side 1, side 0, the third group has rank 1 and so uses the
            // second arrival record of its side.
            int rank = 0;
            const BattleGroupList& list = gs->campaign.battleGroups;
            for (int i = 0; i < list.Count() && list.At(i) != this; ++i)
                if (!list.At(i)->IsStatic() && list.At(i)->side == side) ++rank;
            const auto& arrivals = gs->scenario.arrivals[side];
            // Resupply is given only if the scheduled arrival lies before returnTurn, which leaves
            // out a group still waiting for its first arrival at that scheduled turn.
            if (rank < static_cast<int>(arrivals.size()) && arrivals[rank].turn < returnTurn) {
                ReturnTeams();
                Resupply(gs);
            }
        }
        return true;
    }
    CampaignForce* f = Force();
    if (!f) return false;
    // The teams go back before the refit and the resupply, both of which work on the force; the
    // loop below then hands them out to the roster again.
    ReturnTeams();
    if (!f->RefitAll()) return false;
    if (dayChanged) Resupply(gs);
    // Only the main and second formations are rechecked. One that is no longer available is marked
    // -1, which is what makes AutoChooseFormations look for a replacement.
    for (int slot = 0; slot < 2; ++slot) {
        if (f->FindAvailable(slotFormation[slot])) AssignSlotTeams(slot);
        else slotFormation[slot] = -1;
    }
    // A setup supplied by the hook takes precedence over the campaign parameters for both the
    // network flag and the local side.
    GameSetupValues setup;
    const bool hasSetup = CampaignStateHooks().readGameSetup(&setup);
    const bool network = hasSetup ? setup.networkGame : (gs && gs->campaign.params.network != 0);
    const uint8_t localSide = hasSetup ? setup.localSide : (gs ? gs->campaign.params.localSide : 255);
    // Outside a network game, groups of the side that is not local are rebuilt from scratch. The
    // local side's groups, and all groups in a network game, keep their chosen formations and only
    // have empty slots filled.
    return AutoChooseFormations(gs, !network && side != localSide);
}

bool BGROUP_data_class::Resupply(GameState*) {
    CampaignForce* f = Force();
    return f && f->Resupply(supplyLevel, bonusFlag != 0);
}

// Picks the highest rank among members with role 1, 3, 4 or 5; on equal rank the earlier member
// stays. Null for a bad slot, an empty slot or a team without such a member.
const RosterSoldierData* BGROUP_data_class::FindTeamLeader(int slot) const {
    if (slot < 0 || slot >= kBattleGroupSlots) return nullptr;
    const RosterTeamData* team = roster.TeamEntry(roster.FindTeamBySlot(slot));
    if (!team) return nullptr;
    const RosterSoldierData* best = nullptr;
    for (int k = 0; k < kRosterActiveSlots; ++k) {
        const RosterSoldierData* s = roster.SoldierEntry(team->members[k]);
        if (!s || !(s->role == 1 || s->role == 3 || s->role == 4 || s->role == 5)) continue;
        // Rank is compared as a signed byte, so a stored 255 counts as -1 and loses to rank 0.
        if (!best || static_cast<int8_t>(s->rank) > static_cast<int8_t>(best->rank)) best = s;
    }
    return best;
}

// With withdrawal losses on, the group loses teams, strength and part of its force and is stamped
// for the next day; with them off, it leaves for good. Both paths end with the formations released
// and the group off the map.
bool BGROUP_data_class::Withdraw(GameState* gs, bool lightLoss, int, int32_t supplyState, int) {
    if (gCampaignRules.withdrawalLosses) {
        // The weaker the group, the likelier each team is lost: 85 percent below strength 170, 65
        // percent from 170 to 339 and 50 percent from 340 on. The chance is fixed before strength
        // is reduced below.
        const int chance = strength < 170 ? 85 : strength >= 340 ? 50 : 65;
        // Runs from the last row down, so that removing a team does not shift the rows still to be
        // tested.
        for (int t = roster.TeamCount() - 1; t >= 0; --t)
            if (GameRandom() % 100 < chance) roster.RemoveTeam(t, true);
        previousStrength = strength;
        strength = ClampStrength(COM_ModifyTrait(Trait(strength), lightLoss ? -170 : -340));
        // The soldier loss is 0 here; only the vehicle loss that follows from the supply state
        // applies.
        ApplyForceLoss(gs, 0, supplyState);
        const int32_t day = gs ? gs->campaign.params.daysElapsed + gs->scenario.startDay : 0;
        returnTurn = CampaignTurnIndex(day + 1, 0, 0);
    } else {
        returnTurn = kNeverReturns;
    }
    // This must come before offMap is set, because TurnUpdate skips the refit for a group off the
    // map. Teams it assigns again are given back by ReleaseFormations right after, so that the
    // force holds them while the group is away.
    TurnUpdate(gs, false);
    ReleaseFormations();
    offMap = 1;
    // Off the map the group resupplies at its side's scenario level, the level
    // a load gives it (the saved form has no resupply level), so that a
    // reloaded game resupplies it as the running one does.
    if (gs) supplyLevel = SupplyOfSide(gs, side);
    return true;
}

// A garrison has no campaign force to draw on, so its teams are refitted against an empty roster
// and then sorted. On the map, false tells the caller that the garrison has no teams left.
bool BGROUP_static_data_class::TurnUpdate(GameState*, bool) {
    if (offMap) return true;
    if (roster.TeamCount() > 0) {
        Roster empty(side);
        roster.RefitTeams(empty);
        SortRosterTeams(&roster);
    }
    return roster.TeamCount() > 0;
}

// A garrison does not come back: besides the turn stamp, the cleared active state keeps it out of
// FindGarrison and StrengthLineValue.
bool BGROUP_static_data_class::Withdraw(GameState*, bool, int, int32_t, int) {
    returnTurn = kNeverReturns;
    offMap = 1;
    active = 0;
    return true;
}

// Gives -1 for a bad cell, a missing table entry, a bad strength setting or a garrison whose state
// is not exactly 1, so an engaged one (2) also gives -1. No game state is passed on, so the
// setting comes from the hook, or is 2 without it.
int32_t BGROUP_static_data_class::StrengthLineValue(int cell) const {
    if (active != 1 || cell < 0 || cell >= kStaticCells) return -1;
    const StaticBGEntry* e = gStaticBGTable.Entry(tableIndex);
    if (!e) return -1;
    const int32_t setting = StrengthSettingOf(nullptr, side);
    if (setting < 0 || setting >= kStrengthSettings) return -1;
    return e->values[setting][cell];
}

// --- campaign values ---------------------------------------------------------------------

void BGROUP_data_class::StampNextTurn(const GameState* gs) {
    // Calendar days count from the scenario's start day: with start day 10 and 3 days elapsed
    // today is 13, and the group is stamped for the first turn of day 14.
    const int32_t day = gs ? gs->campaign.params.daysElapsed + gs->scenario.startDay : 0;
    returnTurn = CampaignTurnIndex(day + 1, 0, 0);
    screenValueA = 0;
}

// The reverse of the stamp: the day that returnTurn falls on, or -1 if the turn does not convert
// to a day.
int32_t BGROUP_data_class::GetStampDay() const {
    int32_t day = -1;
    if (!CampaignTurnToDay(returnTurn, &day, nullptr, nullptr)) return -1;
    return day;
}

// A full recovery moves strength up and fatigue down by 170. Otherwise the amount is split over
// the day's turns and rounded down: with 4 turns a day each gives 42, so 168 in all. Setting
// bonusFlag makes later Resupply calls pass the bonus on to the force.
void BGROUP_data_class::Recover(bool full) {
    // A turn count of zero or less is taken as 1, which keeps the division below from dividing by
    // zero.
    const int32_t perDay = gCampaignRules.turnsPerDay > 0 ? gCampaignRules.turnsPerDay : 1;
    const int32_t amount = full ? 170 : 170 / perDay;
    previousStrength = strength;
    strength = COM_ModifyTrait(Trait(strength), Trait(amount));
    fatigue = COM_ModifyTrait(Trait(fatigue), Trait(-amount));
    bonusFlag = 1;
}

// Stores the strength clamped to 1..512 but returns the value from before the clamp, so the result
// can differ from the stored strength. The old strength is kept in previousStrength.
int32_t BGROUP_data_class::AdjustStrength(int32_t delta) {
    previousStrength = strength;
    const int32_t v = COM_ModifyTrait(Trait(strength), Trait(delta));
    strength = ClampStrength(v);
    return v;
}

// Fatigue runs opposite to strength: a higher value is worse and lowers AdjustedForceLevel. The
// shared clamp keeps it at 1 or above here.
void BGROUP_data_class::AdjustWear(int32_t delta) { fatigue = ClampStrength(COM_ModifyTrait(Trait(fatigue), Trait(delta))); }

// The force's average level, lowered by tiredness and weakness and never below 0. An average of 4
// with fatigue 350 drops to 2, and with strength 300 to 1; fatigue of exactly 340 would cost one
// level, not two.
int32_t BGROUP_data_class::AdjustedForceLevel() const {
    const CampaignForce* f = Force();
    if (!f) return 0;
    int32_t level = f->AverageLevel();
    if (fatigue > 340) level -= 2;
    else if (fatigue > 170) level -= 1;
    level = std::max(level, 0);
    if (strength < 340) level = std::max(level - 1, 0);
    return level;
}

// The part of the force not counted as assigned: 80 percent assigned gives 20. Without a force the
// result is -1, which callers must tell apart from a real percentage.
int32_t BGROUP_data_class::LossPercent() const {
    const CampaignForce* f = Force();
    return f ? 100 - f->AssignedPercent() : -1;
}

void BGROUP_data_class::UpdateForce(GameState* gs, int32_t a, int32_t turn, int32_t threshold) {
    // Groups without a force index or table row have no schedule to apply, so they are left alone.
    // Note that turn and a change places in the call below.
    if (!gs || forceIndex < 0 || tableIndex < 0 || turn < 0) return;
    if (CampaignForce* f = Force()) f->ApplyScheduledChanges(turn, a, threshold);
}

// Supply decides the vehicle loss, percent the soldier loss. The base is 60 for supplyB 0, 30 for
// 1 and 0 above that; supply state 0 adds 10 and state 1 adds 5. So supplyB 1 with state 0 loses
// 40 percent, passed on as 0.40. True only if the attrition succeeded and at least one rate was
// not zero.
bool BGROUP_data_class::ApplyForceLoss(GameState*, int32_t percent, int32_t supplyState) {
    CampaignForce* f = Force();
    if (!f) return false;
    const int32_t base = supplyB == 0 ? 60 : supplyB == 1 ? 30 : 0;
    const int32_t loss = supplyState > 1 ? base : base - 5 * supplyState + 10;
    const double soldierLoss = percent / 100.0, vehicleLoss = loss / 100.0;
    return f->Attrition(soldierLoss, vehicleLoss, vehicleLoss) && !(soldierLoss == 0 && vehicleLoss == 0);
}

// --- formations and teams ------------------------------------------------------------------

FormationNode* BGROUP_data_class::GetForceRoot() const {
    const CampaignForce* f = Force();
    return f ? f->root : nullptr;
}

// Covers slots 0 and 1 only; slot 2 gives null because its places are filled by separate teams,
// not by one formation.
FormationNode* BGROUP_data_class::GetSlotFormation(int slot) const {
    const CampaignForce* f = Force();
    if (!f || slot < 0 || slot > 1) return nullptr;
    FormationNode* n = f->FindAvailable(slotFormation[slot]);
    // In formationType 1 the second slot holds a formation of kind 1, and callers are given the
    // formation above it.
    if (slot == 1 && n && SlotKind(*this, 1) == 1) return n->parent;
    return n;
}

// True for slot 0 in each layout, for slot 1 in formationTypes 2 and 3, and for slot 2 only in
// formationType 3, which has seven extra places.
bool BGROUP_data_class::SlotKindFlag(int slot) const {
    if (slot == 0 || slot == 1) return SlotKind(*this, slot) > 1;
    if (slot == 2) return SlotCount(*this, 2) == 7;
    return false;
}

// The slot is checked here because SlotRow would otherwise answer a bad slot with the count of
// slot 0.
int BGROUP_data_class::SlotTeamCount(int slot) const { return slot >= 0 && slot <= 2 ? SlotCount(*this, slot) : 0; }

// More than a query: it gives all teams and formations back and then makes the force choose a
// root, trying 0 before -1. A caller that wants to keep the present choice must not use it.
bool BGROUP_data_class::HasFormations() {
    ReleaseFormations();
    CampaignForce* f = Force();
    if (!f) return false;
    return f->ChooseRoot(0) != -1 || f->ChooseRoot(-1) != -1;
}

// Teams go back first, then the force drops its holds. The slot ids are cleared only once that has
// worked, so a failed release leaves them as they were.
bool BGROUP_data_class::ReleaseFormations() {
    CampaignForce* f = Force();
    if (!f) return false;
    f->ReturnAllTeams(roster);
    if (!f->ReleaseAll()) return false;
    slotFormation[0] = slotFormation[1] = slotFormation[2] = -1;
    return true;
}

// Slots 14 to 20 cover the extra places of all four layouts. The row is looked up afresh for each
// slot, so no row number is carried across a ReturnTeam call.
bool BGROUP_data_class::ReleaseTeamFormations(int32_t rootId) {
    CampaignForce* f = Force();
    if (!f) return false;
    for (int slot = 14; slot <= 20; ++slot) {
        const int row = roster.FindTeamBySlot(slot);
        if (row >= 0 && f->IsInTree(rootId, roster.TeamFormationId(row))) f->ReturnTeam(roster, row);
    }
    return true;
}

// Returns the old teams, chooses the main, second and extra formations, and only then fills the
// roster anew. It relies on a root being set already; without a force or root the roster ends up
// empty and the result is false.
bool BGROUP_data_class::RebuildFromForce(GameState*) {
    int32_t extra[7] = {-1, -1, -1, -1, -1, -1, -1};
    if (CampaignForce* f = Force()) {
        f->ReturnAllTeams(roster);
        if (f->root && f->root->id != -1) {
            // Differs from ClassOfBGKind only for kind 2, which starts at 0 here instead of 2, so
            // the two steps below matter for that kind alone.
            int32_t preference = kind == 1 ? 1 : kind == 5 ? 4 : 0;
            slotFormation[0] = f->ChooseFromRoot(SlotKind(*this, 0));
            const FormationNode* first = slotFormation[0] != -1 ? f->FindAvailable(slotFormation[0]) : nullptr;
            // If a kind 2 group already has a main formation of class 0, the second slot asks for
            // class 2 at once. Otherwise it tries class 0 first and turns to class 2 only if
            // nothing is found.
            if (first && first->Class() == preference) preference = ClassOfBGKind(kind);
            slotFormation[1] = f->ChooseFormation(-1, SlotKind(*this, 1), preference);
            if (slotFormation[1] == -1 && preference != ClassOfBGKind(kind))
                slotFormation[1] = f->ChooseFormation(-1, SlotKind(*this, 1), ClassOfBGKind(kind));
            TopUpExtraFormations(extra);
        }
    }
    roster.Reset(side);
    AssignSlotTeams(0);
    AssignSlotTeams(1);
    AssignExtraTeams(extra);
    return roster.TeamCount() > 0;
}

// With rebuild the whole choice is made anew. Without it, formations already in slots 0 and 1 are
// kept, empty ones are filled, and then all teams are returned and dealt out again so the roster
// matches the final choice.
bool BGROUP_data_class::AutoChooseFormations(GameState* gs, bool rebuild) {
    if (rebuild) return RebuildRoster(gs) > 0;
    CampaignForce* f = Force();
    if (!f) return false;
    for (int slot = 0; slot < 2; ++slot) {
        if (slotFormation[slot] != -1) continue;
        // Class 2 is wanted only in the second slot of a kind 2 group; its main slot asks for
        // class 0. If the wanted class finds nothing, class 0 is tried next.
        const int32_t cls = kind == 1 ? 1 : kind == 5 ? 4 : (kind == 2 && slot == 1) ? 2 : 0;
        int32_t id = f->ChooseFormation(-1, SlotKind(*this, slot), cls);
        if (id == -1 && cls != 0) id = f->ChooseFormation(-1, SlotKind(*this, slot), 0);
        if (id == -1 || !ChooseSlotFormation(id, slot)) slotFormation[slot] = -1;
    }
    // A group cannot go on without a main formation, so a complete rebuild is the last attempt
    // before giving up.
    if (slotFormation[0] == -1 && RebuildRoster(gs) == 0) return false;
    int32_t extra[7] = {-1, -1, -1, -1, -1, -1, -1};
    TopUpExtraFormations(extra);
    f->ReturnAllTeams(roster);
    AssignSlotTeams(0);
    AssignSlotTeams(1);
    AssignExtraTeams(extra);
    RecountTeams(true);
    return slotFormation[0] != -1 && roster.TeamCount() > 0;
}

// The old formation is returned and released before the new one is requested, so if the request
// fails the slot is left at -1 and does not go back to the old choice.
bool BGROUP_data_class::ChooseSlotFormation(int32_t formationId, int slot) {
    CampaignForce* f = Force();
    if (!f || slot < 0 || slot > 2) return false;
    if (slotFormation[slot] != -1) {
        if (!f->ReturnFormationTeams(roster, slotFormation[slot])) return false;
        if (!f->SetHeldById(slotFormation[slot], false)) return false;
    }
    slotFormation[slot] = f->ChooseFormation(formationId, SlotKind(*this, slot), -1);
    if (slotFormation[slot] == -1) return false;
    // The main formation decides the root. If its parent is not the present root, the extra teams
    // from the old root's tree are returned before the root moves, so that they do not stay behind
    // in the roster.
    if (slot == 0) {
        const FormationNode* chosen = f->FindAvailable(slotFormation[0]);
        if (chosen && chosen->parent) {
            const int32_t rootId = f->root ? f->root->id : -1;
            if (chosen->parent->id != rootId) {
                if (f->root) ReleaseTeamFormations(rootId);
                f->SetRoot(chosen->parent->id, true);
            }
        }
    }
    return AssignSlotTeams(slot);
}

// Deals the formation's teams into the slots the layout reserves for it: formationType 3 puts slot
// 1 into places 7 to 13. The formation must be held or assigned and available; an id of -1 or one
// not in that list gives false.
bool BGROUP_data_class::AssignSlotTeams(int slot) {
    CampaignForce* f = Force();
    if (!f || slot < 0 || slot > 2) return false;
    std::vector<FormationNode*> list;
    f->CollectHeldOrAssignedAvailable(&list);
    FormationNode* n = FindFormationInList(list, slotFormation[slot]);
    if (!n) return false;
    int32_t next = FirstSlot(*this, slot);
    int remaining = SlotCount(*this, slot);
    return n->DistributeTeams(roster, next, remaining, slot == 2 ? 0 : 1);
}

// The ids must be packed from the front, since the loop stops at the first -1. The result is that
// of the last formation found in the list.
bool BGROUP_data_class::AssignExtraTeams(const int32_t ids[7]) {
    CampaignForce* f = Force();
    if (!f) return false;
    std::vector<FormationNode*> list;
    f->CollectHeldOrAssignedDetached(&list);
    // The places run on from one formation to the next, so that no two extra
    // teams share a battle-group slot.
    int32_t next = FirstSlot(*this, 2);
    int remaining = SlotCount(*this, 2);
    bool result = false;
    for (int i = 0; i < 7 && ids[i] != -1; ++i)
        if (FormationNode* n = FindFormationInList(list, ids[i])) result = n->DistributeTeams(roster, next, remaining, 0);
    return result;
}

// Fills ids with the extra teams already held and, if they are fewer than the layout's places, has
// the force hold more. In formationType 0, with two places, one held team means one more is
// requested.
bool BGROUP_data_class::TopUpExtraFormations(int32_t ids[7]) {
    CampaignForce* f = Force();
    if (!f) return false;
    int found = 0;
    for (int i = 0; i < 7; ++i) {
        ids[i] = f->TeamFormationIdAt(i);
        if (ids[i] != -1) ++found;
    }
    if (found >= SlotCount(*this, 2)) return true;
    // The choice below weighs the present totals. Passing false leaves previousTeamValues alone,
    // as this is only an intermediate count.
    RecountTeams(false);
    const int16_t a = static_cast<int16_t>(teamValueA), b = static_cast<int16_t>(teamValueB),
                  c = static_cast<int16_t>(teamValueC);
    // The last two arguments are the same balance with opposite signs: totals A 300, B 100 and C
    // 50 give -150 and 150.
    const int n = f->HoldDetachedTeams(SlotCount(*this, 2) - found, found, static_cast<int16_t>(b + c - a),
                                       static_cast<int16_t>(a - b - c));
    for (int j = 0; j < n && j < 7; ++j) ids[j] = f->TeamFormationIdAt(j);
    return n > 0;
}

// Holds the formation's team for the first extra place with no team in the roster. False if there
// is no force, if all the places are taken or if the hold fails.
bool BGROUP_data_class::FillMissingTeams(int32_t formationId) {
    CampaignForce* f = Force();
    if (!f) return false;
    const int first = FirstSlot(*this, 2), count = SlotCount(*this, 2);
    for (int s = first; s < first + count; ++s)
        if (roster.FindTeamBySlot(s) < 0) return f->HoldTeamById(formationId, true, s, &roster);
    return false;
}

// Each available formation of kind 3 is followed by its direct children of kind 2, except those of
// class 6. Entries are added behind what the list already holds, and the pointers still belong to
// the force's tree, so they must not be freed or outlive it.
bool BGROUP_data_class::CopyKind3Formations(std::vector<FormationNode*>* list) const {
    const CampaignForce* f = Force();
    if (!f || !list) return false;
    std::vector<FormationNode*> kind3;
    f->CollectAvailableOfKind(&kind3, 3);
    for (FormationNode* n : kind3) {
        list->push_back(n);
        for (const auto& child : n->children)
            if (child && child->Kind() == 2 && child->Class() != 6) list->push_back(child.get());
    }
    return !list->empty();
}

void BGROUP_data_class::AppendKind8Formations(std::vector<FormationNode*>* list) const {
    if (const CampaignForce* f = Force(); f && list) f->CollectDetachedUpToKind(list, 8);
}

bool BGROUP_data_class::SyncTeamWithForce(int row) {
    CampaignForce* f = Force();
    if (!f || row < 0 || row >= roster.TeamCount()) return false;
    return f->ReturnTeam(roster, row);
}

// n counts through the available formations of kind 3 in the order the force lists them. The id is
// noted before teams are returned and the root is moved, so nothing after that depends on the
// list's pointers.
bool BGROUP_data_class::SelectMainFormation(int n, GameState* gs) {
    CampaignForce* f = Force();
    if (!f) return false;
    std::vector<FormationNode*> list;
    f->CollectAvailableOfKind(&list, 3);
    if (n < 0 || n >= static_cast<int>(list.size())) return false;
    const int32_t id = list[n]->id;
    ReturnTeams();
    f->SetRoot(id, true);
    return RebuildFromForce(gs);
}

// The other group hands its teams back first, so that its trees move over complete. The merged
// force may have another size class, which changes the slot layout; this group's roster is not
// rebuilt here.
bool BGROUP_data_class::MergeForceFrom(BGROUP_data_class* other, GameState*) {
    if (!other || !Force() || !other->Force()) return false;
    other->ReleaseFormations();
    if (!Force()->AdoptTrees(other->Force())) return false;
    formationType = Force()->SizeClass();
    return true;
}

void BGROUP_data_class::ExportSlotChoice(BGSlotChoice* record) const {
    if (!record) return;
    record->position = position;
    const FormationNode* root = GetForceRoot();
    record->rootId = root ? root->id : -1;
    for (int slot = 0; slot < 3; ++slot) {
        const FormationNode* n = GetSlotFormation(slot);
        record->slotIds[slot] = n ? n->id : -1;
    }
    for (int32_t& id : record->teamIds) id = -1;
    // GetSlotFormation gives null for slot 2, so the extra teams are recorded one by one. Places
    // 14 to 20 hold extra teams in all four layouts, since the main and second formations end at
    // 13 at the latest.
    if (record->slotIds[2] == -1) {
        int k = 0;
        for (int i = 0; i < roster.TeamCount() && k < 7; ++i) {
            const int32_t slot = roster.TeamSlot(i);
            if (slot >= 14 && slot <= 20) record->teamIds[k++] = roster.TeamFormationId(i);
        }
    }
}

// Order matters: everything is released, the root is set, then the main slot is chosen before the
// others because it can move the root, and the single teams come last. Choices that fail are
// passed over, so true only means there was a force and a record.
bool BGROUP_data_class::ApplySlotChoice(const BGSlotChoice* record) {
    CampaignForce* f = Force();
    if (!f || !record) return false;
    ReleaseFormations();
    f->SetRoot(record->rootId, true);
    for (int slot = 0; slot < 3; ++slot)
        if (record->slotIds[slot] != -1) ChooseSlotFormation(record->slotIds[slot], slot);
    for (int32_t id : record->teamIds)
        if (id != -1) FillMissingTeams(id);
    return true;
}

// --- roster queries ------------------------------------------------------------------------------

bool BGROUP_data_class::SetTeamName(int32_t formationId, const char* name) {
    if (!name) return false;
    // A team now in the roster is renamed there; only if the roster has no such formation id is
    // the name given to the force.
    const int row = roster.FindTeamByFormationId(formationId);
    if (row >= 0) {
        RosterTeamData* d = roster.TeamEntry(row);
        CopyBounded(d->name, sizeof d->name, name);
        return true;
    }
    CampaignForce* f = Force();
    return f && f->RenameTeamById(formationId, name);
}

int32_t BGROUP_data_class::TotalTeamValue() const {
    int32_t sum = 0;
    for (int i = 0; i < roster.TeamCount(); ++i) sum += RosterTeamValue(roster, i);
    return sum;
}

// Sorts the point values into three totals by vehicle and team class. Some vehicle teams count in
// two of them, so the three together can exceed TotalTeamValue. With keepPrevious the old totals
// are saved first, for comparison.
void BGROUP_data_class::RecountTeams(bool keepPrevious) {
    if (keepPrevious) {
        previousTeamValues[0] = teamValueA;
        previousTeamValues[1] = teamValueB;
        previousTeamValues[2] = teamValueC;
    }
    teamValueA = teamValueB = teamValueC = 0;
    for (int i = 0; i < roster.TeamCount(); ++i) {
        const RosterTeamData* d = roster.TeamEntry(i);
        TeamTypeInfo info;
        // An unknown team type gets class -1: without a vehicle it then counts in A, with one in
        // both B and C.
        const int32_t cls = GetTeamTypeInfo(roster.teams[i]->side, d->teamType, &info) ? info.teamClass : -1;
        const int32_t v = d->pointValue;
        if (d->vehicle == kNoVehicle) {
            if (cls == 5) teamValueC += v;
            else teamValueA += v;
        } else if (cls == 1 || (cls >= 22 && cls <= 25) || cls == 37 || cls == 38) {
            teamValueB += v;
        } else if (cls >= 13 && cls <= 21) {
            teamValueC += v;
        } else {
            // Other vehicle classes serve both purposes: a team of class 8 worth 40 adds 40 to B
            // and 40 to C.
            teamValueB += v;
            teamValueC += v;
        }
    }
}

// --- saved form --------------------------------------------------------------------------------------

bool BGROUP_data_class::WriteBody(FILE* f) const {
    // The order and widths here must match ReadBody field for field. supplyLevel and the team
    // values are not written; the list's Read works them out again.
    bool ok = WriteU8(f, side) && WriteI32(f, kind) && WriteI32(f, position) && roster.Write(f) &&
              WriteI32(f, tableIndex) && WriteI32(f, forceIndex);
    for (int32_t id : slotFormation) ok = ok && WriteI32(f, id);
    return ok && WriteI32(f, supplyA) && WriteI32(f, supplyB) && WriteI32(f, returnTurn) && WriteU8(f, bonusFlag) &&
           WriteU8(f, offMap) && WriteI32(f, strength) && WriteI32(f, previousStrength) && WriteI32(f, fatigue) &&
           WriteI32(f, formationType) && WriteI32(f, screenValueA) && WriteI32(f, screenValueB);
}

bool BGROUP_data_class::Write(FILE* file) const { return file && WriteBody(file); }

// The 16-bit active state follows the common body, which is where the list's Read expects it for a
// static group.
bool BGROUP_static_data_class::Write(FILE* file) const {
    return file && WriteBody(file) && WriteI16(file, active);
}

// The side is checked before it is used to reset the roster, and the team count before reading
// goes on. On false the group may be half filled, so the caller must drop it.
bool BGROUP_data_class::ReadBody(FILE* f) {
    if (!ReadU8(f, &side) || side > 1 || !ReadI32(f, &kind) || !ReadI32(f, &position)) return false;
    roster.Reset(side);
    if (!roster.Read(f) || roster.TeamCount() > kMaxSavedGroupTeams) return false;
    if (!ReadI32(f, &tableIndex) || !ReadI32(f, &forceIndex)) return false;
    for (int32_t& id : slotFormation)
        if (!ReadI32(f, &id)) return false;
    if (!ReadI32(f, &supplyA) || !ReadI32(f, &supplyB) || !ReadI32(f, &returnTurn) || !ReadU8(f, &bonusFlag) ||
        !ReadU8(f, &offMap) || !ReadI32(f, &strength) || !ReadI32(f, &previousStrength) || !ReadI32(f, &fatigue) ||
        !ReadI32(f, &formationType) || !ReadI32(f, &screenValueA) || !ReadI32(f, &screenValueB))
        return false;
    // Values that index tables or feed the 512-scale rules.
    return offMap <= 1 && formationType >= 0 && formationType <= 3 && strength >= 0 && strength <= 512 &&
           previousStrength >= 0 && previousStrength <= 512 && fatigue >= 0 && fatigue <= 512;
}

// --- the list ----------------------------------------------------------------------------------------------

BattleGroupList& BattleGroupList::operator=(const BattleGroupList& other) {
    // Clearing the groups would destroy the source if a list were assigned to itself.
    if (&other == this) return *this;
    groups.clear();
    for (const auto& g : other.groups) {
        std::unique_ptr<BGROUP_data_class> copy(g->Clone());
        // The clone points at the source's forces; it is redirected to this list's own, so that
        // the copy does not change the other game state's forces.
        copy->forces = forces;
        groups.push_back(std::move(copy));
    }
    staticCount = other.staticCount;
    battleGroup[0] = other.battleGroup[0];
    battleGroup[1] = other.battleGroup[1];
    return *this;
}

int BattleGroupList::FirstOfSide(uint8_t side) const {
    for (int i = 0; i < Count(); ++i)
        if (groups[i]->side == side) return i;
    return -1;
}

// Mobile and static groups take their rows from different tables but are compared alike here. The
// first match wins, and mobile groups stand first.
int BattleGroupList::FindByTableIndex(int32_t tableIndex) const {
    for (int i = 0; i < Count(); ++i)
        if (groups[i]->tableIndex == tableIndex) return i;
    return -1;
}

// The kind comes from the table row, not from the group's own field. Static groups have no such
// row and give 0; -1 means no group or no row.
int32_t BattleGroupList::KindOf(int i) const {
    const BGROUP_data_class* g = At(i);
    if (!g) return -1;
    if (g->IsStatic()) return 0;
    const BGTableEntry* e = gBGTable.Entry(g->tableIndex);
    return e ? e->kind : -1;
}

// Garrisons that have withdrawn or are inactive are passed over, so a map whose garrison is gone
// gives -1.
int BattleGroupList::FindGarrison(int map) const {
    for (int i = 0; i < Count(); ++i) {
        const BGROUP_data_class* g = groups[i].get();
        if (!g->IsStatic() || g->offMap || !g->GetActiveFlag()) continue;
        const StaticBGEntry* e = gStaticBGTable.Entry(g->tableIndex);
        if (e && e->garrisonMap == map) return i;
    }
    return -1;
}

// Sets up a mobile group from its table row and inserts it ahead of the static ones. The roster
// stays empty until a rebuild, and the team values of -1 mark totals not yet counted. False for a
// missing row or a row without a valid side.
bool BattleGroupList::AddBG(int32_t tableIndex, int32_t forceIndex, int32_t arrivalTurn, int32_t, bool ownMap) {
    const BGTableEntry* e = gBGTable.Entry(tableIndex);
    if (!e || e->side > 1) return false;
    auto g = std::make_unique<BGROUP_data_class>();
    g->forces = forces;
    // With 8 groups of which 3 are static, the new one goes to index 5 and the static ones move up
    // to 6 to 8.
    const int at = Count() - staticCount;  // mobile groups stay ahead of the static ones
    g->position = at;
    g->side = e->side;
    g->kind = e->kind;
    g->tableIndex = tableIndex;
    g->roster.Reset(g->side);
    g->forceIndex = forceIndex;
    if (CampaignForce* f = g->Force()) f->SetClasses(g->kind);
    g->supplyLevel = g->supplyA = g->supplyB = SupplyOfSide(owner, g->side);
    g->returnTurn = arrivalTurn;
    g->bonusFlag = ownMap ? 1 : 0;
    g->offMap = 0;
    g->teamValueA = g->teamValueB = g->teamValueC = -1;
    std::fill(std::begin(g->previousTeamValues), std::end(g->previousTeamValues), -1);
    const CampaignForce* f = g->Force();
    g->formationType = f ? f->SizeClass() : 0;
    groups.insert(groups.begin() + at, std::move(g));
    return true;
}

// Static groups go to the end of the list, and staticCount must grow with them: AddBG and the
// saved form tell the two sorts apart by position alone. A garrison has no force, so its teams are
// created here straight from the table.
bool BattleGroupList::AddStaticBG(int32_t entryIndex, int32_t arrivalTurn, uint8_t bonusFlag) {
    const StaticBGEntry* e = gStaticBGTable.Entry(entryIndex);
    if (!e || e->side > 1) return false;
    auto g = std::make_unique<BGROUP_static_data_class>();
    g->forces = forces;
    g->position = Count();
    g->side = e->side;
    g->roster.Reset(g->side);
    g->returnTurn = arrivalTurn;
    g->forceIndex = -1;
    g->tableIndex = entryIndex;
    g->supplyA = g->supplyB = SupplyOfSide(owner, g->side);
    g->teamValueA = g->teamValueB = g->teamValueC = -1;
    std::fill(std::begin(g->previousTeamValues), std::end(g->previousTeamValues), -1);
    g->bonusFlag = bonusFlag;
    g->offMap = 0;
    const int32_t setting = StrengthSettingOf(owner, g->side);
    // The layout follows the number of filled cells on the strength line: 7 to 9 give type 1, 10
    // to 12 type 2, 13 or more type 3, and fewer than 7 type 0.
    g->formationType = e->FormationType(setting);
    g->active = 1;
    // The garrison's teams: one of each team type of its strength line, each
    // in the battle-group slot of its cell (whose value may name its tile).
    if (setting >= 0 && setting < kStrengthSettings)
        for (int k = 0; k < kStaticCells; ++k)
            if (e->teamTypes[setting][k] != -1)
                CreateRosterTeam(e->teamTypes[setting][k], g->side, &g->roster, k, -1);
    groups.push_back(std::move(g));
    ++staticCount;
    return true;
}

// Records the group by its list index and copies its soldiers into the battle's side table through
// the hook.
bool BattleGroupList::SetBattleBG(int side, int i) {
    const BGROUP_data_class* g = At(i);
    if (side < 0 || side > 1 || !g) return false;
    battleGroup[side] = i;
    // The battle's table has room for 210 soldiers a side; a group larger than
    // that hands over its first 210.
    const int n = std::min(g->roster.SoldierCount(), kSideSoldierEntries);
    for (int s = 0; s < n; ++s)
        CampaignStateHooks().storeSideSoldierRecord(side, s, *g->roster.SoldierEntry(s), 1);
    return true;
}

// One failure does not stop the loop; the remaining groups are still rebuilt and the result
// reports that not all succeeded.
bool BattleGroupList::RebuildAll() {
    bool all = true;
    for (auto& g : groups)
        if (g->RebuildRoster(owner) <= 0) all = false;
    return all;
}

// Both counts go first because the groups carry no mark of their sort: the reader takes the last
// staticCount of them as static.
bool BattleGroupList::Write(FILE* file) const {
    if (!file || !WriteI32(file, Count()) || !WriteI32(file, staticCount)) return false;
    for (const auto& g : groups)
        if (!g->Write(file)) return false;
    return true;
}

void BattleGroupList::Free() {
    groups.clear();
    staticCount = 0;
}

// The table files and the forces must be in place beforehand, since each group is checked against
// its row and its force index. The battle's chosen groups are not saved and start at -1. A group
// that fails its checks leaves the list empty, not partly read.
bool BattleGroupList::Read(FILE* file, int32_t) {
    Free();
    battleGroup[0] = battleGroup[1] = -1;
    int32_t count = 0, statics = 0;
    if (!file || !ReadI32(file, &count) || !ReadI32(file, &statics)) return false;
    // Checked before the loop, so a damaged count cannot make it read on without limit.
    if (count < 0 || count > kMaxSavedBattleGroups || statics < 0 || statics > count) return false;
    auto fail = [this]() {
        Free();
        return false;
    };
    for (int32_t i = 0; i < count; ++i) {
        // With 10 groups and 3 static ones, indices 7, 8 and 9 are read as static.
        const bool isStatic = i >= count - statics;
        std::unique_ptr<BGROUP_data_class> g;
        if (isStatic) {
            auto s = std::make_unique<BGROUP_static_data_class>();
            // 0 withdrawn, 1 active, 2 engaged (the strategic map's tidy-up
            // marks a garrison so at a turn's end: a save mid-turn holds it).
            if (!s->ReadBody(file) || !ReadI16(file, &s->active) || s->active < 0 || s->active > 2) return fail();
            const StaticBGEntry* e = gStaticBGTable.Entry(s->tableIndex);
            // A garrison must match the side of its table row and have no force, as AddStaticBG
            // creates it.
            if (!e || e->side != s->side || s->forceIndex != -1) return fail();
            g = std::move(s);
        } else {
            g = std::make_unique<BGROUP_data_class>();
            if (!g->ReadBody(file)) return fail();
            const BGTableEntry* e = gBGTable.Entry(g->tableIndex);
            if (!e || e->side != g->side || e->kind != g->kind) return fail();
            // Index -1 is a valid group without a force; any other index must name an existing
            // one.
            if (g->forceIndex != -1 && (!forces || !forces->At(g->forceIndex))) return fail();
        }
        g->forces = forces;
        groups.push_back(std::move(g));
    }
    staticCount = statics;
    // Restores what the file does not hold: the supply level from the scenario, the classes in the
    // force and the team totals. The -1 values are set first, so that RecountTeams(true) moves
    // them into previousTeamValues as a mark for no earlier count.
    for (auto& g : groups) {
        g->teamValueA = g->teamValueB = g->teamValueC = -1;
        std::fill(std::begin(g->previousTeamValues), std::end(g->previousTeamValues), -1);
        g->supplyLevel = SupplyOfSide(owner, g->side);
        if (CampaignForce* f = g->Force()) f->SetClasses(g->kind);
        g->RecountTeams(true);
    }
    return true;
}
