// The bridge's zone sides, centre tile, demolition and map effects, and the
// map's bridge and link operations that the battle and the screens call.
#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapFile.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/Explosions.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/ViewHooks.h"
#include "state/CampaignFiles.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"
#include "rules/GameRandom.h"

namespace {
// The list ends at its first negative entry: zones of 4, 7, -1 count as 2, and a leading -1 gives
// 0.
int ListedZones(const StrategicBridge& b) {
    int n = 0;
    while (n < 3 && b.zones[n] >= 0) ++n;
    return n;
}

// The field is a signed 16-bit value. Taken as uint16_t it widens without sign bits, so the mask
// tests see just its own 16 bits.
uint16_t BridgeFlags(const StrategicBridge& b) { return static_cast<uint16_t>(b.flags); }

// The battle clock (tenths of a second) of the running or last battle.
int32_t CurrentClock() { return CurrentBattleUnits().battle.clock; }

// Damages every element of a bridge tile whose damage class is not 2; `log`
// records the change in the map's change log.
void DamageBridgeTile(int tile, int32_t clock, int log) {
    for (int e = 0; e < kElementsPerTile; ++e) {
        const int id = MapTileAt(tile).elementId[e];
        // An empty element has a negative id, and an id past the loaded element table must not
        // reach MapElementTypeAt.
        if (id < 0 || static_cast<size_t>(id) >= CurrentBattleMap().elements.size()) continue;
        if (MapElementTypeAt(id).damageClass == 2) continue;
        DamageMapElement(tile, e, -1, 1, clock + 5, 1, 0, 0, 0, 0, log, 1);
    }
}
}  // namespace

// The order of the tests is the priority: a repair hides a charge, a charge hides the standing
// state, and 2 is left for a bridge with none of the three flags. Kind 2 uses a second set of
// four, so a standing bridge of kind 2 with a charge gives 1 + 4 = 5.
int BridgeImageState(const StrategicBridge& b) {
    const uint16_t f = BridgeFlags(b);
    int state = 2;
    if (f & kBridgeUnderRepair) state = 3;
    else if (f & kBridgeChargeLaid) state = 1;
    else if (f & kBridgeStanding) state = 0;
    return b.kind == 2 ? state + 4 : state;
}

// The strength option of the side that does not hold the bridge picks the ratio, from 2/3 at 0 to
// 3/2 at 4. A timer of 250 becomes 500 / 3 = 166 at 0 and 375 at 4. The product is taken in 64
// bits before the division. A second call would scale the scaled value again, so call it once for
// each newly set timer.
void BridgeScaleTimer(StrategicBridge& b, const GameState* gs) {
    if (b.timer <= 0 || b.holder > 1 || !gs) return;
    const int other = b.holder == 0 ? 1 : 0;
    static constexpr int kNum[5] = {2, 4, 1, 6, 3};
    static constexpr int kDen[5] = {3, 5, 1, 5, 2};
    const int d = std::clamp<int>(gs->campaign.params.options.strength[other], 0, 4);
    b.timer = static_cast<int32_t>(static_cast<int64_t>(b.timer) * kNum[d] / kDen[d]);
}

// A zone covers 3 x 3 tiles, hence the + 1 to reach its middle. On a map 30 wide, column 2 and row
// 1 give (3 + 1) * 30 + 7 = 127. A zone not wholly on the map gives -1.
int ZoneCentreTile(const MapZone& zone, int width, int height) {
    if (width < 3 || height < 3 || zone.column >= width / 3 || zone.row >= height / 3) return -1;
    return (3 * zone.row + 1) * width + (3 * zone.column + 1);
}

