#include "strategic/StrategicNode.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "battle/map/BattleMap.h"
#include "battle/map/MapControl.h"
#include "battle/sim/BattleSetup.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"
#include "rules/RulesArithmetic.h"

namespace {
bool IsZoneIndex(int z) { return z >= 0 && z < kMapZones; }
bool IsMapIndex(int m) { return m >= 0 && m < kMaxMapsOnStrategicMap; }

}  // namespace

StrategicNode::StrategicNode(StrategicMap* owner, int map) : mapIndex(static_cast<uint8_t>(map)), owner_(owner) {
    std::memset(zones, 0xFF, sizeof zones);
    if (map >= 0 && map < kMaxBridges && gCampaignRules.bridges[map].map == map) {
        bridge = std::make_unique<StrategicBridge>();
        StrategicBridgeCopyFrom(bridge.get(), gCampaignRules.bridges[map]);
        BridgeScaleTimer(*bridge, owner_->State());
    }
    for (const HighGroundEntry& h : gCampaignRules.highGround)
        if (h.map == map) highGround = &h;
}

StrategicNode::~StrategicNode() = default;

ConditionalMapLink* StrategicNode::Link() const {
    ConditionalMapLink* link = owner_->LinkAt(linkIndex);
    return link && link->type != 0 ? link : nullptr;
}

// --- set-up -------------------------------------------------------------------------------------

bool StrategicNode::Initialise(GameState* gs) {
    if (!InitialiseFromScenario(gs->scenario)) return false;
    // A single battle's groups stand on its map from the start (a group on
    // another node already is left there, so none is placed twice).
    if (gs->scenario.header.kind == 1) {
        for (int side = 0; side < 2; ++side) {
            for (const BGArrival& a : gs->scenario.arrivals[side]) {
                const int index = gs->campaign.battleGroups.FindByTableIndex(a.bgIndex);
                const BGROUP_data_class* g = gs->campaign.battleGroups.At(index);
                if (!g || g->side != side || index >= kPerBGEntries || owner_->FindNodeOfBG(index)) continue;
                if (SideSlotsFull(side)) break;
                const int slot = PlaceBG(index);
                if (slot < 0) continue;
                zoneChoice[side * 2 + slot] = a.entry;
                if (IsZoneIndex(a.entry))
                    for (int k = 0; k < 2; ++k)
                        if (zoneChoice[(1 - side) * 2 + k] == a.entry) zoneChoice[(1 - side) * 2 + k] = 255;
            }
        }
    }
    return true;
}

bool StrategicNode::InitialiseFromScenario(const ScenarioData& sd) {
    owner = sd.mapOwner[mapIndex];
    if (!owner_->ReadZones(mapIndex, zones)) return false;
    if (bridge) owner_->ComputeBridgeSides(*this);

    neighbourCount = 0;
    parallelZones = 0;
    const int mapCount = owner_->MapCount();
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z) {
        const MapZone& zone = zones[z];
        if (zone.value != kEdgeZoneKind || zone.lastValue >= mapCount || zone.lastValue == mapIndex) continue;
        if (neighbourCount >= kMaxNeighbours) break;
        for (int i = 0; i < neighbourCount; ++i)
            if (neighbourMap[i] == zone.lastValue) parallelZones = 1;
        neighbourMap[neighbourCount] = zone.lastValue;
        neighbours[neighbourCount] = owner_->FindNodeOfMap(zone.lastValue);
        ++neighbourCount;
    }

    home = sd.mapFlag[mapIndex];
    pendingArrival[0] = pendingArrival[1] = PendingArrival{};

    // The link of this map: the last record that names it and whose other map takes part.
    linkIndex = -1;
    for (int i = 0; i < kMaxConditionalLinks; ++i) {
        const ConditionalMapLink* link = owner_->LinkAt(i);
        if (link->type == 0) continue;
        const int other = LinkOtherMap(*link, mapIndex);
        if (other != 255 && owner_->FindNodeOfMap(other)) linkIndex = i;
    }

    return true;
}

