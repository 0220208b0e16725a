#include "battle/sim/TeamAlert.h"

#include <algorithm>
#include <cstdint>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/MoraleReactions.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

// Element flag 8 (the second flag byte's 0x01): ground that conceals a team.
constexpr uint32_t kElemFlagConceals = 1u << 8;

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The direction from one tile element to another as an octant (8 on the
// same element, 255 off the map).
int OctantBetween(int tile, int element, int otherTile, int otherElement) {
    int state = -1;
    return GetDirectionBetween(tile, element, otherTile, otherElement, &state);
}

// A protection array's entry for a direction (9, none, for a direction outside 0..9).
int ProtectionToward(const BattleTeam& team, int direction) {
    return team.protectionA[(direction >= 0 && direction < kDirections) ? direction : 9];
}

// The team's eye height for the slope toward another point.
int TeamEyeHeight(const BattleTeam& team) {
    if (!IsTileOnMap(team.tile)) return 0;
    // As GetSlopeModifier measures its target: the element's ground height and the posture.
    return ElementGroundHeight(team.tile, ElementOrCentre(team.element)) + team.postureClass * 2;
}

bool IsVehicleStopped(const BattleTeam& team) {
    const BattleVehicle* v = TeamVehicle(team);
    return v == nullptr || v->movementState == 2;
}

// The team's state code is its spotted level: how far the enemy side has
// noticed it (0 unseen .. 4). The contact rows, the soldiers' target choice
// and the command layer read it as the team's visibility to the enemy.
void SetAlert(BattleTeam& team, int state) {
    team.spotted = static_cast<uint8_t>(std::clamp(state, 0, 4));
}

// Lowers a counter by 1 after adding its weight; nothing for a counter at 0.
void Weigh(int16_t* stress, uint32_t* word, TeamCounter c, int weight) {
    const int v = CounterValue(*word, c);
    if (v == 0) return;
    *stress = COM_ModifyTrait(*stress, static_cast<int16_t>(weight));
    SetCounter(word, c, v - 1);
}

// The team type's concealment: its value when its flag is set, else -3.
int ConcealmentCover(const BattleTeam& team) {
    if (team.data.teamType < 0 || team.data.teamType >= TeamTypeCount(team.side)) return -3;
    const TeamTypeRecord& type = TeamTypeAt(team.side, team.data.teamType);
    return TeamTypeConceals(type) ? TeamTypeConcealment(type) : -3;
}

}  // namespace

bool IsStrongVehicleClass(int c) { return c == 9 || c == 11 || c == 12 || c == 13 || c == 19; }

void SpreadTeamAlertToMembers(BattleTeam& team) {
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        BattleSoldier* m = MemberAt(team, slot);
        if (m != nullptr && IsSoldierAble(*m) && m->spotted < team.spotted) m->spotted = team.spotted;
    }
}

int TeamAlertFromMembers(BattleTeam& team) {
    int highest = 0;
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        const BattleSoldier* m = MemberAt(team, slot);
        if (m != nullptr && IsSoldierAble(*m)) highest = std::max<int>(highest, m->spotted);
    }
    SetAlert(team, highest);
    return team.spotted;
}