// Sides are relative to zone 0, which gets side 0. The walk goes from each zone's centre to the
// next and changes side when the dividing line blocks the path, so blocked, clear, blocked gives
// 0, 1, 1, 0.
bool BridgeComputeZoneSides(StrategicBridge& b, const MapZone zones[16], int width, int height, const GameState* gs) {
    if (width < 1 || width > kMaxMapSide || height < 1 || height > kMaxMapSide) return false;
    // The line as far as its points lie on the map.
    StrategicBridge line = b;
    // The first point off the map ends the line. Only the copy is cut, so the bridge keeps its
    // full line.
    for (int i = 0; i < kBridgeTiles; ++i) {
        if (line.dividingLine[i] < 0 || line.dividingLine[i] >= width * height) {
            for (int k = i; k < kBridgeTiles; ++k) line.dividingLine[k] = -1;
            break;
        }
    }
    std::fill(std::begin(b.zoneSides), std::end(b.zoneSides), uint8_t{0});
    int previous = ZoneCentreTile(zones[0], width, height);
    for (int i = 1; i < kMapZones && zones[i].value > 0; ++i) {
        const int centre = ZoneCentreTile(zones[i], width, height);
        // With a centre missing, no path can be tested, so the zone takes the side of the one
        // before it. The last valid centre stays the start of the next test.
        if (centre < 0 || previous < 0) {
            b.zoneSides[i] = b.zoneSides[i - 1];
            if (centre >= 0) previous = centre;
            continue;
        }
        const bool clear = BridgePathClear(line, gs, -1, previous, centre, width, true);
        b.zoneSides[i] = clear ? b.zoneSides[i - 1] : static_cast<uint8_t>(1 - b.zoneSides[i - 1]);
        previous = centre;
    }
    // ComputeBridgeSides tests this mark and does not work the sides out again. The result of the
    // centre calculation is ignored because the sides hold without it; BridgeDemolish tries again
    // while the centre is negative.
    b.sidesComputed = 1;
    BridgeComputeCentreTile(b, gs);
    return true;
}

// The index must match and tiles must be present, because the functions that rely on this read and
// damage the one current battle map.
bool BridgeMapIsLoaded(const StrategicBridge& b, const GameState* gs) {
    return gs && b.map < kMapSlots && gs->battle.mapIndex == b.map && CurrentBattleMap().tileCount > 0;
}

bool BridgeComputeCentreTile(StrategicBridge& b, const GameState* gs) {
    // A first tile on the map makes the count at least 1 for the division below.
    if (!BridgeMapIsLoaded(b, gs) || !IsTileOnMap(b.tiles[0])) return false;
    const int width = CurrentBattleMap().width;
    int rows = 0, columns = 0, count = 0, last = -1;
    for (int i = 0; i < kBridgeTiles && b.tiles[i] >= 0; ++i) {
        const int t = b.tiles[i];
        if (!IsTileOnMap(t)) break;
        // A tile too far from the one before ends the run, so later tiles do not pull the centre
        // away.
        if (count > 0 && GetElementDistance(last, 5, t, 5, false) > 100) break;
        rows += t / width;
        columns += t % width;
        ++count;
        last = t;
    }
    // Rows and columns are averaged apart, since a mean of tile numbers can land far off. At width
    // 30, tiles 100 and 131 give row 3 and column 10, so tile 100; the plain mean, 115, would lie
    // in column 25.
    b.centre = static_cast<int16_t>((rows / count) * width + columns / count);
    return true;
}

// Returns true when the bridge is down. A joiner takes the fall as given: it clears the flags with
// no draw, no charge test and no map damage. The pictures are released even if the attempt then
// fails, and the next drawing loads them again.
bool BridgeDemolish(StrategicBridge& b, int heldByHolder, bool joiner, BridgeTextures* textures, const GameState* gs) {
    BridgeReleaseGraphics(textures);
    if (joiner) {
        b.flags = 0;
        return true;
    }
    if (!(BridgeFlags(b) & kBridgeChargeLaid)) return false;
    // The count rises before the test, so starting from 0 two calls may try and the third removes
    // the charge without a draw.
    if (++b.attempts > 2) {
        b.flags = static_cast<int16_t>(BridgeFlags(b) & ~kBridgeChargeLaid);
        return false;
    }
    const int n = ListedZones(b);
    if (n > 0) {
        // With none of the listed zones held the charge is lost at once, and no random number is
        // used.
        if (heldByHolder <= 0) {
            b.flags = static_cast<int16_t>(BridgeFlags(b) & ~kBridgeChargeLaid);
            return false;
        }
        // Holding 2 of 3 zones gives 66, 1 of 3 gives 33, and 3 of 3 gives 100, which the roll
        // cannot miss. A bridge with no listed zones skips the roll and falls.
        const int chance = heldByHolder * 100 / n;
        if (GameRandom() % 100 >= chance) {       // draw: the attempt
            b.timer = GameRandom() % 100 + 250;  // draw: the new delay, only after a failure
            return false;
        }
    }
    b.flags = 0;
    b.progress = 0;
    const int32_t clock = CurrentClock();
    // If this map is not the loaded one, or no battle time has passed, only the flags change.
    // BridgeApplyToMap puts the damage on the map when it is called later.
    if (BridgeMapIsLoaded(b, gs) && clock > 0) {
        if (b.centre < 0) BridgeComputeCentreTile(b, gs);
        if (b.centre >= 0) {
            int results = 0;
            FireRoundAtTile(2, 0, 4, 9, b.centre, 5, 2, nullptr, &results, clock, 0);
        }
        for (int16_t tile : b.tiles) {
            if (tile < 0) break;
            if (!IsTileOnMap(tile)) continue;
            KillUnitsOnTile(tile);
            DamageBridgeTile(tile, clock, 1);
        }
    }
    return true;
}