// --- slots --------------------------------------------------------------------------------------

int16_t StrategicNode::SlotOfBG(int bgIndex) const {
    if (bgIndex < 0) return -1;
    for (int i = 0; i < kNodeSlots; ++i)
        if (bg[i] == bgIndex) return static_cast<int16_t>(i & 1);
    return -1;
}

int StrategicNode::SideOfBG(int bgIndex) const {
    if (bgIndex < 0) return -1;
    for (int i = 0; i < kNodeSlots; ++i)
        if (bg[i] == bgIndex) return i / 2;
    return -1;
}

int StrategicNode::PlaceBG(int bgIndex) {
    const GameState* gs = owner_->State();
    const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bgIndex) : nullptr;
    if (!g || g->side > 1) return -1;
    const int side = g->side;
    for (int k = 0; k < 2; ++k) {
        if (bg[side * 2 + k] == -1) {
            bg[side * 2 + k] = bgIndex;
            slotFlags[side * 2 + k] = 0;
            return k;
        }
    }
    return -1;
}

void StrategicNode::RemoveBG(int bgIndex) {
    const int side = SideOfBG(bgIndex);
    if (side >= 0) RemoveSlot(side, SlotOfBG(bgIndex));
}

void StrategicNode::RemoveSlot(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return;
    const int a = side * 2, b = side * 2 + 1;
    if (slot == 0) {
        bg[a] = bg[b];
        known[a] = known[b];
        moveTarget[a] = moveTarget[b];
        entryDirection[a] = entryDirection[b];
        entryKind[a] = entryKind[b];
        fought[a] = fought[b];
        slotFlags[a] = slotFlags[b];
        zoneChoice[a] = zoneChoice[b];
        linkState[a] = linkState[b];
    }
    bg[b] = -1;
    known[b] = -1;
    moveTarget[b] = 255;
    entryDirection[b] = 255;
    entryKind[b] = 0;
    fought[b] = 0;
    slotFlags[b] = 0;
    zoneChoice[b] = 255;
    linkState[b] = 0;
}

void StrategicNode::SwapBGSlots(int side, int a, int b) {
    if (side < 0 || side > 1 || a < 0 || a > 1 || b < 0 || b > 1) return;
    const int i = side * 2 + a, j = side * 2 + b;
    std::swap(bg[i], bg[j]);
    std::swap(known[i], known[j]);
    std::swap(moveTarget[i], moveTarget[j]);
    std::swap(entryDirection[i], entryDirection[j]);
    std::swap(entryKind[i], entryKind[j]);
    std::swap(fought[i], fought[j]);
    std::swap(slotFlags[i], slotFlags[j]);
    std::swap(zoneChoice[i], zoneChoice[j]);
    std::swap(linkState[i], linkState[j]);
}

int StrategicNode::CountSideBGs(int side) const {
    if (side < 0 || side > 1) return 0;
    return (bg[side * 2] != -1) + (bg[side * 2 + 1] != -1);
}

int32_t StrategicNode::GetKnown(int bgIndex) const {
    for (int i = 0; i < kNodeSlots; ++i)
        if (bgIndex >= 0 && bg[i] == bgIndex) return known[i];
    return -1;
}

void StrategicNode::SetKnown(int bgIndex, int32_t value) {
    for (int i = 0; i < kNodeSlots; ++i)
        if (bgIndex >= 0 && bg[i] == bgIndex) known[i] = value;
}

bool StrategicNode::RevealSide(int side, int32_t value) {
    if (side < 0 || side > 1) return false;
    bool any = false;
    auto reveal = [&](StrategicNode* n) {
        for (int k = 0; k < 2; ++k) {
            if (n->bg[side * 2 + k] == -1) continue;
            n->known[side * 2 + k] = value;
            any = true;
        }
        n->sight[1 - side] = 1;
    };
    reveal(this);
    for (int i = 0; i < neighbourCount; ++i)
        if (neighbours[i]) reveal(neighbours[i]);
    return any;
}

