#pragma once
// A builder of small strategic maps for the tests: nodes with given zones,
// neighbours, owners and homes; battle groups of both sides with given kinds,
// strengths, supply and wear; garrisons; a seed; a recording observer. The
// map's zones come from memory, so no map file is read. The installation data
// the map reads (campaign rules, map table, battle-group tables, zone values)
// are saved at construction and put back at destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "state/BattleGroupTables.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "strategic/StrategicMap.h"
#include "rules/GameRandom.h"

// The context of a test map: a given game state, local side and network role.
class FixedStrategicContext : public StrategicContext {
public:
    GameState* state = nullptr;
    int localSide = 0;
    bool network = false;
    bool host = false;
    bool joiner = false;
    GameState* State() const override { return state; }
    int LocalSide() const override { return localSide; }
    bool IsNetworkGame() const override { return network; }
    bool IsHost() const override { return host; }
    bool IsJoiner() const override { return joiner; }
    // The diagnostic lines of the map (the opponent's).
    mutable std::vector<std::string> diagnostics;
    void DiagnosticLine(const std::string& text) const override { diagnostics.push_back(text); }
    std::shared_ptr<StrategicContext> ForState(GameState* gs) const override {
        auto bound = std::make_shared<FixedStrategicContext>(*this);
        bound->state = gs;
        return bound;
    }
};

// Every call as a record: the events, the new days and the withdrawal lines.
class RecordingObserver : public StrategicObserver {
public:
    std::vector<int> days;
    std::vector<StrategicEvent> events;
    struct Line {
        int side, bg, stringId;
    };
    std::vector<Line> lines;
    void NewDay(int day) override { days.push_back(day); }
    void Event(const StrategicEvent& e) override { events.push_back(e); }
    void WithdrawalLine(int side, int bg, int stringId) override { lines.push_back({side, bg, stringId}); }
};

inline MapZone MakeZone(int value, int column, int row, int lead) {
    MapZone z{};
    z.value = value;
    z.column = static_cast<uint8_t>(column);
    z.row = static_cast<uint8_t>(row);
    z.lastValue = static_cast<uint8_t>(lead);
    return z;
}

class StrategicFixture {
public:
    StrategicFixture() : savedRules_(gCampaignRules), savedMaps_(gMaps), savedBG_(gBGTable), savedStatic_(gStaticBGTable) {
        std::memcpy(savedZoneValues_, MapZoneValueTable, sizeof savedZoneValues_);
        ResetCampaignRules(&gCampaignRules);
        ResetMapTable(&gMaps);
        gBGTable.Clear();
        gStaticBGTable.Clear();
        std::memset(MapZoneValueTable, 0, sizeof MapZoneValueTable);
        gs = std::make_unique<GameState>();
        gs->scenario.header.kind = 2;
        gs->campaign.params.localSide = 0;
        context = std::make_shared<FixedStrategicContext>();
        context->state = gs.get();
        map = std::make_unique<class StrategicMap>(context);
        map->SetObserver(&observer);
        map->SetZoneReader([this](int m, MapZone out[kMapZones]) {
            auto it = zones_.find(m);
            if (it == zones_.end()) return false;
            for (int z = 0; z < kMapZones; ++z) out[z] = z < static_cast<int>(it->second.size()) ? it->second[z] : MapZone{};
            return true;
        });
        map->SetTerrainReader([this](int m) {
            auto it = terrain_.find(m);
            return it == terrain_.end() ? -1 : it->second;
        });
        SetRandomSeed(1);
    }
    ~StrategicFixture() {
        map.reset();
        gs.reset();
        gCampaignRules = savedRules_;
        gMaps = savedMaps_;
        gBGTable = savedBG_;
        gStaticBGTable = savedStatic_;
        std::memcpy(MapZoneValueTable, savedZoneValues_, sizeof savedZoneValues_);
    }

