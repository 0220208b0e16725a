#pragma once
// The battle's outcome as the simulation asks for it while the battle runs:
// the victory-location points and whether a side has lost. Both are pending
// until the battle session: their least bodies answer "nothing scored" and
// "no side has lost", so the presence update runs without them.
class GameState;

// Recounts the victory locations of the map for both sides; side 0's points.
// With `write` the holders and the battle records' points are stored. The
// conclusion's (BattleConclusion.h, where the rules are described).
int ScoreVictoryLocations(GameState* gs, int map, bool write, int* points0, int* points1);

// Whether the side has lost the battle: for side 0, its current
// victory-location points are 0 (unless ignorePoints) and the status is
// neither 3 nor 5, or the status is 2 or 4; side 1 the same with 2/4 and 3/5
// swapped. False for another side or without a game state.
bool SideHasLost(const GameState* gs, int side, bool ignorePoints);
