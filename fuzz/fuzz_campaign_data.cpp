// libFuzzer target: the campaign data readers on arbitrary bytes. The first
// byte picks the reader; the rest is the file. Fatal data errors end the
// process through the exit hook, which throws here so the run goes on.
// Whatever a text reader accepted is written again by its writer, and when
// the writer accepts it the reader must read that text without an error.
// StratMap.txt's kept lines also build the game setup screen's tile layout
// and the strategic screen's layout groups and map view, and the map
// screen's inset points; the scenario editor's naval lists are bounded.
// The strategic map's nodes are built from what Campaign.txt and a .btd gave:
// the maps its bridges and links name (with zones toward their neighbours
// and link partners) or the .btd's own map with its zones, their bridges with
// their zone sides, and the bridge and link queries of the battle and the
// screens asked of every map.
#include <cstddef>
#include <cstdint>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "core/TextFile.h"
#include "state/StratMapSections.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignFileWriters.h"
#include "state/CampaignFiles.h"
#include "state/ForcePoolTable.h"
#include "state/GameState.h"
#include "state/Recruits.h"
#include "state/Roster.h"
#include "state/UnitStructure.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicMapView.h"
#include "strategic/screens/MapScreen.h"
#include "frontend/CommandScreen.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
struct Quiet {
    Quiet() {
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    }
};

// Writes a record with write(FILE*); when the writer accepts it, read(FILE*)
// must take the text back.
template <typename Write, typename Read>
void CheckWrittenReadsBack(Write write, Read read) {
    FILE* out = std::tmpfile();
    if (!out) return;
    if (write(out)) {
        std::rewind(out);
        bool ok = false;
        try {
            ok = read(out);
        } catch (const ProcessExitRequest&) {
        }
        if (!ok) __builtin_trap();
    }
    std::fclose(out);
}

class FuzzContext : public StrategicContext {
public:
    GameState* state = nullptr;
    GameState* State() const override { return state; }
    int LocalSide() const override { return 0; }
    bool IsNetworkGame() const override { return false; }
    bool IsHost() const override { return false; }
    bool IsJoiner() const override { return false; }
};

// Zones of a map that has no .btd here: an edge zone toward the next and the
// previous map and toward each link partner, then an objective.
void SyntheticZones(const CampaignRules& rules, int m, MapZone out[kMapZones]) {
    for (int z = 0; z < kMapZones; ++z) out[z] = MapZone{};
    int z = 0;
    auto edge = [&](int lead) {
        if (z >= kMapZones - 1) return;
        out[z].value = 50;
        out[z].column = static_cast<uint8_t>((z * 7 + m) % 20);
        out[z].row = static_cast<uint8_t>((z * 5 + 3 * m) % 20);
        out[z].lastValue = static_cast<uint8_t>(lead);
        ++z;
    };
    edge((m + 1) % kMapSlots);
    edge((m + kMapSlots - 1) % kMapSlots);
    for (int i = 0; i < rules.conditionalLinkCount && i < kMaxConditionalLinks; ++i) {
        const ConditionalMapLink& l = rules.conditionalLinks[i];
        if (l.type != 0 && l.mapA == m) edge(l.mapB);
        if (l.type != 0 && l.mapB == m) edge(l.mapA);
    }
    out[z].value = 200;
    out[z].column = static_cast<uint8_t>(m % 20);
    out[z].row = 10;
}

// Nodes of the maps the rules name (and map btdMap with its zones, when 0..63).
void BuildNodes(const CampaignRules& rules, int btdMap, const MapZone* btdZones) {
    auto savedRules = std::make_unique<CampaignRules>(gCampaignRules);
    auto savedMaps = std::make_unique<MapTable>(gMaps);
    gCampaignRules = rules;
    gMaps.count = kMapSlots;
    auto gs = std::make_unique<GameState>();
    gs->scenario.header.kind = 3;
    auto take = [&](int m) {
        if (m < 0 || m >= kMapSlots || gs->scenario.mapOwner[m] != 255) return;
        gs->scenario.mapOwner[m] = static_cast<uint8_t>(m % 3);
        gs->scenario.mapFlag[m] = static_cast<uint8_t>(m % 2);
        std::array<uint8_t, kZoneOwnerBytes> block;
        for (int z = 0; z < kZoneOwnerBytes; ++z) block[static_cast<size_t>(z)] = static_cast<uint8_t>((m + z) % 3);
        gs->campaign.zoneOwner[m] = block;
    };
    for (int m = 0; m < kMaxBridges; ++m)
        if (rules.bridges[m].map == m) take(m);
    for (int i = 0; i < rules.conditionalLinkCount && i < kMaxConditionalLinks; ++i)
        if (rules.conditionalLinks[i].type != 0) {
            take(rules.conditionalLinks[i].mapA);
            take(rules.conditionalLinks[i].mapB);
        }
    take(btdMap);
    auto context = std::make_shared<FuzzContext>();
    context->state = gs.get();
    {
        StrategicMap map(context);
        map.SetZoneReader([&](int m, MapZone out[kMapZones]) {
            if (m == btdMap && btdZones) {
                for (int z = 0; z < kMapZones; ++z) out[z] = btdZones[z];
            } else {
                SyntheticZones(rules, m, out);
            }
            return true;
        });
        map.SetMapSizeReader([](int m, int* w, int* h) {
            *w = 30 + (m % 4) * 30;
            *h = 120 - (m % 3) * 30;
            return true;
        });
        if (map.NewCampaign(gs.get())) {
            for (int m = -1; m <= kMapSlots; ++m) {
                map.MapHasBridge(m);
                for (int z = -1; z <= kMapZones; ++z) map.IsBridgeZone(m, z);
                map.GetBridgeTimer(m);
                int holder = 0, timer = 0, zones[3] = {};
                map.GetMapBridge(m, &holder, &timer, zones);
                map.ApplyBridgeToMap(m);
                map.DemolishBridge(m);
            }
            for (int i = -1; i <= kMaxConditionalLinks; ++i) map.LinkDisplayState(i);
            for (const auto& n : map.Nodes()) {
                if (!n->bridge) continue;
                StrategicBridge& b = *n->bridge;
                BridgeImageState(b);
                for (int side = 0; side < 2; ++side)
                    for (int a = -1; a <= kMapZones; a += 3)
                        for (int c = 0; c < kMapZones; ++c) {
                            BridgeSameSide(b, gs.get(), side, a, c, false);
                            BridgeCanCross(b, gs.get(), side, c % 6, a, c, side + 1);
                        }
                const uint8_t supply[2] = {2, 1};
                BridgeRefresh(b, gs.get(), supply);
                BridgeTurnUpdate(b, gs.get(), supply, true, 50);
                BridgeAdvanceRepair(b, gs.get(), true);
            }
        }
    }
    gCampaignRules = *savedRules;
    gMaps = *savedMaps;
}

