/*
 * Runs both ends of a network battle inside one test, with stub effects in place of the game's
 * screen and battle rules. Building the pair links the transports, wires sessions, pumps and
 * record services, and fills the host's tables only; the joiner's are left as constructed until
 * messages fill them. A push runs under the host's tables and a receive under the joiner's. Which
 * tables and which map are current is global state, so a scope object or the pair's destructor
 * puts the former pointer back. One map serves both ends.
 */
#pragma once
// A host and a joiner in one process over a linked pair of in-memory
// transports, each with its own battle tables (made current while it acts),
// sharing one 20 x 20 map. The host's battle: side 0 with 4 soldiers, 3 team
// slots (2 in use) and 1 vehicle; side 1 with 3 soldiers, 2 team slots (both
// in use) and 1 vehicle; 3 weapon instances.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "net/GameTransport.h"
#include "net/NetPump.h"
#include "net/NetRecordServices.h"

namespace netfixture {

// Simple, fixed display values, so that tests see what was computed.
struct StubRecordEffects : NetRecordEffects {
    bool inBattle = true;
    // Makes side 0 the enemy on the joiner, whose teams are stamped when their position state
    // drops to 0.
    int localSide = 1;
    int stamps = 0;
    int limberRebuilds = 0;
    std::vector<std::array<int, 3>> spriteUpdates;  // index, side, slot
    std::array<int16_t, 2> startMorale{300, 310};
    std::array<int16_t, 2> baselines{200, 210};

