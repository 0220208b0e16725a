/*
 * Keeps the joiner's battle records in step with the host's. The host builds a record from live
 * state, compares it with an image of what it last sent, and sends the full record, a delta or
 * nothing, either directly or through a bundle. Images must exist before deltas can flow, and they
 * change along with what is sent, because deltas are packed from them. The joiner checks a delta,
 * lays it over an image of its own record and stores the result. Both ends walk the same field
 * tables, so table order is wire order.
 */
#include "net/Replication.h"

#include <algorithm>
#include <cstring>

#include "battle/units/BattleRecords.h"
#include "core/StateHasher.h"
#include "net/HostEvents.h"
#include "net/NetPump.h"

namespace {
constexpr size_t kSoldierSize = 140;
constexpr size_t kTeamSize = 204;
constexpr size_t kVehicleSize = 140;
constexpr size_t kWeaponSize = 20;
// 7 seat words take 14 bytes and 2 mounts of 3 weapon words take 12, which gives 26.
constexpr size_t kVehicleCacheSize = 26;  // 7 seat words, 3 weapon words per mount

// Takes 64 bits so that a side read from a message is tested before it is narrowed to int. A valid
// side also serves as an index into the two-element cache arrays.
bool ValidSide(int64_t side) { return side == 0 || side == 1; }

// An entry gives mask word, bit, offset and byte count, and may add a second offset and count that
// travel under the same bit. The order of entries is the order of the data bytes in a delta, so
// moving an entry changes the wire format. Bit 24 of the first mask has no entry: it announces the
// refresh byte, which is no part of the stored state.
std::vector<DeltaField> MakeSoldierDeltaFields() {
    std::vector<DeltaField> f = {{0, 0, 8, 2}, {0, 1, 10, 2}, {0, 2, 12, 32}, {0, 3, 44, 1}, {0, 4, 46, 2}};
    // Bits 5 to 9 cover the words at offsets 52 to 60, and the next loop gives bits 10 to 14 the
    // words at 62 to 70. With a bit of its own, one changed word costs 2 bytes instead of 10.
    for (uint8_t i = 0; i < 5; ++i) f.push_back({0, static_cast<uint8_t>(5 + i), static_cast<uint16_t>(52 + 2 * i), 2});
    for (uint8_t i = 0; i < 5; ++i) f.push_back({0, static_cast<uint8_t>(10 + i), static_cast<uint16_t>(62 + 2 * i), 2});
    const DeltaField rest[] = {
        {0, 15, 72, 1},  {0, 16, 73, 1},  {0, 17, 74, 1},  {0, 19, 75, 1},  {0, 20, 76, 2},  {0, 21, 78, 1},
        {0, 22, 79, 1},  {0, 23, 48, 4},  {0, 25, 84, 4},  {0, 26, 88, 4},  {0, 27, 92, 2},  {0, 28, 94, 1},
        {0, 29, 96, 2},  {0, 30, 100, 4}, {0, 31, 104, 4}, {1, 0, 108, 2},  {1, 1, 110, 1},  {1, 2, 112, 2},
        {1, 3, 116, 1},  {1, 4, 117, 1},  {1, 5, 118, 1},  {1, 6, 120, 2},  {1, 7, 122, 2},  {1, 8, 124, 2},
        {1, 9, 126, 2},  {1, 10, 132, 2}, {1, 11, 134, 1, 136, 2},
        // The display state is written last.
        {0, 18, 128, 4},
    };
    f.insert(f.end(), std::begin(rest), std::end(rest));
    return f;
}

// Same scheme as the soldier table, spread over three mask words. Some bits of the first word (16,
// 18, 23, 27 and 28) have no entry, so a delta that sets them carries no data for them and the
// joiner skips them.
std::vector<DeltaField> MakeTeamDeltaFields() {
    std::vector<DeltaField> f = {{0, 0, 7, 28}, {0, 1, 36, 2}};
    for (uint8_t i = 0; i < 10; ++i) f.push_back({0, static_cast<uint8_t>(2 + i), static_cast<uint16_t>(38 + 2 * i), 2});
    const DeltaField mid[] = {{0, 12, 70, 1}, {0, 13, 72, 4}, {0, 14, 76, 4}, {0, 15, 80, 4}, {0, 17, 84, 2},
                              {0, 19, 86, 1}, {0, 20, 88, 2}, {0, 21, 90, 2}, {0, 22, 92, 2}, {0, 24, 94, 1},
                              {0, 25, 96, 2}, {0, 26, 98, 1}, {0, 29, 100, 2}, {0, 30, 102, 2}, {1, 0, 104, 1},
                              {1, 1, 106, 2}, {1, 2, 108, 1}, {1, 3, 109, 1}};
    f.insert(f.end(), std::begin(mid), std::end(mid));
    // Mask word 1 continues here: bits 4 to 13 stand for the words at offsets 110 to 128, and bits
    // 14 to 25 for those at 142 to 164. The tail then goes on at bit 26.
    for (uint8_t i = 0; i < 10; ++i) f.push_back({1, static_cast<uint8_t>(4 + i), static_cast<uint16_t>(110 + 2 * i), 2});
    for (uint8_t i = 0; i < 12; ++i) f.push_back({1, static_cast<uint8_t>(14 + i), static_cast<uint16_t>(142 + 2 * i), 2});
    const DeltaField tail[] = {{1, 26, 168, 4}, {1, 27, 172, 4}, {1, 28, 176, 4}, {1, 29, 180, 2}, {1, 30, 182, 1},
                               {1, 31, 183, 1}, {2, 0, 184, 2},  {2, 1, 186, 1},  {2, 2, 187, 1},  {2, 3, 188, 6},
                               {2, 4, 196, 4},  {2, 5, 200, 1}};
    f.insert(f.end(), std::begin(tail), std::end(tail));
    return f;
}

// A field with two byte ranges counts as changed when either range differs, because one bit covers
// both and they are sent together.
bool FieldDiffers(const DeltaField& f, const uint8_t* current, const uint8_t* image) {
    if (std::memcmp(current + f.offset, image + f.offset, f.bytes) != 0) return true;
    return f.bytes2 != 0 && std::memcmp(current + f.offset2, image + f.offset2, f.bytes2) != 0;
}
void CopyField(const DeltaField& f, const uint8_t* from, uint8_t* to) {
    std::memcpy(to + f.offset, from + f.offset, f.bytes);
    if (f.bytes2 != 0) std::memcpy(to + f.offset2, from + f.offset2, f.bytes2);
}
// Writes the field's bytes at `out`; the size written.
size_t PackField(const DeltaField& f, const uint8_t* from, uint8_t* out) {
    // The two ranges are packed back to back without the gap they have in the record: the soldier
    // field at 134 and 136 takes 3 bytes on the wire. UnpackField has to split them the same way,
    // or the fields behind would be read from the wrong place.
    std::memcpy(out, from + f.offset, f.bytes);
    if (f.bytes2 != 0) std::memcpy(out + f.bytes, from + f.offset2, f.bytes2);
    return f.Size();
}
size_t UnpackField(const DeltaField& f, const uint8_t* in, uint8_t* to) {
    std::memcpy(to + f.offset, in, f.bytes);
    if (f.bytes2 != 0) std::memcpy(to + f.offset2, in + f.bytes, f.bytes2);
    return f.Size();
}
bool MaskHas(const uint32_t* masks, const DeltaField& f) { return (masks[f.mask] >> f.bit) & 1u; }

// Feeds a record image to the hasher field by field, leaving out the
// refresh slot and the colour index.
void HashImage(StateHasher& h, const WireLayout& layout, const uint8_t* image) {
    // Values are loaded by width and byte order and then hashed as numbers, so padding between
    // fields has no influence. The layout's first field is the message type and is taken as one
    // little-endian 32-bit value.
    for (const WireField& f : layout.fields) {
        if (&f == &layout.fields.front()) {
            h.U32(static_cast<uint32_t>(WireLoad(image, 4, WireOrder::Little)));
            continue;
        }
        if (&layout == HostMessageTable()[HM_SOLDIER].layout && (f.offset == hm_soldier::refreshSlot.offset ||
                                            f.offset == hm_soldier::colourIndex.offset)) {
            continue;
        }
        // For text and raw bytes the width is the length of the whole block, so it is hashed in
        // one go and not element by element.
        if (f.kind == WireKind::Text || f.kind == WireKind::Bytes) {
            h.Bytes(image + f.offset, f.width);
            continue;
        }
        for (uint16_t k = 0; k < f.count; ++k) {
            const uint8_t* at = image + f.offset + size_t{f.width} * k;
            const uint64_t v = WireLoad(at, f.width, f.order);
            if (f.width == 1) h.U8(static_cast<uint8_t>(v));
            else if (f.width == 2) h.U16(static_cast<uint16_t>(v));
            else h.U32(static_cast<uint32_t>(v));
        }
    }
}
// A marker byte stands in for a record that could not be had. The hash then differs from one where
// the record is present, instead of passing over the gap.
void HashMissing(StateHasher& h) { h.U8(0xEE); }
}  // namespace

