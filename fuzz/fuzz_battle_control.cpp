// libFuzzer target: map control on a small map from arbitrary bytes: a set-up
// record (local, and a second one as a joiner receives it), the map's control
// grid, its zone-owner block and zones, through the battle-start entry, the
// victory locations, the entry points, the zone shares and two settlements,
// and the map owner. No rule may write a byte other than 0, 1 or 2 into a
// grid; the settled grid holds nothing else; the entry rectangles lie on the
// map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "battle/map/BattleMap.h"
#include "battle/map/BattleSetupData.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlAfterBattle.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapControl.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/TileTerrain.h"
#include "battle/map/VictoryLocations.h"
#include "state/GameState.h"
#include "rules/GameRandom.h"

namespace {
// Input layout (missing bytes read as 0).
constexpr size_t kSetup = 0;        // 20: the set-up record
constexpr size_t kPeerSetup = 20;   // 20: the record a joiner receives
constexpr size_t kShape = 40;       // map, -, mode flags, seed, status, strengths
constexpr size_t kOwners = 48;      // 16: the zone-owner block
constexpr size_t kZones = 64;       // 16 x 4: value (16-bit), column, row
constexpr size_t kGrid = 144;       // 1600: the map's control grid

struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t At(size_t i) const { return i < size ? data[i] : 0; }
};

void CheckWrites(const uint8_t* before, const uint8_t* after) {
    for (int i = 0; i < kControlGridSize; ++i)
        if (after[i] != before[i] && after[i] > 2) std::abort();
}
// The maps, derived once (the derivation is the map core's and slow under
// the sanitizers): open ones and ones with impassable tiles, of odd sizes.
struct Maps {
    struct Shape {
        int width, height, wallEvery;
    };
    static constexpr Shape kShapes[6] = {{3, 3, 0}, {14, 10, 0}, {30, 30, 0}, {30, 30, 7}, {47, 20, 5}, {61, 61, 11}};
    std::unique_ptr<BattleMap> maps[6];
    Maps() {
        for (int i = 0; i < 6; ++i) {
            maps[i] = std::make_unique<BattleMap>();
            BattleMap& map = *maps[i];
            map.elements.assign(4, MapElementType{});
            for (int k = 0; k < 3; ++k) {
                for (int& c : map.elements[static_cast<size_t>(k)].footCost) c = 10;
                for (int& c : map.elements[static_cast<size_t>(k)].classCost) c = 10 + k;
            }
            map.hooks.onTileTerrainChanged = nullptr;
            map.hooks.fatalDataError = [](const std::string&) { std::abort(); };
            SetCurrentBattleMap(&map);
            InitEmptyMap(map, kShapes[i].width, kShapes[i].height);
            if (kShapes[i].wallEvery > 0)
                for (int t = 0; t < map.tileCount; t += kShapes[i].wallEvery)
                    for (int e = 0; e < 16; ++e) map.tiles[static_cast<size_t>(t)].elementId[e] = 3;
            DeriveAllTiles();
            AllocateCellAnalysis();
            BuildCellAnalysis();
        }
    }
};
Maps& TheMaps() {
    static Maps maps;
    return maps;
}
}  // namespace

