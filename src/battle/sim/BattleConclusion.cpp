/*
 * Turns a finished battle into statistics, a score, awards, updated rosters and the campaign's
 * next state. ConcludeBattle settles map shares and strength loss, then runs
 * ConcludeStrategicStep, which calls its steps object twice: AfterDefeat counts and scores on the
 * live state, MakeCopy writes the units back into a working copy. The copy is what gets saved, so
 * a lasting change must be made before it is taken or be applied to it. statsA holds this battle
 * and statsB the running totals. Score codes are positive for side 0 and negative for side 1, and
 * the debriefing texts at the end are chosen from them.
 */
#include "battle/sim/BattleConclusion.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlAfterBattle.h"
#include "battle/map/ControlCells.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/Fortifications.h"
#include "battle/units/RosterValues.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/WriteBack.h"
#include "state/BattleGroups.h"
#include "state/BattleStats.h"
#include "state/CampaignRules.h"
#include "state/CampaignFiles.h"
#include "state/GameState.h"
#include "state/Roster.h"
#include "state/RosterServices.h"
#include "state/SaveGame.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {

bool ValidSide(int side) { return side == 0 || side == 1; }
bool ValidMap(int map) { return map >= 0 && map < kMapSlots; }

// Saturates instead of wrapping: 40000 is stored as 32767.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }
void RaiseTrait(int16_t* trait, int64_t by) { *trait = COM_ModifyTrait(*trait, Clamp16(by)); }

void AddCounter(BattleStatsRecord& stats, int counter, int by) {
    // The amount may be negative, which is how the casualty count takes an entry back.
    stats.counters[counter] = Clamp16(static_cast<int64_t>(stats.counters[counter]) + by);
}

bool IsLeaderRole(int role) { return role == 1 || role == 3 || role == 4 || role == 5; }

const uint8_t* OwnerBytes(const GameState* gs, int map) {
    // Null stands for a bad map index as well as for a map without owner bytes; callers treat both
    // as having no holders.
    if (!ValidMap(map) || !gs->campaign.zoneOwner[map]) return nullptr;
    return gs->campaign.zoneOwner[map]->data();
}
uint8_t* OwnerBytes(GameState* gs, int map) {
    if (!ValidMap(map) || !gs->campaign.zoneOwner[map]) return nullptr;
    return gs->campaign.zoneOwner[map]->data();
}

// Victory value points of a map's locations by their owner bytes: side 0's,
// side 1's and the total.
void MapValuePoints(const GameState* gs, int map, int* p0, int* p1, int* total) {
    // Adds to the three sums without clearing them, so one set can run over several maps; callers
    // start them at 0. A location whose owner is neither 0 nor 1 counts in the total alone: 3
    // points for side 0, 2 for side 1 and 1 unheld give 3, 2 and 6.
    const uint8_t* owners = OwnerBytes(gs, map);
    for (int z = 0; z < kMapZones && ValidMap(map); ++z) {
        const int v = VictoryValuePoints(MapZoneValueTable[map][z]);
        if (v == 0) continue;
        *total += v;
        if (owners == nullptr) continue;
        if (owners[z] == 0) *p0 += v;
        else if (owners[z] == 1) *p1 += v;
    }
}

// A map owner of 255 keeps the map out of the campaign sums.
bool TakesPart(const GameState* gs, int map) { return ValidMap(map) && gs->scenario.mapOwner[map] != 255; }

}  // namespace

// --- score codes and records ---------------------------------------------------------------

int BandScoreCode(int share0, int share1) {
    // A gap of 1 to 25 gives 1, 26 to 75 gives 2, 76 to 99 gives 3 and 100 gives 4. Shares of 60
    // and 40 differ by 20 and score 1; 0 and 100 score -4.
    const int d = std::abs(share0 - share1);
    if (d == 0) return 0;
    int code = d < 26 ? 1 : (d < 76 ? 2 : (d < 100 ? 3 : 4));
    return share0 > share1 ? code : -code;
}

int ScoreCodeFromPoints(int points0, int points1, int total) {
    if (total == 0) return 0;  // no valued location: no shares
    // Integer division cuts the shares: 2 and 1 points of 3 become 66 and 33, a gap of 33 and code
    // 2. Unheld points lower the shares, so a 4 needs one side to hold the whole total.
    return BandScoreCode(points0 * 100 / total, points1 * 100 / total);
}

