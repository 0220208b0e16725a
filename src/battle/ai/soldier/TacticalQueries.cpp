/*
 * Answers questions about a battle team from the unit records, the contact grid and the control
 * cells, as direction masks, spreads and enemy picks. GetTeamTarget tries the ordered command's
 * team first and falls back on FindEnemyTeamInReach, which scores enemy teams by strength over
 * distance. IsNearTeamDestination compares a distance with the spread from ChooseMovementMode, so
 * a change to the spread also moves the point where a team counts as arrived. MarkTeamUnderFire
 * adds to the threatened directions that TeamThreatMask and the front test of FindEnemyTeamInReach
 * read later.
 */
#include "battle/ai/soldier/TacticalQueries.h"

#include "battle/ai/orders/OrderBinding.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "state/GameState.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {

// The bit of an octant; none for 8, 255 or any other value.
int DirectionBit(int d) { return (d >= 0 && d <= 7) ? (1 << d) : 0; }

bool IsSettingUp() { return CurrentBattleUnits().battle.setupPhase; }

// The team's reach for an enemy outside its front (contact distance units).
int TeamReach(const BattleTeam& team, bool threatSearch) {
    if (threatSearch) return 300;
    switch (team.teamClass) {
        case 0: case 5: case 6: case 40: return 100;
        case 3: return 50;
        case 4: return 800;
        case 7: case 8: case 9: case 10: return 300;
        case 11: return 600;
        default: return 2000;
    }
}

bool IsTeamType(const BattleTeam& t) { return t.data.teamType != -1; }

}  // namespace

int FacingStateMask(int facingState) {
    if (facingState == 1) return 1;
    if (facingState == 2) return 131;
    return 0;
}

bool IsCellHeldBySide(int column, int row, int side) {
    if (side != 0 && side != 1) return false;
    // A cell outside the grid (a tile of a partial last column or row
    // included) is held by neither side, never a fatal index.
    const ControlCell* cell = ControlCellAtCell(column, row);
    if (cell == nullptr) return false;
    // A cell flagged for both sides is held by neither, so a contested cell fails for both.
    return cell->sideFlag[side] == 1 && cell->sideFlag[1 - side] == 0;
}

bool IsPositionAllowedForTeam(int column, int row, const BattleTeam* team, bool checkHeld) {
    if (team == nullptr) return false;
    if (checkHeld && !IsCellHeldBySide(column, row, team->side)) return false;
    const GameState* gs = GameStateHolder::Current();
    if (gs == nullptr || (team->side != 0 && team->side != 1)) return true;
    const int group = gs->campaign.battleGroups.battleGroup[team->side];
    return MapServiceHooksInForce().strategic.isDeployCellAllowed(column, row, group, team->data.teamType);
}

// Builds the mask in layers: spotted directions when asked for and present, else a guess built
// only while nothing threatens the team yet; the threatened mask and the cell's directions are
// then added on top. With threatened directions and no spotted ones, the enemy and the facing are
// ignored.
uint8_t TeamThreatMask(const BattleTeam& team, const BattleTeam* enemy, bool useSpotted) {
    if (team.side != 0 && team.side != 1) return 0;
    int m = 0;
    if (useSpotted && team.spottedDirections != 0) {
        m = team.spottedDirections;
    } else if (team.threatenedDirections == 0) {
        if (enemy != nullptr) {
            const ContactGridEntry* e = GetContactEntry(team.side, team.id, enemy->id);
            const int d = e != nullptr ? e->direction : 255;
            // An enemy on the same element or off the map gives no direction.
            if (d >= 0 && d <= 7) m = RotateDirectionMask(131, d);
        } else if (team.facing <= 7) {
            m = RotateDirectionMask(static_cast<uint8_t>(FacingStateMask(team.facingState)), team.facing);
        }
        int facing = 0;
        m |= GetTeamDefaultFacing(team, &facing);
        if (m == 0) m = DirectionBit(SideEntryDirection(1 - team.side));
    }
    m |= team.threatenedDirections;
    if (const ControlCell* cell = ControlCellOfTile(team.tile)) {
        if (cell->threat[team.side] > 20) m |= cell->threatDirections[team.side];
    }
    return static_cast<uint8_t>(m & 0xFF);
}

