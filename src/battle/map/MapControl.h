#pragma once
// Who holds a campaign map: its control grid and the holders of its zones.
#include <cstdint>

class GameState;

// Every cell of the map's control grid becomes side, and every zone of the map
// with a positive value (MapZoneValueTable) gets side as its holder in the
// map's zone-owner block (when the map has one). Nothing for a map outside 0..63.
void SetMapOwner(GameState* gs, int map, int side);