void UpdateTeamAlert(BattleTeam& team) {
    // 1.
    if (!IsTeamActive(team) || (team.side != 0 && team.side != 1)) {
        SetAlert(team, 4);
        return;
    }
    const int before = team.spotted;
    const int enemySide = OpposingSide(team.side);
    const bool vehicleInside = IsVehicleOnlyTeam(team);

    // 2. Concealing ground.
    int cover = 0;
    if (IsTileOnMap(team.tile) && HasFlag(TileElementType(team.tile, ElementOrCentre(team.element)), kElemFlagConceals))
        cover = ConcealmentCover(team);

    // 3.
    int targetDistance = 500;
    const int target = TeamContactTarget(team, &targetDistance);
    const bool close = vehicleInside && !IsVehicleStopped(team) && target >= 0 && targetDistance < 80;

    // 4. The threat of enemy teams that have sighted the team.
    const bool night = IsNightWeather();
    int c = 0;
    int smallestF = INT32_MAX;
    if (night || target >= 0 || close) {
        const int n = TeamsInUse(enemySide);
        for (int i = 0; i < n && c < 512; ++i) {
            const BattleTeam& q = TeamAt(enemySide, i);
            if (!IsTeamActive(q)) continue;
            const ContactGridEntry* seen = GetContactEntry(enemySide, q.id, team.id);
            const ContactGridEntry* mine = GetContactEntry(team.side, team.id, q.id);
            const bool sighted = seen != nullptr && seen->inSight != 0;
            const bool near = close && mine != nullptr && mine->distance < 80;
            if (!sighted && !near) continue;

            int t = COM_ModifyTrait(COM_ModifyTrait(256, Clamp16(q.memberCount * 10)), Clamp16(team.memberCount * 10));
            if (!close) t -= (seen != nullptr ? seen->sightValue : 0) + 50 * cover;
            // The turns q's facing needs toward the team, in sixteenths.
            int halfStep = 0;
            const int towardTeam = GetDirectionBetween(q.tile, q.element, team.tile, team.element, &halfStep);
            int outD = 0, outS = 0;
            const int qState = (q.facingState >= 0 && q.facingState <= 2) ? q.facingState : -1;
            const int steps = StepDirectionToward(q.facing, qState, towardTeam, halfStep, &outD, &outS);
            const int towardQ = OctantBetween(team.tile, team.element, q.tile, q.element);
            const bool watched = towardQ >= 0 && towardQ <= 7 && ((q.threatenedDirections >> towardQ) & 1) != 0;
            t -= (watched ? 50 : 20) * steps;

            const int D = mine != nullptr ? mine->distance : 0;
            const int slope =
                IsVehicleTeam(team) ? 0 : GetSlopeModifier(TeamEyeHeight(team), q.tile, q.postureClass, q.element, D, nullptr);
            const int F = std::max(0, D / 16 + std::min(D / 16, slope));
            smallestF = std::min(smallestF, F);

            int H = COM_ModifyTrait(Clamp16(t), Clamp16(F * -20));
            if (IsVehicleOnlyTeam(q)) {
                H -= 400;
                if (q.memberCount <= 2 && IsStrongVehicleClass(q.teamClass)) H -= 200;
            }
            if (q.teamClass == 6) H += 100;
            if (TeamSuppressionLevel(q) != 0) H -= 100;
            if (IsVehicleTeam(team)) {
                const BattleVehicle* v = TeamVehicle(team);
                H += 10 * (v != nullptr ? VehicleSize(*v) : 0);
            }
            if (ProtectionToward(team, towardQ) < H - 5 * F + 100 || F == 0) H = 512;
            c = std::max(c, H);
        }
    }

    if (!(night && c == 0)) {
        // 5. Exposure against the threat.
        const int f = (512 - std::min(c, 512)) / 27 + 1;  // 1..19
        team.exposure = static_cast<int16_t>(team.exposure * 2 / f);
        bool calm = true;
        for (int slot = 0; slot < kMemberSlots; ++slot) {
            BattleSoldier* m = MemberAt(team, slot);
            if (m == nullptr || !IsSoldierAble(*m)) continue;
            m->readiness = static_cast<int16_t>(m->readiness / f);
            const int a = m->spotted;
            if (m->readiness > 50 * a + 50) {
                if (m->readiness > 100 * a + 100 && a < 3) m->spotted = static_cast<uint8_t>(a + 2);
                else if (a < 4) m->spotted = static_cast<uint8_t>(a + 1);
            } else if (m->readiness < 10) {
                // The draw is made for every quiet member; a member already at 0 stays there.
                if (GameRandom() % (20 - f) == 0 && a > 0)  // draw: the member calms, one in 20 - f
                    m->spotted = static_cast<uint8_t>(a - 1);
            }
            if (m->spotted != 0) calm = false;
        }
        // The team's state; every change is spread to the members.
        int s = team.spotted;
        auto change = [&](int to) {
            if (to == s) return;
            s = to;
            SetAlert(team, s);
            SpreadTeamAlertToMembers(team);
        };
        if (team.exposure > 40 * s + 40) {
            if (team.exposure > 80 * s + 80 && s < 3) change(s + 2);
            else if (s < 4) change(s + 1);
        }
        if (!calm && s == 0) change(1);
        if (calm && s == 1 && team.exposure == 0 && f >= 5) change(0);
        else if (calm && s >= 2 && !IsVehicleTeam(team)) change(s - 1);
        if (IsVehicleTeam(team)) SpreadTeamAlertToMembers(team);
        if (s == 0) {
            const bool gunUnderFireOrder = TeamHasVehicle(team) && team.orderedCommand.kind == 14;
            const bool computer = CurrentBattleUnits().battle.computerSide[team.side] && team.exposure > 20 &&
                                  (team.orderedCommand.kind == 14 || team.orderedCommand.kind == 11);
            if (vehicleInside || gunUnderFireOrder || (GetTeamHeightAdvantage(team) && f < 15) || smallestF <= 0 || f == 1 ||
                computer)
                change(2);
        }
        if (IsTeamFiring(team)) change(4);
        if (s == 1) change(2);
    } else {
        // 6. Night hides a quiet team: it may lose track of the enemy.
        int g = 20;
        if (target >= 0) g = vehicleInside ? targetDistance / 16 : targetDistance / 4;
        if (GameRandom() % 20 < cover + g) {  // draw: losing track, one in 20 against cover and distance
            team.exposure = 0;
            if (!IsTeamDisabled(team) && team.spotted > 0) SetAlert(team, team.spotted - 1);
            for (int slot = 0; slot < kMemberSlots; ++slot) {
                BattleSoldier* m = MemberAt(team, slot);
                if (m == nullptr || !IsSoldierAble(*m)) continue;
                m->readiness = 0;
                if (m->spotted > 0) --m->spotted;
            }
        }
    }

    // 7.
    const int now = TeamAlertFromMembers(team);
    if (team.side != CurrentBattleUnits().battle.localSide && before > 0 && now == 0) StampTeamPosition(&team);
}