int VictoryValuePoints(int32_t value) {
    // Other values earn no points here, yet a location of another positive value still counts in
    // ScoreVictoryLocationsOfZones and SideHoldsNoValuedLocation.
    switch (value) {
        case 200: return 3;
        case 100: return 2;
        case 50: return 1;
        default: return 0;
    }
}

void ClearBattleStatsCounts(BattleStatsRecord* stats) {
    // Resets the whole record, points and score code included, whereas CountBattleStats clears
    // just the counters.
    if (stats != nullptr) *stats = BattleStatsRecord{};
}

void AddBattleStatsCounts(BattleStatsRecord* target, const BattleStatsRecord& source) {
    if (target == nullptr) return;
    // Points and score code are left alone; for the totals ComputeVictoryPoints derives them from
    // the maps.
    for (int c = 0; c < kStatsCounters; ++c) AddCounter(*target, c, source.counters[c]);
}

// --- counting --------------------------------------------------------------------------------

void CountCasualtiesIntoStats(int side, GameState* gs, bool final) {
    if (gs == nullptr || !ValidSide(side)) return;
    // One side's losses are booked to the other side's credit.
    BattleStatsRecord& credit = gs->campaign.statsA[OpposingSide(side)];
    for (int i = 0; i < SoldierCount(side); ++i) {
        BattleSoldier& s = SoldierAt(side, i);
        if (s.data.soldierType < 0 || s.teamSlot < 0 || s.teamSlot >= kRosterFilledSlots) continue;
        const bool leader = IsLeaderRole(s.data.role);
        if (s.health == kHealthKilled) AddCounter(credit, leader ? kStatsLeadersKilled : kStatsSoldiersKilled, 1);
        else if (s.health == kHealthIncapacitated)
            AddCounter(credit, leader ? kStatsLeadersIncapacitated : kStatsSoldiersIncapacitated, 1);
        // A captive who was killed stays counted as killed alone.
        if ((s.kind != kKindSurrendered && s.kind != kKindPrisoner) || s.health == kHealthKilled) continue;
        // A captive without a lastTargetTeam is not credited as captured. In the final count he is
        // released instead: his kind returns to his roster role, and his surrendered team is back
        // in play if he is no worse than wounded. With final false this function changes nothing
        // but counters.
        if (s.lastTargetTeam >= 0) {
            AddCounter(credit, leader ? kStatsLeadersCaptured : kStatsSoldiersCaptured, 1);
            // He was counted as incapacitated above; taking that back keeps one man from appearing
            // under both heads.
            if (s.health > kHealthWounded)
                AddCounter(credit, leader ? kStatsLeadersIncapacitated : kStatsSoldiersIncapacitated, -1);
        } else if (final) {
            s.kind = s.data.role;
            BattleTeam* t = SoldierTeam(s);
            if (t != nullptr && t->status == kTeamSurrendered && s.health <= kHealthWounded) t->status = kTeamInPlay;
        }
    }
}

void CountVehicleLossesIntoStats(int side, GameState* gs, bool final) {
    if (gs == nullptr || !ValidSide(side)) return;
    const int other = OpposingSide(side);
    BattleStatsRecord& credit = gs->campaign.statsA[other];
    for (int i = 0; i < VehicleCount(side); ++i) {
        BattleVehicle& v = VehicleAt(side, i);
        if (v.data.vehicleType < 0 || v.data.vehicleType >= VehicleTypeCount()) continue;
        BattleTeam* team = VehicleOwner(v);
        if (team == nullptr) continue;
        // Guns, armour (vehicle class 1) and other vehicles are counted apart. The gun test comes
        // first, so a gun is never booked as armour.
        const bool gun = TeamHasVehicle(*team);
        const bool armour = !gun && VehicleTypeAt(v.data.vehicleType).vehicleClass == 1;
        if (v.damage > 15) {
            AddCounter(credit, gun ? kStatsGunsDestroyed : (armour ? kStatsArmourDestroyed : kStatsVehiclesDestroyed), 1);
            continue;
        }
        // A gun is examined further only when abandoned; for a vehicle immobilisation is enough.
        const uint8_t stuckBits = gun ? kDamageAbandoned : (kDamageImmobilised | kDamageAbandoned);
        if ((v.damage & stuckBits) == 0) continue;
        bool captured = false;
        if (final) {
            const ControlCell* cell = ControlCellOfTile(v.tile);
            // Capture needs a cell held by the other side alone and is decided in the final count.
            // Until then a stuck vehicle adds at most an immobilised entry, and that for armour
            // alone.
            captured = cell != nullptr && cell->sideFlag[other] != 0 && cell->sideFlag[side] == 0;
        }
        if (!captured) {
            if (armour) AddCounter(credit, kStatsArmourImmobilised, 1);
            continue;
        }
        AddCounter(credit, gun ? kStatsGunsCaptured : (armour ? kStatsArmourCaptured : kStatsVehiclesCaptured), 1);
        v.groundState = 4;  // lost
        BattleTeam* crew = team;
        // If the vehicle was not abandoned, DetachLostVehicle may hand back a separate record for
        // its crew; on null the owning team stands in.
        if ((v.damage & kDamageAbandoned) == 0) {
            if (BattleTeam* record = DetachLostVehicle(v)) crew = record;
        }
        if (!armour && crew != nullptr) SurrenderTeam(*team, nullptr);
    }
}