// Built on first use and kept for the life of the program. Comparing, packing and unpacking share
// this one table, which keeps their order of fields the same.
const std::vector<DeltaField>& SoldierDeltaFields() {
    static const std::vector<DeltaField> fields = MakeSoldierDeltaFields();
    return fields;
}
const std::vector<DeltaField>& TeamDeltaFields() {
    static const std::vector<DeltaField> fields = MakeTeamDeltaFields();
    return fields;
}

// Both references are kept, so the pump and the records must outlive this object.
NetReplication::NetReplication(NetPump& pump, NetRecords& records) : pump_(pump), records_(records) {}

// The lambdas capture `this`, so the object must stay alive and in place for as long as the pump
// can call them. The last hook sends the pump's own queued messages through SendRecordMessage,
// where they keep their order among the records.
void NetReplication::InstallHandlers() {
    pump_.SetHostHandler(HM_SOLDIER_DELTA, [this](const uint8_t* m, size_t n) { OnSoldierDelta(m, n); });
    pump_.SetHostHandler(HM_TEAM_DELTA, [this](const uint8_t* m, size_t n) { OnTeamDelta(m, n); });
    pump_.SetHostHandler(HM_BUNDLE, [this](const uint8_t* m, size_t n) { OnBundle(m, n); });
    pump_.SetQueueToJoiner([this](const uint8_t* m, size_t n) { return SendRecordMessage(m, n); });
}

// ---- gates ----

bool NetReplication::Active() const {
    // The gate of the entry points called during play: this machine is the host, the link is up,
    // the peer has reported ready and a battle is running. PushFullState has a check of its own
    // that leaves out the ready flag.
    const NetSession& s = pump_.Session();
    return s.IsHost() && s.Peer().link && (s.Peer().flags & kPeerReady) != 0 && records_.Effects().IsInBattle();
}

// The lower gate, tested by the functions that build records. Records are held back until the
// session is marked as having sent the world reset; PrimeCaches sets that mark itself for this
// reason.
bool NetReplication::CanBuild() const { return records_.PeerLinked() && pump_.Session().WorldResetSent(); }

// The byte count grows only when the session accepted the message. A bundle is counted once, with
// its header, when it is flushed and not while it fills.
bool NetReplication::SendDirect(const uint8_t* message, size_t size) {
    if (!records_.PeerLinked()) return false;
    const bool sent = pump_.Session().SendToPeer(message, static_cast<int>(size));
    if (sent) bytesSent_ += size;
    return sent;
}

bool NetReplication::DeploymentRuleFull() const {
    // Full records are the rule outside the battle phase, and also while this side has begun and
    // the peer has not. Once both have begun, updates go by comparison.
    const NetSession& s = pump_.Session();
    return !pump_.Effects().IsBattlePhase() || (s.LocalBegan() && !s.PeerBegan());
}

// ---- caches ----

void NetReplication::BuildCaches() {
    // The old caches are freed first and everything is sized anew from the current battle. Bundled
    // bytes not yet sent are lost here, so a caller that needs them must flush before.
    NetSession& session = pump_.Session();
    session.FreeNetPeerCaches(0);
    NetPeer& peer = session.Peer();
    // Both sides get the larger of the two counts, and negative counts become 0. With 30 and 42
    // soldiers each side has room for 42 images, or 5880 bytes.
    const size_t soldiers = static_cast<size_t>(std::max({0, SoldierCount(0), SoldierCount(1)}));
    const size_t teams = static_cast<size_t>(std::max({0, TeamSlotCount(0), TeamSlotCount(1)}));
    const size_t vehicles = static_cast<size_t>(std::max({0, VehicleCount(0), VehicleCount(1)}));
    for (int side = 0; side < 2; ++side) {
        peer.soldierCaches[side].assign(soldiers * kSoldierSize, 0);
        // Clearing before resizing drops the old images, so the team slots start out null.
        // DiffTeam reports -1 for such a slot, which makes the first update of a team a full
        // record. Soldier images start as zeros instead and can be compared at once.
        peer.teamCaches[side].clear();
        peer.teamCaches[side].resize(teams);
        peer.vehicleCaches[side].assign(vehicles * kVehicleCacheSize, 0);
        vehicleImages_[side].assign(vehicles * kVehicleSize, 0);
    }
    peer.weaponCache.assign(static_cast<size_t>(std::max(0, WeaponInstanceCount())) * kWeaponSize, 0);
    peer.bundle.assign(kBundleCapacity, 0);
    peer.bundleFill = 0;
    // A new battle's records start without the previous battle's values.
    records_.Extras().Clear();
    records_.Extras().Resize();
}

