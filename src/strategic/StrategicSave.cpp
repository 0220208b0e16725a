// The strategic part of a saved game, behind the game-state part: both
// sides' orders (166 bytes each, allowance first), the current day's four
// support values, the turn state and per-BG tables, the day weather, then one
// record per node (63 bytes, plus 8 for a bridge's state and 2 for the
// crossing mark of a link the node owns), then in single play the opponent's
// memory (768 bytes). docs/formats.md gives the offsets.
//
// One walk per record serves the writer and the reader, so the two cannot
// drift apart. The reader takes the whole part into a record of its own and
// checks every value before anything of the map changes; a presence byte is
// checked (0 or 1) before it sizes what follows, and its bytes are consumed
// whatever the node has.
#include <algorithm>
#include <vector>

#include "state/BattleGroups.h"
#include "state/BinaryFields.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"
#include "rules/GameRandom.h"

namespace {

constexpr int32_t kFirstStrategicPartStamp = 20121104;

struct SavedNodeRecord {
    int32_t bg[kNodeSlots] = {-1, -1, -1, -1};
    uint8_t moveTarget[kNodeSlots] = {255, 255, 255, 255};
    uint8_t entryDirection[kNodeSlots] = {255, 255, 255, 255};
    int16_t entryKind[kNodeSlots] = {};
    int32_t known[kNodeSlots] = {-1, -1, -1, -1};
    uint8_t fought[kNodeSlots] = {};
    uint8_t slotFlags[kNodeSlots] = {};
    uint8_t zoneChoice[kNodeSlots] = {255, 255, 255, 255};
    uint8_t owner = 255;
    uint8_t bridgePresent = 0;
    int16_t bridgeFlags = 0;
    int32_t bridgeTimer = 0;
    int16_t bridgeProgress = 0;
    uint8_t linkPresent = 0;
    int16_t crossingMark = 0;
};

struct SavedStrategicPart {
    SideOrders orders[2];
    // The current day's air support (side 0, side 1) and air re-supply (side 0, side 1).
    int32_t dayValues[4] = {};
    int32_t sideCount[2] = {};
    int32_t fought[kPerBGEntries] = {};
    int32_t turnOfDay = 0;
    uint8_t turnDone = 1;
    uint8_t rest[kPerBGEntries] = {};
    int32_t turnStates[kPerBGEntries] = {};
    uint8_t turnOpened = 0;
    int32_t turnValues[kPerBGEntries] = {};
    int32_t pending[kPerBGEntries] = {};
    int32_t weather[kCampaignMaxDays] = {};
    uint8_t currentBattleMap = 255;
    uint8_t nightTurn = 0;
    uint8_t linkPermission[2] = {};
    std::vector<SavedNodeRecord> nodes;
};

struct StrategicPartOut {
    FILE* f;
    bool U8(uint8_t& v) { return WriteU8(f, v); }
    bool I16(int16_t& v) { return WriteI16(f, v); }
    bool I32(int32_t& v) { return WriteI32(f, v); }
};

struct StrategicPartIn {
    FILE* f;
    bool U8(uint8_t& v) { return ReadU8(f, &v); }
    bool I16(int16_t& v) { return ReadI16(f, &v); }
    bool I32(int32_t& v) { return ReadI32(f, &v); }
};

template <typename IO, typename T, size_t N>
bool WalkI32s(IO& io, T (&a)[N]) {
    for (T& v : a)
        if (!io.I32(v)) return false;
    return true;
}
template <typename IO, size_t N>
bool WalkU8s(IO& io, uint8_t (&a)[N]) {
    for (uint8_t& v : a)
        if (!io.U8(v)) return false;
    return true;
}

// A side's orders, the save's 166-byte form (each allowance before its list).
template <typename IO>
bool WalkSavedOrders(IO& io, SideOrders& o) {
    return io.I32(o.airSupportAllowance) && WalkI32s(io, o.airSupportBGs) && io.I32(o.mortarAllowance) &&
           WalkI32s(io, o.mortarSupportBGs) && io.I32(o.navalAllowance) && WalkI32s(io, o.navalSupportBGs) &&
           io.I32(o.airResupplyAllowance) && WalkU8s(io, o.airResupplyMaps) && WalkU8s(io, o.airStrikeMaps) &&
           WalkU8s(io, o.bombardmentMaps);
}

template <typename IO>
bool WalkNodeRecord(IO& io, SavedNodeRecord& n) {
    bool ok = WalkI32s(io, n.bg) && WalkU8s(io, n.moveTarget) && WalkU8s(io, n.entryDirection);
    for (int16_t& v : n.entryKind) ok = ok && io.I16(v);
    ok = ok && WalkI32s(io, n.known) && WalkU8s(io, n.fought) && WalkU8s(io, n.slotFlags) &&
         WalkU8s(io, n.zoneChoice) && io.U8(n.owner) && io.U8(n.bridgePresent);
    // A presence byte is checked before it says how much follows.
    if (!ok || n.bridgePresent > 1) return false;
    if (n.bridgePresent == 1 && !(io.I16(n.bridgeFlags) && io.I32(n.bridgeTimer) && io.I16(n.bridgeProgress)))
        return false;
    if (!io.U8(n.linkPresent) || n.linkPresent > 1) return false;
    return n.linkPresent == 0 || io.I16(n.crossingMark);
}

template <typename IO>
bool WalkStrategicPart(IO& io, SavedStrategicPart& p) {
    bool ok = WalkSavedOrders(io, p.orders[0]) && WalkSavedOrders(io, p.orders[1]) && WalkI32s(io, p.dayValues) &&
              WalkI32s(io, p.sideCount) && WalkI32s(io, p.fought) && io.I32(p.turnOfDay) && io.U8(p.turnDone) &&
              WalkU8s(io, p.rest) && WalkI32s(io, p.turnStates) && io.U8(p.turnOpened) &&
              WalkI32s(io, p.turnValues) && WalkI32s(io, p.pending) && WalkI32s(io, p.weather) &&
              io.U8(p.currentBattleMap) && io.U8(p.nightTurn) && WalkU8s(io, p.linkPermission);
    for (SavedNodeRecord& n : p.nodes) ok = ok && WalkNodeRecord(io, n);
    return ok;
}

// --- the checks of a read part ----------------------------------------------------------------

bool IsFlagByte(uint8_t v) { return v <= 1; }
bool IsMapOrNone(int v, int mapCount) { return v == 255 || (v >= 0 && v < mapCount); }
bool IsListedMap(int32_t v, int mapCount) { return v == -1 || (v >= 0 && v < mapCount); }
bool IsTurnState(int32_t v) { return v == -1 || v == 0 || v == 1 || (v >= 3 && v <= 5); }

// A list of maps as the writers leave it: maps first, each once, then -1s.
bool IsPackedMapList(const int32_t* list, int count, int mapCount) {
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        if (!IsListedMap(list[i], mapCount)) return false;
        if (list[i] == -1) {
            ended = true;
            continue;
        }
        if (ended) return false;
        for (int j = 0; j < i; ++j)
            if (list[j] == list[i]) return false;
    }
    return true;
}