    int SoldierStatusCode(const BattleSoldier& s) override { return 10 + s.health; }
    int SoldierRoundsLeft(const BattleSoldier& s) override { return s.stock[0][0]; }
    int SoldierDisplayState(const BattleSoldier& s) override { return 100 + s.posture; }
    int SoldierColourIndex(const BattleSoldier&, int) override { return 7; }
    // The current order every team reports (none when hasOrder is false).
    bool hasOrder = false;
    std::array<int32_t, 3> order{};
    // On false the three outputs stay unwritten, so the caller has to supply the values for no
    // order itself.
    bool TeamCurrentOrder(const BattleTeam&, int32_t* type, int32_t* flag, int32_t* mode) override {
        if (!hasOrder) return false;
        *type = order[0];
        *flag = order[1];
        *mode = order[2];
        return true;
    }
    int TeamStatusCode(const BattleTeam& t, bool) override { return 20 + t.facing; }
    int TeamCanFire(const BattleTeam& t) override { return t.memberCount > 0 ? 1 : 0; }
    int TeamBarColour(const BattleTeam&, int) override { return 9; }
    int TeamRangeClass(const BattleTeam&) override { return 2; }
    int TeamKnown(const BattleTeam&) override { return 0; }
    bool IsInBattle() override { return inBattle; }
    bool IsBattleOver() override { return false; }
    int32_t BattleClock() override { return 42; }
    int LocalSide() override { return localSide; }
    std::array<int16_t, 2> StartMorale() override { return startMorale; }
    std::array<int16_t, 2> MoraleBaselines() override { return baselines; }
    void SetStartMorale(int16_t a, int16_t b) override { startMorale = {a, b}; }
    void SetMoraleBaselines(int16_t a, int16_t b) override { baselines = {a, b}; }
    // Logs the call in arrival order and drops the unnamed third argument, so a test can count
    // redraws and see which slot each was for.
    void UpdateSoldierSprite(int index, int side, int32_t, int slot) override { spriteUpdates.push_back({index, side, slot}); }
    void RebuildLimberedVehicleSprite(BattleTeam&) override { ++limberRebuilds; }
    void StampTeamPosition(BattleTeam&) override { ++stamps; }
    // The result never equals the index (7 becomes 22), so a colour left unconverted is visible to
    // a test.
    uint16_t ColourFromIndex(int index) override { return static_cast<uint16_t>(index * 3 + 1); }
};

struct StubPumpEffects : NetPumpEffects {
    bool battlePhase = false;
    // Not owned. The pair leaves it null, which turns the three transfer steps below into no-ops.
    NetTransfer* transfer = nullptr;
    // The status banner's text (empty: hidden).
    std::string banner;
    bool IsNetworkGame() override { return true; }
    bool IsBattlePhase() override { return battlePhase; }
    void ShowBanner(const std::string& text) override { banner = text; }
    void HideBanner() override { banner.clear(); }
    void StepOutgoingTransfer() override {
        if (transfer != nullptr) transfer->StepOutgoing();
    }
    void HostTransferCompletionStep(int state) override {
        if (transfer != nullptr) transfer->CompletionStep(state);
    }
    void JoinerTransferProgressStep(int state) override {
        if (transfer != nullptr) transfer->ProgressStep(state);
    }
};

// Makes one side's tables current for a block. The constructor keeps the pointer it replaced and
// the destructor puts it back, so scopes nest and an early return or a failed ASSERT still
// restores it. The tables are not owned and must outlive the scope.
struct UnitsScope {
    explicit UnitsScope(BattleUnits& units) : previous(SetCurrentBattleUnits(&units)) {}
    ~UnitsScope() { SetCurrentBattleUnits(previous); }
    BattleUnits* previous;
};

// Many values come from the side, index or seed, so neighbouring records differ and a mix-up of
// two shows. References stay inside the tables BuildHostBattle makes, since the joiner stores an
// out-of-range one as none.
inline void FillSoldier(BattleSoldier& s, int side, int index, int seed) {
    s.id = static_cast<int16_t>(index);
    s.side = static_cast<int8_t>(side);
    s.kind = static_cast<int16_t>(seed % 6);
    s.team = static_cast<int16_t>(index % 2);
    std::snprintf(s.data.name, sizeof s.data.name, "Soldier %d-%d", side, index);
    s.data.rank = static_cast<uint8_t>(seed % 9);
    s.data.experience = static_cast<int16_t>(100 + seed);
    for (int k = 0; k < kWeaponSlots; ++k) {
        s.stock[k][kSmokeKind] = static_cast<int16_t>(k + seed);
        s.stock[k][0] = static_cast<int16_t>(5 + k);
        // Slots 0 to 2 name the three weapon instances that exist; the others hold -1, none.
        s.weapons[k] = static_cast<int16_t>(k < 3 ? k : -1);
    }
    s.health = static_cast<uint8_t>(1 + seed % 4);
    s.suppression = 2;
    s.moraleState = 3;
    s.posture = static_cast<uint8_t>(seed % 3);
    // One map row per index, as the map is 20 wide: soldier (0, 3) is on 60 + 0 + 1 = 61, well
    // below the 400 tiles.
    s.tile = static_cast<int16_t>(20 * index + side + 1);
    s.element = static_cast<uint8_t>(index % 16);
    s.facing = static_cast<uint8_t>(seed % 8);
    s.slots[0].code = SOL_ACT_MOVE_SLOW;
    s.slots[0].duration = 30 + seed;
    s.slots[0].targetTile = 55;
    s.slots[0].targetElement = 4;
    s.slots[0].changeCount = static_cast<int16_t>(seed);
    s.slots[1].code = SOL_ACT_AIM;
    s.slots[1].duration = 7;
    s.slots[1].targetTile = 66;
    s.slots[1].targetElement = 9;
    s.slots[1].changeCount = 2;
    s.weaponState.selectedSlot = 0;
    s.spotted = 1;
    s.lastTargetTeam = 1;
    s.homeTeam = -1;
}

// Member numbers are the slot and the one after it. The last slot of side 0 gets 2 and 3 of 4
// soldiers, the last of side 1 gets 1 and 2 of 3, so each reference is in range.
inline void FillTeam(BattleTeam& t, int side, int index, int seed) {
    t.id = static_cast<int16_t>(index);
    t.side = static_cast<int8_t>(side);
    std::snprintf(t.data.name, sizeof t.data.name, "Team %d-%d", side, index);
    t.data.teamType = static_cast<int16_t>(seed % 5);
    for (int k = 0; k < kMemberSlots; ++k) t.data.members[k] = -1;
    t.data.members[0] = static_cast<int16_t>(index);
    t.data.members[1] = static_cast<int16_t>(index + 1);
    t.data.vehicle = index == 0 ? 0 : kNoVehicle;
    t.data.formationId = 0x1234 + seed;
    t.teamClass = 3;
    t.status = 0;
    t.memberCount = 2;
    t.gunner = static_cast<int16_t>(index);
    t.loader = -1;
    t.fourthRole = -1;
    t.facing = static_cast<uint8_t>(seed % 8);
    t.tile = static_cast<int16_t>(40 + index);
    t.element = 5;
    t.averageExperience = 120;
    t.averageMorale = 300;
    t.postureClass = 2;
    t.teamMorale = 400;
    t.lostVehicleFlag = 0;
    t.markerTiles[0] = -1;
    t.markerTiles[1] = 12;
    t.markerTiles[2] = -1;
}

inline void FillVehicle(BattleVehicle& v, int side, int index, int seed) {
    v.index = static_cast<int16_t>(index);
    v.side = static_cast<int8_t>(side);
    v.data.vehicleType = static_cast<int16_t>(2 + seed);
    v.ownerTeam = 0;
    v.damage = 0;
    for (int k = 0; k < kSeats; ++k) v.seats[k] = k < 2 ? static_cast<int16_t>(k) : int16_t{-1};
    v.mount[0].weapons[0] = 2;
    v.mount[0].rounds[0][0] = 40;
    v.mount[1].weapons[0] = -1;
    v.mount[0].facing = 12;
    v.mount[0].desiredFacing = 16;
    v.mount[1].facing = 100;
    v.mount[1].desiredFacing = 101;
    v.tile = static_cast<int16_t>(80 + seed);
    v.element = 3;
    v.driveTile = 81;
    v.driveElement = 4;
    v.subX = 6;
    v.subY = 7;
    v.nextSubX = 8;
    v.nextSubY = 9;
    // Runs from -4 to 4, so a height read back without its sign would differ.
    for (int k = 0; k < 9; ++k) v.heights[k] = static_cast<int8_t>(k - 4);
    v.carriedTeam = -1;
    v.movementState = 2;
}

// Builds the host's battle into the current tables.
inline void BuildHostBattle() {
    // Fills whichever tables are current, so the caller must hold a UnitsScope for the host.
    BattleUnits& u = CurrentBattleUnits();
    // Side 0 has one slot more than it uses. The loop fills that slot too, and index checks go by
    // slots, not by teams in use.
    const int soldiers[2] = {4, 3}, slots[2] = {3, 2}, inUse[2] = {2, 2};
    for (int side = 0; side < 2; ++side) {
        SideUnits& s = u.sides[side];
        s.soldiers.assign(static_cast<size_t>(soldiers[side]), BattleSoldier{});
        for (int i = 0; i < soldiers[side]; ++i) FillSoldier(s.soldiers[static_cast<size_t>(i)], side, i, i + 3 * side);
        s.teams.assign(static_cast<size_t>(slots[side]), BattleTeam{});
        for (int i = 0; i < slots[side]; ++i) FillTeam(s.teams[static_cast<size_t>(i)], side, i, i + side);
        s.teamsInUse = static_cast<int16_t>(inUse[side]);
        s.vehicles.assign(1, BattleVehicle{});
        FillVehicle(s.vehicles[0], side, 0, side);
    }
    u.weapons.assign(3, WeaponInstance{});
    for (int i = 0; i < 3; ++i) {
        WeaponInstance& w = u.weapons[static_cast<size_t>(i)];
        w.id = static_cast<int16_t>(i);
        w.weaponType = static_cast<int16_t>(i + 1);
        // The last instance is the vehicle's gun; for the others -1 and 255 mean that no vehicle
        // holds them.
        w.vehicle = i == 2 ? 0 : -1;
        w.mount = i == 2 ? 0 : 255;
        w.gun = i == 2 ? 0 : 255;
        w.state = 0x6;
        w.loadedKind = 1;
        w.loadKind = 2;
        w.roundsLeft = static_cast<int16_t>(10 * i);
    }
}

// The pair: host and joiner sessions, pumps, services.
struct NetPair {
    NetPair()
        : hostPump(hostSession, &hostEffects), joinerPump(joinerSession, &joinerEffects),
          host(hostPump, TransferFolders{}, &hostRecordEffects), joiner(joinerPump, TransferFolders{}, &joinerRecordEffects) {
        InitEmptyMap(map, 20, 20);
        previousMap = SetCurrentBattleMap(&map);
        InMemoryTransport::LinkPair(hostTransport, 1, joinerTransport, 2);
        hostSession.SetHost(true);
        hostSession.SetTransport(&hostTransport);
        hostSession.InitNetPeer(0, true, 2);
        hostSession.Peer().flags |= kPeerReady;
        joinerSession.SetHost(false);
        joinerSession.SetTransport(&joinerTransport);
        InstallRecordServices(hostPump, host);
        InstallRecordServices(joinerPump, joiner);
        {
            UnitsScope scope(hostUnits);
            BuildHostBattle();
            // Takes no sizes, so it has to follow the build and run while the host's tables are
            // current.
            host.Records().Extras().Resize();
        }
    }
    // The map is a member, so the global pointer would dangle if it were left set. The body runs
    // before members are destroyed.
    ~NetPair() { SetCurrentBattleMap(previousMap); }

