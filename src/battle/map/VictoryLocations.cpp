/*
 * Keeps the current battle map's list of victory locations, answers searches on it and adjusts
 * node values for the battle AI. RegisterZoneVictoryLocations fills the list through
 * AddVictoryLocation, and a node's index is its place in that list, which the stepping and lookup
 * functions rely on. The searches hand out pointers into the list, so holder and value changes are
 * seen at once by the zone value sums of MapPosition at the end. The two priority functions need a
 * filled list, as they look nodes up by zone number.
 */
#include "battle/map/VictoryLocations.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "state/GameState.h"

namespace {
// A deque keeps its elements in place when others are appended at the end, so node pointers stay
// valid while the list grows. Clearing it ends them.
std::deque<VictoryLocation>& List() { return CurrentBattleMap().records.victoryLocations; }

bool CellOnGrid(int column, int row) {
    return column >= 0 && row >= 0 && column < CellColumns() && row < CellRows();
}

// Without a game state the kind is 0, and AddVictoryLocation then leaves a value of 50 unchanged.
int CurrentGameKind() {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr ? gs->campaign.params.gameKind : 0;
}

// The nearest node within maxDistance that passes `keep`; the first found wins ties.
template <typename Keep>
VictoryLocation* Nearest(const MapPosition& position, int maxDistance, Keep keep) {
    VictoryLocation* best = nullptr;
    // Acts as an upper limit too: a node 9999 or more cells away is never chosen, whatever
    // maxDistance says.
    int bestDistance = 9999;
    for (VictoryLocation& node : List()) {
        const int d = position.CellDistance(node.position);
        // The filter runs last, only for nodes that would otherwise become the new best.
        if (d > maxDistance || d >= bestDistance || !keep(node)) continue;
        best = &node;
        bestDistance = d;
    }
    return best;
}
}  // namespace

VictoryLocation* AddVictoryLocation(uint8_t holder, int column, int row, int32_t value) {
    MapPosition position;
    position.Set(column, row, -1, 5, nullptr);
    // Both checks come before the append, so a rejected cell leaves the list and the cell analysis
    // untouched.
    if (!CellOnGrid(column, row) || !position.IsValid()) return nullptr;
    const int kind = CurrentGameKind();
    if (value == 50 && (kind == 2 || kind == 3)) value = 100;
    auto& list = List();
    VictoryLocation& node = list.emplace_back();
    node.position = position;
    node.value = value;
    node.holder = holder;
    // Taken after the append, so the first node gets 0. NextVictoryLocation steps by this number.
    node.index = static_cast<int>(list.size()) - 1;
    if (CellAnalysis* a = CellAnalysisAt(column, row)) a->victoryLocationHere = 1;
    return &node;
}

void RegisterZoneVictoryLocations(const GameState& gs) {
    const int map = gs.battle.mapIndex;
    // Stays null when the map index is past the slots or the map has no owner block; holders then
    // remain 255.
    const auto* block = map < kMapSlots && gs.campaign.zoneOwner[map] ? &*gs.campaign.zoneOwner[map] : nullptr;
    for (int z = 0; z < kMapZones; ++z) {
        const MapZone& zone = gs.battle.zones[z];
        if (zone.value <= 0) continue;
        uint8_t holder = 255;
        if (block != nullptr) {
            const uint8_t b = (*block)[static_cast<size_t>(z)];
            // An owner byte of 7, for example, is stored as neutral.
            holder = (b == 0 || b == 1 || b == 255) ? b : kGridNeutral;
        }
        AddVictoryLocation(holder, zone.column, zone.row, zone.value);
    }
}

int VictoryLocationCount() { return static_cast<int>(List().size()); }

// Start with null and pass each result back in to visit the list in creation order; after the last
// node the index is out of range and the walk ends with null.
VictoryLocation* NextVictoryLocation(const VictoryLocation* node) {
    return GetVictoryLocation(node == nullptr ? 0 : node->index + 1);
}

VictoryLocation* GetVictoryLocation(int n) {
    auto& list = List();
    if (n < 0 || static_cast<size_t>(n) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(n)];
}

const MapPosition* GetVictoryLocationPosition(int n) {
    const VictoryLocation* node = GetVictoryLocation(n);
    return node != nullptr ? &node->position : nullptr;
}

// Compares column and row only, so the sub-position and element of the given position do not
// matter.
VictoryLocation* FindVictoryLocationNode(const MapPosition& position) {
    for (VictoryLocation& node : List())
        if (node.position.cellColumn == position.cellColumn && node.position.cellRow == position.cellRow) return &node;
    return nullptr;
}

VictoryLocation* NearestVictoryLocation(const MapPosition& position, int maxDistance) {
    return Nearest(position, maxDistance, [](const VictoryLocation&) { return true; });
}

