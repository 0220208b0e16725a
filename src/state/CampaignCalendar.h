#pragma once
// The campaign calendar: absolute turn indexes counted from the first turn of
// day 0. A day with a night turn (Campaign.txt) starts with it; its day turns follow.
#include <cstdint>

// day x turnsPerDay + turnOfDay, plus one on a night-turn day for a day turn,
// plus one for each earlier day with a night turn. Days past the calendar
// (25 and up) have no night turn.
int32_t CampaignTurnIndex(int32_t day, int32_t turnOfDay, uint8_t isNightTurn);

// Splits an index into its day, turn of the day and night flag (each output
// may be null; a null turnOfDay also skips the night flag). False, with the
// outputs untouched, for an index outside the calendar.
bool CampaignTurnToDay(int32_t turnIndex, int32_t* day, int32_t* turnOfDay, uint8_t* isNightTurn);

// The number of turns of the whole calendar (cached until Campaign.txt is read again).
int32_t CampaignTurnCount();

// Forgets the cached count; the Campaign.txt reader calls it.
void ResetCampaignTurnCount();

class GameState;
// Advances gs by one turn (keepTurnOfDay non-zero skips the turn-of-day
// increment; the turn still counts as elapsed), changes the weather on a new
// day and runs the battle groups' turn updates in random class order (the
// network joiner gets those from the host and stops after the counters).
void AdvanceCalendar(GameState* gs, uint8_t keepTurnOfDay);
class StrategicLayer;
// The same with the strategic layer of gs's game given (a map that is not the
// installed one: tests, the scenario editor); null for none.
void AdvanceCalendar(GameState* gs, uint8_t keepTurnOfDay, StrategicLayer* map);