int ScoreVictoryLocationsOfZones(GameState* gs, int map, const MapZone* zones, bool write, int* points0,
                                 int* points1) {
    int p[2] = {0, 0};
    if (gs != nullptr && ValidMap(map) && zones != nullptr) {
        // The map being fought over is read from the live control cells when there are some;
        // otherwise the stored control grid is used.
        const bool battleMap = map == gs->battle.mapIndex;
        const bool cells = battleMap && ControlCellCount() > 0;
        uint8_t* owners = OwnerBytes(gs, map);
        const int status = gs->battleStatus;
        for (int z = 0; z < kMapZones; ++z) {
            if (MapZoneValueTable[map][z] <= 0) continue;
            const int column = zones[z].column;
            const int row = zones[z].row;
            const ControlCell* cell = nullptr;
            if (cells) {
                cell = ControlCellAtCell(column, row);
                if (cell == nullptr) continue;  // off the grid
            } else if (column >= kControlGridSide || row >= kControlGridSide) {
                // A location off the grid scores for nobody and keeps its old owner byte.
                continue;
            }
            int holder;
            // These statuses give the locations on the grid to one side without looking at the
            // cells: 2, 4 and 12 to side 1, and 3, 5 and 13 to side 0.
            if (status == 2 || status == 4 || status == 12) holder = 1;
            else if (status == 3 || status == 5 || status == 13) holder = 0;
            else if (cells) holder = cell->sideFlag[0] && !cell->sideFlag[1] ? 0 : (cell->sideFlag[1] && !cell->sideFlag[0] ? 1 : 2);
            else holder = HolderSide(ControlGridByte(gs->campaign.controlGrid[map], column, row));
            // A location is worth 10 points whatever its value, split 5 and 5 without a single
            // holder. One for side 0, one for side 1 and one shared score 15 to 15.
            if (holder == 2) {
                p[0] += 5;
                p[1] += 5;
            } else {
                p[holder] += 10;
            }
            // MapValuePoints and SideHoldsNoValuedLocation read these bytes, so a pass with write
            // set has to come before them.
            if (write && owners != nullptr) owners[z] = static_cast<uint8_t>(holder);
        }
        if (write) {
            gs->campaign.statsA[0].currentPoints = p[0];
            gs->campaign.statsA[1].currentPoints = p[1];
        }
    }
    if (points0 != nullptr) *points0 = p[0];
    if (points1 != nullptr) *points1 = p[1];
    return p[0];
}

int ScoreVictoryLocations(GameState* gs, int map, bool write, int* points0, int* points1) {
    return ScoreVictoryLocationsOfZones(gs, map, gs != nullptr ? gs->battle.zones : nullptr, write, points0, points1);
}

void CountBattleStats(GameState* gs, bool final, bool write) {
    if (gs == nullptr) return;
    // Both records are cleared before either side is counted, because a side's losses go into the
    // other side's record.
    for (int side = 0; side < 2; ++side)
        std::fill(std::begin(gs->campaign.statsA[side].counters), std::end(gs->campaign.statsA[side].counters), 0);
    for (int side = 0; side < 2; ++side) {
        // Vehicles go first: a capture can surrender a team, and the soldier count then sees its
        // members as the surrender left them.
        CountVehicleLossesIntoStats(side, gs, final);
        CountCasualtiesIntoStats(side, gs, final);
    }
    ScoreVictoryLocations(gs, gs->battle.mapIndex, write, nullptr, nullptr);
}

int ComputeVictoryPoints(GameState* gs) {
    if (gs == nullptr) return 0;
    int p0 = 0, p1 = 0, total = 0;
    for (int map = 0; map < kMapSlots; ++map)
        if (TakesPart(gs, map)) MapValuePoints(gs, map, &p0, &p1, &total);
    gs->campaign.statsB[0].victoryValuePoints = p0;
    gs->campaign.statsB[1].victoryValuePoints = p1;
    const int code = ScoreCodeFromPoints(p0, p1, total);
    // Both records get the same signed code; the sign tells which side is ahead.
    gs->campaign.statsB[0].scoreCode = code;
    gs->campaign.statsB[1].scoreCode = code;
    return code;
}

