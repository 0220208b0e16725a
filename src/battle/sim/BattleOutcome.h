#pragma once
// The battle's outcome as the simulation asks for it while the battle runs:
// the victory-location points and whether a side has lost. Both are pending
// until the battle session: their least bodies answer "nothing scored" and
// "no side has lost", so the presence update runs without them.
class GameState;

// Recounts the victory locations of the map for both sides; side 0's points.
// With `write` the holders and the battle records' points are stored.
// Pending: no points (0 and 0), nothing written.
int ScoreVictoryLocations(GameState* gs, int map, bool write, int* points0, int* points1);

// Whether the side has lost the battle (its locations gone, or its result
// code says so). Pending: never.
bool SideHasLost(const GameState* gs, int side, bool ignorePoints);
