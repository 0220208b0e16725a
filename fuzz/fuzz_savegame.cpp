// libFuzzer target: the saved-game readers (the whole game-state part and the
// saved-game list's head) on arbitrary bytes, over small battle-group, force
// pool and unit-structure tables so that valid indexes exist. A save that is
// accepted is written again; that save must be accepted too and must then
// write the same bytes once more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Errors.h"
#include "state/BattleGroupTables.h"
#include "state/ForcePoolTable.h"
#include "state/SaveGame.h"
#include "state/UnitStructure.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
// Constructing this fills the global tables the loader looks things up in. It also installs the
// two hooks that keep a bad save from stopping the run: an exit request becomes an exception that
// LoadBytes catches, and message boxes are answered with OK.
struct Tables {
    Tables() {
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        gUnitStructureTable = new UnitStructureTable;
        // Ids 0 to 3 fall on sides 0, 0, 1, 1 with kinds 3, 2, 3, 2, so each side has one template
        // of either kind.
        for (int i = 0; i < 4; ++i) {
            auto u = std::make_unique<UnitStructure>();
            std::snprintf(u->name, sizeof u->name, "T%d", i);
            u->id = static_cast<int16_t>(i);
            u->side = static_cast<uint8_t>(i / 2);
            u->kind = i % 2 == 0 ? 3 : 2;
            u->classId = 0;
            u->level = 2;
            gUnitStructureTable->templates.push_back(std::move(u));
        }
        // The indexes agree across the three tables: the group of side 1 names force pool 1, which
        // is the second pool entry.
        for (int side = 0; side < 2; ++side) {
            BGTableEntry e;
            e.side = static_cast<uint8_t>(side);
            e.forcePool = static_cast<int16_t>(side);
            e.kind = static_cast<int16_t>(side);
            gBGTable.entries.push_back(e);
            StaticBGEntry s;
            s.id = side;
            s.side = static_cast<uint8_t>(side);
            s.garrisonMap = static_cast<int16_t>(side);
            gStaticBGTable.entries.push_back(s);
            ForcePoolEntry p;
            p.id = static_cast<int16_t>(side);
            p.side = static_cast<uint8_t>(side);
            gForcePoolTable.entries.push_back(p);
        }
    }
};

bool Serialize(GameState* gs, std::string* out) { return SerializeSaveGame(gs, out); }

// Gives the loader's result, or -1 when the stream can't be opened or the load asks to exit. The
// catch sits before fclose so that the stream is closed on both paths.
int LoadBytes(GameState* gs, const std::string& bytes) {
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!f) return -1;
    int r = -1;
    try {
        r = LoadGameFrom(gs, f, true);
    } catch (const ProcessExitRequest&) {
    }
    std::fclose(f);
    return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static because the constructor appends to global tables; building it for each input would
    // make them grow from run to run.
    static Tables tables;
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        // The head reader gets its own stream, so the full load below still starts at byte 0.
        FILE* f = fmemopen(const_cast<char*>(input.data()), input.size(), "rb");
        if (f) {
            GameParams params;
            ScenarioData sd;
            bool battle = false;
            ReadSaveGameHeaderFrom(f, &params, &sd, &battle);
            std::fclose(f);
        }
    }
    auto gs = std::make_unique<GameState>();
    if (LoadBytes(gs.get(), input) != 1) return 0;
    std::string first, second, third;
    if (!Serialize(gs.get(), &first)) __builtin_trap();
    // Each reload fills a fresh GameState, so fields left from an earlier load can't hide a value
    // the save failed to carry.
    auto again = std::make_unique<GameState>();
    if (LoadBytes(again.get(), first) != 1) __builtin_trap();
    if (!Serialize(again.get(), &second)) __builtin_trap();
    auto third_state = std::make_unique<GameState>();
    if (LoadBytes(third_state.get(), second) != 1) __builtin_trap();
    // Only the second and third saves are compared; the first may differ from the second without a
    // trap.
    if (!Serialize(third_state.get(), &third) || third != second) __builtin_trap();
    return 0;
}
