/*
 * Decides which enemy each team of a side should fire at. A run resets the teams' cells and
 * counts, builds a candidate list per shooter in a shared arena and lets the shooters pick one
 * after another. The picks influence each other through shootersAssigned, so the order of the
 * shooters changes the result. EvaluateFireAt starts no run of its own: it works on the cells,
 * targets and eligibility bits as they stand, so a run has to come before it. The state lives in
 * the teams and one static arena, so two requests must not overlap.
 */
#include "battle/ai/orders/FireAllocation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/routing/TileLists.h"
#include "battle/map/MapPosition.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"

namespace {

constexpr int kBuckets = 10;

// The candidate nodes of the runs: taken from chunks that are kept from one
// run to the next and handed out again from the start at each run, so a run
// allocates nothing per candidate. Nothing in them outlives a request.
class CandidateArena {
public:
    // Node 512 is index 0 of chunk 1. Each chunk is its own allocation, so growing the vector
    // leaves earlier nodes, and the links to them, where they are. All three fields are set
    // because a reused node still holds an earlier run's values.
    FireCandidate* New(CommandTeam* enemy, int32_t value, FireCandidate* next) {
        const size_t chunk = used_ / kChunk, at = used_ % kChunk;
        if (chunk == chunks_.size()) chunks_.push_back(std::make_unique<FireCandidate[]>(kChunk));
        ++used_;
        FireCandidate* c = &chunks_[chunk][at];
        c->enemy = enemy;
        c->value = value;
        c->next = next;
        return c;
    }
    // Only the count goes back. The next New overwrites the first node, so no list may be in use
    // by then.
    void Reset() { used_ = 0; }

private:
    static constexpr size_t kChunk = 512;
    std::vector<std::unique_ptr<FireCandidate[]>> chunks_;
    size_t used_ = 0;
};

CandidateArena& Arena() {
    static CandidateArena arena;
    return arena;
}

FireCandidate* Head(const CommandTeam* t) { return static_cast<FireCandidate*>(t->candidateList); }
// Drops the head alone; the nodes stay taken until the arena is reset.
void FreeCandidates(CommandTeam* t) { t->candidateList = nullptr; }
// The heads are cleared before the arena rewinds, so no team is left pointing into nodes that are
// handed out again.
void FreeAllCandidates() {
    for (const auto& t : CommandTeamsOf().global) FreeCandidates(t.get());
    Arena().Reset();
}

int OtherSide(int side) { return side == 0 ? 1 : 0; }
bool IsMarker(const CommandTeam* t) { return t->real == 0; }
bool IsPlaced(const CommandTeam* t) { return (t->flagsA & kCmdPlaced) != 0; }

bool SameCellOnGrid(const MapPosition& a, const MapPosition& b) {
    return a.IsCellInGrid() && a.cellColumn == b.cellColumn && a.cellRow == b.cellRow;
}

bool IsArmourClass(int c) { return (c >= 11 && c <= 13) || c == 19; }
bool IsStaticGunClass(int c) { return c >= 14 && c <= 16; }
// Class 19 is in this range and in IsArmourClass too, so callers that tell the two apart must test
// armour first.
bool IsOtherVehicleClass(int c) { return (c >= 8 && c <= 10) || (c >= 18 && c <= 20); }

int FireEffect(const CommandTeam* a, const MapPosition& at, const CommandTeam* b, const MapPosition& bAt) {
    return ::TeamFireEffect(a, a->commandClass, at, b, b->commandClass, bAt);
}

// Whether the shooter may see E for the allocation (movable shooters only).
bool AllocationSight(const CommandTeam* team, const CommandTeam* e) {
    if (!(team->flagsA & kCmdMovable)) return true;
    if (!IsMarker(team) && !IsMarker(e)) {
        // Two real teams are judged by the battle's contact entry and not by their allocation
        // cells, so a planned cell does not change what they see. With a marker on either side the
        // cells are tested instead.
        if (team->battleTeam == nullptr || e->battleTeam == nullptr) return false;
        const ContactGridEntry* c = GetContactEntry(team->battleTeam->side, team->battleTeam->id, e->battleTeam->id);
        return c != nullptr && c->lineOfSight != 0 && e->battleTeam->spotted > 0;
    }
    return CellsVisible(team->planningPosition, e->planningPosition, static_cast<int>(team->sightKind),
                        static_cast<int>(e->sightKind));
}

// Whether E's allocation cell is the cell of a node of the team's tile list.
bool InTileList(const CommandTeam* team, const CommandTeam* e) {
    for (const TileListNode* n = RefusedPositionsOf(team); n != nullptr; n = n->next.get())
        if (SameCellOnGrid(n->position, e->planningPosition)) return true;
    return false;
}

// Within `d` cell steps of P on bearing B (all measured from P).
bool OnLine(const MapPosition& p, const MapPosition& q, int bearing, int d) {
    return CellStepDistance(p, q) <= d && p.BearingTo(q) == bearing;
}

// The queued chain's head when it is of type 1, else null.
const CommandOrder* TypeOneHead(const CommandTeam* f) {
    const CommandOrder* h = f->queuedOrder.get();
    return h != nullptr && h->type == 1 ? h : nullptr;
}

// The list is built without markers and without the covering test. When it comes out empty,
// PickFireTarget leaves the team's target as it was.
void ChooseAnew(CommandTeam* s) {
    BuildFireCandidates(s, true, true);
    PickFireTarget(s);
    FreeCandidates(s);
}

}  // namespace

