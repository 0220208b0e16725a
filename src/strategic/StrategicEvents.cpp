// The events of the end of a turn on the nodes: random redirections, merges,
// air strikes and bombardments, the movement of every BG with its clashes,
// exchanges and blocked moves, and the retreat after a lost battle. Every
// draw goes through StrategicMap::Random, in the order of the steps below.
#include <algorithm>
#include <vector>

#include "state/BattleGroupTables.h"
#include "state/GameState.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"

namespace {
bool IsZoneIndex(int z) { return z >= 0 && z < kMapZones; }
}  // namespace

// Without an observer the event is dropped; the moves and draws do not depend on it. Callers pass
// -1 for a field that does not apply.
void StrategicMap::Post(int kind, int side, int bg, int map, int secondMap, int slot, int secondSlot) {
    if (observer_) observer_->Event(StrategicEvent{kind, side, bg, map, secondMap, slot, secondSlot});
}

// --- redirections ---------------------------------------------------------------------------------

void StrategicMap::RedirectMoves() {
    const GameState* gs = State();
    for (auto& np : nodes_) {
        StrategicNode& n = *np;
        for (int s = 0; s < 2; ++s) {
            // A day outside the table counts as chance 0. Such a side, or one with the obey option
            // set, is skipped before the draw and so uses no random number.
            const int r = day_ >= 0 && day_ < kCampaignMaxDays ? gCampaignRules.redirect[s][day_] : 0;
            if (r < 1 || (gs && gs->campaign.params.options.obey[s])) continue;
            for (int k = 0; k < 2; ++k) {
                const int i = s * 2 + k;
                if (n.bg[i] == -1 || n.moveTarget[i] == 255) continue;
                // The draw serves twice: below r it redirects the BG, and it also picks where the
                // search through the options starts.
                const int x = Random(100);  // draw: one per moving BG
                if (x >= r) continue;
                int options[kMaxNeighbours];
                const int count = n.ListEntryOptions(s, k, options, false);
                if (count <= 1) continue;
                // Parallel zones list a map twice: try each option once at most.
                int target = -1;
                // With x = 7 and 3 options the search runs through indexes 1, 2, 0 and takes the
                // first map that differs from the ordered one. If each entry names the ordered
                // map, the order stays.
                for (int t = 0; t < count && target < 0; ++t)
                    if (options[(x + t) % count] != n.moveTarget[i]) target = options[(x + t) % count];
                if (target < 0) continue;
                const int bg = n.bg[i];
                n.ClearMoveOrder(s, k);
                n.OrderMove(bg, target);
                SetTurnValue(bg, 1);
                Post(10, s, bg, n.mapIndex, target, k, -1);
            }
        }
    }
}

// --- merges -----------------------------------------------------------------------------------------

bool StrategicNode::MergeSideBGs(int side, GameState* gs) {
    // Joins the two BGs of a side into one, so both slots must be filled. The higher formation
    // type absorbs the other; at equal types the larger sum of the two table values decides, and a
    // full tie goes to slot 0. A BG without a table entry counts as 0.
    if (!gs || side < 0 || side > 1 || !SideSlotsFull(side)) return false;
    BattleGroupList& list = gs->campaign.battleGroups;
    BGROUP_data_class* first = list.At(bg[side * 2]);
    BGROUP_data_class* second = list.At(bg[side * 2 + 1]);
    if (!first || !second) return false;
    bool firstAbsorbs = first->formationType > second->formationType;
    if (first->formationType == second->formationType) {
        auto profile = [](const BGROUP_data_class* g) {
            const BGTableEntry* e = gBGTable.Entry(g->tableIndex);
            return e ? e->values[2] + e->values[3] : 0;
        };
        firstAbsorbs = !(profile(first) < profile(second));
    }
    BGROUP_data_class* absorber = firstAbsorbs ? first : second;
    // The absorbed BG's index is taken here because the slots change when it is withdrawn.
    const int absorbed = firstAbsorbs ? bg[side * 2 + 1] : bg[side * 2];
    // The force moves over first. If the merge is refused, the function returns before support or
    // slots have changed, and both BGs stay.
    if (!absorber->MergeForceFrom(list.At(absorbed), gs)) return false;
    owner_->RemoveAllSupport(absorbed);
    WithdrawBG(absorbed, false, gs);
    return true;
}

