#pragma once
// Tile terrain values: everything movement, cover, building and fire rules
// read from a tile, derived from its sixteen element types.
#include <cstdint>

// Derives every value of one tile. initial: the first derivation after
// loading (and during the battle set-up phase); notify is passed on to the
// change notices.
void DeriveTileData(int tile, bool initial, bool notify);
void DeriveAllTiles();

uint16_t SumTileElementValue(int tile, int mobilityClass, int32_t* sum, int32_t* count);
uint16_t SumTileFootValue(int tile, int32_t* sum, int32_t* count);
// Bit e set when element e is impassable on foot.
uint16_t TileFootImpassableMask(int tile);

int DeriveTileBuilding(int tile);
int WalkBuildingEdge(int tile, int d);
// d = -1 handles all eight directions and returns 0.
int DeriveTileDirections(int tile, int d);

// mode 0 tests (1 yes, 0 no); any other mode lays the wreck and returns 1.
// Arguments outside their ranges give 0.
int PlaceWreckFootprint(int tile, int element, int vehicleType, int direction, int mode, int vehicle);