// The strategic screen's layout groups from the kept lines: counts bounded
// by the maps and connections, every picture where it belongs, the view
// centred on every map inside its picture.
void CheckStrategicLayout() {
    auto layout = std::make_unique<StrategicScreenLayout>();
    BuildStrategicLayout(gStratMapLayout, gMaps, gCampaignRules, [](int) { return Rect{0, 0, 24, 16}; },
                         layout.get());
    if (layout->tileCount != gMaps.count || layout->tileCount > kStrategicTileEntries) __builtin_trap();
    if (layout->arrowCount != gMaps.connectionCount || layout->arrowCount > kMaxConnections) __builtin_trap();
    for (int i = 0; i < kStrategicTileEntries; ++i)
        if (layout->tiles[i].imageSet != (i < layout->tileCount ? kTileImageBase + i : -1)) __builtin_trap();
    for (int i = 0; i < kStrategicLinkEntries; ++i) {
        const LayoutEntry& l = layout->links[i];
        if (l.imageSet != -1 && l.imageSet != kLinkImageBase + i) __builtin_trap();
    }
    for (int k = 0; k < kStrategicOffsetEntries; ++k)
        for (int m = -1; m <= kStrategicTileEntries; ++m)
            for (int slot = 0; slot < 2; ++slot) StrategicIconRect(*layout, k, m, slot);
    for (int side = 0; side < 2; ++side) {
        StrategicMapView view;
        view.BuildWithPictureSize(*layout, nullptr, StrategicViewTurn{0, true, side}, 0, 0, 1400 - side * 600, 840);
        if (view.arrows.size() != static_cast<size_t>(2 * layout->arrowCount)) __builtin_trap();
        for (int m = -1; m <= layout->tileCount; ++m) {
            view.CentreOnMap(m);
            const Rect& r = view.ViewRect();
            if (r.left < 0 || r.top < 0 || (view.PictureWidth() >= 1000 && r.right > view.PictureWidth()) ||
                (view.PictureHeight() >= 612 && r.bottom > view.PictureHeight()))
                __builtin_trap();
            view.Scroll(-5000, 5000);
        }
    }
}

