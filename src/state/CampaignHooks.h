#pragma once
// What the campaign state needs from the layers above it. Each hook starts as
// the least behaviour (noted on each, with the subsystem that replaces it);
// the owning layer installs its own at start-up. Main thread only.
#include <cstdint>
#include <cstdio>

class GameState;
struct BattleStatsRecord;
struct RosterSoldierData;

// --- the strategic map (strategic) ------------------------------------------------

// The strategic layer as the game state calls it: the turn's advance, the
// weather of campaign days, and its own block of a saved game (after the game
// state's). The strategic map installs itself while it exists; with none
// installed, a campaign keeps the game state's weather, the calendar moves no
// group, and a saved game has no strategic block.
class StrategicLayer {
public:
    virtual ~StrategicLayer() = default;
    // Sets up the strategic layer for the game state's campaign.
    virtual bool NewCampaign(GameState* gs) = 0;
    // The strategic block of a saved game.
    virtual bool Write(FILE* file) = 0;
    virtual bool Read(FILE* file, int32_t stamp, GameState* gs) = 0;
    // Advances the turn when all its battles are fought (before a save).
    virtual void AdvanceIfBattlesDone(GameState* gs) = 0;
    // Hands the turn to the forces of the groups on the map (calendar advance).
    virtual void UpdateForcesForTurn(GameState* gs) = 0;
    // The weather code of a campaign day.
    virtual int32_t WeatherForDay(int32_t day) const = 0;
    // Withdraws group `index` from the map (it failed its turn update).
    virtual bool WithdrawBG(int index, int mode, GameState* gs) = 0;
    // Whether the map has its nodes. Least: none.
    virtual bool HasNodes() const { return false; }
    // The supply step over the groups on the map; mode 4 after a saved game
    // was loaded without rebuilding the strategic layer. Least: nothing.
    virtual void UpdateSupply(GameState* /*gs*/, int /*mode*/) {}
    // A load's all-or-nothing read: the strategic part is read for gs into a
    // layer of its own, which replaces this one's game only when gs becomes
    // the current game (GameStateHolder::Adopt calls AdoptStaged) and is
    // dropped otherwise (DiscardStaged: for gs, or any when null; a game
    // state's end drops the one read for it). One staged part at a time.
    // Least: rebuilt and read in place.
    virtual bool ReadStaged(FILE* file, int32_t stamp, GameState* gs) {
        return NewCampaign(gs) && Read(file, stamp, gs);
    }
    virtual void AdoptStaged(GameState* /*gs*/) {}
    virtual void DiscardStaged(const GameState* /*gs*/) {}
};

// Null (the least) uninstalls.
void InstallStrategicLayer(StrategicLayer* layer);
StrategicLayer* InstalledStrategicLayer();

// --- the operations of other layers ----------------------------------------------------

// What the battle groups and the battle read of the game set-up record.
struct GameSetupValues {
    int32_t strength[2] = {2, 2};
    bool networkGame = false;
    uint8_t localSide = 255;
    // The battle's values of the record.
    uint8_t computerSide[2] = {0, 0};
    uint8_t opponentAcceptsEnd = 0;
    int16_t localMoraleAtLoad = 0;
    uint8_t battleOptions[2] = {0, 0};
    // The sides' see-enemy and full-info options.
    uint8_t seeEnemy[2] = {0, 0};
    uint8_t fullInfo[2] = {0, 0};
    char saveFileName[260] = {};  // the saved game the battle's conclusion writes; empty none
};

struct CampaignHooks {
    // Game set-up record (frontend): fills `out` and returns true while a
    // record exists. Least: there is none (false), so the game state's own
    // parameters are used.
    bool (*readGameSetup)(GameSetupValues* out) = nullptr;
    // Network play (net): whether this machine joined a network game (its
    // calendar then follows the host's). Least: false.
    bool (*isNetworkJoiner)() = nullptr;
    // Map control (battle/map, SetMapOwner): every cell of the map's control
    // grid becomes `side`, and every zone of the map with a positive value
    // (MapZoneValueTable) gets `side` as its holder in the map's zone-owner
    // block (when the map has one); nothing for a map outside 0..63. Least:
    // nothing changes.
    void (*setMapOwner)(GameState* gs, int map, int side) = nullptr;
    // Battle statistics (battle/sim, ResetBattleStats): clears both sides'
    // records, scores the victory locations with "write" (every campaign map
    // taking part when gs has no battle map, else the battle's map) and sets
    // the records' start and current points. Least: the records are cleared.
    void (*resetBattleStats)(GameState* gs, BattleStatsRecord* side0, BattleStatsRecord* side1) = nullptr;
    // The battle's per-side soldier table (battle/units): copies the soldier
    // data into entry (side, index) and sets its flag byte. Precondition: side
    // 0 or 1, index below kSideSoldierEntries (BattleGroups.h). Least: nothing
    // is kept.
    void (*storeSideSoldierRecord)(int side, int index, const RosterSoldierData& data, uint8_t flag) = nullptr;
};

// Installs the members that are set; the others stay as they are.
void InstallCampaignHooks(const CampaignHooks& hooks);
// The hooks in force, every member set.
const CampaignHooks& CampaignStateHooks();
// Every member at its least behaviour.
const CampaignHooks& LeastCampaignHooks();
void ResetCampaignHooks();