int ComputeBattleScore(GameState* gs) {
    if (gs == nullptr) return 0;
    int p0 = 0, p1 = 0, total = 0;
    // Relies on the owner bytes and statsA counters that CountBattleStats leaves behind, so it has
    // to run after it.
    MapValuePoints(gs, gs->battle.mapIndex, &p0, &p1, &total);
    gs->campaign.statsA[0].victoryValuePoints = p0;
    gs->campaign.statsA[1].victoryValuePoints = p1;
    const int code = ScoreCodeFromPoints(p0, p1, total);
    gs->campaign.statsA[0].scoreCode = code;
    gs->campaign.statsA[1].scoreCode = code;
    // Game kind 1 leaves statsB untouched. For other kinds the battle's counters are added to the
    // totals, so a second call for the same battle would count them twice.
    if (CurrentBattleState().gameKind != 1) {
        for (int side = 0; side < 2; ++side)
            AddBattleStatsCounts(&gs->campaign.statsB[side], gs->campaign.statsA[side]);
        ComputeVictoryPoints(gs);
    }
    return code;
}

bool SideHoldsNoValuedLocation(const GameState* gs, int side) {
    if (gs == nullptr) return true;
    const int map = gs->battle.mapIndex;
    const uint8_t* owners = OwnerBytes(gs, map);
    // Without owner bytes the answer is true for either side.
    if (owners == nullptr) return true;
    for (int z = 0; z < kMapZones; ++z)
        if (MapZoneValueTable[map][z] > 0 && owners[z] == side) return false;
    return true;
}

// --- awards ----------------------------------------------------------------------------------

namespace {
// Highest decoration first. The same number is both the merit needed for a decoration and the
// weight an earlier one carries against the next.
constexpr int kDecorationWeight[5] = {50, 35, 23, 15, 10};

bool SawActionOf(const BattleSoldier& s) {
    // Counter 6, which lowers the merit, is not looked at. Any health other than fit is enough
    // even with the counters at 0.
    for (int c = 0; c < 6; ++c)
        if (s.battleCounters[c] != 0) return true;
    return s.health != kHealthFit;
}
}  // namespace

bool TeamSawAction(const BattleSoldier& soldier) {
    const BattleTeam* team = SoldierTeam(soldier);
    if (team == nullptr) return SawActionOf(soldier);
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* m = MemberAt(*team, k);
        // An empty member slot may stand for a rider away from the team, who counts as well.
        if (m == nullptr) m = FindSoldier(team->side, team->ridersAway[k]);
        if (m != nullptr && SawActionOf(*m)) return true;
    }
    return false;
}

