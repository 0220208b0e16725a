// The least forms of the session's and the tick's entries of the hooks
// toward the orders and the AI (SimHooks.h).
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamPlacement.h"
#include "state/GameState.h"

void SimOrderHooks::ChooseNextAction(BattleSoldier& soldier, int slot) {
    if (slot < 0 || slot > 1) return;
    ActionSlot& a = soldier.slots[slot];
    a.code = SOL_ACT_REST;
    a.duration = kRestDuration;
    a.targetTile = -1;
    a.targetElement = 255;
    ++a.changeCount;
}

void SimOrderHooks::StartCommandLayer(GameState* gs) {
    if (gs == nullptr) return;
    const BattleMap& map = CurrentBattleMap();
    for (int side = 0; side < 2; ++side) {
        const int c0 = gs->battle.entryRanges[side][0], c1 = gs->battle.entryRanges[side][1];
        const int r0 = gs->battle.entryRanges[2 + side][0], r1 = gs->battle.entryRanges[2 + side][1];
        std::vector<int> tiles;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (c >= 0 && r >= 0 && c < map.width && r < map.height) tiles.push_back(r * map.width + c);
        if (tiles.empty()) continue;
        // Each team from its own share of the rectangle, then onward to the
        // first tile that takes it.
        int teams = 0;
        for (int i = 0; i < TeamsInUse(side); ++i) {
            const BattleTeam& t = TeamAt(side, i);
            teams += (t.status == 0 || t.status == 1) && t.data.teamType != -1 ? 1 : 0;
        }
        int order = 0;
        const size_t n = tiles.size();
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& team = TeamAt(side, i);
            if (!((team.status == 0 || team.status == 1) && team.data.teamType != -1)) continue;
            // A static team stands where its battle group's line names (the set-up places it).
            if (team.commandTeam != nullptr && IsTileOnMap(team.commandTeam->position.tileIndex)) {
                ++order;
                continue;
            }
            const size_t first = n * static_cast<size_t>(order++) / static_cast<size_t>(teams);
            int placed = 0;
            for (size_t k = 0; k < n && placed <= 0; ++k) placed = PlaceTeamAt(&team, tiles[(first + k) % n], 5, false);
            if (placed > 0) MarkPlacedAtCommandStart(team);
        }
    }
}
