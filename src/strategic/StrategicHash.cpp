// The strategic state hash: one walk over the map in a fixed order, field by
// field, never struct bytes or pointers. Each group gets its own hasher, so a
// divergence between two runs shows where it lies; the whole hash folds the
// group hashes in order.
#include <string>

#include "state/GameState.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "core/StateHasher.h"

// Reduces a strategic map to ten named hashes, and those to a single number. The static walk reads
// the map's members directly and changes nothing; the two free functions after it are the entry
// points, one handing out the list and the other folding only its hash values. All ten groups are
// pushed on every call in the same order, even when an opponent or the game state is absent, so
// two runs can be compared entry by entry. Adding, dropping or moving a field changes the results,
// so hashes compare only between builds with the same walk.
class StrategicHashWalk {
public:
    static std::vector<StrategicHashGroup> Groups(const StrategicMap& m) {
        std::vector<StrategicHashGroup> out;
        {
            StateHasher h;
            for (const SideOrders& o : m.orders_) {
                for (int32_t v : o.airSupportBGs) h.I32(v);
                for (int32_t v : o.mortarSupportBGs) h.I32(v);
                for (int32_t v : o.navalSupportBGs) h.I32(v);
                // The byte arrays go in as runs of kSupportEntries, so each must hold at least
                // that many bytes; the lists above are fed to their own full length.
                h.Bytes(o.airResupplyMaps, kSupportEntries);
                h.Bytes(o.airStrikeMaps, kSupportEntries);
                h.Bytes(o.bombardmentMaps, kSupportEntries);
                h.I32(o.airResupplyAllowance);
                h.I32(o.airSupportAllowance);
                h.I32(o.mortarAllowance);
                h.I32(o.navalAllowance);
            }
            h.U8(m.linkPermission_[0]);
            h.U8(m.linkPermission_[1]);
            out.push_back({"orders", h.Value()});
        }
        {
            StateHasher h;
            h.I32(m.sideCount_[0]);
            h.I32(m.sideCount_[1]);
            h.I32(m.turnOfDay_);
            h.U8(m.turnDone_);
            h.U8(m.turnOpened_);
            h.U8(m.currentBattleMap_);
            h.U8(m.nightTurn_);
            h.U8(m.nightDone_);
            h.I32(m.day_);
            h.I32(m.lastError_);
            h.I32(m.pendingCount_);
            h.U8(m.startRecon_);
            h.I32(m.currentBattleBG_);
            h.U8(m.campaignEnded_);
            h.Bool(m.endOfTurnFlag_);
            h.Bool(m.advancedFlag_);
            // The node is identified by its map index, because its address could differ from run
            // to run; -1 means no current battle node.
            h.I32(m.currentBattleNode_ ? m.currentBattleNode_->mapIndex : -1);
            out.push_back({"turn", h.Value()});
        }
        {
            StateHasher h;
            h.Bytes(m.rest_, kPerBGEntries);
            for (int32_t v : m.turnValues_) h.I32(v);
            for (int32_t v : m.turnStates_) h.I32(v);
            out.push_back({"per-bg", h.Value()});
        }
        {
            StateHasher h;
            // Both loops cover the whole containers and do not stop at pendingCount_, which is
            // hashed in the turn group, so a value left past the count still changes this hash.
            for (int32_t v : m.pending_) h.I32(v);
            for (int32_t v : m.fought_) h.I32(v);
            out.push_back({"battle lists", h.Value()});
        }
        {
            StateHasher h;
            // Each day feeds nine values: its weather, then four support figures for side 0 and
            // the same four for side 1. All kCampaignMaxDays entries are covered, so a difference
            // planned for a later day shows at once.
            for (int d = 0; d < kCampaignMaxDays; ++d) {
                h.I32(m.dayWeather_[d]);
                for (int s = 0; s < 2; ++s) {
                    h.I32(m.airSupport_[s][d]);
                    h.I32(m.airResupply_[s][d]);
                    h.I32(m.mortar_[s][d]);
                    h.I32(m.naval_[s][d]);
                }
            }
            out.push_back({"days", h.Value()});
        }
        {
            StateHasher h;
            for (int16_t v : m.randomTable_) h.I16(v);
            h.I32(m.randomIndex_);
            out.push_back({"random", h.Value()});
        }
        {
            StateHasher h;
            // The set-up is hashed through its own byte form, so a field that ToBytes leaves out
            // would not be noticed here.
            for (uint8_t b : m.setup_.ToBytes()) h.U8(b);
            out.push_back({"set-up", h.Value()});
        }
        {
            StateHasher h;
            // Nodes are taken in the order the map stores them, and each pointer is dereferenced
            // unchecked, so the list must hold no null entry.
            for (const auto& np : m.nodes_) {
                const StrategicNode& n = *np;
                h.U8(n.mapIndex);
                for (int i = 0; i < kNodeSlots; ++i) {
                    h.I32(n.bg[i]);
                    h.I32(n.known[i]);
                    h.U8(n.moveTarget[i]);
                    h.U8(n.entryDirection[i]);
                    h.I16(n.entryKind[i]);
                    h.U8(n.fought[i]);
                    h.U8(n.slotFlags[i]);
                    h.U8(n.zoneChoice[i]);
                    h.I16(n.linkState[i]);
                }
                for (const PendingArrival& p : n.pendingArrival) {
                    h.I32(p.bg);
                    h.I32(p.fromMap);
                }
                h.U8(n.owner);
                h.U8(n.home);
                h.U8(n.supply[0]);
                h.U8(n.supply[1]);
                h.U8(n.sight[0]);
                h.U8(n.sight[1]);
                h.U8(n.parallelZones);
                h.I32(n.neighbourCount);
                h.Bytes(n.neighbourMap, kMaxNeighbours);
                // The mask's shape goes in before its bytes, so a 2 by 6 mask and a 3 by 4 mask
                // with the same twelve bytes are fed differently.
                h.I32(n.maskColumns);
                h.I32(n.maskRows);
                h.Bytes(n.deploymentMask.data(), n.deploymentMask.size());
                h.I32(n.linkIndex);
                // The presence flag is fed even without a bridge, so the optional fields after it
                // cannot be confused with the start of the next node.
                h.Bool(n.bridge != nullptr);
                if (n.bridge) {
                    // The bridge's zones, tiles and dividing line are not fed; the zone sides and
                    // the centre are.
                    const StrategicBridge& b = *n.bridge;
                    h.U8(b.map);
                    h.I16(b.kind);
                    h.I16(b.flags);
                    h.U8(b.holder);
                    h.I32(b.timer);
                    h.I16(b.attempts);
                    h.I16(b.repairTime);
                    h.I16(b.progress);
                    h.I16(b.centre);
                    h.Bytes(b.zoneSides, sizeof b.zoneSides);
                    h.U8(b.sidesComputed);
                }
            }
            // Links share the hasher of the nodes, so a difference in a link's state is reported
            // under "nodes".
            for (const ConditionalMapLink& l : m.links_) {
                h.I16(l.type);
                h.I16(l.state);
                h.U8(l.mapA);
                h.U8(l.mapB);
            }
            out.push_back({"nodes", h.Value()});
        }
        {
            StateHasher h;
            h.Bool(m.opponent_ != nullptr);
            // The second opponent (a test's or the runner's) only while attached,
            // so a game without one hashes as before.
            for (const StrategicAI* ai : {m.opponent_.get(), m.second_}) {
                if (!ai) continue;
                h.I32(ai->Side());
                for (const EnemyMemory& e : ai->memory) {
                    h.I32(e.turnOfDay);
                    h.I32(e.day);
                    h.I32(e.kind);
                }
            }
            out.push_back({"opponent", h.Value()});
        }
        {
            StateHasher h;
            std::string bytes;
            // Without a game state, or when serialising reports failure, nothing is fed and the
            // group keeps the value of a fresh hasher.
            if (const GameState* gs = m.State(); gs && SerializeGameStatePart(*gs, &bytes))
                h.Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            out.push_back({"game state", h.Value()});
        }
        return out;
    }
};

std::vector<StrategicHashGroup> StrategicStateHashGroups(const StrategicMap& map) {
    return StrategicHashWalk::Groups(map);
}

uint64_t StrategicStateHash(const StrategicMap& map) {
    StateHasher h;
    // Group names are not folded in, so renaming a group leaves this value alone, while reordering
    // the groups does not.
    for (const StrategicHashGroup& g : StrategicHashWalk::Groups(map)) h.U64(g.hash);
    return h.Value();
}