bool NetReplication::HasSoldierCache() const {
    const NetPeer& peer = pump_.Session().Peer();
    return !peer.soldierCaches[0].empty() || !peer.soldierCaches[1].empty();
}

// Null for a bad side, a negative index or an image that would not fit whole in the cache. Index 2
// covers bytes 280 to 419, so the cache must hold at least 420. Before BuildCaches the cache is
// empty and the answer is null as well.
uint8_t* NetReplication::MutableSoldierImage(int side, int index) {
    if (!ValidSide(side) || index < 0) return nullptr;
    std::vector<uint8_t>& cache = pump_.Session().Peer().soldierCaches[side];
    const size_t at = static_cast<size_t>(index) * kSoldierSize;
    return at + kSoldierSize <= cache.size() ? cache.data() + at : nullptr;
}

// Team images are made on demand. A full record passes `allocate` as true, because it fills all
// 204 bytes; comparisons and notes pass false, so they cannot create a zeroed image that looks
// like something already sent.
uint8_t* NetReplication::MutableTeamImage(int side, int index, bool allocate) {
    if (!ValidSide(side) || index < 0) return nullptr;
    auto& cache = pump_.Session().Peer().teamCaches[side];
    if (static_cast<size_t>(index) >= cache.size()) return nullptr;
    auto& slot = cache[static_cast<size_t>(index)];
    if (!slot) {
        if (!allocate) return nullptr;
        slot = std::make_unique<std::array<uint8_t, 204>>();
        slot->fill(0);
    }
    return slot->data();
}

uint8_t* NetReplication::MutableVehicleImage(int side, int index) {
    if (!ValidSide(side) || index < 0) return nullptr;
    std::vector<uint8_t>& images = vehicleImages_[side];
    // Images outlive nothing: without the peer's vehicle cache there are none.
    if (pump_.Session().Peer().vehicleCaches[side].empty()) return nullptr;
    const size_t at = static_cast<size_t>(index) * kVehicleSize;
    return at + kVehicleSize <= images.size() ? images.data() + at : nullptr;
}

// The const readers borrow the range checks of the mutable versions. The team reader passes false
// for `allocate`, so reading creates no image.
const uint8_t* NetReplication::SoldierImage(int side, int index) const {
    return const_cast<NetReplication*>(this)->MutableSoldierImage(side, index);
}
const uint8_t* NetReplication::TeamImage(int side, int index) const {
    return const_cast<NetReplication*>(this)->MutableTeamImage(side, index, false);
}
const uint8_t* NetReplication::VehicleImage(int side, int index) const {
    return const_cast<NetReplication*>(this)->MutableVehicleImage(side, index);
}
const uint8_t* NetReplication::WeaponImage(int index) const {
    const std::vector<uint8_t>& cache = pump_.Session().Peer().weaponCache;
    if (index < 0) return nullptr;
    const size_t at = static_cast<size_t>(index) * kWeaponSize;
    return at + kWeaponSize <= cache.size() ? cache.data() + at : nullptr;
}

// ---- comparisons ----

int NetReplication::DiffSoldier(int side, int index, std::array<uint32_t, 2>& masks) {
    // Returns the data length of the changed fields, 0 when nothing changed, or -1 when there is
    // no image or the record cannot be built. Changed fields are copied into the image on the way,
    // so the caller must send the delta right after: a second call would find no difference and
    // the change would not reach the joiner.
    masks = {0, 0};
    uint8_t* image = MutableSoldierImage(side, index);
    if (image == nullptr) return -1;
    uint8_t current[kSoldierSize];
    if (!records_.BuildSoldierRecord(side, index, 255, current)) return -1;
    int length = 0;
    for (const DeltaField& f : SoldierDeltaFields()) {
        bool changed = FieldDiffers(f, current, image);
        // The vehicle drive and turn codes are sent every time.
        if (f.mask == 0 && (f.offset == hm_soldier::bodyAction.offset || f.offset == hm_soldier::weaponAction.offset)) {
            // The code is read from the new record, so an unchanged drive or turn code still sets
            // its bit and the delta is not empty while the action lasts.
            const int32_t code = static_cast<int32_t>(WireLoad(current + f.offset, 4, WireOrder::Little));
            if (code == SOL_ACT_DRIVE || code == kActVehicleTurn) changed = true;
        }
        if (!changed) continue;
        // If just the fields of bits 3 and 4 differ, the mask becomes 0x18 and the length 1 + 2 =
        // 3.
        masks[f.mask] |= 1u << f.bit;
        length += f.Size();
        CopyField(f, current, image);
    }
    return length;
}

// Same contract as DiffSoldier: the length, 0 or -1, with the image brought up to date. -1 is also
// the normal answer for a team that has not had a full record since BuildCaches.
int NetReplication::DiffTeam(int side, int index, std::array<uint32_t, 3>& masks) {
    masks = {0, 0, 0};
    uint8_t* image = MutableTeamImage(side, index, false);
    if (image == nullptr) return -1;
    uint8_t current[kTeamSize];
    if (!records_.BuildTeamRecord(side, index, current)) return -1;
    int length = 0;
    for (const DeltaField& f : TeamDeltaFields()) {
        if (!FieldDiffers(f, current, image)) continue;
        masks[f.mask] |= 1u << f.bit;
        length += f.Size();
        CopyField(f, current, image);
    }
    return length;
}

// Tells whether seats or mounted weapons have changed since the last full vehicle record. The
// partial record does not bring these fields into the image, so a change calls for a full one. A
// bad index, a missing cache or a missing vehicle answers true, which leads the caller to the full
// record.
bool NetReplication::VehicleCacheDiffers(int side, int index) const {
    const std::vector<uint8_t>& cache = ValidSide(side) ? pump_.Session().Peer().vehicleCaches[side] : std::vector<uint8_t>{};
    const size_t at = static_cast<size_t>(std::max(index, 0)) * kVehicleCacheSize;
    if (index < 0 || at + kVehicleCacheSize > cache.size()) return true;
    const BattleVehicle* v = FindVehicle(side, index);
    if (v == nullptr) return true;
    const uint8_t* c = cache.data() + at;
    for (int k = 0; k < kSeats; ++k) {
        if (static_cast<int16_t>(WireLoad(c + 2 * k, 2, WireOrder::Little)) != v->seats[k]) return true;
    }
    for (int m = 0; m < kMounts; ++m) {
        for (int g = 0; g < kGunPlaces; ++g) {
            // The weapon words follow the 14 seat bytes, 6 bytes per mount. Mount 1, place 2 is at
            // 14 + 6 + 4 = 24, the last word of the 26. StoreVehicleCache must write with the same
            // arithmetic.
            const uint8_t* at2 = c + 14 + 6 * m + 2 * g;
            if (static_cast<int16_t>(WireLoad(at2, 2, WireOrder::Little)) != v->mount[m].weapons[g]) return true;
        }
    }
    return false;
}

