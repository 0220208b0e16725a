#pragma once
// Victory locations: the places of the battle map the sides fight for, one
// per zone with a value, kept in creation order in the current battle map.
// Nodes keep their addresses until ClearVictoryLocations.
#include <cstdint>

#include "battle/map/MapPosition.h"

class GameState;

struct VictoryLocation {
    MapPosition position;  // the cell, centre sub-position, element 5 (a copy)
    int32_t value = 0;     // 50 or 100; the battle AI raises it to 200, 300 or 500
    uint8_t holder = 255;  // 0 or 1 the holding side, 2 neutral (from a zone-owner byte), 255 none
    int index = 0;         // position in the list, from 0
};

// Makes the position (column, row, centre, element 5); when the cell lies on
// the cell grid a node is appended (a value of 50 becomes 100 in operations
// and campaigns) and the cell's analysis marked. Off-grid cells add nothing.
// The holder byte is stored as given. Returns the node or null.
VictoryLocation* AddVictoryLocation(uint8_t holder, int column, int row, int32_t value);
// One node per zone of the battle with a positive value, holders from the
// map's zone-owner block (bytes other than 0, 1 and 255 count as neutral, 2;
// 255 without a block). Zones off the cell grid add nothing.
void RegisterZoneVictoryLocations(const GameState& gs);

int VictoryLocationCount();
// The node after `node`, or the first for null; null at the end.
VictoryLocation* NextVictoryLocation(const VictoryLocation* node);
// The n-th node (from 0) or its position; null past the end.
VictoryLocation* GetVictoryLocation(int n);
const MapPosition* GetVictoryLocationPosition(int n);
// The first node in the position's cell; null when none.
VictoryLocation* FindVictoryLocationNode(const MapPosition& position);
// The nearest node within maxDistance cells (Chebyshev); the first found wins ties.
VictoryLocation* NearestVictoryLocation(const MapPosition& position, int maxDistance);
// The nearest node held by side (0 or 1) that lies in direction (-1: any)
// within maxDistance cells (negative: no limit); equal distances prefer the
// higher value.
VictoryLocation* FindVictoryLocation(const MapPosition& position, int side, int direction, int maxDistance);
// Holder 0, 1 or 255 only, cell on the grid: the node in that cell takes it.
// True when a node was found.
bool SetVictoryLocationHolder(int column, int row, int holder);
void ClearVictoryLocations();

// The battle AI's priorities from the campaign situation (hooks of the
// strategic layer and the battle AI; nothing with the least hooks).
void MarkStrategicObjective();
void SetBridgeObjectivePriorities();

// a + b clamped to 0..4.
int AddClamp0To4(int a, int b);