// Repeats only the tile damage of a fall on the loaded map; it sets off no explosion and kills no
// units.
void BridgeApplyToMap(StrategicBridge& b, const GameState* gs) {
    if (BridgeIsStanding(b) || !BridgeMapIsLoaded(b, gs)) return;
    const int32_t clock = CurrentClock();
    // Not logged: the log already holds a demolition's damage, and logging it
    // again at every battle load would grow the map's log (2000 entries, the
    // oldest dropped) until the bridge pushed other damage out of it.
    for (int16_t tile : b.tiles) {
        if (tile < 0) break;
        if (IsTileOnMap(tile)) DamageBridgeTile(tile, clock, 0);
    }
}

// --- the map's operations ------------------------------------------------------------------------

namespace {
bool InLesson(const StrategicMap& m) {
    const GameState* gs = m.State();
    return gs && gs->campaign.params.gameKind == 4;
}
}  // namespace

bool StrategicMap::ValidMapIndex(int map) const { return map >= 0 && map < MapCount(); }

StrategicBridge* StrategicMap::BridgeOfMap(int map) const {
    if (!ValidMapIndex(map)) return nullptr;
    StrategicNode* n = FindNodeOfMap(map);
    return n && n->bridge ? n->bridge.get() : nullptr;
}

// A reader that has been set replaces the file access. Otherwise only the map's header is read,
// and the outputs stay untouched on failure.
bool StrategicMap::ReadMapSize(int map, int* width, int* height) const {
    if (mapSizeReader_) return mapSizeReader_(map, width, height);
    const char* name = CampaignMapName(map);
    std::string path;
    MapHeader header;
    if (!name || !GetMapFilePath(name, &path) || ReadMapHeader(path, &header) != 1) return false;
    *width = header.width;
    *height = header.height;
    return true;
}

bool StrategicMap::ComputeBridgeSides(const StrategicNode& node) {
    if (!node.bridge) return false;
    if (node.bridge->sidesComputed) return true;
    int width = 0, height = 0;
    if (!ReadMapSize(node.mapIndex, &width, &height)) return false;
    return BridgeComputeZoneSides(*node.bridge, node.zones, width, height, State());
}

// True only for a bridge that is not standing; a standing one gives false, as does a map with no
// bridge.
bool StrategicMap::MapHasBridge(int map) const {
    if (InLesson(*this)) return false;
    const StrategicBridge* b = BridgeOfMap(map);
    return b && !BridgeIsStanding(*b);
}

bool StrategicMap::IsBridgeZone(int map, int zone) const {
    if (InLesson(*this)) return false;
    const StrategicBridge* b = BridgeOfMap(map);
    return b && BridgeIsBridgeZone(*b, zone);
}

// The caller must have checked that the node has a bridge. The count covers just the listed zones
// whose holder is the bridge's holder, and it sets the chance in BridgeDemolish.
bool StrategicMap::DemolishBridgeOf(StrategicNode& node) {
    StrategicBridge& b = *node.bridge;
    int held = 0;
    for (int i = 0; i < 3 && b.zones[i] >= 0; ++i)
        if (node.ZoneHolder(b.zones[i]) == b.holder) ++held;
    return BridgeDemolish(b, held, context_->IsJoiner(), node.bridgeTextures.get(), State());
}

bool StrategicMap::DemolishBridge(int map) {
    StrategicNode* n = ValidMapIndex(map) ? FindNodeOfMap(map) : nullptr;
    return n && n->bridge && DemolishBridgeOf(*n);
}

bool StrategicMap::DemolishBattleBridge() {
    StrategicNode* n = currentBattleNode_;
    if (!n) {
        const GameState* gs = State();
        n = gs ? FindNodeOfMap(gs->battle.mapIndex) : nullptr;
    }
    // The charge is tested here as well because BridgeDemolish releases the pictures, and for a
    // joiner clears the flags, before it looks at the charge.
    if (!n || !n->bridge || !(BridgeFlags(*n->bridge) & kBridgeChargeLaid)) return false;
    return DemolishBridgeOf(*n);
}