// Called from SendVehicleRecord alone, so the cache holds the seats and weapons of the last full
// record. Storing after a partial would hide a change that had not been sent.
void NetReplication::StoreVehicleCache(int side, int index) {
    if (!ValidSide(side) || index < 0) return;
    std::vector<uint8_t>& cache = pump_.Session().Peer().vehicleCaches[side];
    const size_t at = static_cast<size_t>(index) * kVehicleCacheSize;
    const BattleVehicle* v = FindVehicle(side, index);
    if (v == nullptr || at + kVehicleCacheSize > cache.size()) return;
    uint8_t* c = cache.data() + at;
    for (int k = 0; k < kSeats; ++k) WireStore(c + 2 * k, 2, WireOrder::Little, static_cast<uint16_t>(v->seats[k]));
    for (int m = 0; m < kMounts; ++m) {
        for (int g = 0; g < kGunPlaces; ++g) {
            WireStore(c + 14 + 6 * m + 2 * g, 2, WireOrder::Little, static_cast<uint16_t>(v->mount[m].weapons[g]));
        }
    }
}

// True means the record should be sent, so a missing image or a record that cannot be built also
// answers true. Only the fields listed below count; a change elsewhere in the record does not
// cause a send by itself, but goes along with the next one.
bool NetReplication::WeaponDiffers(int index) const {
    if (!pump_.Session().IsHost()) return true;
    const uint8_t* image = WeaponImage(index);
    if (image == nullptr) return true;
    uint8_t current[kWeaponSize];
    if (!records_.BuildWeaponRecord(index, current)) return true;
    // Type, the mount bytes, the state bits, the loaded kind byte, the rounds.
    const auto differs = [&](uint16_t offset, uint16_t bytes) {
        return std::memcmp(current + offset, image + offset, bytes) != 0;
    };
    return differs(hm_weapon::weaponType.offset, 2) || differs(hm_weapon::mount.offset, 3) ||
           differs(hm_weapon::stateBits.offset, 4) || differs(hm_weapon::loaded.offset, 1) ||
           differs(hm_weapon::rounds.offset, 2);
}

// ---- full records ----

bool NetReplication::SendSoldierRecord(int side, int index, int slot, bool cacheOnly) {
    if (!CanBuild()) return false;
    uint8_t m[kSoldierSize];
    if (!records_.BuildSoldierRecord(side, index, slot, m)) return false;
    // The image takes the full record before the message is handed over, so later deltas build on
    // it. With `cacheOnly` the function stops here and reports success without sending, which is
    // how PrimeCaches fills the images.
    if (uint8_t* image = MutableSoldierImage(side, index)) std::memcpy(image, m, kSoldierSize);
    return cacheOnly || SendRecordMessage(m, sizeof m);
}

bool NetReplication::SendTeamRecord(int side, int index, bool cacheOnly) {
    if (!CanBuild()) return false;
    uint8_t m[kTeamSize];
    if (!records_.BuildTeamRecord(side, index, m)) return false;
    // This is the one place that allocates a team image. From here on DiffTeam can compare, and
    // updates of the team may go as deltas.
    if (uint8_t* image = MutableTeamImage(side, index, true)) std::memcpy(image, m, kTeamSize);
    return cacheOnly || SendRecordMessage(m, sizeof m);
}

bool NetReplication::SendVehicleRecord(int side, int index, bool cacheOnly) {
    if (!CanBuild()) return false;
    uint8_t m[kVehicleSize];
    if (!records_.BuildVehicleRecord(side, index, m)) return false;
    if (uint8_t* image = MutableVehicleImage(side, index)) std::memcpy(image, m, kVehicleSize);
    // The vehicle has two memories: the image of the whole record, and the small cache of seats
    // and weapons that decides between partial and full. A full record refreshes both.
    StoreVehicleCache(side, index);
    return cacheOnly || SendRecordMessage(m, sizeof m);
}

bool NetReplication::SendVehiclePartial(int side, int index) {
    if (!CanBuild()) return false;
    uint8_t m[56];
    if (!records_.BuildVehiclePartial(side, index, m)) return false;
    // The image takes every field the partial carries.
    if (uint8_t* image = MutableVehicleImage(side, index)) {
        uint8_t full[kVehicleSize];
        records_.WriteVehicleImage(side, index, full);
        // Fields are copied one by one because the partial has a shorter layout than the 140-byte
        // image. The message type, seats, weapons and ammunition are skipped, so the image keeps
        // what the last full record said about them and goes on describing what the joiner was
        // sent.
        for (const WireField& f : hm_vehicle::fields) {
            if (&f == &hm_vehicle::fields[0] || f.offset == hm_vehicle::seats.offset ||
                f.offset == hm_vehicle::hullWeapons.offset || f.offset == hm_vehicle::hullAmmunition.offset ||
                f.offset == hm_vehicle::turretWeapons.offset || f.offset == hm_vehicle::turretAmmunition.offset) {
                continue;
            }
            std::memcpy(image + f.offset, full + f.offset, size_t{f.width} * f.count);
        }
    }
    return SendRecordMessage(m, sizeof m);
}

bool NetReplication::SendWeaponRecord(int index, bool cacheOnly) {
    if (!CanBuild()) return false;
    uint8_t m[kWeaponSize];
    if (!records_.BuildWeaponRecord(index, m)) return false;
    const std::vector<uint8_t>& cache = pump_.Session().Peer().weaponCache;
    // The whole 20-byte slot must fit: index 4 needs a cache of at least 100 bytes. Outside that
    // range the record is still sent, but no image remembers it.
    if (index >= 0 && static_cast<size_t>(index + 1) * kWeaponSize <= cache.size()) {
        std::memcpy(pump_.Session().Peer().weaponCache.data() + static_cast<size_t>(index) * kWeaponSize, m, kWeaponSize);
    }
    return cacheOnly || SendRecordMessage(m, sizeof m);
}

// ---- deltas ----

