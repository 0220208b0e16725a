/*
 * Keeps, for each side, a table of what its teams know of every enemy team: distance, direction,
 * line of sight and whether the enemy is spotted. ResetContactGrid sizes the table, then
 * UpdateContactRow refreshes one team's row and turns changes into replan flags, threat pressure
 * and first-contact alarms. Side 1 copies its distances, and by day its sight, from side 0's
 * entries, so side 0's rows must be updated first for both to agree. Fire threat on control cells
 * and the balance of armour between the sides are kept here as well.
 */
#include "battle/sim/ContactGrid.h"

#include <algorithm>
#include <cstddef>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "core/StateHasher.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {
constexpr int kFarDistance = 39;      // above it the positions' distance is enough
constexpr int kNearSight = 201;       // below it sight is traced member by member
constexpr int kClearSight = 300;      // a blocking value at most this is clear sight
constexpr int kSpottedFar = 30;       // spotted enemies beyond it re-plan when new or receding
constexpr int kFireOrderKind = 14;

SideContacts& Side(int side) { return CurrentBattleState().contact.sides[side]; }

// Entries lie row by row: with 10 columns, row 2 and column 3 is entry 23. Anything outside the
// grid gives null.
ContactGridEntry* EntryAt(SideContacts& s, int row, int column) {
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= s.rows.size() || column >= s.columns) return nullptr;
    return &s.entries[static_cast<size_t>(row) * static_cast<size_t>(s.columns) + static_cast<size_t>(column)];
}

// Direction 3 gives 8. A direction outside 0..7 gives no bit, so it adds nothing to a mask.
uint8_t DirectionBit(int direction) { return direction >= 0 && direction <= 7 ? static_cast<uint8_t>(1u << direction) : 0; }

// Clamps instead of wrapping, so 40000 becomes 32767 and not a negative value.
int16_t Narrow16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Side 0's measurement of one pair (or side 1's own at night).
void MeasureSight(const BattleTeam& team, const BattleTeam& enemy, ContactGridEntry& e) {
    // The entry's distance must already be set, because it decides whether sight is traced member
    // by member.
    TeamSightResult out;
    const bool seen = TeamLineOfSight(team, &enemy, nullptr, e.distance < kNearSight, false, -1, -1, &out);
    e.lineOfSight = seen ? 1 : 0;
    e.sightValue = Narrow16(out.blocking);
    // Stricter than lineOfSight: a seen enemy with a blocking value of 350 has a line of sight but
    // is not in sight.
    e.inSight = seen && out.blocking <= kClearSight ? 1 : 0;
}

// The enemy's attack value against the team at the distance (net of the
// team's armour, toward the enemy; any slot and kind).
int EnemyAttackValue(const BattleTeam& enemy, const BattleTeam& team, int distance) {
    return GetTeamAttackValue(enemy, nullptr, team, distance, true, 255, true, nullptr, -1);
}
}  // namespace

// --- the grid ---------------------------------------------------------------------------

int ResetContactGrid() {
    // Sizes both tables from the present team slots and wipes earlier contacts. Returns 1 when
    // either side has a slot, else -1.
    ContactGrid& grid = CurrentBattleState().contact;
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        SideContacts& s = grid.sides[side];
        const int rows = TeamSlotCount(side);
        const int columns = TeamSlotCount(OpposingSide(side));
        any = any || rows > 0;
        s.rows.assign(static_cast<size_t>(rows), ContactRowHead{});
        s.columns = columns;
        s.entries.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), ContactGridEntry{});
        s.armourPressure = 0;
    }
    return any ? 1 : -1;
}

// With the rows gone, lookups return null and UpdateContactRow returns 255 until the next reset.
void ClearContactGrid() {
    for (SideContacts& s : CurrentBattleState().contact.sides) {
        s.rows.clear();
        s.entries.clear();
        s.columns = 0;
    }
}

// The pointer leads into the side's entry array, so it must not be kept across a reset or clear.
const ContactGridEntry* GetContactEntry(int side, int team, int enemy) {
    if (side != 0 && side != 1) return nullptr;
    return EntryAt(Side(side), team, enemy);
}

