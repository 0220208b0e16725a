#pragma once
// The game state: everything a game keeps between battles (the scenario it
// was started from, battle groups and forces, per-map control grids, zone
// holders and change logs, the calendar counters) and the battle in progress.
// Exactly one is current, owned by GameStateHolder. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "state/BattleGroups.h"
#include "state/BattleStats.h"
#include "state/CampaignFiles.h"
#include "state/Forces.h"
#include "state/GameStateHolder.h"
#include "state/MapChangeEntry.h"

inline constexpr int32_t SAVE_VERSION_STAMP = 20121104;
// The oldest header stamp the readers accept.
inline constexpr int32_t kOldestAcceptedStamp = 20120101;
inline constexpr int kMapSlots = 64;
inline constexpr int kMaxMapChanges = 2000;
inline constexpr int kZoneOwnerBytes = 16;
inline constexpr int kGridSide = 40;
inline constexpr int kControlGridBytes = kGridSide * kGridSide;
inline constexpr int kBriefingBytes = 4096;
// Bound of one side's arrival list in a file (the editor's lists are far shorter).
inline constexpr uint32_t kMaxArrivals = 1024;

// The description a new scenario record starts with; the scenario lists show
// it as no description.
inline constexpr const char* kDefaultScenarioDescription = "Default Description";

// 320 bytes, written whole into scenario files and saved games.
struct ScenarioHeader {
    char name[260] = {};
    char description[52] = {};
    int32_t kind = 1;   // 1 battle, 2 operation, 3 campaign
    int32_t stamp = SAVE_VERSION_STAMP;

    static void SetDefaults(struct ScenarioData* sd);
    static void FreeArrivalLists(struct ScenarioData* sd);
    // The scenario editor's check before a scenario is saved (may set an
    // alternative map outside -1..63 to 255).
    static bool IsValid(struct ScenarioData* sd);
};

// 20 bytes in files.
struct BGArrival {
    int32_t bgIndex = -1;     // row of bgroups.txt
    uint8_t map = 255;
    int32_t turn = 0;         // absolute campaign turn
    uint8_t alternativeMap = 255;
    uint8_t entry = 0;
    int32_t value = 0;        // handed to the battle group when it is made
};

struct ScenarioData {
    ScenarioHeader header;
    uint8_t days = 1;          // recomputed from startTurn and lastTurn, never stored
    int32_t weatherSetting = 0;
    uint8_t campaignMapCount = 0;
    char briefing[2][kBriefingBytes] = {};
    int32_t supportFlags[2] = {};
    std::vector<BGArrival> arrivals[2];  // the arrival count is the size
    uint8_t mapOwner[kMapSlots];
    uint8_t mapFlag[kMapSlots];
    int32_t startDay = 0;      // recomputed, never stored
    int32_t startTurn = 0;
    int32_t lastTurn = 0;
    int32_t supplyLevel[2] = {3, 3};
    uint8_t garrisons = 0;

    ScenarioData() { ScenarioHeader::SetDefaults(this); }
};

// startDay is the day of startTurn; days = day of lastTurn - startDay + 1.
void RecomputeScenarioDays(ScenarioData* sd);

// The 28 bytes from the strengths through the time limit, in save order: the
// part of the parameter block that the game set-up record carries as well, so
// that one assignment copies it each way.
struct GameOptionBlock {
    int32_t strength[2] = {2, 2};  // 0..4 per side
    uint8_t seeEnemy[2] = {};
    uint8_t fullInfo[2] = {};
    uint8_t obey[2] = {};
    uint8_t fear[2] = {};
    uint8_t initiative[2] = {};
    uint8_t endDeath = 1;
    uint8_t endTimer = 0;
    uint8_t endSuddenDeath = 0;
    uint8_t endSuddenDeathWarn = 0;
    uint8_t endMorale = 0;
    uint8_t spare = 0;
    int32_t timerValue = 0;  // tenths of a second
};

// 1656 bytes at the head of the campaign state and of every saved game.
struct GameParams {
    uint8_t localSide = 255;
    int32_t network = 0;
    int32_t difficulty = 3;
    GameOptionBlock options;
    int32_t gameKind = 0;      // 1 single battle, 2 operation, 3 campaign, 4 boot-camp lesson
    uint8_t battleGrid[kControlGridBytes];
    int16_t daysElapsed = 0;
    int16_t dayCount = 0;
    int32_t turnOfDay = 0;
    int32_t turnsElapsed = 0;

    GameParams();
};
inline constexpr int kGameParamsBytes = 1656;



// The map header as the tile file reader gives it.
struct MapHeaderBlock {
    char name[52] = {};
    int16_t width = -1;
    int16_t height = -1;
    int32_t groundType = 0;
    uint8_t extra = 0;
};

// The off-map support state of both sides, owned by the battle; each field
// a pair (side 0, side 1).
struct BattleSupportState {
    uint8_t a[2] = {0, 0};
    int32_t b[2] = {0, 0};
    int16_t c[2] = {-1, -1};
    int16_t d[2] = {-1, -1};
    uint8_t e[2] = {255, 255};
    uint8_t f[2] = {0, 0};
    int32_t g[2] = {0, 0};
    int16_t h[2] = {-1, -1};
    int32_t i[2] = {0, 0};
    uint8_t j[2] = {0, 0};
    int32_t k[2] = {0, 0};
    int16_t l[2] = {-1, -1};
    int32_t m[2] = {0, 0};
    int32_t n[2] = {0, 0};
    int32_t o[2] = {0, 0};
};

// The battle's fortification list (foxholes and pits), made and filled by the
// battle units, which derive from this; the battle description owns it, and
// the game state only copies (Clone) and frees it.
class BattleFortifications {
public:
    virtual ~BattleFortifications() = default;
    virtual std::unique_ptr<BattleFortifications> Clone() const = 0;
};