bool NetReplication::SendSoldierDelta(int side, int index, const std::array<uint32_t, 2>& masks, int length, int slot) {
    // `masks` and `length` must come from a DiffSoldier call just before, because the data is
    // packed from the image which that call updated and not from the live soldier. A length below
    // 1 means there is nothing to send.
    if (!CanBuild() || length < 1 || FindSoldier(side, index) == nullptr) return false;
    const uint8_t* image = SoldierImage(side, index);
    if (image == nullptr) return false;
    // Slots 0 and 1 name the action whose sprite the joiner should refresh. Another value, such as
    // the usual 255, leaves the refresh bit clear and adds no byte.
    const bool named = slot == 0 || slot == 1;
    uint8_t m[24 + kSoldierSize + 1];
    // The refresh byte is counted neither here nor in the length field. A delta of 3 data bytes is
    // 27 bytes long with or without a named slot, and the joiner allows for the extra byte when it
    // checks the length.
    const size_t size = 24 + static_cast<size_t>(length);
    std::memset(m, 0, sizeof m);
    WireWriter w(m, size);
    w.Put(kMessageTypeField, HM_SOLDIER_DELTA);
    w.Put(hm_soldier_delta::index, index);
    w.Put(hm_soldier_delta::side, side);
    w.Put(hm_soldier_delta::mask1, masks[0] | (named ? 1u << kSoldierRefreshBit : 0u));
    w.Put(hm_soldier_delta::mask2, masks[1]);
    w.Put(hm_soldier_delta::length, length);
    uint8_t* out = m + hm_soldier_delta::kDataOffset;
    const uint32_t mk[2] = {masks[0], masks[1]};
    // The refresh byte goes in when the walk reaches the entry of bit 25, whether or not that
    // field is sent. Bit 18 is excluded from the test because it stands at the end of the table
    // despite its lower number. The joiner must find the byte at the same point, or the data
    // behind it shifts by one.
    bool refreshWritten = false;
    for (const DeltaField& f : SoldierDeltaFields()) {
        // The refresh byte sits in bit 24's place: after bit 23's field.
        if (named && !refreshWritten && (f.mask == 1 || (f.bit > kSoldierRefreshBit && f.bit != 18))) {
            *out++ = static_cast<uint8_t>(slot);
            refreshWritten = true;
        }
        if (MaskHas(mk, f)) out += PackField(f, image, out);
    }
    if (named && !refreshWritten) *out++ = static_cast<uint8_t>(slot);
    // The message is n + 24 bytes: a named slot's byte fits in the 4 spare.
    return SendRecordMessage(m, size);
}

bool NetReplication::SendTeamDelta(int side, int index, const std::array<uint32_t, 3>& masks, int length) {
    if (!CanBuild() || length < 1 || FindTeam(side, index) == nullptr) return false;
    // As with soldiers, the data comes from the image that DiffTeam has just updated. There is no
    // refresh byte here, so the packed fields add up to exactly `length`.
    const uint8_t* image = TeamImage(side, index);
    if (image == nullptr) return false;
    uint8_t m[28 + kTeamSize];
    const size_t size = 28 + static_cast<size_t>(length);
    std::memset(m, 0, sizeof m);
    WireWriter w(m, size);
    w.Put(kMessageTypeField, HM_TEAM_DELTA);
    w.Put(hm_team_delta::id, index);
    w.Put(hm_team_delta::side, side);
    w.Put(hm_team_delta::mask1, masks[0]);
    w.Put(hm_team_delta::mask2, masks[1]);
    w.Put(hm_team_delta::mask3, masks[2]);
    w.Put(hm_team_delta::length, length);
    uint8_t* out = m + hm_team_delta::kDataOffset;
    const uint32_t mk[3] = {masks[0], masks[1], masks[2]};
    for (const DeltaField& f : TeamDeltaFields()) {
        if (MaskHas(mk, f)) out += PackField(f, image, out);
    }
    return SendRecordMessage(m, size);
}

void NetReplication::SendSoldierByComparison(int side, int index, int slot) {
    if (!CanBuild()) return;
    std::array<uint32_t, 2> masks{};
    // A negative length means there was nothing to compare with, so the full record goes out and
    // sets the image. With 0 nothing is sent, even when a slot is named.
    const int length = DiffSoldier(side, index, masks);
    if (length < 0) {
        SendSoldierRecord(side, index, slot, false);
    } else if (length > 0) {
        SendSoldierDelta(side, index, masks, length, slot);
    }
}

void NetReplication::SendTeamByComparison(int side, int index) {
    if (!CanBuild()) return;
    std::array<uint32_t, 3> masks{};
    const int length = DiffTeam(side, index, masks);
    if (length < 0) {
        SendTeamRecord(side, index, false);
    } else if (length > 0) {
        SendTeamDelta(side, index, masks, length);
    }
}

// ---- entry points ----

void NetReplication::SendSoldierUpdate(int side, int index) {
    // Not gated by Active; callers test that first. CanBuild still applies further down.
    if (DeploymentRuleFull()) {
        SendSoldierRecord(side, index, 255, false);
    } else {
        SendSoldierByComparison(side, index, 255);
    }
}

void NetReplication::SendTeamUpdate(int side, int index) {
    if (DeploymentRuleFull()) {
        SendTeamRecord(side, index, false);
    } else {
        SendTeamByComparison(side, index);
    }
}

void NetReplication::SendSoldierState(int side, int index) {
    if (Active()) SendSoldierUpdate(side, index);
}

void NetReplication::SendTeamState(int side, int index) {
    if (Active()) SendTeamUpdate(side, index);
}

// Takes the index before the side, unlike its neighbours. Nothing goes out for a slot other than 0
// or 1, or for one whose action is rest.
void NetReplication::SendSoldierActionChange(int index, int side, int slot) {
    if (!Active()) return;
    const BattleSoldier* s = FindSoldier(side, index);
    if (s == nullptr || slot < 0 || slot > 1 || s->slots[slot].code == SOL_ACT_REST) return;
    SendSoldierByComparison(side, index, slot);
}

void NetReplication::SendTeamChange(int side, int index) {
    if (!Active()) return;
    // The team goes first, then the vehicle of a team its own vehicle carries, when that team has
    // one. The carrying vehicle itself is not sent here.
    SendTeamByComparison(side, index);
    const BattleTeam* t = FindTeam(side, index);
    if (t == nullptr) return;
    const BattleVehicle* v = TeamVehicle(*t);
    if (v == nullptr) return;
    const BattleTeam* carried = FindTeam(side, v->carriedTeam);
    if (carried == nullptr) return;
    if (TeamVehicle(*carried) != nullptr) SendVehicleState(side, TeamVehicleIndex(*carried));
}

void NetReplication::SendTeamFull(int side, int index) {
    if (!Active()) return;
    const BattleTeam* t = FindTeam(side, index);
    if (t == nullptr) return;
    // The count precedes the team so that the joiner knows of the slot before the record for it
    // arrives. Members follow the team, and the vehicle comes last as a full record whether or not
    // it changed.
    SendTeamCount(side);
    SendTeamByComparison(side, index);
    for (int k = 0; k < kMemberSlots; ++k) {
        if (FindSoldier(side, t->data.members[k]) != nullptr) SendSoldierByComparison(side, t->data.members[k], 255);
    }
    if (TeamVehicle(*t) != nullptr) SendVehicleRecord(side, TeamVehicleIndex(*t), false);
}

bool NetReplication::SendMapDamage(int slot) {
    if (!CanBuild()) return false;
    uint8_t m[kMapDamageMessageSize];
    if (!records_.BuildMapDamage(slot, m)) return false;
    return SendRecordMessage(m, sizeof m);
}