void AwardSoldierBattleResults(GameState*, BattleSoldier& s, int sideBonus) {
    RosterSoldierData& d = s.data;
    const bool captive = s.kind == kKindSurrendered || s.kind == kKindPrisoner;
    // Worst health.
    if (s.health > d.health) {
        d.health = s.health;
        // Side 0's first wound counts even when light; later ones, and those of side 1, count when
        // the health is worse than wounded. Nothing is added unless the health is worse than the
        // roster already records.
        if (!captive && ((s.side == 0 && d.wounds == 0) || s.health > kHealthWounded))
            d.wounds = static_cast<uint8_t>(std::min(255, d.wounds + 1));
    }
    // Merit.
    const double b = s.kind == kKindSpecial ? static_cast<double>(sideBonus) : sideBonus / 2.0;
    const uint8_t* c = s.battleCounters;
    const uint8_t* k = d.battleCounters;
    // This battle's merit, cut to a whole number: 1 in c[0], 2 in c[1] and a b of 1.5 give 10 + 6
    // + 1.5, so 17.
    int m = static_cast<int>(10.0 * c[0] + b + 3.0 * c[1] + 5.0 * c[2] + c[3] + 2.0 * c[4] + 2.0 * c[5] - 2.0 * c[6]);
    // M adds half the weighted career counters and the service points: with empty counters and 4
    // service points, 17 becomes 21. k points into d, so this must be worked out before the
    // counters are added below.
    int M = m + (10 * k[0] + 5 * k[2] + 2 * (k[5] + k[4] - k[6]) + 3 * k[1] + k[3]) / 2 + d.servicePoints;
    if (s.kind == kKindCrewman) {
        m /= 2;
        M /= 2;
    }
    auto add = [](uint8_t* counter, int by) { *counter = static_cast<uint8_t>(std::min(255, *counter + by)); };
    add(&d.battleCounters[0], c[0]);
    add(&d.battleCounters[1], c[1]);
    add(&d.battleCounters[2], c[2]);
    // c[4] is folded into career counter 3, and nothing is added to career counter 4.
    add(&d.battleCounters[3], c[3] + c[4]);
    add(&d.battleCounters[5], c[5]);
    add(&d.battleCounters[6], c[6]);
    // The fraction of b is dropped: 1.5 adds 1 and -1.5 takes 1 away.
    d.servicePoints = Clamp16(static_cast<int64_t>(d.servicePoints) + static_cast<int64_t>(b));
    int W = 0;
    for (int j = 0; j < 5; ++j) W += d.awards[j] * kDecorationWeight[j];
    // A captive loses his merit, and with it any decoration, but the counters and service points
    // added above stay.
    if (captive) m = M = 0;
    // Decorations.
    if (m >= 10) {
        // Half the weight of earlier awards is held against him: two of weight 10 make W 20, so an
        // M of 21 leaves 11, enough for the last decoration. The break allows one per battle, and
        // the raises below follow even when no threshold is reached.
        const int best = std::max(M, m) - W / 2;
        for (int j = 0; j < 5; ++j) {
            if (best >= kDecorationWeight[j]) {
                d.awards[j] = static_cast<uint8_t>(std::min(255, d.awards[j] + 1));
                break;
            }
        }
        RaiseTrait(&d.experience, 5 * m);
        RaiseTrait(&d.combinedRating, 10 * m);
        RaiseTrait(&d.morale, 5 * m);
    }
    // Experience.
    const int second = TraitValueToLevel(d.attributeB);
    // Below level 4 experience grows four times as fast: a second of 3 gives 60 instead of 15. The
    // test already sees the raise given above for an m of 10 or more.
    if (TraitValueToLevel(d.experience) < 4) {
        RaiseTrait(&d.experience, 20 * second);
        // A team that saw action raises a green soldier to 163, a soldier
        // below 214 to 215; one that saw none gets neither floor.
        if (TeamSawAction(s)) {
            if (d.experience < 162) d.experience = 163;
            else if (d.experience < 214) d.experience = 215;
        }
    } else {
        RaiseTrait(&d.experience, 5 * second);
    }
    // Morale.
    RaiseTrait(&d.morale, static_cast<int64_t>(5.0 * m + 10.0 * b));
    // Merit counts again on top of the raise above: an m of 17 with a b of 1.5 gives 85 + 15 = 100
    // and then 85 more. A negative m costs a further 10 a point for ranks below 6.
    if (m >= 0) {
        RaiseTrait(&d.morale, 5 * m);
        RaiseTrait(&d.experience, static_cast<int64_t>(m) * second);
    } else if (static_cast<int8_t>(d.rank) < 6) {
        RaiseTrait(&d.morale, 10 * m);
    }
    StoreSideSoldierRecord(s.side, s.id, d, captive ? 2 : 1);
}

// --- write-back ------------------------------------------------------------------------------

// The roster's soldiers are written back in place: the battle holds one
// soldier record per roster entry, in roster order, with the entry's index
// as its id (the forces are built so), so writing each record's block over
// the entry of its id is the same as clearing the roster's soldiers and
// appending the battle's in battle order (an unused record writes cleared
// data). The casualties the team pass marks are then purged.
int WriteBackSideUnits(GameState* target) {
    if (target == nullptr) return -1;
    for (int side = 0; side < 2; ++side) {
        BGROUP_data_class* group = target->campaign.battleGroups.At(target->battle.battleValues[side]);
        // An early return can leave side 0 written and side 1 not, so the target should be a state
        // that can be thrown away, and the result has to be checked.
        if (group == nullptr) return -1;
        Roster* roster = &group->roster;
        // Comes first because the passes below write the teams as this call leaves them.
        RestoreTeamsAfterBattle(side);
        int r = WriteBackBattleVehicles(side, roster, target->battle.mapIndex, target);
        if (r != 1) return r;
        r = WriteBackBattleTeams(side, roster);
        if (r != 1) return r;
        // Runs before the purge, while roster entries can still be found by the soldier's battle
        // id.
        for (const BattleSoldier& s : CurrentBattleUnits().sides[side].soldiers)
            if (s.kind == kKindSurrendered)
                if (RosterSoldierData* d = roster->SoldierEntry(s.id)) d->role = kKindSurrendered;
        roster->PurgeUnassigned();
        roster->SortTeams();
        // Averages go by team index, so they wait until the purge and the sort have settled the
        // order.
        for (int t = 0; t < roster->TeamCount(); ++t) UpdateRosterTeamAverages(t, roster, group->strength);
    }
    return 1;
}

