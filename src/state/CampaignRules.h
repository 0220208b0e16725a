#pragma once
// The campaign world read at start-up: the rules of Campaign.txt, the nations
// of Nations.txt (their records are in data/Nations.h) and the maps and
// connections of StratMap.txt.
#include <cstdint>

#include "state/ConditionalMapLink.h"
#include "state/StrategicBridge.h"
#include "data/Nations.h"

inline constexpr int kCampaignMaxDays = 25;
inline constexpr int kCampaignMaxTurnsPerDay = 6;
inline constexpr int kDifficultyLevels = 5;
inline constexpr int kWeatherCodes = 5;
inline constexpr int kBGKinds = 6;
inline constexpr int kMaxBridges = 64;
inline constexpr int kMaxConditionalLinks = 8;
inline constexpr int kHighGroundEntries = 4;

struct HighGroundEntry {
    uint8_t map = 255;
    uint8_t values[3] = {255, 255, 255};
    int32_t offsetX = -1;  // every byte 255 when unused
    int32_t offsetY = -1;
};

struct CampaignRules {
    int32_t days = 1;
    int32_t turnsPerDay = 1;
    int32_t strategicTurnsPerDay = 1;  // the strategic layer's copy
    uint8_t homeDirection[2] = {6, 2};
    uint8_t entryDirection[2] = {6, 2};  // changed by a battle's entry choice
    int32_t dayWeather[kCampaignMaxDays] = {};
    int32_t campaignScore[kCampaignMaxDays][kCampaignMaxTurnsPerDay] = {};
    int32_t mortarSupport[2][kCampaignMaxDays] = {};
    int32_t navalSupport[2][kCampaignMaxDays] = {};
    int32_t airSupport[2][kCampaignMaxDays] = {};
    int32_t airResupply[2][kCampaignMaxDays] = {};
    int32_t mortarByDifficulty[2][kDifficultyLevels][kCampaignMaxDays] = {};
    int32_t navalByDifficulty[2][kDifficultyLevels][kCampaignMaxDays] = {};
    int32_t airByDifficulty[2][kDifficultyLevels][kCampaignMaxDays] = {};
    int32_t airResupplyByDifficulty[2][kDifficultyLevels][kCampaignMaxDays] = {};
    int32_t airStrikeMax[2][kWeatherCodes] = {};
    int32_t airStrikeMin[2][kWeatherCodes] = {};
    int32_t airResupplyMax[2] = {};
    int32_t airResupplyMin[2] = {};
    uint8_t withdrawalLosses = 0;
    uint8_t screenFlag = 0;
    uint8_t conclusionFlag = 0;
    int32_t supplyValue[2] = {};
    int16_t sideShort[2] = {-1, -1};
    int32_t redirect[2][kCampaignMaxDays] = {};
    int32_t sideValueA[2] = {};
    int32_t sideValueB[2] = {};
    int32_t parachute[2][kCampaignMaxDays] = {};
    uint8_t battlePlan[2][kBGKinds][kBGKinds];
    uint8_t perTurnForceFlag = 0;
    uint8_t perDayForceFlag = 0;
    uint8_t spareFlag = 0;
    int32_t movementCohesionPenalty = 0;
    int32_t combatCohesionPenalty = 0;
    int32_t movementFatiguePenalty = 0;
    int32_t combatFatiguePenalty = 0;
    uint8_t nightTurn[kCampaignMaxDays] = {};
    uint8_t endFlag = 0;
    int32_t endValue = -1;
    uint8_t assaultCrossing[2] = {};
    StrategicBridge bridges[kMaxBridges];
    int32_t conditionalLinkCount = 0;
    ConditionalMapLink conditionalLinks[kMaxConditionalLinks];
    uint8_t battleOutcomeFlag = 1;
    HighGroundEntry highGround[kHighGroundEntries];
};

// Every field at its default (battle plans 255, bridges and links unused).
void ResetCampaignRules(CampaignRules* rules);

extern CampaignRules gCampaignRules;

// --- maps and connections (StratMap.txt) -----------------------------------------

inline constexpr int kMaxMaps = 64;
inline constexpr int kMaxConnections = 255;

struct MapTable {
    int count = 0;
    char names[kMaxMaps][9] = {};
    int connectionCount = 0;
    uint8_t connections[kMaxConnections][2] = {};
    int16_t connectionOf[kMaxMaps][kMaxMaps];  // -1 none; symmetric
};
extern MapTable gMaps;

void ResetMapTable(MapTable* maps);

// The name of campaign map m, or null for a map outside the table.
const char* CampaignMapName(int map);
