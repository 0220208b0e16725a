/*
 * Moves the campaign state from the host to the joiner and converts its messages to and from
 * bytes. The joiner sends a control message, then dispatches what arrives until the session
 * reports the data done. The host waits for that request and answers with strategic data, owners
 * of zones in use, both sides' soldier records and the roster of the joiner's side. The Write and
 * Apply functions mirror each other field by field, so a change to one needs the same change in
 * the other. The handlers put on the pump apply strategic and roster messages and raise the
 * session's applied count, which drives the joiner's progress box.
 */
#include "net/NetCampaign.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/units/SoldierRules.h"
#include "state/BattleGroups.h"
#include "state/BattleStats.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/Roster.h"
#include "state/RosterInvariants.h"
#include "strategic/StrategicMap.h"
#include "net/HostControl.h"
#include "net/HostEvents.h"
#include "net/NetPump.h"
#include "net/NetRecords.h"
#include "net/WireLayout.h"
#include "ui/ScreenManager.h"

namespace {
constexpr int kStatsPrefixBytes = 26;  // the loss counters of a result record
constexpr int kCampaignProgressText = 31417;
constexpr int kControlCampaignData = 10;

// One result record's 26 bytes and its two values into the message, side by side.
void PutResults(WireWriter& w, const WireField& bytes, const WireField& values, const BattleStatsRecord (&r)[2]) {
    // The two sides lie back to back: side 0 takes the first 26 bytes and values 0 and 1, side 1
    // starts 26 bytes further on and takes values 2 and 3. GetResults reads with the same
    // arithmetic.
    for (int side = 0; side < 2; ++side) {
        uint8_t full[kBattleStatsBytes];
        EncodeBattleStats(r[side], full);
        std::memcpy(w.Data() + bytes.offset + side * kStatsPrefixBytes, full, kStatsPrefixBytes);
        w.Put(values, r[side].victoryValuePoints, side * 2);
        w.Put(values, r[side].scoreCode, side * 2 + 1);
    }
}

// Only part of a result record travels, so the local record is encoded first, its leading 26 bytes
// are overwritten from the message, and the whole is decoded again. What the message does not
// carry therefore keeps the joiner's own value instead of being cleared.
void GetResults(const WireReader& r, const WireField& bytes, const WireField& values, BattleStatsRecord (&out)[2]) {
    for (int side = 0; side < 2; ++side) {
        uint8_t full[kBattleStatsBytes];
        EncodeBattleStats(out[side], full);
        std::memcpy(full, r.Data() + bytes.offset + side * kStatsPrefixBytes, kStatsPrefixBytes);
        BattleStatsRecord next = DecodeBattleStats(full);
        next.victoryValuePoints = static_cast<int32_t>(r.Get(values, side * 2));
        next.scoreCode = static_cast<int32_t>(r.Get(values, side * 2 + 1));
        out[side] = next;
    }
}

// A fixed text field copied with its bound and terminated.
template <size_t N>
void CopyName(char (&to)[N], const WireReader& r, const WireField& field) {
    const std::string text = r.Text(field);
    // snprintf cuts a text longer than the target and still writes the terminator, so at most N -
    // 1 characters are kept.
    std::snprintf(to, N, "%s", text.c_str());
}

// The entry a roster message names: its index on the wire twice (entry and
// index) and a side, all checked against the roster. -1 when refused.
int CheckedEntry(int64_t entry, int64_t index, int64_t side, int limit, int count, const Roster& roster) {
    // The bound check comes before the cast to int at the end, so an oversized wire value cannot
    // wrap into a valid index. The two copies of the index must agree.
    if (entry < 0 || entry >= limit || entry != index) return -1;
    // An entry equal to the count means append. With 5 entries in the roster, 0 to 4 replace, 5
    // appends and 6 is refused, so the roster never gets a gap.
    if (entry > count) return -1;  // only the next entry may be added
    // A roster whose own side is 0 or 1 takes entries of that side alone. A roster with a higher
    // side value has no side to compare yet, and the next line still holds the message to a side
    // of at most 1.
    if (roster.side <= 1 && side != roster.side) return -1;
    if (side > 1) return -1;
    return static_cast<int>(entry);
}

// Goes from the side to its current battle group's index and from there to the group's roster.
// Null comes back for no game state, a side other than 0 or 1, or no group at that index, so
// callers must test the result.
Roster* GroupRoster(GameState* gs, int side) {
    if (gs == nullptr || side < 0 || side > 1) return nullptr;
    BGROUP_data_class* g = gs->campaign.battleGroups.At(gs->campaign.battleGroups.battleGroup[side]);
    return g != nullptr ? &g->roster : nullptr;
}

bool ZoneInUse(const GameState& gs, int zone) { return gs.battle.zones[zone].value > 0; }

// 255 stands for no known owner: the map index is past the slots, or no owner table exists for
// that map.
int ZoneOwnerOnMap(const GameState& gs, int zone) {
    const int map = gs.battle.mapIndex;
    if (map >= kMapSlots || !gs.campaign.zoneOwner[map]) return 255;
    return (*gs.campaign.zoneOwner[map])[zone];
}

// The map count limits which map index a strategic message may write to. A count of zero or less,
// one at or above kMapSlots, or no strategic map at all gives kMapSlots, so the result also stays
// within the per-map arrays.
int MapCountNow() {
    const StrategicMap* map = GetStrategicMap();
    const int count = map != nullptr ? map->MapCount() : kMapSlots;
    return count > 0 && count < kMapSlots ? count : kMapSlots;
}
}  // namespace

