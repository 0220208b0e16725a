#pragma once
// Replication: which form of a record goes to the joiner and when. The host
// keeps, per peer, the last-sent image of every soldier, team, vehicle and
// weapon instance (NetPeer's caches); a comparison finds the fields that
// changed since, copies them into the image and sends them as a delta, so an
// image always equals what the joiner has been told. The messages of one
// battle pass are packed into one bundle, flushed once per pass; a message
// that does not fit flushes the bundle first, so messages never overtake
// each other. HM_TICK never goes into the bundle.
//
// ReplicatedStateHash hashes those images on the host and the same layouts
// written from the joiner's records on the joiner: equal hashes mean the
// joiner holds exactly what the host told it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "net/NetRecords.h"

class NetPump;

// One field of a delta: its mask word (0..2) and bit, and where its bytes
// sit in the full record (one or two runs).
struct DeltaField {
    uint8_t mask;
    uint8_t bit;
    uint16_t offset;
    uint16_t bytes;
    uint16_t offset2 = 0;
    uint16_t bytes2 = 0;
    uint16_t Size() const { return static_cast<uint16_t>(bytes + bytes2); }
};
// The fields in the order their data travels (the refresh slot of a soldier
// delta is not among them: it rides in mask 1 bit 24's place).
const std::vector<DeltaField>& SoldierDeltaFields();
const std::vector<DeltaField>& TeamDeltaFields();

inline constexpr size_t kBundleCapacity = 2024;
inline constexpr uint32_t kSoldierRefreshBit = 24;

class NetReplication {
public:
    NetReplication(NetPump& pump, NetRecords& records);

    // Joiner: the delta and bundle handlers. Host: the bundle rule for the
    // pump's own bundled messages.
    void InstallHandlers();

    // ---- host: gates ----
    // This machine is a host, the peer has a link, its ready bit is set and a
    // battle runs: the entry points below do nothing otherwise.
    bool Active() const;

    // ---- host: caches ----
    void BuildCaches();
    bool HasSoldierCache() const;
    // The cache images (null without one).
    const uint8_t* SoldierImage(int side, int index) const;
    const uint8_t* TeamImage(int side, int index) const;
    const uint8_t* VehicleImage(int side, int index) const;
    const uint8_t* WeaponImage(int index) const;

    // ---- host: comparisons ----
    // Data length of the changed fields (0: none), -1 without a cache; the
    // masks of the changed fields. The image takes the changed values.
    int DiffSoldier(int side, int index, std::array<uint32_t, 2>& masks);
    int DiffTeam(int side, int index, std::array<uint32_t, 3>& masks);
    bool VehicleCacheDiffers(int side, int index) const;
    void StoreVehicleCache(int side, int index);
    bool WeaponDiffers(int index) const;

    // ---- host: full records (the image stored; sent unless cacheOnly) ----
    bool SendSoldierRecord(int side, int index, int slot, bool cacheOnly);
    bool SendTeamRecord(int side, int index, bool cacheOnly);
    bool SendVehicleRecord(int side, int index, bool cacheOnly);
    bool SendVehiclePartial(int side, int index);
    bool SendWeaponRecord(int index, bool cacheOnly);

    // ---- host: the entry points the battle calls ----
    void SendSoldierState(int side, int index);
    void SendSoldierActionChange(int index, int side, int slot);
    void SendTeamState(int side, int index);
    void SendSoldierUpdate(int side, int index);
    void SendTeamUpdate(int side, int index);
    void SendTeamChange(int side, int index);
    void SendTeamFull(int side, int index);
    void SendTeamMembers(int side, int index);
    void SendTeamVehicleFull(int side, int index);
    void SendVehicleState(int side, int index);
    void SendWeaponState(int index);
    // HM_MAP_DAMAGE of a slot, by the bundle rule, once the world reset went.
    bool SendMapDamage(int slot);
    // HM_TEAM_COUNT of a side, by the bundle rule (it keeps its place before
    // the team record behind it).
    bool SendTeamCount(int side);
    // The host's placement: the team by the deployment rule, its vehicle,
    // each member by the deployment rule (SendPlacementRecords), then
    // HM_TEAM_PLACED at once (NetSendTeamPlaced). A caller that sends
    // HM_TEAM_PLACED itself takes the records only.
    void SendPlacementRecords(int side, int index);
    void SendTeamPlacement(int side, int index);
    // A soldier or team by comparison: full, nothing or a delta.
    void SendSoldierByComparison(int side, int index, int slot);
    void SendTeamByComparison(int side, int index);

    // ---- host: the bundle ----
    // Sends a record message by the bundle rule (battle running: into the
    // bundle; else directly). False when nothing could go.
    bool SendRecordMessage(const uint8_t* message, size_t size);
    // The bundle append: flushes first when the message does not fit; a
    // message that alone does not fit goes directly.
    bool QueueToJoiner(const uint8_t* message, size_t size);
    void FlushBundle();
    size_t BundleFill() const;

    // ---- host: the pass ----
    // The tracked teams, when (clock + 1) is a multiple of 10.
    void SendTrackedTeams(int32_t clock);
    // JM_CONTROL 1 or 3 while a battle runs.
    void PushFullState();
    // At the end of battle loading: caches filled without sending, then the
    // snapshot (`sendSnapshot`) in every case.
    void PrimeCaches(const std::function<void()>& sendSnapshot);

    // ---- host: event messages that change replicated fields ----
    void NoteSoldierHitSent(int side, int index, uint8_t health, int32_t displayState);
    void NoteVehicleHitSent(int side, int index, uint8_t newBits);
    void NoteTeamFlagSent(int side, int index, uint8_t flag);

    // ---- joiner ----
    void OnSoldierDelta(const uint8_t* m, size_t n);
    void OnTeamDelta(const uint8_t* m, size_t n);
    void OnBundle(const uint8_t* m, size_t n);
    uint32_t RefusedDeltas() const { return refusedDeltas_; }
    uint32_t BundleStops() const { return bundleStops_; }

    // ---- both ----
    // Host: the last-sent images; joiner: its records in the same layouts.
    uint64_t ReplicatedStateHash() const;

    // Counters for the measurements: bytes sent through this object and
    // what the same pass would have cost in full records.
    uint64_t BytesSent() const { return bytesSent_; }

private:
    bool CanBuild() const;
    bool SendDirect(const uint8_t* message, size_t size);
    bool SendSoldierDelta(int side, int index, const std::array<uint32_t, 2>& masks, int length, int slot);
    bool SendTeamDelta(int side, int index, const std::array<uint32_t, 3>& masks, int length);
    bool DeploymentRuleFull() const;
    uint8_t* MutableSoldierImage(int side, int index);
    uint8_t* MutableTeamImage(int side, int index, bool allocate);
    uint8_t* MutableVehicleImage(int side, int index);

    NetPump& pump_;
    NetRecords& records_;
    // The last-sent image of each vehicle, beside NetPeer's 26-byte cache.
    std::array<std::vector<uint8_t>, 2> vehicleImages_;
    uint32_t refusedDeltas_ = 0;
    uint32_t bundleStops_ = 0;
    uint64_t bytesSent_ = 0;
};
