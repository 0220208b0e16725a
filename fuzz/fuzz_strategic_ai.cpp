// libFuzzer target: the strategic computer opponent on a small strategic map
// built from the input: up to 64 nodes with owners, homes, terrain classes
// and neighbours, a bridge, BGs of both sides with kinds (some outside 0..7),
// strengths, supply, wear and team values (some named twice in the arrival
// lists), both sides' allowances and last scores, the opponent's memory and
// a seed. Both sides are played by an opponent (the built-in one and a
// second for the local side) for a few turns: TakeTurn, EndTurn (which
// notes the enemies), ForgetStale, the advance. After each TakeTurn: the
// crowding loop within its bound, every allowance within -1..10, every
// support entry a BG of the side or a campaign map, every move order toward
// one of the BG's node's neighbours, every memory kind within -1..7. No
// crash, hang or undefined behaviour. Nothing is read from files.
// Seed corpus: fuzz/corpus/fuzz_strategic_ai.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "support/FuzzBytes.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/RosterRecords.h"
#include "strategic/StrategicMap.h"
#include "core/Errors.h"
#include "platform/process.h"
#include "rules/GameRandom.h"

namespace {

using fuzzsupport::Bytes;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_strategic_ai: %s\n", what);
    std::abort();
}

class AIFuzzContext : public StrategicContext {
public:
    GameState* state = nullptr;
    int localSide = 0;
    GameState* State() const override { return state; }
    int LocalSide() const override { return localSide; }
    bool IsNetworkGame() const override { return false; }
    bool IsHost() const override { return false; }
    bool IsJoiner() const override { return false; }
    void DiagnosticLine(const std::string&) const override {}
    std::shared_ptr<StrategicContext> ForState(GameState* gs) const override {
        auto bound = std::make_shared<AIFuzzContext>(*this);
        bound->state = gs;
        return bound;
    }
};

MapZone EdgeZone(int column, int lead) {
    MapZone z{};
    z.value = kEdgeZoneKind;
    z.column = static_cast<uint8_t>(column);
    z.lastValue = static_cast<uint8_t>(lead);
    return z;
}

void CheckOrders(const StrategicMap& map, const StrategicAI& ai) {
    Check(ai.ConflictRounds() >= 0 && ai.ConflictRounds() <= kAIConflictRounds, "crowding loop past its bound");
    const GameState* gs = map.State();
    for (int s = 0; s < 2; ++s) {
        const SideOrders& o = map.Orders(s);
        for (int32_t a : {o.airResupplyAllowance, o.airSupportAllowance, o.mortarAllowance, o.navalAllowance})
            Check(a >= -1 && a <= 10, "allowance outside -1..10");
        for (const int32_t* list : {o.airSupportBGs, o.mortarSupportBGs, o.navalSupportBGs})
            for (int k = 0; k < kSupportEntries; ++k) {
                if (list[k] == -1) continue;
                const BGROUP_data_class* g = gs->campaign.battleGroups.At(list[k]);
                Check(g != nullptr && g->side == s, "support for a BG not of the side");
            }
        for (const uint8_t* list : {o.airResupplyMaps, o.airStrikeMaps, o.bombardmentMaps})
            for (int k = 0; k < kSupportEntries; ++k)
                Check(list[k] == 255 || list[k] < map.MapCount(), "support on a map outside the campaign");
    }
    for (const auto& n : map.Nodes())
        for (int slot = 0; slot < kNodeSlots; ++slot)
            if (n->moveTarget[slot] != 255 && n->moveTarget[slot] < kMaxMapsOnStrategicMap)
                Check(n->bg[slot] == -1 || n->IsNeighbour(n->moveTarget[slot]) ||
                          n->moveTarget[slot] == kArrivedFromOutside || n->moveTarget[slot] == kParachuteDrop,
                      "a move order toward a map that is no neighbour");
    for (const EnemyMemory& m : ai.memory) Check(m.kind >= -1 && m.kind <= 7, "a memory kind outside -1..7");
}