// ---- HM_STRATEGIC_DATA ----

void WriteStrategicDataMessage(const GameState& gs, uint8_t (&m)[kStrategicDataSize]) {
    // Clearing first makes bytes that no field covers go out as zero rather than as leftover stack
    // contents.
    std::memset(m, 0, sizeof m);
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_STRATEGIC_DATA);
    PutResults(w, hm_strategic_data::results1, hm_strategic_data::values1, gs.campaign.statsA);
    PutResults(w, hm_strategic_data::results2, hm_strategic_data::values2, gs.campaign.statsB);
    w.PutBytes(hm_strategic_data::grid, gs.campaign.params.battleGrid, sizeof gs.campaign.params.battleGrid);
    w.Put(hm_strategic_data::battleByte, gs.battleFlagB);
    for (int side = 0; side < 2; ++side) {
        // The names do not line up here: battleFirst carries endRequest and battleSecond carries
        // battleFlagA. The reader must keep the same pairing.
        w.Put(hm_strategic_data::battleFirst, gs.endRequest[side], side);
        w.Put(hm_strategic_data::battleSecond, gs.battleFlagA[side], side);
    }
    w.Put(hm_strategic_data::battleValue, gs.battleValue);
}

// Both checks run before the first write, so a refused message leaves the game state as it was.
// The message names no map: it is applied to the map that is current on the joiner when it
// arrives.
bool ApplyStrategicDataMessage(const uint8_t* m, size_t n, GameState* gs, int mapCount) {
    if (gs == nullptr || n < kStrategicDataSize) return false;
    const int map = gs->battle.mapIndex;
    if (map >= mapCount || map >= kMapSlots) return false;
    const WireReader r(m, n);
    GetResults(r, hm_strategic_data::results1, hm_strategic_data::values1, gs->campaign.statsA);
    GetResults(r, hm_strategic_data::results2, hm_strategic_data::values2, gs->campaign.statsB);
    r.GetBytes(hm_strategic_data::grid, gs->campaign.params.battleGrid, sizeof gs->campaign.params.battleGrid);
    // The grid is kept twice, as the battle's working grid and as the current map's stored control
    // grid. Both are set here so that they agree after the message.
    std::memcpy(gs->campaign.controlGrid[map], gs->campaign.params.battleGrid, kControlGridBytes);
    gs->battleFlagB = static_cast<uint8_t>(r.Get(hm_strategic_data::battleByte));
    for (int side = 0; side < 2; ++side) {
        gs->endRequest[side] = static_cast<uint8_t>(r.Get(hm_strategic_data::battleFirst, side));
        gs->battleFlagA[side] = static_cast<uint8_t>(r.Get(hm_strategic_data::battleSecond, side));
    }
    gs->battleValue = static_cast<int32_t>(r.Get(hm_strategic_data::battleValue));
    return true;
}