// The half is an integer division: with a maximum of 5, a strength of 2 still weighs 2.
// PickFireTarget halves the summed weights, so one strong shooter moves its target a full step
// down the ranking and a weak one only half a step.
int StrengthWeight(const CommandTeam* team) { return team->strength >= team->maxStrength / 2 ? 2 : 1; }

// The order of the tests decides for class 19, which is armour and other vehicle at once: as a
// target for class 4 it gives 100, not 50, and as a shooter it takes the armour row.
int FirePairingBonus(int shooter, int target) {
    const bool armour = IsArmourClass(target), gun = IsStaticGunClass(target), at = target == 4,
               vehicle = IsOtherVehicleClass(target);
    if (shooter == 4 || IsStaticGunClass(shooter)) return armour ? 100 : vehicle ? 50 : 0;
    if (IsArmourClass(shooter)) return armour || gun ? 100 : at ? 50 : vehicle ? 30 : 0;
    if (IsOtherVehicleClass(shooter)) return gun ? 100 : at ? 50 : 0;
    return 0;
}

// A straight step costs 3 and a diagonal one 30 / 7 = 4. Differences of 4 and 2 cells give (28 +
// 6) x 3 / 7 = 14. The division comes last, so that only the end result is rounded down.
int FireDistance(const CommandTeam* a, const CommandTeam* b) {
    const int dx = std::abs(a->planningPosition.cellColumn - b->planningPosition.cellColumn);
    const int dy = std::abs(a->planningPosition.cellRow - b->planningPosition.cellRow);
    return (7 * std::max(dx, dy) + 3 * std::min(dx, dy)) * 3 / 7;
}

bool FriendCoversLine(const CommandTeam* team, const MapPosition& cell) {
    const MapPosition& p = team->planningPosition;
    if (SameCellOnGrid(p, cell)) return false;
    // At home the friends' present cells and the goals of their type 1 chain heads count as well.
    // From a planned cell only the friends' allocation cells do.
    const bool home = SameCellOnGrid(p, team->position);
    const std::vector<CommandTeam*>& friends = CommandTeamsOf().sideReal[team->side & 1];
    // These two classes are not tested along a line: a friend less than 2 cells from the target
    // cell is what holds their fire.
    if (team->commandClass == 7 || team->commandClass == 20) {
        for (const CommandTeam* f : friends) {
            if (f->planningPosition.CellDistance(cell) < 2) return true;
            if (!home) continue;
            if (f->position.CellDistance(cell) < 2) return true;
            if (const CommandOrder* h = TypeOneHead(f); h != nullptr && h->goal.CellDistance(cell) < 2) return true;
        }
        return false;
    }
    const int bearing = team->position.BearingTo(cell);
    const int d = CellStepDistance(team->position, cell);
    for (const CommandTeam* f : friends) {
        // Friends whose steady field is 0 never block the line.
        if (f->steady == 0) continue;
        if (OnLine(p, f->planningPosition, bearing, d)) return true;
        if (!home) continue;
        if (OnLine(p, f->position, bearing, d)) return true;
        if (const CommandOrder* h = TypeOneHead(f); h != nullptr && OnLine(p, h->goal, bearing, d)) return true;
    }
    return false;
}

