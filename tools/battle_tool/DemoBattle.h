#pragma once
// A battle of a saved game's two battle groups on one of its maps, for
// battle_tool and the units benchmarks (after SetUpToolGame): the save
// loaded, the battle start's entry steps, both sides built from the groups'
// rosters, and their teams placed in the sides' entry rectangles.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../common/ToolSetup.h"
#include "../maptool/MapServicesCommands.h"
#include "battle/map/BattleSetupData.h"
#include "battle/map/MapControl.h"
#include "battle/map/VictoryLocations.h"
#include "battle/units/BuildForces.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "state/BattleGroupTables.h"

namespace demobattle {

inline std::string GroupName(const BGROUP_data_class& g) {
    if (g.IsStatic()) {
        if (const StaticBGEntry* e = gStaticBGTable.Entry(g.tableIndex)) return e->name;
    } else if (const BGTableEntry* e = gBGTable.Entry(g.tableIndex)) {
        return e->name;
    }
    return "battle group";
}

// The battle's groups: those the saved game names, else each side's first
// group with teams (a single battle's save has one a side), else its first
// mobile group whose roster the battle's rebuild fills; made the battle's.
inline bool ChooseBattleGroups(GameState* gs, const BGROUP_data_class* group[2]) {
    BattleGroupList& groups = gs->campaign.battleGroups;
    const int count = static_cast<int>(groups.groups.size());
    for (int side = 0; side < kSides; ++side) {
        int chosen = groups.battleGroup[side];
        for (int i = 0; chosen < 0 && i < count; ++i) {
            const BGROUP_data_class& g = *groups.groups[static_cast<size_t>(i)];
            if (g.side == side && g.roster.TeamCount() > 0) chosen = i;
        }
        for (int i = 0; chosen < 0 && i < count; ++i) {
            BGROUP_data_class& g = *groups.groups[static_cast<size_t>(i)];
            if (g.side == side && !g.IsStatic() && g.Refresh(gs) > 0) chosen = i;
        }
        if (chosen < 0 || !groups.SetBattleBG(side, chosen)) return false;
        group[side] = groups.groups[static_cast<size_t>(chosen)].get();
    }
    return true;
}

// Loads the save (relative to the game folder or absolute) and the map, and
// runs the battle start's control steps and entry points. The map index, -1
// after a message on stderr.
inline int LoadBattle(const std::string& save, const std::string& mapName, int32_t seed, const char* program) {
    if (LoadGameIntoHolder(save.c_str(), true) != 1) return -1;
    GameState* gs = GameStateHolder::Current();
    const int m = mapservices::MapIndexOf(mapName);
    if (m < 0 || !gs->campaign.zoneOwner[m]) {
        std::fprintf(stderr, "%s: %s is not a map of this game\n", program, mapName.c_str());
        return -1;
    }
    SetRandomSeed(seed);
    if (!mapservices::LoadBattleOnMap(gs, m)) return -1;
    CampaignBattleSetup setup;
    StartBattleControl(*gs, setup);
    RegisterZoneVictoryLocations(*gs);
    ChooseEntryPoints(gs, -1, -1);
    return m;
}

// Sizes the weapon table for both rosters and their air support.
inline void ResetWeaponsFor(const Roster rosters[2], int airSupportSides) {
    const int soldiers = rosters[0].SoldierCount() + rosters[1].SoldierCount();
    const int vehicles = rosters[0].VehicleCount() + rosters[1].VehicleCount();
    ResetWeaponInstances(BattleWeaponTableSize(soldiers, vehicles, airSupportSides));
}

// Places the side's teams on the tiles of its entry rectangle, spread over it
// in order; a team goes to the first tile from its own that takes it.
// `placed` (may be empty) hears each team and PlaceTeamAt's result.
inline void PlaceSideInEntryRectangle(const GameState& gs, int side,
                                      const std::function<void(BattleTeam&, int)>& placed) {
    const BattleMap& map = CurrentBattleMap();
    const int c0 = gs.battle.entryRanges[side][0], c1 = gs.battle.entryRanges[side][1];
    const int r0 = gs.battle.entryRanges[2 + side][0], r1 = gs.battle.entryRanges[2 + side][1];
    std::vector<int> tiles;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (c >= 0 && r >= 0 && c < map.width && r < map.height) tiles.push_back(r * map.width + c);
    int teams = 0;
    for (int i = 0; i < TeamsInUse(side); ++i) teams += TeamAt(side, i).data.teamType != -1 ? 1 : 0;
    int order = 0;
    for (int i = 0; i < TeamsInUse(side) && !tiles.empty(); ++i) {
        BattleTeam& team = TeamAt(side, i);
        if (team.data.teamType == -1) continue;
        int result = 0;
        const size_t n = tiles.size(), first = n * static_cast<size_t>(order++) / static_cast<size_t>(teams);
        for (size_t k = 0; k < n && result == 0; ++k) result = PlaceTeamAt(&team, tiles[(first + k) % n], 5, false);
        if (placed) placed(team, result);
    }
}

}  // namespace demobattle