// Merges at most one garrison per call, trying side 0 first, and always into the BG in slot 0.
bool StrategicNode::MergeGarrison(GameState* gs) {
    if (!gs) return false;
    for (int s = 0; s < 2; ++s) {
        if (bg[s * 2] == -1) continue;
        const int g = GarrisonOfSide(s);
        BGROUP_data_class* garrison = gs->campaign.battleGroups.At(g);
        BGROUP_data_class* first = gs->campaign.battleGroups.At(bg[s * 2]);
        // The garrison must be withdrawn before its force is merged; if that fails, the loop goes
        // on to the other side.
        if (!garrison || !first || !garrison->Withdraw(gs, true, 0, supply[s], -1)) continue;
        first->MergeForceFrom(garrison, gs);
        // The mark stays until MoveFrom handles this BG with a move order.
        slotFlags[s * 2] |= kSlotAbsorbedGarrison;
        return true;
    }
    return false;
}

// --- strikes ----------------------------------------------------------------------------------------

void StrategicNode::ApplyStrikes() {
    // A side strikes a map once with each kind, however many of its entries name it. Air comes
    // before bombardment and side 0 before side 1, which fixes the order of the draws.
    StrategicMap& map = *owner_;
    for (int s = 0; s < 2; ++s) {
        const SideOrders& o = map.Orders(s);
        if (std::find(o.airStrikeMaps, o.airStrikeMaps + kSupportEntries, mapIndex) != o.airStrikeMaps + kSupportEntries)
            Strike(s, true);
        if (std::find(o.bombardmentMaps, o.bombardmentMaps + kSupportEntries, mapIndex) !=
            o.bombardmentMaps + kSupportEntries)
            Strike(s, false);
    }
}

// An air strike (air) or a bombardment by side S on this map. The codes are
// those of a local striker or target; PostStrike turns them into what the
// local side may know.
void StrategicNode::Strike(int S, bool air) {
    // Both sides' BGs on the map lose strength, the striker's own less than the target's. An air
    // strike hits each BG here, a bombardment only those with a move order.
    StrategicMap& map = *owner_;
    GameState* gs = map.State();
    const int L = map.LocalSide();
    bool posted = false;
    auto post = [&](int code, int side, int b, int slot) {
        posted = true;
        // Known: the local side's own, or an enemy the local side sees on
        // this map as the screen shows it (its see-enemy option, both enemy
        // slots filled, or reconnaissance), so a log line never calls a group
        // on the map unidentified while its icon and name stand there.
        const bool known = side == L || (L >= 0 && L <= 1 && side == 1 - L && GetOpponentBGIfKnown(L, slot) == b);
        // For a local strike, an enemy that is not known is posted under another code with BG and
        // slot as -1, so the event gives away nothing but the map. For an enemy strike, the local
        // side's own losses pass through unchanged, and the enemy's own are posted only if known.
        if (S == L) {
            if (side != S) {
                const int knownCode = air ? 17 : 19, unknownCode = air ? 18 : 29;
                if (known) map.Post(knownCode, side, b, mapIndex, -1, slot, -1);
                else map.Post(unknownCode, side, -1, mapIndex, -1, -1, -1);
            } else {
                map.Post(code, side, b, mapIndex, -1, slot, -1);
            }
        } else if (side == L) {
            map.Post(code, side, b, mapIndex, -1, slot, -1);
        } else if (known) {
            map.Post(air ? 22 : 23, side, b, mapIndex, -1, slot, -1);
        }
    };
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int b = bg[i * 2 + k];
            if (b == -1) continue;
            const bool moving = moveTarget[i * 2 + k] != 255;
            if (!air && !moving) continue;
            const bool target = i != S;
            // Only air damage doubles for a mover: a moving target loses 228 and the striker's own
            // moving BG 162. A bombardment takes 81 or 36.
            int damage = air ? (target ? 114 : 81) : (target ? 81 : 36);
            if (air && moving) damage *= 2;
            if (target && moving) {
                const int chance = air ? 350 : 162;
                // Turn values 4 and 6 mark a cancelled move, 3 and 5 a move that goes on after a
                // hit. ClashValue later takes one point off for 3 or 5.
                if (map.Random(0) < chance) {  // draw: the cancel roll of a moving target
                    map.ResetBGTurnState(b);
                    map.SetTurnValue(b, air ? 4 : 6);
                    post(air ? 13 : 14, i, b, k);
                } else {
                    map.SetTurnValue(b, air ? 3 : 5);
                    post(air ? 15 : 16, i, b, k);
                }
            }
            // Drawn for targets too, although only the striker's side uses it; leaving it out
            // there would shift the later draws. The strength loss is the full damage whatever the
            // draw gives.
            const int d = map.Random(damage);  // draw: decides only the own side's posting
            if (BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(b) : nullptr) g->AdjustStrength(-damage);
            if (!target && d > 0) post(air ? 20 : 21, i, b, k);
            else if (target && air && !moving && !posted) post(15, i, b, k);
        }
    }
    // A local strike that posted nothing still gets one event, for example a bombardment that
    // found only BGs without orders.
    if (!posted && S == L) map.Post(air ? 28 : 29, S, -1, mapIndex, -1, -1, -1);
}