// --- the conclusion --------------------------------------------------------------------------

int ConclusionBattleSteps::MakeCopy(GameState* gs, GameState* copy) {
    *copy = *gs;
    // 1 is the value ConcludeStrategicStep requires before it saves.
    return 1;
}

namespace {
// The steps a fought battle runs between the strategic calls.
class FoughtBattleSteps : public ConclusionBattleSteps {
public:
    // 4-6. Map control, twice; the statistics and the score; awards and battles fought.
    void AfterDefeat(GameState* gs) override {
        UpdateControlAfterBattle(gs);
        UpdateControlAfterBattle(gs);
        // Counting comes before scoring, because with write set it stores the owner bytes that
        // ComputeBattleScore reads.
        CountBattleStats(gs, true, true);
        const int score = ComputeBattleScore(gs);
        int bonus[2] = {0, 0};
        // The side ahead gets the code less 1 and the other side the same below zero: 3 gives side
        // 0 a 2 and side 1 a -2, while -4 gives side 1 a 3 and side 0 a -3. Codes from -1 to 1
        // bring no bonus.
        if (score >= 2) {
            bonus[0] = score - 1;
            bonus[1] = -(score - 1);
        } else if (score <= -2) {
            bonus[1] = -score - 1;
            bonus[0] = score + 1;
        }
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < SoldierCount(side); ++i) {
                BattleSoldier& s = SoldierAt(side, i);
                // A negative soldier type marks an unused record.
                if (s.data.soldierType >= 0) AwardSoldierBattleResults(gs, s, bonus[side]);
            }
            for (int t = 0; t < TeamSlotCount(side); ++t) {
                BattleTeam& team = TeamAt(side, t);
                if (team.data.teamType >= 0) team.data.value += 1;  // battles fought
            }
        }
    }
    // 8-9. The defender's fortifications into the change log; the working
    // copy and the write-back.
    int MakeCopy(GameState* gs, GameState* copy) override {
        // The changes are registered in gs and the list is released there before the assignment,
        // so the copy takes over the registered changes without a list of its own.
        if (FortificationList* list = CurrentFortificationList()) {
            list->RegisterMapChanges(gs->battle.mapIndex, gs);
            gs->battle.fortifications.reset();
        }
        *copy = *gs;
        return WriteBackSideUnits(copy);
    }
};
}  // namespace