void StrategicNode::SetZoneChoice(uint8_t zone, int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return;
    zoneChoice[side * 2 + slot] = zone;
    if (!IsZoneIndex(zone)) return;
    for (int k = 0; k < 2; ++k)
        if (zoneChoice[(1 - side) * 2 + k] == zone) zoneChoice[(1 - side) * 2 + k] = 255;
}

uint8_t StrategicNode::ZoneLeadingTo(int map, int kind) const {
    bool skipFirst = parallelZones && kind == 2;
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z) {
        if (zones[z].value != kEdgeZoneKind || zones[z].lastValue != map) continue;
        if (skipFirst) {
            skipFirst = false;
            continue;
        }
        return static_cast<uint8_t>(z);
    }
    return 255;
}

int StrategicNode::EntryKind(int side, int map) const {
    if (!parallelZones) return 0;
    int result = 0, bit = 1;
    for (int z = 0; z < kMapZones && zones[z].value != 0 && bit <= 2; ++z) {
        if (zones[z].value != kEdgeZoneKind || zones[z].lastValue != map) continue;
        if (ZoneHolder(z) == side) result |= bit;
        bit <<= 1;
    }
    return result;
}

uint8_t StrategicNode::ZoneHolder(int zone) const {
    const GameState* gs = owner_->State();
    if (!gs || !IsZoneIndex(zone) || zones[zone].value <= 0) return 255;
    const auto& block = gs->campaign.zoneOwner[mapIndex];
    return block ? (*block)[static_cast<size_t>(zone)] : 255;
}

bool StrategicNode::CanExitToward(int side, int map, int slot) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return false;
    const uint8_t choice = zoneChoice[side * 2 + slot];
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z) {
        if (zones[z].value != kEdgeZoneKind || zones[z].lastValue != map || ZoneHolder(z) != side) continue;
        if (!IsZoneIndex(choice) || !bridge) return true;
        owner_->ComputeBridgeSides(*this);  // tried again while the map's size could not be read
        if (BridgeSameSide(*bridge, owner_->State(), side, choice, z, false)) return true;
    }
    return false;
}

int StrategicNode::GarrisonOfSide(int side) const {
    const GameState* gs = owner_->State();
    if (!gs) return -1;
    const int g = gs->campaign.battleGroups.FindGarrison(mapIndex);
    const BGROUP_data_class* group = gs->campaign.battleGroups.At(g);
    return group && group->side == side ? g : -1;
}

int StrategicNode::GetOpponentBGIfKnown(int side, int slot) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return -1;
    const int other = 1 - side;
    const GameState* gs = owner_->State();
    const bool seeEnemy = gs && gs->campaign.params.options.seeEnemy[side] != 0;
    if (seeEnemy || SideSlotsFull(other) || known[other * 2 + slot] > 0) return bg[other * 2 + slot];
    return -1;
}

bool StrategicNode::HasEntryPoint(int bgIndex) const {
    const int side = SideOfBG(bgIndex);
    return side >= 0 && moveTarget[side * 2 + SlotOfBG(bgIndex)] != 255;
}

int16_t StrategicNode::LinkStateOfBG(int bgIndex) const {
    const int side = SideOfBG(bgIndex);
    return side >= 0 ? linkState[side * 2 + SlotOfBG(bgIndex)] : 0;
}

StrategicNode* StrategicNode::NeighbourNode(int map) const {
    for (int i = 0; i < neighbourCount; ++i)
        if (neighbourMap[i] == map) return neighbours[i];
    return nullptr;
}

bool StrategicNode::IsNeighbour(int map) const {
    for (int i = 0; i < neighbourCount; ++i)
        if (neighbourMap[i] == map) return true;
    return false;
}

// --- orders -------------------------------------------------------------------------------------

int StrategicNode::HeldZoneToward(int side, int map) const {
    for (int k = 0; k < kMapZones && zones[k].value != 0; ++k)
        if (zones[k].value == kEdgeZoneKind && zones[k].lastValue == map && ZoneHolder(k) == side) return k;
    return 16;
}

