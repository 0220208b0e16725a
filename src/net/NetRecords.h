#pragma once
// The host's record messages and the joiner's handlers of them. The joiner
// runs no simulation: its soldiers, teams, vehicles, weapon instances, map
// damage and order markers are copies the host keeps up to date. Each record
// message is written from the host's records by its layout in
// GameMessages.h and applied on the joiner into the record of the same side
// and index; the battle snapshot replays the same handlers.
//
// Every index a message carries is checked before it touches a table: the
// side first (0 or 1), then the index within the side. Cross-references a
// record stores (a soldier's team, a team's members, a vehicle's seats, ...)
// are range-checked and stored as none (-1, 255 for bytes) when out of range.
//
// Fields the battle records have no place for (the values a host passes on
// as kept, the team's synchronised block and a few display values) live in
// the replica extras beside the tables, on both machines, so that what a
// joiner stores can be written back out with the same layouts
// (ReplicatedStateHash).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/GameMessages.h"
#include "net/NetSessionState.h"

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;
struct WeaponInstance;
struct OrderNode;
class NetPump;
class StateHasher;

// The values of a soldier's HM_SOLDIER that no battle record holds.
struct SoldierExtras {
    int32_t rosterValue = 0;   // offset 48, as kept
    uint8_t stateByte = 0;     // offset 117, as kept
    uint16_t loadedValue = 0;  // offset 120: the last loaded value sent
    // Offset 126: the host keeps the palette index it sent; the joiner the
    // 16-bit colour made from it.
    uint16_t colour = 0;
    bool colourSent = false;   // joiner: a colour has come for the soldier
    uint8_t riding = 0;        // offset 134
};

// The values of a team's HM_TEAM that no battle record holds: bytes kept,
// the synchronised block and the computed values the host sent last. The
// position state is the team's alert state (0 in deployment) and the limber
// state its carried flag; the joiner stores both into the team as well. The
// current order's type, flag and mode travel in the team's shown order
// fields.
struct TeamExtras {
    uint8_t kept86 = 0;
    uint8_t kept108 = 0;
    uint8_t positionState = 0;
    std::array<int16_t, 16> syncWords{};
    std::array<int16_t, 12> syncWords2{};
    uint8_t syncByte = 0;
    uint8_t rangeClass = 0;
    uint8_t known = 0;
    uint16_t barColour = 0;
    int32_t kept196 = 0;
    uint8_t limber = 0;
};

// Per side, one entry per soldier and per team slot; sized with the tables.
class ReplicaExtras {
public:
    // Sizes the tables to the current battle's (new entries default).
    void Resize();
    void Clear();
    // Null for a side or index outside the tables.
    SoldierExtras* Soldier(int side, int index);
    TeamExtras* Team(int side, int index);
    const SoldierExtras* Soldier(int side, int index) const;
    const TeamExtras* Team(int side, int index) const;

private:
    std::array<std::vector<SoldierExtras>, 2> soldiers_;
    std::array<std::vector<TeamExtras>, 2> teams_;
};

// What the records code asks of the battle and the view. The defaults are
// the battle's own functions; tests put simple forms in their place.
struct NetRecordEffects {
    virtual ~NetRecordEffects() = default;
    // ---- host: the computed display values ----
    virtual int SoldierStatusCode(const BattleSoldier& soldier);
    virtual int SoldierRoundsLeft(const BattleSoldier& soldier);
    virtual int SoldierDisplayState(const BattleSoldier& soldier);
    // The indicator colour index for the joiner's outline type (not 0).
    virtual int SoldierColourIndex(const BattleSoldier& soldier, int outlineType);
    // The team's current order from its command layer; false when it has none.
    virtual bool TeamCurrentOrder(const BattleTeam& team, int32_t* type, int32_t* flag, int32_t* mode);
    // TeamDisplayStatus once the battle phase flag is set, else the order icon.
    virtual int TeamStatusCode(const BattleTeam& team, bool battlePhase);
    virtual int TeamCanFire(const BattleTeam& team);
    // The bar colour index for the joiner's bar type (not 0).
    virtual int TeamBarColour(const BattleTeam& team, int barType);
    virtual int TeamRangeClass(const BattleTeam& team);
    // 1 when the team's row of its side's contact grid is in use.
    virtual int TeamKnown(const BattleTeam& team);
    // ---- the battle ----
    virtual bool IsInBattle();
    virtual bool IsBattleOver();
    virtual int32_t BattleClock();
    virtual int LocalSide();
    // The sides' start morale values (the game state's) and morale
    // baselines (the battle's), as the snapshot's trailer carries them; their
    // setters on the joiner.
    virtual std::array<int16_t, 2> StartMorale();
    virtual std::array<int16_t, 2> MoraleBaselines();
    virtual void SetStartMorale(int16_t side0, int16_t side1);
    virtual void SetMoraleBaselines(int16_t side0, int16_t side1);
    // ---- joiner: what the view redraws ----
    // The soldier's sprite made or put on his record's element (every
    // soldier record, before any slot's refresh; nothing without a battle
    // view).
    virtual void SyncSoldierSprite(int index, int side);
    virtual void UpdateSoldierSprite(int index, int side, int32_t clock, int slot);
    virtual void RebuildLimberedVehicleSprite(BattleTeam& team);
    // The headings of the vehicle a limbered team owns.
    virtual void RefreshVehicleHeadings(BattleTeam& owner);
    virtual void StampTeamPosition(BattleTeam& team);
    virtual uint16_t ColourFromIndex(int index);
    virtual void HideBanner() {}
    // Tables were resized (HM_RESET_WORLD, the snapshot): selections and
    // sprites that hold records must let go first; after, the soldiers'
    // sprites are made again from the new tables.
    virtual void BeforeTablesResized() {}
    virtual void AfterTablesResized();
};