// --- movement -----------------------------------------------------------------------------------

namespace {
// The strength of a BG in a clash, from 0 to 4. A hit while moving costs one point, but level 0
// stays 0, and a missing BG also counts as 0.
int ClashValue(const StrategicMap& map, const GameState* gs, int b) {
    const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(b) : nullptr;
    int v = g ? g->AdjustedForceLevel() : 0;
    const int tv = map.TurnValue(b);
    if (tv == 3 || tv == 5) v -= 1;
    return std::clamp(v, 0, 4);
}
}  // namespace

// Moves a BG from one node into this one and returns its slot, or -1. The pending record supplies
// the known value and link state for a BG that has already left its slot; if it still stands in
// one, the slot's values are used.
int StrategicNode::MoveBGInto(int bgIndex, StrategicNode& from, const PendingArrival* pending) {
    StrategicMap& map = *owner_;
    const GameState* gs = map.State();
    const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bgIndex) : nullptr;
    if (!g || g->side > 1) return -1;
    const int s = g->side;
    // Entry kind, supply and slot data are read before RemoveSlot, which empties or shifts the
    // slots they come from.
    const int kind = from.EntryKind(s, mapIndex);
    const uint8_t m = from.supply[s];
    const int oldSlot = from.SlotOfBG(bgIndex);
    int32_t knownValue = pending ? pending->known : -1;
    int16_t ls = pending ? pending->linkState : 0;
    if (oldSlot >= 0) {
        knownValue = from.known[s * 2 + oldSlot];
        ls = from.linkState[s * 2 + oldSlot];
        from.RemoveSlot(s, oldSlot);
    }
    const int slot = PlaceBG(bgIndex);
    // By now the BG has left its old node, so callers must make sure of a free slot first.
    if (slot < 0) return -1;
    const int i = s * 2 + slot;
    known[i] = knownValue;
    entryDirection[i] = from.mapIndex;
    // Acts only when the supply here is below that of the node it came from. A source supply of 3
    // then gives 3, or 1 with link state 1, or 0 with link state 2.
    if (supply[s] < m) supply[s] = ls == 1 ? (m > 0 ? 1 : 0) : ls == 2 ? 0 : m;
    uint8_t zone = ZoneLeadingTo(from.mapIndex, kind);
    // With entry kind 3, a second BG that would get the same zone as the first takes the zone for
    // kind 2.
    if (slot == 1 && zone == zoneChoice[s * 2] && kind == 3) zone = ZoneLeadingTo(from.mapIndex, 2);
    zoneChoice[i] = zone;
    entryKind[i] = static_cast<int16_t>(kind);
    // The local side hears of its own moves, and of an enemy's only if that BG carries a known
    // value above 0.
    if (s == map.LocalSide() || knownValue > 0) map.Post(9, s, bgIndex, from.mapIndex, mapIndex, oldSlot, slot);
    // Turn state 0 keeps the lead: a mover landing in slot 1 goes to slot 0.
    if (slot == 1 && map.TurnState(bgIndex) == 0) {
        SwapBGSlots(s, 0, 1);
        return 0;
    }
    return slot;
}

