/*
 * Resets team records, answers questions about a team's class, state and readiness, and works out
 * its position, facing and destination from its vehicle or members. The predicates near the top
 * decide which members and vehicles count for the rest. UpdateTeamPosition writes the tile that
 * the facing and destination methods read, so a stale position carries into their results.
 * GetDeployRectangle and SideEntryDirection supply the bounds of the map-exit test.
 * CacheRebuildScope sets a per-thread flag that InCacheRebuild reads.
 */
#include "battle/units/TeamRules.h"

#include <cstdlib>
#include <cstring>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/UnitHooks.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/RosterServices.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

bool IsTeamActive(const BattleTeam& t) {
    return (t.status == kTeamInPlay || t.status == kTeamDetached) && t.data.teamType != -1;
}

bool IsTeamInPlay(const BattleTeam& t) { return t.status == kTeamInPlay && t.data.teamType != -1; }

bool IsVehicleTeam(const BattleTeam& t) {
    const int c = t.teamClass;
    return (c == 1 || c == 2 || InRange(c, 13, 38)) && TeamVehicleIndex(t) != -1;
}

bool IsVehicleOnlyTeam(const BattleTeam& t) {
    const int c = t.teamClass;
    return (c == 1 || c == 2 || InRange(c, 22, 38)) && TeamVehicleIndex(t) != -1;
}

bool TeamHasVehicle(const BattleTeam& t) { return InRange(t.teamClass, 13, 21) && TeamVehicleIndex(t) != -1; }

bool IsSoldierAble(const BattleSoldier& s) {
    return s.data.soldierType != -1 && s.health < kHealthIncapacitated && s.kind != kKindSurrendered &&
           s.kind != kKindGone && s.kind != kKindPrisoner;
}

bool IsSoldierInTeamWalk(const BattleSoldier& s) {
    return s.health < kHealthIncapacitated && s.kind != kKindGone && s.kind != kKindPrisoner;
}

// Replaces only the suppression bits. The level is masked, not clamped: 15 is the highest that
// fits, and 16 would be stored as 0.
void SetTeamSuppressionLevel(BattleTeam* t, int level) {
    t->flags = (t->flags & ~kTeamSuppressionMask) | (static_cast<uint32_t>(level & 0xF) << kTeamSuppressionShift);
}

void InitBattleTeam(int slot, int side) {
    BattleTeam& t = TeamAt(side, slot);
    t = BattleTeam{};
    // Fields whose cleared value is zero although the record's defaults differ.
    t.tile = 0;
    t.element = 0;
    t.destTile = 0;
    t.destElement = 0;
    t.preferredFacing = 0;
    t.commandingRank = 0;
    t.id = static_cast<int16_t>(slot);
    t.side = static_cast<int8_t>(side);
    InitRosterTeamData(&t.data);
    t.data.pointValue = 0;
    for (int16_t& r : t.ridersAway) r = -1;
    t.teamClass = -1;
    t.status = kTeamUnused;
    t.leader = t.gunner = t.loader = t.thirdRole = t.fourthRole = -1;
    t.commandTeam = nullptr;
    t.originTeam = -1;
    t.lostVehicle = -1;
    for (TeamOrder* o : {&t.currentOrder, &t.orderedCommand, &t.aiOrder, &t.orderedCommandCopy}) {
        *o = TeamOrder{};
        o->kind = 11;
        o->tile = 0;
        o->targetTeam = -1;
    }
    t.lastSeenTile = -1;
    t.lastSeenElement = 255;
    t.lastSeenTime = -1;
    t.carried = 0;
}

// Moves the cursor before testing the slot, so the caller can go on from the same cursor. Start it
// at 0, and reset it for a second walk.
BattleSoldier* NextActiveTeamMember(const BattleTeam& t, uint8_t* cursor) {
    while (*cursor < kMemberSlots) {
        const int slot = (*cursor)++;
        BattleSoldier* s = MemberAt(t, slot);
        if (s != nullptr && IsSoldierInTeamWalk(*s)) return s;
    }
    return nullptr;
}

// Vehicle teams are judged by the vehicle alone, not by the team's status: damage must be below
// the gun-destroyed step and the type must have a speed. A type number outside the table counts as
// immobile.
bool IsTeamDisabled(const BattleTeam& t) {
    if (IsVehicleTeam(t)) {
        const BattleVehicle* v = TeamVehicle(t);
        if (v == nullptr) return true;
        const bool mobile = v->data.vehicleType >= 0 && v->data.vehicleType < VehicleTypeCount() &&
                            VehicleTypeAt(v->data.vehicleType).speed != 0;
        return !(v->damage < kDamageGunDestroyed && mobile);
    }
    return t.status > kTeamDetached || t.data.teamType == -1;
}

