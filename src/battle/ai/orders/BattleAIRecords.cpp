/*
 * Keeps one battle's commander, sector evaluation and cell grid together in a single record owned
 * by the battle's state, and answers the command layer's small questions about them. Whichever
 * accessor runs first creates the record, and later calls reach the same objects through it. The
 * group and team queries read what the commander has stored there, while the direction setters
 * write to it. Lookups given a bad side, a bad group or a null team return a neutral value instead
 * of failing.
 */
#include "battle/ai/orders/BattleAIRecords.h"

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/SectorRecords.h"
#include "battle/sim/BattleState.h"
#include "battle/units/Boarding.h"
#include "battle/units/CommandTeams.h"

namespace {
// With five groups per side, 4 is the last index that passes; the "no group" value 255 fails, so
// it never reaches the array.
bool ValidGroup(int side, int group) { return (side == 0 || side == 1) && group >= 0 && group < kAIGroupsPerSide; }

// The battle AI's per-battle records, held in the battle's BattleState: the
// commander, its sector evaluation and the sector cell grid. Made on first
// use with the values of a fresh record (Reset's), so a battle prepared
// anew (a new BattleState) starts from them; teardown runs Reset.
class BattleAIRecordSet : public BattleLayerRecord {
public:
    BattleAI ai;
    SectorEvaluation evaluation;
    SectorCellGrid grid;

    void Reset() override {
        ai.Reset();
        evaluation.Clear();
        grid.Free();
    }
};

BattleAIRecordSet& Records() {
    BattleLayerSlot& slot = CurrentBattleState().commander;
    // The slot holds only this layer's record: nothing else fills it.
    if (!slot.record) slot.record = std::make_unique<BattleAIRecordSet>();
    return static_cast<BattleAIRecordSet&>(*slot.record);
}
}  // namespace

// The reference belongs to the battle state current at the call, so fetch it again after a new
// state takes over rather than keeping it.
BattleAI& CurrentBattleAI() { return Records().ai; }
SectorEvaluation& SectorEvaluationOf() { return Records().evaluation; }
SectorCellGrid& SectorCellGridOf() { return Records().grid; }

void ResetBattleAIRecords() {
    // Looks at the slot directly because going through Records() would create a record merely to
    // reset it. The record itself stays in place with its values overwritten.
    if (CurrentBattleState().commander.record) CurrentBattleState().commander.record->Reset();
}

bool BattleAI::SetMainDirection(int side, int direction) {
    if (side != 0 && side != 1) return false;
    // An out-of-range direction still overwrites the old one: -1 or 8 stores 255. A false result
    // therefore means "cleared" for a valid side, but "nothing touched" for a bad side.
    const bool valid = direction >= 0 && direction <= 7;
    sides[side].mainDirection = static_cast<uint8_t>(valid ? direction : 255);
    return valid;
}

bool BattleAI::SetEnemyDirection(int side, int direction) {
    if (side != 0 && side != 1) return false;
    const bool valid = direction >= 0 && direction <= 7;
    sides[side].enemyDirection = static_cast<uint8_t>(valid ? direction : 255);
    return valid;
}

int AIGroup::DominantMobilityKind() const {
    // Counting down lets the highest of classes 4 to 1 win, and class 5 is only a fallback:
    // classes 2 and 5 together give 2. A group with only class 0 gives 0, just like an empty one.
    for (int kind = 4; kind >= 1; --kind)
        if (classPresent[kind]) return kind;
    return classPresent[5] ? 5 : 0;
}

MapPosition BattleAI::ReferencePosition(int zone) const {
    if (zone == 0 || zone == 1) return sides[zone].sidePosition;
    return centrePosition;
}

int BattleAI::GroupMissionOf(int side, int group) const {
    return ValidGroup(side, group) ? sides[side].groups[group].mission : 255;
}

MapPosition BattleAI::GetGroupCentre(int side, int group) const {
    if (!ValidGroup(side, group)) return MapPosition();
    return sides[side].groups[group].centre;
}

// The records' own queries, which the order supervision and the team plans
// ask as well as the commander.

int AIGroup::FindMember(const CommandTeam* team) const {
    // Unfilled member slots hold null, so a null search must stop before the loop compares
    // pointers.
    if (team == nullptr) return 255;
    for (int i = 0; i < memberCount && i < kAIGroupMembers; ++i)
        if (members[i] == team) return i;
    return 255;
}