// Works in two passes: clashes first, so that the losers' orders are gone before the second pass
// moves the remaining BGs.
void StrategicMap::MoveAll() {
    GameState* gs = State();
    // Clashes: BGs of opposite sides ordered across the same connection.
    for (auto& np : nodes_) {
        StrategicNode& P = *np;
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < 2; ++k) {
                const int i = c * 2 + k;
                const int mover = P.bg[i];
                const uint8_t t = P.moveTarget[i];
                if (mover == -1 || t == 255) continue;
                StrategicNode* Q = P.NeighbourNode(t);
                // A clash is looked for only when the target node is not owned by the mover's
                // side.
                if (!Q || Q->owner == c) continue;
                const int E = 1 - c;
                int opponent = -1, oppValue = -1;
                for (int m = 0; m < 2; ++m) {
                    const int b = Q->bg[E * 2 + m];
                    if (b == -1 || Q->moveTarget[E * 2 + m] != P.mapIndex) continue;
                    const int v = ClashValue(*this, gs, b);
                    // The search starts at -1, so an opponent of value 0 still counts. At equal
                    // values the one in the lower slot stays.
                    if (v > oppValue) {
                        opponent = b;
                        oppValue = v;
                    }
                }
                if (opponent == -1) continue;
                int value = ClashValue(*this, gs, mover);
                // Two BGs ordered to the same map clash together, with the stronger one's value.
                // This is worked out from slot 0; a mover in slot 1 is compared by its own value.
                if (k == 0 && P.bg[c * 2 + 1] != -1 && P.moveTarget[c * 2 + 1] == t)
                    value = std::max(value, ClashValue(*this, gs, P.bg[c * 2 + 1]));
                // The mover is stopped only if it is weaker, or equal and of side 0. At 2 against
                // 2 side 1 keeps its move, so a tie stops one side and not both.
                if (value > oppValue || (value == oppValue && c == 1)) continue;
                // The winner enters at once if its side has a free slot here; otherwise it keeps
                // its order for the second pass.
                if (!P.SideSlotsFull(E)) P.MoveBGInto(opponent, *Q, nullptr);
                bool swap = false;
                for (int m = 0; m < 2; ++m) {
                    if (P.bg[c * 2 + m] == -1 || P.moveTarget[c * 2 + m] != t) continue;
                    if (m == 1 && TurnState(P.bg[c * 2 + m]) == 0) swap = true;
                    P.ClearMoveOrder(c, m);
                }
                // Swapping inside the loop would change the slots it is still reading, so the swap
                // waits until the orders are cleared. The event then looks the mover's slot up
                // again.
                if (swap) P.SwapBGSlots(c, 0, 1);
                SetTurnValue(mover, 2);
                Post(12, c, mover, P.mapIndex, -1, P.SlotOfBG(mover), -1);
            }
        }
    }
    // Movement.
    std::array<uint8_t, kMaxMapsOnStrategicMap> visited{};
    std::vector<uint8_t> handled(kMaxMapsOnStrategicMap * kMaxMapsOnStrategicMap, 0);
    for (auto& np : nodes_)
        if (!visited[np->mapIndex]) MoveFrom(*np, visited, handled);
}

