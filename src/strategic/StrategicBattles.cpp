// The battles of a strategic turn: the pending list's next battle, its set-up
// record, the holding side and the support of each side, the deployment mask
// and the deployment checks, the zone weights beyond a bridge, and the
// results the battle conclusion reports back (defeats, retreats,
// withdrawals, the battle marked fought). Also the hook tables through which
// the battle session and the map services reach these operations.
#include <algorithm>
#include <deque>

#include "battle/ai/command/Commander.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/StrategicMapHooks.h"
#include "state/BattleGroupTables.h"
#include "state/GameState.h"
#include "state/TypeTableQueries.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"

namespace {
// One range test turns away every special value at once: 255 (none), 251 (a parachute drop) and a
// plain -1, so callers may pass a raw byte or a signed index.
bool IsZoneByte(int z) { return z >= 0 && z < kMapZones; }

// The record keeps its zone bytes signed (255 reads -1, 251 reads -5).
uint8_t RecordByte(int8_t v) { return static_cast<uint8_t>(v); }
int8_t ToRecord(uint8_t v) { return static_cast<int8_t>(v); }

// The centre tile of a macro cell on a map `width` tiles wide.
int CellCentreTile(int column, int row, int width) { return (column * 3 + 1) + width * (row * 3 + 1); }

int BattleMapWidth() { return CurrentBattleMap().width; }
int BattleMapHeight() { return CurrentBattleMap().height; }

// Only the first `count` entries are searched. Free entries hold -1, which matches no map index,
// so they need no separate test.
bool InFoughtList(const int32_t* fought, int count, int map) {
    return std::find(fought, fought + count, map) != fought + count;
}

// The empty record a host sends when no battle is left.
CampaignBattleSetup EmptySetupRecord() {
    // Both counts are 0 and every zone entry is -1, so a joiner that stores this record sees no BG
    // and no zone on either side.
    CampaignBattleSetup r;
    for (int s = 0; s < 2; ++s) {
        r.choiceCount[s] = 0;
        r.openFlag[s] = 0;
        for (int k = 0; k < 2; ++k) r.heldZones[s][k] = r.choices[s][k] = r.extras[s][k] = -1;
    }
    return r;
}

// A joiner waits for the host's record: true and the record when it came.
bool WaitForHostRecord(CampaignBattleSetup* out) {
    // The received record is asked for before the connection is tested, so one that has already
    // arrived is still used when the link has just gone. On false `out` is left as it was.
    const NetworkMapHooks& net = MapServiceHooksInForce().net;
    CampaignBattleSetupBytes bytes{};
    for (;;) {
        if (net.takeReceivedBattleSetup(&bytes)) {
            // The zone bytes are checked as the battle's own copy checks them,
            // but a parachute entry (251, read -5) is kept: this copy draws
            // nothing, and both machines must see the same arriving sides.
            *out = CampaignBattleSetup::FromBytes(bytes.data(), false);
            out->tail[0] = out->tail[1] = 0;
            return true;
        }
        if (!net.isNetworkJoiner() || !net.waitStep()) return false;
    }
}
}  // namespace

// --- the next battle ----------------------------------------------------------------------------

bool StrategicMap::PeekPendingBattle(int* outMap, int* outOwnBG, int* outOtherBG, int slot) const {
    // Takes the first node, in node order, that has a battle and is not yet in the fought list. It
    // changes nothing, so it can be asked repeatedly. Any slot but 1 is read as 0, each out
    // pointer may be null, and on false none of them is written.
    const int mapCount = MapCount();
    const int L = LocalSide(), E = 1 - L;
    const int k = slot == 1 ? 1 : 0;
    for (const auto& n : nodes_) {
        if (!n->HasBattle() || InFoughtList(fought_, mapCount, n->mapIndex)) continue;
        // Only slot 0 falls back to the side's garrison. An empty slot 1 gives -1, so the garrison
        // is not reported as a second BG.
        auto pick = [&](int side) {
            const int b = n->bg[side * 2 + k];
            if (b != -1 || k != 0) return b;
            return n->GarrisonOfSide(side);
        };
        if (outMap) *outMap = n->mapIndex;
        if (outOwnBG) *outOwnBG = pick(L);
        if (outOtherBG) *outOtherBG = pick(E);
        return true;
    }
    return false;
}