// The installation data the map reads, saved and put back around one input.
struct SavedGlobals {
    CampaignRules rules = gCampaignRules;
    MapTable maps = gMaps;
    BGTable bgs = gBGTable;
    StaticBGTable statics = gStaticBGTable;
    ~SavedGlobals() {
        gCampaignRules = rules;
        gMaps = maps;
        gBGTable = bgs;
        gStaticBGTable = statics;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    SavedGlobals saved;
    ResetCampaignRules(&gCampaignRules);
    ResetMapTable(&gMaps);
    gBGTable.Clear();
    gStaticBGTable.Clear();
    gCampaignRules.days = 1 + in.Next() % 5;
    gCampaignRules.turnsPerDay = 1 + in.Next() % 4;

    auto gs = std::make_unique<GameState>();
    gs->scenario.header.kind = 2;
    gs->scenario.lastTurn = gCampaignRules.days * gCampaignRules.turnsPerDay - 1;
    auto context = std::make_shared<AIFuzzContext>();
    context->state = gs.get();
    context->localSide = in.Next() & 1;
    gs->campaign.params.localSide = static_cast<uint8_t>(context->localSide);
    for (int s = 0; s < 2; ++s) gs->campaign.params.options.seeEnemy[s] = static_cast<uint8_t>(in.Next() & 1);

    // Nodes, owners, homes, terrain; then the neighbours (edge zones both ways).
    const int nodes = 1 + in.Next() % kMaxMapsOnStrategicMap;
    gMaps.count = nodes;
    std::map<int, std::vector<MapZone>> zones;
    std::array<int, kMaxMapsOnStrategicMap> terrain{};
    static constexpr uint8_t kHomes[] = {255, 0, 1, 3, 4};
    for (int m = 0; m < nodes; ++m) {
        gs->scenario.mapOwner[m] = static_cast<uint8_t>(in.Next() % 3);
        gs->scenario.mapFlag[m] = kHomes[in.Next() % 5];
        terrain[m] = in.Next() % 4;
        zones[m];
    }
    const int edges = in.Next() % 128;
    for (int k = 0; k < edges; ++k) {
        const int a = in.Next() % nodes, b = in.Next() % nodes;
        if (a == b || zones[a].size() >= kMapZones || zones[b].size() >= kMapZones) continue;
        zones[a].push_back(EdgeZone(static_cast<int>(zones[a].size()), b));
        zones[b].push_back(EdgeZone(static_cast<int>(zones[b].size()), a));
    }
    for (auto& [m, list] : zones) {
        std::array<uint8_t, kZoneOwnerBytes> block;
        const uint8_t owner = gs->scenario.mapOwner[m];
        block.fill(owner <= 1 ? owner : 2);
        gs->campaign.zoneOwner[m] = block;
    }

    // BGs: side, kind, strength, supply, wear, team value, map, arrival records.
    const int groups = in.Next() % 65;
    std::vector<int> placeOn;
    for (int k = 0; k < groups; ++k) {
        BGTableEntry e;
        e.side = static_cast<uint8_t>(in.Next() & 1);
        e.kind = static_cast<int16_t>(in.Next() % 10);
        gBGTable.entries.push_back(e);
        auto g = std::make_unique<BGROUP_data_class>();
        g->side = e.side;
        g->tableIndex = gBGTable.Count() - 1;
        g->strength = in.Next16() % 600;
        g->supplyA = in.Next() % 4;
        g->supplyB = in.Next() % 4;
        g->fatigue = in.Next16() % 600;
        g->offMap = 1;
        g->forces = &gs->campaign.forces;
        auto team = std::make_unique<RosterTeam>();
        team->data.pointValue = in.Next16() % 1200;
        g->roster.teams.push_back(std::move(team));
        gs->campaign.battleGroups.groups.push_back(std::move(g));
        placeOn.push_back(in.Next() % nodes);
        const int records = 1 + (in.Next() % 3 == 0);  // sometimes named twice
        for (int r = 0; r < records; ++r) {
            BGArrival a;
            a.bgIndex = gBGTable.Count() - 1;
            gs->scenario.arrivals[e.side].push_back(a);
        }
    }

    auto map = std::make_unique<StrategicMap>(context);
    map->SetZoneReader([&zones](int m, MapZone out[kMapZones]) {
        auto it = zones.find(m);
        if (it == zones.end()) return false;
        for (int z = 0; z < kMapZones; ++z) out[z] = z < static_cast<int>(it->second.size()) ? it->second[z] : MapZone{};
        return true;
    });
    map->SetTerrainReader([&terrain](int m) { return m >= 0 && m < kMaxMapsOnStrategicMap ? terrain[m] : -1; });
    try {
        SetRandomSeed(in.Next16());
        if (!map->NewCampaign(gs.get())) return 0;
        StrategicAI* builtIn = map->Opponent();
        Check(builtIn != nullptr && builtIn->Side() == 1 - context->localSide, "no opponent for the other side");
        for (int k = 0; k < groups; ++k)
            if (StrategicNode* n = map->FindNodeOfMap(placeOn[k])) {
                const int side = gs->campaign.battleGroups.At(k)->side;
                if (n->PlaceBG(k) >= 0) map->AddSideCounter(side, 1);
            }

        // A bridge, the memory, the scores and the allowances.
        const int bridgeMap = in.Next() % (nodes + 1);
        if (StrategicNode* n = map->FindNodeOfMap(bridgeMap)) {
            n->bridge = std::make_unique<StrategicBridge>();
            StrategicBridgeInit(n->bridge.get());
            n->bridge->map = static_cast<uint8_t>(bridgeMap);
            n->bridge->holder = static_cast<uint8_t>(in.Next() % 3 == 2 ? 255 : in.Next() & 1);
            n->bridge->flags = static_cast<int16_t>(in.Next() % 8);
            n->bridge->kind = static_cast<int16_t>(in.Next() % 3);
        }
        StrategicAI second(context->localSide);
        for (StrategicAI* ai : {builtIn, &second}) {
            const int remembered = in.Next() % (nodes + 1);
            for (int r = 0; r < remembered; ++r)
                ai->memory[in.Next() % nodes] = EnemyMemory{in.Next() % 4 - 1, in.Next() % 8 - 3, in.Next() % 9 - 1};
        }
        map->SetSecondOpponent(&second);
        for (int s = 0; s < 2; ++s) gs->campaign.statsA[s].scoreCode = in.Next() % 11 - 5;

        const int turns = 1 + in.Next() % 3;
        for (int t = 0; t < turns && !map->IsCampaignOver(); ++t) {
            map->BeginTurn();
            // Each allowance with what its lists already hold stays within 10,
            // as the day's allowances are given.
            auto listed = [](const auto& list, auto none) {
                return static_cast<int>(std::count_if(std::begin(list), std::end(list), [none](auto v) { return v != none; }));
            };
            for (int s = 0; s < 2; ++s) {
                SideOrders& o = map->Orders(s);
                const int held[4] = {listed(o.airResupplyMaps, uint8_t{255}),
                                     listed(o.airSupportBGs, -1) + listed(o.airStrikeMaps, uint8_t{255}),
                                     listed(o.mortarSupportBGs, -1),
                                     listed(o.navalSupportBGs, -1) + listed(o.bombardmentMaps, uint8_t{255})};
                int32_t* allowances[4] = {&o.airResupplyAllowance, &o.airSupportAllowance, &o.mortarAllowance,
                                          &o.navalAllowance};
                for (int k = 0; k < 4; ++k) *allowances[k] = std::min(in.Next() % 12 - 1, 10 - held[k]);
            }
            second.TakeTurn(*map);
            CheckOrders(*map, second);
            map->EndTurn();
            CheckOrders(*map, *builtIn);
            builtIn->ForgetStale(*map);
            second.ForgetStale(*map);
            map->AdvanceTurn(gs.get());
        }
        map->SetSecondOpponent(nullptr);
    } catch (const ProcessExitRequest&) {
    }
    return 0;
}