const ContactRowHead* GetContactRow(int side, int team) {
    if (side != 0 && side != 1) return nullptr;
    SideContacts& s = Side(side);
    if (team < 0 || static_cast<size_t>(team) >= s.rows.size()) return nullptr;
    return &s.rows[static_cast<size_t>(team)];
}

// Returns 255 for an invalid side or team, and 1 when the team is out of action or an enemy is
// still active. With no active enemy side 0 gets 3 and side 1 gets 2, the numbers of
// kResultSide1Lost and kResultSide0Lost.
int UpdateContactRow(int teamIndex, int side) {
    if (side != 0 && side != 1) return 255;
    SideContacts& own = Side(side);
    BattleTeam* teamPtr = FindTeam(side, teamIndex);
    if (teamPtr == nullptr || teamIndex >= static_cast<int>(own.rows.size())) return 255;
    BattleTeam& team = *teamPtr;
    ContactRowHead& row = own.rows[static_cast<size_t>(teamIndex)];

    // These three are rebuilt from nothing by the loop below, so an inactive team keeps none of
    // them.
    team.spottedDirections = 0;
    team.inSightDirections = 0;
    team.threatened = 0;
    if (!IsTeamActive(team)) {
        row = ContactRowHead{};
        return 1;
    }
    if (own.contactFlag == 0) team.contactState = 0;
    // The pressure decays only while no direction threatens the team. The
    // factor is applied in double and truncated: 90 gives 62, not 63.
    if (team.threatenedDirections == 0)
        team.threatPressure = static_cast<int16_t>(static_cast<int32_t>(team.threatPressure * 0.7));

    const int enemySide = OpposingSide(side);
    SideContacts& theirs = Side(enemySide);
    const bool night = IsNightWeather();
    // The smaller count keeps the loop inside both the grid and the enemy's present slots; a team
    // added after the reset has no column yet.
    const int columns = std::min(own.columns, TeamSlotCount(enemySide));
    // Last pass's nearest spotted enemy, where -1 means none was spotted. It is read before the
    // row is replaced and decides below what counts as first contact.
    const int16_t spottedBefore = row.nearestSpotted;
    ContactRowHead found;
    int nearest = 0, nearestInSight = 0, nearestSpotted = 0;
    bool enemyInPlay = false;

    for (int m = 0; m < columns; ++m) {
        ContactGridEntry& e = *EntryAt(own, teamIndex, m);
        BattleTeam& enemy = TeamAt(enemySide, m);
        // The zeroed distance also means that an enemy who becomes active again is first measured
        // with TeamDistance.
        if (!IsTeamActive(enemy)) {
            e.inSight = 0;
            e.lineOfSight = 0;
            e.direction = 0;
            e.distance = 0;
            continue;
        }
        enemyInPlay = true;
        const bool visible = IsTeamVisibleToSide(&enemy, side);
        // Kept before the entry is overwritten, to choose the way of measuring and to tell whether
        // the enemy is drawing away.
        const int previousDistance = e.distance;

        if (side == 0) {
            // The last distance picks the method: after 45 the element distance is used, after 39
            // or less TeamDistance.
            e.distance = Narrow16(previousDistance > kFarDistance ? TeamElementDistance(team, enemy)
                                                                  : TeamDistance(team, enemy));
            MeasureSight(team, enemy, e);
        } else {
            // The same pair seen from the other side, with row and column exchanged. Distance is
            // shared even at night, when sight is measured separately for each side.
            const ContactGridEntry* mirror = EntryAt(theirs, m, teamIndex);
            e.distance = mirror != nullptr ? mirror->distance : int16_t{0};
            if (night) {
                MeasureSight(team, enemy, e);
            } else if (mirror != nullptr) {
                e.lineOfSight = mirror->lineOfSight;
                e.inSight = mirror->inSight;
                e.sightValue = mirror->sightValue;
            }
        }
        const int distance = e.distance;
        const int direction = DirectionBetween(team.tile, team.element, enemy.tile, enemy.element);
        e.direction = static_cast<uint8_t>(direction);
        const uint8_t bit = DirectionBit(direction);

        bool wasSpotted = e.spotted != 0;
        // Spotted needs both this team's clear sight and visibility to the whole side.
        const bool spotted = e.inSight != 0 && visible;
        if (spotted) {
            e.spotted = 1;
            team.spottedDirections |= bit;
        } else {
            e.spotted = 0;
            // From here on wasSpotted means spotted before and still spotted, so an enemy in sight
            // but not visible to the side goes on raising the pressure below.
            wasSpotted = false;
        }

        int attack = -1;  // computed once, when first needed
        // Works out the attack value at most once for an enemy when the result is not negative,
        // and not at all when no test below needs it.
        auto attackValue = [&] {
            if (attack < 0) attack = EnemyAttackValue(enemy, team, distance);
            return attack;
        };
        if (spotted && distance > kSpottedFar) {
            // An enemy going from 50 to 55 causes a new plan, one closing from 50 to 45 does not.
            // New enemies at this range always do.
            if (!wasSpotted || distance > previousDistance) team.flags |= kTeamReplan;
            if (attackValue() != 0) team.threatened = 1;
        }
        if (e.inSight != 0) {
            team.inSightDirections |= bit;
            // Takes the larger value and does not add: a pressure of 40 stays 40 against an attack
            // value of 25.
            if (!wasSpotted) team.threatPressure = Narrow16(std::max<int>(team.threatPressure, attackValue()));
        }
        // A team ordered to fire must plan again once its target can no longer be traced or is not
        // visible to the side.
        if (team.currentOrder.kind == kFireOrderKind && team.currentOrder.targetTeam == m &&
            (e.lineOfSight == 0 || !visible))
            team.flags |= kTeamReplan;

        // The index, not the distance, marks an empty result, since 0 is a valid distance. The
        // strict comparison leaves ties with the lower team index.
        if (found.nearest == -1 || distance < nearest) {
            found.nearest = static_cast<int16_t>(m);
            nearest = distance;
        }
        if (e.inSight != 0 && (found.nearestInSight == -1 || distance < nearestInSight)) {
            found.nearestInSight = static_cast<int16_t>(m);
            nearestInSight = distance;
        }
        if (spotted && (found.nearestSpotted == -1 || distance < nearestSpotted)) {
            found.nearestSpotted = static_cast<int16_t>(m);
            nearestSpotted = distance;
        }

        // Holds for every enemy spotted in this pass if the last pass had none. The side's
        // contactFlag keeps the AI from being woken more than once.
        if (spottedBefore == -1 && spotted) {
            team.flags |= kTeamReplan;
            // State 1 makes SliceTeam run the team's AI.
            if (team.contactState == 0) team.contactState = 1;
            if (own.contactFlag == 0) {
                own.contactFlag = 1;
                SimOrders().WakeAIOnContact(side);
            }
        }
        // Close vehicles ask for a new plan on every pass they stay spotted, not only when they
        // first appear.
        if (spotted && IsVehicleOnlyTeam(enemy) && distance <= kSpottedFar) team.flags |= kTeamReplan;
    }
    // Replaced only after the loop, so the row never holds a half-finished search.
    row = found;
    if (enemyInPlay) return 1;
    return side == 0 ? 3 : 2;
}

