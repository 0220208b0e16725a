/*
 * Answers questions about command teams by walking the per-side lists kept in CommandTeamsOf. Most
 * searches combine two tests: whether the parties can see each other, then whether fire would have
 * enough effect. Sight comes from the contact entries when both teams are real, and from the
 * cached cell visibility sets when a marker team is involved, since a marker has no battle team to
 * look up. Searches return the first match in list order. The lists must have been rebuilt since
 * the last change to the global list, or these walks would follow pointers to freed teams.
 */
#include "battle/units/CommandQueries.h"

#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapPosition.h"
#include "battle/map/VictoryLocations.h"
#include "battle/units/BattleRecords.h"

namespace {
// Bits are packed low bit first, so index 19 reads bit 3 of byte 2. The sign test is needed
// because -3 / 8 is 0 and would otherwise reach byte 0. A null set or an index past its end reads
// as not visible.
bool TestBit(const CellBitset* set, int index) {
    return set != nullptr && index >= 0 && static_cast<size_t>(index / 8) < set->size() &&
           ((*set)[static_cast<size_t>(index / 8)] >> (index % 8)) & 1;
}

// Two positions with equal coordinates still do not match when the first is off the grid.
bool SameCell(const MapPosition& a, const MapPosition& b) {
    return a.IsCellInGrid() && a.cellColumn == b.cellColumn && a.cellRow == b.cellRow;
}

// The contact entry of a's battle team for b's battle team (both real).
bool Contact(const CommandTeam& a, const CommandTeam& b, ContactEntry* out) {
    if (a.battleTeam == nullptr || b.battleTeam == nullptr) return false;
    return SimServices().GetContact(a.battleTeam->side, a.battleTeam->id, b.battleTeam->id, out);
}

// The bound is strict: an effect of 7 fails and 8 passes. A null target asks about a target class
// alone, with no particular team in mind.
bool FireEffectAbove7(const CommandTeam& t, const MapPosition& at, const CommandTeam* target, int targetClass) {
    return OrderServices().TeamFireEffect(&t, t.commandClass, t.position, target, targetClass, at) > 7;
}

// The mask only keeps the index inside the array and would turn 2 into 0, so callers check the
// side first.
const std::vector<CommandTeam*>& SideList(int side) { return CommandTeamsOf().side[side & 1]; }
const std::vector<CommandTeam*>& SideRealList(int side) { return CommandTeamsOf().sideReal[side & 1]; }
}  // namespace

// Both lookups pass the kinds in the same order; swapping the positions does not swap the kinds.
bool CellsVisible(const MapPosition& a, const MapPosition& b, int observerKind, int targetKind) {
    return TestBit(GetCellVisibilitySet(a, observerKind, targetKind), b.CellIndex()) ||
           TestBit(GetCellVisibilitySet(b, observerKind, targetKind), a.CellIndex());
}

bool CommandTeamCounts(const CommandTeam& t) { return t.real == 0 || (t.flagsA & kCmdPlaced); }

CommandTeam* FindCommandTeamAtCell(int side, const MapPosition& position) {
    if (side != 0 && side != 1) return nullptr;
    for (CommandTeam* t : SideList(side))
        if (CommandTeamCounts(*t) && SameCell(t->position, position)) return t;
    return nullptr;
}

bool SideHasPendingTeam(int side) {
    if (side != 0 && side != 1) return false;
    for (CommandTeam* t : SideList(side))
        if (CommandTeamCounts(*t)) return true;
    return false;
}

CommandTeam* FindTeamThreateningPosition(int side, const MapPosition& position) {
    if (side != 0 && side != 1) return nullptr;
    for (CommandTeam* t : SideList(side)) {
        // Sight is tested first, so the fire effect is worked out only for teams that can see the
        // position.
        if (!CommandTeamCounts(*t) || !CellsVisible(t->position, position, static_cast<int>(t->sightKind), 1)) continue;
        if (FireEffectAbove7(*t, position, nullptr, 1) || FireEffectAbove7(*t, position, nullptr, 12)) return t;
    }
    return nullptr;
}

// A location adds one at most, even when both target classes, 1 and 12, pass. Unlike the searches
// by side, this does not ask CommandTeamCounts about the team.
int CountThreatenedPositions(const CommandTeam* t) {
    if (t == nullptr) return 0;
    int n = 0;
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v)) {
        if (!CellsVisible(t->position, v->position, static_cast<int>(t->sightKind), 1)) continue;
        if (FireEffectAbove7(*t, v->position, nullptr, 1) || FireEffectAbove7(*t, v->position, nullptr, 12)) ++n;
    }
    return n;
}