// New nodes go in front of whatever the list already holds, so the list has to be empty
// beforehand; the runs and EvaluateFireAt clear all heads first. The returned number covers this
// call's nodes only.
int BuildFireCandidates(CommandTeam* team, bool realTargetsOnly, bool skipCoveringTest) {
    if (team->side != 0 && team->side != 1) return 0;
    const bool atHome = SameCellOnGrid(team->planningPosition, team->position);
    int n = 0;
    for (CommandTeam* e : CommandTeamsOf().side[OtherSide(team->side)]) {
        // 1.
        if (!(e->flagsC & kCmdFireTarget)) continue;
        if (realTargetsOnly && IsMarker(e)) continue;
        if (!team->planningPosition.IsCellInGrid() || !e->planningPosition.IsCellInGrid()) continue;
        // 2.
        if (!AllocationSight(team, e)) continue;
        // 3.
        if (atHome && InTileList(team, e)) continue;
        // 4.
        int v = FireEffect(team, team->planningPosition, e, e->planningPosition);
        // The floor applies to the raw effect. A weak enemy with effect 8 therefore stays a
        // candidate although its value is halved to 4 below.
        if (v < 7) continue;
        if (!skipCoveringTest && FriendCoversLine(team, e->planningPosition)) continue;
        // 5.
        if (e->strength == 0) v = 1;
        else if (e->strength < e->maxStrength / 2) v /= 2;
        // 6. and 7.
        const int m = 5 * (v / 5 + 1) + FirePairingBonus(team->commandClass, e->commandClass);
        team->candidateList = Arena().New(e, m, Head(team));
        ++n;
    }
    return n;
}

const FireCandidate* FireCandidatesOf(const CommandTeam* team) { return team != nullptr ? Head(team) : nullptr; }

// Ranks by fewest shooters assigned, then by highest value, then by shortest distance; on a full
// tie the candidate nearer the front stays. An enemy with count 1 (1 / 2 = 0) beats one with count
// 3 (3 / 2 = 1) even at value 5 against 125.
void PickFireTarget(CommandTeam* team) {
    int h = 10000, value = 0, distance = 10000;
    const FireCandidate* best = nullptr;
    for (const FireCandidate* c = Head(team); c != nullptr; c = c->next) {
        const int k = c->enemy->shootersAssigned / 2;
        if (k > h) continue;
        if (k == h && c->value < value) continue;
        const int d = FireDistance(team, c->enemy);
        if (k == h && c->value == value && d >= distance) continue;
        best = c;
        h = k;
        value = c->value;
        distance = d;
    }
    // Without candidates the old target is kept, so a caller that wants null for "none" has to
    // clear assignedTarget first.
    if (best == nullptr) return;
    team->assignedTarget = best->enemy;
    // Raising the count here is what steers later shooters towards other enemies.
    best->enemy->shootersAssigned = static_cast<int16_t>(best->enemy->shootersAssigned + StrengthWeight(team));
}

void AllocateSideFire(bool knownShooters, int side, bool realTargetsOnly) {
    if (side != 0 && side != 1) return;
    // Each bucket keeps its shooters in list order; taking it from the back
    // is taking it from the front of a list built by putting each shooter at
    // the front.
    std::vector<CommandTeam*> buckets[kBuckets];
    for (CommandTeam* s : CommandTeamsOf().side[side]) {
        const bool shooter = knownShooters ? (IsMarker(s) || IsPlaced(s)) : !IsMarker(s);
        if (!shooter) continue;
        // knownShooters doubles as the switch that skips the covering test.
        const int n = BuildFireCandidates(s, realTargetsOnly, knownShooters);
        // Nine candidates or more share the last bucket: 12 goes to min(12, 9) = 9.
        buckets[std::min(n, kBuckets - 1)].push_back(s);
    }
    // Bucket 0 is left out, since its shooters have nothing to choose from.
    for (int b = 1; b < kBuckets; ++b)
        for (auto it = buckets[b].rbegin(); it != buckets[b].rend(); ++it) PickFireTarget(*it);
}