// Finds the battle as PeekPendingBattle does, then makes it the current one: node, map, BG and
// set-up record. The later battle questions read that state, so this call must come before them.
bool StrategicMap::NextPendingBattle(int* outMap, int* outOwnBG, int* outOtherBG, int slot) {
    int map = -1, own = -1, other = -1;
    if (PeekPendingBattle(&map, &own, &other, slot)) {
        StrategicNode* node = FindNodeOfMap(map);
        const int L = LocalSide();
        // The current BG is the local side's slot 0 BG or its garrison, whichever slot the caller
        // asked about. With slot 1, `own` may therefore differ from `first`.
        int first = node->bg[L * 2];
        if (first == -1) first = node->GarrisonOfSide(L);
        if (outMap) *outMap = map;
        if (outOwnBG) *outOwnBG = own;
        if (outOtherBG) *outOtherBG = other;
        currentBattleNode_ = node;
        // The record is made only when the battle's map changes. Asking again for the same battle
        // does not choose arrival zones anew, send a second record or leave a joiner waiting for
        // one. The current node is set above because SetUpBattle reads it.
        if (currentBattleMap_ != map) {
            SetUpBattle();
            currentBattleBG_ = first;
            currentBattleMap_ = static_cast<uint8_t>(map);
        }
        return true;
    }
    // When the battles run out, the host sends one empty record and the joiner waits for one. The
    // 255 test keeps this to a single exchange, since the map is set to 255 just below and later
    // calls skip the block.
    if (currentBattleMap_ != 255) {
        if (context_->IsHost()) {
            MapServiceHooksInForce().net.sendBattleSetup(EmptySetupRecord().ToBytes());
        } else if (context_->IsJoiner()) {
            SetUpBattle();
        }
    }
    currentBattleMap_ = 255;
    currentBattleBG_ = -1;
    return false;
}

// Fills setup_ for the current node, or on a joiner takes the host's record. If no record comes,
// the joiner keeps the previous setup_. The first pass copies the node's raw bytes, and the second
// turns the entry directions into zone numbers.
void StrategicMap::SetUpBattle() {
    if (context_->IsJoiner()) {
        CampaignBattleSetup received;
        if (WaitForHostRecord(&received)) setup_ = received;
        return;
    }
    StrategicNode* n = currentBattleNode_;
    if (!n) return;
    CampaignBattleSetup& r = setup_;
    for (int s = 0; s < 2; ++s) {
        const int count = n->CountSideBGs(s);
        // A garrison fights only where the side has no BG in a slot, and then counts as one. Two
        // BGs give 2, a garrison alone gives 1, and an empty side gives 0.
        r.choiceCount[s] = static_cast<int16_t>(count > 0 ? count : n->GarrisonOfSide(s) != -1 ? 1 : 0);
        // One flagged slot is enough to set the flag for the whole side, and HoldingSide then
        // never takes that side as arriving.
        r.openFlag[s] = ((n->slotFlags[s * 2] | n->slotFlags[s * 2 + 1]) & kSlotAbsorbedGarrison) ? 1 : 0;
        for (int k = 0; k < 2; ++k) {
            r.heldZones[s][k] = ToRecord(n->zoneChoice[s * 2 + k]);
            r.choices[s][k] = ToRecord(n->entryDirection[s * 2 + k]);
            r.extras[s][k] = -1;
        }
    }
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < r.choiceCount[s] && k < 2; ++k) {
            const int i = s * 2 + k;
            const uint8_t e = RecordByte(r.choices[s][k]);
            // At this point the byte is still an entry direction: a neighbour map's index, the
            // mark for arrival from outside, or the mark for a parachute drop. Anything else, such
            // as 255 for a BG that entered from nowhere, passes through unchanged.
            if (e < kMaxMapsOnStrategicMap) {
                r.choices[s][k] = ToRecord(n->ZoneLeadingTo(e, n->entryKind[i]));
                const bool sameMap = n->bg[s * 2 + 1] != -1 && n->entryDirection[s * 2] == n->entryDirection[s * 2 + 1];
                // Leaving the loop matters when two BGs came from the same map. choices[s][1] now
                // holds a zone, say 5, and another pass would read that 5 as a map index and
                // translate it a second time.
                if (n->entryKind[i] == 3 && (n->CountSideBGs(s) == 1 || sameMap)) {
                    // The BG holds both parallel zones: slot 1 enters through the second.
                    r.choices[s][1] = ToRecord(n->ZoneLeadingTo(e, 2));
                    break;
                }
            } else if (e == kArrivedFromOutside) {
                // A BG from outside enters through the zone it already holds. Without one a zone
                // is chosen and also stored as held, so that the deployment mask spreads from it.
                // A drop result of 251 is no zone, so the held entry becomes -1.
                const uint8_t choice = RecordByte(r.heldZones[s][k]);
                if (IsZoneByte(choice)) {
                    r.choices[s][k] = ToRecord(choice);
                } else {
                    const uint8_t zone = n->ChooseArrivalZone(s, k, day_);
                    r.choices[s][k] = ToRecord(zone);  // 251 for a parachute drop
                    r.heldZones[s][k] = IsZoneByte(zone) ? ToRecord(zone) : -1;
                }
            } else if (e == kParachuteDrop) {
                // Without a held zone PrepareBattleNode puts no limit on where the BG deploys.
                r.heldZones[s][k] = -1;
            }
        }
    }
    // Sent only after both passes, so the joiner receives finished zone numbers and has nothing
    // left to choose.
    if (context_->IsHost()) MapServiceHooksInForce().net.sendBattleSetup(r.ToBytes());
}

