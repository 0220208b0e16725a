#pragma once
// Tile and element queries: occupancy, building codes, shown elements, fire
// levels, slopes, protection and bridge spans. Tiles are expected on the map
// unless an operation says otherwise.

// Occupancy. kind 3 is a vehicle; any other kind a soldier.
int CountElementOccupants(int tile, int element, bool vehiclesFirst);
bool IsSide1Occupant(int tile, int element);
void AddElementOccupant(int tile, int element, int kind, int side);
void RemoveElementOccupant(int tile, int element, int kind);
void MoveElementOccupant(int toTile, int toElement, int fromTile, int fromElement, int kind, int side);
int GetOccupancyExceptSelf(int tile, int element, int selfTile, int selfElement, bool vehiclesFirst);

// Tile facts.
int GetTileBuildingCode(int tile, int element);
bool TileHasBuildingElement(int tile);
int GetShownElementAt(int tile, int element);
void MarkTileClassBit(int tile, int cls);
void AddTileFireLevel(int tile, int amount, bool buildingFire);
int GetSlopeModifier(int fromHeight, int tile, int stance, int element, int distance, int* outRise);

// Protection (512 scale).
bool GetElementProtection(int tile, int element, int stance, int d, int side, int* outFirst, int* outSecond);
void GetNeighbourProtection(int protectedType, int neighbourType, int stance, int* outFirst, int* outSecond);

// Bridge spans (distances in half-element units).
int ScanBridgeAlongFacing(int tile, int element, int facing, bool allowElement7);
int FindBridgeCrossing(int tile, int element, int d, int* outFacing, int* outDistance);
int DeriveBridgeLinks(int tile);
int CrossBridgeSpan(int facing, int tile, int maxDistance);