class CommandOrder;
// HM_TEAM's current order values of a command order: its type (an engage
// order, type 7, of the variant as 15), its automatic flag and its second
// mode; -1, 1 and 3 (and false) without an order.
bool TeamOrderWireValues(const CommandOrder* order, int32_t* type, int32_t* flag, int32_t* mode);

// Limits on the table sizes a host may ask a joiner for.
struct BattleTableSizes {
    std::array<int32_t, 2> soldiers{};
    std::array<int32_t, 2> teamsInUse{};
    std::array<int32_t, 2> teamSlots{};
    std::array<int32_t, 2> vehicles{};
    int32_t weapons = 0;
};
// True when every count is one a battle of this program can have: soldiers
// at most 210 per side, vehicles at most 129 (the roster's 128 and the air
// support), team slots at most soldiers + vehicles, teams in use at most the
// slots, weapon instances at most the weapon table such a battle builds.
bool BattleTableSizesAllowed(const BattleTableSizes& sizes);
// The current battle's sizes.
BattleTableSizes CurrentBattleTableSizes();
bool SameTableSizes(const BattleTableSizes& a, const BattleTableSizes& b);
// Resizes the current battle's tables to zeroed records (every team slot an
// empty team) and resets the contact grid. The sizes must be allowed.
void ResizeBattleTables(const BattleTableSizes& sizes);

// The most HM_ORDER_NODE markers the joiner keeps for one team (or one
// side's team -1): an honest host has a team's order and its replacement.
inline constexpr int kMaxOrderNodesPerTeam = 4;

// Why a record message was refused on the joiner.
enum class RecordRefusal : uint8_t {
    Side,       // a side byte other than 0 and 1
    Index,      // an index outside its table
    Counts,     // table sizes no battle can have
    NotReady,   // world reset not received, or no battle
    Count
};

class NetRecords {
public:
    NetRecords(NetSession& session, NetSessionEffects& sessionEffects, NetRecordEffects* effects = nullptr);

    NetRecordEffects& Effects() { return *effects_; }
    ReplicaExtras& Extras() { return extras_; }
    const ReplicaExtras& Extras() const { return extras_; }
    NetSession& Session() { return session_; }

    // Registers the joiner's handlers of the record messages on the pump.
    void InstallHandlers(NetPump& pump);

    // ---- host: building ----
    // The host's records sent through the bundle when a battle runs: the
    // battle phase flag is set, the peer has begun and the battle is not over.
    bool BundleRule() const;
    // The peer has a link (every host sender tests it first).
    bool PeerLinked() const;
    // HM_SOLDIER of (side, index), the named slot to refresh (255 none). The
    // computed values are written back into the soldier and its extras first.
    bool BuildSoldierRecord(int side, int index, int slot, uint8_t* message);
    bool BuildTeamRecord(int side, int index, uint8_t* message);
    bool BuildVehicleRecord(int side, int index, uint8_t* message);
    bool BuildVehiclePartial(int side, int index, uint8_t* message);
    bool BuildWeaponRecord(int index, uint8_t* message);
    // HM_MAP_DAMAGE of a slot of the map-damage table (NetReplication sends
    // it by the bundle rule), kMapDamageMessageSize bytes, with the element's
    // id on the map as the request left it.
    bool BuildMapDamage(int slot, uint8_t* message);
    // Computes the display values and writes them back (BuildSoldierRecord and
    // the comparisons call it).
    void RefreshSoldierDisplay(int side, int index);
    void RefreshTeamDisplay(int side, int index);

