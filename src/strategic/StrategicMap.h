#pragma once
// The strategic map of an operation or campaign: its nodes (the battle maps
// that take part), each side's orders and daily support allowances, the turn
// state, and the turn cycle (order phase, end of turn, advance). One plain
// object per game; the game's current one is named by GetStrategicMap and is
// the strategic layer the game state calls (CampaignHooks.h). Everything of a
// game lives in the object (no statics), so tests and the scenario editor may
// make others beside it. Deterministic: every draw goes through Random.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/map/MapControl.h"
#include "state/CampaignHooks.h"
#include "state/CampaignRules.h"
#include "strategic/StrategicNode.h"
#include "strategic/OrderBlock.h"
#include "strategic/StrategicAI.h"

class GameState;

inline constexpr int kPerBGEntries = 64;      // per-BG tables; an index of 64 or more is "no BG"
inline constexpr int kSupportEntries = 10;
inline constexpr int kSharedRandomNumbers = 32;
inline constexpr int kMaxMapsOnStrategicMap = 64;

// One side's orders and allowances (the in-memory record; the save and the
// order block have their own explicit layouts).
struct SideOrders {
    int32_t airSupportBGs[kSupportEntries];
    int32_t mortarSupportBGs[kSupportEntries];
    int32_t navalSupportBGs[kSupportEntries];
    uint8_t airResupplyMaps[kSupportEntries];
    uint8_t airStrikeMaps[kSupportEntries];
    uint8_t bombardmentMaps[kSupportEntries];
    uint8_t spare[66];
    int32_t airResupplyAllowance;
    int32_t airSupportAllowance;
    int32_t mortarAllowance;
    int32_t navalAllowance;

    SideOrders() { Clear(); }
    // Every byte 0xFF: lists free, allowances -1.
    void Clear();
};

// Who the map plays for and what it reads: the game state, the local side
// and the network role. The default reads the current game state and its set-up.
class StrategicContext {
public:
    virtual ~StrategicContext() = default;
    virtual GameState* State() const;
    virtual int LocalSide() const;
    virtual bool IsNetworkGame() const;
    virtual bool IsHost() const;
    virtual bool IsJoiner() const;
    // The same context reading the given game state (a load's fresh state,
    // before it becomes current).
    virtual std::shared_ptr<StrategicContext> ForState(GameState* gs) const;
    // A diagnostic line of the strategic layer (the computer opponent's). The
    // default drops it (there is no log); a test or a tool may keep it.
    virtual void DiagnosticLine(const std::string& text) const;
};

// The strategic screen's view of the turn. The least form drops everything.
struct StrategicEvent {
    int kind = -1;
    int side = -1;
    int bg = -1;
    int map = -1;
    int secondMap = -1;
    int slot = -1;
    int secondSlot = -1;
    bool operator==(const StrategicEvent&) const = default;
};
class StrategicObserver {
public:
    virtual ~StrategicObserver() = default;
    virtual void NewDay(int /*day*/) {}
    // The end of the order phase empties the screen's event list first.
    virtual void ClearEvents() {}
    virtual void Event(const StrategicEvent& /*event*/) {}
    virtual void WithdrawalLine(int /*side*/, int /*bg*/, int /*stringId*/) {}
};

// Where the withdrawal lines go while no observer is attached: the strategic
// screen's log, which outlives the screen's visits, so that the retreats a
// battle's conclusion forces are read when the player comes back to the map.
// Installed by the strategic screen; none by default.
using WithdrawalLogSink = void (*)(int side, int bg, int stringId);
void SetWithdrawalLogSink(WithdrawalLogSink sink);
WithdrawalLogSink GetWithdrawalLogSink();

// The source of a map's zones (its battle data). Default: the map's .btd file.
using MapZoneReader = std::function<bool(int map, MapZone zones[kMapZones])>;
// The source of a map's terrain class (the first value of its battle data);
// -1 when it cannot be read. Default: the map's .btd file.
using MapTerrainReader = std::function<int(int map)>;
// The source of a map's size in tiles. Default: the header of the map's tile file.
using MapSizeReader = std::function<bool(int map, int* width, int* height)>;

struct ScenarioData;
class StrategicMap : public StrategicLayer {
public:
    explicit StrategicMap(std::shared_ptr<StrategicContext> context = nullptr);
    ~StrategicMap() override;
    StrategicMap(const StrategicMap&) = delete;
    StrategicMap& operator=(const StrategicMap&) = delete;