// --- fire threat and armour balance ---------------------------------------------------

void AddFireThreatToCell(int tile, int threat, int rounds, int direction, int spread, int firingSide) {
    if (firingSide != 0 && firingSide != 1) return;
    ControlCell* cell = ControlCellOfTile(tile);
    if (cell == nullptr) return;
    // Threat is stored under the side that is under fire, not the side that fires.
    const int slot = OpposingSide(firingSide);
    const int16_t t = Narrow16(threat);
    // A negative spread would divide by zero or turn the compounding around;
    // it counts as no spread.
    const int16_t step = static_cast<int16_t>(t / (std::max(spread, 0) + 1));
    int16_t h = std::min<int16_t>(t, 512);
    // The first two rounds add nothing. A threat of 60 with spread 2 gives a step of 20, and 5
    // rounds apply it three times.
    for (int r = 3; r <= rounds; ++r) h = COM_ModifyTrait(h, step);
    cell->threat[slot] = COM_ModifyTrait(cell->threat[slot], h);
    const auto& cells = CurrentBattleMap().records.controlCells;
    // The index comes from the cell's position in the map's cell array, so the cell must be an
    // element of that array.
    Events().NotifySectorMark(static_cast<int>(cell - cells.data()), cell->threat[slot]);
    cell->freshThreat[slot] = 1;
    cell->threatDirections[slot] |= DirectionBit(direction);
}