// Counters and timers the turn's arithmetic adds to: far from overflow.
constexpr int32_t kSavedCounterLimit = 1 << 30;
bool IsSavedCounter(int32_t v) { return v >= -kSavedCounterLimit && v <= kSavedCounterLimit; }

// -1, or a BG of the game state on that side.
bool IsSupportBG(int32_t bg, int side, const GameState* gs) {
    if (bg == -1) return true;
    const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bg) : nullptr;
    return g != nullptr && g->side == side;
}

bool SavedOrdersInRange(const SideOrders& o, int side, const GameState* gs, int mapCount) {
    for (int32_t a : {o.airResupplyAllowance, o.airSupportAllowance, o.mortarAllowance, o.navalAllowance})
        if (a < -1 || a > 10) return false;
    for (const int32_t* list : {o.airSupportBGs, o.mortarSupportBGs, o.navalSupportBGs})
        for (int k = 0; k < kSupportEntries; ++k)
            if (!IsSupportBG(list[k], side, gs)) return false;
    for (const uint8_t* list : {o.airResupplyMaps, o.airStrikeMaps, o.bombardmentMaps})
        for (int k = 0; k < kSupportEntries; ++k)
            if (!IsMapOrNone(list[k], mapCount)) return false;
    return true;
}

bool NodeRecordInRange(const SavedNodeRecord& n, const GameState* gs, int mapCount, std::vector<uint8_t>& seen) {
    const int mobile = gs ? gs->campaign.battleGroups.Count() - gs->campaign.battleGroups.staticCount : 0;
    for (int i = 0; i < kNodeSlots; ++i) {
        const int32_t b = n.bg[i];
        if (b != -1) {
            // A mobile BG of the slot's side, in one slot of all nodes, slots packed.
            const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(b) : nullptr;
            if (b < 0 || b >= kPerBGEntries || b >= mobile || !g || g->side != i / 2 || seen[b]) return false;
            seen[b] = 1;
            if ((i & 1) == 1 && n.bg[i - 1] == -1) return false;
        }
        const uint8_t entry = n.entryDirection[i], zone = n.zoneChoice[i];
        if (!IsMapOrNone(n.moveTarget[i], mapCount)) return false;
        if (!(IsMapOrNone(entry, mapCount) || entry == kArrivedFromOutside || entry == kParachuteDrop)) return false;
        if (n.entryKind[i] < 0 || n.entryKind[i] > 3) return false;
        if (!IsFlagByte(n.fought[i])) return false;
        if ((n.slotFlags[i] & ~(kSlotMoveBarred | kSlotAbsorbedGarrison | kSlotDeployAnywhere)) != 0) return false;
        if (!(zone < kMapZones || zone == kParachuteDrop || zone == kArrivedFromOutside || zone == 255)) return false;
    }
    // A bridge's timer and repair progress are added to each turn.
    if (n.bridgePresent == 1 && (!IsSavedCounter(n.bridgeTimer) || n.bridgeProgress < 0 || n.bridgeProgress > 32000))
        return false;
    return n.owner <= 2 || n.owner == 255;
}