// ---- the roster messages ----

void WriteRosterSoldierMessage(uint32_t type, int32_t group, int entry, const RosterSoldier& s,
                               uint8_t (&m)[kRosterSoldierSize]) {
    namespace f = roster_soldier;
    std::memset(m, 0, sizeof m);
    WireWriter w(m, sizeof m);
    const RosterSoldierData& d = s.data;
    w.Put(kMessageTypeField, type);
    // Only the joiner's message type has a group. For the host's type the argument is ignored and
    // the field stays zero.
    if (type == JM_ROSTER_SOLDIER) w.Put(f::group, group);
    w.Put(f::entry, entry);
    // The entry is the position in the list and the index is the soldier's own. The receiver
    // refuses the message when they differ, so a roster must have its indexes equal to its
    // positions before it is sent.
    w.Put(f::index, s.index);
    w.Put(f::side, s.side);
    // At most one byte less than the array is copied, so a name that fills its array without a
    // terminator is not read past its end.
    w.PutBytes(f::name, d.name, strnlen(d.name, sizeof d.name - 1));
    w.Put(f::word48, static_cast<uint16_t>(d.soldierType));
    w.Put(f::byte50, d.teamSlot);
    w.Put(f::byte51, d.rank);
    // The order of this list is the wire order. ApplyRosterSoldierMessage has the same list as
    // pointers, and reordering one alone would swap values without any error.
    const int16_t words[7] = {d.combinedRating, d.attributeA, d.attributeB, d.experience,
                              d.morale,         d.role,       d.servicePoints};
    for (int k = 0; k < 7; ++k) w.Put(f::words52, words[k], k);
    for (int k = 0; k < 5; ++k) w.Put(f::bytes66, d.awards[k], k);
    // The six-byte field holds two things: five awards in places 0 to 4 and the wounds in place 5.
    // In the same way the seven battle counters are split into a run of six and a single byte.
    w.Put(f::bytes66, d.wounds, 5);
    w.Put(f::byte72, d.health);
    w.PutBytes(f::bytes73, d.battleCounters, 6);
    w.Put(f::byte79, d.battleCounters[6]);
    w.Put(f::value80, d.roleCode);
}

void WriteRosterVehicleMessage(uint32_t type, int32_t group, int entry, const RosterVehicle& v,
                               uint8_t (&m)[kRosterVehicleSize]) {
    namespace f = roster_vehicle;
    std::memset(m, 0, sizeof m);
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, type);
    if (type == JM_ROSTER_VEHICLE) w.Put(f::group, group);
    w.Put(f::entry, entry);
    w.Put(f::index, v.index);
    w.Put(f::side, v.side);
    w.Put(f::word14, v.data.vehicleType);
    for (int k = 0; k < 6; ++k) w.Put(f::bytes16, v.data.gunDamage[k], k);
    // Hull and state damage share one two-byte field, in places 0 and 1.
    w.Put(f::bytes22, v.data.hullDamage, 0);
    w.Put(f::bytes22, v.data.stateDamage, 1);
}