// Adds up the modified armour values of a side's usable vehicles. Abandoned or worse, ground state
// 4 and vehicle classes 4 and 5 count for nothing, and an invalid side gives 0.
int SideArmourSum(int side) {
    if (side != 0 && side != 1) return 0;
    int sum = 0;
    const int n = VehicleCount(side);
    for (int i = 0; i < n; ++i) {
        const BattleVehicle& v = VehicleAt(side, i);
        const VehicleTypeRecord* type = VehicleTypeOf(v);
        if (type == nullptr || v.damage >= kDamageAbandoned || v.groundState == 4) continue;
        if (type->vehicleClass == 4 || type->vehicleClass == 5) continue;
        sum += COM_ModifyTrait(VehicleArmourValue(*type), VehicleArmourModifier(*type));
    }
    return sum;
}

// Sets each side's pressure from the other's armour, always as opposite values. Sums of 100 and 40
// give side 0 -20 and side 1 +20, because 50 exceeds 40; 100 and 60 give 0 to both.
void UpdateArmourBalance() {
    ContactGrid& grid = CurrentBattleState().contact;
    const int a0 = SideArmourSum(0), a1 = SideArmourSum(1);
    int p0 = 0;
    // Only one side with armour is tested on both sides before the halves:
    // otherwise armour of side 0 alone would give -20 where side 1's alone
    // gives +50.
    if (a0 == 0 && a1 > 0) p0 = 50;
    else if (a1 == 0 && a0 > 0) p0 = -50;
    else if (a1 / 2 > a0) p0 = 20;
    else if (a0 / 2 > a1) p0 = -20;
    const int pressure[2] = {p0, -p0};
    const int sum[2] = {a0, a1};
    for (int side = 0; side < 2; ++side) {
        SideContacts& s = grid.sides[side];
        // Compared before the new value is stored, otherwise a rise could never be noticed.
        const bool rose = pressure[side] > s.armourPressure;
        s.armourPressure = static_cast<int16_t>(pressure[side]);
        // The message goes out only when pressure grows on a side with no armour left, and not
        // during the first tick call. Pressure that merely stays high does not repeat it.
        if (!rose || sum[side] != 0 || IsFirstTickCall()) continue;
        BattleTeam* first = FindTeam(side, 0);
        if (first != nullptr && IsTeamActive(*first)) TeamRadioMessage(*first, BattleText{28436, {}}, 1, 19);
    }
}

// --- state hash -------------------------------------------------------------------------

void HashContactGrid(StateHasher& h, const ContactGrid& grid) {
    for (const SideContacts& s : grid.sides) {
        h.U32(static_cast<uint32_t>(s.rows.size()));
        h.I32(s.columns);
        h.U8(s.contactFlag);
        h.I16(s.armourPressure);
        for (const ContactRowHead& r : s.rows) {
            h.I16(r.nearest);
            h.I16(r.nearestInSight);
            h.I16(r.nearestSpotted);
        }
        h.U32(static_cast<uint32_t>(s.entries.size()));
        for (const ContactGridEntry& e : s.entries) {
            h.I16(e.distance);
            h.U8(e.direction);
            h.U8(e.aiByteA);
            h.I16(e.sightValue);
            h.U8(e.inSight);
            h.U8(e.lineOfSight);
            h.U8(e.spotted);
            h.U8(e.aiByteB);
        }
    }
}