int StrategicNode::BridgeCrossing(int side, int slot, int zone) const {
    if (!bridge) return 0;
    const int i = side * 2 + slot;
    const GameState* gs = owner_->State();
    owner_->ComputeBridgeSides(*this);
    if (!IsZoneIndex(zoneChoice[i]) || BridgeSameSide(*bridge, gs, side, zoneChoice[i], zone, false)) return 0;
    const int kind = gs ? gs->campaign.battleGroups.KindOf(bg[i]) : -1;
    return BridgeCanCross(*bridge, gs, side, kind, zoneChoice[i], zone, supply[side]) ? 1 : -1;
}

bool StrategicNode::OrderMove(int bgIndex, int target) {
    // The refusals before step 2 carry no error: none left from an earlier order.
    lastError = -1;
    const int side = SideOfBG(bgIndex);
    if (side < 0) return false;
    const int slot = SlotOfBG(bgIndex);
    const int i = side * 2 + slot;
    if (target == mapIndex) return false;
    if (slotFlags[i] & kSlotMoveBarred) {
        lastError = 14;
        return false;
    }
    if (neighbourCount == 0) return false;
    lastError = 0;
    if (!IsNeighbour(target)) return false;
    if (!CanExitToward(side, target, slot)) {
        lastError = 1;
        return false;
    }
    const int z = HeldZoneToward(side, target);

    ConditionalMapLink* link = Link();
    if (link && LinkOtherMap(*link, mapIndex) == target) {
        const int16_t verdict = LinkVerdict((*owner_), *link, bgIndex);
        if (verdict == 0) {
            lastError = 15;
            return false;
        }
        if (verdict == 2) {
            if (!owner_->LinkPermission(side)) {
                lastError = 16;
                return false;
            }
            owner_->LinkPermission(side) = 0;
        } else if (verdict != 1) {
            lastError = 16 + (static_cast<uint16_t>(verdict) - 0x8000);
            return false;
        }
        link->state = 1;
        linkState[i] = verdict;
        moveTarget[i] = static_cast<uint8_t>(target);
        lastError = -1;
        return true;
    }
    const int crossing = BridgeCrossing(side, slot, z);
    if (crossing < 0) {
        lastError = 15;
        return false;
    }
    if (crossing > 0) linkState[i] = 2;
    moveTarget[i] = static_cast<uint8_t>(target);
    lastError = -1;
    return true;
}

int StrategicNode::ClearMoveOrder(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return -1;
    const int i = side * 2 + slot;
    const int old = linkState[i];
    moveTarget[i] = 255;
    entryKind[i] = 0;
    if (old == 1 || old == 2) {
        if (ConditionalMapLink* link = Link()) link->state = 0;
        if (old == 2) owner_->LinkPermission(side) = 1;
    }
    linkState[i] = 0;
    return old - 1;
}

bool StrategicNode::MarkIncomingBGs(int bgIndex) {
    bool any = false;
    for (int n = 0; n < neighbourCount; ++n) {
        StrategicNode* q = neighbours[n];
        if (!q) continue;
        for (int i = 0; i < kNodeSlots; ++i)
            if (q->bg[i] != -1 && q->bg[i] != bgIndex && q->moveTarget[i] == mapIndex &&
                owner_->PromoteMoveState(q->bg[i]))
                any = true;
    }
    return any;
}