bool StrategicPartInRange(const SavedStrategicPart& p, const GameState* gs, int mapCount) {
    for (int side = 0; side < 2; ++side)
        if (!SavedOrdersInRange(p.orders[side], side, gs, mapCount)) return false;
    for (int32_t v : p.dayValues)
        if (v < 0 || v > 10) return false;
    if (!IsFlagByte(p.turnDone) || !IsFlagByte(p.turnOpened) || !IsFlagByte(p.nightTurn) ||
        !IsFlagByte(p.linkPermission[0]) || !IsFlagByte(p.linkPermission[1]) ||
        !IsMapOrNone(p.currentBattleMap, mapCount))
        return false;
    for (int i = 0; i < kPerBGEntries; ++i) {
        if (!IsFlagByte(p.rest[i]) || !IsTurnState(p.turnStates[i]) || p.turnValues[i] < -1 || p.turnValues[i] > 6)
            return false;
    }
    if (!IsPackedMapList(p.pending, kPerBGEntries, mapCount) || !IsPackedMapList(p.fought, kPerBGEntries, mapCount))
        return false;
    if (p.turnOfDay < 0 || p.turnOfDay >= std::max(gCampaignRules.turnsPerDay, 1)) return false;
    if (!IsSavedCounter(p.sideCount[0]) || !IsSavedCounter(p.sideCount[1])) return false;
    std::vector<uint8_t> seen(kPerBGEntries, 0);
    for (const SavedNodeRecord& n : p.nodes)
        if (!NodeRecordInRange(n, gs, mapCount, seen)) return false;
    return true;
}

// The context of a load's fresh map: the default context reading the given
// game state instead of the current one.
class BoundStrategicContext : public StrategicContext {
public:
    explicit BoundStrategicContext(GameState* gs) : gs_(gs) {}
    GameState* State() const override { return gs_; }

private:
    GameState* gs_;
};

}  // namespace

std::shared_ptr<StrategicContext> StrategicContext::ForState(GameState* gs) const {
    return std::make_shared<BoundStrategicContext>(gs);
}

// The map's fields to and from the part's record.
class StrategicPartIO {
public:
    static void Capture(const StrategicMap& m, SavedStrategicPart& p) {
        p.orders[0] = m.orders_[0];
        p.orders[1] = m.orders_[1];
        const bool inTables = m.day_ >= 0 && m.day_ < kCampaignMaxDays;
        for (int s = 0; s < 2; ++s) {
            // A day past the tables has no values: 0 is written.
            p.dayValues[s] = inTables ? m.airSupport_[s][m.day_] : 0;
            p.dayValues[2 + s] = inTables ? m.airResupply_[s][m.day_] : 0;
            p.sideCount[s] = m.sideCount_[s];
            p.linkPermission[s] = m.linkPermission_[s];
        }
        std::copy(m.fought_, m.fought_ + kPerBGEntries, p.fought);
        p.turnOfDay = m.turnOfDay_;
        p.turnDone = m.turnDone_;
        std::copy(m.rest_, m.rest_ + kPerBGEntries, p.rest);
        std::copy(m.turnStates_, m.turnStates_ + kPerBGEntries, p.turnStates);
        p.turnOpened = m.turnOpened_;
        std::copy(m.turnValues_, m.turnValues_ + kPerBGEntries, p.turnValues);
        std::copy(m.pending_, m.pending_ + kPerBGEntries, p.pending);
        std::copy(m.dayWeather_, m.dayWeather_ + kCampaignMaxDays, p.weather);
        p.currentBattleMap = m.currentBattleMap_;
        p.nightTurn = m.nightTurn_;
        p.nodes.clear();
        for (const auto& np : m.nodes_) {
            const StrategicNode& n = *np;
            SavedNodeRecord r;
            for (int i = 0; i < kNodeSlots; ++i) {
                r.bg[i] = n.bg[i];
                r.moveTarget[i] = n.moveTarget[i];
                r.entryDirection[i] = n.entryDirection[i];
                r.entryKind[i] = n.entryKind[i];
                r.known[i] = n.known[i];
                r.fought[i] = n.fought[i];
                r.slotFlags[i] = n.slotFlags[i];
                r.zoneChoice[i] = n.zoneChoice[i];
            }
            r.owner = n.owner;
            if (n.bridge) {
                r.bridgePresent = 1;
                r.bridgeFlags = n.bridge->flags;
                r.bridgeTimer = n.bridge->timer;
                r.bridgeProgress = n.bridge->progress;
            }
            // A link is saved with the node of its lower map.
            if (const ConditionalMapLink* l = m.LinkAt(n.linkIndex); l && LinkOtherMap(*l, n.mapIndex) != 255 &&
                                                                      LinkOtherMap(*l, n.mapIndex) > n.mapIndex) {
                r.linkPresent = 1;
                r.crossingMark = l->state;
            }
            p.nodes.push_back(r);
        }
    }