// --- questions of the battle set-up ---------------------------------------------------------------

int StrategicMap::HoldingSide() const {
    bool arriving[2];
    for (int s = 0; s < 2; ++s) {
        const int count = setup_.choiceCount[s];
        // A side with nothing in the battle counts as arriving, so it can never be named the
        // holder.
        if (count <= 0) {
            arriving[s] = true;
            continue;
        }
        bool allEnter = setup_.openFlag[s] == 0;
        for (int k = 0; k < count && k < 2 && allEnter; ++k)
            if (RecordByte(setup_.choices[s][k]) == 255) allEnter = false;
        arriving[s] = allEnter;
    }
    if (arriving[0] == arriving[1]) return 255;
    return arriving[0] ? 1 : 0;
}

// Each output is 255 for no support, 0 or 1 for that side alone, and 2 for both. A null output is
// skipped, and without a current node all the results are 255.
void StrategicMap::GetBattleSupport(CampaignBattleSetup* outSetup, uint8_t* outAir, uint8_t* outMortar,
                                    uint8_t* outNaval) const {
    if (outSetup) *outSetup = setup_;
    const StrategicNode* n = currentBattleNode_;
    auto sides = [&](auto listOf, auto tableOf) {
        uint8_t result = 255;
        if (!n) return result;
        for (int s = 0; s < 2; ++s) {
            // The side's BG in the battle: its first-slot BG, else its
            // garrison of the map (as NextPendingBattle picks it).
            int first = n->bg[s * 2];
            if (first == -1) first = n->GarrisonOfSide(s);
            if (first == -1) continue;
            const int32_t* list = listOf(orders_[s]);
            // Only as many list entries count as the day's table allows the side, so a BG listed
            // beyond the allowance gets no support. The clamp keeps the loop inside the list
            // whatever the table says.
            const int k = std::clamp<int>(tableOf(s), 0, kSupportEntries);
            for (int i = 0; i < k; ++i)
                if (list[i] == first) {
                    result = static_cast<uint8_t>(result + s + 1);  // byte sum: 255 + 1 = 0, + 2 = 1, + 3 = 2
                    break;
                }
        }
        return result;
    };
    if (outAir)
        *outAir = sides([](const SideOrders& o) { return o.airSupportBGs; }, [&](int s) { return AirSupportTable(s, day_); });
    if (outMortar)
        *outMortar = sides([](const SideOrders& o) { return o.mortarSupportBGs; }, [&](int s) { return MortarTable(s, day_); });
    if (outNaval)
        *outNaval = sides([](const SideOrders& o) { return o.navalSupportBGs; }, [&](int s) { return NavalTable(s, day_); });
}