void WriteRosterTeamMessage(uint32_t type, int32_t group, int entry, const RosterTeam& t,
                            uint8_t (&m)[kRosterTeamSize]) {
    namespace f = roster_team;
    std::memset(m, 0, sizeof m);
    WireWriter w(m, sizeof m);
    const RosterTeamData& d = t.data;
    w.Put(kMessageTypeField, type);
    if (type == JM_ROSTER_TEAM) w.Put(f::group, group);
    w.Put(f::entry, entry);
    w.Put(f::index, t.index);
    w.Put(f::side, t.side);
    w.PutBytes(f::name, d.name, strnlen(d.name, sizeof d.name - 1));
    w.Put(f::word44, d.teamType);
    for (int k = 0; k < kRosterMemberSlots; ++k) w.Put(f::members, d.members[k], k);
    w.Put(f::byte78, d.vehicle);
    const int16_t words[4] = {d.averageAdjustedMorale, d.averageExperience, d.pointValue, d.averageMorale};
    for (int k = 0; k < 4; ++k) w.Put(f::words80, words[k], k);
    w.Put(f::value88, d.formationId);
    // The 32-bit value travels in 16 bits (the receiver sign-extends it).
    w.Put(f::value92, static_cast<int16_t>(d.value));
    w.Put(f::value96, d.slot);
}

// The new soldier is built completely before the roster is touched, so a refused message changes
// nothing. The length is checked before any field is read.
bool ApplyRosterSoldierMessage(const uint8_t* m, size_t n, Roster& roster) {
    namespace f = roster_soldier;
    if (n < kRosterSoldierSize) return false;
    const WireReader r(m, n);
    const int entry = CheckedEntry(r.Get(f::entry), r.Get(f::index), r.Get(f::side), kMaxRosterSoldierEntries,
                                   roster.SoldierCount(), roster);
    if (entry < 0) return false;
    auto s = std::make_unique<RosterSoldier>();
    s->index = static_cast<uint16_t>(entry);
    s->side = static_cast<uint8_t>(r.Get(f::side));
    RosterSoldierData& d = s->data;
    CopyName(d.name, r, f::name);
    d.soldierType = static_cast<int16_t>(r.Get(f::word48));
    d.teamSlot = static_cast<uint8_t>(r.Get(f::byte50));
    d.rank = static_cast<uint8_t>(r.Get(f::byte51));
    int16_t* words[7] = {&d.combinedRating, &d.attributeA, &d.attributeB, &d.experience,
                         &d.morale,         &d.role,       &d.servicePoints};
    for (int k = 0; k < 7; ++k) *words[k] = static_cast<int16_t>(r.Get(f::words52, k));
    for (int k = 0; k < 5; ++k) d.awards[k] = static_cast<uint8_t>(r.Get(f::bytes66, k));
    d.wounds = static_cast<uint8_t>(r.Get(f::bytes66, 5));
    d.health = static_cast<uint8_t>(r.Get(f::byte72));
    r.GetBytes(f::bytes73, d.battleCounters, 6);
    d.battleCounters[6] = static_cast<uint8_t>(r.Get(f::byte79));
    d.roleCode = static_cast<int32_t>(r.Get(f::value80));
    if (entry == roster.SoldierCount()) {
        roster.soldiers.push_back(std::move(s));
    } else {
        // The slot gets a new object instead of having its fields overwritten, so a pointer taken
        // to the old soldier must not be kept across a message.
        roster.soldiers[static_cast<size_t>(entry)] = std::move(s);
    }
    return true;
}

bool ApplyRosterVehicleMessage(const uint8_t* m, size_t n, Roster& roster) {
    namespace f = roster_vehicle;
    if (n < kRosterVehicleSize) return false;
    const WireReader r(m, n);
    const int entry = CheckedEntry(r.Get(f::entry), r.Get(f::index), r.Get(f::side), kMaxRosterGroupEntries,
                                   roster.VehicleCount(), roster);
    if (entry < 0) return false;
    auto v = std::make_unique<RosterVehicle>();
    // The index is stored in eight bits here, against sixteen for soldiers and teams, so
    // kMaxRosterGroupEntries must not grow past 256.
    v->index = static_cast<uint8_t>(entry);
    v->side = static_cast<uint8_t>(r.Get(f::side));
    v->data.vehicleType = static_cast<int16_t>(r.Get(f::word14));
    for (int k = 0; k < 6; ++k) v->data.gunDamage[k] = static_cast<uint8_t>(r.Get(f::bytes16, k));
    v->data.hullDamage = static_cast<uint8_t>(r.Get(f::bytes22, 0));
    v->data.stateDamage = static_cast<uint8_t>(r.Get(f::bytes22, 1));
    if (entry == roster.VehicleCount()) {
        roster.vehicles.push_back(std::move(v));
    } else {
        roster.vehicles[static_cast<size_t>(entry)] = std::move(v);
    }
    return true;
}