// Unlike Nearest, this breaks ties by value: of two nodes 4 cells away worth 50 and 100, the
// second wins even if it comes later. With equal values the earlier one stays. A side other than 0
// or 1 finds nothing.
VictoryLocation* FindVictoryLocation(const MapPosition& position, int side, int direction, int maxDistance) {
    if (side != 0 && side != 1) return nullptr;
    VictoryLocation* best = nullptr;
    int bestDistance = 10000;
    int32_t bestValue = 0;
    for (VictoryLocation& node : List()) {
        if (node.holder != side) continue;
        // Compares the direction from the position to the node with the wanted one by
        // IsNearDirection, so -1 skips the test altogether.
        if (direction != -1 && !IsNearDirection(position.DirectionTo(node.position), -1, direction, -1)) continue;
        const int d = position.CellDistance(node.position);
        if (maxDistance >= 0 && d > maxDistance) continue;
        if (d < bestDistance || (d == bestDistance && node.value > bestValue)) {
            best = &node;
            bestDistance = d;
            bestValue = node.value;
        }
    }
    return best;
}

// Neutral (2) is refused here, though registration can store it. Value and index stay as they are.
bool SetVictoryLocationHolder(int column, int row, int holder) {
    if ((holder != 0 && holder != 1 && holder != 255) || !CellOnGrid(column, row)) return false;
    for (VictoryLocation& node : List()) {
        if (node.position.cellColumn == column && node.position.cellRow == row) {
            node.holder = static_cast<uint8_t>(holder);
            return true;
        }
    }
    return false;
}

void ClearVictoryLocations() { List().clear(); }

// Raises one node to 300. Plans 0 to 2 take the zone from the group's objective, plans 3 and 4
// from its slot byte, and any other plan changes nothing.
void MarkStrategicObjective() {
    const MapServiceHooks& h = MapServiceHooksInForce();
    const int side = h.ai.getAISide();
    if (side != 0 && side != 1) return;
    const int plan = h.ai.planKind(side);
    const int group = h.ai.battleGroup(side);
    int zone = -1;
    if (plan >= 0 && plan <= 2) zone = h.strategic.objectiveZoneOfBG(group);
    else if (plan == 3 || plan == 4) zone = h.strategic.getBGSlotByte(group);
    else return;
    // A zone of -1 or one past the list gives null and is passed over.
    if (VictoryLocation* node = GetVictoryLocation(zone)) node->value = 300;
}

// Sets values by who has the bridge and whether its timer runs. AI side with a negative timer:
// nodes it does not hold get 200. AI side with a timer of 0 or more: such nodes get 500, and a
// nearby held node gets 200. Other side with a timer of 0 or more: 500 only. Other side with a
// negative timer: no change.
void SetBridgeObjectivePriorities() {
    const GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return;
    const MapServiceHooks& h = MapServiceHooksInForce();
    const MapBridgeInfo bridge = h.strategic.getMapBridge(gs->battle.mapIndex);
    if (bridge.side == -1) return;
    const int ai = h.ai.getAISide();
    bool guard = false, attack = false, secure = false;
    if (bridge.side == ai) {
        if (bridge.timer < 0) {
            guard = true;
        } else {
            attack = true;
            secure = true;
        }
    } else if (bridge.timer >= 0) {
        attack = true;
        // Team orders are refreshed only in this case, with the timer between 0 and 3000.
        if (bridge.timer <= 3000) h.ai.refreshTeamOrders();
    }
    for (int zone : bridge.zones) {
        // Negative zone entries are skipped before the lookup.
        VictoryLocation* node = zone >= 0 ? GetVictoryLocation(zone) : nullptr;
        if (node == nullptr) continue;
        if (node->holder != ai) {
            if (attack) node->value = 500;
            else if (guard) node->value = 200;
        }
        // Done for each bridge node, whoever holds it. A node just raised to 500 cannot be picked,
        // because the search accepts only nodes the AI side holds.
        if (secure) {
            // The nearest node within 6 cells that the AI side holds and that
            // is not a bridge cell (the bridge node itself when it qualifies).
            VictoryLocation* near = Nearest(node->position, 6, [ai](const VictoryLocation& n) {
                return n.holder == ai && !n.position.IsBridgeCell();
            });
            if (near != nullptr) near->value = 200;
        }
    }
}

// Examples: 3 + 2 gives 4, and 1 + -3 gives 0.
int AddClamp0To4(int a, int b) { return std::clamp(a + b, 0, 4); }

// --- the zone values of map positions -------------------------------------------------

int MapPosition::ZoneValueWithin(int n) const {
    // The sum uses current values, including those raised for the AI: nodes of 100 and 300 within
    // n cells give 400. A position off the grid gives 0.
    if (n < 0 || !IsCellInGrid()) return 0;
    int sum = 0;
    for (const VictoryLocation& node : List())
        if (IsWithinCells(node.position, n)) sum += node.value;
    return sum;
}

int MapPosition::SideZoneValueWithin(int n, int side) const {
    // Nodes that are neutral or without a holder can never be summed here, since a side other than
    // 0 or 1 matches nothing.
    if (n < 0 || !IsCellInGrid()) return 0;
    int sum = 0;
    for (const VictoryLocation& node : List())
        if (node.holder == side && (side == 0 || side == 1) && IsWithinCells(node.position, n)) sum += node.value;
    return sum;
}

int MapPosition::ZoneValueBehind(int d) const {
    // A node must both lie on the axis of direction d through this position and be behind it;
    // there is no distance limit.
    if (d < 0 || d > 7 || !IsCellInGrid()) return 0;
    int sum = 0;
    for (const VictoryLocation& node : List())
        if (node.position.IsOnAxis(*this, d) && node.position.IsBehindAxis(*this, d)) sum += node.value;
    return sum;
}