    // p has been checked whole.
    static void Store(StrategicMap& m, const SavedStrategicPart& p) {
        m.orders_[0] = p.orders[0];
        m.orders_[1] = p.orders[1];
        const bool inTables = m.day_ >= 0 && m.day_ < kCampaignMaxDays;
        for (int s = 0; s < 2; ++s) {
            if (inTables) {
                m.airSupport_[s][m.day_] = p.dayValues[s];
                m.airResupply_[s][m.day_] = p.dayValues[2 + s];
            }
            m.sideCount_[s] = p.sideCount[s];
            m.linkPermission_[s] = p.linkPermission[s];
        }
        std::copy(p.fought, p.fought + kPerBGEntries, m.fought_);
        m.turnOfDay_ = p.turnOfDay;
        m.turnDone_ = p.turnDone;
        std::copy(p.rest, p.rest + kPerBGEntries, m.rest_);
        std::copy(p.turnStates, p.turnStates + kPerBGEntries, m.turnStates_);
        m.turnOpened_ = p.turnOpened;
        std::copy(p.turnValues, p.turnValues + kPerBGEntries, m.turnValues_);
        std::copy(p.pending, p.pending + kPerBGEntries, m.pending_);
        std::copy(p.weather, p.weather + kCampaignMaxDays, m.dayWeather_);
        m.currentBattleMap_ = p.currentBattleMap;
        m.nightTurn_ = p.nightTurn;
        for (size_t k = 0; k < m.nodes_.size(); ++k) {
            StrategicNode& n = *m.nodes_[k];
            const SavedNodeRecord& r = p.nodes[k];
            for (int i = 0; i < kNodeSlots; ++i) {
                n.bg[i] = r.bg[i];
                n.moveTarget[i] = r.moveTarget[i];
                n.entryDirection[i] = r.entryDirection[i];
                n.entryKind[i] = r.entryKind[i];
                n.known[i] = r.known[i];
                n.fought[i] = r.fought[i];
                n.slotFlags[i] = r.slotFlags[i];
                n.zoneChoice[i] = r.zoneChoice[i];
            }
            n.owner = r.owner;
            // The state bytes apply only where the rebuilt node has the bridge or owns the link.
            if (r.bridgePresent == 1 && n.bridge) {
                n.bridge->flags = r.bridgeFlags;
                n.bridge->timer = r.bridgeTimer;
                n.bridge->progress = r.bridgeProgress;
                BridgeComputeCentreTile(*n.bridge, m.State());  // only when its map is the loaded battle map
            }
            if (ConditionalMapLink* l = m.LinkAt(n.linkIndex);
                r.linkPresent == 1 && l && LinkOtherMap(*l, n.mapIndex) != 255 && LinkOtherMap(*l, n.mapIndex) > n.mapIndex)
                l->state = r.crossingMark;
            n.deploymentMask.clear();
            n.maskColumns = n.maskRows = 0;
        }
    }
};

// --- the part -------------------------------------------------------------------------------------

bool StrategicMap::Write(FILE* file) {
    if (!file) return false;
    SavedStrategicPart p;
    StrategicPartIO::Capture(*this, p);
    StrategicPartOut out{file};
    bool ok = WalkStrategicPart(out, p);
    if (opponent_) ok = ok && opponent_->Write(file);
    return ok;
}