    // A node of map m with its owner and home byte (255: none).
    StrategicFixture& Node(int m, int owner, int home = 255) {
        zones_[m];
        gs->scenario.mapOwner[m] = static_cast<uint8_t>(owner);
        gs->scenario.mapFlag[m] = static_cast<uint8_t>(home);
        gMaps.count = std::max(gMaps.count, m + 1);
        return *this;
    }
    // The terrain class of map m's battle data (none: -1).
    StrategicFixture& Terrain(int m, int terrainClass) {
        terrain_[m] = terrainClass;
        return *this;
    }
    // A zone of map m (value 50 with a map lead: an edge zone toward it).
    StrategicFixture& Zone(int m, const MapZone& z) {
        zones_[m].push_back(z);
        return *this;
    }
    // Edge zones both ways between a and b.
    StrategicFixture& Connect(int a, int b) {
        const int za = static_cast<int>(zones_[a].size()), zb = static_cast<int>(zones_[b].size());
        Zone(a, MakeZone(kEdgeZoneKind, za, 0, b));
        Zone(b, MakeZone(kEdgeZoneKind, zb, 0, a));
        if (gMaps.connectionCount < kMaxConnections) {
            gMaps.connections[gMaps.connectionCount][0] = static_cast<uint8_t>(a);
            gMaps.connections[gMaps.connectionCount][1] = static_cast<uint8_t>(b);
            gMaps.connectionOf[a][b] = gMaps.connectionOf[b][a] = static_cast<int16_t>(gMaps.connectionCount);
            ++gMaps.connectionCount;
        }
        return *this;
    }
    // A mobile BG of the side with its bgroups.txt kind; returns its index.
    int BG(int side, int kind, int strength = 512, int supplyA = 2, int supplyB = 2, int wear = 0) {
        BGTableEntry e;
        e.side = static_cast<uint8_t>(side);
        e.kind = static_cast<int16_t>(kind);
        gBGTable.entries.push_back(e);
        auto g = std::make_unique<BGROUP_data_class>();
        g->side = static_cast<uint8_t>(side);
        g->tableIndex = gBGTable.Count() - 1;
        g->strength = strength;
        g->supplyA = supplyA;
        g->supplyB = supplyB;
        g->fatigue = wear;
        // No force stands behind a fixture group: flagged off the map, the
        // calendar's turn update leaves it alone within a day.
        g->offMap = 1;
        g->forces = &gs->campaign.forces;
        auto& list = gs->campaign.battleGroups;
        list.groups.insert(list.groups.begin() + (list.Count() - list.staticCount), std::move(g));
        return list.Count() - list.staticCount - 1;
    }
    // The side's garrison of map m (a static BG at the end of the list).
    int Garrison(int side, int m) {
        StaticBGEntry e;
        e.side = static_cast<uint8_t>(side);
        e.garrisonMap = static_cast<int16_t>(m);
        gStaticBGTable.entries.push_back(e);
        auto g = std::make_unique<BGROUP_static_data_class>();
        g->side = static_cast<uint8_t>(side);
        g->tableIndex = gStaticBGTable.Count() - 1;
        g->active = 1;
        g->offMap = 0;
        auto& list = gs->campaign.battleGroups;
        list.groups.push_back(std::move(g));
        ++list.staticCount;
        return list.Count() - 1;
    }

    // Fills the zone values and holders (every held zone to the node's owner,
    // 2 for a contested or unowned node) and makes the nodes.
    bool Build() {
        for (auto& [m, list] : zones_) {
            std::array<uint8_t, kZoneOwnerBytes> block;
            const uint8_t owner = gs->scenario.mapOwner[m];
            block.fill(owner <= 1 ? owner : 2);
            gs->campaign.zoneOwner[m] = block;
            for (size_t z = 0; z < list.size() && z < kMapZones; ++z) MapZoneValueTable[m][z] = list[z].value;
        }
        return map->NewCampaign(gs.get());
    }
    // Puts BG b on map m (after Build).
    int Place(int b, int m) {
        StrategicNode* n = map->FindNodeOfMap(m);
        return n ? n->PlaceBG(b) : -1;
    }
    StrategicNode& NodeOf(int m) { return *map->FindNodeOfMap(m); }
    // The zones of the fixture's maps, for a second map beside the first.
    MapZoneReader ZoneReader() {
        return [this](int m, MapZone out[kMapZones]) {
            auto it = zones_.find(m);
            if (it == zones_.end()) return false;
            for (int z = 0; z < kMapZones; ++z) out[z] = z < static_cast<int>(it->second.size()) ? it->second[z] : MapZone{};
            return true;
        };
    }
    BGROUP_data_class& Group(int b) { return *gs->campaign.battleGroups.At(b); }
    void HoldZone(int m, int zone, int side) { (*gs->campaign.zoneOwner[m])[static_cast<size_t>(zone)] = static_cast<uint8_t>(side); }

    std::unique_ptr<GameState> gs;
    std::shared_ptr<FixedStrategicContext> context;
    std::unique_ptr<class StrategicMap> map;  // class: the battle hooks' accessor of the same name may be in sight
    RecordingObserver observer;

private:
    std::map<int, std::vector<MapZone>> zones_;
    std::map<int, int> terrain_;
    CampaignRules savedRules_;
    MapTable savedMaps_;
    BGTable savedBG_;
    StaticBGTable savedStatic_;
    int32_t savedZoneValues_[kMapSlots][kMapZones];
};