bool AIGroup::IsMemberDone(int i) const {
    // An index without a member counts as done, so an empty slot cannot hold up a caller waiting
    // for members.
    if (i < 0 || i > 9 || i >= memberCount) return true;
    return memberDone[i] != 0;
}

bool AIGroup::AnyMemberRecentlyEngaged() const {
    const int period = CommandLayer().commandPeriod;
    for (int i = 0; i < memberCount && i < kAIGroupMembers; ++i) {
        const CommandTeam* m = members[i];
        // The -1 test matters early in a battle: in period 1 the difference would be 2 and pass as
        // recent. A contact in period 10 counts through period 12.
        if (m != nullptr && m->lastContactPeriod != -1 && period - m->lastContactPeriod < 3) return true;
    }
    return false;
}

bool AIGroup::AnyMemberKnown() const {
    for (int i = 0; i < memberCount && i < kAIGroupMembers; ++i) {
        const CommandTeam* m = members[i];
        if (m != nullptr && ((m->flagsA & kCmdPlaced) != 0 || m->real == 0)) return true;
    }
    return false;
}

int BattleAI::GetTeamGroupStepKind(const CommandTeam* team) const {
    if (team == nullptr || team->side != aiSide || (aiSide != 0 && aiSide != 1)) return 2;
    for (const AIGroup& g : sides[aiSide].groups) {
        if (g.FindMember(team) > 9) continue;
        // A cleared group's phase of -1 becomes 255 here and takes the default branch, so its
        // member gets 2 unless a later group also lists it.
        switch (static_cast<uint8_t>(g.phase)) {
            case 2: return 3;
            case 4:
            case 5: return 0;
            case 6:
            case 7: return 1;
            case 0:
            case 1:
            case 3:
            case 8: return 2;
            default: break;  // above 8: the next group decides
        }
    }
    return 2;
}

// Class 17 also passes IsSupportClass, so the class tests are not mutually exclusive.
bool IsFootClass(int c) { return c < 8 || c == 17; }
bool IsStaticClass(int c) { return c >= 14 && c <= 16; }
bool IsSupportClass(int c) { return c >= 17 && c <= 19; }

bool SameCellAndSub(const MapPosition& a, const MapPosition& b) {
    // Tile and element are not compared, so two different tiles can count as the same place.
    return a.cellColumn == b.cellColumn && a.cellRow == b.cellRow && a.subPosition == b.subPosition;
}

bool IsCellOnGrid(const MapPosition& p) {
    return p.cellColumn >= 0 && p.cellColumn < CellColumns() && p.cellRow >= 0 && p.cellRow < CellRows();
}

bool IsTeamUnderGroupCommand(const CommandTeam* team) {
    if (team == nullptr || team->aiGroup > 4 || team->commandClass == 7 || team->commandClass == 20) return false;
    const BattleAI& ai = CurrentBattleAI();
    const int mission = ai.GroupMissionOf(team->side, team->aiGroup);
    // Rejects both a group without a mission (255) and a bad side, for which the query also
    // returns 255.
    if (mission > 8) return false;
    return IsCellOnGrid(ai.GetGroupCentre(team->side, team->aiGroup));
}

int ReverseBand(int band) {
    switch (band) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    default: return 255;
    }
}

CommandTeam* FindCarrierCommandTeam(const CommandTeam* team) {
    if (team == nullptr || team->battleTeam == nullptr) return nullptr;
    const BattleTeam* carrier = GetCarryingTeam(*team->battleTeam);
    if (carrier == nullptr || (team->side != 0 && team->side != 1)) return nullptr;
    // The carrier is known only as a battle team, so its command team is found by searching the
    // rider's own side; without a match the result is null.
    for (CommandTeam* t : CommandTeamsOf().side[team->side])
        if (t->battleTeam == carrier) return t;
    return nullptr;
}

void DismountIfCarrying(CommandTeam* team) {
    if (team == nullptr || team->battleTeam == nullptr) return;
    if (CanVehicleCarryRiders(*team->battleTeam)) DismountTeam(*team->battleTeam);
}

bool CanRideWith(const CommandTeam* a, const CommandTeam* b) {
    // Only b's mobility class is checked, so the argument order matters: a is the rider and b the
    // carrier.
    if (a == nullptr || b == nullptr || b->mobilityClass <= 0) return false;
    if (a->battleTeam == nullptr || b->battleTeam == nullptr) return false;
    return CanTeamRideWith(*a->battleTeam, *b->battleTeam);
}