    // Deletes the nodes and the computer opponent and lets go of the event
    // log and of a second opponent; the object stays (shutdown, and an
    // editor that clears and rebuilds). A new campaign keeps the event log
    // and the second opponent.
    void Clear();

    // --- context
    const StrategicContext& Context() const { return *context_; }
    GameState* State() const { return context_->State(); }
    int LocalSide() const;
    bool IsNetworkGame() const { return context_->IsNetworkGame(); }
    void SetZoneReader(MapZoneReader reader) { zoneReader_ = std::move(reader); }
    bool ReadZones(int map, MapZone zones[kMapZones]) const;
    // The terrain class of a campaign map; the reader is kept like the zone
    // reader. Without one it is read from the map's battle data, unless the
    // zones come from a zone reader (then -1).
    void SetTerrainReader(MapTerrainReader reader) { terrainReader_ = std::move(reader); }
    int TerrainClass(int map) const;
    void SetObserver(StrategicObserver* observer) { observer_ = observer; }
    StrategicObserver* Observer() const { return observer_; }
    // The number of campaign maps (StratMap.txt), at most 64.
    int MapCount() const;

    // --- StrategicLayer
    bool NewCampaign(GameState* gs) override;
    bool Write(FILE* file) override;
    bool Read(FILE* file, int32_t stamp, GameState* gs) override;
    void AdvanceIfBattlesDone(GameState* gs) override;
    void UpdateForcesForTurn(GameState* gs) override;
    int32_t WeatherForDay(int32_t day) const override;
    bool WithdrawBG(int index, int mode, GameState* gs) override;
    bool HasNodes() const override { return !nodes_.empty(); }
    void UpdateSupply(GameState* gs, int mode) override;

    // --- set-up
    bool ValidateNodes();
    // Only the node steps of NewCampaign, from a scenario record: the map's
    // links from the rules and a node per map in play with its owner, zones,
    // neighbours and home. No random draw, no game state read; for a map of
    // its own (the scenario editor's check before ValidateNodes).
    bool BuildScenarioNodes(const ScenarioData& sd);
    void GenerateWeather(int mode);
    void LoadSupportTables(int mode);
    void SetDailyAllowances();
    void ScaleAllowances();
    void ClearGroundedWeather();

    // --- queries
    bool IsNightTurn() const { return nightTurn_ != 0; }
    // The built-in opponent's stance, 2 without one.
    unsigned GetAIStance() const;
    uint8_t GetNodeSideByte(int map, int side) const;
    int GetBGSlotByte(int bgIndex) const;
    int ConnectionHolder(int connection, int side) const;
    int ListEntryOptionsOfBG(int bgIndex, int maps[kMaxNeighbours]) const;
    int Random(int n);
    // Replaces the shared random table (a network game's host table); index 0.
    void SetSharedRandomTable(const int16_t table[kSharedRandomNumbers]);

    // --- support orders (each sets the last error and returns whether it stayed -1)
    bool CanAirResupplyMap(int side, int map);
    bool CanAirStrikeMap(int side, int map);
    bool CanBombardMap(int side, int map);
    bool CanGiveAirSupport(int bgIndex);
    bool CanGiveMortarSupport(int bgIndex);
    bool CanGiveNavalSupport(int bgIndex);
    bool OrderAirResupply(int side, int map);
    bool OrderAirStrike(int side, int map);
    bool OrderBombardment(int side, int map);
    bool AssignAirSupport(int bgIndex);
    bool AssignMortarSupport(int bgIndex);
    bool AssignNavalSupport(int bgIndex, int map);
    void CancelAirResupply(int side, int map);
    void CancelAirStrike(int side, int map);
    void CancelBombardment(int side, int map);
    void RemoveAirSupport(int bgIndex);
    void RemoveMortarSupport(int bgIndex);
    void RemoveNavalSupport(int bgIndex);
    bool HasAirStrike(int side, int map);
    bool HasBombardment(int side, int map);
    bool HasAirSupport(int bgIndex);
    bool HasMortarSupport(int bgIndex);
    bool HasNavalSupport(int bgIndex);
    void RemoveAllSupport(int bgIndex);
    void DropBGSupport(int bgIndex, bool silentAir, bool silentMortar, bool silentNaval);
    void ReturnUnusedSupport();