    // The joiner takes every waiting message.
    void JoinerReceives() {
        UnitsScope scope(joinerUnits);
        joinerPump.DispatchHostMessages();
    }
    // Every block the host sent and the joiner has not taken, as types.
    std::vector<uint32_t> PendingTypes() {
        // Drains the transport to read the types, keeping a copy of each block, and then delivers
        // the copies again in the same order, so a later JoinerReceives sees the queue unchanged.
        std::vector<uint32_t> types;
        std::vector<uint8_t> buffer(4096);
        std::vector<std::vector<uint8_t>> blocks;
        for (;;) {
            const GameDataResult got = joinerTransport.ReceiveGameData(buffer.data(), buffer.size());
            if (got.status != GameDataStatus::Message) break;
            blocks.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got.size));
            types.push_back(static_cast<uint32_t>(WireLoad(buffer.data(), 4, WireOrder::Little)));
        }
        for (const auto& b : blocks) joinerTransport.Deliver(b);
        return types;
    }
    // The hash covers the current tables, hence the scope; equal results on both ends mean the
    // replicated fields agree.
    uint64_t HostHash() {
        UnitsScope scope(hostUnits);
        return host.Replication().ReplicatedStateHash();
    }
    uint64_t JoinerHash() {
        UnitsScope scope(joinerUnits);
        return joiner.Replication().ReplicatedStateHash();
    }
    // The host's full state push (battle phase clear: every message direct).
    void Push() {
        UnitsScope scope(hostUnits);
        host.Replication().PushFullState();
    }

    // Members are built in this order and destroyed in reverse: pumps need their session and
    // effects, and services need their pump and record effects, so those stand first.
    BattleMap map;
    BattleMap* previousMap = nullptr;
    BattleUnits hostUnits;
    BattleUnits joinerUnits;
    InMemoryTransport hostTransport;
    InMemoryTransport joinerTransport;
    StubPumpEffects hostEffects;
    StubPumpEffects joinerEffects;
    NetSession hostSession;
    NetSession joinerSession;
    NetPump hostPump;
    NetPump joinerPump;
    StubRecordEffects hostRecordEffects;
    StubRecordEffects joinerRecordEffects;
    NetRecordServices host;
    NetRecordServices joiner;
};

}  // namespace netfixture