bool IsTeamRetreating(const BattleTeam& t) {
    if (t.orderedCommand.kind == 2 || t.orderedCommand.kind == 3) return true;
    if (t.memberCount != 1) return false;
    uint8_t cursor = 0;
    const BattleSoldier* s = NextActiveTeamMember(t, &cursor);
    return s == nullptr || s->moraleState == 1;
}

bool IsTeamCombatReady(const BattleTeam& t) {
    if (t.status != kTeamInPlay || t.teamClass == 3 || t.teamClass == 4) return false;
    if (t.teamClass == 22 && !CanTeamFire(t)) return false;
    return !IsTeamRetreating(t);
}

bool IsTeamVehicleMoving(const BattleTeam* t) {
    if (t == nullptr) return false;
    const BattleVehicle* v = TeamVehicle(*t);
    return v != nullptr && v->speed != 0;
}

int GetTeamIconIndex(const BattleTeam* t, bool plain) {
    if (t == nullptr) return -1;
    int icon = 0;
    if (!plain) {
        const int c = t->teamClass;
        if (c == 0 || c == 40) icon = 1;
        else if (c == 1 || InRange(c, 22, 25) || c == 37 || c == 38) icon = 5;
        else if (c == 2) icon = 4;
        else if (c == 6) icon = 7;
        else if (c == 12 || c == 39) icon = 3;
        else if (InRange(c, 13, 18)) icon = 2;
        else if (InRange(c, 19, 21)) icon = 8;
        else if (InRange(c, 26, 36)) icon = 6;
        else icon = 9;
    }
    return t->side == 1 ? icon + 10 : icon;
}

// The first matching test wins, so order matters: order kind 2 hides suppression, and suppression
// of 2 or more hides a missing command. Kinds 4 and 11 are looked at only after those three.
int GetTeamReadinessCode(const BattleTeam& t) {
    if (t.currentOrder.kind == 2) return 4;
    if (TeamSuppressionLevel(t) > 1) return 1;
    if (t.commandInForce == 0) return 2;
    if (t.currentOrder.kind == 4 || t.currentOrder.kind == 11) return 0;
    return 3;
}

int GetTeamManningValue(const BattleTeam& t) {
    if (t.data.teamType < 0 || t.data.teamType >= TeamTypeCount(t.side)) return 0;
    const int members = TeamTypeAt(t.side, t.data.teamType).memberCount;
    if (members <= 0) return 0;
    // Strength as a fraction of the type's full count on a scale of 512: 6 of 8 members give 384
    // before quantizing.
    return QuantizeTraitValue(static_cast<int16_t>(t.memberCount * 512 / members));
}

// --- position, facing, destination --------------------------------------------------

namespace {
struct ElementPoint {
    int x, y;
};
// Turns a tile and element into map-wide element coordinates, four per tile each way. On a map 100
// wide, tile 205 with element 6 becomes x = 5 * 4 + 2 = 22, y = 2 * 4 + 1 = 9.
ElementPoint PointOf(int tile, int element) {
    const int w = CurrentBattleMap().width;
    return {(tile % w) * 4 + element % 4, (tile / w) * 4 + element / 4};
}
bool PlacedOnMap(const BattleSoldier& s) { return IsTileOnMap(s.tile) && s.element < 16; }
}  // namespace