CommandTeam* RunFireAllocation(CommandTeam* team, int side, bool knownShooters, bool realTargetsOnly,
                               bool plannedPositions) {
    if (side != 0 && side != 1) return nullptr;
    // 1.
    for (const auto& owned : CommandTeamsOf().global) {
        CommandTeam* q = owned.get();
        // The cells and counts of both sides are reset, as each side's shooters measure against
        // the other's cells.
        q->planningPosition = q->position;
        q->savedSubPosition = q->facing;
        const bool own = q->side == side;
        if (own && plannedPositions) {
            const CommandOrder* cur = q->currentOrder.get();
            // Only a current order of type 2 or 8 with a goal on the grid moves the allocation
            // cell; other teams are taken where they stand.
            if (cur != nullptr && (cur->type == 8 || cur->type == 2) && cur->goal.IsCellInGrid()) {
                q->planningPosition = cur->goal;
                q->savedSubPosition = -2;
            }
        }
        // The other side's targets stay untouched. SideFireReference needs this, because its
        // second run must not wipe the targets of the first.
        if (own) q->assignedTarget = nullptr;
        q->shootersAssigned = 0;
        // The side's own teams are all eligible, while an opposing team has to be placed or a
        // marker to become a candidate.
        if (own || IsPlaced(q) || IsMarker(q)) q->flagsC |= kCmdFireTarget;
        else q->flagsC &= ~static_cast<uint32_t>(kCmdFireTarget);
    }
    FreeAllCandidates();
    // 2. and 3.
    AllocateSideFire(knownShooters, side, realTargetsOnly);
    FreeAllCandidates();
    // 4.
    if (team == nullptr) return nullptr;
    // A team object that shares its serial with another listed team takes that team's target, from
    // the first match. Without such a match the loop changes nothing.
    for (const auto& q : CommandTeamsOf().global) {
        if (q.get() != team && q->serial == team->serial) {
            team->assignedTarget = q->assignedTarget;
            break;
        }
    }
    return team->assignedTarget;
}

// The whole side is allocated for this one answer, so the targets of its other teams are rewritten
// too.
CommandTeam* GetFireTarget(CommandTeam* team) {
    if (team == nullptr) return nullptr;
    return RunFireAllocation(team, team->side, false, true, false);
}

// Sums over the side's shooters, so an enemy under fire from two teams counts twice. A target with
// maximum 40 adds 40, 20 when either the shooter or the target is below half, and 10 when both
// are. Markers are not halved.
int32_t TargetedStrength(int side) {
    if (side != 0 && side != 1) return 0;
    int32_t sum = 0;
    for (const CommandTeam* s : CommandTeamsOf().side[side]) {
        const CommandTeam* t = s->assignedTarget;
        if (t == nullptr) continue;
        int v = t->maxStrength;
        if (!IsMarker(s) && s->baseStrength < s->maxBaseStrength / 2) v /= 2;
        if (!IsMarker(t) && t->strength < t->maxStrength / 2) v /= 2;
        sum += v;
    }
    return sum;
}

// The mark bit makes a target count once, however many teams fire at it. The totals go by the side
// of the target, whereas TargetedStrength goes by the side of the shooter.
void CountTargetedTeams(int side, int* own, int* other) {
    MarkAllCommandTeams(false);
    const CommandTeamLists& lists = CommandTeamsOf();
    for (const auto& s : lists.global)
        if (s->assignedTarget != nullptr) s->assignedTarget->flagsC |= kCmdMark;
    int sums[2] = {0, 0};
    for (const auto& t : lists.global) {
        if (!(t->flagsC & kCmdMark) || (t->side != 0 && t->side != 1)) continue;
        // Exactly half strength weighs 1 here but 2 in StrengthWeight. Weights of 2, 2 and 1 make
        // 5, reported as 5 / 2 = 2 teams.
        sums[t->side] += t->strength > t->maxStrength / 2 ? 2 : 1;
    }
    const int s = side & 1;
    if (own != nullptr) *own = sums[s] / 2;
    if (other != nullptr) *other = sums[OtherSide(s)] / 2;
}