// Handles the BGs of one node. A BG enters its target if a slot is free there. If not, it changes
// places with a BG coming the other way, or the target's own movers are handled first by a nested
// call. If the target is still full, the BG waits for a slot or loses its order.
void StrategicMap::MoveFrom(StrategicNode& P, std::array<uint8_t, kMaxMapsOnStrategicMap>& visited,
                            std::vector<uint8_t>& handled) {
    visited[P.mapIndex] = 1;  // 1 while this call runs, 2 once it has returned
    for (int s = 0; s < 2; ++s) {
        for (int j = 0; j < 2; ++j) {
            const int i = s * 2 + j;
            const int b = P.bg[i];
            if (b == -1) continue;
            // ApplyDefeat sets the bar on a BG that has retreated; it is lifted here for each BG,
            // with or without an order.
            P.slotFlags[i] &= static_cast<uint8_t>(~kSlotMoveBarred);
            if (P.moveTarget[i] != 255) P.slotFlags[i] &= static_cast<uint8_t>(~kSlotAbsorbedGarrison);
            const uint8_t t = P.moveTarget[i];
            StrategicNode* Q = t != 255 ? P.NeighbourNode(t) : nullptr;
            if (!Q) continue;
            if (Q->SideSlotsFull(s)) {
                int back = -1;
                for (int m = 0; m < 2 && back < 0; ++m)
                    if (Q->moveTarget[s * 2 + m] == P.mapIndex) back = Q->bg[s * 2 + m];
                if (back != -1) {
                    // The two exchange places.
                    PendingArrival mine{b, P.mapIndex, P.known[i], P.linkState[i]};
                    const int theirSlot = Q->SlotOfBG(back);
                    // Both records are saved and both slots emptied before either BG enters. With
                    // the two nodes full, neither could be placed otherwise, and MoveBGInto can no
                    // longer read the values from the old slots.
                    PendingArrival theirs{back, Q->mapIndex, Q->known[s * 2 + theirSlot], Q->linkState[s * 2 + theirSlot]};
                    P.RemoveSlot(s, j);
                    Q->RemoveSlot(s, theirSlot);
                    Q->MoveBGInto(b, P, &mine);
                    P.MoveBGInto(back, *Q, &theirs);
                    --j;  // a BG that moved down into slot j is handled next
                    continue;
                }
                bool qMoves = false;
                for (int m = 0; m < 2; ++m)
                    if (Q->bg[s * 2 + m] != -1 && Q->moveTarget[s * 2 + m] != 255) qMoves = true;
                if (qMoves && !visited[Q->mapIndex]) {
                    MoveFrom(*Q, visited, handled);
                    handled[P.mapIndex * kMaxMapsOnStrategicMap + Q->mapIndex] = 1;
                }
            }
            // Asked again because the nested call may have freed a slot.
            if (!Q->SideSlotsFull(s)) {
                Q->MoveBGInto(b, P, nullptr);
                PendingArrival& waiting = P.pendingArrival[s];
                if (waiting.bg != -1) {
                    if (StrategicNode* source = FindNodeOfMap(waiting.fromMap)) {
                        // The waiting entry is copied and cleared before the move, so the node's
                        // one arrival place for this side is free again.
                        const PendingArrival w = waiting;
                        waiting = PendingArrival{};
                        P.MoveBGInto(w.bg, *source, &w);
                    }
                }
                // RemoveSlot has changed the slots, so the same index is looked at once more.
                --j;
                continue;
            }
            // A cycle of full nodes: Q is still being handled further up this
            // chain of calls (mark 1), so one of its BGs leaves once this call
            // returns: wait as Q's arrival until its slot frees. A node already
            // handled to its end (mark 2) keeps its BGs, and a BG waiting there
            // would never enter.
            if (visited[Q->mapIndex] == 1 && !handled[P.mapIndex * kMaxMapsOnStrategicMap + Q->mapIndex] &&
                Q->pendingArrival[s].bg == -1) {
                // Example with A, B and C full and one BG each going A to B, B to C and C to A:
                // the call for A runs B, which runs C. C's BG waits at A and frees a slot, B's BG
                // enters C, A's BG enters B, and then the waiting BG takes the place left in A.
                // Each node holds one waiting BG per side.
                Q->pendingArrival[s] = PendingArrival{b, P.mapIndex, P.known[i], P.linkState[i]};
                P.RemoveSlot(s, j);
                --j;
                continue;
            }
            // No way in: the BG stays where it is, without its order.
            P.ClearMoveOrder(s, j);
            SetTurnValue(b, 0);
            Post(11, s, b, P.mapIndex, -1, j, -1);
        }
    }
    visited[P.mapIndex] = 2;
}