int StrategicNode::ListEntryOptions(int side, int slot, int maps[kMaxNeighbours], bool strict) const {
    for (int i = 0; i < kMaxNeighbours; ++i) maps[i] = -1;
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return 0;
    const int i = side * 2 + slot;
    int count = 0;
    for (int n = 0; n < neighbourCount; ++n) {
        const int q = neighbourMap[n];
        if (!CanExitToward(side, q, slot)) continue;
        const uint8_t k = ZoneLeadingTo(q, 0);
        if (!(owner == side || (slotFlags[i] & kSlotDeployAnywhere) || zoneChoice[i] == k)) continue;
        const ConditionalMapLink* link = Link();
        if (link && LinkOtherMap(*link, mapIndex) == q) {
            const int16_t verdict = bg[i] != -1 ? LinkVerdict((*owner_), *link, bg[i]) : 0;
            if (verdict == 0 || (strict && verdict < 0)) continue;
        } else if (BridgeCrossing(side, slot, k) < 0) {
            continue;
        }
        maps[count++] = q;
    }
    return count;
}

// --- control, supply and sight ------------------------------------------------------------------

uint8_t StrategicNode::UpdateControl(GameState* gs) {
    if (!gs) return owner;
    const bool present0 = bg[0] != -1 || GarrisonOfSide(0) != -1;
    const bool present1 = bg[2] != -1 || GarrisonOfSide(1) != -1;
    if (present0 && present1) {
        owner = 2;
        const int local = owner_->LocalSide();
        const int enemy = 1 - local;
        for (int k = 0; k < 2; ++k)
            if (bg[enemy * 2 + k] != -1) known[enemy * 2 + k] = 2;
        sight[local] = 1;
    } else if (present0) {
        owner = 0;
    } else if (present1) {
        owner = 1;
    } else {
        owner = static_cast<uint8_t>(GetMapOwner(gs, mapIndex));
    }
    if (owner != 2) SetMapOwner(gs, mapIndex, owner);
    return owner;
}

bool StrategicNode::HasBattle() const {
    const int a = bg[0], b = bg[2];
    const StrategicMap& map = (*owner_);
    if (a != -1 && b != -1) return !(map.TurnState(a) == 3 && map.TurnState(b) == 3);
    if (a != -1) return map.TurnState(a) != 3 && GarrisonOfSide(1) != -1;
    if (b != -1) return map.TurnState(b) != 3 && GarrisonOfSide(0) != -1;
    return false;
}

int StrategicNode::SupplyRoute(int side, bool strict, std::array<uint8_t, 64>& visited) const {
    visited[mapIndex] = 1;
    const ConditionalMapLink* link = Link();
    auto throughLink = [&](const StrategicNode* q) { return link && LinkOtherMap(*link, mapIndex) == q->mapIndex; };
    auto linkOpen = [&](const StrategicNode* q) {
        return strict && link->type == 1 && owner == side && q->owner == side;
    };
    auto canLeave = [&](const StrategicNode* q) {
        return CanExitToward(side, q->mapIndex, 0) || CanExitToward(side, q->mapIndex, 1);
    };
    int best = 0;
    for (int n = 0; n < neighbourCount; ++n) {
        const StrategicNode* q = neighbours[n];
        if (!q || !canLeave(q)) continue;
        if (!(q->home == side || q->home == side + 3) || q->owner != side) continue;
        int value;
        if (throughLink(q)) value = linkOpen(q) ? 1 : 0;
        else value = q->home == side ? 2 : 1;
        best = std::max(best, value);
        if (best == 2) return 2;
    }
    for (int n = 0; n < neighbourCount; ++n) {
        const StrategicNode* q = neighbours[n];
        if (!q || visited[q->mapIndex] || !canLeave(q) || q->owner != side) continue;
        int value;
        if (throughLink(q)) {
            if (!linkOpen(q)) continue;
            value = std::min(q->SupplyRoute(side, strict, visited), 1);
        } else {
            value = q->SupplyRoute(side, strict, visited);
        }
        best = std::max(best, value);
        if (best == 2) return 2;
    }
    return best;
}

bool StrategicNode::HasSuppliedNeighbour(int side) const {
    if (side < 0 || side > 1) return false;
    for (int n = 0; n < neighbourCount; ++n) {
        const StrategicNode* q = neighbours[n];
        if (q && q->CountSideBGs(side) > 0 && q->supply[side] == 2) return true;
    }
    return false;
}

