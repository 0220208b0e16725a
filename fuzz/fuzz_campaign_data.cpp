// libFuzzer target: the campaign data readers on arbitrary bytes. The first
// byte picks the reader; the rest is the file. Fatal data errors end the
// process through the exit hook, which throws here so the run goes on.
// Whatever a text reader accepted is written again by its writer, and when
// the writer accepts it the reader must read that text without an error.
// StratMap.txt's kept lines also build the game setup screen's tile layout.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "campaign/state/BattleGroupTables.h"
#include "campaign/state/CampaignFileWriters.h"
#include "campaign/state/CampaignFiles.h"
#include "campaign/state/ForcePoolTable.h"
#include "campaign/state/GameState.h"
#include "campaign/state/Recruits.h"
#include "campaign/state/Roster.h"
#include "campaign/state/UnitStructure.h"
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

void ReadAndRewrite(int reader, FILE* f) {
    switch (reader) {
        case 0: { Roster r(0); r.Read(f); break; }
        case 1: { auto n = ReadFormationNode(f, nullptr); break; }
        case 2: {
            auto c = std::make_unique<CampaignRules>();
            if (!ReadCampaignRulesFrom(f, "fuzz", c.get())) break;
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
            if (!BuildSetupTileLayout(gStratMapLayout.setupTileCoords, &tiles, &bad)) __builtin_trap();
            if (tiles.size() != static_cast<size_t>(gMaps.count) || tiles.size() > kMapSlots) __builtin_trap();
            auto maps = std::make_unique<MapTable>(gMaps);
            const StratMapLayout layout = gStratMapLayout;
            CheckWrittenReadsBack([&](FILE* o) { return WriteStratMap(o, *maps, layout); },
                                  [](FILE* i) { return ReadStratMapFrom(i, "again"); });
            break;
        }
        case 5: {
            MapBattleData d;
            if (ReadMapBattleDataFrom(f, &d) != 1) break;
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