CommandTeam* EvaluateFireAt(CommandTeam* team, const MapPosition& position, int32_t* otherTargetedStrength,
                            int32_t* ownTargetedStrength, int* ownTargetedCount, int* otherTargetedCount) {
    if (team == nullptr || (team->side != 0 && team->side != 1)) return nullptr;
    const CommandTeamLists& lists = CommandTeamsOf();
    FreeAllCandidates();
    // 1.
    const MapPosition keptCell = team->planningPosition;
    const int16_t keptFacing = team->savedSubPosition;
    team->planningPosition = position;
    team->savedSubPosition = -2;
    // 2.
    for (const auto& q : lists.global) {
        q->savedTarget = q->assignedTarget;
        q->shootersAssigned = 0;
    }
    for (const auto& s : lists.global) {
        // Whoever fired at the team loses its target, because that choice was made for the old
        // cell; step 6 lets the enemies among them choose again.
        if (s.get() == team || s->assignedTarget == team) {
            s->assignedTarget = nullptr;
        } else if (s->assignedTarget != nullptr) {
            s->assignedTarget->shootersAssigned =
                static_cast<int16_t>(s->assignedTarget->shootersAssigned + StrengthWeight(s.get()));
        }
    }
    // 3.
    BuildFireCandidates(team, false, false);
    PickFireTarget(team);
    FreeCandidates(team);
    // A listed team's target was cleared in step 2, so null here means that it has no candidate at
    // this cell.
    CommandTeam* result = team->assignedTarget;
    const std::vector<CommandTeam*>& enemies = lists.side[OtherSide(team->side)];
    // Tests sight and the same effect floor of 7 as the candidate lists, against the team's trial
    // cell.
    auto threatens = [&](const CommandTeam* s) {
        return CellsVisible(s->planningPosition, team->planningPosition, static_cast<int>(s->sightKind),
                            static_cast<int>(team->sightKind)) &&
               FireEffect(s, s->planningPosition, team, team->planningPosition) >= 7;
    };
    // 4.
    if (team->mobilityClass > 0) {
        for (CommandTeam* s : enemies)
            if ((s->mobilityClass != 0 || s->commandClass == 4) && s->assignedTarget != nullptr && threatens(s))
                ChooseAnew(s);
    }
    // 5.
    for (CommandTeam* s : enemies)
        if (s->savedTarget == nullptr && threatens(s))
            team->shootersAssigned = static_cast<int16_t>(team->shootersAssigned + StrengthWeight(s));
    // 6.
    for (CommandTeam* s : enemies)
        if (s->savedTarget == team && s->assignedTarget == nullptr) ChooseAnew(s);
    // 7.
    if (ownTargetedStrength != nullptr) *ownTargetedStrength = TargetedStrength(team->side);
    if (otherTargetedStrength != nullptr) *otherTargetedStrength = TargetedStrength(OtherSide(team->side));
    CountTargetedTeams(team->side, ownTargetedCount, otherTargetedCount);
    // 8.
    for (const auto& q : lists.global) q->assignedTarget = q->savedTarget;
    team->planningPosition = keptCell;
    team->savedSubPosition = keptFacing;
    FreeAllCandidates();
    return result;
}

// The side's strength is read between the runs, while its planned cells still stand; the second
// run sets every cell back to the present position. The count at the end then sees the targets of
// both runs.
void SideFireReference(int side, int32_t* otherTargetedStrength, int32_t* ownTargetedStrength, int* ownTargetedCount,
                       int* otherTargetedCount) {
    if (side != 0 && side != 1) return;
    RunFireAllocation(nullptr, side, false, false, true);
    if (ownTargetedStrength != nullptr) *ownTargetedStrength = TargetedStrength(side);
    const int other = OtherSide(side);
    RunFireAllocation(nullptr, other, true, true, false);
    if (otherTargetedStrength != nullptr) *otherTargetedStrength = TargetedStrength(other);
    CountTargetedTeams(side, ownTargetedCount, otherTargetedCount);
}