void StrategicNode::ApplySupply(GameState* gs, int mode) {
    if (!gs) return;
    StrategicMap& map = (*owner_);
    const int perDay = std::max(gCampaignRules.turnsPerDay, 1);
    const bool night = map.IsNightTurn();
    for (int s = 0; s < 2; ++s) {
        uint8_t c;
        if (home == s) {
            c = 2;
        } else {
            std::array<uint8_t, 64> visited{};
            c = static_cast<uint8_t>(SupplyRoute(s, false, visited));
            if (c == 0) {
                visited.fill(0);
                c = static_cast<uint8_t>(SupplyRoute(s, true, visited));
            }
            if (c == 0 && home == s + 3) c = 1;
        }
        supply[s] = c;
        for (int k = 0; k < 2; ++k) {
            const int i = s * 2 + k;
            BGROUP_data_class* g = gs->campaign.battleGroups.At(bg[i]);
            if (!g) continue;
            int32_t cb = c;
            int32_t A = g->supplyA, B = g->supplyB;
            if (cb == 0 && gs->campaign.battleGroups.KindOf(bg[i]) == 4 &&
                g->GetStampDay() - map.Day() <= gCampaignRules.supplyValue[s])
                cb = 1;
            if (mode == kSupplyStartOfTurn) {
                if (cb == 1) {
                    A = std::max(A, std::min(A + 1, 2));
                    B = std::max(B, std::min(B + 1, 2));
                } else if (cb == 2) {
                    A = std::min(A + 2, 3);
                    B = std::min(B + 2, 3);
                }
                if (owner == s && home == 1 - s) B = 3;
                if (slotFlags[i] & kSlotMoveBarred) {
                    A = std::max(A - 1, 0);
                    B = std::max(B - 1, 0);
                }
            } else if (mode == kSupplyAfterBattle) {
                if (fought[i]) {
                    A = std::max(A - 1, 0);
                    if (entryDirection[i] == 255) B = std::max(B - 1, 0);
                    int32_t wear = gCampaignRules.combatFatiguePenalty / perDay;
                    if (night) wear *= 2;
                    g->AdjustWear(wear);
                }
            } else if (mode == kSupplyEndOfTurn) {
                const bool entered = IsMapIndex(entryDirection[i]);
                const int32_t state = map.TurnState(bg[i]);
                if (entered) {
                    B = std::max(B - 1, 0);
                    int32_t wear = gCampaignRules.movementFatiguePenalty / perDay;
                    const int32_t level = g->AdjustedForceLevel();
                    if (level == 2) wear = COM_ModifyTrait(static_cast<int16_t>(wear), -170);
                    else if (level == 3 || level == 4) wear = COM_ModifyTrait(static_cast<int16_t>(wear), -256);
                    if (night) wear *= 2;
                    if (state == 0) wear = wear * 3 / 2;
                    g->AdjustWear(wear);
                    int32_t loss = gCampaignRules.movementCohesionPenalty / perDay;
                    if (night) loss *= 2;
                    if (state == 0) loss = loss * 3 / 2;
                    g->AdjustStrength(-loss);
                } else {
                    g->AdjustStrength(gCampaignRules.movementCohesionPenalty / perDay);
                }
            }
            g->supplyLevel = cb;
            g->SetSupplyLevels(A, B);
        }
    }
}

bool StrategicNode::HighGroundReveal(int localSide, int other) {
    if (!highGround || localSide < 0 || localSide > 1) return false;
    bool held = false;
    for (uint8_t z : highGround->values)
        if (IsZoneIndex(z) && ZoneHolder(z) == localSide) held = true;
    if (!held) return false;
    const int w = (*owner_).WeatherForDay(-1);
    if (w == 3 || w == 4 || w == 6 || w == 7) return false;
    bool any = false;
    for (int n = 0; n < neighbourCount; ++n)
        if (neighbours[n] && neighbours[n]->RevealSide(other, 1)) any = true;
    return any;
}

