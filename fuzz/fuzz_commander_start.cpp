// libFuzzer target: the computer commander's battle start and first ticks
// on a small fixture battle. The bytes give both sides' AI profiles (four
// signed bytes each, any value), the stance table (any byte), the seed, the
// computer-side flags and a team mix of up to 10 teams a side (foot, vehicle
// and gun teams of the demo tables). The battle start runs as the set-up
// runs it: command teams made for the battle teams, the commander's start
// (statistics, sector cell grid, sector evaluation, groups, personalities,
// stances and first plans) and the start deployment; then a few commander
// ticks and command ticks. Nothing may end in a sanitizer report, and the
// groups must keep their invariants: at most 10 members, a team in at most
// one group (its group slot naming it), roles 255 past the member count.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/map/TileTerrain.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleState.h"
#include "battle/units/CommandTeams.h"
#include "state/BattleGroupTables.h"
#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMaxTeams = 10;
using fuzzsupport::Bytes;

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_commander_start") {
        types.RequireOrAbort("fuzz_commander_start", "side %d has no foot team type");
        InstallCommandLayer();
        GameStateHolder::CreateNew();
    }
};

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_commander_start: %s\n", what);
    std::abort();
}

void CheckGroups() {
    const BattleAI& ai = CurrentBattleAI();
    std::set<const CommandTeam*> seen;
    for (int s = 0; s < 2; ++s)
        for (int g = 0; g < kAIGroupsPerSide; ++g) {
            const AIGroup& grp = ai.sides[s].groups[g];
            Check(grp.memberCount >= 0 && grp.memberCount <= kAIGroupMembers, "a group holds more than 10 teams");
            for (int i = 0; i < kAIGroupMembers; ++i) {
                if (i >= grp.memberCount) {
                    Check(grp.roles[i] == -1, "a role past the member count is not 255");
                    continue;
                }
                const CommandTeam* t = grp.members[i];
                Check(t != nullptr, "a member place is empty");
                Check(seen.insert(t).second, "a team is in two groups");
                Check(t->aiGroup == g && t->side == s, "a member's group slot names another group");
            }
        }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    const int width = 12 + in.Next() % 19, height = 12 + in.Next() % 19;
    InitEmptyMap(map, width, height);
    DeriveAllTiles();
    SizeControlCells(map);
    if (!AllocateCellAnalysis()) return 0;
    BuildCellAnalysis();
    map.homeDirection[0] = static_cast<uint8_t>(in.Next() % 8);
    map.homeDirection[1] = static_cast<uint8_t>((map.homeDirection[0] + 4) % 8);

    GameState* gs = GameStateHolder::Current();
    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    state.gameKind = 1 + in.Next() % 4;
    const int flags = in.Next();
    units.battle.computerSide[0] = (flags & 1) != 0;
    units.battle.computerSide[1] = (flags & 2) != 0;

    // The profiles (any byte, as a damaged table would give) and the stance table.
    const BGTable savedTable = gBGTable;
    const CampaignRules savedRules = gCampaignRules;
    gBGTable.entries.assign(2, BGTableEntry{});
    gs->campaign.battleGroups.groups.clear();
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 4; ++k) gBGTable.entries[s].values[k] = static_cast<int8_t>(in.Next());
        gBGTable.entries[s].kind = static_cast<int16_t>(in.Next() % 8);
        auto g = std::make_unique<BGROUP_data_class>();
        g->tableIndex = s;
        g->side = static_cast<uint8_t>(s);
        gs->campaign.battleGroups.groups.push_back(std::move(g));
        gs->campaign.battleGroups.battleGroup[s] = s;
    }
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 6; ++b) gCampaignRules.battlePlan[s][a][b] = static_cast<uint8_t>(in.Next());
    SetRandomSeed(static_cast<int32_t>(in.Next16() | (in.Next16() << 16)));

    // The team mix.
    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int teams = 1 + in.Next() % kMaxTeams;
        for (int i = 0; i < teams; ++i) {
            const int kind = in.Next();
            synthetic::TeamShape shape{setup.types.foot[side], 1 + kind % 6, -1};
            const int vehicleTeam = (kind >> 3) % 4 == 0   ? setup.types.vehicle[side]
                                    : (kind >> 3) % 4 == 1 ? setup.types.gun[side]
                                                           : -1;
            if (vehicleTeam >= 0)
                shape = synthetic::TeamShape{vehicleTeam, 1 + kind % 3, TeamTypeAt(side, vehicleTeam).variant[0]};
            sides[side].push_back(shape);
        }
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    ClearVictoryLocations();
    for (int n = in.Next() % 4; n > 0; --n)
        AddVictoryLocation(static_cast<uint8_t>(in.Next() % 3), in.Next() % 12, in.Next() % 12, 50 + in.Next() % 2 * 50);

    // The battle start as the set-up runs it.
    CommandLayer() = CommandLayerState();
    CreateOrderLists();
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1) continue;
            const TeamTypeRecord& type = TeamTypeAt(side, t.data.teamType);
            CommandTeam* c = CreateCommandTeam(t.data.name, side, nullptr, &t, 1, type.commandClass, 0);
            if (c == nullptr) continue;
            SetCommandTeamStrengthMax(c, 20 + in.Next(), 10 + in.Next());
            SetCommandTeamStrength(c, in.Next(), in.Next());
            SetCommandTeamSteadyFlag(c, in.Next() % 4 != 0 ? 1 : 0);
            if ((flags & 4) != 0) {
                SetCommandTeamController(c, 0);
                SetCommandTeamReporting(c, 0);
            }
        }
    TheCommandLayerSimHooks().StartCommandLayer(gs);
    CheckGroups();

    // A few periods: the commander's tick, then command ticks.
    for (int period = 1; period <= 6; ++period) {
        units.battle.clock = period * 101;
        CommandLayer().commandPeriod = CommandPeriodOfClock(units.battle.clock);
        CurrentBattleAI().Tick();
        CheckGroups();
        for (int pass = 0; pass < 4; ++pass) {
            CommandTickInput tick;
            tick.clock = units.battle.clock + pass;
            tick.gameKind = state.gameKind;
            CommandTick(1, tick);
            CheckGroups();
        }
    }
    const BattleAI& ai = CurrentBattleAI();
    for (int s = 0; s < 2; ++s) {
        const int stance = static_cast<uint8_t>(ai.sides[s].stance);
        Check(stance <= 4 || stance == 255, "a stance outside 0..4");
        const int plan = static_cast<uint8_t>(ai.sides[s].plan);
        Check(plan <= 17 || plan == 255, "a plan outside 0..17");
    }
    Check(ai.replanInterval >= 1, "a re-plan interval below 1");

    ClearOrderLists();
    FreeAllCommandTeams();
    FreeOrderLists();
    ClearVictoryLocations();
    gs->campaign.battleGroups.groups.clear();
    gBGTable = savedTable;
    gCampaignRules = savedRules;
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