// Builds the mask that IsDeployCellAllowed reads, one bit per side and slot in each macro cell. It
// needs setup_ and the battle's control grid to be in place. The old mask goes first, so nothing
// from an earlier battle can remain.
void StrategicMap::PrepareBattleNode(GameState* gs) {
    if (!gs) return;
    StrategicNode* n = FindNodeOfMap(gs->battle.mapIndex);
    if (!n) return;
    n->deploymentMask.clear();
    n->maskColumns = n->maskRows = 0;
    // If no BG is tied to a held zone the mask stays empty, which IsDeployCellAllowed takes as no
    // limit from the mask. In the loop i / 2 is the side and i & 1 the slot.
    bool needed = false;
    for (int i = 0; i < kNodeSlots; ++i)
        if (n->bg[i] != -1 && IsZoneByte(RecordByte(setup_.heldZones[i / 2][i & 1])) &&
            !(n->slotFlags[i] & kSlotDeployAnywhere))
            needed = true;
    if (!needed) return;
    // A macro cell is 3 tiles wide, so 100 tiles give 33 columns and the last tile belongs to no
    // cell. The clamp keeps the later lookups within the side of the control grid.
    const int columns = std::clamp(BattleMapWidth() / 3, 0, kControlGridSide);
    const int rows = std::clamp(BattleMapHeight() / 3, 0, kControlGridSide);
    n->maskColumns = columns;
    n->maskRows = rows;
    n->deploymentMask.assign(static_cast<size_t>(columns * rows), 0);
    const uint8_t* grid = gs->campaign.params.battleGrid;

    // The bit spreads from the zone's cell over the 8 neighbours of each
    // reached cell that the side holds in the battle's zone-control grid.
    auto spread = [&](int zone, int side, uint8_t bit) {
        if (!IsZoneByte(zone)) return;
        const int c0 = n->zones[zone].column, r0 = n->zones[zone].row;
        // The zone's cell may lie beyond the edge of a smaller map. Without this test the write
        // below would fall outside the mask.
        if (c0 >= columns || r0 >= rows) return;
        std::deque<std::pair<int, int>> queue{{c0, r0}};
        // The zone's own cell is marked without asking who holds it. Only the cells reached from
        // it must belong to the side.
        n->deploymentMask[static_cast<size_t>(r0 * columns + c0)] |= bit;
        while (!queue.empty()) {
            const auto [c, r] = queue.front();
            queue.pop_front();
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int x = c + dc, y = r + dr;
                    if ((dc == 0 && dr == 0) || x < 0 || y < 0 || x >= columns || y >= rows) continue;
                    uint8_t& cell = n->deploymentMask[static_cast<size_t>(y * columns + x)];
                    // A cell that already has the bit is not queued again, so the search ends
                    // after visiting each cell at most once. Bits of other BGs do not stop it, and
                    // areas may overlap.
                    if ((cell & bit) || ControlGridByte(grid, x, y) != side) continue;
                    cell |= bit;
                    queue.emplace_back(x, y);
                }
        }
    };
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 2; ++k) {
            const int i = s * 2 + k;
            if (n->bg[i] == -1) continue;
            const uint8_t bit = DeployMaskBit(s, k);
            const uint8_t choice = RecordByte(setup_.heldZones[s][k]);
            // The mask exists because at least one BG is limited. The others need their bit in
            // every cell, or they would be refused everywhere.
            if (!IsZoneByte(choice) || (n->slotFlags[i] & kSlotDeployAnywhere)) {
                for (uint8_t& cell : n->deploymentMask) cell |= bit;
                continue;
            }
            spread(choice, s, bit);
            // A lone BG holding both parallel zones also deploys from the second.
            if (k == 0 && n->bg[s * 2 + 1] == -1 && IsZoneByte(RecordByte(setup_.choices[s][0])))
                spread(RecordByte(setup_.choices[s][1]), s, bit);
        }
    }
}

// "x or y above 40" alone would let column 40 of a 120-tile map (cells 0..39)
// and any column past a smaller map's edge read outside the mask: the cell is
// checked against the mask's own size as well.
bool StrategicMap::IsDeployCellAllowed(int x, int y, int bgIndex, int teamType) {
    // Clears the refusal code first, because the deployment screen's hook reads it after the call.
    // 22 means outside the BG's area and 21 means cut off by the bridge. An index of -1 is refused
    // with no code, and a BG on no node is allowed everywhere.
    lastError_ = -1;
    if (bgIndex == -1) return false;
    const StrategicNode* n = FindNodeOfBG(bgIndex);
    if (!n) return true;
    const int side = n->SideOfBG(bgIndex);
    const int slot = n->SlotOfBG(bgIndex);
    bool inside = x >= 0 && y >= 0 && x <= 40 && y <= 40;
    if (inside && !n->deploymentMask.empty())
        inside = x < n->maskColumns && y < n->maskRows &&
                 (n->deploymentMask[static_cast<size_t>(y * n->maskColumns + x)] & DeployMaskBit(side, slot)) != 0;
    if (!inside) {
        lastError_ = 22;
        return false;
    }
    const uint8_t choice = RecordByte(setup_.heldZones[side][slot]);
    // The bridge test measures from the held zone's centre, so it applies only on a map with a
    // bridge and to a BG that holds a zone.
    if (!n->bridge || !IsZoneByte(choice)) return true;
    const int width = BattleMapWidth();
    const int from = CellCentreTile(n->zones[choice].column, n->zones[choice].row, width);
    const int to = CellCentreTile(x, y, width);
    if (BridgePathClear(*n->bridge, State(), side, from, to, width, false)) return true;
    // With the path blocked, a BG that has no entry zone may still place teams without a vehicle,
    // and a team type that cannot be looked up is let through too. A lone BG with a second entry
    // zone is also allowed, since it can come in from there.
    if (RecordByte(setup_.choices[side][slot]) == 255) {
        TeamTypeInfo info;
        if (!GetTeamTypeInfo(side, teamType, &info) || !info.HasVehicle()) return true;
    } else if (slot == 0 && setup_.choiceCount[side] == 1 && RecordByte(setup_.choices[side][1]) != 255) {
        return true;
    }
    lastError_ = 21;
    return false;
}