// Takes the position from the vehicle, from the first rider found for a carried team, or from the
// members: their weighted mean is snapped to the nearest placed member, so the team stands where a
// soldier stands. When no source is found the old position stays.
void UpdateTeamPosition(BattleTeam& t, bool notify) {
    const int oldTile = t.tile, oldElement = t.element;
    if (IsVehicleTeam(t)) {
        const BattleVehicle* v = TeamVehicle(t);
        if (v != nullptr) {
            t.tile = v->tile;
            t.element = v->element;
        }
    } else if (t.carried) {
        for (int k = 0; k < kRosterFilledSlots; ++k) {
            const BattleSoldier* s = FindSoldier(t.side, t.ridersAway[k]);
            if (s == nullptr) continue;
            t.tile = s->tile;
            t.element = s->element;
            break;
        }
    } else {
        long sumX = 0, sumY = 0, count = 0;
        uint8_t cursor = 0;
        const BattleSoldier* first = nullptr;
        bool special = false;
        while (const BattleSoldier* s = NextActiveTeamMember(t, &cursor)) {
            if (!PlacedOnMap(*s)) continue;
            // Remembered before the morale test, so a team whose members all have low morale still
            // has a place to fall back on.
            if (first == nullptr) first = s;
            if (s->moraleState < 4) continue;
            const ElementPoint p = PointOf(s->tile, s->element);
            // The leader and gunner pull the mean twice as hard: a leader at x = 10 and another
            // member at x = 16 give (20 + 16) / 3 = 12.
            const int weight = (s->id == t.leader || s->id == t.gunner) ? 2 : 1;
            sumX += p.x * weight;
            sumY += p.y * weight;
            count += weight;
            if (s->kind == kKindSpecial) special = true;
        }
        if (first != nullptr) {
            const BattleSoldier* chosen = first;
            if (count == 0) {
                const ElementPoint p = PointOf(first->tile, first->element);
                sumX = p.x;
                sumY = p.y;
                count = 1;
            }
            // A member of the special kind with morale state 4 or more switches the snapping off,
            // and the team takes the first placed member's spot, which need not be his.
            if (!special) {
                const long meanX = sumX / count, meanY = sumY / count;
                long best = -1;
                cursor = 0;
                while (const BattleSoldier* s = NextActiveTeamMember(t, &cursor)) {
                    if (!PlacedOnMap(*s)) continue;
                    const ElementPoint p = PointOf(s->tile, s->element);
                    const long d = std::labs(p.x - meanX) + std::labs(p.y - meanY);
                    // Strictly smaller, so the lower slot wins a tie. Low-morale members, left out
                    // of the mean, can still be chosen here.
                    if (best < 0 || d < best) {
                        best = d;
                        chosen = s;
                    }
                }
            }
            const ElementPoint p = PointOf(chosen->tile, chosen->element);
            t.tile = static_cast<int16_t>((p.y / 4) * CurrentBattleMap().width + p.x / 4);
            t.element = static_cast<uint8_t>((p.y % 4) * 4 + p.x % 4);
        }
    }
    if (notify && IsTeamActive(t) && t.commandTeam != nullptr) {
        OrderServices().UpdateCommandTeamPosition(t);
        // Compared with the values saved on entry, so a team that stayed put queues no network
        // change.
        if (t.tile != oldTile || t.element != oldElement) Events().NetQueueTeamChange(t);
    }
}

int DirectionBetween(int tile, int element, int otherTile, int otherElement) {
    int state = -1;  // asks for a whole octant
    return GetDirectionBetween(tile, ElementOrCentre(element), otherTile, ElementOrCentre(otherElement), &state);
}

int SideEntryDirection(int side) {
    if (side != 0 && side != 1) return 0;
    return gCampaignRules.entryDirection[side] & 7;
}

int GetTeamDefaultFacing(const BattleTeam& t, int* out) {
    // Falls back to the team's own tile when the destination is off the map. Cells are three tiles
    // wide, so tile x = 10 lies in column 3.
    int tile = t.destTile;
    if (!IsTileOnMap(tile)) tile = t.tile;
    int column = 0, row = 0;
    if (IsTileOnMap(tile)) {
        column = TileX(tile) / 3;
        row = TileY(tile) / 3;
    }
    // The loops after this fold the answer into 0..7, so -1 becomes 7 and 8 becomes 0, which keeps
    // the returned bit within the lowest eight.
    int d = AIServices().NearestEnemyCellDirection(column, row, OpposingSide(t.side));
    while (d < 0) d += 8;
    while (d > 7) d -= 8;
    *out = d;
    return 1 << d;
}

// Picks the first facing that applies: toward the ordered tile for kind 14, then a threatened or
// spotted octant, then the preferred facing, then the default. The masks hold one bit per octant.
void UpdateTeamFacing(BattleTeam& t) {
    int mask = t.threatenedDirections | t.spottedDirections;
    if (const ControlCell* cell = ControlCellOfTile(t.tile)) mask |= cell->threatDirections[t.side & 1];
    int facing = -1;
    const TeamOrder& oc = t.orderedCommand;
    // A move to its own spot faces the spot's tile until the team stands on it.
    if (oc.kind == 14 && oc.tile != t.tile && IsTileOnMap(t.tile) && IsTileOnMap(oc.tile)) {
        const int d = DirectionBetween(t.tile, t.element, oc.tile, oc.element);
        if (d >= 0 && d <= 7) facing = d;
    }
    if (facing < 0 && mask != 0) {
        if (t.preferredFacing <= 7 && (mask >> t.preferredFacing) & 1) {
            facing = t.preferredFacing;
        } else {
            // Starts from the enemy's entry direction and turns until it meets a marked octant.
            // The limit of eight turns ends the loop even if the mask has no bit in 0..7.
            int d = SideEntryDirection(OpposingSide(t.side));
            for (int i = 0; i < 8 && !((mask >> d) & 1); ++i) d = RotateDirection(d, nullptr, true);
            facing = d;
        }
    }
    if (facing < 0) {
        if (t.preferredFacing != 255) facing = t.preferredFacing & 7;
        else GetTeamDefaultFacing(t, &facing);
    }
    t.facing = static_cast<uint8_t>(facing);
    t.facingState = 2;
}