uint8_t StrategicNode::ChooseArrivalZone(int side, int slot, int day) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return 255;
    const uint8_t rear = side == 0 ? kRearZoneSide0 : kRearZoneSide1;
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z)
        if (zones[z].lastValue == rear) return static_cast<uint8_t>(z);
    const GameState* gs = owner_->State();
    const int b = bg[side * 2 + slot];
    if (gs && b != -1 && day >= 0 && day < kCampaignMaxDays && gCampaignRules.parachute[side][day] != 0 &&
        gs->campaign.battleGroups.KindOf(b) == 4) {
        const StrategicMap& map = (*owner_);
        const int32_t turn = CampaignTurnIndex(map.Day(), map.TurnOfDay(), map.IsNightTurn());
        const int32_t table = gs->campaign.battleGroups.At(b)->tableIndex;
        for (const BGArrival& a : gs->scenario.arrivals[side])
            if (a.bgIndex == table && a.turn == turn) return kParachuteDrop;
    }
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z) {
        if (zones[z].value != kEdgeZoneKind) continue;
        const StrategicNode* q = NeighbourNode(zones[z].lastValue);
        if (q && q->owner == side) return static_cast<uint8_t>(z);
    }
    // The entry zone by the side's home direction over this map's own zones
    // and size (an unreadable size leaves only the furthest zone's rule).
    int width = 0, height = 0;
    if (!owner_->ReadMapSize(mapIndex, &width, &height)) width = height = 0;
    const int z = ChooseEntryZone(zones, width / kCellTiles, height / kCellTiles, side);
    return z >= 0 && z < kMapZones ? static_cast<uint8_t>(z) : 255;
}

int StrategicNode::FindFriendlyBG(int side, int slot, bool sameNodeFirst) const {
    if (side < 0 || side > 1) return -1;
    // The withdrawn BG has already left its slot, and a partner behind it
    // has moved down into slot 0: the side's other BG is whichever slot holds one.
    if (sameNodeFirst)
        for (int k = 0; k < 2; ++k)
            if (bg[side * 2 + k] != -1) return bg[side * 2 + k];
    for (int n = 0; n < neighbourCount; ++n) {
        const StrategicNode* q = neighbours[n];
        if (q && q->bg[side * 2] != -1 && CanExitToward(side, q->mapIndex, slot & 1)) return q->bg[side * 2];
    }
    const ConditionalMapLink* link = Link();
    for (int n = 0; n < neighbourCount; ++n) {
        const StrategicNode* q = neighbours[n];
        if (!q || (link && LinkOtherMap(*link, mapIndex) == q->mapIndex)) continue;
        if (q->bg[side * 2] != -1) return q->bg[side * 2];
    }
    return -1;
}

void StrategicNode::MarkDeployAnywhereSlots() {
    for (int i = 0; i < kNodeSlots; ++i)
        if (bg[i] != -1 && (!IsZoneIndex(zoneChoice[i]) || ((i & 1) == 0 && entryDirection[i] == 255)))
            slotFlags[i] |= kSlotDeployAnywhere;
}

void StrategicNode::FixAfterLoad(GameState* gs) {
    MarkDeployAnywhereSlots();
    for (int i = 0; i < kNodeSlots; ++i) {
        if (bg[i] == -1) continue;
        const int other = 1 - i / 2;
        for (int k = 0; k < 2; ++k) {
            const int j = other * 2 + k;
            if (bg[j] != -1 && entryDirection[j] != 255 && zoneChoice[i] == zoneChoice[j]) zoneChoice[i] = 255;
        }
        if (BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bg[i]) : nullptr)
            if (g->offMap) g->Refresh(gs);
    }
}

void StrategicNode::NoteOccupancy() {
    for (int s = 0; s < 2; ++s) sight[s] = bg[s * 2] != -1;
}