int TeamThreatValue(const BattleTeam& team, const BattleTeam& other) {
    const int d = other.memberCount * other.averageExperience / 256;
    const int e = GetElementDistance(team.tile, team.element, other.tile, other.element, true) / 64 + 1;
    if (IsVehicleTeam(other)) return (d + team.data.pointValue + 5) / e;
    return d / e;
}

void UpdateTeamStress(BattleTeam& team) {
    if (team.carried != 0 || (team.side != 0 && team.side != 1)) return;
    const int side = team.side, enemy = OpposingSide(side);
    const int command = team.commandInForce;
    uint32_t& flags = team.flags;
    uint32_t& second = team.detachFlags;

    // 1. The balance of strength (the team itself counts on its own side).
    int O = 1, E = 1;
    for (int i = 0; i < TeamsInUse(side); ++i) {
        const BattleTeam& q = TeamAt(side, i);
        if (IsTeamActive(q)) O += TeamThreatValue(team, q);
    }
    for (int i = 0; i < TeamsInUse(enemy); ++i) {
        const BattleTeam& q = TeamAt(enemy, i);
        if (IsTeamActive(q)) E += TeamThreatValue(team, q);
    }
    // 2. E < 0.5 O, O < 0.5 E, E < 0.75 O, O < 0.75 E, exactly.
    int16_t stress = 0;
    if (2 * E < O) {
        SetCounter(&flags, kCounterOutnumbering, 7);
        SetCounter(&flags, kCounterOutnumbered, 0);
    } else if (2 * O < E) {
        SetCounter(&flags, kCounterOutnumbered, 7);
        SetCounter(&flags, kCounterOutnumbering, 0);
        if (command < 3) stress = static_cast<int16_t>((3 - command) * 100);
    } else if (4 * E < 3 * O) {
        SetCounter(&flags, kCounterOutnumbering, 3);
        SetCounter(&flags, kCounterOutnumbered, 0);
    } else if (4 * O < 3 * E) {
        SetCounter(&flags, kCounterOutnumbered, 3);
        SetCounter(&flags, kCounterOutnumbering, 0);
        if (command < 3) stress = static_cast<int16_t>((3 - command) * 50);
    }
    stress = static_cast<int16_t>(std::clamp<int>(stress, 0, 511));

    // 3. Flanking: a threatened direction and one of the three opposite it.
    const uint8_t mask = team.threatenedDirections;
    for (int j = 0; j < 8; ++j)
        if (((mask >> j) & 1) != 0 && (mask & RotateDirectionMask(7, j + 3)) != 0) SetCounter(&flags, kCounterFlanked, 3);

    // 4. The pressure counters.
    const bool vehicleInside = IsVehicleOnlyTeam(team);
    const bool exposedSet = CounterValue(flags, kCounterExposed) != 0;
    Weigh(&stress, &flags, kCounterSurprised, 300);
    Weigh(&stress, &flags, kCounterOutnumbered, 100);
    Weigh(&stress, &flags, kCounterFlanked, 300);
    Weigh(&stress, &flags, kCounterFiredOnByGun, 50);
    const int cls = team.teamClass;
    Weigh(&stress, &flags, kCounterFiredOnByVehicles, (cls == 5 || cls > 15) ? (vehicleInside ? 50 : 100) : 200);
    if (!vehicleInside) Weigh(&stress, &flags, kCounterExposed, 150);
    Weigh(&stress, &flags, kCounterCasualties, exposedSet ? 250 : (vehicleInside ? 100 : 150));

    // 5. The vehicle's state.
    if (vehicleInside) {
        const BattleVehicle* v = TeamVehicle(team);
        if (v != nullptr) {
            if ((v->damage & kDamageImmobilised) != 0 && team.threatenedDirections != 0) stress = COM_ModifyTrait(stress, 200);
            if ((v->damage & kDamageGunDestroyed) != 0) stress = COM_ModifyTrait(stress, 100);
            const int ground = std::clamp<int>(v->groundState, 0, 3);
            if (ground != 0) stress = COM_ModifyTrait(stress, static_cast<int16_t>(50 * ground));
        }
    }
    if (cls == 3) stress = COM_ModifyTrait(stress, 200);

    // 6. Relief.
    Weigh(&stress, &flags, kCounterSurprisedEnemy, -150);
    Weigh(&stress, &flags, kCounterOutnumbering, -100);
    Weigh(&stress, &second, kCounterVehicleCasualtiesCaused, -200);
    Weigh(&stress, &second, kCounterCasualtiesCaused, -100);

    // 7. A calm team settles into cover.
    if (stress < 50 && team.orderedCommand.kind == 2 && cls != 3) {
        if (IsVehicleTeam(team)) {
            team.orderedCommand.kind = 5;
        } else {
            const int main = SimOrders().SideMainDirection(enemy);
            if (ProtectionToward(team, main) > 340) team.orderedCommand.kind = 4;
        }
    } else if (team.orderedCommand.kind == 4 && team.currentOrder.kind != 4) {
        team.orderedCommand.kind = 5;
    }

    // 8. The sides' armour and the members.
    stress = COM_ModifyTrait(stress, CurrentBattleState().contact.sides[side].armourPressure);
    const int n = team.memberCount;
    if (n > 0) {
        for (int slot = 0; slot < kMemberSlots; ++slot) {
            if (team.ridersAway[slot] >= 0) stress = COM_ModifyTrait(stress, static_cast<int16_t>(50 / n));
            const BattleSoldier* m = MemberAt(team, slot);
            if (m == nullptr) continue;
            if (m->health >= kHealthIncapacitated) stress = COM_ModifyTrait(stress, static_cast<int16_t>(50 / n));
            if (m->health >= kHealthKilled) stress = COM_ModifyTrait(stress, static_cast<int16_t>(50 / n));
            // Every member in a slot counts its morale and suppression terms, a
            // casualty too (an incapacitated soldier is left broken and cowering).
            if (m->moraleState < 3) stress = COM_ModifyTrait(stress, static_cast<int16_t>((50 / n) * (4 - m->moraleState)));
            if (m->suppression != 1) stress = COM_ModifyTrait(stress, static_cast<int16_t>(20 / n));
        }
    }
    // 9.
    team.stress = static_cast<int16_t>((team.spotted + 1) * stress / 5);
}

