#pragma once
// One battle map of the strategic map: the battle groups of both sides that
// stand on it (two slots a side), their move orders toward the neighbouring
// maps, control and supply, the map's zones with the neighbours they lead to,
// and the map's bridge and conditional link. A node belongs to one
// StrategicMap and reaches everything of its game through it. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/CampaignFiles.h"
#include "state/StrategicBridge.h"

class GameState;
struct ScenarioData;
class StrategicMap;
struct ConditionalMapLink;
struct HighGroundEntry;
struct BridgeTextures;

inline constexpr int kNodeSlots = 4;      // side x 2 + slot
inline constexpr int kMaxNeighbours = 8;
inline constexpr int kEdgeZoneKind = 50;
inline constexpr uint8_t kRearZoneSide0 = 253;
inline constexpr uint8_t kRearZoneSide1 = 252;
inline constexpr uint8_t kNoMap = 255;
inline constexpr uint8_t kArrivedFromOutside = 254;
inline constexpr uint8_t kParachuteDrop = 251;
inline constexpr int kUnreachable = 999;

// Slot flag bits.
inline constexpr uint8_t kSlotMoveBarred = 1;
inline constexpr uint8_t kSlotAbsorbedGarrison = 2;
inline constexpr uint8_t kSlotDeployAnywhere = 4;

// The supply pass's modes.
enum SupplyMode : int {
    kSupplyEndOfTurn = 0,
    kSupplyAfterBattle = 1,
    kSupplyStartOfTurn = 2,
    kSupplyOneNode = 3,
    kSupplyNewCampaign = 4,
};

struct PendingArrival {
    int32_t bg = -1;
    int32_t fromMap = -1;
    // What the BG brings from the slot it left (not part of the saved state).
    int32_t known = -1;
    int16_t linkState = 0;
};

class StrategicNode {
public:
    StrategicNode(class StrategicMap* owner, int map);
    ~StrategicNode();
    StrategicNode(const StrategicNode&) = delete;
    StrategicNode& operator=(const StrategicNode&) = delete;

    class StrategicMap& Map() const { return *owner_; }

    // --- fields, per slot indexed side x 2 + slot
    int32_t bg[kNodeSlots] = {-1, -1, -1, -1};
    int32_t known[kNodeSlots] = {-1, -1, -1, -1};
    uint8_t moveTarget[kNodeSlots] = {255, 255, 255, 255};
    uint8_t entryDirection[kNodeSlots] = {255, 255, 255, 255};
    int16_t entryKind[kNodeSlots] = {0, 0, 0, 0};
    uint8_t fought[kNodeSlots] = {0, 0, 0, 0};
    uint8_t slotFlags[kNodeSlots] = {0, 0, 0, 0};
    PendingArrival pendingArrival[2];
    uint8_t owner = 255;
    std::vector<uint8_t> deploymentMask;  // empty: none; (width / 3) x (height / 3) cells, row-major
    int maskColumns = 0;
    int maskRows = 0;
    uint8_t mapIndex = 0;
    uint8_t home = 255;
    uint8_t supply[2] = {0, 0};
    MapZone zones[kMapZones];
    int neighbourCount = 0;
    uint8_t neighbourMap[kMaxNeighbours] = {255, 255, 255, 255, 255, 255, 255, 255};
    StrategicNode* neighbours[kMaxNeighbours] = {};
    uint8_t parallelZones = 0;
    std::unique_ptr<StrategicBridge> bridge;
    std::shared_ptr<BridgeTextures> bridgeTextures;  // the bridge's loaded pictures (made on first draw)
    int linkIndex = -1;  // into the map's link table
    uint8_t zoneChoice[kNodeSlots] = {255, 255, 255, 255};
    int16_t linkState[kNodeSlots] = {0, 0, 0, 0};
    uint8_t sight[2] = {0, 0};
    const HighGroundEntry* highGround = nullptr;

    // The node's last error (-1 none), read back by the map's move order.
    int32_t lastError = -1;

    // --- set-up
    bool Initialise(GameState* gs);
    // The steps of Initialise that read only the scenario: owner, zones,
    // neighbours, home and link (the scenario editor's node check).
    bool InitialiseFromScenario(const ScenarioData& sd);
    ConditionalMapLink* Link() const;

    // --- slots
    int16_t SlotOfBG(int bgIndex) const;
    int SideOfBG(int bgIndex) const;  // the side whose slots hold it; -1 when absent
    int PlaceBG(int bgIndex);
    void RemoveBG(int bgIndex);
    void RemoveSlot(int side, int slot);
    void SwapBGSlots(int side, int a, int b);
    bool SideSlotsFull(int side) const { return bg[side * 2] != -1 && bg[side * 2 + 1] != -1; }
    int CountSideBGs(int side) const;
    int32_t GetKnown(int bgIndex) const;
    void SetKnown(int bgIndex, int32_t value);
    bool RevealSide(int side, int32_t value);
    void SetZoneChoice(uint8_t zone, int side, int slot);
    uint8_t ZoneLeadingTo(int map, int kind) const;
    int EntryKind(int side, int map) const;
    bool CanExitToward(int side, int map, int slot) const;
    int GarrisonOfSide(int side) const;
    int GetOpponentBGIfKnown(int side, int slot) const;
    bool HasEntryPoint(int bgIndex) const;
    int16_t LinkStateOfBG(int bgIndex) const;
    // The node of a neighbour map, or null.
    StrategicNode* NeighbourNode(int map) const;
    bool IsNeighbour(int map) const;
    // The holder of one of this map's zones: the game state's zone owner, or
    // 255 for a zone the map does not hold or a map without a holder block.
    uint8_t ZoneHolder(int zone) const;