bool StrategicNode::WithdrawBG(int bgIndex, bool forced, GameState* gs) {
    const int side = SideOfBG(bgIndex);
    BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bgIndex) : nullptr;
    if (side < 0 || !g) return false;
    const int slot = SlotOfBG(bgIndex);
    owner_->ResetBGTurnState(bgIndex);
    RemoveSlot(side, slot);
    const int receiver = FindFriendlyBG(side, slot, !forced);
    if (!g->Withdraw(gs, !forced, forced, supply[side], receiver)) return false;
    if (!gCampaignRules.withdrawalLosses)
        for (BGArrival& a : gs->scenario.arrivals[side])
            if (a.bgIndex == g->tableIndex) a.turn = kNeverReturns;
    const int local = owner_->LocalSide();
    if (forced || side == local) {
        const int text = forced ? (side == local ? 32409 : 32410) : 32417;
        if (StrategicObserver* o = owner_->Observer()) o->WithdrawalLine(side, bgIndex, text);
        else if (WithdrawalLogSink sink = GetWithdrawalLogSink()) sink(side, bgIndex, text);
    }
    return true;
}

void StrategicNode::TurnUpkeep(GameState* gs, bool nightMark, bool sharedPart) {
    StrategicMap& map = *owner_;
    const int enemy = 1 - map.LocalSide();
    for (int k = 0; k < 2; ++k)
        if (known[enemy * 2 + k] > -1) --known[enemy * 2 + k];
    if (!sharedPart) return;
    for (int i = 0; i < kNodeSlots; ++i) {
        if (bg[i] == -1) continue;
        const uint8_t e = entryDirection[i];
        if ((e == kArrivedFromOutside || e == kParachuteDrop) && !IsZoneIndex(zoneChoice[i])) {
            if (zoneChoice[i] == 254 || zoneChoice[i] == 255) SetZoneChoice(ChooseArrivalZone(i / 2, i & 1, map.Day()), i / 2, i & 1);
            else zoneChoice[i] = 255;
        } else if (IsMapIndex(e) && !IsZoneIndex(zoneChoice[i])) {
            zoneChoice[i] = ZoneLeadingTo(e, entryKind[i] == 2 ? 2 : 0);
        }
    }
    if (bridge) {
        BridgeRefresh(*bridge, gs, supply);
        BridgeAdvanceRepair(*bridge, gs, nightMark);
        BridgeTurnUpdate(*bridge, gs, supply, bridge->holder <= 1 && bg[bridge->holder * 2] != -1,
                         map.BattleClock());
    }
    if (ConditionalMapLink* link = Link(); link && link->state) link->state = 0;
    for (int i = 0; i < kNodeSlots; ++i) {
        linkState[i] = 0;
        entryDirection[i] = 255;
        entryKind[i] = 0;
        fought[i] = 0;
    }
    pendingArrival[0] = pendingArrival[1] = PendingArrival{};
    UpdateControl(gs);
}

void StrategicNode::TidyUp(GameState* gs) {
    if (bridge) BridgeRefresh(*bridge, gs, nullptr);
    if (gs) {
        const int g = gs->campaign.battleGroups.FindGarrison(mapIndex);
        if (auto* garrison = dynamic_cast<BGROUP_static_data_class*>(gs->campaign.battleGroups.At(g)))
            garrison->active = 2;
    }
    for (int s = 0; s < 2; ++s) {
        if (bg[s * 2] != -1) slotFlags[s * 2] |= kSlotDeployAnywhere;
        for (int k = 0; k < 2; ++k) {
            const int i = s * 2 + k;
            if (bg[i] == -1 || !IsZoneIndex(zoneChoice[i]) || ZoneHolder(zoneChoice[i]) == s) continue;
            zoneChoice[i] = 255;
            slotFlags[i] |= kSlotDeployAnywhere;
        }
    }
    ConditionalMapLink* link = Link();
    for (int i = 0; i < kNodeSlots && link; ++i) {
        if (bg[i] == -1 || !fought[i]) continue;
        if (link->type == 1) link->type = 2;
        break;
    }
    deploymentMask.clear();
    maskColumns = maskRows = 0;
}