    // --- BG orders
    bool OrderMove(int bgIndex, int map);
    bool OrderMoveAlt(int bgIndex, int map);
    void MarkBGState3(int bgIndex);
    void MarkBGState4(int bgIndex);
    void OrderWithdraw(int bgIndex);
    void ResetBGTurnState(int bgIndex);
    bool PromoteMoveState(int bgIndex);
    bool IsSideFrozen(int side) const;

    // --- turn processing
    void BeginTurn();
    // False when a network game's exchange failed (stopped before step 3).
    bool EndTurn();
    bool AdvanceTurn(GameState* gs = nullptr);
    void CheckCampaignEnd(GameState* gs);
    // The calendar has moved past the game's last turn.
    static bool LastTurnPassed(const GameState* gs);
    bool IsCampaignOver() const { return campaignEnded_ != 0; }
    // A joiner told by the host that the campaign has ended (control 8).
    void SetCampaignOver() { campaignEnded_ = 1; }
    // No battle map is current (a joiner's start of a network game).
    void ClearCurrentBattleMap() { currentBattleMap_ = 255; }
    int BringInArrivals(int side, int day, int turnOfDay, int32_t* perMapOut, bool night);
    StrategicNode* FindArrivalNode(int map, int side);
    int PreviewArrivals(int day, int turnSlot, int32_t* perMapOut);
    void RunMergeAndWithdrawOrders();
    void UpdateAllControl(GameState* gs);
    bool Reconnoitre(bool start);
    void RedirectMoves();
    void MoveAll();
    // An event for the observer (-1 where not used).
    void Post(int kind, int side, int bg, int map, int secondMap, int slot, int secondSlot);
    void ListPendingBattles();

    // --- nodes and routes
    const std::vector<std::unique_ptr<StrategicNode>>& Nodes() const { return nodes_; }
    StrategicNode* FindNodeOfMap(int map) const;
    StrategicNode* FindNodeOfBG(int bgIndex) const;
    // The node whose map the BG garrisons for its side (StrategicNode::
    // GarrisonOfSide), slot or no slot; null for a BG that garrisons none.
    StrategicNode* FindNodeOfGarrison(int bgIndex) const;
    // Hops from `from` to `to` over nodes whose home equals homeSide (any for -1),
    // the target's home under the same test; 999 when unreachable.
    int RouteDistance(int from, int to, int homeSide);
    bool CanReach(int from, int to);
    ConditionalMapLink* LinkAt(int index);
    const ConditionalMapLink* LinkAt(int index) const;

    // --- battles of a turn and their results (StrategicBattles.cpp)
    // The next due battle not yet fought: its map, the local side's BG in the
    // slot (its first BG or garrison for slot 0) and the other side's; the
    // node becomes the current battle node and a new map's set-up record is
    // filled. None left: the current battle ends (a host sends the empty
    // record, a joiner takes it).
    bool NextPendingBattle(int* outMap, int* outOwnBG, int* outOtherBG, int slot);
    // The same answer without changing anything (display callers).
    bool PeekPendingBattle(int* outMap, int* outOwnBG, int* outOtherBG, int slot) const;
    void SetUpBattle();
    // The side that holds the battle's map: 0, 1 or 255.
    int HoldingSide() const;
    // Per kind 255 none, 0 side 0, 1 side 1, 2 both (byte sums).
    void GetBattleSupport(CampaignBattleSetup* outSetup, uint8_t* outAir, uint8_t* outMortar,
                          uint8_t* outNaval) const;
    void PrepareBattleNode(GameState* gs);
    // x, y in macro cells (last error 21 beyond a bridge, 22 outside the area).
    bool IsDeployCellAllowed(int x, int y, int bgIndex, int teamType);
    int ZoneBridgeWeight(int zone, int bgIndex) const;
    // The computer opponent's objective zone for the BG; -1 while there is no opponent.
    int AIObjectiveZone(int bgIndex);
    // The zone of the BG's node leading toward `targetMap` over the BG's entry
    // options (shortest route, first on ties); -1 when none.
    int ObjectiveZoneToward(int bgIndex, int targetMap);
    uint8_t FriendlyZoneOnMap(int side, int map, int avoid);
    void MarkBattleFought(StrategicNode* node);
    void AfterBattle(GameState* gs);
    int ApplyDefeat(int bgIndex, GameState* gs);
    void RetreatSideFromBattleNode(GameState* gs, int side);
    void ApplyBattleOutcome(GameState* gs, int side, int code);
    void UpdateBattleNodeControl(GameState* gs);
    // Takes the battle's filled record (a single battle's own choices).
    void StoreBattleSetup(const CampaignBattleSetup& record);
    StrategicNode* CurrentBattleNode() const { return currentBattleNode_; }
    // The deployment mask's slot bit: (slot + 1) for side 0, (slot + 1) x 16 for side 1.
    static uint8_t DeployMaskBit(int side, int slot) {
        return static_cast<uint8_t>(side == 0 ? slot + 1 : (slot + 1) * 16);
    }