bool NetReplication::SendTeamCount(int side) {
    if (!ValidSide(side)) return false;
    // By the bundle rule, so it keeps its place before the team behind it.
    uint8_t m[8];
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_TEAM_COUNT);
    w.Put(hm_team_count::side, side);
    w.Put(hm_team_count::teamsInUse, TeamsInUse(side));
    return SendRecordMessage(m, sizeof m);
}

// Sends the members by comparison, so soldiers that have not changed cost nothing. Member slots
// that lead to no soldier are skipped. The function does not test Active; SendTrackedTeams has
// done so.
void NetReplication::SendTeamMembers(int side, int index) {
    const BattleTeam* t = FindTeam(side, index);
    if (t == nullptr) return;
    for (int k = 0; k < kMemberSlots; ++k) {
        if (FindSoldier(side, t->data.members[k]) != nullptr) SendSoldierByComparison(side, t->data.members[k], 255);
    }
}

void NetReplication::SendTeamVehicleFull(int side, int index) {
    const BattleTeam* t = FindTeam(side, index);
    if (t == nullptr || TeamVehicle(*t) == nullptr) return;
    SendVehicleRecord(side, TeamVehicleIndex(*t), false);
}

void NetReplication::SendVehicleState(int side, int index) {
    if (!Active()) return;
    const BattleVehicle* v = FindVehicle(side, index);
    if (v == nullptr) return;
    const NetSession& s = pump_.Session();
    const NetPeer& peer = s.Peer();
    // The vehicle of the team the peer points at goes out in full, whatever the cache says. The
    // test against 0 keeps a vehicle without an owner from matching the -1 that stands for no
    // team.
    if (peer.pointedSide == side && peer.pointedTeam >= 0 && peer.pointedTeam == v->ownerTeam) {
        SendVehicleRecord(side, index, false);
        return;
    }
    // A partial is enough when seats and weapons match the cache and DeploymentRuleFull would be
    // false; the last two conditions spell out that rule. Otherwise the full record goes.
    if (!VehicleCacheDiffers(side, index) && pump_.Effects().IsBattlePhase() && (!s.LocalBegan() || s.PeerBegan())) {
        SendVehiclePartial(side, index);
        return;
    }
    SendVehicleRecord(side, index, false);
}

void NetReplication::SendWeaponState(int index) {
    if (!Active()) return;
    if (WeaponDiffers(index)) SendWeaponRecord(index, false);
}

void NetReplication::SendPlacementRecords(int side, int index) {
    if (!Active()) return;
    const BattleTeam* t = FindTeam(side, index);
    if (t == nullptr) return;
    // The team and the soldiers follow the deployment rule, full or by comparison, while the
    // vehicle in between goes as a full record in either case.
    SendTeamUpdate(side, index);
    if (TeamVehicle(*t) != nullptr) SendVehicleRecord(side, TeamVehicleIndex(*t), false);
    for (int k = 0; k < kMemberSlots; ++k) {
        if (FindSoldier(side, t->data.members[k]) != nullptr) SendSoldierUpdate(side, t->data.members[k]);
    }
}

void NetReplication::SendTeamPlacement(int side, int index) {
    if (!Active() || FindTeam(side, index) == nullptr) return;
    SendPlacementRecords(side, index);
    // HM_TEAM_PLACED goes at once: the records ahead of it leave first.
    FlushBundle();
    NetSendTeamPlaced(pump_, side, index);
}

// ---- the bundle ----

bool NetReplication::SendRecordMessage(const uint8_t* message, size_t size) {
    // The common exit for records. Under the bundle rule messages gather and leave together,
    // otherwise they go at once. True from the bundle path can mean queued and not yet sent.
    if (!records_.PeerLinked()) return false;
    if (records_.BundleRule()) return QueueToJoiner(message, size);
    return SendDirect(message, size);
}

size_t NetReplication::BundleFill() const { return static_cast<size_t>(pump_.Session().Peer().bundleFill); }

bool NetReplication::QueueToJoiner(const uint8_t* message, size_t size) {
    NetPeer& peer = pump_.Session().Peer();
    // Before BuildCaches has made the buffer, messages go directly.
    if (peer.bundle.size() < kBundleCapacity) return SendDirect(message, size);
    // The limit is strict: a message that would fill the buffer to the last byte already causes a
    // flush. One that is too large even for an empty buffer then goes on its own, behind the older
    // ones.
    if (static_cast<size_t>(peer.bundleFill) + size >= kBundleCapacity) {
        // The older messages go first: a newer full record must never be
        // overwritten by an older delta arriving after it.
        FlushBundle();
        if (size >= kBundleCapacity) return SendDirect(message, size);
    }
    std::memcpy(peer.bundle.data() + peer.bundleFill, message, size);
    peer.bundleFill += static_cast<int32_t>(size);
    return true;
}

// Does nothing without a link, a buffer or queued bytes. The session takes the header and the
// filled part as one message, so unused capacity is not sent.
void NetReplication::FlushBundle() {
    NetPeer& peer = pump_.Session().Peer();
    if (!peer.link || peer.bundle.size() < kBundleCapacity || peer.bundleFill == 0) return;
    // Until the session is marked as having sent the world reset, the queued bytes are dropped:
    // the fill goes back to 0 without a send.
    if (pump_.Session().WorldResetSent()) {
        uint8_t m[hm_bundle::kDataOffset + kBundleCapacity];
        WireWriter w(m, hm_bundle::kDataOffset);
        w.Put(kMessageTypeField, HM_BUNDLE);
        w.Put(hm_bundle::length, peer.bundleFill);
        std::memcpy(m + hm_bundle::kDataOffset, peer.bundle.data(), static_cast<size_t>(peer.bundleFill));
        SendDirect(m, hm_bundle::kDataOffset + static_cast<size_t>(peer.bundleFill));
    }
    peer.bundleFill = 0;
}

// ---- the pass ----

void NetReplication::SendTrackedTeams(int32_t clock) {
    // Runs on one clock value in ten: 9, 19, 29 and so on.
    if (!Active() || (clock + 1) % 10 != 0) return;
    NetPeer& peer = pump_.Session().Peer();
    // The pointed and selected teams are remembered between passes and may have gone since. An id
    // must lie below the teams in use and the slot must have a type other than -1; otherwise the
    // memory is reset to side 255 and team -1, which fails this test on later passes too.
    const auto tracked = [](int side, int id) -> bool {
        if (!ValidSide(side) || id < 0 || id >= TeamsInUse(side)) return false;
        const BattleTeam* t = FindTeam(side, id);
        return t != nullptr && t->data.teamType != -1;
    };
    if (tracked(peer.pointedSide, peer.pointedTeam)) {
        SendTeamChange(peer.pointedSide, peer.pointedTeam);
        SendTeamVehicleFull(peer.pointedSide, peer.pointedTeam);
    } else {
        peer.pointedSide = 255;
        peer.pointedTeam = -1;
    }
    if (tracked(peer.selectedSide, peer.selectedTeam)) {
        // When the selected team is also the pointed one, its team record has just been sent in
        // this pass and is not compared again. The members are sent for the selected team alone.
        if (peer.selectedSide != peer.pointedSide || peer.selectedTeam != peer.pointedTeam) {
            SendTeamChange(peer.selectedSide, peer.selectedTeam);
        }
        SendTeamMembers(peer.selectedSide, peer.selectedTeam);
        SendTeamVehicleFull(peer.selectedSide, peer.selectedTeam);
    } else {
        peer.selectedSide = 255;
        peer.selectedTeam = -1;
    }
}