void TeamSituationUpdate(GameState*, BattleTeam& team) {
    if (IsTeamActive(team)) {
        // The team AI looks at the team's threats again after this update (it
        // alerts the team when it has looked).
        team.alert = 0;
        // 1.
        UpdateTeamAggregates(team);
        ShareCrewWeaponLoad(team);
        SimOrders().RefreshCommandTeamFromTeam(team);
        if (IsVehicleTeam(team)) AssignVehicleCrew(team);
        ComputeTeamFirepowerByRange(team, kTargetSoft, team.firepowerBySoldiers);
        ComputeTeamFirepowerByRange(team, kTargetArmour, team.firepowerByArmour);
        // 2.
        const bool obey = (team.side == 0 || team.side == 1) && CurrentBattleState().obey[team.side] != 0;
        if (obey) {
            SetTeamSuppressionLevel(&team, 0);
        } else {
            UpdateTeamStress(team);
            TeamMoraleReaction(team);
            if (IsVehicleOnlyTeam(team)) CrewBailOutCheck(team);
        }
        // 3. Out of fire for a while: the threatened directions are forgotten.
        const ControlCell* cell = ControlCellOfTile(team.tile);
        const int threat = cell != nullptr && (team.side == 0 || team.side == 1) ? cell->threat[team.side] : 0;
        if (threat < 10 && CurrentBattleUnits().battle.clock - team.underFireClock > 50) {
            team.threatenedDirections = 0;
            team.engaged = 0;
        }
        // 4.
        Events().NetSyncTeam(team);
        UpdateCellPresence(team);
    }
    // 5.
    if (IsVehicleTeam(team)) UpdateVehicleThreat(team);
}