// A zone outside 0..15 is no zone of the map ("above 16" would take 16 in).
int StrategicMap::ZoneBridgeWeight(int zone, int bgIndex) const {
    // The answer is an added cost for a zone, as seen from the BG's held zone: 0 when the bridge
    // does not matter, otherwise 10000 or 20000. It is -1 for a bad zone or BG, and for a zone an
    // entering BG cannot reach with the bridge down.
    if (bgIndex == -1 || !IsZoneByte(zone)) return -1;
    const StrategicNode* n = FindNodeOfBG(bgIndex);
    if (!n || !n->bridge) return 0;
    const int side = n->SideOfBG(bgIndex);
    const int slot = n->SlotOfBG(bgIndex);
    const uint8_t choice = RecordByte(setup_.heldZones[side][slot]);
    if (!IsZoneByte(choice)) return 0;
    const int width = BattleMapWidth();
    const int from = CellCentreTile(n->zones[choice].column, n->zones[choice].row, width);
    const int to = CellCentreTile(n->zones[zone].column, n->zones[zone].row, width);
    if (BridgePathClear(*n->bridge, State(), side, from, to, width, false)) return 0;
    const bool bridgeZone = BridgeIsBridgeZone(*n->bridge, zone);
    // While the bridge stands its own zones cost nothing and the zones beyond cost 10000. Once it
    // is down, a BG without an entry zone pays 10000 for a bridge zone and 20000 beyond, while an
    // entering BG pays 10000 or gets -1.
    if (BridgeIsStanding(*n->bridge)) return bridgeZone ? 0 : 10000;
    if (RecordByte(setup_.choices[side][slot]) == 255) return bridgeZone ? 10000 : 20000;
    if (slot == 0 && setup_.choiceCount[side] == 1 && RecordByte(setup_.choices[side][1]) != 255) return 0;
    return bridgeZone ? 10000 : -1;
}

int StrategicMap::AIObjectiveZone(int bgIndex) {
    // The target map that the opponent of the BG's own side gave it; none
    // without such an opponent.
    const StrategicAI* ai = OpponentOfSide(SideOfBGIndex(bgIndex));
    const int target = ai ? ai->TargetOfBG(bgIndex) : -1;
    return ObjectiveZoneToward(bgIndex, target);
}

// Among the maps the BG may go to next, picks the one with the shortest route to the target and
// returns the zone leading there. It gives -1 without a target, when the BG is already on it, or
// when no route exists.
int StrategicMap::ObjectiveZoneToward(int bgIndex, int targetMap) {
    if (targetMap < 0) return -1;
    const StrategicNode* n = FindNodeOfBG(bgIndex);
    if (!n || n->mapIndex == targetMap) return -1;
    int maps[kMaxNeighbours];
    const int count = ListEntryOptionsOfBG(bgIndex, maps);
    // Starting at kUnreachable with a strict comparison leaves out maps that have no route. Of two
    // equally near maps the first in the list wins.
    int best = -1, bestDistance = kUnreachable;
    for (int i = 0; i < count; ++i) {
        const int d = RouteDistance(maps[i], targetMap, -1);
        if (d < bestDistance) {
            best = maps[i];
            bestDistance = d;
        }
    }
    if (best < 0) return -1;
    const uint8_t zone = n->ZoneLeadingTo(best, 0);
    return zone == 255 ? -1 : zone;
}