// Sends the whole battle in a fixed order: old bundle, world reset, fresh caches, soldiers, teams,
// vehicles, weapons, status, then the acknowledgement. The reset comes before the records because
// it would wipe them otherwise. The ready flag is not required, unlike in Active.
void NetReplication::PushFullState() {
    NetSession& session = pump_.Session();
    if (!session.IsHost() || !session.Peer().link || !records_.Effects().IsInBattle()) return;
    NetPeer& peer = session.Peer();
    // What the bundle holds was built before the push: it goes first, so
    // nothing of it lands after the reset on zeroed records.
    FlushBundle();
    // The keep-world flag spares the peer one reset. It is cleared at the end, so the next push
    // resets again unless the flag is set anew.
    if ((peer.flags & kPeerKeepWorld) == 0) records_.SendWorldReset();
    // The images must be empty before the records below fill them. This also sizes the bundle, so
    // the records can be queued from the first one on.
    BuildCaches();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SoldierCount(side); ++i) SendSoldierRecord(side, i, 255, false);
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < TeamSlotCount(side); ++i) SendTeamRecord(side, i, false);
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < VehicleCount(side); ++i) SendVehicleRecord(side, i, false);
    }
    for (int i = 0; i < WeaponInstanceCount(); ++i) SendWeaponRecord(i, false);
    NetPumpEffects& pe = pump_.Effects();
    const std::array<uint16_t, 2> morale = pe.MoraleValues();
    const std::array<int16_t, 2> start = records_.Effects().StartMorale();
    // Two status messages share this form: the first carries the current status with the present
    // morale of both sides, the second code 16 with the morale at the start.
    const auto status = [&](int code, int32_t first, int32_t second) {
        uint8_t m[kBattleStatusSize];
        WriteBattleStatusMessage(m, code, pe.BattleResult(), first, second);
        SendRecordMessage(m, sizeof m);
    };
    status(pe.BattleStatus(), morale[0], morale[1]);
    status(16, start[0], start[1]);
    // The last records must leave the bundle before the acknowledgement is sent, so that it does
    // not run ahead of them. The pushed flag set below keeps PrimeCaches from rebuilding the
    // images.
    FlushBundle();
    records_.SendAck();
    peer.flags &= ~uint32_t{kPeerKeepWorld};
    peer.flags |= kPeerStatePushed;
}

void NetReplication::PrimeCaches(const std::function<void()>& sendSnapshot) {
    NetSession& session = pump_.Session();
    NetPeer& peer = session.Peer();
    // For a ready peer that has not had a full push. The caches are filled from the live battle
    // without sending, so later comparisons start from the present state and not from zeros. After
    // PushFullState this step is skipped, because its images already match what was sent.
    if (session.IsHost() && peer.link && (peer.flags & kPeerReady) != 0 && (peer.flags & kPeerStatePushed) == 0) {
        BuildCaches();
        // Must come before the loops: CanBuild refuses while the mark is off, and the images would
        // stay empty.
        session.SetWorldResetSent(true);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < SoldierCount(side); ++i) SendSoldierRecord(side, i, 255, true);
            for (int i = 0; i < TeamSlotCount(side); ++i) SendTeamRecord(side, i, true);
            for (int i = 0; i < VehicleCount(side); ++i) SendVehicleRecord(side, i, true);
        }
        for (int i = 0; i < WeaponInstanceCount(); ++i) SendWeaponRecord(i, true);
    }
    // Runs whether or not the caches were filled, and after them, so that images and snapshot
    // describe the same moment. An empty function is allowed.
    if (sendSnapshot) sendSnapshot();
}

// ---- events ----

void NetReplication::NoteSoldierHitSent(int side, int index, uint8_t health, int32_t displayState) {
    // A hit event has already told the joiner the new health and display state. Writing both into
    // the image keeps the next comparison from sending them again. Without an image there is
    // nothing to correct.
    uint8_t* image = MutableSoldierImage(side, index);
    if (image == nullptr) return;
    image[hm_soldier::health.offset] = health;
    WireStore(image + hm_soldier::displayState.offset, 4, WireOrder::Little, static_cast<uint32_t>(displayState));
}

void NetReplication::NoteVehicleHitSent(int side, int index, uint8_t newBits) {
    // The bits are added with OR, since the event reports new damage and the earlier bits in the
    // image still hold.
    if (uint8_t* image = MutableVehicleImage(side, index)) image[hm_vehicle::damage.offset] |= newBits;
}

void NetReplication::NoteTeamFlagSent(int side, int index, uint8_t flag) {
    // Passes false for `allocate`: a new image with just the flag set would make a team that was
    // never sent look known.
    if (uint8_t* image = MutableTeamImage(side, index, false)) image[hm_team::flag.offset] = flag;
}

// ---- joiner ----