    // ---- the images: what the records hold, in the wire layouts ----
    // The stored values of the record (nothing computed), refresh slot 255.
    bool WriteSoldierImage(int side, int index, uint8_t* image) const;
    bool WriteTeamImage(int side, int index, uint8_t* image) const;
    bool WriteVehicleImage(int side, int index, uint8_t* image) const;
    bool WriteWeaponImage(int index, uint8_t* image) const;

    // ---- host: direct senders ----
    bool SendOrderNode(const OrderNode& node);
    bool SendWorldReset();
    bool SendAck();
    // The null form when `record` is null.
    bool SendCampaignBattleSetup(const uint8_t* record18);
    bool SendSideSoldierRecord(int side, int index);

    // ---- joiner: the handlers (length already checked by the pump) ----
    void OnSoldier(const uint8_t* m, size_t n);
    void OnTeam(const uint8_t* m, size_t n);
    void OnVehicle(const uint8_t* m, size_t n);
    void OnVehiclePartial(const uint8_t* m, size_t n);
    void OnWeapon(const uint8_t* m, size_t n);
    void OnMapDamage(const uint8_t* m, size_t n);
    void OnOrderNode(const uint8_t* m, size_t n);
    void OnResetWorld(const uint8_t* m, size_t n);
    void OnTeamCount(const uint8_t* m, size_t n);
    void OnAck(const uint8_t* m, size_t n);
    void OnBattleSetup(const uint8_t* m, size_t n);
    void OnTurnOrders(const uint8_t* m, size_t n);
    void OnSideSoldierRecord(const uint8_t* m, size_t n);

    // Joiner: resizes the battle tables (HM_RESET_WORLD, the snapshot) and
    // empties the extras. The view lets go of its records first
    // (BeforeTablesResized); the order nodes of the submitted and active lists
    // keep theirs: each team they point at is looked up again by side and
    // index in the new tables (none when the new tables have no such slot).
    void ResizeTables(const BattleTableSizes& sizes);

    // Refused messages by reason (joiner).
    uint32_t Refused(RecordRefusal reason) const { return refused_[static_cast<size_t>(reason)]; }

    // Stores a whole record image (the full message, or the joiner's image
    // with a delta laid over it) into the record, checked as the handlers
    // check. The colour is converted and stored only when present; the
    // position and limber states count as changed only when present.
    void StoreSoldierImage(int side, int index, const uint8_t* image, bool colourPresent);
    void StoreTeamImage(int side, int index, const uint8_t* image, bool positionPresent, bool limberPresent);

    // The joiner's bookkeeping of a team's position state and limber state
    // after a change (the full record and the delta share it).
    void AfterTeamStored(BattleTeam& team, uint8_t previousPosition, uint8_t previousLimber, bool positionPresent,
                         bool limberPresent);

private:
    void Refuse(RecordRefusal reason);
    bool SendDirect(const uint8_t* message, size_t size);

    NetSession& session_;
    NetSessionEffects& sessionEffects_;
    NetRecordEffects* effects_;
    ReplicaExtras extras_;
    std::array<uint32_t, static_cast<size_t>(RecordRefusal::Count)> refused_{};
};

// The 68-byte soldier data block of HM_SIDE_SOLDIER_RECORD, field by field
// (little-endian, in record order).
struct RosterSoldierData;
void EncodeRosterSoldierData(const RosterSoldierData& data, uint8_t* bytes);
RosterSoldierData DecodeRosterSoldierData(const uint8_t* bytes);

// Range checks of stored cross-references (none when out of range).
int16_t CheckedSoldierRef(int side, int64_t index);
int16_t CheckedTeamRef(int side, int64_t index);
int16_t CheckedWeaponRef(int64_t index);
int16_t CheckedTileRef(int64_t tile);
uint8_t CheckedElementRef(int64_t element);
uint8_t CheckedFacingRef(int64_t facing);
uint8_t CheckedVehicleRef(int side, int64_t index);