uint8_t StrategicMap::FriendlyZoneOnMap(int side, int map, int avoid) {
    StrategicNode* n = FindNodeOfMap(map);
    return n ? n->ChooseZoneForSlot(side, 0, avoid) : 255;
}

// Tries in turn the slot's stored zone, a random edge zone toward a friendly map with a free slot,
// and the side's own rear zone if the side holds it. `avoid` is never returned, and 255 means that
// nothing fits.
uint8_t StrategicNode::ChooseZoneForSlot(int side, int slot, int avoid) {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return 255;
    auto leadsToRoom = [&](int z) {
        if (!IsZoneByte(z) || z == avoid || zones[z].value != kEdgeZoneKind) return false;
        const StrategicNode* q = NeighbourNode(zones[z].lastValue);
        return q && q->owner == side && !q->SideSlotsFull(side);
    };
    const uint8_t choice = zoneChoice[side * 2 + slot];
    if (leadsToRoom(choice)) return choice;
    uint8_t candidates[kMapZones];
    int count = 0;
    // The zone list ends at the first entry whose value is 0.
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z)
        if (leadsToRoom(z)) candidates[count++] = static_cast<uint8_t>(z);
    // The draw is made even for a single candidate but not for none, so a change to the candidate
    // test also changes how many random numbers are used.
    if (count > 0) return candidates[Map().Random(count)];  // draw: one of the friendly edge zones
    const uint8_t rear = side == 0 ? kRearZoneSide0 : kRearZoneSide1;
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z)
        if (z != avoid && zones[z].lastValue == rear && ZoneHolder(z) == side) return static_cast<uint8_t>(z);
    return 255;
}

// --- results ------------------------------------------------------------------------------------

int StrategicMap::ApplyDefeat(int bgIndex, GameState* gs) {
    // For scenario kind 1 nothing is applied. A group on no node has no slot to lose, so it only
    // reports 1 if it is static and 0 otherwise.
    if (!gs || gs->scenario.header.kind == 1) return 0;
    StrategicNode* n = FindNodeOfBG(bgIndex);
    if (!n) {
        const BGROUP_data_class* g = gs->campaign.battleGroups.At(bgIndex);
        return g && g->IsStatic() ? 1 : 0;
    }
    // The side is read before the defeat is applied, because the BG may no longer be on the node
    // afterwards and the counter still has to be charged to its side.
    const int side = n->SideOfBG(bgIndex);
    // The codes charged here are those for which ApplyBattleOutcome withdraws BGs: one for 3, 6,
    // 8, 10 and 11, and two for 12, where both slots go.
    const int code = n->ApplyDefeat(bgIndex, gs);
    if (code == 3 || code == 6 || code == 8 || code == 10 || code == 11) AddSideCounter(side, -1);
    else if (code == 12) AddSideCounter(side, -2);
    return code;
}

// Carries out the withdrawals that a defeat code stands for: slot 0 for 3, 6 and 11, slot 1 for 8
// and 10, both for 12. The side counter is left alone, because ApplyDefeat charges it for these
// same codes.
void StrategicMap::ApplyBattleOutcome(GameState* gs, int side, int code) {
    if (!gs || side < 0 || side > 1) return;
    StrategicNode* n = FindNodeOfMap(gs->battle.mapIndex);
    if (!n) return;
    const bool first = code == 3 || code == 6 || code == 11 || code == 12;
    const bool second = code == 8 || code == 10 || code == 12;
    // Both indices are read before any withdrawal, so a slot change made by the first cannot send
    // the second to the wrong BG.
    const int b0 = n->bg[side * 2], b1 = n->bg[side * 2 + 1];
    if (second && b1 != -1) n->WithdrawBG(b1, false, gs);
    if (first && b0 != -1) n->WithdrawBG(b0, false, gs);
}

void StrategicMap::RetreatSideFromBattleNode(GameState* gs, int side) {
    if (!gs || side < 0 || side > 1) return;
    StrategicNode* n = FindNodeOfMap(gs->battle.mapIndex);
    if (!n) return;
    if (BGROUP_data_class* garrison = gs->campaign.battleGroups.At(n->GarrisonOfSide(side)))
        garrison->Withdraw(gs, false, 1, n->supply[side], -1);
    // Going from slot 1 down to 0 means that no BG would be passed over if emptying slot 0 moved
    // the other one forward. The counter drops only for a withdrawal that reports success.
    for (int k = 1; k >= 0; --k) {
        const int b = n->bg[side * 2 + k];
        if (b != -1 && n->WithdrawBG(b, true, gs)) AddSideCounter(side, -1);
    }
}