    // --- orders
    bool OrderMove(int bgIndex, int target);
    int ClearMoveOrder(int side, int slot);
    bool MarkIncomingBGs(int bgIndex);
    int ListEntryOptions(int side, int slot, int maps[kMaxNeighbours], bool strict) const;

    // --- the strategic screen's arrows (StrategicNodeArrows.cpp)
    // The arrow of the slot's move: slot x the connection count + the
    // connection between this map and the target; -1 without a move target
    // or connection.
    int EntryPointPosition(int side, int slot) const;
    // The arrow kind of the slot's move: 0 without a move target or its node;
    // else (side 1: 0, side 0: -3) + 6 when the target's BG of the same side
    // and slot moves toward this map, else + 4 when this map's index is below
    // the target's and + 5 when above; + 6 more when the slot's link state is set.
    int EntryArrowKind(int side, int slot) const;
    // The kind a move of the slot toward `map` would show (the preview while
    // a BG is dragged): as EntryArrowKind, the + 6 when the move would cross
    // the node's link, or a bridge that separates the slot's zone choice from
    // the zone toward `map` and lets the slot's BG cross.
    int EntryArrowKindToward(int side, int map, int slot) const;
    // The kind the arrow between this map and `map` (the slot's move target
    // when -1) keeps without this slot's move: 0 unless the neighbour's BG of
    // the same side and slot moves toward this map; then (side 0: 1 when the
    // neighbour's index is below this map's, 2 above; side 1: 4 or 5) + 6
    // when that slot's link state is set.
    int EntryArrowKindFrom(int side, int slot, int map) const;
    // The arrow index of the slot toward `map` (-1 without a connection).
    int ArrowPositionToward(int slot, int map) const;

    // --- control, supply and sight
    uint8_t UpdateControl(GameState* gs);
    bool HasBattle() const;
    int SupplyRoute(int side, bool strict, std::array<uint8_t, 64>& visited) const;
    bool HighGroundReveal(int localSide, int other);
    // Each side's sight byte: whether its first slot holds a BG.
    void NoteOccupancy();
    // Withdraws the BG from this node (Withdraw of the group, its arrival
    // record closed unless withdrawn groups return); forced for a retreat.
    bool WithdrawBG(int bgIndex, bool forced, GameState* gs);
    bool HasSuppliedNeighbour(int side) const;
    uint8_t ChooseArrivalZone(int side, int slot, int day) const;
    int FindFriendlyBG(int side, int slot, bool sameNodeFirst) const;
    // A slot without a zone choice, or a first slot without an entry
    // direction, may deploy anywhere (flag 4): set at each turn's start and
    // after a load alike, so a reload changes nothing.
    void MarkDeployAnywhereSlots();
    // Supply state, levels and (mode 0, 1, 2) wear and strength of this node's BGs.
    void ApplySupply(GameState* gs, int mode);
    // --- end-of-turn events
    bool MergeSideBGs(int side, GameState* gs);
    bool MergeGarrison(GameState* gs);
    void ApplyStrikes();
    void Strike(int side, bool air);
    // The BG enters this node from `from` (from its slot there, or as from's
    // pending arrival); returns its slot here, -1 when it could not.
    int MoveBGInto(int bgIndex, StrategicNode& from, const PendingArrival* pending);
    int ApplyDefeat(int bgIndex, GameState* gs);

    // --- battles (StrategicBattles.cpp)
    // A zone for the slot toward a friendly neighbour with room, else the
    // side's held rear zone; never `avoid`; 255 when none (may draw Random).
    uint8_t ChooseZoneForSlot(int side, int slot, int avoid);

    // The after-load rules: zone choices put right, off-map BGs refreshed.
    void FixAfterLoad(GameState* gs);
    // The per-turn upkeep (night mark for the first node's bridge repair
    // only): the local side's knowledge of the enemy fades, then, with
    // `sharedPart`, the node state both machines share (arrival zones, the
    // bridge's turn, links, entries, control).
    void TurnUpkeep(GameState* gs, bool nightMark, bool sharedPart = true);
    // After-battle and no-battle tidy-up.
    void TidyUp(GameState* gs);

private:
    // The first zone toward `map` that the side holds; 16 when none.
    int HeldZoneToward(int side, int map) const;
    // A crossing of the node's bridge from the slot's zone choice to `zone`:
    // 0 none (no bridge, no choice, or the same side), 1 allowed, -1 refused.
    int BridgeCrossing(int side, int slot, int zone) const;
    bool SlotMovesToward(int s, int map) const;
    friend class StrategicMap;  // the load's adopt moves the nodes to the global map
    class StrategicMap* owner_;  // class: the battle hooks' accessor of the same name may be in sight
};
