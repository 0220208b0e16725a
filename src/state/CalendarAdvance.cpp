// The calendar's advance of a running game by one turn.
#include <vector>

#include "rules/GameRandom.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignHooks.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"

void AdvanceCalendar(GameState* gs, uint8_t keepTurnOfDay) {
    AdvanceCalendar(gs, keepTurnOfDay, InstalledStrategicLayer());
}

void AdvanceCalendar(GameState* gs, uint8_t keepTurnOfDay, StrategicLayer* map) {
    if (!gs) return;
    GameParams& p = gs->campaign.params;
    if (!keepTurnOfDay) p.turnOfDay += 1;
    // Counts on even when keepTurnOfDay holds the turn of day still.
    p.turnsElapsed += 1;
    const bool joiner = CampaignStateHooks().isNetworkJoiner();
    bool dayChanged = false;
    if (p.turnOfDay >= gCampaignRules.turnsPerDay) {
        p.daysElapsed = static_cast<int16_t>(p.daysElapsed + 1);
        p.turnOfDay = 0;
        // A network joiner moves only its counters; weather, forces and battle groups are not
        // updated here.
        if (joiner) return;
        if (map) gs->campaign.weather = map->WeatherForDay(p.daysElapsed + gs->scenario.startDay);
        dayChanged = true;
    } else if (joiner) {
        return;
    }
    if (map) map->UpdateForcesForTurn(gs);
    const bool flag = dayChanged && p.turnsElapsed > 0;
    BattleGroupList& list = gs->campaign.battleGroups;
    const int count = list.Count();
    std::vector<int> classOf(count);
    // Passes are drawn for all groups before the first update and run from 5 down to 0, so groups
    // act in random order, with list order deciding within a pass.
    for (int i = 0; i < count; ++i) classOf[i] = GameRandom() % 6;
    for (int c = 5; c >= 0; --c) {
        for (int i = 0; i < count; ++i) {
            if (classOf[i] != c) continue;
            BGROUP_data_class* g = list.At(i);
            // A false TurnUpdate leads to withdrawal: a static group withdraws itself, a mobile
            // one goes through the map and stays when there is no map.
            if (!g || g->TurnUpdate(gs, flag)) continue;
            if (g->IsStatic()) g->Withdraw(gs, false, 1, 0, -1);
            else if (map) map->WithdrawBG(i, 1, gs);
        }
    }
}
