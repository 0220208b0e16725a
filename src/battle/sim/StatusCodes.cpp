/*
 * Reduces a soldier's or a team's records to one status code through ordered tests, so moving a
 * test changes which state wins. TeamDisplayStatus settles the team's final states first, then
 * takes a code from its orders through TeamOrderStatus, and for a few of those codes lets the
 * gunner's own code replace it. That code comes from SoldierDisplayStatus, which tests health and
 * morale, then the body's action, then the weapon's, and falls back on HoldFireStatus.
 */
#include "battle/sim/StatusCodes.h"

#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRounds.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"

// The weapon action counts only for reasons 1 and 2, the duration only for 2 and hasRounds only
// for 26.
int HoldFireStatus(int reason, int weaponAction, int weaponDuration, bool hasRounds) {
    switch (reason) {
        case 1: return weaponAction == kActAimPrepare ? 62 : 4;
        // A duration of 8 still gives 4; 9 gives 55 whatever the action.
        case 2: return weaponAction == SOL_ACT_RELOAD || weaponDuration > 8 ? 55 : 4;
        case 3: return 56;
        case 4: return 5;
        case 5: return 7;
        case 6: return 6;
        case 20: return 40;
        case 26: return hasRounds ? 24 : 27;
        default: break;
    }
    if (reason >= 7 && reason <= 19) return reason + 1;  // 7 -> 8 .. 19 -> 20
    if (reason >= 21 && reason <= 25) return reason + 1;  // 21 -> 22 .. 25 -> 26
    if (reason >= 27 && reason <= 29) return reason + 1;  // 27 -> 28 .. 29 -> 30
    // Reached by reasons outside 1 to 29, 0 included.
    return 42;
}

int SoldierDisplayStatus(const BattleSoldier& s, const BattleTeam* panelTeam) {
    if (s.health == kHealthKilled) return 1;
    if (s.health == kHealthIncapacitated || s.suppression == 5) return 0;
    if (s.kind == kKindGone) return s.moraleState < 3 ? 39 : 38;
    const int weaponAction = s.slots[kWeaponActionSlot].code;
    if (weaponAction == SOL_ACT_SURRENDER) return 3;
    if (s.moraleState == 1) return 2;
    const BattleTeam* team = FindTeam(s.side, s.team);
    // A null panelTeam differs from every team, so a detached soldier then shows 57.
    if (team != nullptr && team->status == kTeamDetached && team != panelTeam) return 57;
    if (s.homeTeam != -1) return 61;
    if (s.moraleState == 2) return 13;
    // Every path in this block returns, so the weapon tests below it apply only while the body
    // rests.
    if (s.slots[kBodySlot].code != SOL_ACT_REST) {
        if (s.moraleState == 3) return 16;
        if (s.closeEngagement == 1) return 34;
        // With no team, -1 matches none of the orders below, so `team` is set wherever it is read
        // for order 15.
        const int command = team != nullptr ? team->orderedCommand.kind : -1;
        if ((command == 13 || command == 15) &&
            (weaponAction == SOL_ACT_AIM || weaponAction == SOL_ACT_FIRE || weaponAction == SOL_ACT_LOAD))
            return 34;
        if (command == 10 || command == 13 || command == 15) {
            if (s.posture == 0) return 12;
            if (command != 15) return 18;
            return team->threatenedDirections != 0 ? 33 : 32;
        }
        return 31;
    }
    if ((weaponAction == SOL_ACT_AIM || weaponAction == SOL_ACT_FIRE) && s.weaponState.selectedKind == kSmokeKind)
        return 35;
    if (weaponAction == SOL_ACT_DRIVE) return 36;
    if (weaponAction == kActVehicleTurn) return 37;
    if (weaponAction == SOL_ACT_REPAIR) {
        const WeaponInstance* w = SlotWeapon(s, s.weaponState.selectedSlot);
        // A badly jammed weapon, or none in the slot, falls through to the hold-fire reason.
        if (w != nullptr && !(w->state & kWeaponBadlyJammed)) return 21;
    }
    return HoldFireStatus(s.statusCode, weaponAction, s.slots[kWeaponActionSlot].duration,
                          s.statusCode == 26 && GetSoldierRoundsLeft(s) > 0);
}

namespace {
// The codes a team's gunner may show in place of the team's own.
bool GunnerCodeShows(int code) {
    switch (code) {
        case 4: case 9: case 10: case 13: case 14: case 17: case 19: case 31: case 37: case 40: case 55: case 62:
            return true;
        default:
            return code >= 21 && code <= 29;
    }
}

int TeamOrderStatus(const BattleTeam& t) {
    const int b = t.orderedCommand.kind;
    if (b == 1) return 8;
    if (b == 2 || b == 3 || b == 5) return 16;
    if (b == 16) return 34;
    const int c = t.currentOrder.kind;
    const bool forced = t.forcedOrder == 1;
    const bool held = t.suppressed != 0;
    // Must precede the next test, which also accepts a current order of 4 and would answer 41, 15
    // or 16.
    if (c == 4 && b == 11) return 45;
    if (c == 4 || c == 12 || b == 4 || b == 12) {
        if (forced && (c == 4 || c == 12)) return held ? 16 : 15;
        return 41;
    }
    if (c == 11 || b == 11) {
        if (forced && c == 11) return held ? 44 : 43;
        return 42;
    }
    // The first code of each pair wins unless the order is forced and the team unsuppressed: order
    // 13 gives 18 then, otherwise 48.
    const bool first = held || !forced;
    switch (c) {
        case 7: return first ? 47 : 35;
        case 10: return first ? 52 : 51;
        case 13: return first ? 48 : 18;
        case 14: return first ? 46 : 5;
        case 15: return first ? 50 : 49;
        case 19: return 60;
        default: break;
    }
    if (!forced) return 42;
    return held ? 44 : 43;
}
}  // namespace

int TeamDisplayStatus(const BattleTeam& t) {
    switch (t.status) {
        case kTeamSurrendered: return 53;
        // 38 needs both an exit at the destination tile and no suppression.
        case kTeamEliminated: return !CanTeamExitAt(t, t.destTile) || t.suppressed != 0 ? 39 : 38;
        case kTeamDestroyed: return IsVehicleTeam(t) ? 59 : 54;
        case kTeamAbandonedVehicle: return 58;
        default: break;
    }
    if (t.carried) return 61;
    int code = TeamOrderStatus(t);
    // A team at 43 whose gunner shows 21 displays 21; if he shows 12, it stays 43.
    if (t.gunner != -1 && (code == 5 || code == 42 || code == 43 || code == 46)) {
        const BattleSoldier* g = FindSoldier(t.side, t.gunner);
        if (g != nullptr && g->data.soldierType != -1 && g->health <= kHealthWounded && g->kind != kKindSurrendered &&
            g->kind != kKindGone && g->kind != kKindPrisoner) {
            // Passing the team itself keeps a detached team's gunner from answering 57, which
            // would hide his real state.
            const int gunnerCode = SoldierDisplayStatus(*g, &t);
            if (GunnerCodeShows(gunnerCode)) code = gunnerCode;
        }
    }
    return code;
}