// The owning pointer to a fortification list; a copy holds a clone.
class FortificationListPtr {
public:
    FortificationListPtr() = default;
    explicit FortificationListPtr(std::unique_ptr<BattleFortifications> list) : list_(std::move(list)) {}
    FortificationListPtr(const FortificationListPtr& o) : list_(o.list_ ? o.list_->Clone() : nullptr) {}
    FortificationListPtr& operator=(const FortificationListPtr& o) {
        if (this != &o) list_ = o.list_ ? o.list_->Clone() : nullptr;
        return *this;
    }
    FortificationListPtr(FortificationListPtr&&) noexcept = default;
    FortificationListPtr& operator=(FortificationListPtr&&) noexcept = default;

    BattleFortifications* get() const { return list_.get(); }
    explicit operator bool() const { return list_ != nullptr; }
    void reset(std::unique_ptr<BattleFortifications> list = nullptr) { list_ = std::move(list); }

private:
    std::unique_ptr<BattleFortifications> list_;
};

// The battle on one map. Copies are deep: the fortification list is cloned.
struct BattleDescription {
    int32_t btdValue = -1;
    uint8_t mapIndex = 255;
    MapZone zones[kMapZones];
    char mapCode[12] = {};
    MapHeaderBlock mapHeader;
    char text[2][kBriefingBytes] = {};
    BattleSupportState support;
    int16_t startStrength[2] = {};
    int32_t battleValues[2] = {};
    int32_t zoneLosses[2] = {};
    uint8_t firstSide = 255;
    FortificationListPtr fortifications;  // null when none
    int8_t objectiveZone[2] = {0, 0};  // a zone index, or -1; 0 in a new game state, as zero-filled
    int32_t tickValue = 0;
    int16_t entryRanges[4][2] = {};
    uint8_t commandInputFlag = 0;

    BattleDescription();
};

struct CampaignState {
    GameParams params;
    char scenarioFileName[260] = {};
    BattleStatsRecord statsA[2];
    BattleStatsRecord statsB[2];
    int32_t stamp = 0;
    int16_t changeCount[kMapSlots];  // -1: the map has no log
    std::vector<MapChangeEntry> changeLog[kMapSlots];
    std::optional<std::array<uint8_t, kZoneOwnerBytes>> zoneOwner[kMapSlots];
    BattleGroupList battleGroups;
    ForceList forces;
    int32_t weather = 0;
    uint8_t controlGrid[kMapSlots][kControlGridBytes];

    CampaignState();
    CampaignState(const CampaignState&) = delete;
    CampaignState& operator=(const CampaignState& other);
};

class GameState {
public:
    GameState();
    ~GameState();
    GameState(const GameState&) = delete;
    // Deep copy (the battle's conclusion); assigning a state to itself does nothing.
    GameState& operator=(const GameState& other);

    ScenarioData scenario;
    CampaignState campaign;
    // The current battle.
    uint8_t battleStatus = 0;
    int32_t battleResult = 0;
    uint8_t endRequest[2] = {};
    uint8_t battleFlagA[2] = {};
    uint8_t battleFlagB = 0;
    int32_t battleValue = 0;
    BattleDescription battle;
    uint8_t campaignId = 0;

    void FreeOwnedArrays();

    // Starts a game from a scenario file. 1 on success; 0 (with nothing
    // started) when the file is refused or names a battle group, force pool
    // or map that does not exist.
    static int StartNew(GameState* gs, const char* fileName, int32_t gameKind, const GameParams* params);
    // Index of the first map taking part; the map count when none does.
    static int FirstCampaignMap(const GameState* gs);
    // The same for a scenario's map owners.
    static int FirstCampaignMapOf(const ScenarioData& scenario);
    // The same for the current game state, searching from start.
    static int NextCampaignMap(int start = 0);

    // The absolute turn now: startTurn + turns elapsed.
    int32_t CurrentTurn() const { return scenario.startTurn + campaign.params.turnsElapsed; }

    // --- saved form (SaveGame.cpp): items 1 to 24 of a saved game
    bool Write(FILE* file) const;
    bool Read(FILE* file);
};

// Zone values of every map that takes part, from its .btd file; 0 elsewhere.
extern int32_t MapZoneValueTable[kMapSlots][kMapZones];
void FillMapZoneValues(GameState* gs);
void ReapplyMapOwners(GameState* gs);

// The weather of the battle being fought (the game state's weather, taken
// when a game starts and when a battle's map and support are set up).
int32_t CurrentBattleWeather();
void SetCurrentBattleWeather(int32_t weather);


// Whether the map is in the side's list of naval maps, the scenario editor's
// section of StratMap.txt (StratMapSections.cpp); false for a side outside
// 0..1 or a negative map.
bool IsNavalMap(int8_t side, int8_t map);
// Whether the side's list of naval maps names any map (an entry of -1 is empty).
bool SideHasNavalMaps(int side);

// The per-game values kept outside the game state: the formation id counter
// and the done flags of the force pools' scheduled changes.
struct PerGameGlobals {
    int32_t nextFormationId = 256;
    std::vector<std::vector<int16_t>> changeDone;
};
PerGameGlobals CapturePerGameGlobals();
void RestorePerGameGlobals(const PerGameGlobals& g);
// A new game: the id counter back to its start and every change pending.
void ResetPerGameGlobals();
// After a save was read into gs: the id counter moved past every formation
// of its forces, and a change marked done when its effect is present in the
// force of its pool or its turn has passed (optional ones stay pending).
void RestorePerGameGlobalsFrom(const GameState& gs);
