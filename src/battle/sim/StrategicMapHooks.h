#pragma once
// What the battle session calls in the strategic map, which is built above
// the simulation. The base class is the least behaviour (the default, each
// form noted below); the strategic layer derives from it and installs its own
// at start-up with InstallStrategicMapHooks. The map's bridge and its deploy
// cells are the map services' hooks (battle/map) and are not repeated here.
#include <cstdint>

class GameState;
struct CampaignBattleSetup;

// The next battle the strategic map has due.
struct PendingBattle {
    int map = -1;                   // campaign map index
    int group[2] = {-1, -1};        // each side's battle group (index into the list)
};

// Which side has each kind of off-map support: 0, 1, 2 both; anything else none.
struct BattleSupportSides {
    int mortar = -1;
    int air = -1;
    int artillery = -1;
};

class BattleStrategicHooks {
public:
    virtual ~BattleStrategicHooks() = default;

    // The next pending battle; makes it the current battle node. Least: the
    // first map taking part and each side's first battle group, as in a
    // single battle (an empty mobile group is refreshed); false when there is
    // no such map or group.
    virtual bool NextPendingBattle(GameState* gs, PendingBattle* out);
    // The same answer, changing nothing (display callers). Least: the single
    // battle's answer without refreshing a group.
    virtual bool PeekPendingBattle(GameState* gs, PendingBattle* out);
    // Per kind the side with support. Least: from the scenario's support
    // words (bit 1 air, bit 2 mortar, bit 4 artillery; artillery only on the
    // side's naval maps), as in a single battle.
    virtual BattleSupportSides GetBattleSupport(GameState* gs, int map);
    // Fills the entry-zone record outside single battles. Least: the record
    // stays as given (every zone byte "none").
    virtual void FillEntryZoneRecord(GameState* /*gs*/, CampaignBattleSetup* /*record*/) {}
    // Takes a copy of the battle's filled entry-zone record (also in single
    // battles). Least: accepted and not kept.
    virtual void StoreBattleSetup(const CampaignBattleSetup& /*record*/) {}
    // The defending side: 0, 1 or 255. Least: from the map's holder byte
    // (0 gives 0, 1 gives 1, anything else 255).
    virtual int GetDefendingSide(GameState* gs, int map);
    // One demolition attempt on the map's bridge. Least: false (no bridge).
    virtual bool DemolishBridge(int /*map*/) { return false; }
    // The bridge's timer when armed, else -1. Least: -1.
    virtual int GetBridgeTimer(int /*map*/) { return -1; }
    // The defeated group retreats or is destroyed; a code (0, 1 and 4: no
    // special outcome). Least: 0.
    virtual int ApplyDefeat(int /*group*/, GameState* /*gs*/) { return 0; }
    // Updates and latches the campaign-ended flag; whether it is set. Least:
    // not ended.
    virtual bool CheckCampaignEnd(GameState* /*gs*/) { return false; }
    // Least: each of these does nothing.
    virtual void ApplyBattleOutcome(GameState* /*gs*/, int /*side*/, int /*code*/) {}
    virtual void RetreatSideFromBattleNode(GameState* /*gs*/, int /*side*/) {}
    virtual void DropBGSupport(int /*group*/, bool /*air*/, bool /*mortar*/, bool /*artillery*/) {}
    virtual void PrepareBattleNode(GameState* /*gs*/) {}
    virtual void ApplyBridgeToMap(int /*map*/) {}
    virtual void UpdateBattleNodeControl(GameState* /*gs*/) {}
    virtual void AfterBattle(GameState* /*gs*/) {}
    // The first entry of the list of battles still due this turn (above 0
    // while one is pending; the campaign debriefing then gives no verdict).
    // Least: 0.
    virtual int PendingBattleListHead(GameState* /*gs*/) { return 0; }
};

// Installs the hooks (the caller keeps them alive); null puts the least
// behaviour back.
void InstallStrategicMapHooks(BattleStrategicHooks* hooks);
// The hooks in force (named apart from the strategic map's class).
BattleStrategicHooks& StrategicHooks();
// Whether a strategic map installed its hooks (the game's start-up and the
// tools make one for every kind of game, single battles included).
bool HasStrategicMap();

// The single-battle answers the least forms give (also the set-up's own for
// single battles).
bool FirstPendingBattle(const GameState& gs, PendingBattle* out);
BattleSupportSides ScenarioSupportSides(const GameState& gs, int map);
int HolderDefendingSide(const GameState& gs, int map);