// --- the retreat after a lost battle -------------------------------------------------------------

int StrategicNode::ApplyDefeat(int bgIndex, GameState* gs) {
    // Returns 0 when nothing could be done: no BG, no game state, or a BG that is not on this
    // node. The rest treats both BGs of the losing side, not just the one passed in.
    if (bgIndex < 0 || !gs) return 0;
    StrategicMap& map = *owner_;
    const int s = SideOfBG(bgIndex);
    if (s < 0) return 0;
    // Taken before the loop, which may empty the slots.
    const bool both = SideSlotsFull(s);
    // R marks a BG that went to a neighbouring map, G one that left through the rear zone. A BG
    // that does neither stays in its slot.
    bool R[2] = {false, false}, G[2] = {false, false};
    // Slot 1 goes first: removing slot 0 would move the other BG down, and the loop would miss it.
    for (int k = 1; k >= 0; --k) {
        const int i = s * 2 + k;
        const int b = bg[i];
        BGROUP_data_class* g = gs->campaign.battleGroups.At(b);
        // Both ways out cost 170 strength, so a BG with less cannot take either.
        if (!g || g->strength < 170) continue;
        std::vector<StrategicNode*> candidates;
        const uint8_t choice = zoneChoice[i];
        // If the BG's chosen zone is an edge zone, the map behind it is the preferred way back.
        // The other neighbours are tried only when that one is not open to it.
        if (IsZoneIndex(choice) && zones[choice].value == kEdgeZoneKind) {
            StrategicNode* q = NeighbourNode(zones[choice].lastValue);
            if (q && q->owner == s && !q->SideSlotsFull(s) && CanExitToward(s, q->mapIndex, k)) candidates.push_back(q);
        }
        if (candidates.empty())
            for (int n = 0; n < neighbourCount; ++n) {
                StrategicNode* q = neighbours[n];
                if (q && q->owner == s && !q->SideSlotsFull(s) && CanExitToward(s, q->mapIndex, k))
                    candidates.push_back(q);
            }
        if (!candidates.empty()) {
            // The draw is made even with a single candidate, so the number of draws does not
            // depend on how many there are.
            StrategicNode* q = candidates[static_cast<size_t>(map.Random(static_cast<int>(candidates.size())))];  // draw: the retreat's map
            RemoveSlot(s, k);
            const int slot = q->PlaceBG(b);
            const int j = s * 2 + slot;
            // The BG may not be moved again until the bar is lifted in the next movement.
            q->slotFlags[j] |= kSlotMoveBarred;
            q->known[j] = 2;
            q->entryDirection[j] = mapIndex;
            q->fought[j] = 1;
            q->ApplySupply(gs, kSupplyAfterBattle);
            g->AdjustStrength(-170);
            R[k] = true;
            continue;
        }
        const uint8_t rear = s == 0 ? kRearZoneSide0 : kRearZoneSide1;
        // With no neighbour to go to, the BG can still leave through a rear zone that its own side
        // holds. It then has no slot on a map. The zone list ends at the first value of 0.
        for (int z = 0; z < kMapZones && zones[z].value != 0; ++z) {
            if (zones[z].value < 1 || zones[z].lastValue != rear || ZoneHolder(z) != s) continue;
            RemoveSlot(s, k);
            g->AdjustStrength(-170);
            g->StampNextTurn(gs);
            g->supplyLevel = gs->scenario.supplyLevel[s];  // off the map: the level a load gives it
            G[k] = true;
            break;
        }
    }
    if (!both) return R[0] ? 2 + G[0] : 1;
    if (R[0] && G[0]) return R[1] ? 11 + G[1] : 6;
    if (R[0]) return R[1] ? 9 + G[1] : 5;
    return R[1] ? 7 + G[1] : 4;
}
