#pragma once
// Map geometry: directions (octants 0..7 clockwise from north, optionally with
// a half-step state), facings (0..127 clockwise from north), tile and element
// steps, points along lines, distances in half-element units (8 map pixels),
// and the constant geometry tables.
#include <cstdint>

// Directions.
inline constexpr int kDirNone = 255;
inline constexpr int kDirSame = 8;
inline constexpr int kDirBelow = 9;

struct DirStep {
    int16_t dx, dy;
};
extern const DirStep DirectionSteps[8];

struct SquareRing {
    int16_t count;
    DirStep steps[48];
};
// Rings of Chebyshev radius 0..5.
extern SquareRing SquareRings[6];
extern uint16_t ElementNeighbourMasks[16];
extern float HeadingTable[128];

// Builds HeadingTable and the angle band tables (program start).
void InitAngleTables();
// Builds DirectionSteps' rings and the element neighbour masks (game data load).
void InitGeometryTables();

// Angle functions (floats).
void PointAtHeading(int x, int y, int heading, float distance, int out[2]);
int HeadingFromDelta(int dx, int dy);
int AngleToDirection(float angle);
float DirectionToRadians(int d);
float VectorAngle(float dx, float dy);
float VectorLength(float dx, float dy);
int PointDistance(int x1, int y1, int x2, int y2);
void ScaleVector(int dx, int dy, float factor, int16_t* outX, int16_t* outY);

// Direction arithmetic.
int OppositeDirection(int d);
int RotateDirection(int d, int* state, bool clockwise);
bool IsSameDirection(int d1, int s1, int d2, int s2);
bool IsNearDirection(int d, int s, int target, int targetState);
bool IsShorterTurnClockwise(int d, int s, int target, int targetState);
int StepDirectionToward(int d, int s, int target, int targetState, int* outD, int* outS);
int GetDirectionMask(int d, int mode);
int GetMaskCentreDirection(int mask, int side);
int GetHeightClass(int a, int b);
bool IsElementOnTileEdge(int d, int e);

// Facings.
int FacingToDirection(int f);
int OppositeFacing(int f);
int AddFacing(int f, int amount, bool add);
bool IsClockwiseTurn(int from, int to);
int StepFacingToward(int from, int to, int* outFacing);
int GetFacingBetween(int t1, int e1, int ox1, int oy1, int t2, int e2, int ox2, int oy2);

// Tiles, elements and lines. Tiles are tile indexes, elements 0..15 (-1 = 5).
int StepInDirection(int d, int* tile, int* element, int mode);
// state: null gives 255; a variable holding a value outside 0..2 asks for an
// octant; 0..2 asks for the half-step, returned in it.
int GetDirectionBetween(int t1, int e1, int t2, int e2, int* state);
void GetPointAlongLine(int t1, int e1, int t2, int e2, int steps, int* outTile, int* outElement);
void GetPointAlongLineFine(int t1, int e1, int ox1, int oy1, int t2, int e2, int ox2, int oy2, float distance,
                           int* outTile, int* outElement, int* outOx, int* outOy);
bool GetPointAtFacing(int tile, int element, int facing, int distance, int* outTile, int* outElement);
int ClampTileX(int x, int offset, int* outClamped);
int ClampTileY(int y, int offset, int* outClamped);
int CellSubTileIndex(int column, int row, int sub);
int TileSubCell(int tile);
int GetNeighbourCellIndex(int d, int column, int row);

// Distances (0 for a tile off the map).
int GetElementDistance(int t1, int e1, int t2, int e2, bool withHeight);
int GetElementRange(int t1, int e1, int t2, int e2, bool withHeight);
float GetExactDistance(int t1, int e1, int ox1, int oy1, int t2, int e2, int ox2, int oy2, bool withHeight);

int CombineRatings512(int a, int b);

// Element read as a number 0..15: -1 (and anything else off the tile) is 5.
inline int ElementOrCentre(int e) { return (e < 0 || e > 15) ? 5 : e; }