void ReadAndRewrite(int reader, FILE* f) {
    switch (reader) {
        case 0: { Roster r(0); r.Read(f); break; }
        case 1: { auto n = ReadFormationNode(f, nullptr); break; }
        case 2: {
            auto c = std::make_unique<CampaignRules>();
            if (!ReadCampaignRulesFrom(f, "fuzz", c.get())) break;
            BuildNodes(*c, -1, nullptr);
            CheckWrittenReadsBack([&](FILE* o) { return WriteCampaignRules(o, *c); }, [](FILE* i) {
                auto again = std::make_unique<CampaignRules>();
                return ReadCampaignRulesFrom(i, "again", again.get());
            });
            break;
        }
        case 3: {
            NationTable n;
            if (!ReadNationsFrom(f, "fuzz", &n)) break;
            CheckWrittenReadsBack([&](FILE* o) { return WriteNations(o, n); }, [](FILE* i) {
                NationTable again;
                return ReadNationsFrom(i, "again", &again);
            });
            break;
        }
        case 4: {
            if (!ReadStratMapFrom(f, "fuzz") || gMaps.count == 0) break;
            for (int side = -1; side <= 2; ++side)
                for (int map = -1; map <= 64; ++map) IsNavalMap(static_cast<int8_t>(side), static_cast<int8_t>(map));
            // The game setup screen's tile layout from the kept lines: the
            // reader checked each, so the layout is whole and bounded by the maps.
            std::vector<LayoutEntry> tiles;
            int bad = -1;
            if (!BuildStratMapTileLayout(gStratMapLayout.setupTileCoords, &tiles, &bad)) __builtin_trap();
            if (tiles.size() != static_cast<size_t>(gMaps.count) || tiles.size() > kMapSlots) __builtin_trap();
            CheckStrategicLayout();
            // The scenario editor's section: a tile line per map, at most 64 naval maps a side, each a
            // map of the campaign or -1, and a ship rectangle for each.
            if (gStratMapLayout.editorTileCoords.size() != static_cast<size_t>(gMaps.count)) __builtin_trap();
            for (int side = 0; side < 2; ++side) {
                const auto& naval = gStratMapLayout.navalMaps[side];
                if (naval.size() > 64 || gStratMapLayout.shipCoords[side].size() != naval.size()) __builtin_trap();
                for (const std::string& line : naval) {
                    const int map = ParseIntSaturated(line.c_str());
                    if (map < -1 || map >= gMaps.count) __builtin_trap();
                }
                for (const std::string& line : gStratMapLayout.shipCoords[side]) {
                    int32_t v[4];
                    ScanCommaInts(line.c_str(), 4, v);
                }
            }
            // The map screen's inset points of every map (and of maps outside the table).
            for (int map = -1; map <= gMaps.count; ++map) {
                int x = 0, y = 0;
                MapScreenInsetPoint(map, &x, &y);
                if ((map < 0 || map >= gMaps.count) && (x != 0 || y != 0)) __builtin_trap();
            }
            auto maps = std::make_unique<MapTable>(gMaps);
            const StratMapLayout layout = gStratMapLayout;
            CheckWrittenReadsBack([&](FILE* o) { return WriteStratMap(o, *maps, layout); },
                                  [](FILE* i) { return ReadStratMapFrom(i, "again"); });
            break;
        }
        case 5: {
            MapBattleData d;
            if (ReadMapBattleDataFrom(f, &d) != 1) break;
            {
                // The map's node with a bridge between its first zones across the map.
                auto rules = std::make_unique<CampaignRules>();
                ResetCampaignRules(rules.get());
                rules->days = 1;
                rules->turnsPerDay = 1;
                const int m = d.mapIndex % kMapSlots;
                StrategicBridge& b = rules->bridges[m];
                b.map = static_cast<uint8_t>(m);
                b.flags = 3;
                b.holder = static_cast<uint8_t>(m % 2);
                b.timer = 300;
                for (int i = 0; i < 3; ++i) b.zones[i] = static_cast<int16_t>(i);
                b.tiles[0] = static_cast<int16_t>(m * 7);
                b.dividingLine[0] = 15;
                b.dividingLine[1] = static_cast<int16_t>(60 * 40 + 20);
                b.dividingLine[2] = static_cast<int16_t>(60 * 59 + 15);
                BuildNodes(*rules, m, d.zones);
            }
            CheckWrittenReadsBack([&](FILE* o) { return WriteMapBattleData(o, d); }, [](FILE* i) {
                MapBattleData again;
                return ReadMapBattleDataFrom(i, &again) == 1;
            });
            break;
        }
        case 6: {
            BGTable t;
            if (t.Read(f) == 1)
                CheckWrittenReadsBack([&](FILE* o) { return WriteBGTable(o, t); },
                                      [](FILE* i) { return BGTable().Read(i) == 1; });
            StaticBGTable s;
            std::rewind(f);
            if (s.Read(f) == 1)
                CheckWrittenReadsBack([&](FILE* o) { return WriteStaticBGTable(o, s); },
                                      [](FILE* i) { return StaticBGTable().Read(i) == 1; });
            break;
        }
        case 7: {
            ForcePoolTable t;
            if (t.Read(f) != 1) break;
            CheckWrittenReadsBack([&](FILE* o) { return WriteForcePools(o, t, gCampaignRules.days); },
                                  [](FILE* i) { return ForcePoolTable().Read(i) == 1; });
            break;
        }
        case 8: {
            UnitStructureTable t;
            if (!t.Read(f)) break;
            t.IsAcyclic();
            CheckWrittenReadsBack([&](FILE* o) { return WriteUnitStructures(o, t); },
                                  [](FILE* i) { return UnitStructureTable().Read(i); });
            break;
        }
        default: {
            SoldierNameList names;
            ReadSoldierNamesFrom(f, &names);
            CheckWrittenReadsBack([&](FILE* o) { return WriteSoldierNames(o, names); }, [](FILE* i) {
                SoldierNameList again;
                ReadSoldierNamesFrom(i, &again);
                return true;
            });
            break;
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Quiet quiet;
    if (size < 1) return 0;
    FILE* f = std::tmpfile();
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::rewind(f);
    try {
        ReadAndRewrite(data[0] % 10, f);
    } catch (const ProcessExitRequest&) {
    }
    ResetErrorStateForTests();
    std::fclose(f);
    return 0;
}