bool StrategicMap::ReadSavedPart(FILE* file, int32_t stamp, GameState* gs) {
    // An older stamp: refused before anything is read.
    if (!file || stamp < kFirstStrategicPartStamp) return false;
    if (!gs) gs = State();
    SavedStrategicPart p;
    p.nodes.resize(nodes_.size());
    StrategicPartIn in{file};
    if (!WalkStrategicPart(in, p) || !StrategicPartInRange(p, gs, MapCount())) return false;
    // The opponent's memory: a file that ends where it would start gives all
    // -1; one cut short, or with a kind outside -1..7, is refused. A network
    // game has no opponent: the memory of a game saved in single play is
    // checked the same way and dropped.
    auto memory = std::make_unique<StrategicAI>(opponent_ ? opponent_->Side() : 0);
    const int next = std::fgetc(file);
    if (next != EOF && (std::ungetc(next, file) == EOF || !memory->Read(file))) return false;
    StrategicPartIO::Store(*this, p);
    if (opponent_) std::copy(memory->memory, memory->memory + kEnemyMemoryMaps, opponent_->memory);
    return true;
}

void StrategicMap::ApplyAfterLoadRules(GameState* gs) {
    if (!gs) gs = State();
    for (auto& n : nodes_) n->FixAfterLoad(gs);
    pendingCount_ = 0;
    for (int i = 0; i < MapCount(); ++i)
        if (pending_[i] != -1) ++pendingCount_;
    if (!context_->IsJoiner()) currentBattleMap_ = 255;
    RunSupply(gs, kSupplyNewCampaign, nullptr);  // mode 4, the after-load pass
    // The autosave after the last turn's battle lets that turn advance, which
    // moves the calendar past the last turn before the end test sees it: a
    // game loaded from such a file is over (the set-up opens its debriefing),
    // not a turn beyond the operation's or campaign's last.
    if (LastTurnPassed(gs)) campaignEnded_ = 1;
}

bool StrategicMap::Read(FILE* file, int32_t stamp, GameState* gs) {
    if (!gs) gs = State();
    if (!ReadSavedPart(file, stamp, gs)) return false;
    ApplyAfterLoadRules(gs);
    return true;
}

// --- the load's staged read -------------------------------------------------------------------------

bool StrategicMap::ReadStaged(FILE* file, int32_t stamp, GameState* gs) {
    staged_.reset();
    stagedFor_ = nullptr;
    if (!gs) return false;
    // A refused part leaves the running game as it was, its generator too
    // (the fresh map's NewCampaign draws).
    const int32_t seed = GetRandomSeed();
    auto fresh = std::make_unique<StrategicMap>(context_->ForState(gs));
    fresh->zoneReader_ = zoneReader_;
    fresh->terrainReader_ = terrainReader_;
    fresh->network_ = network_;
    if (!fresh->NewCampaign(gs) || !fresh->Read(file, stamp, gs)) {
        SetRandomSeed(seed);
        return false;
    }
    staged_ = std::move(fresh);
    stagedFor_ = gs;
    return true;
}

void StrategicMap::AdoptStaged(GameState* gs) {
    if (!staged_ || !gs || stagedFor_ != gs) return;
    std::unique_ptr<StrategicMap> fresh = std::move(staged_);
    stagedFor_ = nullptr;
    // Kept: what makes this the game's map (context, zone and terrain
    // readers, network, observer, second opponent) and the two turn flags,
    // which outlive a load.
    std::shared_ptr<StrategicContext> context = context_;
    MapZoneReader reader = zoneReader_;
    MapTerrainReader terrainReader = terrainReader_;
    StrategicAI* second = second_;
    StrategicNetwork* network = network_;
    StrategicObserver* observer = observer_;
    const bool endOfTurn = endOfTurnFlag_, advanced = advancedFlag_;
    *this = std::move(*fresh);
    context_ = std::move(context);
    zoneReader_ = std::move(reader);
    terrainReader_ = std::move(terrainReader);
    // The second opponent stays attached, without targets, as the built-in
    // one comes back from the load.
    second_ = second;
    if (second_) second_->Reset();
    network_ = network;
    observer_ = observer;
    endOfTurnFlag_ = endOfTurn;
    advancedFlag_ = advanced;
    for (auto& n : nodes_) n->owner_ = this;
}

void StrategicMap::DiscardStaged(const GameState* gs) {
    if (gs && gs != stagedFor_) return;
    staged_.reset();
    stagedFor_ = nullptr;
}