// Walks the enemy slots once and keeps the best value so far. The normal search requires a line of
// sight and asks whether this team can hurt the enemy; the threat search requires a spotted enemy
// and asks whether the enemy can hurt this team.
BattleTeam* FindEnemyTeamInReach(const BattleTeam& team, const BattleSoldier* soldier, bool threatSearch) {
    if (team.side != 0 && team.side != 1) return nullptr;
    const int enemySide = 1 - team.side;

    // 1. The preferred enemy.
    int preferredSide = -1, preferred = -1;
    if (soldier != nullptr) {
        preferredSide = soldier->weaponState.targetSide;
        preferred = soldier->weaponState.targetTeam;
    } else if (team.aiOrder.kind == 16) {
        preferredSide = team.aiOrder.targetSide;
        preferred = team.aiOrder.targetTeam;
    }

    const int reach = TeamReach(team, threatSearch);
    const BattleVehicle* ownVehicle = soldier != nullptr ? TeamVehicle(team) : nullptr;
    int best = -1;
    BattleTeam* result = nullptr;
    bool inFront = false;
    const int slots = TeamsInUse(enemySide);
    for (int i = 0; i < slots; ++i) {
        const ContactGridEntry* entry = GetContactEntry(team.side, team.id, i);
        if (entry == nullptr) continue;
        if ((threatSearch ? entry->spotted : entry->lineOfSight) != 1) continue;
        BattleTeam* e = FindTeam(enemySide, i);
        if (e == nullptr || e->status > 1 || !IsTeamType(*e) || !IsTeamVisibleToSide(e, team.side)) continue;

        // A negative contact distance counts as 0 for the divisors.
        const int d = entry->distance < 0 ? 0 : entry->distance;
        // Example: strength 300 for the preferred enemy becomes 450; a foot team at distance 64
        // divides it by 64 / 32 + 1 = 3, giving 150, and in the normal search an unspotted one
        // keeps a quarter, 37. A vehicle team's divisor grows half as fast, so it stays attractive
        // from farther away.
        long v = GetTeamStrength(*e, false);
        if (enemySide == preferredSide && i == preferred) v = v * 3 / 2;
        v /= IsVehicleTeam(*e) ? (d / 64 + 1) : (d / 32 + 1);
        if (!threatSearch && entry->spotted == 0) v /= 4;
        // A vehicle's main gun is not spent on a lone foot soldier: the value 0 still beats the
        // starting best of -1, so he is taken only when nothing better turns up.
        if (soldier != nullptr && e->memberCount == 1 && e->teamClass != 5 && !IsVehicleTeam(*e) &&
            soldier->weaponState.selectedSlot == 0 && ownVehicle != nullptr &&
            IsUsingVehicleMainGun(*ownVehicle, *soldier))
            v = 0;

        const int dir = DirectionBetween(team.tile, team.element, e->tile, e->element);
        const bool front = d < reach || dir == kDirSame || dir == team.facing ||
                           (DirectionBit(dir) & team.threatenedDirections) != 0;
        // The front rule works in slot order: once one enemy in front is met, later ones outside
        // the front are skipped, while one accepted earlier stays until another replaces it.
        if (front) inFront = true;
        else if (!inFront) continue;

        if (!threatSearch) {
            // Any weapon slot (255).
            if (GetTeamAttackValue(team, soldier, *e, d, true, 255, false, nullptr, -1) == 0) continue;
            if (v >= best) {
                result = e;
                best = static_cast<int>(v);
            }
        } else {
            if (GetTeamAttackValue(*e, nullptr, team, d, true, 255, false, nullptr, -1) == 0) continue;
            // An enemy within 30 replaces the choice even with a lower value, and best then drops
            // to that value, so a later enemy has less to beat.
            if (v > best || d <= 30) {
                result = e;
                best = static_cast<int>(v);
            }
        }
    }
    return result;
}

BattleTeam* GetTeamTarget(const BattleTeam& team) {
    const TeamOrder& oc = team.orderedCommand;
    BattleTeam* named = oc.targetTeam >= 0 ? FindTeam(oc.targetSide, oc.targetTeam) : nullptr;
    if (named != nullptr && IsTeamActive(*named) && named->side != team.side) return named;
    // An area fire order (fire or smoke without a target team) has no target;
    // a close-quarters order keeps the team it names while in play (of either
    // side). A fire order at a team gone from play looks for an enemy in reach.
    if ((oc.kind == 14 || oc.kind == 7) && oc.targetTeam == -1) return nullptr;
    if (oc.kind == 16) return named != nullptr && IsTeamActive(*named) ? named : nullptr;
    return FindEnemyTeamInReach(team, nullptr, false);
}

int FootTeamBaseSpread(int members, bool hasGunner) {
    if (members <= 1) return 3;  // no member: as for one
    if (members == 2) return 5;
    // Smaller teams have already returned, so the gunner matters only for three members: 5 instead
    // of 9.
    if (hasGunner && members < 4) return 5;
    if (members == 3) return 9;
    if (members <= 5) return 13;
    if (members <= 8) return 21;
    return 32;  // 9 and 10, and 11..16
}