CommandTeam* FindEnemyThreateningTeam(const CommandTeam* team) {
    if (team == nullptr || (team->side != 0 && team->side != 1)) return nullptr;
    for (CommandTeam* e : SideList(1 - team->side)) {
        if (!CommandTeamCounts(*e)) continue;
        bool sees;
        if (team->real && e->real) {
            ContactEntry c;
            // Contact must come first: it fills the entry and proves that both battle teams exist
            // before spotted is read.
            sees = Contact(*team, *e, &c) && c.lineOfSight != 0 && e->battleTeam->spotted > 0;
        } else {
            sees = CellsVisible(e->position, team->position, static_cast<int>(e->sightKind), static_cast<int>(team->sightKind));
        }
        if (sees && FireEffectAbove7(*e, team->position, team, team->commandClass)) return e;
    }
    return nullptr;
}

// Looks at the head of each enemy's queued chain, not at the order being carried out.
bool IsTeamOrderTarget(const CommandTeam* team) {
    if (team == nullptr || (team->side != 0 && team->side != 1)) return false;
    for (CommandTeam* e : SideRealList(1 - team->side)) {
        const CommandOrder* q = e->queuedOrder.get();
        if (q == nullptr) continue;
        // Type 6 is matched by serial number, type 7 by a goal within one tile of the team.
        if (q->type == 6 && q->targetSerial == team->serial) return true;
        if (q->type == 7 && q->goal.tileIndex >= 0 && team->position.tileIndex >= 0 && q->goal.IsWithinTiles(team->position, 1))
            return true;
    }
    return false;
}

// A miss on the other team still leaves the position to be tried; either one within two tiles of
// the goal is enough.
bool IsQueuedOrderGoalNear(const CommandTeam* team, const CommandTeam* other, const MapPosition* position) {
    if (team == nullptr || !team->queuedOrder) return false;
    const CommandOrder& q = *team->queuedOrder;
    if (q.type != 6 && q.type != 7) return false;
    if (other != nullptr && other->position.tileIndex >= 0 && q.goal.IsWithinTiles(other->position, 2)) return true;
    return position != nullptr && position->IsCellInGrid() && q.goal.IsWithinTiles(*position, 2);
}

// The flag becomes 1 only when a marker team is seen. For a real team it stays 0 even if the
// result is true.
bool IsCommandTeamSeenByEnemy(const CommandTeam* team, int* outFlag) {
    if (outFlag != nullptr) *outFlag = 0;
    if (team == nullptr || (team->side != 0 && team->side != 1)) return false;
    const std::vector<CommandTeam*>& enemies = SideRealList(1 - team->side);
    if (team->real) {
        // A state code other than 0 settles the answer before placement or contacts are looked at.
        if (SimServices().GetTeamStateCode(*team) != 0) return true;
        if (!(team->flagsA & kCmdPlaced)) return false;
        for (CommandTeam* e : enemies) {
            if (!e->real) {
                if (CellsVisible(team->position, e->position, static_cast<int>(team->sightKind), static_cast<int>(e->sightKind)))
                    return true;
                continue;
            }
            ContactEntry c;
            if (Contact(*team, *e, &c) && c.inSight && c.spotted) return true;
        }
        return false;
    }
    for (CommandTeam* e : enemies)
        if (CellsVisible(team->position, e->position, static_cast<int>(team->sightKind), static_cast<int>(e->sightKind))) {
            if (outFlag != nullptr) *outFlag = 1;
            return true;
        }
    return false;
}

// SetCommandTeamCurrentOrder asks this for a near type 2 goal; true makes it leave the goal facing
// at 255.
bool EnemyHidesGoalFacing(const CommandTeam& team) {
    if (team.side != 0 && team.side != 1) return false;
    // The enemy side's real teams: the enemy's markers (planned positions) hide nothing.
    for (CommandTeam* e : SideRealList(1 - team.side)) {
        if (!(e->flagsA & kCmdPlaced)) continue;
        if (!team.real) {
            if (CellsVisible(team.position, e->position, static_cast<int>(team.sightKind), static_cast<int>(e->sightKind)))
                return true;
            continue;
        }
        ContactEntry c;
        if (Contact(team, *e, &c) && c.lineOfSight != 0 && e->battleTeam->spotted > 0) return true;
    }
    return false;
}