// Records the battle in three places: the node's fought flags, the fought list that
// PeekPendingBattle skips, and the pending list, from which the map is removed.
void StrategicMap::MarkBattleFought(StrategicNode* node) {
    if (!node) return;
    for (int s = 0; s < 2; ++s)
        if (node->bg[s * 2] != -1) node->fought[s * 2] = 1;
    const int map = node->mapIndex;
    // The map is added only once, at the first free entry, so marking the same battle twice does
    // not use up the list.
    if (!InFoughtList(fought_, kPerBGEntries, map)) {
        int32_t* end = std::find(fought_, fought_ + kPerBGEntries, -1);
        if (end != fought_ + kPerBGEntries) *end = map;
    }
    for (int i = 0; i < pendingCount_; ++i) {
        if (pending_[i] != map) continue;
        // The last entry fills the gap, so the order is not kept: taking 4 out of 4, 7, 9 leaves
        // 9, 7.
        pending_[i] = pending_[pendingCount_ - 1];
        pending_[pendingCount_ - 1] = -1;
        --pendingCount_;
        break;
    }
}

void StrategicMap::AfterBattle(GameState* gs) {
    StrategicNode* n = currentBattleNode_;
    // After a reload the node is found again by the battle's map.
    if (!n && gs) n = FindNodeOfMap(gs->battle.mapIndex);
    if (!n) return;
    // Marking comes first, so the battle is already in the fought list while supply, control and
    // the node's tidy-up are worked out.
    MarkBattleFought(n);
    RunSupply(gs, kSupplyAfterBattle, n);
    UpdateAllControl(gs);
    n->TidyUp(gs);
    // The opponents look at the map last, when supply, control and the tidy-up have settled which
    // BGs remain. Either opponent may be absent.
    if (!IsNetworkGame()) {
        if (opponent_) opponent_->ForgetStale(*this);
        if (second_) second_->ForgetStale(*this);
    }
}

void StrategicMap::UpdateBattleNodeControl(GameState* gs) {
    if (!gs) return;
    if (StrategicNode* n = FindNodeOfMap(gs->battle.mapIndex)) n->UpdateControl(gs);
}

// --- the hook tables ------------------------------------------------------------------------------

namespace {
// Passes the battle session's calls on to the StrategicMap and turns its 255 for none into -1
// where the session expects that. `map` is used without a null test, so it must be set for as long
// as the table is installed.
class StrategicBattleHookTable : public BattleStrategicHooks {
public:
    StrategicMap* map = nullptr;