// Works as the soldier and vehicle versions do: check, build a whole team, then append or replace.
// Member and vehicle references are taken as sent; whether they fit the roster is left to the
// invariant check once the exchange ends.
bool ApplyRosterTeamMessage(const uint8_t* m, size_t n, Roster& roster) {
    namespace f = roster_team;
    if (n < kRosterTeamSize) return false;
    const WireReader r(m, n);
    const int entry = CheckedEntry(r.Get(f::entry), r.Get(f::index), r.Get(f::side), kMaxRosterGroupEntries,
                                   roster.TeamCount(), roster);
    if (entry < 0) return false;
    auto t = std::make_unique<RosterTeam>();
    t->index = static_cast<uint16_t>(entry);
    t->side = static_cast<uint8_t>(r.Get(f::side));
    RosterTeamData& d = t->data;
    CopyName(d.name, r, f::name);
    d.teamType = static_cast<int16_t>(r.Get(f::word44));
    for (int k = 0; k < kRosterMemberSlots; ++k) d.members[k] = static_cast<int16_t>(r.Get(f::members, k));
    d.vehicle = static_cast<uint8_t>(r.Get(f::byte78));
    int16_t* words[4] = {&d.averageAdjustedMorale, &d.averageExperience, &d.pointValue, &d.averageMorale};
    for (int k = 0; k < 4; ++k) *words[k] = static_cast<int16_t>(r.Get(f::words80, k));
    d.formationId = static_cast<int32_t>(r.Get(f::value88));
    d.value = static_cast<int32_t>(r.Get(f::value92));  // signed 16 bits, sign-extended
    d.slot = static_cast<int32_t>(r.Get(f::value96));
    if (entry == roster.TeamCount()) {
        roster.teams.push_back(std::move(t));
    } else {
        roster.teams[static_cast<size_t>(entry)] = std::move(t);
    }
    return true;
}

// Estimates how many records will be applied, for the progress box: 1 for the strategic data, one
// per zone in use, the soldiers of both sides, then the local side's whole roster. With 3 zones,
// 60 soldiers a side, 5 vehicles and 20 teams that is 1 + 3 + 120 + 60 + 5 + 20 = 209. It counts
// the caller's own state, so the host may send a different number.
int CampaignDataTotal(const GameState& gs, int localSide) {
    int total = 1;
    for (int z = 0; z < kMapZones; ++z)
        if (ZoneInUse(gs, z)) ++total;
    // The cast is only there because GroupRoster takes a non-const state; nothing is modified
    // through it.
    GameState& state = const_cast<GameState&>(gs);
    for (int side = 0; side < 2; ++side)
        if (const Roster* r = GroupRoster(&state, side)) total += r->SoldierCount();
    if (const Roster* r = GroupRoster(&state, localSide))
        total += r->SoldierCount() + r->VehicleCount() + r->TeamCount();
    return total;
}

// ---- the exchange ----

NetCampaignData::NetCampaignData(NetControl& control, NetRecords& records) : control_(control), records_(records) {}

Roster* NetCampaignData::LocalRoster() { return GroupRoster(GameStateHolder::Current(), control_.LocalSide()); }