    // --- state read by the nodes and the tests
    SideOrders& Orders(int side) { return orders_[side & 1]; }
    const SideOrders& Orders(int side) const { return orders_[side & 1]; }
    int32_t LastError() const { return lastError_; }
    void SetLastError(int32_t code) { lastError_ = code; }
    int32_t TurnState(int bgIndex) const;
    void SetTurnState(int bgIndex, int32_t state);
    int32_t TurnValue(int bgIndex) const;
    void SetTurnValue(int bgIndex, int32_t value);
    uint8_t RestFlag(int bgIndex) const;
    void SetRestFlag(int bgIndex, uint8_t value);
    int32_t Day() const { return day_; }
    int32_t TurnOfDay() const { return turnOfDay_; }
    uint8_t TurnDone() const { return turnDone_; }
    uint8_t TurnOpened() const { return turnOpened_; }
    uint8_t NightDone() const { return nightDone_; }
    int32_t SideCounter(int side) const { return sideCount_[side & 1]; }
    void AddSideCounter(int side, int delta) { sideCount_[side & 1] += delta; }
    uint8_t& LinkPermission(int side) { return linkPermission_[side & 1]; }
    uint8_t LinkPermission(int side) const { return linkPermission_[side & 1]; }
    bool EndOfTurnFlag() const { return endOfTurnFlag_; }
    bool AdvancedFlag() const { return advancedFlag_; }
    int32_t PendingCount() const { return pendingCount_; }
    const int32_t* PendingMaps() const { return pending_; }
    const int32_t* FoughtMaps() const { return fought_; }
    uint8_t CurrentBattleMap() const { return currentBattleMap_; }
    uint8_t StartReconResult() const { return startRecon_; }
    // The per-day tables that NewCampaign fills.
    int32_t DayWeatherTable(int day) const;
    int32_t AirSupportTable(int side, int day) const;
    int32_t AirResupplyTable(int side, int day) const;
    int32_t MortarTable(int side, int day) const;
    int32_t NavalTable(int side, int day) const;
    const int16_t* SharedRandomTable() const { return randomTable_; }
    int32_t SharedRandomIndex() const { return randomIndex_; }
    // The read index of the shared table as the host sent it (0..32).
    void SetSharedRandomIndex(int32_t index) { randomIndex_ = index >= 0 && index <= kSharedRandomNumbers ? index : 0; }
    const CampaignBattleSetup& BattleSetup() const { return setup_; }
    int32_t CurrentBattleBG() const { return currentBattleBG_; }
    // The battle clock (the length of the turn's last battle at the advance).
    int32_t BattleClock() const;

    // --- the saved game's part (StrategicSave.cpp)
    // Reads and checks the whole part first; only a part that passes every
    // check is stored (nothing changes otherwise). Without the after-load
    // rules, so that the part written again is byte-identical.
    bool ReadSavedPart(FILE* file, int32_t stamp, GameState* gs);
    // Zone choices put right, off-map BGs refreshed, pending count, current
    // battle map 255 (but on a joiner), the supply pass in mode 4.
    void ApplyAfterLoadRules(GameState* gs);
    // The load's staged read: a fresh map for gs holds the part until gs is
    // adopted (its game then replaces this one's, which keeps its identity,
    // context, zone reader, network, observer and turn flags) or discarded.
    bool ReadStaged(FILE* file, int32_t stamp, GameState* gs) override;
    void AdoptStaged(GameState* gs) override;
    void DiscardStaged(const GameState* gs) override;
    bool HasStagedPart() const { return staged_ != nullptr; }
    // The computer opponent (single play), null in a network game.
    StrategicAI* Opponent() const { return opponent_.get(); }
    // A second opponent for the local side, for tests and the headless
    // runner only (computer against computer): not owned, not saved; no
    // setting, scenario or file sets it, and NewCampaign neither makes nor
    // drops it. Attaching fills its terrain weights. A load's adopt keeps it
    // and clears its targets (Reset), as the built-in one comes back
    // without targets. Null detaches.
    void SetSecondOpponent(StrategicAI* second);
    StrategicAI* SecondOpponent() const { return second_; }
    // The opponent that plays the side (the built-in one first), or null.
    StrategicAI* OpponentOfSide(int side) const;