ConclusionResult ConcludeStrategicStep(GameState* gs, int gameKind, ConclusionBattleSteps& steps,
                                       const char* saveFileName) {
    ConclusionResult result;
    if (gs == nullptr) return result;
    const bool campaignGame = gameKind == 2 || gameKind == 3;
    gs->battleResult = 0;
    // 3. Strategic defeat.
    const int status = gs->battleStatus;
    // Each rule has its own pair of statuses: 12 and 13 for map control, 14 and 15 for the
    // scheduled end. The even one is side 0's defeat, the odd one side 1's.
    int defeated = -1;
    if ((MapControlRuleOn() && (status == 12 || status == 13)) || (ScheduledEndRuleOn() && (status == 14 || status == 15)))
        defeated = (status == 12 || status == 14) ? 0 : 1;
    if (defeated >= 0) {
        const int code = StrategicHooks().ApplyDefeat(gs->battle.battleValues[defeated], gs);
        // Codes 0, 1 and 4 leave battleResult at the 0 set above.
        if (code != 0 && code != 1 && code != 4) gs->battleResult = code;
        // Status 12 becomes 4 and 13 becomes 5, while 14 and 15 stay. This precedes AfterDefeat
        // because the location scoring reads the status and on 4 or 5 gives the defeated side's
        // locations to the other.
        if (status != 14 + defeated) gs->battleStatus = static_cast<uint8_t>(4 + defeated);
    }
    // 4-6. The battle's own.
    steps.AfterDefeat(gs);
    // 7. Support lists.
    if (campaignGame) {
        // Done on gs before the copy is taken, so both states carry the change.
        const BattleSupportState& sup = gs->battle.support;
        for (int side = 0; side < 2; ++side)
            StrategicHooks().DropBGSupport(gs->battle.battleValues[side], sup.b[side] == 0 && sup.a[side] == 0,
                                         sup.g[side] == 0 && sup.f[side] == 0, sup.k[side] == 0 && sup.j[side] == 0);
    }
    // 8-9. The working copy.
    auto copy = std::make_unique<GameState>();
    // A failure here does not stop the strategic steps below; it only rules out the save.
    result.writeBack = steps.MakeCopy(gs, copy.get());
    // 10. The outcome on the strategic map.
    if (campaignGame) {
        StrategicHooks().ApplyBattleOutcome(copy.get(), defeated, gs->battleResult);
        int withdraw = -1;
        // Side 0 is tested first, so when neither side holds a valued location it is side 0 that
        // withdraws.
        if (copy->battleStatus == 2 || SideHoldsNoValuedLocation(copy.get(), 0)) withdraw = 0;
        else if (copy->battleStatus == 3 || SideHoldsNoValuedLocation(copy.get(), 1)) withdraw = 1;
        if (withdraw >= 0) {
            // The copy is already separate from gs, so the retreat and the code below have to be
            // applied to both. The full -4 or 4 replaces the battle's score in statsA; statsB is
            // not changed here.
            StrategicHooks().RetreatSideFromBattleNode(copy.get(), withdraw);
            StrategicHooks().RetreatSideFromBattleNode(gs, withdraw);
            const int code = withdraw == 0 ? -4 : 4;
            for (GameState* state : {gs, copy.get()})
                for (int side = 0; side < 2; ++side) state->campaign.statsA[side].scoreCode = code;
        }
    }
    // 11. The campaign's end, the node's control and the autosave.
    result.campaignEnded = gameKind == 1 ? true : StrategicHooks().CheckCampaignEnd(gs);
    StrategicHooks().UpdateBattleNodeControl(gs);
    if (!result.campaignEnded && campaignGame) {
        StrategicHooks().AfterBattle(copy.get());
        if (result.writeBack != 1) {
            // A half-written campaign is never saved; the previous save stays.
            result.saved = 0;
        } else if (!UnitsAreJoiner() && saveFileName != nullptr && saveFileName[0] != '\0') {
            // 1 means saved and -1 a failed save; 0 above means that no save was attempted.
            result.saved = SaveGame(copy.get(), saveFileName) == 1 ? 1 : -1;
        }
    }
    // 12. The copy is freed here.
    return result;
}

ConclusionResult ConcludeBattle(GameState* gs, const char* saveFileName) {
    if (gs == nullptr) return ConclusionResult{};
    // 1-2. Map control after a strength decision; the strength loss.
    const int16_t strength[2] = {CurrentBattleUnits().sides[0].moraleBaseline,
                                 CurrentBattleUnits().sides[1].moraleBaseline};
    // The shares are worked out from the baselines before the strength loss is applied.
    ComputeZoneShares(gs, strength);
    ApplyBattleStrengthLoss(gs);
    FoughtBattleSteps steps;
    return ConcludeStrategicStep(gs, CurrentBattleState().gameKind, steps, saveFileName);
}

// --- the debriefing of an operation or a campaign ---------------------------------------

int CampaignScoreTarget(const GameState* gs) {
    if (gs == nullptr) return 0;
    // The rule values are held within the table's size, and day and turn within the rules: with 10
    // days, a start day of 3 and 9 days elapsed, 12 is cut to index 9.
    const int days = std::clamp<int>(gCampaignRules.days, 1, kCampaignMaxDays);
    const int turns = std::clamp<int>(gCampaignRules.turnsPerDay, 1, kCampaignMaxTurnsPerDay);
    const int day = std::clamp<int>(gs->scenario.startDay + gs->campaign.params.daysElapsed, 0, days - 1);
    const int turn = std::clamp<int>(gs->campaign.params.turnOfDay, 0, turns - 1);
    return gCampaignRules.campaignScore[day][turn];
}

int VictoryValuePointsAtStake(const GameState* gs, bool campaign) {
    if (gs == nullptr) return 0;
    int p0 = 0, p1 = 0, total = 0;
    if (!campaign) {
        MapValuePoints(gs, gs->battle.mapIndex, &p0, &p1, &total);
        return total;
    }
    for (int map = 0; map < kMapSlots; ++map)
        if (TakesPart(gs, map)) MapValuePoints(gs, map, &p0, &p1, &total);
    // Includes the points of locations that neither side holds.
    return total;
}