// The maps are made before the first input, so their cost is not counted
// against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheMaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Maps& maps = TheMaps();
    const Input in{data, size};
    BattleMap& map = *maps.maps[in.At(kShape) % 6];
    SetCurrentBattleMap(&map);
    SizeControlCells(map);
    const int width = map.width, height = map.height;

    auto owned = std::make_unique<GameState>();
    GameState* gs = owned.get();
    GameStateHolder::Adopt(std::move(owned));
    const uint8_t flags = in.At(kShape + 2);
    gs->scenario.header.kind = 1 + flags % 3;
    gs->campaign.params.gameKind = 1 + (flags >> 2) % 4;
    gs->battle.mapIndex = 0;
    gs->campaign.zoneOwner[0].emplace();
    for (int z = 0; z < kZoneOwnerBytes; ++z) (*gs->campaign.zoneOwner[0])[static_cast<size_t>(z)] = in.At(kOwners + z);
    for (int z = 0; z < kMapZones; ++z) {
        MapZone& zone = gs->battle.zones[z];
        zone.value = static_cast<int16_t>(in.At(kZones + 4 * z) | (in.At(kZones + 4 * z + 1) << 8));
        zone.column = in.At(kZones + 4 * z + 2);
        zone.row = in.At(kZones + 4 * z + 3);
        MapZoneValueTable[0][z] = zone.value;
    }
    for (int i = 0; i < kControlGridSize; ++i) gs->campaign.controlGrid[0][i] = in.At(kGrid + static_cast<size_t>(i));
    std::memcpy(gs->campaign.params.battleGrid, gs->campaign.controlGrid[0], kControlGridBytes);

    uint8_t setupBytes[kCampaignBattleSetupBytes];
    for (int i = 0; i < kCampaignBattleSetupBytes; ++i) setupBytes[i] = in.At(kSetup + i);
    CampaignBattleSetup setup = CampaignBattleSetup::FromBytes(setupBytes, false);
    static CampaignBattleSetupBytes peer;
    for (int i = 0; i < kCampaignBattleSetupBytes; ++i) peer[static_cast<size_t>(i)] = in.At(kPeerSetup + i);
    ResetMapServiceHooks();
    if (flags & 0x40) {
        MapServiceHooks h;
        h.net.isNetworkJoiner = [] { return true; };
        h.net.takeReceivedBattleSetup = [](CampaignBattleSetupBytes* out) {
            *out = peer;
            return true;
        };
        InstallMapServiceHooks(h);
    }
    SetRandomSeed(in.At(kShape + 3) + 1);

    uint8_t battleBefore[kControlGridSize], mapBefore[kControlGridSize];
    std::memcpy(battleBefore, gs->campaign.params.battleGrid, sizeof battleBefore);
    std::memcpy(mapBefore, gs->campaign.controlGrid[0], sizeof mapBefore);
    SetCellFlagsFromGrid(gs->campaign.params.battleGrid);
    StartBattleControl(*gs, setup);
    CheckWrites(battleBefore, gs->campaign.params.battleGrid);
    CheckWrites(mapBefore, gs->campaign.controlGrid[0]);
    for (int s = 0; s < 2; ++s) {
        const int z = gs->battle.objectiveZone[s];
        if (z < -1 || z > 15) std::abort();
    }
    RegisterZoneVictoryLocations(*gs);
    ChooseEntryPoints(gs, static_cast<int8_t>(in.At(kShape + 4)), static_cast<int8_t>(in.At(kShape + 5)));
    for (int s = 0; s < 2; ++s) {
        const int16_t* c = gs->battle.entryRanges[s];
        const int16_t* r = gs->battle.entryRanges[2 + s];
        if (c[0] < 0 || c[0] > c[1] || c[1] >= width || r[0] < 0 || r[0] > r[1] || r[1] >= height) std::abort();
    }

    gs->battleStatus = in.At(kShape + 4) % 17;
    gs->battle.startStrength[0] = in.At(kShape + 5);
    gs->battle.startStrength[1] = in.At(kShape + 6);
    const int16_t current[2] = {static_cast<int16_t>(in.At(kShape + 7) % 200), static_cast<int16_t>(in.At(kShape + 6) / 2)};
    ComputeZoneShares(gs, current);
    UpdateControlAfterBattle(gs);
    UpdateControlAfterBattle(gs);
    for (int i = 0; i < kControlGridSize; ++i)
        if (gs->campaign.params.battleGrid[i] > 2 || gs->campaign.controlGrid[0][i] > 2) std::abort();
    const int owner = GetMapOwner(gs, 0);
    if (owner != 0 && owner != 1 && owner != 2 && owner != 255) std::abort();
    ClearVictoryLocations();
    GameStateHolder::Free();
    return 0;
}
