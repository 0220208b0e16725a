/*
 * Answers who controls a bridge and who may cross it or a conditional link, and moves a bridge
 * between its standing, charged, repair and down states. Most bridge rules start from the owners
 * of the bridge's listed zones, read from the campaign state and condensed into one controlling
 * side. The crossing tests combine that side with the standing flag, the precomputed zone sides
 * and supply. The three update functions are the ones that write to the bridge, while the link
 * functions only read node ownership, supply and battle group kind.
 */
#include "strategic/StrategicLinks.h"

#include <algorithm>

#include "battle/map/MapDamage.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "strategic/StrategicMap.h"

namespace {
uint8_t ZoneOwner(const GameState* gs, int map, int zone) {
    // Every failed lookup gives 255, which matches neither side 0 or 1 nor the contested value 2.
    // The range checks must come before the indexing below.
    if (!gs || map < 0 || map >= kMapSlots || zone < 0 || zone >= kZoneOwnerBytes) return 255;
    const auto& block = gs->campaign.zoneOwner[map];
    return block ? (*block)[static_cast<size_t>(zone)] : 255;
}

// Counts up to the first negative entry, at most three, so zones {4, -1, 7} count as one and the 7
// is not looked at.
int ZoneCount(const StrategicBridge& b) {
    int n = 0;
    while (n < 3 && b.zones[n] >= 0) ++n;
    return n;
}
}  // namespace

bool BridgeIsStanding(const StrategicBridge& b) { return (static_cast<uint16_t>(b.flags) & kBridgeStanding) != 0; }

int BridgeControllingSide(const StrategicBridge& b, const GameState* gs) {
    if (!gs) return 255;
    int result = 255;
    for (int i = 0; i < ZoneCount(b); ++i) {
        const int o = ZoneOwner(gs, b.map, b.zones[i]);
        // One contested zone, or two neighbouring entries owned by opposite sides, settles it:
        // owners 0 then 1 give 2, owners 0 and 0 give 0.
        if (o == 2 || (o == 0 && result == 1) || (o == 1 && result == 0)) return 2;
        result = o;
    }
    return result;
}

// Weaker than control: with zone owners 0 and 1 the bridge is contested, yet this is true for both
// sides.
bool BridgeSideHoldsZone(const StrategicBridge& b, const GameState* gs, int side) {
    for (int i = 0; i < ZoneCount(b); ++i)
        if (ZoneOwner(gs, b.map, b.zones[i]) == side) return true;
    return false;
}

bool BridgeIsBridgeZone(const StrategicBridge& b, int zone) {
    if (zone < 0) return false;  // an empty entry is no zone
    for (int16_t z : b.zones)
        if (z == zone) return true;
    return false;
}

bool BridgePathClear(const StrategicBridge& b, const GameState* gs, int side, int a, int c, int width,
                     bool ignoreHolder) {
    if (!ignoreHolder && BridgeIsStanding(b) && BridgeControllingSide(b, gs) == side) return true;
    if (width <= 0) return true;
    // Tiles become column and row by integer arithmetic before the conversion: tile 25 at width 10
    // is column 5, row 2. The width test above keeps the division from hitting zero.
    const double ax = a % width, ay = a / width, cx = c % width, cy = c / width;
    for (int i = 0; i + 1 < kBridgeTiles && i < 15; ++i) {
        const int p = b.dividingLine[i], q = b.dividingLine[i + 1];
        if (p < 0 || q < 0) break;
        const double px = p % width, py = p / width, qx = q % width, qy = q / width;
        // Solves for t, the crossing's position along a to c. At width 10, a = 20, c = 24 and a
        // segment from 2 to 42 give det 16 and t 0.5, so the lines meet at column 2, row 2 and the
        // path is blocked. A path from a tile to itself has det 0 and is never blocked.
        const double det = (cx - ax) * (qy - py) - (cy - ay) * (qx - px);
        if (det == 0.0) continue;  // parallel: passed over
        const double t = ((px - ax) * (qy - py) - (py - ay) * (qx - px)) / det;
        const double x = ax + t * (cx - ax), y = ay + t * (cy - ay);
        // The ends may come in either order and are included, so merely touching the end of a
        // segment counts as crossing it.
        auto within = [](double v, double e1, double e2) {
            return v >= (e1 < e2 ? e1 : e2) && v <= (e1 < e2 ? e2 : e1);
        };
        if (within(x, ax, cx) && within(y, ay, cy) && within(x, px, qx) && within(y, py, qy)) return false;
    }
    return true;
}

bool BridgeSameSide(const StrategicBridge& b, const GameState* gs, int side, int zoneA, int zoneB, bool ignoreHolder) {
    // The range test comes first, so a zone outside 0..15 is refused even for the side that
    // controls a standing bridge.
    if (zoneA < 0 || zoneA > 15 || zoneB < 0 || zoneB > 15) return false;
    if (!ignoreHolder && BridgeIsStanding(b) && BridgeControllingSide(b, gs) == side) return true;
    return b.zoneSides[zoneA] == b.zoneSides[zoneB];
}

bool BridgeCanCross(const StrategicBridge& b, const GameState* gs, int side, int bgKind, int zoneA, int zoneB,
                    int supplyOfSide) {
    if (zoneA >= 0 && zoneA <= 15 && zoneB >= 0 && zoneB <= 15) {
        if (BridgeIsStanding(b) && BridgeControllingSide(b, gs) == side) return true;
        if (b.zoneSides[zoneA] == b.zoneSides[zoneB]) return true;
    }
    // Reached when the bridge gives no passage, or a zone is out of range. Crossing then depends
    // on kind and supply: with bridge kind 0 and supply 1, a bgKind of 4 passes and a bgKind of 2
    // does not.
    if (b.kind == 2) return false;
    if (bgKind >= 1 && bgKind <= 3) return false;
    return supplyOfSide >= 1;
}

