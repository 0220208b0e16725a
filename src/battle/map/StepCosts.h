#pragma once
// Passability, terrain ratings and step costs: pure queries over the derived
// tile values. A step cost of 0 means the move is impossible.

// Value columns of a unit class: mobility column 0..4, or kFootColumn.
inline constexpr int kFootColumn = -1;
int MobilityColumnOfClass(int unitClass);
// Terrain column 0 foot, 1 light guns, 2 vehicles.
int TerrainColumnOfClass(int unitClass);

int CanLeaveTile(int d, int halfStep, int tile, int element, int column);
int IsCornerOpen(int d, int tile, int column);
int GetTileMoveTime(int tile, int column, bool low, int length);
// The tile time of a vehicle moving from (fromTile, fromElement) to (toTile,
// toElement): v x 8 / length, 0 when another vehicle is on the tile. The
// mover stands at the from position: when a vehicle is marked there, its own
// 3 x 3 marks are taken out of the tile's marks; any mark left is another
// vehicle's, a vehicle parked at the to position included.
int GetTileMoveTimeBetween(int tile, int column, int length, int fromTile, int fromElement, int toTile,
                           int toElement);
int ExcludeOwnFootprint(int mask, int tile, int atTile, int atElement);
int GetStepCost(int unitClass, int fromTile, int toTile, int fromElement, int toElement);
// GetStepCost for a vehicle, with GetTileMoveTimeBetween as the tile time; 0
// when a tile after the first (or the to tile) is blocked. A tile the line
// only touches (length 0) adds nothing and blocks nothing.
int GetLineStepCost(int unitClass, int fromTile, int toTile, int fromElement, int toElement);
int GetTerrainScore(int unitClass, int tile, int d);
int GetTerrainCover(int unitClass, int tile, int d);
// The no-attacker-team form of the exposure estimate (the team forms belong
// to the battle units).
int GetExposureEstimate(int attackerClass, int attackerTile, int targetClass, int targetTile);
int GetTileBuildingLevel(int tile);
bool IsBridgeTile(int tile);
