#pragma once
// The computer commander's off-map support calls (air strike, mortar and
// artillery barrages) and its bridge demolition plan. The simulation tells
// the commander when a support kind arrives; the commander's tick readies a
// decision at most every second period after the previous one, and the
// command tick makes the decision (members of BattleAI, SupportCalls.cpp).
//
// A barrage is never called on a candidate within one macro cell of a
// steady real team of the AI side: such a team sets the best score to 9999
// with no target, which blocks the whole decision (also for candidates
// examined before it).
class CommandTeam;
class MapPosition;

// The simulation's notices: the AI side's available byte, resp. its
// demolition-ready byte; nothing for another side.
void NotifyAIArrival(int side);
void NotifyAIMortarArrival(int side);
void NotifyAIArtilleryArrival(int side);
void SetAIDemolitionReady(int side, int value);

// A candidate's value: max(strength, base strength), x 3 / 2 for the static
// classes 14..16 when the AI side has mobility-class-1 teams, otherwise
// x 5 / 4 for the classes 11, 12, 13 and 19.
int SupportTargetValue(const CommandTeam& team);

// The AI side's steady real teams fewer than 3 macro cells from the position
// with a current order of type 8 have it cancelled (code 8); nothing when
// the position's cell lies off the grid.
void CancelMovesNearBarrage(const MapPosition& position);