int GetObjectiveOutcome(GameState* gs) {
    if (gs == nullptr) return 0;
    int p0 = 0, p1 = 0, total = 0;
    for (int map = 0; map < kMapSlots; ++map)
        if (TakesPart(gs, map)) MapValuePoints(gs, map, &p0, &p1, &total);
    // Refreshes the points in statsB on the way, but not its score code.
    gs->campaign.statsB[0].victoryValuePoints = p0;
    gs->campaign.statsB[1].victoryValuePoints = p1;
    const int share0 = total != 0 ? p0 * 100 / total : 0;
    const int share1 = total != 0 ? p1 * 100 / total : 0;
    const int target = CampaignScoreTarget(gs);
    const bool side1 = gs->campaign.params.localSide == 1;
    const int share = side1 ? share1 : share0;
    // The table holds side 1's target and side 0 needs the remainder: a target of 40 asks 40 of
    // side 1 and 60 of side 0. A local side 0 with a share of 66 gets 1; an exact match gives 0.
    const int wanted = side1 ? target : 100 - target;
    return share > wanted ? 1 : (share < wanted ? -1 : 0);
}

CampaignResultTexts GetCampaignResultTexts(GameState* gs) {
    CampaignResultTexts t;
    if (gs == nullptr) return t;
    // Campaign id 1 takes its verdicts from the share target, other campaigns from the sign of the
    // score code.
    const bool objective = gs->campaignId == 1;
    const int b = objective ? GetObjectiveOutcome(gs) : 0;
    const int c = gs->campaign.statsB[0].scoreCode;
    const int local = gs->campaign.params.localSide;
    t.campaignEnded = StrategicHooks().CheckCampaignEnd(gs);
    if (t.campaignEnded) {
        ComputeVictoryPoints(gs);
        // End codes 1 and 2 need a full -4 or 4; any other score ends with 3.
        t.endCode = c == -4 ? 1 : (c == 4 ? 2 : 3);
        if (c == -4) t.headline = objective ? 28813 : 28800;
        else if (c == 4) t.headline = objective ? 28814 : 28801;
        else t.headline = objective ? 28812 : 28799;
        if (objective) {
            t.verdict = b > 0 ? 28815 : (b < 0 ? 28816 : 28817);
        } else {
            // The sign is turned to the local player's view: a c of 2 favours side 0, so a local
            // side 1 gets 28819.
            const bool forLocal = (c > 0 && local == 0) || (c < 0 && local == 1);
            const bool forOther = (c > 0 && local == 1) || (c < 0 && local == 0);
            t.verdict = forLocal ? 28818 : (forOther ? 28819 : 28820);
        }
        return t;
    }
    const bool operation = gs->campaign.params.gameKind == 2;
    t.headline = objective ? 28821 : (operation ? 28802 : 28828);
    t.daysLeft = gs->scenario.days - gs->campaign.params.daysElapsed;
    t.headlineTail = 28803;
    if (objective) {
        // While battles are still pending there is no verdict, shown by id 0.
        if (StrategicHooks().PendingBattleListHead(gs) > 0) t.verdict = 0;
        else if (local == 0) t.verdict = b > 0 ? 28825 : (b < 0 ? 28826 : 28827);
        else t.verdict = b > 0 ? 28822 : (b < 0 ? 28823 : 28824);
    } else {
        // Three consecutive ids stand for side 1 ahead, side 0 ahead and even, whichever side is
        // local. An operation with a c of 3 gets 28810.
        const int first = operation ? 28809 : 28829;
        t.verdict = c < 0 ? first : (c > 0 ? first + 1 : first + 2);
    }
    return t;
}

std::string CampaignHeadlineText(const CampaignResultTexts& t) {
    if (t.headline == 0) return {};
    std::string text = GetStringRef(t.headline);
    // A tail id of 0 marks a headline without a day count; otherwise headline, days and tail are
    // joined by single spaces.
    if (t.headlineTail != 0)
        text += " " + std::to_string(t.daysLeft) + " " + GetStringRef(t.headlineTail);
    return text;
}

int ScoreTextId(int code) {
    // The two ranges join into nine consecutive ids: -4 gives 28043, -1 gives 28046, 0 gives 28047
    // and 4 gives 28051.
    if (code >= -4 && code <= -1) return 28043 + (code + 4);
    if (code >= 0 && code <= 4) return 28047 + code;
    return 0;
}

void AppendScoreText(std::string* text, int code) {
    const int id = ScoreTextId(code);
    // A code outside -4 to 4 appends nothing, and no separator is put in front of the text.
    if (text != nullptr && id != 0) *text += GetStringRef(id);
}