    // --- the order block (OrderBlock.cpp)
    // The network part of EndTurn: false when no block came or the peer's
    // block was refused (nothing of it applied).
    bool ExchangeOrders();
    // The local side's block (the host draws the next shared numbers into it
    // and takes them).
    OrderBlockBytes MakeOrderBlock();
    // Checks the other side's block whole, then applies it; false (nothing
    // applied) when any entry fails.
    bool ApplyPeerOrderBlock(const OrderBlockBytes& block);
    // This map's network (a test's fake); null: the installed one.
    void SetNetwork(StrategicNetwork* network) { network_ = network; }
    StrategicNetwork& Network() const;

    // --- bridges and links for the battle and the screens (StrategicBridges.cpp).
    // A map index outside 0..MapCount() - 1, or a map without a node or
    // bridge, gives the "none" answer noted on each.
    bool ValidMapIndex(int map) const;
    void SetMapSizeReader(MapSizeReader reader) { mapSizeReader_ = std::move(reader); }
    bool ReadMapSize(int map, int* width, int* height) const;
    // The node's bridge zone sides from its zones and its map's size (once;
    // false while they cannot be computed, so a later query tries again).
    bool ComputeBridgeSides(const StrategicNode& node);
    // The bridge exists and is down (not standing); false in a boot-camp lesson.
    bool MapHasBridge(int map) const;
    // The zone is one of the bridge's zones; false in a boot-camp lesson.
    bool IsBridgeZone(int map, int zone) const;
    // One demolition attempt (the battle's ceasefire request); true when the
    // bridge is down now, false without a bridge.
    bool DemolishBridge(int map);
    // The same for the current battle node (else the game state's battle
    // map's), only while the charge is laid (a joiner told by the host).
    bool DemolishBattleBridge();
    // The timer while the charge is laid, else -1; -1 without nodes; 0 in a
    // boot-camp lesson or for a bad map index.
    int GetBridgeTimer(int map) const;
    // Refreshes the bridge (no supply states) and gives its holder, its timer
    // while the charge is laid (else -1) and its three zones; true then. No
    // bridge: holder 255, timer 0, zones untouched, false. Nothing written in
    // a boot-camp lesson or for a bad map index.
    bool GetMapBridge(int map, int* holder, int* timer, int zones[3]);
    // At battle load: a bridge that is down damages its tiles on the loaded map.
    void ApplyBridgeToMap(int map);
    // The state pictures and the girders of the current battle node's bridge
    // (else the map's); true when something was drawn.
    bool DrawBridge(int map);
    bool DrawGirder(int map);
    // The frame of link record i's picture on the strategic map, -1 for none.
    int LinkDisplayState(int index) const;
    StrategicBridge* BridgeOfMap(int map) const;

    // A state hash of everything above (StrategicHash.cpp).
    friend class StrategicHashWalk;
    friend class StrategicPartIO;

private:
    friend class StrategicNode;
    // The node list, the current battle node and the route tables go (Clear,
    // and a new campaign before it builds the nodes again).
    void ReleaseNodes();
    void ResetTurnTables();
    void ResetLinks();
    bool AddMapToList(uint8_t* list, int side, int map, int errorListed, int32_t* allowance);
    bool AddBGToList(int32_t* list, int bgIndex, int errorListed, int32_t* allowance);
    void RemoveMapFromList(uint8_t* list, int map, int32_t* allowance);
    void RemoveBGFromList(int32_t* list, int bgIndex, int32_t* allowance, bool giveBack);
    int SideOfBGIndex(int bgIndex) const;
    const std::vector<int>& RouteTable(int to, int homeSide);
    void RunSupply(GameState* gs, int mode, StrategicNode* only);
    void MoveFrom(StrategicNode& P, std::array<uint8_t, kMaxMapsOnStrategicMap>& visited, std::vector<uint8_t>& handled);
    // The staged map's game taken over by the adopt (every member moved).
    StrategicMap& operator=(StrategicMap&&) = default;
    void HandOverSharedRandomTable();

