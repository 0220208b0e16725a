#include "battle/ai/soldier/ShortRangeContact.h"

#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/ai/soldier/WeaponChoice.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleGround.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {

// The vehicle a soldier may assault stands this far (3..29) from the team's
// destination.
constexpr int kAssaultVehicleMin = 3;
constexpr int kAssaultVehicleMax = 29;


// The close-quarters marks cleared (-1 none).
void ClearMarks(BattleSoldier& s) {
    s.assaultSoldier = -1;
    s.assaultVehicle = -1;
}

// Another member of the team goes for an enemy vehicle at close quarters.
bool OtherMemberAssaultsVehicle(const BattleTeam& team, const BattleSoldier& s) {
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* m = MemberAt(team, k);
        if (m == nullptr || m == &s) continue;
        // The mark counts only with the contact flag set (a record starts
        // with index 0 in it and the flag clear).
        if (m->closeEngagement != 0 && m->assaultVehicle != -1 &&
            FindVehicle(OpposingSide(team.side), m->assaultVehicle) != nullptr)
            return true;
    }
    return false;
}

// The team's AI order takes kind 16 at the target team and the tile; its
// serial and the other fields stay.
void SetAssaultOrder(BattleTeam& team, int targetTeam, int targetSide, int tile) {
    team.aiOrder.kind = 16;
    team.aiOrder.targetTeam = static_cast<int16_t>(targetTeam);
    team.aiOrder.targetSide = static_cast<int8_t>(targetSide);
    team.aiOrder.tile = static_cast<int16_t>(tile);
}

// The selected weapon cannot serve at close range: none selected, a weapon
// type of flag 2, or nothing in it.
bool PoorCloseWeapon(const BattleSoldier& s) {
    if (s.weaponState.selectedSlot >= kWeaponSlots) return true;
    const WeaponInstance* w = SlotWeapon(s, s.weaponState.selectedSlot);
    const WeaponTypeRecord* type = WeaponTypeOfInstance(w);
    if (type == nullptr) return true;
    if ((type->flagByte & 0x02) != 0) return true;
    return w->roundsLeft <= 0 && (w->state & kWeaponChambered) == 0;
}

bool OnBuildingElement(int tile, int element) {
    return IsTileOnMap(tile) && HasFlag(TileElementType(tile, ElementOrCentre(element)), kElemFlagBuilding);
}
}  // namespace

void SetStepTarget(BattleSoldier& s, int tile, int element) {
    if (s.stepTargetTile != tile || s.stepTargetElement != element) s.stepDistance = 9999;
    s.stepTargetTile = static_cast<int16_t>(tile);
    s.stepTargetElement = static_cast<uint8_t>(element);
}

BattleTeam* NearestEngagedEnemy(const BattleTeam& team, const ContactGridEntry** entry) {
    if (entry != nullptr) *entry = nullptr;
    if (team.side != 0 && team.side != 1) return nullptr;
    const ContactRowHead* row = GetContactRow(team.side, team.id);
    if (row == nullptr || row->nearestSpotted < 0) return nullptr;
    BattleTeam* enemy = FindTeam(OpposingSide(team.side), row->nearestSpotted);
    if (enemy == nullptr) return nullptr;
    const ContactGridEntry* e = GetContactEntry(team.side, team.id, row->nearestSpotted);
    if (e == nullptr) return nullptr;
    if (entry != nullptr) *entry = e;
    return enemy;
}