// The handlers hold this object and the session by reference, so both must outlive their use by
// the pump. A message that cannot be applied raises ignored_ and leaves the applied count alone.
void NetCampaignData::InstallHandlers(NetPump& pump) {
    NetSession& s = pump.Session();
    pump.SetHostHandler(HM_STRATEGIC_DATA, [this, &s](const uint8_t* m, size_t n) {
        if (!ApplyStrategicDataMessage(m, n, GameStateHolder::Current(), MapCountNow())) {
            ++ignored_;
            return;
        }
        s.CountRecordApplied();
    });
    // Builds one handler per apply function. The roster is looked up anew for each message, not
    // captured, because the current game state or battle group can change between messages.
    const auto roster = [this, &s](bool (*apply)(const uint8_t*, size_t, Roster&)) {
        return [this, &s, apply](const uint8_t* m, size_t n) {
            Roster* r = LocalRoster();
            if (r == nullptr || !apply(m, n, *r)) {
                ++ignored_;
                return;
            }
            s.CountRecordApplied();
        };
    };
    pump.SetHostHandler(HM_ROSTER_SOLDIER, roster(ApplyRosterSoldierMessage));
    pump.SetHostHandler(HM_ROSTER_VEHICLE, roster(ApplyRosterVehicleMessage));
    pump.SetHostHandler(HM_ROSTER_TEAM, roster(ApplyRosterTeamMessage));
}

bool NetCampaignData::NetSendCampaignData() {
    NetPump& pump = control_.Pump();
    NetSession& s = pump.Session();
    NetPumpEffects& e = pump.Effects();
    if (!s.IsHost()) return false;
    // 1. The joiner's request.
    while (!s.CampaignSendReady()) {
        pump.PumpNetworkGame();
        // Checked again straight after pumping, so a request that came in this round is answered
        // without another wait, and before Escape is looked at.
        if (s.CampaignSendReady()) break;
        if (e.IsEscapeDown() || e.HasPeerEndedBattle()) {
            pump.NetDropGameLink();
            return false;
        }
        if (!e.IsNetworkGame() || s.LinkStatus() != 4) return false;
        pump.WaitRound(NetPump::WaitStyle::DrawFrames);
    }
    // Uses up the request, so the next call waits for a new one instead of sending again on the
    // old flag.
    s.SetCampaignSendReady(false);
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return false;
    // 2. The data, in its order, each message directly.
    lastSent_ = 0;
    // A failed send does not stop the sequence; it is just not counted. The true result below
    // means the sequence was run through, while lastSent_ tells how many messages were accepted.
    const auto send = [&](const uint8_t* m, size_t n) {
        const bool sent = s.SendToPeer(m, static_cast<int>(n));
        lastSent_ += sent ? 1 : 0;
        return sent;
    };
    uint8_t noop[12] = {};
    WireStore(noop, 4, WireOrder::Little, HM_NOOP);
    send(noop, sizeof noop);
    uint8_t strategic[kStrategicDataSize];
    WriteStrategicDataMessage(*gs, strategic);
    send(strategic, sizeof strategic);
    for (int z = 0; z < kMapZones; ++z) {
        if (!ZoneInUse(*gs, z)) continue;
        uint8_t m[8];
        WriteZoneOwnerMessage(m, z, ZoneOwnerOnMap(*gs, z));
        send(m, sizeof m);
    }
    for (int side = 0; side < 2; ++side) {
        const Roster* r = GroupRoster(gs, side);
        const int count = r != nullptr ? std::min(r->SoldierCount(), kMaxRosterSoldierEntries) : 0;
        for (int i = 0; i < count; ++i) lastSent_ += records_.SendSideSoldierRecord(side, i) ? 1 : 0;
    }
    // The host's peer side is the joiner's local side, the roster its handlers write to. Entries
    // go out in rising order because the receiver accepts no entry beyond its current count: onto
    // an empty roster, entry 1 before entry 0 would be refused.
    if (const Roster* r = GroupRoster(gs, control_.PeerSide())) {
        // The cap is the same limit CheckedEntry applies, so no entry is sent that the receiver
        // would refuse for its number.
        for (int i = 0; i < std::min(r->SoldierCount(), kMaxRosterSoldierEntries); ++i) {
            uint8_t m[kRosterSoldierSize];
            WriteRosterSoldierMessage(HM_ROSTER_SOLDIER, 0, i, *r->soldiers[static_cast<size_t>(i)], m);
            send(m, sizeof m);
        }
        for (int i = 0; i < std::min(r->VehicleCount(), kMaxRosterGroupEntries); ++i) {
            uint8_t m[kRosterVehicleSize];
            WriteRosterVehicleMessage(HM_ROSTER_VEHICLE, 0, i, *r->vehicles[static_cast<size_t>(i)], m);
            send(m, sizeof m);
        }
        for (int i = 0; i < std::min(r->TeamCount(), kMaxRosterGroupEntries); ++i) {
            uint8_t m[kRosterTeamSize];
            WriteRosterTeamMessage(HM_ROSTER_TEAM, 0, i, *r->teams[static_cast<size_t>(i)], m);
            send(m, sizeof m);
        }
    }
    // Goes out last, after the data it closes, since the joiner stops dispatching once the session
    // reports the campaign data done.
    if (s.Peer().link) {
        uint8_t done[4] = {};
        WireStore(done, 4, WireOrder::Little, HM_CAMPAIGN_DATA_DONE);
        send(done, sizeof done);
    }
    return true;
}