// Finds the moving member with the shortest way left to his step target. Only if the team already
// stands on its destination, and that member does not, does the destination move to the member's
// present spot.
void RetargetTeamDestination(BattleTeam& t) {
    const BattleSoldier* chosen = nullptr;
    int best = 0;
    uint8_t cursor = 0;
    while (const BattleSoldier* s = NextActiveTeamMember(t, &cursor)) {
        if (!IsSoldierAble(*s) || (s->moveState != 4 && s->moveState != 5)) continue;
        if (!IsTileOnMap(s->tile) || !IsTileOnMap(s->stepTargetTile)) continue;
        const int d = GetElementDistance(s->tile, ElementOrCentre(s->element), s->stepTargetTile,
                                         ElementOrCentre(s->stepTargetElement), false);
        if (chosen == nullptr || d < best) {
            chosen = s;
            best = d;
        }
    }
    if (chosen == nullptr) return;
    if (t.tile == t.destTile && t.element == t.destElement &&
        (chosen->tile != t.destTile || chosen->element != t.destElement)) {
        t.destTile = chosen->tile;
        t.destElement = chosen->element;
    }
}

bool GetDeployRectangle(int side, int* firstColumn, int* lastColumn, int* firstRow, int* lastRow) {
    const GameState* gs = GameStateHolder::Current();
    if (gs == nullptr || (side != 0 && side != 1)) return false;
    // Columns of side 0, columns of side 1, rows of side 0, rows of side 1.
    *firstColumn = gs->battle.entryRanges[side][0];
    *lastColumn = gs->battle.entryRanges[side][1];
    *firstRow = gs->battle.entryRanges[2 + side][0];
    *lastRow = gs->battle.entryRanges[2 + side][1];
    return true;
}

// Needs at least one soldier, and each one must be incapacitated, in morale state 1, surrendered
// or gone; one member in none of these states blocks the exit.
bool CanTeamExitAt(const BattleTeam& t, int tile) {
    if (t.data.teamType == -1 || !IsTileOnMap(tile)) return false;
    int firstOccupied = -1;
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* s = MemberAt(t, k);
        if (s == nullptr) continue;
        if (firstOccupied < 0) firstOccupied = k;
        const bool out = s->health >= kHealthIncapacitated || s->moraleState == 1 || s->kind == kKindSurrendered ||
                         s->kind == kKindGone;
        if (!out) return false;
    }
    if (firstOccupied < 0) return false;
    int side = t.side;
    // The first occupied slot decides for the whole team: if that soldier surrendered, the enemy's
    // rectangle and entry direction apply.
    if (MemberAt(t, firstOccupied)->kind == kKindSurrendered) side = OpposingSide(side);
    int c0, c1, r0, r1;
    if (!GetDeployRectangle(side, &c0, &c1, &r0, &r1)) return false;
    const int x = TileX(tile), y = TileY(tile);
    if (x < c0 || x > c1 || y < r0 || y > r1) return false;
    // With an odd entry direction, lying in the rectangle is not enough: the tile must also be on
    // the map's outer edge.
    if (SideEntryDirection(side) & 1) {
        const BattleMap& m = CurrentBattleMap();
        return x == 0 || x == m.width - 1 || y == 0 || y == m.height - 1;
    }
    return true;
}

bool RefreshTeamViews(int side, int teamA, int teamB) {
    if (side != 0 && side != 1) return false;
    const int inUse = TeamsInUse(side);
    if (teamA >= 0 && teamA < inUse) {
        const BattleTeam& a = TeamAt(side, teamA);
        ViewHooks().RefreshVehicleSprite(a);
        ViewHooks().RefreshTeamSoldierSprites(a);
    }
    if (teamB >= 0 && teamB < inUse) ViewHooks().RefreshVehicleSprite(TeamAt(side, teamB));
    return true;
}

namespace {
thread_local bool tProbePlacement = false;
}  // namespace

bool InCacheRebuild() { return tProbePlacement || CurrentBattleMap().losRebuildMode != 0; }

// Saves the earlier value so that nested scopes work: leaving an inner one restores true, and only
// the outermost switches the flag back off.
CacheRebuildScope::CacheRebuildScope() : outer_(tProbePlacement) { tProbePlacement = true; }
CacheRebuildScope::~CacheRebuildScope() { tProbePlacement = outer_; }