// The spread starts from a base by team kind and member count and is reshaped by the facing only
// for a foot team whose route is done. Example outside a cache rebuild: four men start at 13;
// looking along the facing gives 6, then 6 / 2 + 4 = 7; looking sideways gives 19, then 19 / 2 + 4
// = 13, or 11 and then 9 on a building tile.
int ChooseMovementMode(const BattleTeam& team, int tile, int element, int otherTile, int otherElement, bool close) {
    if (!IsTileOnMap(tile)) return 0;
    const bool vehicleTeam = IsVehicleTeam(team);
    const bool setup = IsSettingUp();
    const bool routeDone = IsTeamRouteDone(team);
    int d;
    if (vehicleTeam) {
        if (team.currentOrder.kind == 19) d = 9;
        else if (setup || routeDone) d = 5;
        else d = 9;
    } else if (InCacheRebuild()) {
        d = 9;
    } else if (team.memberCount == 1 || ((team.orderedCommand.flag == 1 || close) && !routeDone)) {
        d = 3;
    } else {
        d = FootTeamBaseSpread(team.memberCount, team.gunner != -1);
    }

    if (!vehicleTeam && routeDone && team.facing <= 7) {
        const int dir = DirectionBetween(tile, element, otherTile, otherElement);
        if (dir >= 0 && dir <= 7) {
            const int f = team.facing;
            const int turn = ((dir - f) % 8 + 8) % 8;  // 0..7 octants clockwise from the facing
            if (turn == 0 || turn == 4) {
                d /= 2;
                if (InCacheRebuild()) d += 4;
            } else if (turn == 2 || turn == 6) {
                d = d + d / 2;
                if (MapTileAt(tile).buildingCode != 0) d = d * 5 / 8;
            }
            d = d / 2 + team.memberCount;
        }
    }

    // An exit tile gets spread 0, so IsNearTeamDestination then accepts only a distance of 0.
    if (team.destTile == tile && CanTeamExitAt(team, team.destTile)) return 0;
    // Overrides the values above for vehicle teams as well: a single member gets 3, not 5 or 9.
    if (team.memberCount == 1) return 3;
    // The set-up adds 10 per placement retry; the set-up keeps no retry
    // count, so a placement is always its first try.
    return d;
}

bool IsNearTeamDestination(const BattleTeam& team, const BattleSoldier* soldier, int tile, int element) {
    int e, s;
    if (IsVehicleTeam(team)) {
        const BattleVehicle* v = TeamVehicle(team);
        e = GetElementDistance(tile, element, team.destTile, team.destElement, false);
        s = ChooseMovementMode(team, team.destTile, team.destElement, v != nullptr ? v->tile : tile,
                               v != nullptr ? v->element : element, false);
    } else {
        const BattleSoldier* gunner = FindSoldier(team.side, team.gunner);
        // A loader follows his gunner, so he has arrived within 3 of the gunner's step target, not
        // of the team's destination.
        if (soldier != nullptr && team.loader == soldier->id && team.loader != -1 && gunner != nullptr) {
            e = GetElementDistance(tile, element, gunner->stepTargetTile, gunner->stepTargetElement, false);
            s = 3;
        } else {
            e = GetElementDistance(tile, element, team.destTile, team.destElement, false);
            s = ChooseMovementMode(team, team.destTile, team.destElement, tile, element, false);
        }
    }
    if (e <= s) return true;
    // While the current order and the ordered command are both fire orders, a soldier asked about
    // his own place counts as arrived until 50 clock units after the team's step stamp, however
    // far the destination is.
    return team.currentOrder.kind == 14 && team.orderedCommand.kind == 14 && soldier != nullptr &&
           tile == soldier->tile && element == soldier->element &&
           CurrentBattleUnits().battle.clock - team.stepClock < 50;
}

void MarkTeamUnderFire(BattleTeam& team, int weapon, int direction, int mode) {
    const int m = GetDirectionMask(direction, mode);
    if (m == team.threatenedDirections) return;
    const int32_t clock = CurrentBattleUnits().battle.clock;
    // A team of this kind reacts only to a vehicle's weapon or one of fire mode 1, and marks the
    // single octant of the shot, not the mask m. A direction of 8 has no bit, so it only requests
    // the re-plan and stamps the clock.
    if (IsVehicleOnlyTeam(team)) {
        const WeaponInstance* w = FindWeaponInstance(weapon);
        const bool mounted = w != nullptr && w->vehicle >= 0;
        const bool indirect = w != nullptr && w->weaponType >= 0 && w->weaponType < WeaponTypeCount() &&
                              WeaponTypeAt(w->weaponType).fireMode == 1;
        if (!mounted && !indirect) return;
        team.flags |= kTeamReplan;
        team.threatenedDirections = static_cast<uint8_t>(team.threatenedDirections | DirectionBit(direction));
        team.underFireClock = clock;
        return;
    }
    team.flags |= kTeamReplan;
    team.threatenedDirections = static_cast<uint8_t>(team.threatenedDirections | m);
    team.underFireClock = clock;
}