bool NetCampaignData::NetReceiveCampaignData() {
    NetPump& pump = control_.Pump();
    NetSession& s = pump.Session();
    NetPumpEffects& e = pump.Effects();
    if (!s.IsJoiner()) return false;
    ignored_ = 0;
    lastApplied_ = 0;
    lastDone_ = false;
    // The done flag and the applied count are cleared before the request is sent. A flag left from
    // an earlier exchange would end the loop before any new data was read.
    s.SetCampaignDataDone(false);
    s.ResetRecordsApplied();
    // The roster as it was, put back when the data leaves it broken.
    Roster before;
    Roster* mine = LocalRoster();
    // A copy, since the handlers change the live roster message by message while the loop runs.
    if (mine != nullptr) before.Assign(*mine);
    control_.NetSendJoinerControl(kControlCampaignData);
    // Switched off again after the loop, so the loop must be left by break; a return inside it
    // would leave switching on.
    SetScreenSwitching(true);
    GameState* gs = GameStateHolder::Current();
    lastTotal_ = gs != nullptr ? CampaignDataTotal(*gs, control_.LocalSide()) : 1;
    bool boxOpen = false;
    while (!s.CampaignDataDone()) {
        pump.DispatchHostMessages();
        // The progress box opens with the first applied record, so no box is shown while the host
        // has not yet answered.
        if (!boxOpen && s.RecordsApplied() > 0) {
            e.BeginTransferProgress(kCampaignProgressText, lastTotal_);
            boxOpen = true;
        }
        if (boxOpen) e.ShowTransferProgress(s.RecordsApplied());
        if (s.CampaignDataDone()) break;
        if (e.IsEscapeDown() || e.HasPeerEndedBattle()) {
            pump.NetDropGameLink();
            break;
        }
        if (!e.IsNetworkGame() || s.LinkStatus() != 4) break;
        pump.WaitRound(NetPump::WaitStyle::DrawFrames);
    }
    SetScreenSwitching(false);
    lastApplied_ = s.RecordsApplied();
    lastDone_ = s.CampaignDataDone();
    // Fills the bar at the end, because the total was an estimate and the applied count may have
    // stopped short of it.
    if (boxOpen) e.ShowTransferProgress(lastTotal_);
    mine = LocalRoster();
    std::string why;
    // Checked only now because a roster in mid-transfer can be inconsistent, for example with
    // teams still to come. The check also runs after an early exit, when only part of the data may
    // have arrived. Only the roster is put back; strategic data already applied stays.
    if (mine != nullptr && !CheckRosterInvariants(*mine, &why)) {
        std::fprintf(stderr, "network: the host's roster for this side was refused (%s); the previous one is kept\n",
                     why.c_str());
        ++rostersRefused_;
        mine->Assign(before);
    }
    // Tells only whether the data came to its end. It is still true when the roster was put back,
    // which shows in rostersRefused_ instead.
    return s.CampaignDataDone();
}