int LinkOtherMap(const ConditionalMapLink& link, int map) {
    if (map == link.mapA) return link.mapB;
    if (map == link.mapB) return link.mapA;
    return 255;
}

// Looks at ownership only and ignores link.state, which LinkVerdict tests before anything else.
int16_t LinkStateForSide(const StrategicMap& map, const ConditionalMapLink& link, int side) {
    const StrategicNode* a = map.FindNodeOfMap(link.mapA);
    const StrategicNode* b = map.FindNodeOfMap(link.mapB);
    if (!a || !b) return 0;
    if (link.type == 1) return a->owner == side && b->owner == side ? 1 : 2;
    if (link.type == 2) return 2;
    return 0;
}

int16_t LinkVerdict(const StrategicMap& map, const ConditionalMapLink& link, int bg) {
    if (link.state != 0) return kLinkAlreadyCrossed;
    const StrategicNode* node = map.FindNodeOfBG(bg);
    if (!node) return 0;
    const StrategicNode* other = map.FindNodeOfMap(LinkOtherMap(link, node->mapIndex));
    if (!other) return 0;
    const int s = node->SideOfBG(bg);
    // A type 1 link is free when the side owns both ends. Otherwise it needs the side's permission
    // and then falls through to the same owner, supply and kind tests as the remaining types.
    if (link.type == 1) {
        if (node->owner == s && other->owner == s) return 1;
        if (!map.LinkPermission(s)) return kLinkNotOwner;
    }
    if (link.type == 0) return 0;
    if (node->owner != s) return kLinkNotOwner;
    const GameState* gs = map.State();
    if (!gs || node->supply[s] < 2) return kLinkSupplyTooLow;
    const int32_t kind = gs->campaign.battleGroups.KindOf(bg);
    if (kind == 0 || kind == 4 || kind == 5) return 2;
    return kLinkWrongKind;
}

// --- bridge state updates -----------------------------------------------------------------------

namespace {
uint16_t Flags(const StrategicBridge& b) { return static_cast<uint16_t>(b.flags); }
void SetFlags(StrategicBridge& b, uint16_t f) { b.flags = static_cast<int16_t>(f); }
// The result is 0 or 1 whatever the holder's value, so it can index the two supply states.
int NonHolder(const StrategicBridge& b) { return b.holder == 0 ? 1 : 0; }
}  // namespace

void BridgeRefresh(StrategicBridge& b, const GameState* gs, const uint8_t* supply) {
    b.attempts = 0;
    const int c = BridgeControllingSide(b, gs);
    const int o = NonHolder(b);
    const uint16_t f = Flags(b);
    if (f & kBridgeChargeLaid) {
        // The charge survives here while the holder keeps even one zone; BridgeTurnUpdate is
        // stricter and drops it as soon as the holder no longer controls the bridge.
        if (!BridgeSideHoldsZone(b, gs, b.holder)) SetFlags(b, f & ~kBridgeChargeLaid);
    } else if (f & kBridgeStanding) {
    } else if (f & kBridgeUnderRepair) {
        // Repair goes on only while the other side controls the bridge at supply 2; null supply
        // skips the supply test. Progress made so far is kept.
        if (!(c == o && (!supply || supply[o] == 2))) SetFlags(b, f & ~kBridgeUnderRepair);
    }
}

void BridgeAdvanceRepair(StrategicBridge& b, GameState* gs, bool nightMark) {
    if (!(Flags(b) & kBridgeUnderRepair)) return;
    const int perDay = gCampaignRules.turnsPerDay > 0 ? gCampaignRules.turnsPerDay : 1;
    // With four turns per day the night mark adds (4 + 1) / 2 = 2 steps instead of 1. Completion
    // needs progress beyond repairTime: a time of 3 is finished at 4.
    b.progress = static_cast<int16_t>(b.progress + (nightMark ? (perDay + 1) / 2 : 1));
    if (b.progress <= b.repairTime) return;
    // Replaces the whole flag word, which also ends the under-repair state.
    SetFlags(b, kBridgeStanding | kBridgeRepaired);
    b.progress = 0;
    for (int16_t tile : b.tiles) {
        if (tile < 0 || !gs) break;
        for (int e = 0; e < 16; ++e) RemoveMapChange(b.map, tile, e, gs);
    }
}

void BridgeTurnUpdate(StrategicBridge& b, const GameState* gs, const uint8_t* supply, bool holderInFirstSlot,
                      int32_t clock) {
    b.attempts = 0;
    b.timer = std::max<int32_t>(0, b.timer - clock);
    const int c = BridgeControllingSide(b, gs);
    const int o = NonHolder(b);
    // The branches test this snapshot, so a call makes at most one transition: a charge dropped
    // now cannot be laid again before the next call.
    const uint16_t f = Flags(b);
    if (f & kBridgeChargeLaid) {
        if (c != b.holder) SetFlags(b, f & ~kBridgeChargeLaid);
    } else if (f & kBridgeUnderRepair) {
        if (c != o) {
            // Losing control costs one step of progress, never going below 0, and stops the
            // repair. A later restart below continues from what is left.
            b.progress = static_cast<int16_t>(std::max(0, b.progress - 1));
            SetFlags(b, f & ~kBridgeUnderRepair);
        }
    } else if (f & kBridgeStanding) {
        if (c == b.holder && holderInFirstSlot) SetFlags(b, f | kBridgeChargeLaid);
    } else if (c == o && supply && supply[o] == 2) {
        SetFlags(b, f | kBridgeUnderRepair);
    }
}