    std::shared_ptr<StrategicContext> context_;
    MapZoneReader zoneReader_;
    MapTerrainReader terrainReader_;
    StrategicObserver* observer_ = nullptr;

    SideOrders orders_[2];
    int32_t sideCount_[2] = {0, 0};
    int32_t turnOfDay_ = 0;
    uint8_t turnDone_ = 1;
    uint8_t rest_[kPerBGEntries];
    uint8_t turnOpened_ = 0;
    int32_t turnValues_[kPerBGEntries];
    int32_t pending_[kPerBGEntries];
    int32_t fought_[kPerBGEntries];
    uint8_t currentBattleMap_ = 255;
    uint8_t nightTurn_ = 0;
    int32_t turnStates_[kPerBGEntries];
    uint8_t nightDone_ = 0;
    uint8_t linkPermission_[2] = {0, 0};
    std::vector<std::unique_ptr<StrategicNode>> nodes_;
    StrategicNode* currentBattleNode_ = nullptr;
    int32_t day_ = 0;
    int32_t lastError_ = -1;
    int32_t pendingCount_ = 0;
    uint8_t startRecon_ = 0;
    int32_t currentBattleBG_ = -1;
    CampaignBattleSetup setup_;
    uint8_t campaignEnded_ = 0;
    int16_t randomTable_[kSharedRandomNumbers] = {};
    int32_t randomIndex_ = 0;
    // Survive NewCampaign; only BeginTurn and construction clear them.
    bool endOfTurnFlag_ = false;
    bool advancedFlag_ = false;

    // Per-day tables (weather, allowances) of this game.
    int32_t dayWeather_[kCampaignMaxDays] = {};
    int32_t airSupport_[2][kCampaignMaxDays] = {};
    int32_t airResupply_[2][kCampaignMaxDays] = {};
    int32_t mortar_[2][kCampaignMaxDays] = {};
    int32_t naval_[2][kCampaignMaxDays] = {};
    // Conditional links of this game: the map owns them, nodes hold indices.
    ConditionalMapLink links_[kMaxConditionalLinks];
    // The map sizes the bridges' zone sides are computed with.
    MapSizeReader mapSizeReader_;
    bool DemolishBridgeOf(StrategicNode& node);
    // Route tables by (homeSide + 1, target map): hops from every map; built on demand.
    std::vector<int> routeTables_[3][kMaxMapsOnStrategicMap];
    // The computer opponent (single play); the load's staged map and the
    // game state it was read for; this map's network, null for the installed.
    std::unique_ptr<StrategicAI> opponent_;
    StrategicAI* second_ = nullptr;
    std::unique_ptr<StrategicMap> staged_;
    const GameState* stagedFor_ = nullptr;
    StrategicNetwork* network_ = nullptr;
};

// A hash of the whole strategic state and of its game state.
uint64_t StrategicStateHash(const class StrategicMap& map);
// The same by group (orders, turn, per-BG tables, lists, days, random, set-up, nodes, opponent, game state).
struct StrategicHashGroup {
    const char* name;
    uint64_t hash;
};
std::vector<StrategicHashGroup> StrategicStateHashGroups(const class StrategicMap& map);

// The game's current map (null before CreateStrategicMap and after FreeStrategicMap).
class StrategicMap* GetStrategicMap();
// Makes the object and installs it as the strategic layer.
void CreateStrategicMap();
// Uninstalls, clears and frees the object; tolerates none.
void FreeStrategicMap();

// The battle session's and the map services' calls into `map` (the battles of
// a turn, the deployment checks, the stance), installed by CreateStrategicMap
// and taken out by FreeStrategicMap (StrategicBattles.cpp).
void InstallStrategicBattleHooks(class StrategicMap* map);
void UninstallStrategicBattleHooks();
// The battle view's bridge pictures (state pictures and girders) drawn from
// the game's current map; without one they draw nothing (CreateStrategicMap).
void InstallBridgeViewHooks();