// 0 means a lesson or a bad map index; -1 means that no charge is running, which includes a map
// without a bridge.
int StrategicMap::GetBridgeTimer(int map) const {
    if (InLesson(*this) || !ValidMapIndex(map)) return 0;
    if (nodes_.empty()) return -1;
    const StrategicBridge* b = BridgeOfMap(map);
    return b && (BridgeFlags(*b) & kBridgeChargeLaid) ? b->timer : -1;
}

// In a lesson or for a bad index no output is written. Without a bridge the holder is 255 and the
// timer 0, but zones is left as it was, so callers must look at the result first.
bool StrategicMap::GetMapBridge(int map, int* holder, int* timer, int zones[3]) {
    if (InLesson(*this) || !ValidMapIndex(map)) return false;
    StrategicBridge* b = BridgeOfMap(map);
    if (!b) {
        *holder = 255;
        *timer = 0;
        return false;
    }
    BridgeRefresh(*b, State(), nullptr);
    *holder = b->holder;
    *timer = (BridgeFlags(*b) & kBridgeChargeLaid) ? b->timer : -1;
    for (int i = 0; i < 3; ++i) zones[i] = b->zones[i];
    return true;
}

void StrategicMap::ApplyBridgeToMap(int map) {
    if (StrategicBridge* b = BridgeOfMap(map)) BridgeApplyToMap(*b, State());
}

namespace {
// The current battle node wins over the map index. If that node has no bridge the answer is null,
// with no second search by map.
StrategicNode* DrawingNode(StrategicNode* current, const StrategicMap& m, int map) {
    StrategicNode* n = current ? current : m.ValidMapIndex(map) ? m.FindNodeOfMap(map) : nullptr;
    return n && n->bridge ? n : nullptr;
}
}  // namespace

bool StrategicMap::DrawBridge(int map) {
    if (InLesson(*this)) return false;
    StrategicNode* n = DrawingNode(currentBattleNode_, *this, map);
    return n && BridgeDrawStatePictures(*n->bridge, n->bridgeTextures);
}

bool StrategicMap::DrawGirder(int map) {
    if (InLesson(*this)) return false;
    StrategicNode* n = DrawingNode(currentBattleNode_, *this, map);
    return n && BridgeDrawGirders(*n->bridge, n->bridgeTextures);
}

// Type 1 links give 0 to 2, type 2 links 3 or 4, and -1 means nothing to show. State 2 counts only
// with the side's permission: a type 1 link in state 2 gives 1 with it and 2 without.
int StrategicMap::LinkDisplayState(int index) const {
    if (index < 0 || index >= std::min(gCampaignRules.conditionalLinkCount, kMaxConditionalLinks)) return -1;
    const StrategicNode* a = FindNodeOfMap(links_[index].mapA);
    const ConditionalMapLink* link = a ? a->Link() : nullptr;
    if (!link) return -1;
    const int side = LocalSide();
    const int t = LinkStateForSide(*this, *link, side);
    const bool permission = linkPermission_[side] != 0;
    if (link->type == 1) return t == 1 ? 0 : (t == 2 && permission) ? 1 : 2;
    if (link->type == 2) return t == 2 && permission ? 3 : 4;
    return -1;
}

// --- the battle view's bridge pictures -----------------------------------------------------------

namespace {
int BattleMapOfGame() {
    const StrategicMap* m = GetStrategicMap();
    const GameState* gs = m ? m->State() : nullptr;
    return gs ? gs->battle.mapIndex : -1;
}
}  // namespace

// The hooks capture nothing and look the strategic map up at each call, so they hold no pointer to
// a map that may be gone.
void InstallBridgeViewHooks() {
    struct ViewHooks hooks;
    // Without a strategic map (or nodes) both draw nothing.
    hooks.drawBridgeStates = [] {
        StrategicMap* m = GetStrategicMap();
        return m != nullptr && m->DrawBridge(BattleMapOfGame());
    };
    hooks.drawBridgeGirders = [] {
        StrategicMap* m = GetStrategicMap();
        return m != nullptr && m->DrawGirder(BattleMapOfGame());
    };
    InstallViewHooks(hooks);
}
