// libFuzzer target: a battle from a saved game. The bytes go through the
// saved-game reader; a save it takes becomes the current game, its battle is
// chosen, prepared and begun, and 600 battle passes run on a fake clock that
// moves one pass interval between passes (or until the battle is over). Set-up
// must check what it takes from the save (map and battle-group indexes, entry
// bytes, change-log entries, control-grid bytes, the support block) and never
// crash, hang or reach undefined behaviour. A fatal data error ends the input
// through the throwing exit hook.
//   The demo game folder (built: tables, strings, maps and their caches) is
//   $VARNOK_GAME_DIR, else the build folder's game folder beside the source
//   tree (build/game). Seed corpus: fuzz/corpus/fuzz_battle_from_save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tools/common/ToolSetup.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"

namespace {

constexpr int kPasses = 600;
uint32_t gNow = 1000;

std::string GameDir() {
    if (const char* game = std::getenv("VARNOK_GAME_DIR")) return game;
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../build/game";
}

struct Game {
    Game() {
        if (!SetUpToolGame(GameDir(), "fuzz_battle_from_save")) {
            std::fprintf(stderr, "fuzz_battle_from_save: no demo game folder at %s (set VARNOK_GAME_DIR)\n",
                         GameDir().c_str());
            std::abort();
        }
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        SetPlatformClockOverride([] { return gNow; });
    }
};

bool LoadBytes(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (f == nullptr) return false;
    auto fresh = std::make_unique<GameState>();
    int r = -1;
    try {
        r = LoadGameFrom(fresh.get(), f, true);
    } catch (const ProcessExitRequest&) {
        r = -1;
    }
    std::fclose(f);
    if (r != 1) return false;
    GameStateHolder::Adopt(std::move(fresh));
    return true;
}

void RunBattle(GameState* gs) {
    SetRandomSeed(3);
    if (ChooseNextBattle(gs) != 1) return;
    PrepareBattle(gs);
    if (TeamsInUse(0) + TeamsInUse(1) == 0 && BeginBattleSimulation(gs) != 1) return;
    StartBattleProper();
    for (int pass = 0; pass < kPasses && !IsBattleOver(); ++pass) {
        RunBattlePass(gs);
        const BattleFrameClock* fc = GetBattleFrameClock();
        gNow += static_cast<uint32_t>(fc != nullptr ? fc->passInterval : 100);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game game;
    if (size == 0 || !LoadBytes(data, size)) return 0;
    try {
        RunBattle(GameStateHolder::Current());
    } catch (const ProcessExitRequest&) {
    }
    EndBattle();
    return 0;
}