void NetReplication::OnSoldierDelta(const uint8_t* m, size_t n) {
    // The message is checked in full before the soldier is changed. A bad side, an unknown soldier
    // or too little data raises the refusal count and leaves the record as it was.
    const WireReader r(m, n);
    const int64_t side = r.Get(hm_soldier_delta::side);
    const int64_t index = r.Get(hm_soldier_delta::index);
    if (!ValidSide(side) || FindSoldier(static_cast<int>(side), static_cast<int>(index)) == nullptr) {
        ++refusedDeltas_;
        return;
    }
    const uint32_t masks[2] = {static_cast<uint32_t>(r.Get(hm_soldier_delta::mask1)),
                               static_cast<uint32_t>(r.Get(hm_soldier_delta::mask2))};
    const uint64_t length = static_cast<uint64_t>(r.Get(hm_soldier_delta::length));
    const bool named = (masks[0] >> kSoldierRefreshBit) & 1u;
    // The bytes the mask demands must fit the data length (and the refresh
    // byte) and the message.
    uint64_t demanded = named ? 1 : 0;
    for (const DeltaField& f : SoldierDeltaFields()) {
        if (MaskHas(masks, f)) demanded += f.Size();
    }
    // Guards the subtraction: a message shorter than the data offset has 0 bytes available instead
    // of a huge unsigned number.
    const uint64_t available = n > hm_soldier_delta::kDataOffset ? n - hm_soldier_delta::kDataOffset : 0;
    // The data must fit both the stated length and the bytes received. With bits 3 and 4 and a
    // refresh byte, 1 + 2 + 1 = 4 bytes are demanded, and a stated length of 3 passes because the
    // refresh byte is not part of it.
    if (demanded > length + (named ? 1 : 0) || demanded > available) {
        ++refusedDeltas_;
        return;
    }
    const int s = static_cast<int>(side);
    const int i = static_cast<int>(index);
    uint8_t image[kSoldierSize];
    // The image starts from the joiner's own record, so fields the delta does not mention keep
    // their present values when it is stored.
    records_.WriteSoldierImage(s, i, image);
    const uint8_t* in = m + hm_soldier_delta::kDataOffset;
    int slot = 255;
    bool refreshRead = false;
    bool colour = false;
    for (const DeltaField& f : SoldierDeltaFields()) {
        if (named && !refreshRead && ((f.mask == 0 && f.bit > kSoldierRefreshBit && f.bit != 18) || f.mask == 1 || f.bit == 18)) {
            slot = *in++;
            refreshRead = true;
        }
        if (!MaskHas(masks, f)) continue;
        // Remembers whether the delta carried the field at offset 126, so that StoreSoldierImage
        // can tell a value that was sent from one that was only copied out of the own record.
        if (f.mask == 1 && f.bit == 9) colour = true;
        in += UnpackField(f, in, image);
    }
    if (named && !refreshRead) slot = *in++;
    records_.StoreSoldierImage(s, i, image, colour);
    records_.Effects().SyncSoldierSprite(i, s);
    // The sprite is matched to the new record in any case; the update for a single action needs a
    // named slot and a running battle. Slot stays 255 when the delta named none.
    if (records_.Effects().IsInBattle() && (slot == 0 || slot == 1)) {
        records_.Effects().UpdateSoldierSprite(i, s, records_.Effects().BattleClock(), slot);
    }
}

void NetReplication::OnTeamDelta(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int64_t side = r.Get(hm_team_delta::side);
    const int64_t index = r.Get(hm_team_delta::id);
    if (!ValidSide(side) || FindTeam(static_cast<int>(side), static_cast<int>(index)) == nullptr) {
        ++refusedDeltas_;
        return;
    }
    const uint32_t masks[3] = {static_cast<uint32_t>(r.Get(hm_team_delta::mask1)),
                               static_cast<uint32_t>(r.Get(hm_team_delta::mask2)),
                               static_cast<uint32_t>(r.Get(hm_team_delta::mask3))};
    const uint64_t length = static_cast<uint64_t>(r.Get(hm_team_delta::length));
    uint64_t demanded = 0;
    for (const DeltaField& f : TeamDeltaFields()) {
        if (MaskHas(masks, f)) demanded += f.Size();
    }
    const uint64_t available = n > hm_team_delta::kDataOffset ? n - hm_team_delta::kDataOffset : 0;
    // Here the demanded bytes must fit the stated length exactly as given, because a team delta
    // has no byte outside it.
    if (demanded > length || demanded > available) {
        ++refusedDeltas_;
        return;
    }
    const int s = static_cast<int>(side);
    const int i = static_cast<int>(index);
    uint8_t image[kTeamSize];
    records_.WriteTeamImage(s, i, image);
    const uint8_t* in = m + hm_team_delta::kDataOffset;
    for (const DeltaField& f : TeamDeltaFields()) {
        if (MaskHas(masks, f)) in += UnpackField(f, in, image);
    }
    // These are the entries {1, 3} and {2, 5} of the team table, the bytes at offsets 109 and 200.
    // StoreTeamImage is told whether they came with the delta or were copied from the own record.
    const bool position = (masks[1] >> 3) & 1u;
    const bool limber = (masks[2] >> 5) & 1u;
    records_.StoreTeamImage(s, i, image, position, limber);
}

void NetReplication::OnBundle(const uint8_t* m, size_t n) {
    // The inner messages go back through the pump's dispatch, so bundled records and deltas reach
    // the same handlers as those sent singly. A walk that reports failure is counted.
    if (!ForEachBundledMessage(m, n, [this](const uint8_t* inner, size_t size) { pump_.DispatchHostMessage(inner, size); }))
        ++bundleStops_;
}

// ---- the hash ----

uint64_t NetReplication::ReplicatedStateHash() const {
    // The host hashes its images, which is what it has sent, while the joiner hashes its live
    // records. The two agree once everything sent has arrived. A change on the host that has not
    // gone out yet does not show, but messages still in the bundle make the values differ.
    StateHasher h;
    const bool host = pump_.Session().IsHost();
    const WireLayout& soldierLayout = *HostMessageTable()[HM_SOLDIER].layout;
    const WireLayout& teamLayout = *HostMessageTable()[HM_TEAM].layout;
    const WireLayout& vehicleLayout = *HostMessageTable()[HM_VEHICLE].layout;
    const WireLayout& weaponLayout = *HostMessageTable()[HM_WEAPON].layout;
    // One buffer serves the four kinds of record, so it has the size of the largest: 204 bytes for
    // a team against 140 and 20.
    uint8_t buffer[kTeamSize];
    for (int side = 0; side < 2; ++side) {
        // The counts go into the hash as well, so a differing number of records shows even before
        // their contents do.
        h.U16(static_cast<uint16_t>(SoldierCount(side)));
        for (int i = 0; i < SoldierCount(side); ++i) {
            const uint8_t* image = host ? SoldierImage(side, i) : (records_.WriteSoldierImage(side, i, buffer) ? buffer : nullptr);
            if (image != nullptr) HashImage(h, soldierLayout, image);
            else HashMissing(h);
        }
        h.U16(static_cast<uint16_t>(TeamsInUse(side)));
        for (int i = 0; i < TeamsInUse(side); ++i) {
            // On the host a team without an image is hashed as missing, while the joiner hashes
            // whatever record it has. The values can therefore match only after each team in use
            // has gone out in full or been primed.
            const uint8_t* image = host ? TeamImage(side, i) : (records_.WriteTeamImage(side, i, buffer) ? buffer : nullptr);
            if (image != nullptr) HashImage(h, teamLayout, image);
            else HashMissing(h);
        }
        h.U16(static_cast<uint16_t>(VehicleCount(side)));
        for (int i = 0; i < VehicleCount(side); ++i) {
            const uint8_t* image = host ? VehicleImage(side, i) : (records_.WriteVehicleImage(side, i, buffer) ? buffer : nullptr);
            if (image != nullptr) HashImage(h, vehicleLayout, image);
            else HashMissing(h);
        }
    }
    h.U16(static_cast<uint16_t>(WeaponInstanceCount()));
    for (int i = 0; i < WeaponInstanceCount(); ++i) {
        const uint8_t* image = host ? WeaponImage(i) : (records_.WriteWeaponImage(i, buffer) ? buffer : nullptr);
        if (image != nullptr) HashImage(h, weaponLayout, image);
        else HashMissing(h);
    }
    return h.Value();
}