bool UpdateShortRangeContact(BattleSoldier& s) {
    s.nearestEnemy = 200;
    BattleTeam* teamPtr = SoldierTeam(s);
    // 1. Able soldiers of a team, against the nearest engaged enemy team
    // within the contact distance.
    const ContactGridEntry* entry = nullptr;
    BattleTeam* enemy = nullptr;
    if (teamPtr != nullptr && IsSoldierAble(s) && IsTileOnMap(s.tile)) {
        enemy = NearestEngagedEnemy(*teamPtr, &entry);
        if (enemy != nullptr && entry->distance >= kShortRangeTeamDistance) enemy = nullptr;
    }
    if (enemy == nullptr) {
        ClearMarks(s);
        return false;
    }
    BattleTeam& team = *teamPtr;

    int spotTile = -1, spotElement = 255;
    BattleSoldier* enemySoldier = nullptr;
    BattleVehicle* vehicle = nullptr;
    if (!IsVehicleOnlyTeam(*enemy)) {
        // 2. The nearest active member of a foot team.
        uint8_t cursor = 0;
        while (BattleSoldier* m = NextActiveTeamMember(*enemy, &cursor)) {
            if (!IsTileOnMap(m->tile)) continue;
            const int d = SoldierElementDistance(s.tile, s.element, m->tile, m->element);
            if (d < s.nearestEnemy) {
                s.nearestEnemy = static_cast<int16_t>(d);
                enemySoldier = m;
                spotTile = m->tile;
                spotElement = m->element;
            }
        }
    } else if (BattleVehicle* v = TeamVehicle(*enemy); v != nullptr && IsTileOnMap(v->tile)) {
        // 3. A vehicle the team cannot harm, assaulted with a grenade or a
        // charge by a steady soldier when it does not face the team.
        const int o = SoldierElementDistance(v->tile, v->element, team.destTile, team.destElement);
        if (o >= kAssaultVehicleMin && o <= kAssaultVehicleMax &&
            GetTeamAttackValue(team, nullptr, *enemy, entry->distance, true, 255, false, nullptr, -1) < 2 &&
            team.teamClass != 5) {
            WeaponState trial = s.weaponState;
            if (PrepareGrenadeAtVehicle(s, trial, false) &&
                (s.moraleState > 4 || s.morale > COM_RollDice()) &&  // draw: the nerve to assault a vehicle
                HullOctant(*v) != entry->direction) {
                s.nearestEnemy = kCloseContact;
                GetPointAlongLine(s.tile, ElementOrCentre(s.element), v->tile, ElementOrCentre(v->element), o / 2,
                                  &spotTile, &spotElement);
                vehicle = v;
            }
        }
    }

    // 4. Within 8.
    if (s.nearestEnemy <= kCloseContact) {
        if (vehicle != nullptr) {
            if (!OtherMemberAssaultsVehicle(team, s)) {
                SetStepTarget(s, spotTile, spotElement);
                s.assaultSoldier = -1;
                s.assaultVehicle = vehicle->index;
                SetAssaultOrder(team, enemy->id, enemy->side, spotTile);
                return true;
            }
        } else if (enemySoldier != nullptr && s.moraleState > 3) {
            if (OnBuildingElement(s.tile, s.element) && !OnBuildingElement(enemySoldier->tile, enemySoldier->element))
                return false;
            const bool walking = s.moveState == 2 || s.moveState == 4;
            if (s.nearestEnemy <= kCloseAssault || (walking && PoorCloseWeapon(s))) {
                SetStepTarget(s, spotTile, spotElement);
                s.assaultSoldier = enemySoldier->id;
                s.assaultVehicle = -1;
                SetAssaultOrder(team, enemySoldier->team, enemySoldier->side, spotTile);
                return true;
            }
            return false;
        } else if (s.moraleState <= 3 && IsTeamActive(*enemy) && TeamSuppressionLevel(*enemy) <= 1) {
            // A shaken soldier gives itself up to a steady enemy team.
            SurrenderSoldier(s, enemy, false);
            if (team.status == kTeamSurrendered) SurrenderTeam(team, enemy);
            UpdateTeamAggregates(team);
        }
    }
    // 5.
    ClearMarks(s);
    return false;
}

int SoldierElementDistance(int tileA, int elementA, int tileB, int elementB) {
    if (!IsTileOnMap(tileA) || !IsTileOnMap(tileB)) return 32767;
    return GetElementDistance(tileA, ElementOrCentre(elementA), tileB, ElementOrCentre(elementB), false);
}