    bool NextPendingBattle(GameState* gs, PendingBattle* out) override {
        if (!out) return false;
        int m = -1, own = -1, other = -1;
        if (!map->NextPendingBattle(&m, &own, &other, 0)) return false;
        Fill(gs, out, m, own, other);
        // A group with an empty roster is filled before its battle.
        for (int side = 0; side < 2 && gs; ++side) {
            BGROUP_data_class* g = gs->campaign.battleGroups.At(out->group[side]);
            if (g != nullptr && !g->IsStatic() && g->roster.TeamCount() == 0) g->Refresh(gs);
        }
        return true;
    }
    // Unlike NextPendingBattle this leaves the current battle alone and fills no empty roster.
    bool PeekPendingBattle(GameState* gs, PendingBattle* out) override {
        if (!out) return false;
        int m = -1, own = -1, other = -1;
        if (!map->PeekPendingBattle(&m, &own, &other, 0)) return false;
        Fill(gs, out, m, own, other);
        return true;
    }
    BattleSupportSides GetBattleSupport(GameState*, int) override {
        uint8_t air = 255, mortar = 255, naval = 255;
        map->GetBattleSupport(nullptr, &air, &mortar, &naval);
        auto side = [](uint8_t v) { return v <= 2 ? static_cast<int>(v) : -1; };
        return BattleSupportSides{side(mortar), side(air), side(naval)};
    }
    void FillEntryZoneRecord(GameState*, CampaignBattleSetup* record) override {
        if (record) *record = map->BattleSetup();
    }
    void StoreBattleSetup(const CampaignBattleSetup& record) override { map->StoreBattleSetup(record); }
    int GetDefendingSide(GameState*, int) override { return map->HoldingSide(); }
    int ApplyDefeat(int group, GameState* gs) override { return map->ApplyDefeat(group, gs); }
    bool CheckCampaignEnd(GameState* gs) override {
        map->CheckCampaignEnd(gs);
        return map->IsCampaignOver();
    }
    void ApplyBattleOutcome(GameState* gs, int side, int code) override { map->ApplyBattleOutcome(gs, side, code); }
    void RetreatSideFromBattleNode(GameState* gs, int side) override { map->RetreatSideFromBattleNode(gs, side); }
    void DropBGSupport(int group, bool air, bool mortar, bool artillery) override {
        map->DropBGSupport(group, air, mortar, artillery);
    }
    void PrepareBattleNode(GameState* gs) override { map->PrepareBattleNode(gs); }
    bool DemolishBridge(int m) override { return map->DemolishBridge(m); }
    int GetBridgeTimer(int m) override { return map->GetBridgeTimer(m); }
    void ApplyBridgeToMap(int m) override { map->ApplyBridgeToMap(m); }
    void UpdateBattleNodeControl(GameState* gs) override { map->UpdateBattleNodeControl(gs); }
    void AfterBattle(GameState* gs) override { map->AfterBattle(gs); }
    int PendingBattleListHead(GameState*) override { return map->PendingCount(); }

private:
    // The session indexes groups by side number, not by local and other. When the local side is 1,
    // `own` goes to group[1] and `other` to group[0].
    void Fill(GameState*, PendingBattle* out, int m, int own, int other) const {
        const int L = map->LocalSide();
        out->map = m;
        out->group[L] = own;
        out->group[1 - L] = other;
    }
};

StrategicBattleHookTable gBattleHooks;

// Falls back to the middle stance, 2, while no strategic map exists.
unsigned StanceOfMap() {
    const StrategicMap* map = GetStrategicMap();
    return map ? map->GetAIStance() : 2;
}
}  // namespace

// Replaces the whole record, so HoldingSide, the deployment mask and the bridge checks answer from
// the new one from then on.
void StrategicMap::StoreBattleSetup(const CampaignBattleSetup& record) { setup_ = record; }

// The map is set before the table is installed, so no call can find it null. The lambdas keep
// their own copy of the pointer, so the map must outlive the hooks, and a replaced map needs a new
// install.
void InstallStrategicBattleHooks(StrategicMap* map) {
    gBattleHooks.map = map;
    InstallStrategicMapHooks(&gBattleHooks);
    MapServiceHooks h;
    h.strategic.mapHasBridge = [map](int m) { return map->MapHasBridge(m); };
    h.strategic.getMapBridge = [map](int m) {
        MapBridgeInfo info;
        int holder = 255, timer = -1;
        if (map->GetMapBridge(m, &holder, &timer, info.zones)) {
            // Any holder other than 0 or 1 becomes -1. When the map reports no bridge, the info
            // keeps its default side and timer.
            info.side = holder <= 1 ? holder : -1;
            info.timer = timer;
        }
        return info;
    };
    h.strategic.isBridgeZone = [map](int m, int zone) { return map->IsBridgeZone(m, zone); };
    h.strategic.isDeployCellAllowed = [map](int column, int row, int group, int teamType) {
        return map->IsDeployCellAllowed(column, row, group, teamType);
    };
    h.strategic.lastDeployRefusal = [map] { return static_cast<int>(map->LastError()); };
    h.strategic.chooseEntryZone = [map](int side, int m, int otherZone) {
        return static_cast<int>(map->FriendlyZoneOnMap(side, m, otherZone));
    };
    h.strategic.zoneTakeCost = [map](int zone, int group) { return map->ZoneBridgeWeight(zone, group); };
    h.strategic.objectiveZoneOfBG = [map](int group) { return map->AIObjectiveZone(group); };
    h.strategic.getBGSlotByte = [map](int group) { return map->GetBGSlotByte(group); };
    InstallMapServiceHooks(h);
    InstallStrategicStanceHook(StanceOfMap);
}

// The table is withdrawn before its map pointer is cleared, so the session never reaches a table
// without a map. The service hooks go as well, since their lambdas still point at the map.
void UninstallStrategicBattleHooks() {
    InstallStrategicMapHooks(nullptr);
    ResetStrategicMapServiceHooks();
    InstallStrategicStanceHook(nullptr);
    gBattleHooks.map = nullptr;
}
