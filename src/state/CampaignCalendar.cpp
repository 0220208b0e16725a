/*
 * Converts between a day with its turn and one running turn index for the whole campaign. A day
 * flagged in the rules' nightTurn table is one turn longer, and that night turn comes first. The
 * total is cached, so ResetCampaignTurnCount must run after the rules change.
 */
#include "state/CampaignCalendar.h"

#include "state/CampaignRules.h"

namespace {
int32_t gTurnCount = -1;

bool HasNightTurn(int32_t day) { return day >= 0 && day < kCampaignMaxDays && gCampaignRules.nightTurn[day] != 0; }
}  // namespace

int32_t CampaignTurnIndex(int32_t day, int32_t turnOfDay, uint8_t isNightTurn) {
    int32_t index = day * gCampaignRules.turnsPerDay + turnOfDay;
    // Day turns shift past their own day's night turn. With 4 turns a day and nights on days 0 and
    // 1, day 1 turn 0 gives 4 + 1 + 1 = 6, while its night turn gives 5.
    if (HasNightTurn(day) && isNightTurn == 0) ++index;
    for (int32_t d = 0; d < day && d < kCampaignMaxDays; ++d)
        if (HasNightTurn(d)) ++index;
    return index;
}

bool CampaignTurnToDay(int32_t turnIndex, int32_t* day, int32_t* turnOfDay, uint8_t* isNightTurn) {
    int32_t first = 0;
    for (int32_t d = 0; d < gCampaignRules.days && d < kCampaignMaxDays; ++d) {
        const int32_t span = gCampaignRules.turnsPerDay + (HasNightTurn(d) ? 1 : 0);
        if (turnIndex < first + span && turnIndex >= first) {
            int32_t turn = turnIndex - first;
            uint8_t night = 0;
            if (HasNightTurn(d)) {
                // Undoes that shift: offset 0 is the night turn, offset 1 is turn 0.
                if (turn > 0) --turn;
                else night = 1;
            }
            if (day) *day = d;
            if (turnOfDay) {
                *turnOfDay = turn;
                if (isNightTurn) *isNightTurn = night;
            }
            return true;
        }
        first += span;
    }
    return false;
}

int32_t CampaignTurnCount() {
    // A negative value means not yet counted.
    if (gTurnCount < 0) {
        int32_t n = gCampaignRules.days * gCampaignRules.turnsPerDay;
        for (int32_t d = 0; d < gCampaignRules.days && d < kCampaignMaxDays; ++d)
            if (HasNightTurn(d)) ++n;
        gTurnCount = n;
    }
    return gTurnCount;
}

void ResetCampaignTurnCount() { gTurnCount = -1; }
