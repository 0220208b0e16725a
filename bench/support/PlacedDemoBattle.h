#pragma once
// The demo battle the unit and AI benchmarks measure on: the 60 x 60 map
// (Mixed) with the River Crossing save's two battle groups built and placed in
// their entry rectangles, generator seed 1944. Built once a process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tools/battle_tool/DemoBattle.h"
#include "battle/units/TeamRules.h"

namespace benchdemo {

struct PlacedDemoBattle {
    bool ok = false;
    BattleUnits units;
    Roster rosters[2];
    std::vector<BattleTeam*> placed[2];
};

// `tool` names the benchmark in messages; `endSetup` leaves the battle out of
// its set-up phase once the teams stand.
inline PlacedDemoBattle* BuildPlacedDemoBattle(const char* tool, bool endSetup) {
    auto* d = new PlacedDemoBattle;
    const char* dir = std::getenv("VARNOK_GAME_DIR");
    if (!SetUpToolGame(dir != nullptr ? dir : "game", tool)) return d;
    SetCurrentBattleUnits(&d->units);
    d->units.battle.localSide = 0;
    d->units.battle.setupPhase = true;
    if (demobattle::LoadBattle("DemoSaves/River Crossing", "Mixed", 1944, tool) < 0) return d;
    GameState* gs = GameStateHolder::Current();
    const BGROUP_data_class* group[2] = {nullptr, nullptr};
    if (!demobattle::ChooseBattleGroups(gs, group)) {
        std::fprintf(stderr, "%s: no battle group on each side\n", tool);
        return d;
    }
    for (int side = 0; side < 2; ++side) d->rosters[side].Assign(group[side]->roster);
    demobattle::ResetWeaponsFor(d->rosters, 2);
    for (int side = 0; side < 2; ++side) {
        std::string why;
        if (BuildSideBattleForces(side, d->rosters[side], 128, true, 0, "bench", &why) == kBuildRefused) {
            std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
            return d;
        }
    }
    for (int side = 0; side < 2; ++side)
        demobattle::PlaceSideInEntryRectangle(*gs, side, [d, side](BattleTeam& t, int result) {
            if (result != 0) d->placed[side].push_back(&t);
        });
    if (endSetup) d->units.battle.setupPhase = false;
    d->ok = !d->placed[0].empty() && !d->placed[1].empty();
    return d;
}

inline bool Ready(const PlacedDemoBattle& demo, benchmark::State& state) {
    if (demo.ok) return true;
    state.SkipWithError("demo battle not built: set VARNOK_GAME_DIR to the game folder");
    return false;
}

}  // namespace benchdemo
