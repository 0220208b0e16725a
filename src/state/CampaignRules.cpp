/*
 * Holds the global campaign rules and map tables, and returns each to its empty state, both during
 * static initialisation and on a later reset.
 */
#include "state/CampaignRules.h"

#include <cstring>

CampaignRules gCampaignRules = [] {
    CampaignRules r;
    ResetCampaignRules(&r);
    return r;
}();
MapTable gMaps = [] {
    MapTable m;
    ResetMapTable(&m);
    return m;
}();

void ResetCampaignRules(CampaignRules* rules) {
    *rules = CampaignRules{};
    std::memset(rules->battlePlan, 255, sizeof rules->battlePlan);
    for (auto& b : rules->bridges) StrategicBridgeInit(&b);
    for (int i = 0; i < kMaxConditionalLinks; ++i) {
        // The index goes in first because the reset below keeps it.
        rules->conditionalLinks[i].entryIndex = static_cast<int16_t>(i);
        ConditionalMapLinkReset(&rules->conditionalLinks[i]);
    }
    for (auto& h : rules->highGround) h = HighGroundEntry{};
}

void ResetMapTable(MapTable* maps) {
    maps->count = 0;
    maps->connectionCount = 0;
    std::memset(maps->names, 0, sizeof maps->names);
    std::memset(maps->connections, 0, sizeof maps->connections);
    // Zero is a valid connection index, so clearing these cells to 0 would join every pair of
    // maps.
    for (auto& row : maps->connectionOf)
        for (auto& c : row) c = -1;
}

const char* CampaignMapName(int map) {
    if (map < 0 || map >= gMaps.count) return nullptr;
    return gMaps.names[map];
}
